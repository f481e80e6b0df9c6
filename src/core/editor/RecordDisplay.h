#pragma once

#include "protocol/BoardConfig.h"
#include "protocol/SessionState.h"

#include <QString>
#include <array>
#include <optional>

namespace vorlane {

class BoardDiscovery;

// The settings controls as the display sees them. The widgets implement it; setting a
// check box, an option button or the data-bits list runs that control's rule.
class SettingsView
{
public:
    enum class Text
    {
        Version,
        PppoeId,
        PppoePass,
        Connect,
        IP,
        Subnet,
        Gateway,
        Port,
        DnsServerIP,
        ServerDomain,
        ServerIP,
        ServerPort,
        ITime,
        DTime,
        DSize,
        DChar,
    };
    enum class Check
    {
        Debug,
        UdpMode,
        Dns,
    };
    enum class List
    {
        Speed,
        DataBits,
        StopBits,
        Parity,
        Flow,
    };

    virtual ~SettingsView() = default;

    virtual void setText(Text box, const QString &text) = 0;
    virtual void setChecked(Check box, bool on) = 0;
    // 0 Estático, 1 DHCP, 2 PPPoE.
    virtual void selectIpMethod(int method) = 0;
    // The optClientMode button with this code (0 Cliente, 1 Misto, 2 Servidor).
    virtual void selectClientMode(int code) = 0;

    virtual int entryCount(List list) const = 0;
    virtual QString entryText(List list, int position) const = 0;
    virtual int entryData(List list, int position) const = 0;
    virtual void selectEntry(List list, int position) = 0;

    // The block "Configuração Serial": usable or out of reach, with what it shows.
    struct SerialConfigBlock
    {
        bool usable = false;
        bool enabled = false;
        std::array<QString, 3> code;
    };
    // The block "Senha (Servidor TCP)".
    struct TcpPasswordBlock
    {
        bool usable = false;
        bool enabled = false;
        QString password;
    };
    virtual void applySerialConfigGate(const SerialConfigBlock &block) = 0;
    virtual void applyTcpPasswordGate(const TcpPasswordBlock &block) = 0;
};

// What the version-dependent blocks show for a record.
SettingsView::SerialConfigBlock serialConfigBlock(const BoardConfig &record);
SettingsView::TcpPasswordBlock tcpPasswordBlock(const BoardConfig &record);

// The control at which a display stopped: the one that cannot show its field.
enum class DisplayStop
{
    ClientMode,
    Speed,
    DataBits,
    StopBits,
    Parity,
    Flow,
};

// A display's outcome: complete (true), or stopped at a control.
struct DisplayResult
{
    std::optional<DisplayStop> stop;
    explicit operator bool() const { return !stop; }
};

// Sets every control from record in the display's fixed order, then applies the two
// version gates. Stops at the first field that the controls cannot show; the controls
// before it show record, the rest (and both blocks) keep what they showed.
DisplayResult showRecord(const BoardConfig &record, SettingsView &view);

// Shows a record that is not a stored board's (an imported file laid over the board's):
// showRecord, and on failure the flow list falls back to its first entry as in the
// row-click handling. The caller tells the user of a failure.
DisplayResult displayRecord(const BoardConfig &record, SettingsView &view);

// The row-click handling: takes the board under key into the session and the controls.
// On failure the flow list falls back to its first entry and the caller tells the user
// with DisplayFailureMessage; the session keeps the board as selected. A key that is not
// listed fails without a control to blame.
bool displayBoard(SessionState &session, BoardDiscovery &discovery, SettingsView &view,
                  const QString &key, std::optional<DisplayStop> *stop = nullptr);
inline constexpr char16_t DisplayFailureMessage[] = u"Valor de parâmetro inválido.";

} // namespace vorlane
