/*
 * Maps the record display's field, check and list identifiers onto the SettingsForm's widgets, and
 * reads them all back for the write. Display calls arrive through the SettingsView overrides: text
 * and check boxes are found by switch, radio groups by code, and lists through list(). Each gate
 * call sets a block's text and checked state together with whether its controls can be used.
 * values() is the reverse path, turning each widget's current state into one FormValues. The view
 * holds only a reference to the form, which must outlive it.
 */
#include "SettingsFormView.h"

#include "FieldRules.h"
#include "RoleColours.h"
#include "SettingsForm.h"

namespace vorlane {
namespace {

// Reads the item data, not the text, of the chosen entry; with no entry chosen (index -1, as after
// fillChoiceLists), the result is empty rather than 0.
std::optional<int> selectedData(const QComboBox *list)
{
    if (list->currentIndex() < 0)
        return std::nullopt;
    return list->currentData().toInt();
}

} // namespace

SettingsFormView::SettingsFormView(SettingsForm &form)
    : m_form(form)
{}

QLineEdit *SettingsFormView::textBox(Text box) const
{
    const auto &net = m_form.network;
    const auto &opt = m_form.options;
    switch (box) {
    case Text::Version:
        return m_form.top.txtVersion;
    case Text::PppoeId:
        return net.txtID;
    case Text::PppoePass:
        return net.txtPass;
    case Text::Connect:
        return m_form.top.txtConnect;
    case Text::IP:
        return net.txtIP;
    case Text::Subnet:
        return net.txtSubnet;
    case Text::Gateway:
        return net.txtGW;
    case Text::Port:
        return net.txtPort;
    case Text::DnsServerIP:
        return net.txt_DNS_ServerIP;
    case Text::ServerDomain:
        return net.txtServer_Domain;
    case Text::ServerIP:
        return net.txtServerIP;
    case Text::ServerPort:
        return net.txtServerPort;
    case Text::ITime:
        return opt.txtITime;
    case Text::DTime:
        return opt.txtDTime;
    case Text::DSize:
        return opt.txtDSize;
    case Text::DChar:
        return opt.txtDChar;
    }
    // Reached only for a value outside Text's enumerators.
    return nullptr;
}

QLineEdit *SettingsFormView::addressBox(AddressBox box) const
{
    // Every address box is also one of the Text boxes, so the lookup goes through textBox.
    switch (box) {
    case AddressBox::IP:
        return textBox(Text::IP);
    case AddressBox::Subnet:
        return textBox(Text::Subnet);
    case AddressBox::Gateway:
        return textBox(Text::Gateway);
    case AddressBox::ServerIP:
        return textBox(Text::ServerIP);
    case AddressBox::DnsServerIP:
        return textBox(Text::DnsServerIP);
    }
    return nullptr;
}

QComboBox *SettingsFormView::list(List list) const
{
    const auto &s = m_form.serial;
    switch (list) {
    case List::Speed:
        return s.cboSpeed;
    case List::DataBits:
        return s.cboDataBits;
    case List::StopBits:
        return s.cboStopBits;
    case List::Parity:
        return s.cboParity;
    case List::Flow:
        return s.cboFlow;
    }
    return nullptr;
}

void SettingsFormView::setText(Text box, const QString &text)
{
    textBox(box)->setText(text);
}

void SettingsFormView::setChecked(Check box, bool on)
{
    switch (box) {
    case Check::Debug:
        m_form.top.chkDebug->setChecked(on);
        return;
    case Check::UdpMode:
        m_form.network.chkUDPMode->setChecked(on);
        return;
    case Check::Dns:
        m_form.network.ChkDNS->setChecked(on);
        return;
    }
}

void SettingsFormView::selectIpMethod(int method)
{
    auto &net = m_form.network;
    // Method 0 checks Option1 and 1 checks Option2; every other value, 2 or 7 alike, checks
    // Option3.
    QRadioButton *button = method == 0 ? net.Option1 : method == 1 ? net.Option2 : net.Option3;
    button->setChecked(true);
}

void SettingsFormView::selectClientMode(int code)
{
    // clientModeButton sends every code other than 0 and 1 to the third mode button.
    m_form.clientModeButton(code)->setChecked(true);
}

int SettingsFormView::entryCount(List l) const
{
    return list(l)->count();
}

QString SettingsFormView::entryText(List l, int position) const
{
    return list(l)->itemText(position);
}

int SettingsFormView::entryData(List l, int position) const
{
    // The data is read as an int, so an entry whose data is not numeric gives 0.
    return list(l)->itemData(position).toInt();
}

void SettingsFormView::selectEntry(List l, int position)
{
    QComboBox *box = list(l);
    // Selecting the data-bits entry already on show is no change of index, but it resets
    // the parity list all the same, as the user's pick of it does.
    if (l == List::DataBits && box->currentIndex() == position)
        FieldRules::rebuildParity(m_form);
    else
        box->setCurrentIndex(position);
}

void SettingsFormView::applySerialConfigGate(const SerialConfigBlock &block)
{
    auto &opt = m_form.options;
    // The codes are written whatever usable says, so a block that cannot be used still shows its
    // codes, in disabled boxes.
    opt.Frame3->setEnabled(block.usable);
    opt.CheckSCfg->setEnabled(block.usable);
    opt.CheckSCfg->setChecked(block.enabled);
    opt.Label22->setEnabled(block.usable);
    for (int k = 0; k < 3; ++k) {
        QLineEdit *box = m_form.serialConfigCode(k);
        box->setText(block.code[static_cast<std::size_t>(k)]);
        box->setEnabled(block.usable);
    }
}

void SettingsFormView::applyTcpPasswordGate(const TcpPasswordBlock &block)
{
    auto &opt = m_form.options;
    opt.chkTCPPass->setEnabled(block.usable);
    opt.chkTCPPass->setChecked(block.enabled);
    opt.txtTCPPass->setText(block.password);
    // The password box is enabled through setEnabledByRole, while the check box above it uses
    // plain setEnabled.
    setEnabledByRole(opt.txtTCPPass, block.usable);
}

FormValues SettingsFormView::values() const
{
    const auto &net = m_form.network;
    const auto &opt = m_form.options;
    FormValues v;
    v.debugOn = m_form.top.chkDebug->isChecked();
    // When none of the three method buttons is checked, ipMethod keeps the value FormValues starts
    // with.
    if (net.Option1->isChecked())
        v.ipMethod = 0;
    else if (net.Option2->isChecked())
        v.ipMethod = 1;
    else if (net.Option3->isChecked())
        v.ipMethod = 2;
    v.udpMode = net.chkUDPMode->isChecked();
    v.ip = net.txtIP->text();
    v.subnet = net.txtSubnet->text();
    v.gateway = net.txtGW->text();
    v.port = net.txtPort->text();
    // The client mode is 0 or 1 when that button is checked and 2 otherwise, including when no
    // mode button is checked.
    v.clientMode = net.optClientMode_0->isChecked() ? 0 : net.optClientMode_1->isChecked() ? 1 : 2;
    v.serverIp = net.txtServerIP->text();
    v.dnsEnabled = net.ChkDNS->isChecked();
    v.dnsServerIp = net.txt_DNS_ServerIP->text();
    v.serverDomain = net.txtServer_Domain->text();
    v.serverPort = net.txtServerPort->text();
    v.iTime = opt.txtITime->text();
    v.dTime = opt.txtDTime->text();
    v.dSize = opt.txtDSize->text();
    v.dChar = opt.txtDChar->text();
    // Each serial setting is the chosen entry's data, or empty when that list has no selection.
    v.speed = selectedData(list(List::Speed));
    v.dataBits = selectedData(list(List::DataBits));
    v.parity = selectedData(list(List::Parity));
    v.stopBits = selectedData(list(List::StopBits));
    v.flow = selectedData(list(List::Flow));
    v.serialConfigEnabled = opt.CheckSCfg->isChecked();
    // The three serial configuration codes are read in order 0 to 2, matching serialConfigCode's
    // indices.
    for (int k = 0; k < 3; ++k)
        v.serialConfigCode[static_cast<std::size_t>(k)] = m_form.serialConfigCode(k)->text();
    v.pppoeId = net.txtID->text();
    v.pppoePass = net.txtPass->text();
    v.tcpPasswordEnabled = opt.chkTCPPass->isChecked();
    v.tcpPassword = opt.txtTCPPass->text();
    return v;
}

} // namespace vorlane
