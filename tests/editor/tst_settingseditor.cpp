/*
 * Drives the widget-based SettingsEditor inside an EditorFixture, which init recreates for every
 * test and cleanup destroys, so each test starts from the window's start-up state. The tests cover
 * layout and captions at start-up, length limits, masks and per-box key filters, and the rules
 * that enable and repaint controls when an option, check or list changes. They also cover tab
 * switching and what showing a board record or writing the controls does, including which message
 * a failure raises and where focus ends. The helpers turn palettes and combo boxes into comparable
 * values.
 */
#include "EditorFixture.h"
#include "VersionGateRows.h"
#include "editor/RoleColours.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QStyle>

using namespace vorlane;
using namespace vorlane::test;
using F = BoardConfig::Field;

namespace {

QColor base(const QWidget *box)
{
    // The Base colour of the active group, the one a line edit fills its text area with.
    return box->palette().color(QPalette::Active, QPalette::Base);
}

// Enabled with the window background, or disabled with the grey-text background, in every
// colour group.
bool paintedAs(const QWidget *box, bool enabled)
{
    // Both the enabled state and the Base colour in the Active and Disabled groups must match, so
    // a box that is only disabled, or only repainted, fails the check.
    const QColor expected = enabled ? windowBackgroundColour() : greyTextColour();
    const QPalette &p = box->palette();
    return box->isEnabled() == enabled && p.color(QPalette::Active, QPalette::Base) == expected &&
           p.color(QPalette::Disabled, QPalette::Base) == expected;
}

QStringList strings(std::initializer_list<const char *> texts)
{
    // Decodes UTF-8 so that accented entries such as "Ímpar" compare equal to the widgets' texts.
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

QStringList entries(const QComboBox *list)
{
    QStringList out;
    // Each entry becomes "text:data", so one comparison checks both the shown text and the byte it
    // stands for.
    for (int i = 0; i < list->count(); ++i)
        out << QStringLiteral("%1:%2").arg(list->itemText(i)).arg(list->itemData(i).toInt());
    return out;
}

} // namespace

class TestSettingsEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startUpState();
    void limitsAndMasks_data();
    void limitsAndMasks();
    void keyFilters_data();
    void keyFilters();
    void keyFiltersLeavePasteAlone();
    void keyFiltersTakeComposedCharacters_data();
    void keyFiltersTakeComposedCharacters();
    void ipMethodRule();
    void dnsRule();
    void operationModeAndDirectSearchRules();
    void parityRebuild();
    void tabSwitching();
    void displayFiresRules();
    void gates_data();
    void gates();
    void displayFailureKeepsLaterControls();
    void displayFailureFocusesTheControl_data();
    void displayFailureFocusesTheControl();
    void displayRebuildsParityForShownDataBits_data();
    void displayRebuildsParityForShownDataBits();
    void writeMessagesAndFocus_data();
    void writeMessagesAndFocus();

private:
    // Recreated before each test, so changes made by one test never reach the next.
    std::unique_ptr<EditorFixture> m_f;
};

void TestSettingsEditor::init()
{
    m_f = std::make_unique<EditorFixture>();
}

void TestSettingsEditor::cleanup()
{
    m_f.reset();
}

