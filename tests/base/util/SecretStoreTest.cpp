/*
 * Checks that a store turns secrets into marked, AES-GCM sealed text with a key kept in a file,
 * and turns them back. In several tests a second store on the same folder reads what the first one
 * wrote, so the key file is the state they share. The failure tests change the value, the key file
 * or the folder, and expect false and an error text. Each test and each data row starts in an
 * empty temporary folder, because init() runs before it.
 */
#include "util/SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace vexa;

namespace {

// Returns 0 when stat fails, so a missing file cannot pass as mode 0600. The mask 07777 drops the
// file type bits: a regular file's 0100600 becomes 0600.
mode_t fileMode(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

QString protectedValue(SecretStore &store, const QString &secret)
{
    QString stored;
    // A failure is only logged here; the test goes on, so the caller has to check the value it
    // gets.
    if (!store.protect(secret, stored))
        qWarning() << store.lastError();
    return stored;
}

} // namespace

class SecretStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void keyFileIsOwnerOnly();
    void clearTextStillRead_data();
    void clearTextStillRead();
    void tamperedValueRejected_data();
    void tamperedValueRejected();
    void otherKeyRejected();
    void missingKeyRejected();
    void damagedKeyKept();
    void unwritableFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SecretStoreTest::init()
{
    // QtTest calls init() before each test function and each data row. Assigning the new folder
    // deletes the old one together with its key file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SecretStoreTest::roundTrip_data()
{
    QTest::addColumn<QString>("secret");

    QTest::newRow("ascii") << "s3cret!";
    QTest::newRow("cyrillic with blanks") << "  пароль прокси  ";
    QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    // A clear secret that begins with the marker must still be sealed, not taken for an already
    // protected value.
    QTest::newRow("looks like the marker") << "{aes-gcm}abc";
    // Found by fuzzing: the secret was cut at its first NUL on the way back.
    QTest::newRow("embedded NUL") << QString::fromUtf8("ab\0cd", 5);
}

void SecretStoreTest::roundTrip()
{
    QFETCH(QString, secret);
    SecretStore store(m_dir->path());
    const QString first = protectedValue(store, secret);
    const QString second = protectedValue(store, secret);
    QVERIFY(SecretStore::isProtected(first));
    QVERIFY(!first.contains(secret));
    // A fresh nonce each time: equal secrets do not give equal stored values.
    QVERIFY(first != second);

    // Another store on the same folder (the next program start) reads both.
    SecretStore later(m_dir->path());
    QString revealed;
    QVERIFY2(later.reveal(first, revealed), qPrintable(later.lastError()));
    QCOMPARE(revealed, secret);
    QVERIFY(later.reveal(second, revealed));
    QCOMPARE(revealed, secret);
    QVERIFY(later.lastError().isEmpty());
}

void SecretStoreTest::keyFileIsOwnerOnly()
{
    SecretStore store(m_dir->path());
    QVERIFY(!QFile::exists(store.keyFilePath()));
    QString stored;
    QVERIFY(store.protect(QString(), stored)); // nothing to keep: no key needed yet
    QVERIFY(stored.isEmpty());
    QVERIFY(!QFile::exists(store.keyFilePath()));

    // With the mask at 0 the system removes no permission bits, so 0600 must come from the store
    // itself. Under a mask of 077 even a file created with 0666 would end up as 0600. The result
    // goes into ok first, because a failing QVERIFY returns at once and would leave the process
    // with mask 0.
    const mode_t oldMask = ::umask(0);
    const bool ok = store.protect(QStringLiteral("x"), stored);
    ::umask(oldMask);
    QVERIFY(ok);
    QCOMPARE(QFileInfo(store.keyFilePath()).path(), m_dir->path());
    QCOMPARE(fileMode(store.keyFilePath()), mode_t(0600));
    QCOMPARE(QFileInfo(store.keyFilePath()).size(), qint64(32));

    // The key is made once: later values use the same file.
    QFile key(store.keyFilePath());
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QByteArray before = key.readAll();
    key.close();
    SecretStore again(m_dir->path());
    QVERIFY(again.protect(QStringLiteral("y"), stored));
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), before);
}

void SecretStoreTest::clearTextStillRead_data()
{
    QTest::addColumn<QString>("stored");

    QTest::newRow("old clear password") << "proxyPass123";
    QTest::newRow("empty") << "";
    QTest::newRow("marker not at the start") << " {aes-gcm}x";
}

