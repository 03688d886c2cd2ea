/*
 * Swaps a key file for five bytes and restores it on destruction, or removes it if there was none.
 */
#include "DamagedSecretKey.h"

#include <QFile>

namespace talvix {
namespace test {

DamagedSecretKey::DamagedSecretKey(const QString& keyFile)
    : path(keyFile)
{
    QFile key(path);
    existed = key.open(QIODevice::ReadOnly);
    if (existed)
        saved = key.readAll();
    // An open QFile cannot be opened again; WriteOnly then empties the file.
    key.close();
    damaged = key.open(QIODevice::WriteOnly) && key.write("short") == 5;
}

DamagedSecretKey::~DamagedSecretKey()
{
    if (!existed) {
        QFile::remove(path);
        return;
    }
    QFile key(path);
    if (key.open(QIODevice::WriteOnly))
        key.write(saved);
}

} // namespace test
} // namespace talvix