void TestSettingsEditor::startUpState()
{
    EditorFixture &f = *m_f;
    // If the two colours were equal, paintedAs could not tell an enabled box from a disabled one.
    QVERIFY(greyTextColour() != windowBackgroundColour());

    // Frames over the tab strip; only the network tab is shown.
    QCOMPARE(f.editor->tabIndex(), 1);
    // All three frames sit at the same origin over the tab strip; the network frame is 64 pixels
    // taller.
    QCOMPARE(f.editor->frameTab(1)->geometry(), QRect(200, 64, 369, 329));
    QCOMPARE(f.editor->frameTab(2)->geometry(), QRect(200, 64, 369, 265));
    QCOMPARE(f.editor->frameTab(3)->geometry(), QRect(200, 64, 369, 265));
    QCOMPARE(f.editor->frameTab(1)->objectName(), QStringLiteral("FrameTab_1"));
    QVERIFY(!f.editor->frameTab(1)->isHidden());
    QVERIFY(f.editor->frameTab(2)->isHidden());
    QVERIFY(f.editor->frameTab(3)->isHidden());

    // Lists filled, nothing selected.
    QCOMPARE(entries(f.list("cboSpeed")),
             strings({"1200:160", "2400:208", "4800:232", "9600:244", "19200:250", "38400:253",
                      "57600:254", "115200:255", "230400:187"}));
    // Each entry's data is the byte written for it; the speed entries carry codes rather than the
    // speeds themselves, for example 9600 is stored as 244.
    QCOMPARE(entries(f.list("cboDataBits")), strings({"7:7", "8:8"}));
    QCOMPARE(entries(f.list("cboStopBits")), strings({"1:1", "2:2"}));
    QCOMPARE(entries(f.list("cboParity")), strings({"Nenhum:0", "Ímpar:1", "Par:2"}));
    QCOMPARE(entries(f.list("cboFlow")), strings({"Nenhum:0", "Xon/Xoff:1", "CTS/RTS:2"}));
    for (const char *name : {"cboSpeed", "cboDataBits", "cboStopBits", "cboParity", "cboFlow"}) {
        // No list has a selection until a board is shown, so currentIndex is -1 and writing would
        // read nothing from them.
        QCOMPARE(f.list(name)->currentIndex(), -1);
        QVERIFY(!f.list(name)->isEditable());
    }

    // Option1 starts checked, which matches txtID and txtPass starting disabled below.
    QVERIFY(f.option("Option1")->isChecked());
    QVERIFY(f.option("optClientMode_1")->isChecked());
    // Left to right the operation-mode buttons read Cliente, Servidor, Misto.
    QCOMPARE(f.option("optClientMode_0")->text(), QStringLiteral("Cliente"));
    QCOMPARE(f.option("optClientMode_2")->text(), QStringLiteral("Servidor"));
    QCOMPARE(f.option("optClientMode_1")->text(), QStringLiteral("Misto"));
    QVERIFY(f.option("optClientMode_0")->x() < f.option("optClientMode_2")->x());
    QVERIFY(f.option("optClientMode_2")->x() < f.option("optClientMode_1")->x());
    // Two independent groups: picking an operation mode leaves the IP method alone.
    f.option("optClientMode_0")->setChecked(true);
    QVERIFY(f.option("Option1")->isChecked());
    QVERIFY(!f.option("optClientMode_1")->isChecked());

    for (const char *name :
         {"txtIP", "txtPort", "txtSubnet", "txtGW", "txtServerIP", "txtServerPort"})
        QVERIFY2(f.box(name)->isEnabled() && f.box(name)->text().isEmpty(), name);
    // The PPPoE boxes and the direct-address box start disabled and greyed.
    QVERIFY(paintedAs(f.box("txtID"), false));
    QVERIFY(paintedAs(f.box("txtPass"), false));
    QVERIFY(paintedAs(f.box("txtDirectIP"), false));
    for (const char *name : {"txt_DNS_ServerIP", "txtServer_Domain"})
        QVERIFY(!f.box(name)->isEnabled());
    // These labels go with the DNS boxes and are enabled and disabled with them.
    QVERIFY(!f.get<QLabel>("Label15")->isEnabled());
    QVERIFY(!f.get<QLabel>("Label18")->isEnabled());
    for (const char *name :
         {"ChkDNS", "chkUDPMode", "chkDebug", "chkTCPPass", "CheckSCfg", "chkDirect"})
        QVERIFY2(!f.check(name)->isChecked(), name);

    // The editor's controls on the window.
    QCOMPARE(f.controls.Label5->text(), QStringLiteral("Versão"));
    QCOMPARE(f.controls.chkDebug->text(), QStringLiteral("Habilita Depuração Serial"));
    QCOMPARE(f.controls.chkDirect->text(), QStringLiteral("Procura direta pelo IP"));
    // The version and connection boxes only display values: disabled, empty, white and centred.
    for (QLineEdit *box : {f.controls.txtVersion, f.controls.txtConnect}) {
        QVERIFY(!box->isEnabled());
        QVERIFY(box->text().isEmpty());
        QCOMPARE(base(box), QColor(Qt::white));
        QCOMPARE(box->alignment(), Qt::AlignCenter);
    }

    // Captions with their trailing blanks, and the fonts.
    QCOMPARE(f.get<QGroupBox>("Frame4")->title(), QStringLiteral("Método de Configuração IP "));
    QCOMPARE(f.get<QGroupBox>("Frame2")->title(), QStringLiteral("Modo de Operação "));
    QCOMPARE(f.get<QLabel>("Label4")->text(), QStringLiteral("Gateway "));
    // Label28 is drawn in red.
    QCOMPARE(f.get<QLabel>("Label28")->palette().color(QPalette::WindowText), QColor(Qt::red));
    for (const char *name : {"Label1", "Option1", "ChkDNS", "Label25", "Frame1"}) {
        const QFont font = f.get<QWidget>(name)->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        // Two font sizes are in use, 9 and 9.75 points, both in Arial.
        QCOMPARE(font.pointSizeF(), 9.0);
    }
    for (const char *name : {"Label6", "Label2", "cboFlow", "Label12", "Label19"}) {
        const QFont font = f.get<QWidget>(name)->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSizeF(), 9.75);
    }
    QCOMPARE(f.get<QLabel>("Label2")->geometry(), QRect(40, 176, 35, 24));
    QCOMPARE(f.list("cboFlow")->geometry(), QRect(88, 176, 108, 24));
}

void TestSettingsEditor::limitsAndMasks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("masked");

    // 32767 is QLineEdit's default maxLength, meaning the form sets no limit.
    const int none = 32767; // a line edit's own limit: no limit of the form
    for (const char *name :
         {"txtIP", "txtPort", "txtSubnet", "txtGW", "txtServerIP", "txtServerPort", "txtITime",
          "txtDTime", "txtDSize", "txtVersion", "txtConnect", "txtDirectIP"})
        QTest::newRow(name) << QString::fromLatin1(name) << 15 << false;
    QTest::newRow("txtID") << "txtID" << none << false;
    QTest::newRow("txtPass") << "txtPass" << none << true;
    QTest::newRow("txt_DNS_ServerIP") << "txt_DNS_ServerIP" << none << false;
    QTest::newRow("txtServer_Domain") << "txtServer_Domain" << none << false;
    QTest::newRow("txtDChar") << "txtDChar" << 2 << false;
    // The TCP password is limited to the 8 bytes of its field and masked.
    QTest::newRow("txtTCPPass") << "txtTCPPass" << 8 << true;
    QTest::newRow("TextSCfg_0") << "TextSCfg_0" << 2 << false;
    QTest::newRow("TextSCfg_2") << "TextSCfg_2" << 2 << false;
}

