/*
 * Applies FIELD=VALUE settings to the settings controls of a FormValuesView, the way a user would
 * type into a box or pick from a list, so the write's own readings and checks judge the values
 * later. applySetting first runs settingNameError, then applyTo routes the field by its record
 * offset: boxes take the text as it is, lists and option fields pick an entry by its name, and
 * flags read a switch word. shownSettingText keeps password text out of every message that quotes
 * a setting, and settingFieldName lets callers order settings by field.
 */
#include "SettingAssignment.h"

#include "NameMatch.h"

#include <QStringList>

namespace vorlane {
namespace {

using F = BoardConfig::Field;
using List = SettingsView::List;
using Text = SettingsView::Text;
using Check = SettingsView::Check;

// Lower-cases the text first, so "ON" or "True" count; any other word, such as "yes", gives no
// value and the caller reports it.
std::optional<bool> readSwitch(const QString &value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("off"))
        return false;
    return std::nullopt;
}

// The code is the entry's position in field.choices, so the first entry whose name matches,
// folded, gives the byte the record stores.
std::optional<int> choiceCode(const RecordField &field, const QString &value)
{
    for (qsizetype i = 0; i < field.choices.size(); ++i) {
        if (sameFoldedName(field.choices[i], value))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Lists the entries the control holds now, not a fixed list, so the message names what could be
// picked at this moment.
QString entriesOf(const FormValuesView &view, List list)
{
    QStringList names;
    for (int i = 0; i < view.entryCount(list); ++i)
        names << view.entryText(list, i);
    return names.join(QStringLiteral(", "));
}

// Searches the control's current entries, so a parity value is looked up in the list as the chosen
// data bits last rebuilt it; on a match the entry is selected and no problem is returned.
std::optional<QString> pickEntry(FormValuesView &view, List list, const QString &value)
{
    for (int i = 0; i < view.entryCount(list); ++i) {
        if (sameFoldedName(view.entryText(list, i), value)) {
            view.selectEntry(list, i);
            return std::nullopt;
        }
    }
    return QStringLiteral("a lista não tem a entrada \"%1\" (entradas: %2)")
        .arg(value, entriesOf(view, list));
}

// Fields whose control is a free text box; their text is stored unchecked here and only the
// write's reading decides whether it is valid.
std::optional<Text> textBox(int offset)
{
    switch (offset) {
    case F::IP:
        return Text::IP;
    case F::Subnet:
        return Text::Subnet;
    case F::GW:
        return Text::Gateway;
    case F::Port:
        return Text::Port;
    case F::ServerIP:
        return Text::ServerIP;
    case F::ServerPort:
        return Text::ServerPort;
    case F::DChar:
        return Text::DChar;
    case F::DSize:
        return Text::DSize;
    case F::DTime:
        return Text::DTime;
    case F::ITime:
        return Text::ITime;
    case F::DNSServerIP:
        return Text::DnsServerIP;
    case F::ServerDomain:
        return Text::ServerDomain;
    case F::PPPoEID:
        return Text::PppoeId;
    case F::PPPoEPass:
        return Text::PppoePass;
    default:
        return std::nullopt;
    }
}

// Fields shown by a drop-down list, whose value must be one of the list's entry texts.
std::optional<List> choiceList(int offset)
{
    switch (offset) {
    case F::Speed:
        return List::Speed;
    case F::DataBits:
        return List::DataBits;
    case F::Parity:
        return List::Parity;
    case F::StopBits:
        return List::StopBits;
    case F::Flow:
        return List::Flow;
    default:
        return std::nullopt;
    }
}

// The checks run in a fixed order: fields the board sets itself are refused before anything else,
// then boxes and lists, then fields the firmware version may lack, and only what remains is read
// as a switch.
std::optional<QString> applyTo(FormValuesView &view, const RecordField &field, const QString &value)
{
    const int offset = field.offset;
    if (offset == F::MAC || offset == F::Version || offset == F::Connect)
        return QStringLiteral("é definido pelo próprio Vorlane e não pode ser gravado");
    if (const auto box = textBox(offset)) {
        view.setText(*box, value);
        return std::nullopt;
    }
    if (const auto list = choiceList(offset))
        return pickEntry(view, *list, value);

    // Both the enable flag and the value of each block are refused together when the view reports
    // the block unusable, so no half of a block can be set.
    const bool serialBlock = offset == F::SCfgEnable || offset == F::SCfgCode;
    const bool tcpBlock = offset == F::TCPPassEnable || offset == F::TCPPass;
    if ((serialBlock && !view.serialConfigUsable()) || (tcpBlock && !view.tcpPasswordUsable()))
        return QStringLiteral("a versão do firmware deste Vorlane não tem este recurso");
    if (offset == F::TCPPass) {
        view.setTcpPassword(value);
        return std::nullopt;
    }
    // "07,FF,10" splits into three texts that go to the three hex boxes as they are; their hex is
    // checked only when the write reads them.
    if (offset == F::SCfgCode) {
        const QStringList parts = value.split(u',');
        if (parts.size() != 3)
            return QStringLiteral("esperados três bytes em hexadecimal separados por vírgula, "
                                  "como 07,FF,10");
        view.setSerialConfigCode({parts[0], parts[1], parts[2]});
        return std::nullopt;
    }
    // These two options have no list control with entry texts, so the name is looked up in the
    // field's own choices and the view selects by code.
    if (offset == F::ClientMode || offset == F::IPMethod) {
        const auto code = choiceCode(field, value);
        if (!code)
            return QStringLiteral("entrada desconhecida \"%1\" (entradas: %2)")
                .arg(value, field.choices.join(QStringLiteral(", ")));
        if (offset == F::ClientMode)
            view.selectClientMode(*code);
        else
            view.selectIpMethod(*code);
        return std::nullopt;
    }
    const auto on = readSwitch(value);
    if (!on)
        return QStringLiteral("esperado 1 ou 0 (true/false, on/off): \"%1\"").arg(value);
    switch (offset) {
    // DebugOff is stored inverted: DebugOff=1 means debug output is off, so the Debug check box is
    // cleared.
    case F::DebugOff:
        view.setChecked(Check::Debug, !*on);
        break;
    case F::UDPMode:
        view.setChecked(Check::UdpMode, *on);
        break;
    case F::DNSEnable:
        view.setChecked(Check::Dns, *on);
        break;
    case F::SCfgEnable:
        view.setSerialConfigEnabled(*on);
        break;
    case F::TCPPassEnable:
        view.setTcpPasswordEnabled(*on);
        break;
    default:
        return QStringLiteral("campo sem controle no editor");
    }
    return std::nullopt;
}

// The fields that a setting may name: all but those the board sets itself.
QStringList settableFieldNames()
{
    QStringList names = recordFieldNames();
    for (const char *own : {"MAC", "Version", "Connect"})
        names.removeOne(QLatin1String(own));
    return names;
}

} // namespace

// Without "=" the whole text is taken as the name; an unknown name comes back unchanged, so
// ordering still works for it.
QString settingFieldName(const QString &assignment)
{
    const QString name = assignment.section(u'=', 0, 0);
    const RecordField *field = matchRecordField(name);
    return field ? QLatin1String(field->name) : name;
}

std::optional<FieldError> settingNameError(const QString &assignment)
{
    const qsizetype equals = assignment.indexOf(u'=');
    // No "=" at all: the message repeats the text through shownSettingText, so a password typed
    // after a space never appears.
    if (equals < 0) {
        // "--set IP 10.0.0.7": the value went elsewhere as an argument of its own.
        return FieldError{
            {},
            QStringLiteral("esperado CAMPO=VALOR num só argumento, sem espaço "
                           "em volta do \"=\" (como %1=VALOR): \"%2\"")
                .arg(settingFieldName(shownSettingText(assignment)), shownSettingText(assignment))};
    }
    // "=" as the first character leaves no field name.
    if (equals == 0)
        return FieldError{
            {}, QStringLiteral("esperado CAMPO=VALOR: \"%1\"").arg(shownSettingText(assignment))};
    const QString name = assignment.left(equals);
    // The suggestions leave out MAC, Version and Connect, which applyTo refuses anyway.
    if (!matchRecordField(name)) {
        const QString shown = shownSettingText(name);
        return FieldError{shown, unknownFieldProblem(shown, settableFieldNames())};
    }
    return std::nullopt;
}

QString shownSettingText(const QString &text)
{
    // Any setting text that begins with a secret field's name, compared without case, is cut down
    // to that name, whatever follows it.
    for (const RecordField &field : recordFields()) {
        const QLatin1String name(field.name);
        if (field.secret && text.startsWith(name, Qt::CaseInsensitive))
            return text.left(name.size());
    }
    return text;
}

std::optional<FieldError> applySetting(FormValuesView &view, const QString &assignment)
{
    if (auto error = settingNameError(assignment))
        return error;
    // settingNameError has already made sure that "=" exists and the name matches a field, so
    // field is not null here.
    const qsizetype equals = assignment.indexOf(u'=');
    const RecordField *field = matchRecordField(assignment.left(equals));
    // Errors name the field by its own spelling, not as the user typed it.
    const QString name = QLatin1String(field->name);
    if (auto problem = applyTo(view, *field, assignment.mid(equals + 1)))
        return FieldError{name, *problem};
    return std::nullopt;
}

} // namespace vorlane
