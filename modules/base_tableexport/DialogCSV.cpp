/*
 * Lets the user choose how a CSV file is written and remembers the confirmed choices. The
 * constructor fills the boxes and then selects what the profile holds, the OK slot stores the
 * current choices and accepts, and getSettings translates the widgets' state into values for the
 * writer. Nothing is cached in between: the widgets are the only place where the choices live
 * while the dialog is open. A null profile is allowed and means that nothing is restored or
 * stored.
 */
#include "DialogCSV.h"
#include "ui_DialogCSV.h"

#include "ExportTexts.h"

#include "iface/BaseSessionInterface.h"

namespace base_tableexport {

namespace {

// Put in front of the line end's key, giving "DialogCSV_LineFit", and passed as it stands for the
// three boxes.
const char kKeyPrefix[] = "DialogCSV_";
const char kLineEndKey[] = "LineFit";
// Words are stored rather than the control characters themselves. restoreLineEnd and the OK slot
// must agree on them.
const char kLineEndCr[] = "cr";
const char kLineEndLf[] = "lf";
const char kLineEndCrLf[] = "crlf";
// Shown untranslated because the label is also the value: getSettings returns the visible text,
// which saveCsv looks up as a Qt codec name.
const char* const kCodePages[] = {"UTF-8", "CP1251", "CP866", "KOI8-R"};

// One entry of a delimiter box. The label is the fixed prefix plus the translated word; data is
// what ends up in the file.
struct Choice
{
    const char* prefix;
    const char* word;
    const char* data;
};

// Data here must be a single Latin-1 character, because fillColumnDelimiters takes the first one
// and ignores the rest.
const Choice kColumnDelimiters[] = {
    {"<tab> - ", texts::tabCharacter, "\t"}, {"; - ", texts::semicolon, ";"}, {": - ", texts::colon, ":"},
    {"| - ", texts::verticalLine, "|"},      {". - ", texts::dot, "."},       {", - ", texts::comma, ","},
};

// These separators may be longer than one character, so they are kept as whole strings.
const Choice kMultilineDelimiters[] = {
    {"<space> - ", texts::spaceCharacter, " "},
    {"<tab> - ", texts::tabCharacter, "\t"},
    {"; - ", texts::semicolon, ";"},
    {": - ", texts::colon, ":"},
    {"| - ", texts::verticalLine, "|"},
    {"<br> - HTML ", texts::lineBreak, "<br>"},
};

// Translates when the box is filled, not when the tables are initialised, so a translator
// installed at startup takes effect. The first column delimiter reads "<tab> - tab character"
// untranslated.
QString choiceText(const Choice& choice)
{
    return QLatin1String(choice.prefix) + texts::text(choice.word);
}

} // namespace

DialogCSV::DialogCSV(QWidget* parent, base_session::Interface* profile)
    : QDialog(parent)
    , keyPrefix(QLatin1String(kKeyPrefix))
    , ui(new Ui::DialogCSV)
    , profile(profile)
{
    // Comes first because it creates the widgets used below. It also connects the on_..._clicked
    // slots by name, so renaming a slot or its button breaks the link.
    ui->setupUi(this);
    fillCodePages();
    fillColumnDelimiters();
    fillMultilineDelimiters();
    restoreLineEnd();
}

// Frees the form's helper object; the widgets belong to the dialog as its children, and the
// profile stays with the caller.
DialogCSV::~DialogCSV()
{
    delete ui;
}

void DialogCSV::fillCodePages()
{
    ui->comboBox_FileCodePage->clear();
    for (const char* codePage : kCodePages)
        ui->comboBox_FileCodePage->addItem(QLatin1String(codePage));
    // Restoring must follow the filling, as an empty box has nothing to select. Without a profile
    // the first item, UTF-8, stays current.
    if (profile)
        profile->restoreComboBox(ui->comboBox_FileCodePage, keyPrefix);
}

void DialogCSV::fillColumnDelimiters()
{
    ui->comboBox_ColumnDelimiter->clear();
    // Stores the character's code as a number, 9 for a tab or 59 for a semicolon, which
    // getSettings turns back into a QChar.
    for (const Choice& choice : kColumnDelimiters)
        ui->comboBox_ColumnDelimiter->addItem(choiceText(choice), int(QLatin1Char(*choice.data).unicode()));
    if (profile)
        profile->restoreComboBox(ui->comboBox_ColumnDelimiter, keyPrefix);
}

void DialogCSV::fillMultilineDelimiters()
{
    QComboBox* box = ui->comboBox_MultilineDelimiter;
    box->clear();
    for (const Choice& choice : kMultilineDelimiters)
        box->addItem(choiceText(choice), QString::fromLatin1(choice.data));
    const QString lineBreak = texts::text(texts::lineBreak);
    const QString xml = QStringLiteral(" XML ");
    const QString code = texts::text(texts::code);
    // The data is the character reference spelled out as text, not a real line break, so the cell
    // stays on one line of the CSV file.
    box->addItem(QStringLiteral("&#13; - ") + lineBreak + xml + code + QStringLiteral(" 13"), QStringLiteral("&#13;"));
    box->addItem(QStringLiteral("&#10; - ") + lineBreak + xml + code + QStringLiteral(" 10"), QStringLiteral("&#10;"));
    box->addItem(QStringLiteral("&#13;&#10; - ") + lineBreak + QStringLiteral(" XML"), QStringLiteral("&#13;&#10;"));
    if (profile)
        profile->restoreComboBox(box, keyPrefix);
}

void DialogCSV::restoreLineEnd()
{
    const QString lineEnd =
        profile ? profile->value(keyPrefix + QLatin1String(kLineEndKey), QLatin1String(kLineEndLf)).toString()
                : QLatin1String(kLineEndLf);
    // The buttons are exclusive: an unknown value leaves the form's "LF" ticked.
    if (lineEnd == QLatin1String(kLineEndLf))
        ui->radioButton_EndLineLF->setChecked(true);
    if (lineEnd == QLatin1String(kLineEndCr))
        ui->radioButton_EndLineCR->setChecked(true);
    if (lineEnd == QLatin1String(kLineEndCrLf))
        ui->radioButton_EndLineCRLF->setChecked(true);
}

// Reads the widgets whether the dialog was accepted or cancelled, so the caller must check the
// dialog's result before using the values. CR LF is the case left when neither other button is
// ticked.
void DialogCSV::getSettings(QChar& delimiter, QString& codecName, QString& lineEnd, QString& multilineSeparator) const
{
    delimiter = QChar(ui->comboBox_ColumnDelimiter->currentData().toInt());
    codecName = ui->comboBox_FileCodePage->currentText();
    multilineSeparator = ui->comboBox_MultilineDelimiter->currentData().toString();
    if (ui->radioButton_EndLineCR->isChecked())
        lineEnd = QStringLiteral("\r");
    else if (ui->radioButton_EndLineLF->isChecked())
        lineEnd = QStringLiteral("\n");
    else
        lineEnd = QStringLiteral("\r\n");
}

void DialogCSV::on_pushButton_clicked()
{
    // The same fallback as in getSettings, so what is stored matches what this export uses.
    const char* lineEnd = kLineEndCrLf;
    if (ui->radioButton_EndLineCR->isChecked())
        lineEnd = kLineEndCr;
    else if (ui->radioButton_EndLineLF->isChecked())
        lineEnd = kLineEndLf;
    if (profile) {
        profile->setValue(keyPrefix + QLatin1String(kLineEndKey), QLatin1String(lineEnd));
        profile->saveComboBox(ui->comboBox_ColumnDelimiter, keyPrefix);
        profile->saveComboBox(ui->comboBox_MultilineDelimiter, keyPrefix);
        profile->saveComboBox(ui->comboBox_FileCodePage, keyPrefix);
    }
    accept();
}

void DialogCSV::on_pushButton_2_clicked()
{
    reject();
}

} // namespace base_tableexport
