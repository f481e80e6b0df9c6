#pragma once

#include "protocol/BoardConfig.h"
#include "status/AddressBox.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace vorlane {

// What the settings controls hold at the moment of a write, as plain values.
struct FormValues
{
    bool debugOn = false;                 // chkDebug
    std::optional<std::uint8_t> ipMethod; // 0 Estático, 1 DHCP, 2 PPPoE; none selected: kept
    bool udpMode = false;                 // chkUDPMode
    QString ip, subnet, gateway, port;    // txtIP, txtSubnet, txtGW, txtPort
    std::uint8_t clientMode = 1;          // code of the selected optClientMode button
    QString serverIp;                     // txtServerIP
    bool dnsEnabled = false;              // ChkDNS
    QString dnsServerIp, serverDomain;    // txt_DNS_ServerIP, txtServer_Domain
    QString serverPort, iTime, dTime, dSize, dChar;
    // Item data of the selected entry of cboSpeed, cboDataBits, cboParity, cboStopBits and
    // cboFlow; nullopt for a list without a selected entry.
    std::optional<int> speed, dataBits, parity, stopBits, flow;
    bool serialConfigEnabled = false; // CheckSCfg
    std::array<QString, 3> serialConfigCode;
    QString pppoeId, pppoePass;
    bool tcpPasswordEnabled = false; // chkTCPPass
    QString tcpPassword;
};

// The address boxes (AddressBox) have a message of their own when they fail their check.

struct SettingsReading
{
    // The record with every control read into it; nullopt when a check failed.
    std::optional<BoardConfig> record;
    // The address box whose check failed; nullopt with no record means the general message.
    std::optional<AddressBox> failedBox;
    // The offset of the record field whose reading failed, for messages that name it.
    int failedOffset = -1;
};

// Reads the controls into a copy of current, field by field in the write's fixed order,
// and stops at the first value that fails. MAC and Version are never touched; Connect is
// always 0. Fields that no step writes (the DNS fields while DNS is off, the PPPoE fields
// unless PPPoE is chosen) keep the values of current.
SettingsReading readSettings(const FormValues &values, const BoardConfig &current);

// The message shown for a failed write.
QString writeFailureMessage(std::optional<AddressBox> failedBox);
inline constexpr char16_t WriteGeneralMessage[] = u"Valor do Parâmetro Inválido.";

} // namespace vorlane
