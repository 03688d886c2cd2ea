#include "Form.h"
#include "ui_Form.h"

#include "log/Log.h"

#include <QRadioButton>

namespace plug_apilog {

namespace {

const char kListCommand[] = "Get_LogList";

// Where a choice's text comes from.
enum class FindText { Fixed, ClosingLine, Typed };

// What each choice asks the server for: the text the day's files must contain, and
// whether the files lacking it are wanted instead.
struct LogChoice
{
    const char* button;
    FindText source;
    const char* findStr;
    bool exclude;
};

const LogChoice kChoices[] = {
    {"radioButton_Talvix", FindText::Fixed, "/bin/talvix.cgi", false},
    {"radioButton_Client", FindText::Fixed, "/bin/client.cgi", false},
    {"radioButton_Admin", FindText::Fixed, "/bin/admin.cgi", false},
    {"radioButton_Abonent", FindText::Fixed, "/bin/abonent.cgi", false},
    {"radioButton_Session", FindText::Fixed, "/bin/session.cgi", false},
    // Unfinished files lack the line the log writer ends every file with.
    {"radioButton_Error", FindText::ClosingLine, nullptr, true},
    {"radioButton_IncText", FindText::Typed, nullptr, false},
    {"radioButton_ExcText", FindText::Typed, nullptr, true},
};

QString findText(const LogChoice& choice, const QString& typed)
{
    switch (choice.source) {
    case FindText::Fixed:
        return QLatin1String(choice.findStr);
    case FindText::ClosingLine:
        return vexa::Log::closingLinePrefix();
    case FindText::Typed:
        break;
    }
    return typed;
}

} // namespace

Form::Form(QWidget* parent, module::Interface* module)
    : LogViewerForm(parent, module)
    , ui(new Ui::Form)
{
    ui->setupUi(filterPanel());
    listOpenedFilesOnly();
}

Form::~Form()
{
    delete ui;
}

QString Form::listCommand() const
{
    return QLatin1String(kListCommand);
}

void Form::addListParameters()
{
    for (const LogChoice& choice : kChoices) {
        auto* button = findChild<QRadioButton*>(QLatin1String(choice.button));
        if (!button || !button->isChecked())
            continue;
        transport()->addParamString(QStringLiteral("FindStr"), findText(choice, ui->lineEdit->text()));
        if (choice.exclude)
            transport()->addParamInt(QStringLiteral("Exclude"), 1);
        return;
    }
}

} // namespace plug_apilog
