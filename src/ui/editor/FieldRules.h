#pragma once

class QObject;

namespace vorlane {

class SettingsForm;

// The enable rules of the settings controls and the data-bits-to-parity rule. Each runs on
// every change of its control's value, whether the user or the code makes it.
class FieldRules
{
public:
    // Connects the rules; context owns the connections.
    static void install(SettingsForm &form, QObject *context);

    // 0 Estático, 1 DHCP, 2 PPPoE: the rule for the button that has become selected.
    static void applyIpMethod(SettingsForm &form, int method);
    static void applyDns(SettingsForm &form, bool on);
    static void applyUdpMode(SettingsForm &form, bool on);
    static void applyDirectSearch(SettingsForm &form, bool on);
    static void rebuildParity(SettingsForm &form);
};

} // namespace vorlane
