// Tool: protectsecret <profile root> < secret. Prints the stored form of the secret read
// from standard input (first line), under the key of the given profile root, so a script
// can write a password into a profile without ever putting it there in clear text.
#include "util/SecretStore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: protectsecret <profile root> < secret\n";
        return 2;
    }
    QTextStream in(stdin);
    in.setCodec("UTF-8");
    const QString secret = in.readLine();
    vexa::SecretStore store(arguments.at(1));
    QString stored;
    if (!store.protect(secret, stored)) {
        err << store.lastError() << '\n';
        return 1;
    }
    QTextStream(stdout) << stored << '\n';
    return 0;
}
