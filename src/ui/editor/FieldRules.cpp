/*
 * Wires the settings form's enable rules to its controls: install connects each control's signal
 * to a static rule, and each rule changes only widgets of the form it is given. The lambdas hold
 * form by reference, so form must outlive context, whose destruction ends the connections.
 */
#include "FieldRules.h"

#include "RoleColours.h"
#include "SettingsForm.h"
#include "editor/ChoiceLists.h"

namespace vorlane {

void FieldRules::install(SettingsForm &form, QObject *context)
{
    auto &net = form.network;
    const std::array<QRadioButton *, 3> methods{net.Option1, net.Option2, net.Option3};
    for (int method = 0; method < 3; ++method) {
        QObject::connect(methods[static_cast<std::size_t>(method)], &QRadioButton::toggled, context,
                         [&form, method](bool selected) {
                             // Only the newly selected button acts; the one being deselected also
                             // emits toggled(false), which is ignored.
                             if (selected)
                                 applyIpMethod(form, method);
                         });
    }
    QObject::connect(net.ChkDNS, &QCheckBox::toggled, context,
                     [&form](bool on) { applyDns(form, on); });
    QObject::connect(net.chkUDPMode, &QCheckBox::toggled, context,
                     [&form](bool on) { applyUdpMode(form, on); });
    QObject::connect(form.top.chkDirect, &QCheckBox::toggled, context,
                     [&form](bool on) { applyDirectSearch(form, on); });
    // A change from the code or a pick by the user; a pick of the entry already shown is
    // not a change of index but still resets the parity.
    QObject::connect(form.serial.cboDataBits, &QComboBox::currentIndexChanged, context,
                     [&form] { rebuildParity(form); });
    // A user's pick of a different entry emits both signals and rebuilds twice, with the same
    // result.
    QObject::connect(form.serial.cboDataBits, &QComboBox::activated, context,
                     [&form] { rebuildParity(form); });
}

void FieldRules::applyIpMethod(SettingsForm &form, int method)
{
    auto &net = form.network;
    const bool isStatic = method == 0;
    setEnabledByRole(net.txtIP, isStatic);
    // The port box is only ever enabled here: leaving Estático leaves it as it was while IP,
    // subnet and gateway are disabled. For example, method 2 disables those three and enables
    // txtID and txtPass.
    if (isStatic)
        setEnabledByRole(net.txtPort, true);
    setEnabledByRole(net.txtSubnet, isStatic);
    setEnabledByRole(net.txtGW, isStatic);
    setEnabledByRole(net.txtID, method == 2);
    setEnabledByRole(net.txtPass, method == 2);
}

void FieldRules::applyDns(SettingsForm &form, bool on)
{
    auto &net = form.network;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             net.txt_DNS_ServerIP, net.txtServer_Domain, net.Label18, net.Label15})
        widget->setEnabled(on);
    // The DNS flag flips two groups: with it on, the DNS server and domain boxes are enabled and
    // the server IP box is disabled, and the reverse with it off.
    net.Label10->setEnabled(!on);
    net.txtServerIP->setEnabled(!on);
}

void FieldRules::applyUdpMode(SettingsForm &form, bool on)
{
    for (int code = 0; code < 3; ++code)
        form.clientModeButton(code)->setEnabled(!on);
}

void FieldRules::applyDirectSearch(SettingsForm &form, bool on)
{
    setEnabledByRole(form.top.txtDirectIP, on);
}

void FieldRules::rebuildParity(SettingsForm &form)
{
    QComboBox *parity = form.serial.cboParity;
    parity->clear();
    for (const ChoiceEntry &entry : parityEntries(form.serial.cboDataBits->currentText()))
        parity->addItem(entry.text, entry.data);
    // Selects the first entry of the new list explicitly, whatever was chosen before.
    parity->setCurrentIndex(0);
}

} // namespace vorlane
