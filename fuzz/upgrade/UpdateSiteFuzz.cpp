// Any body as the update site's version file or description page. Selector bit 0 clear:
// the rest is the version file, written and read back as the updater keeps it between its
// two requests, and compared with the running version. Set: the rest is the description,
// shown in the new-version dialog. Besides not crashing: an offer newer than the running
// version is never also older; the description keeps nothing from its first NUL on.
#include "modules/base_upgrade/DialogUpdVersion.h"
#include "modules/base_upgrade/UpdateOffer.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using base_upgrade::UpdateOffer;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString kRunningVersion = QStringLiteral("2.0.21.0715");

void readVersionFile(const QByteArray& body)
{
    static QTemporaryDir folder;
    // A new name each time: the settings class keeps what it read of a file by its name.
    static int serial = 0;
    const QString path = folder.filePath(QStringLiteral("version%1.cfg").arg(++serial));
    check(folder.isValid() && UpdateOffer::writeVersionFile(path, body));
    const UpdateOffer offer = UpdateOffer::readVersionFile(path, kRunningVersion);
    QFile::remove(path);
    const UpdateOffer::Comparison forward = UpdateOffer::compare(kRunningVersion, offer.version);
    check(forward != UpdateOffer::Comparison::CurrentUnreadable);
    if (forward == UpdateOffer::Comparison::Newer)
        check(UpdateOffer::compare(offer.version, kRunningVersion) == UpdateOffer::Comparison::NotNewer);
    check(UpdateOffer::compare(offer.version, offer.version) != UpdateOffer::Comparison::Newer);
}

void showDescription(const QByteArray& body)
{
    const QString description = UpdateOffer::descriptionText(body);
    check(!description.contains(QChar(0)));
    DialogUpdVersion dialog(nullptr);
    dialog.setVersionInfo(kRunningVersion, description);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] & 0x01)
        showDescription(body);
    else
        readVersionFile(body);
    return 0;
}