void TestSettingsEditor::limitsAndMasks()
{
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(bool, masked);

    QLineEdit *box = m_f->box(name.toLatin1().constData());
    QCOMPARE(box->maxLength(), maxLength);
    box->setText(QStringLiteral("ab"));
    // A masked box shows one asterisk per character.
    QCOMPARE(box->displayText(), masked ? QStringLiteral("**") : QStringLiteral("ab"));
    if (masked)
        QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box),
                 int(u'*'));
}

void TestSettingsEditor::keyFilters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // Address boxes keep digits and dots and drop letters.
    QTest::newRow("txtIP takes dots") << "txtIP"
                                      << ""
                                      << "19a2.168.b0"
                                      << "192.168.0";
    // Port and number boxes keep digits only, so a dot is dropped as well.
    QTest::newRow("txtPort drops dots") << "txtPort"
                                        << ""
                                        << "80.8a"
                                        << "808";
    QTest::newRow("txtServerPort") << "txtServerPort"
                                   << ""
                                   << "1-2 3"
                                   << "123";
    QTest::newRow("txtITime") << "txtITime"
                              << ""
                              << "6e0"
                              << "60";
    QTest::newRow("txtDSize") << "txtDSize"
                              << ""
                              << "2,5"
                              << "25";
    QTest::newRow("txtServerIP") << "txtServerIP"
                                 << ""
                                 << "1.x1"
                                 << "1.1";
    // The hex box keeps hex digits in either case and drops "g".
    QTest::newRow("txtDChar lower case") << "txtDChar"
                                         << ""
                                         << "0dg"
                                         << "0d";
    QTest::newRow("txtDChar upper case") << "txtDChar"
                                         << ""
                                         << "gAF"
                                         << "AF";
    // TextSCfg_0 has no filter: "zz9" loses only the 9, because of the two-character limit.
    QTest::newRow("TextSCfg any") << "TextSCfg_0"
                                  << ""
                                  << "zz9"
                                  << "zz";
    // txtSubnet keeps any character.
    QTest::newRow("txtSubnet any") << "txtSubnet"
                                   << ""
                                   << "mask.x"
                                   << "mask.x";
    // 17 letters typed, 15 kept: only the limit applies.
    QTest::newRow("txtGW to its limit") << "txtGW"
                                        << ""
                                        << "abcdefghijklmnopq"
                                        << "abcdefghijklmno";
    QTest::newRow("txtTCPPass to its limit") << "txtTCPPass"
                                             << ""
                                             << "123456789"
                                             << "12345678";
    // The version box's filter drops every typed character, even once enabled.
    QTest::newRow("txtVersion none") << "txtVersion"
                                     << "1.0"
                                     << "2.1"
                                     << "1.0";
    // Backspace gets through the digit, address and hex filters but not the display box's.
    const QString backspace(QChar(8));
    QTest::newRow("backspace in a digit box") << "txtPort"
                                              << "123" << backspace << "12";
    QTest::newRow("backspace in an address box") << "txtIP"
                                                 << "1.2" << backspace << "1.";
    QTest::newRow("backspace in the hex box") << "txtDChar"
                                              << "0D" << backspace << "0";
    QTest::newRow("backspace in a display box") << "txtConnect"
                                                << "abc" << backspace << "abc";
}

void TestSettingsEditor::keyFilters()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    QLineEdit *box = m_f->box(name.toLatin1().constData());
    // keyClicks reaches only enabled widgets, and the filter must be tested on the display boxes
    // too.
    box->setEnabled(true); // the display boxes are disabled; their filter still counts
    box->setText(before);
    for (const QChar c : typed) {
        // A backspace is sent as its own key; every other character is typed on its own.
        if (c == QChar(8))
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(c));
    }
    QCOMPARE(box->text(), after);
}

void TestSettingsEditor::keyFiltersLeavePasteAlone()
{
    QLineEdit *port = m_f->box("txtPort");
    QSignalSpy enter(port, &QLineEdit::returnPressed);
    QTest::keyClick(port, Qt::Key_Return);
    // Return is dropped like other control characters, so returnPressed never fires.
    QCOMPARE(enter.count(), 0); // Enter is a control character: discarded

    QApplication::clipboard()->setText(QStringLiteral("1.a"));
    // Pasting goes around the key filter: the letter and the dot stay in a digit box.
    port->paste();
    QCOMPARE(port->text(), QStringLiteral("1.a"));
    port->clear();
    // The Ctrl+V shortcut pastes unfiltered too.
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier); // the paste shortcut
    QCOMPARE(port->text(), QStringLiteral("1.a"));

    // Enabling the direct address box keeps its filter: typing stays filtered there.
    m_f->check("chkDirect")->setChecked(true);
    QTest::keyClicks(m_f->controls.txtDirectIP, QStringLiteral("10.x0"));
    QCOMPARE(m_f->controls.txtDirectIP->text(), QStringLiteral("10.0"));
}

