/*
 * Implements SettingsView over plain FormValues, so that a record display can be played into it
 * and a write can read the values back without widgets. Text boxes and checks store straight into
 * m_values. The choice lists keep their entries in m_lists, indexed by List, and selecting an
 * entry stores its data, not its position, in the matching optional of m_values. Selecting data
 * bits rebuilds the parity list and resets the parity choice, so a caller setting both must choose
 * data bits first.
 */
#include "FormValuesView.h"

namespace vorlane {

FormValuesView::FormValuesView()
{
    m_lists[static_cast<std::size_t>(List::Speed)] = speedEntries();
    m_lists[static_cast<std::size_t>(List::DataBits)] = dataBitsEntries();
    m_lists[static_cast<std::size_t>(List::StopBits)] = stopBitsEntries();
    // Built with no data-bits text, so parity starts with all three entries.
    m_lists[static_cast<std::size_t>(List::Parity)] = parityEntries();
    m_lists[static_cast<std::size_t>(List::Flow)] = flowEntries();
    // Design time: "Estático" and "Misto" selected, every list blank.
    m_values.ipMethod = 0;
    m_values.clientMode = 1;
}

void FormValuesView::setText(Text box, const QString &text)
{
    FormValues &v = m_values;
    // No default case: an enumerator not listed here changes nothing.
    switch (box) {
    case Text::Version:
    case Text::Connect:
        return; // shown only, never read back
    case Text::PppoeId:
        v.pppoeId = text;
        return;
    case Text::PppoePass:
        v.pppoePass = text;
        return;
    case Text::IP:
        v.ip = text;
        return;
    case Text::Subnet:
        v.subnet = text;
        return;
    case Text::Gateway:
        v.gateway = text;
        return;
    case Text::Port:
        v.port = text;
        return;
    case Text::DnsServerIP:
        v.dnsServerIp = text;
        return;
    case Text::ServerDomain:
        v.serverDomain = text;
        return;
    case Text::ServerIP:
        v.serverIp = text;
        return;
    case Text::ServerPort:
        v.serverPort = text;
        return;
    case Text::ITime:
        v.iTime = text;
        return;
    case Text::DTime:
        v.dTime = text;
        return;
    case Text::DSize:
        v.dSize = text;
        return;
    case Text::DChar:
        v.dChar = text;
        return;
    }
}

void FormValuesView::setChecked(Check box, bool on)
{
    switch (box) {
    case Check::Debug:
        m_values.debugOn = on;
        return;
    case Check::UdpMode:
        m_values.udpMode = on;
        return;
    case Check::Dns:
        m_values.dnsEnabled = on;
        return;
    }
}

void FormValuesView::selectIpMethod(int method)
{
    m_values.ipMethod = static_cast<std::uint8_t>(method);
}

void FormValuesView::selectClientMode(int code)
{
    m_values.clientMode = static_cast<std::uint8_t>(code);
}

std::vector<ChoiceEntry> &FormValuesView::entries(List list)
{
    return m_lists[static_cast<std::size_t>(list)];
}

const std::vector<ChoiceEntry> &FormValuesView::entries(List list) const
{
    return m_lists[static_cast<std::size_t>(list)];
}

// Flow falls through to the final return, so any List value outside the first four selects flow's
// value.
std::optional<int> &FormValuesView::selection(List list)
{
    switch (list) {
    case List::Speed:
        return m_values.speed;
    case List::DataBits:
        return m_values.dataBits;
    case List::StopBits:
        return m_values.stopBits;
    case List::Parity:
        return m_values.parity;
    case List::Flow:
        break;
    }
    return m_values.flow;
}

int FormValuesView::entryCount(List list) const
{
    return static_cast<int>(entries(list).size());
}

// at() throws std::out_of_range for a position outside 0 to entryCount() - 1; entryData and
// selectEntry do the same.
QString FormValuesView::entryText(List list, int position) const
{
    return entries(list).at(static_cast<std::size_t>(position)).text;
}

int FormValuesView::entryData(List list, int position) const
{
    return entries(list).at(static_cast<std::size_t>(position)).data;
}

void FormValuesView::selectEntry(List list, int position)
{
    const ChoiceEntry entry = entries(list).at(static_cast<std::size_t>(position));
    selection(list) = entry.data;
    // Picking "7" sets dataBits to 7, leaves parity with entries 1 and 2, and sets parity to 1,
    // whatever parity was chosen before.
    if (list == List::DataBits) {
        // The data-bits rule: the parity list is rebuilt and its first entry selected.
        entries(List::Parity) = parityEntries(entry.text);
        m_values.parity = entries(List::Parity).front().data;
    }
}

bool FormValuesView::selectEntryText(List list, const QString &text)
{
    // The first entry whose text matches exactly is taken, and selectEntry then applies the
    // data-bits rule as well.
    const auto &all = entries(list);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].text == text) {
            selectEntry(list, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void FormValuesView::applySerialConfigGate(const SerialConfigBlock &block)
{
    // The block can only be enabled when usable; the code is copied either way.
    m_serialConfigUsable = block.usable;
    m_values.serialConfigEnabled = block.usable && block.enabled;
    m_values.serialConfigCode = block.code;
}

void FormValuesView::applyTcpPasswordGate(const TcpPasswordBlock &block)
{
    m_tcpPasswordUsable = block.usable;
    m_values.tcpPasswordEnabled = block.usable && block.enabled;
    // An unusable block also clears the password, so a write never reads a stale one.
    m_values.tcpPassword = block.usable ? block.password : QString();
}

} // namespace vorlane
