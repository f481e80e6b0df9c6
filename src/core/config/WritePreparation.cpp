/*
 * Builds the record a write sends to a board by going through the same controls as the window.
 * prepareWrite lays an optional file over the board's record, shows it in a FormValuesView,
 * applies the settings with DataBits first, refuses settings that the final control state would
 * not read, and then lets readSettings produce the record or the failing field. Each stage stops
 * at the first error and fills WritePreparation.error instead of the record. addressTakenBy then
 * checks the new IP against the other boards found.
 */
#include "WritePreparation.h"

#include "SettingAssignment.h"
#include "editor/FormValuesView.h"

#include <algorithm>

namespace vorlane {
namespace {

using F = BoardConfig::Field;

// The field at which the display stops for this record, in the display's order.
QString displayFailureField(const BoardConfig &record)
{
    // The checks follow the display's order, and when none of them fails Flow is the field left;
    // for example DataBits 7 with Parity 0 gives "Parity".
    const std::uint8_t dataBits = record.byte(F::DataBits);
    const std::uint8_t parity = record.byte(F::Parity);
    if (record.byte(F::ClientMode) > 2)
        return QStringLiteral("ClientMode");
    if (dataBits != 7 && dataBits != 8)
        return QStringLiteral("DataBits");
    const std::uint8_t stopBits = record.byte(F::StopBits);
    if (stopBits != 1 && stopBits != 2)
        return QStringLiteral("StopBits");
    if (dataBits == 7 && parity != 1 && parity != 2)
        return QStringLiteral("Parity");
    return QStringLiteral("Flow");
}

// A setting that the write would not read as the controls stand: the window's box is out of
// reach then, and the write keeps the field as it was.
std::optional<QString> unreadSetting(const QString &name, const FormValues &values)
{
    const auto is = [&](const char *field) {
        return name == QLatin1String(field);
    };
    // IPMethod code 2 is PPPoE, as the message says; with any other method the PPPoE boxes are not
    // read.
    if ((is("PPPoEID") || is("PPPoEPass")) && values.ipMethod != 2)
        return QStringLiteral("só é gravado com IPMethod=PPPoE");
    if ((is("DNSServerIP") || is("ServerDomain")) && !values.dnsEnabled)
        return QStringLiteral("só é gravado com DNSEnable=1");
    if (is("TCPPass") && !values.tcpPasswordEnabled)
        return QStringLiteral("só é gravado com TCPPassEnable=1");
    return std::nullopt;
}

} // namespace

std::optional<QString> addressTakenBy(const BoardConfig &sent, const BoardConfig &board,
                                      const QList<BoardConfig> &found)
{
    // When the IP is unchanged the board keeps its own address and no conflict is reported.
    const Ipv4Bytes ip = sent.address(F::IP);
    if (ip == board.address(F::IP))
        return std::nullopt;
    for (const BoardConfig &other : found) {
        // The board itself is skipped by MAC, since its own entry in the found list still reports
        // its old IP.
        if (other.mac() != board.mac() && other.address(F::IP) == ip)
            return other.macText();
    }
    return std::nullopt;
}

WritePreparation prepareWrite(const BoardConfig &board, const ConfigFileContents *file,
                              bool ipFromFile, const QStringList &settings)
{
    WritePreparation preparation;
    // With a file, the file's values are laid over the board's record; ipFromFile decides whether
    // the file's IP is taken too.
    const BoardConfig current = file ? ConfigFile::applyTemplate(*file, board, ipFromFile) : board;
    preparation.current = current;
    FormValuesView view;
    if (!showRecord(current, view)) {
        preparation.error = {displayFailureField(current),
                             QString::fromUtf16(DisplayFailureMessage)};
        return preparation;
    }
    // Data bits first: picking them resets the parity, which a setting may then choose.
    QStringList ordered = settings;
    // stable_partition moves every DataBits setting to the front and keeps the order of all the
    // others, so "Parity=Even,DataBits=7" still ends with even parity.
    std::stable_partition(ordered.begin(), ordered.end(), [](const QString &setting) {
        return settingFieldName(setting) == QLatin1String("DataBits");
    });
    for (const QString &setting : std::as_const(ordered)) {
        if (auto error = applySetting(view, setting)) {
            preparation.error = *error;
            return preparation;
        }
    }
    preparation.values = view.values();
    // This check runs only after every setting is applied, so "PPPoEID=x" followed by
    // "IPMethod=PPPoE" passes, while the reverse order of failure cannot hide a field the final
    // controls leave unread.
    for (const QString &setting : std::as_const(ordered)) {
        const QString name = settingFieldName(setting);
        if (const auto unread = unreadSetting(name, preparation.values)) {
            preparation.error = {name, *unread};
            return preparation;
        }
    }
    const SettingsReading reading = readSettings(preparation.values, current);
    if (!reading.record) {
        // The failing offset is mapped back to the field that holds that byte; with no such field
        // the error names none.
        const RecordField *field = recordFieldAt(reading.failedOffset);
        preparation.error = {field ? QString::fromLatin1(field->name) : QString(),
                             writeFailureMessage(reading.failedBox)};
        return preparation;
    }
    preparation.record = reading.record;
    return preparation;
}

} // namespace vorlane