void TestSettingsEditor::keyFiltersTakeComposedCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("committed"); // by a dead key or an input method
    QTest::addColumn<QString>("after");     // the box held "12"

    // A composed character is filtered like a typed one: an accent cannot enter a digit box.
    QTest::newRow("accent into a digit box") << "txtPort"
                                             << "é"
                                             << "12";
    QTest::newRow("digit into a digit box") << "txtPort"
                                            << "5"
                                            << "125";
    // A composed string is filtered character by character: "a5." adds only "5.".
    QTest::newRow("mixed into an address box") << "txtIP"
                                               << "a5."
                                               << "125.";
    QTest::newRow("mixed into txtDirectIP") << "txtDirectIP"
                                            << "ã.9"
                                            << "12.9";
    // Of "ëEg" only the hex digit "E" reaches the hex box.
    QTest::newRow("mixed into the hex box") << "txtDChar"
                                            << "ëEg"
                                            << "12E";
    // The display box takes nothing, even a digit.
    QTest::newRow("display box") << "txtVersion"
                                 << "9"
                                 << "12";
    // A box without a filter takes the accent.
    QTest::newRow("box without filter") << "txtSubnet"
                                        << "é"
                                        << "12é";
}

void TestSettingsEditor::keyFiltersTakeComposedCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, committed);
    QFETCH(QString, after);

    QLineEdit *box = m_f->box(name.toLatin1().constData());
    box->setEnabled(true);
    // Lifting the limit lets a two-character box such as txtDChar take a character after "12".
    box->setMaxLength(32767); // txtDChar holds two characters
    box->setText(QStringLiteral("12"));

    // The dead key opens a composition that the box shows but does not hold yet; the
    // composed character then replaces it.
    const QImage plain = box->grab().toImage();
    QInputMethodEvent preedit(QStringLiteral("´"), {});
    QApplication::sendEvent(box, &preedit);
    QCOMPARE(box->text(), QStringLiteral("12"));
    QVERIFY(box->grab().toImage() != plain);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(box, &commit);
    // Only the committed string passes through the filter.
    QCOMPARE(box->text(), after);
}

void TestSettingsEditor::ipMethodRule()
{
    EditorFixture &f = *m_f;
    QLineEdit *ip = f.box("txtIP");
    QLineEdit *port = f.box("txtPort");
    QLineEdit *subnet = f.box("txtSubnet");
    QLineEdit *gw = f.box("txtGW");
    QLineEdit *id = f.box("txtID");
    QLineEdit *pass = f.box("txtPass");
    ip->setText(QStringLiteral("1.2.3.4"));
    id->setText(QStringLiteral("user"));

    // The window must be visible for the mouse click to reach the option button.
    f.host.show();
    QTest::mouseClick(f.option("Option3"), Qt::LeftButton);
    QVERIFY(f.option("Option3")->isChecked());
    // Option3 greys the address, subnet and gateway boxes and opens the ID and password boxes; the
    // port box stays enabled.
    for (QLineEdit *box : {ip, subnet, gw})
        QVERIFY(paintedAs(box, false));
    QVERIFY(paintedAs(id, true));
    QVERIFY(paintedAs(pass, true));
    QVERIFY(port->isEnabled());

    // DHCP leaves the port box exactly as it was.
    port->setEnabled(false);
    paintBackground(port, Qt::red);
    f.option("Option2")->setChecked(true);
    // Option2 greys all five boxes.
    for (QLineEdit *box : {ip, subnet, gw, id, pass})
        QVERIFY(paintedAs(box, false));
    QVERIFY(!port->isEnabled());
    QCOMPARE(base(port), QColor(Qt::red));

    // Option1 opens the address boxes, port included, and greys the ID and password.
    f.option("Option1")->setChecked(true);
    for (QLineEdit *box : {ip, port, subnet, gw})
        QVERIFY(paintedAs(box, true));
    QVERIFY(paintedAs(id, false));
    QVERIFY(paintedAs(pass, false));

    // Texts stay, labels stay enabled.
    QCOMPARE(ip->text(), QStringLiteral("1.2.3.4"));
    QCOMPARE(id->text(), QStringLiteral("user"));
    QVERIFY(f.get<QLabel>("Label1")->isEnabled());
    QVERIFY(f.get<QLabel>("Label24")->isEnabled());
}

void TestSettingsEditor::dnsRule()
{
    EditorFixture &f = *m_f;
    QLineEdit *serverIp = f.box("txtServerIP");
    serverIp->setText(QStringLiteral("10.0.0.1"));
    const QPalette serverIpPalette = serverIp->palette();

    f.check("ChkDNS")->setChecked(true);
    for (const char *name : {"txt_DNS_ServerIP", "txtServer_Domain", "Label18", "Label15"})
        QVERIFY2(f.get<QWidget>(name)->isEnabled(), name);
    // DNS takes the place of the server IP: that box and Label10 are disabled while the server
    // port stays enabled.
    QVERIFY(!serverIp->isEnabled());
    QVERIFY(!f.get<QLabel>("Label10")->isEnabled());
    QVERIFY(f.box("txtServerPort")->isEnabled());
    QVERIFY(f.get<QLabel>("Label14")->isEnabled());
    QCOMPARE(serverIp->text(), QStringLiteral("10.0.0.1"));
    // The DNS check only enables and disables; the server IP keeps its palette.
    QVERIFY(serverIp->palette() == serverIpPalette); // enables and disables only

    f.check("ChkDNS")->setChecked(false);
    for (const char *name : {"txt_DNS_ServerIP", "txtServer_Domain", "Label18", "Label15"})
        QVERIFY2(!f.get<QWidget>(name)->isEnabled(), name);
    QVERIFY(serverIp->isEnabled());
    QVERIFY(f.get<QLabel>("Label10")->isEnabled());
}

