#pragma once

#include <QByteArray>
#include <QString>

namespace talvix {
namespace test {

// Overwrites the profile root's key file with one of the wrong size for as long as it
// lives, so nothing can be protected with it; the old file comes back at the end.
class DamagedSecretKey
{
public:
    explicit DamagedSecretKey(const QString& keyFile);
    ~DamagedSecretKey();
    DamagedSecretKey(const DamagedSecretKey&) = delete;
    DamagedSecretKey& operator=(const DamagedSecretKey&) = delete;

    // Whether the damaged key is in place.
    bool isDamaged() const { return damaged; }

private:
    QString path;
    QByteArray saved;
    bool existed = false;
    bool damaged = false;
};

} // namespace test
} // namespace talvix