void SecretStoreTest::clearTextStillRead()
{
    QFETCH(QString, stored);
    SecretStore store(m_dir->path());
    QVERIFY(!SecretStore::isProtected(stored));
    // The stale text shows that reveal() really assigns its output, even for the empty row.
    QString secret = QStringLiteral("stale");
    QVERIFY(store.reveal(stored, secret));
    QCOMPARE(secret, stored);
    // Reading clear values makes no key.
    QVERIFY(!QFile::exists(store.keyFilePath()));
}

void SecretStoreTest::tamperedValueRejected_data()
{
    QTest::addColumn<int>("position"); // byte of nonce | cipher text | tag to flip; -1 cuts, -2 breaks base64

    QTest::newRow("nonce") << 0;
    // The sealed bytes are 0-11 nonce, 12-27 cipher text and 28-43 tag, so 14 and 40 fall in the
    // second and third part.
    QTest::newRow("cipher text") << 14;
    QTest::newRow("tag") << 40;
    QTest::newRow("cut short") << -1;
    QTest::newRow("not base64") << -2;
}

void SecretStoreTest::tamperedValueRejected()
{
    QFETCH(int, position);
    SecretStore store(m_dir->path());
    const QString stored = protectedValue(store, QStringLiteral("0123456789abcdef"));
    const QString marker = QStringLiteral("{aes-gcm}");
    QByteArray sealed = QByteArray::fromBase64(stored.mid(marker.size()).toLatin1());
    // The 16 ASCII characters become 16 bytes of cipher text, since GCM adds no padding; with
    // nonce and tag that makes 44.
    QCOMPARE(sealed.size(), 12 + 16 + 16);
    QString tampered;
    if (position >= 0) {
        sealed[position] = char(sealed.at(position) ^ 0x01);
        tampered = marker + QString::fromLatin1(sealed.toBase64());
    } else if (position == -1) {
        // 20 bytes hold the nonce and 8 more, too few for a 16-byte tag.
        tampered = marker + QString::fromLatin1(sealed.left(20).toBase64());
    } else {
        tampered = marker + QStringLiteral("@@not base64@@");
    }
    QString secret = QStringLiteral("untouched");
    QVERIFY(!store.reveal(tampered, secret));
    QCOMPARE(secret, QStringLiteral("untouched"));
    QVERIFY(store.lastError().startsWith(QStringLiteral("Не удалось расшифровать значение")));
}

void SecretStoreTest::otherKeyRejected()
{
    QTemporaryDir otherDir;
    SecretStore store(m_dir->path());
    SecretStore other(otherDir.path());
    const QString stored = protectedValue(store, QStringLiteral("secret"));
    // This call makes the second key file. Without it reveal() would fail for a missing key, which
    // is another case.
    protectedValue(other, QStringLiteral("makes the other key"));
    QString secret;
    QVERIFY(!other.reveal(stored, secret));
    QVERIFY(!other.lastError().isEmpty());
}

void SecretStoreTest::missingKeyRejected()
{
    SecretStore store(m_dir->path());
    const QString stored = protectedValue(store, QStringLiteral("secret"));
    QVERIFY(QFile::remove(store.keyFilePath()));
    // A new store has not used the key yet, so the result rests on the missing file alone.
    SecretStore later(m_dir->path());
    QString secret;
    QVERIFY(!later.reveal(stored, secret));
    QVERIFY2(later.lastError().contains(later.keyFilePath()), qPrintable(later.lastError()));
    QVERIFY(!QFile::exists(later.keyFilePath())); // reading never makes a key
}

void SecretStoreTest::damagedKeyKept()
{
    const QString path = m_dir->filePath(QStringLiteral("secret.key"));
    QFile key(path);
    QVERIFY(key.open(QIODevice::WriteOnly));
    // Five bytes in place of 32. The store must not replace such a file: with a new key, values
    // sealed under the old one could no longer be read.
    key.write("short");
    key.close();

    SecretStore store(m_dir->path());
    QString stored;
    QVERIFY(!store.protect(QStringLiteral("x"), stored));
    QCOMPARE(store.lastError(), QStringLiteral("Файл ключа \"%1\" повреждён.").arg(path));
    QVERIFY(key.open(QIODevice::ReadOnly));
    QCOMPARE(key.readAll(), QByteArray("short"));
}

void SecretStoreTest::unwritableFolder()
{
    // The parent folders do not exist either, so the failure does not depend on access rights,
    // which root would bypass.
    SecretStore store(m_dir->filePath(QStringLiteral("no/such/folder")));
    QString stored = QStringLiteral("untouched");
    QVERIFY(!store.protect(QStringLiteral("x"), stored));
    QCOMPARE(stored, QStringLiteral("untouched"));
    QVERIFY(store.lastError().startsWith(QStringLiteral("Не удалось создать файл ключа")));
}

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "SecretStoreTest.moc"