void TestSettingsEditor::operationModeAndDirectSearchRules()
{
    EditorFixture &f = *m_f;
    f.option("optClientMode_2")->setChecked(true);
    // UDP mode disables all three operation-mode buttons without changing which one is checked.
    f.check("chkUDPMode")->setChecked(true);
    for (const char *name : {"optClientMode_0", "optClientMode_1", "optClientMode_2"})
        QVERIFY2(!f.option(name)->isEnabled(), name);
    QVERIFY(f.option("optClientMode_2")->isChecked());
    f.check("chkUDPMode")->setChecked(false);
    for (const char *name : {"optClientMode_0", "optClientMode_1", "optClientMode_2"})
        QVERIFY2(f.option(name)->isEnabled(), name);
    QVERIFY(f.option("optClientMode_2")->isChecked());

    QLineEdit *direct = f.controls.txtDirectIP;
    f.check("chkDirect")->setChecked(true);
    // chkDirect repaints txtDirectIP as well as enabling it.
    QVERIFY(paintedAs(direct, true));
    direct->setText(QStringLiteral("10.77.0.11"));
    f.check("chkDirect")->setChecked(false);
    QVERIFY(paintedAs(direct, false));
    // Unchecking keeps the address text.
    QCOMPARE(direct->text(), QStringLiteral("10.77.0.11"));
    // route() follows the check, and directAddress comes from the box's text once the check is on
    // again.
    QCOMPARE(f.editor->route().direct, false);
    f.check("chkDirect")->setChecked(true);
    QCOMPARE(f.editor->route().direct, true);
    QCOMPARE(f.editor->route().directAddress, QStringLiteral("10.77.0.11"));
}

void TestSettingsEditor::parityRebuild()
{
    EditorFixture &f = *m_f;
    QComboBox *dataBits = f.list("cboDataBits");
    QComboBox *parity = f.list("cboParity");

    // A change made by code also rebuilds the parity list: seven bits leave "Ímpar" and "Par",
    // with "Ímpar" selected.
    dataBits->setCurrentIndex(0); // "7", set by the code
    QCOMPARE(entries(parity), strings({"Ímpar:1", "Par:2"}));
    QCOMPARE(parity->currentText(), QStringLiteral("Ímpar"));

    parity->setCurrentIndex(1);
    // Choosing eight restores "Nenhum" and selects it, whatever parity was selected before.
    QTest::keyClick(dataBits, Qt::Key_Down); // the user picks "8"
    QCOMPARE(dataBits->currentText(), QStringLiteral("8"));
    QCOMPARE(entries(parity), strings({"Nenhum:0", "Ímpar:1", "Par:2"}));
    QCOMPARE(parity->currentText(), QStringLiteral("Nenhum"));

    // Picking the entry already shown resets the parity as well.
    parity->setCurrentIndex(2);
    // Activating the entry already shown still rebuilds and resets the parity list, though the
    // index does not change.
    Q_EMIT dataBits->activated(dataBits->currentIndex());
    QCOMPARE(parity->currentText(), QStringLiteral("Nenhum"));
}

void TestSettingsEditor::tabSwitching()
{
    SettingsEditor &editor = *m_f->editor;
    editor.switchToTab(1);
    QCOMPARE(editor.tabIndex(), 1);
    QVERIFY(!editor.frameTab(1)->isHidden());

    // Only the chosen tab's frame is visible; the other two are hidden.
    editor.switchToTab(3);
    QCOMPARE(editor.tabIndex(), 3);
    QVERIFY(!editor.frameTab(3)->isHidden());
    QVERIFY(editor.frameTab(1)->isHidden());
    QVERIFY(editor.frameTab(2)->isHidden());

    editor.switchToTab(1);
    QCOMPARE(editor.tabIndex(), 1);
    QVERIFY(!editor.frameTab(1)->isHidden());
    QVERIFY(editor.frameTab(3)->isHidden());
    QVERIFY(editor.frameTab(2)->isHidden());
}

