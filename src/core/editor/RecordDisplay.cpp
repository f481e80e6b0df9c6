/*
 * Copies a board record into the settings controls through SettingsView and reports the first
 * control that cannot show its field. showRecord sets the controls in a fixed order. The list
 * helpers find entries by item data or by text and select only a valid position, so a failed
 * lookup (-1) becomes a stop. displayRecord and displayBoard wrap showRecord and, on failure, move
 * the flow list to its first entry.
 */
#include "RecordDisplay.h"

#include "FieldReaders.h"
#include "discovery/BoardCaptions.h"
#include "discovery/BoardDiscovery.h"

namespace vorlane {
namespace {

using F = BoardConfig::Field;
using Text = SettingsView::Text;
using Check = SettingsView::Check;
using List = SettingsView::List;

// Linear search by item data; -1 when no entry matches, also for an empty list.
int findData(const SettingsView &view, List list, int data)
{
    for (int i = 0; i < view.entryCount(list); ++i) {
        if (view.entryData(list, i) == data)
            return i;
    }
    return -1;
}

int findText(const SettingsView &view, List list, const QString &text)
{
    for (int i = 0; i < view.entryCount(list); ++i) {
        if (view.entryText(list, i) == text)
            return i;
    }
    return -1;
}

// Rejects the -1 of a failed lookup and any position past the end, so a missing value is reported
// and never reaches selectEntry.
bool select(SettingsView &view, List list, int position)
{
    if (position < 0 || position >= view.entryCount(list))
        return false;
    view.selectEntry(list, position);
    return true;
}

// The list shows no parity other than 1 and 2 as "Nenhum".
QString parityText(std::uint8_t parity)
{
    const QStringList &names = parityNames();
    // Relies on parityNames() holding at least three entries; parity 7 shows names[0].
    return parity == 1 || parity == 2 ? names[parity] : names[0];
}

} // namespace

SettingsView::SerialConfigBlock serialConfigBlock(const BoardConfig &record)
{
    SettingsView::SerialConfigBlock block;
    block.usable = record.hasSerialConfigCode();
    // Without a serial code, the three code boxes show "0" and enabled stays false.
    if (!block.usable) {
        block.code.fill(QStringLiteral("0"));
        return block;
    }
    block.enabled = record.serialConfigEnabled();
    for (int k = 0; k < 3; ++k)
        block.code[static_cast<std::size_t>(k)] = hexByteText(record.byte(F::SCfgCode + k));
    return block;
}

SettingsView::TcpPasswordBlock tcpPasswordBlock(const BoardConfig &record)
{
    SettingsView::TcpPasswordBlock block;
    block.usable = record.hasTcpPassword();
    if (block.usable) {
        block.enabled = record.tcpPasswordEnabled();
        block.password = fieldText(record, F::TCPPass, BoardConfig::TCPPassWidth);
    }
    return block;
}

DisplayResult showRecord(const BoardConfig &r, SettingsView &view)
{
    view.setText(Text::Version, r.versionText());
    view.setChecked(Check::Debug, r.debugOutputOn());
    const std::uint8_t ipMethod = r.byte(F::IPMethod);
    // An IP method above 2 leaves the option buttons as they were, and the display goes on.
    if (ipMethod <= 2)
        view.selectIpMethod(ipMethod);
    view.setText(Text::PppoeId, fieldText(r, F::PPPoEID, BoardConfig::PPPoEIDWidth));
    view.setText(Text::PppoePass, fieldText(r, F::PPPoEPass, BoardConfig::PPPoEPassWidth));
    view.setChecked(Check::UdpMode, r.udpMode());
    view.setText(Text::Connect, connectionText(r));
    view.setText(Text::IP, r.addressText(F::IP));
    view.setText(Text::Subnet, r.addressText(F::Subnet));
    view.setText(Text::Gateway, r.addressText(F::GW));
    view.setText(Text::Port, decimalText(r.u16(F::Port)));
    const std::uint8_t clientMode = r.byte(F::ClientMode);
    // Unlike the IP method, a client mode above 2 stops the display here, after the fields above
    // have been set.
    if (clientMode > 2)
        return {DisplayStop::ClientMode};
    view.selectClientMode(clientMode);
    view.setText(Text::DnsServerIP, r.addressText(F::DNSServerIP));
    view.setText(Text::ServerDomain, fieldText(r, F::ServerDomain, BoardConfig::ServerDomainWidth));
    view.setChecked(Check::Dns, r.dnsEnabled());
    view.setText(Text::ServerIP, r.addressText(F::ServerIP));
    view.setText(Text::ServerPort, decimalText(r.u16(F::ServerPort)));
    view.setText(Text::ITime, decimalText(r.u16(F::ITime)));
    view.setText(Text::DTime, decimalText(r.u16(F::DTime)));
    view.setText(Text::DSize, decimalText(r.u16(F::DSize)));
    view.setText(Text::DChar, hexByteText(r.byte(F::DChar)));

    // A speed code outside the table shows as the first entry, 1200.
    const int speed = findData(view, List::Speed, r.byte(F::Speed));
    if (!select(view, List::Speed, speed < 0 ? 0 : speed))
        return {DisplayStop::Speed};
    // Selecting the data bits rebuilds the parity list before the parity is looked up.
    if (!select(view, List::DataBits,
                findText(view, List::DataBits, QString::number(r.byte(F::DataBits)))))
        return {DisplayStop::DataBits};
    // Stop bits are sought by their decimal text, so byte 1 is sought as "1"; a text not in the
    // list gives -1 and stops.
    if (!select(view, List::StopBits,
                findText(view, List::StopBits, QString::number(r.byte(F::StopBits)))))
        return {DisplayStop::StopBits};
    if (!select(view, List::Parity, findText(view, List::Parity, parityText(r.byte(F::Parity)))))
        return {DisplayStop::Parity};
    const std::uint8_t flow = r.byte(F::Flow);
    // Flow is selected by position, so flow 1 picks the second entry. The check for a value above
    // 2 comes first, so a longer list still stops at 3.
    if (flow > 2 || !select(view, List::Flow, flow))
        return {DisplayStop::Flow};

    view.applySerialConfigGate(serialConfigBlock(r));
    view.applyTcpPasswordGate(tcpPasswordBlock(r));
    return {};
}

DisplayResult displayRecord(const BoardConfig &record, SettingsView &view)
{
    const DisplayResult shown = showRecord(record, view);
    // On any stop, even one before Flow, the flow list moves to its first entry; a complete
    // display leaves it as shown.
    if (!shown)
        select(view, List::Flow, 0);
    return shown;
}

bool displayBoard(SessionState &session, BoardDiscovery &discovery, SettingsView &view,
                  const QString &key, std::optional<DisplayStop> *stop)
{
    DisplayResult shown;
    const bool taken = discovery.TakeBoard(key);
    if (taken) {
        const BoardConfig record = session.currentRecord;
        shown = showRecord(record, view);
    }
    // A key that TakeBoard does not take leaves shown complete, so *stop becomes nullopt while the
    // function still returns false.
    if (stop)
        *stop = shown.stop;
    if (!taken || !shown)
        select(view, List::Flow, 0);
    return taken && shown;
}

} // namespace vorlane
