/*
 * Shows the card of one device: the opening parameters must carry its id, the card is loaded over
 * the frame's transport, and the result goes into two labels. A missing id or failed load ends the
 * opening through fail() with the reader's or card's own error.
 */
#include "Form.h"
#include "ui_Form.h"

#include "frame/DeviceInfo.h"
#include "frame/OpeningParameters.h"

#include <QJsonObject>

namespace plug_meterinfo {

namespace {

const char kDeviceKey[] = "DeviceId";

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : FormFrame(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(this);
}

Form::~Form()
{
    delete ui;
}

bool Form::initInterface(const QJsonObject& parameters)
{
    qint64 deviceId = 0;
    talvix::OpeningParameters opening(parameters);
    if (!opening.readRequiredId(QLatin1String(kDeviceKey), &deviceId))
        return fail(opening.lastError());
    talvix::DeviceInfo card;
    if (!card.load(transport(), deviceId))
        return fail(card.lastError());
    // With an empty title the label keeps the text that setupUi gave it.
    if (!card.title().isEmpty())
        ui->label_Title->setText(card.title());
    ui->label_Info->setText(card.card());
    return true;
}

} // namespace plug_meterinfo