void TestSettingsEditor::displayFiresRules()
{
    EditorFixture &f = *m_f;
    BoardConfig r = boardRecord();
    // Each byte set here should set off one of the control rules when the record is shown.
    r.setByte(F::IPMethod, 2);
    r.setByte(F::DNSEnable, 1);
    r.setByte(F::UDPMode, 1);
    r.setByte(F::DataBits, 7);
    r.setByte(F::Parity, 2);
    r.setByte(F::ClientMode, 2);
    f.listBoards({r});

    QVERIFY(m_f->services.infos.isEmpty());
    QVERIFY(f.session.boardSelected);
    QCOMPARE(f.session.selectedBoardKey, r.macText());
    QCOMPARE(f.session.currentRecord, r);
    // IP method 2 checks Option3 and repaints the boxes as a click on it would.
    QVERIFY(f.option("Option3")->isChecked());
    QVERIFY(paintedAs(f.box("txtIP"), false));
    QVERIFY(paintedAs(f.box("txtID"), true));
    QCOMPARE(f.box("txtPass")->text(), QStringLiteral("secret"));
    // The six-character password from boardRecord shows masked.
    QCOMPARE(f.box("txtPass")->displayText(), QStringLiteral("******"));
    // DNS on disables the server IP box but keeps its text.
    QVERIFY(!f.box("txtServerIP")->isEnabled());
    QCOMPARE(f.box("txtServerIP")->text(), QStringLiteral("10.77.0.1"));
    QVERIFY(f.box("txt_DNS_ServerIP")->isEnabled());
    QVERIFY(!f.option("optClientMode_0")->isEnabled());
    QVERIFY(f.option("optClientMode_2")->isChecked());
    // Seven data bits leave two parity entries, with the record's 2 shown as "Par".
    QCOMPARE(f.list("cboParity")->count(), 2);
    QCOMPARE(f.list("cboParity")->currentText(), QStringLiteral("Par"));
    QCOMPARE(f.controls.txtVersion->text(), QStringLiteral("2.1"));
    QCOMPARE(f.controls.txtConnect->text(), QStringLiteral("Conectado"));
    QVERIFY(!f.controls.chkDebug->isChecked());
    // The fixture's record shows DChar as "0D" and speed as "9600".
    QCOMPARE(f.box("txtDChar")->text(), QStringLiteral("0D"));
    QCOMPARE(f.list("cboSpeed")->currentText(), QStringLiteral("9600"));

    // Edits that were not written give way to the stored record on the next click.
    f.box("txtPort")->setText(QStringLiteral("9"));
    f.editor->showBoard(f.session, f.discovery, r.macText());
    QCOMPARE(f.box("txtPort")->text(), QStringLiteral("1461"));
}

void TestSettingsEditor::gates_data()
{
    vorlane::test::addVersionGateRows();
}

void TestSettingsEditor::gates()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, serialConfig);
    QFETCH(bool, tcpPassword);

    EditorFixture &f = *m_f;
    // Another board first, so that each block must change to show this one.
    f.listBoards({boardRecord(serialConfig ? 1 : 2, serialConfig ? 0 : 1, 0x01),
                  boardRecord(std::uint8_t(major), std::uint8_t(minor), 0x02)});
    // keys.at(1) is the second row, the board whose version is under test.
    f.editor->showBoard(f.session, f.discovery, f.rows.keys.at(1));
    QVERIFY(m_f->services.infos.isEmpty());

    // The serial-code frame, its check, label and code boxes all follow the serial gate.
    QVERIFY(f.get<QGroupBox>("Frame3")->isEnabled() == serialConfig);
    QCOMPARE(f.check("CheckSCfg")->isEnabled(), serialConfig);
    QCOMPARE(f.check("CheckSCfg")->isChecked(), serialConfig);
    QCOMPARE(f.get<QLabel>("Label22")->isEnabled(), serialConfig);
    const QStringList codes{f.box("TextSCfg_0")->text(), f.box("TextSCfg_1")->text(),
                            f.box("TextSCfg_2")->text()};
    // A closed serial gate shows "0" in each code box instead of the record's codes.
    QCOMPARE(codes, serialConfig ? strings({"07", "FF", "10"}) : strings({"0", "0", "0"}));
    for (const char *name : {"TextSCfg_0", "TextSCfg_1", "TextSCfg_2"})
        QCOMPARE(f.box(name)->isEnabled(), serialConfig);

    QCOMPARE(f.check("chkTCPPass")->isEnabled(), tcpPassword);
    QCOMPARE(f.check("chkTCPPass")->isChecked(), tcpPassword);
    QVERIFY(paintedAs(f.box("txtTCPPass"), tcpPassword));
    // A closed TCP gate empties the password box as well as disabling it.
    QCOMPARE(f.box("txtTCPPass")->text(), tcpPassword ? QStringLiteral("tcppass") : QString());
    // The TCP frame and its label stay enabled whatever the version.
    QVERIFY(f.get<QGroupBox>("Frame5")->isEnabled());
    QVERIFY(f.get<QLabel>("Label27")->isEnabled());
}

void TestSettingsEditor::displayFailureKeepsLaterControls()
{
    EditorFixture &f = *m_f;
    const BoardConfig first = boardRecord(2, 1, 0x01);
    BoardConfig bad = boardRecord(1, 0, 0x02);
    bad.setAddress(F::IP, {10, 77, 0, 12});
    bad.setU16(F::ITime, 999);
    bad.setByte(F::DataBits, 7);
    // Parity 0 fails on a seven-bit board, so the display stops at the parity list, before both
    // gates.
    bad.setByte(F::Parity, 0); // no-parity cannot be shown with seven bits
    bad.setByte(F::Flow, 2);
    f.listBoards({first, bad});
    // CTS/RTS is selected by hand, so the fall-back to "Nenhum" below is a change the failure
    // made.
    f.list("cboFlow")->setCurrentIndex(2);

    f.clickRow(bad.macText());
    // The failing display raises exactly one message.
    QCOMPARE(m_f->services.infos, QStringList{QStringLiteral("Valor de parâmetro inválido.")});
    QVERIFY(f.session.boardSelected);
    QCOMPARE(f.session.selectedBoardKey, bad.macText());
    QCOMPARE(f.session.currentRecord, bad);
    // The fields shown before the failure come from the bad board: its IP, its ITime of 999 and
    // seven data bits, which rebuilt the parity list to "Ímpar".
    QCOMPARE(f.box("txtIP")->text(), QStringLiteral("10.77.0.12"));
    QCOMPARE(f.box("txtITime")->text(), QStringLiteral("999"));
    QCOMPARE(f.list("cboDataBits")->currentText(), QStringLiteral("7"));
    QCOMPARE(f.list("cboParity")->currentText(), QStringLiteral("Ímpar"));
    QCOMPARE(f.list("cboFlow")->currentText(), QStringLiteral("Nenhum"));
    // Neither gate ran: the blocks still show the first board (version 2.1).
    QVERIFY(f.check("CheckSCfg")->isEnabled());
    QCOMPARE(f.box("TextSCfg_1")->text(), QStringLiteral("FF"));
    QVERIFY(f.check("chkTCPPass")->isEnabled());
    QCOMPARE(f.box("txtTCPPass")->text(), QStringLiteral("tcppass"));
}

void TestSettingsEditor::displayFailureFocusesTheControl_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tab");
    // The first board (client mode 1) left "Misto" selected.
    QTest::newRow("client mode 3") << int(F::ClientMode) << 3 << "optClientMode_1" << 1;
    // The list errors are on tab 2, the client-mode error on tab 1.
    QTest::newRow("data bits 6") << int(F::DataBits) << 6 << "cboDataBits" << 2;
    QTest::newRow("stop bits 3") << int(F::StopBits) << 3 << "cboStopBits" << 2;
    QTest::newRow("flow 3") << int(F::Flow) << 3 << "cboFlow" << 2;
}

// The tab that holds the control comes to the front; a later complete display does not
// move the focus again.
void TestSettingsEditor::displayFailureFocusesTheControl()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, control);
    QFETCH(int, tab);

    EditorFixture &f = *m_f;
    const BoardConfig good = boardRecord(2, 1, 0x01);
    BoardConfig bad = boardRecord(2, 1, 0x02);
    bad.setByte(offset, std::uint8_t(value));
    // A third board fails at the parity list because seven bits cannot show no-parity.
    BoardConfig parity = boardRecord(2, 1, 0x03);
    parity.setByte(F::DataBits, 7);
    parity.setByte(F::Parity, 0);
    f.listBoards({good, bad, parity});
    f.host.show();
    // Focus checks need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&f.host));
    // The test starts on tab 3 with focus in txtITime, away from every failing control.
    f.editor->switchToTab(3);
    QLineEdit *before = f.box("txtITime");
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);

    f.clickRow(bad.macText());
    QCOMPARE(f.services.infos, QStringList{QStringLiteral("Valor de parâmetro inválido.")});
    QCOMPARE(f.editor->tabIndex(), tab);
    QCOMPARE(QApplication::focusWidget(), f.host.findChild<QWidget *>(control));

    f.editor->switchToTab(3);
    before->setFocus();
    // A complete display keeps both the tab and the focus.
    f.clickRow(good.macText());
    QCOMPARE(f.editor->tabIndex(), 3);
    QCOMPARE(QApplication::focusWidget(), before);

    // Seven data bits cannot show "no parity": the parity list holds the bad value.
    f.clickRow(parity.macText());
    // The second failure adds a second message and moves focus to the parity list on tab 2.
    QCOMPARE(f.services.infos.size(), 2);
    QCOMPARE(f.editor->tabIndex(), 2);
    QCOMPARE(QApplication::focusWidget(), f.list("cboParity"));
}

void TestSettingsEditor::displayRebuildsParityForShownDataBits_data()
{
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("readParity"); // what a write reads from cboParity

    const QStringList seven = strings({"Ímpar:1", "Par:2"});
    const QStringList eight = strings({"Nenhum:0", "Ímpar:1", "Par:2"});
    // Parity 0 and 9 are not in the seven-bit list; the list is still rebuilt and shows "Ímpar",
    // data 1.
    QTest::newRow("7 bits, parity 0") << 7 << 1 << 0 << false << seven << 1;
    QTest::newRow("7 bits, parity 9") << 7 << 1 << 9 << false << seven << 1;
    // Stop bits 3 fail after the data-bits list, so the parity list was already rebuilt from the
    // before board's "Par" to "Ímpar".
    QTest::newRow("7 bits, stop bits 3") << 7 << 3 << 1 << false << seven << 1;
    // With eight bits the rebuild selects "Nenhum", so a write reads 0.
    QTest::newRow("8 bits, stop bits 3") << 8 << 3 << 1 << false << eight << 0;
    QTest::newRow("7 bits, parity 1") << 7 << 1 << 1 << true << seven << 1;
}

// The board shown before has the same data bits and "Par" selected: showing the next board
// selects the data-bits entry already on show, which still rebuilds the parity list.
void TestSettingsEditor::displayRebuildsParityForShownDataBits()
{
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(bool, shown);
    QFETCH(QStringList, entries);
    QFETCH(int, readParity);

    EditorFixture &f = *m_f;
    BoardConfig before = boardRecord(2, 1, 0x01);
    before.setByte(F::DataBits, std::uint8_t(dataBits));
    // The before board selects "Par", so a list that was never rebuilt would still read 2.
    before.setByte(F::Parity, 2);
    BoardConfig next = boardRecord(2, 1, 0x02);
    next.setByte(F::DataBits, std::uint8_t(dataBits));
    next.setByte(F::StopBits, std::uint8_t(stopBits));
    next.setByte(F::Parity, std::uint8_t(parity));
    f.listBoards({before, next});
    // Showing the before board selected the same data-bits entry the next board uses.
    QCOMPARE(f.list("cboParity")->currentText(), QStringLiteral("Par"));

    f.clickRow(next.macText());
    QCOMPARE(f.services.infos.isEmpty(), shown);
    QCOMPARE(::entries(f.list("cboParity")), entries);
    QCOMPARE(f.list("cboParity")->currentData().toInt(), readParity);

    // Reading the controls writes whatever parity entry is selected into the record, so the byte
    // equals readParity.
    const SettingsReading read = readSettings(f.editor->values(), f.session.currentRecord);
    QVERIFY(read.record);
    QCOMPARE(int(read.record->byte(F::Parity)), readParity);
}

void TestSettingsEditor::writeMessagesAndFocus_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("setUp"); // "", "DHCP" or "DNS"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("focusMoves");

    const QString ipMessage = QStringLiteral("Endereço IP Inválido.");
    const QString general = QStringLiteral("Valor do Parâmetro Inválido.");
    // A three-part address gets the IP message and focus moves to the box.
    QTest::newRow("IP, network tab") << "txtIP"
                                     << "192.168.1" << 1 << "" << ipMessage << true;
    // A part of 99999 gets the general message instead, and focus stays.
    QTest::newRow("IP 99999") << "txtIP"
                              << "192.168.1.99999" << 1 << "" << general << false;
    // The same kind of error with the options tab on show leaves focus where it was.
    QTest::newRow("IP, options tab") << "txtIP"
                                     << "192.168.1.256" << 3 << "" << ipMessage << false;
    // Under DHCP an empty address still fails with the IP message; focus stays.
    QTest::newRow("IP, DHCP") << "txtIP"
                              << "" << 1 << "DHCP" << ipMessage << false;
    QTest::newRow("subnet") << "txtSubnet"
                            << "255.255..0" << 1 << ""
                            << QStringLiteral("Máscara de Subrede Inválida.") << true;
    QTest::newRow("gateway") << "txtGW"
                             << "gw" << 1 << "" << QStringLiteral("Endereço de Gateway Inválido.")
                             << true;
    QTest::newRow("server IP") << "txtServerIP"
                               << "1.2.3" << 1 << ""
                               << QStringLiteral("Endereço IP do Servidor Inválido.") << true;
    // With DNS on, the server IP box is disabled, and its error leaves focus where it was.
    QTest::newRow("server IP under DNS")
        << "txtServerIP"
        << "1.2.3" << 1 << "DNS" << QStringLiteral("Endereço IP do Servidor Inválido.") << false;
    QTest::newRow("DNS server") << "txt_DNS_ServerIP"
                                << "8.8.8" << 1 << "DNS"
                                << QStringLiteral("Endereço IP do Servidor de DNS Inválido.")
                                << true;
    // 65536 is one past the 16-bit range and gets the general message.
    QTest::newRow("port") << "txtPort"
                          << "65536" << 1 << "" << general << false;
    // DSize 32768 fails, though display shows 40000 in recorddisplay's test.
    QTest::newRow("DSize") << "txtDSize"
                           << "32768" << 3 << "" << general << false;
    QTest::newRow("DChar") << "txtDChar"
                           << "" << 3 << "" << general << false;
    // A code box holding "x" fails with the general message.
    QTest::newRow("code") << "TextSCfg_1"
                          << "x" << 3 << "" << general << false;
}

void TestSettingsEditor::writeMessagesAndFocus()
{
    QFETCH(QString, boxName);
    QFETCH(QString, text);
    QFETCH(int, tab);
    QFETCH(QString, setUp);
    QFETCH(QString, message);
    QFETCH(bool, focusMoves);

    EditorFixture &f = *m_f;
    f.listBoards({boardRecord()});
    f.host.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.host));
    if (setUp == QLatin1String("DHCP"))
        f.option("Option2")->setChecked(true);
    if (setUp == QLatin1String("DNS"))
        f.check("ChkDNS")->setChecked(true);
    QLineEdit *box = f.box(boxName.toLatin1().constData());
    box->setText(text);
    f.editor->switchToTab(tab);
    // The focus starts in a box on the tab shown that is not under test, so a focus move to the
    // failing box can be seen.
    QWidget *before = tab == 1 ? f.box("txtPort") : f.box("txtITime");
    if (boxName == QLatin1String("txtPort"))
        before = f.box("txtServerPort");
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);

    const BoardConfig current = f.session.currentRecord;
    ConfigLink link(f.session);
    // The write stops before anything is sent, and the session's record stays as it was.
    QCOMPARE(f.write(link), WriteSettings::Result::Stopped);
    QCOMPARE(f.session.currentRecord, current);
    // Exactly one message, the one the row expects.
    QCOMPARE(m_f->services.infos, QStringList{message});
    QCOMPARE(QApplication::focusWidget(), focusMoves ? box : before);
}

QTEST_MAIN(TestSettingsEditor)
#include "tst_settingseditor.moc"
