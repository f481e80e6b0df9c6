/*
 * Checks that showRecord fills a SettingsView in a fixed order and form, and that displayBoard
 * finds a board by key through BoardDiscovery and stops at the first value the controls cannot
 * show. FakeView stands in for the widgets: each setter appends a tag to log and stores the value,
 * and choosing a data-bits entry rebuilds the parity entries as the real lists do. Tests can
 * therefore compare both the call sequence and the final values. Rows gives BoardDiscovery a row
 * list without widgets, and goodRecord builds a displayable version 2.1 record that each test
 * alters byte by byte.
 */
#include "VersionGateRows.h"
#include "discovery/BoardDiscovery.h"
#include "editor/ChoiceLists.h"
#include "editor/RecordDisplay.h"

#include <QStringList>
#include <QTest>
#include <map>

using namespace vorlane;
using F = BoardConfig::Field;
using Text = SettingsView::Text;
using Check = SettingsView::Check;
using List = SettingsView::List;

namespace {

// The controls as plain values, with the data-bits rule of the real lists; every call is
// logged so that the order of the display shows.
class FakeView : public SettingsView
{
public:
    // Loads the same entry lists the window's combo boxes hold and marks each list unselected with
    // -1, so selectedText returns an empty string for a list the display never reached.
    FakeView()
    {
        entries[List::Speed] = speedEntries();
        entries[List::DataBits] = dataBitsEntries();
        entries[List::StopBits] = stopBitsEntries();
        entries[List::Parity] = parityEntries();
        entries[List::Flow] = flowEntries();
        // Walks the keys of entries so that selected gets exactly the same lists; selectedText
        // uses at(), which throws for a list missing from the map.
        for (const auto &[list, unused] : entries)
            selected[list] = -1;
    }

    void setText(Text box, const QString &text) override
    {
        // The tag carries the enum's number, so the log names the exact control and the expected
        // order can be built from the same enum.
        log << QStringLiteral("text%1").arg(int(box));
        texts[box] = text;
    }
    void setChecked(Check box, bool on) override
    {
        log << QStringLiteral("check%1").arg(int(box));
        checks[box] = on;
    }
    void selectIpMethod(int method) override
    {
        log << QStringLiteral("ipMethod");
        ipMethod = method;
    }
    void selectClientMode(int code) override
    {
        log << QStringLiteral("clientMode");
        clientMode = code;
    }
    // Answers from entries, which selectEntry may replace for the parity list, so showRecord
    // always sees the entries currently on show.
    int entryCount(List list) const override { return int(entries.at(list).size()); }
    QString entryText(List list, int position) const override
    {
        return entries.at(list).at(std::size_t(position)).text;
    }
    int entryData(List list, int position) const override
    {
        return entries.at(list).at(std::size_t(position)).data;
    }
    // Mirrors the real data-bits rule: choosing a data-bits entry swaps in parityEntries for that
    // entry's text and selects parity position 0. After seven bits this leaves "Ímpar" selected,
    // which the failure rows expect.
    void selectEntry(List list, int position) override
    {
        log << QStringLiteral("list%1").arg(int(list));
        selected[list] = position;
        if (list == List::DataBits) {
            entries[List::Parity] = parityEntries(entryText(list, position));
            selected[List::Parity] = 0;
        }
    }
    void applySerialConfigGate(const SerialConfigBlock &block) override
    {
        log << QStringLiteral("serialGate");
        // Stored so that tests can read usable, enabled and the codes; failures resets it to
        // nullopt to tell whether the gate ran at all.
        serial = block;
    }
    void applyTcpPasswordGate(const TcpPasswordBlock &block) override
    {
        log << QStringLiteral("tcpGate");
        tcp = block;
    }

    QString selectedText(List list) const
    {
        const int position = selected.at(list);
        // A negative position means no entry was ever selected, shown as an empty string.
        return position < 0 ? QString() : entryText(list, position);
    }

    QStringList log;
    std::map<Text, QString> texts;
    std::map<Check, bool> checks;
    // Starting values that differ from what goodRecord shows; edgeForms presets ipMethod to 1 to
    // prove an unknown method leaves it alone.
    int ipMethod = 0;
    int clientMode = 1;
    std::map<List, std::vector<ChoiceEntry>> entries;
    std::map<List, int> selected;
    std::optional<SerialConfigBlock> serial;
    std::optional<TcpPasswordBlock> tcp;
};

// Row list without widgets for BoardDiscovery; addRow ignores its index and appends.
class Rows : public BoardListRows
{
public:
    void addRow(int, const QString &key) override { keys << key; }
    // Row indexes count from 1: index 1 returns keys[0], and an index out of range gives an empty
    // string.
    QString rowKey(int index) const override { return keys.value(index - 1); }
    int rowCount() const override { return int(keys.size()); }
    void removeAllRows() override { keys.clear(); }
    void selectRow(int) override {}
    QStringList keys;
};

// A complete, displayable record of a board of version 2.1.
BoardConfig goodRecord(std::uint8_t lastMacByte = 1)
{
    // The last MAC byte is a parameter so that two records in one discovery have different keys.
    BoardConfig r;
    r.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, lastMacByte});
    r.setByte(F::Version, 2);
    r.setByte(F::Version + 1, 1);
    r.setByte(F::DebugOff, 0);
    r.setByte(F::IPMethod, 2);
    r.setTextBytes(F::PPPoEID, 32, "user");
    r.setTextBytes(F::PPPoEPass, 32, "pass");
    r.setByte(F::UDPMode, 1);
    r.setByte(F::Connect, 1);
    r.setAddress(F::IP, {192, 168, 0, 7});
    r.setAddress(F::Subnet, {255, 255, 255, 0});
    r.setAddress(F::GW, {192, 168, 0, 1});
    r.setU16(F::Port, 1461);
    r.setByte(F::ClientMode, 2);
    r.setAddress(F::DNSServerIP, {8, 8, 8, 8});
    r.setTextBytes(F::ServerDomain, 32, "server.example");
    r.setByte(F::DNSEnable, 1);
    r.setAddress(F::ServerIP, {10, 0, 0, 9});
    // 65535 is the largest 16-bit value, and 256 and 40000 need both bytes of their fields, so the
    // expected texts show the whole 16-bit value is read.
    r.setU16(F::ServerPort, 65535);
    r.setU16(F::ITime, 300);
    r.setU16(F::DTime, 256);
    r.setU16(F::DSize, 40000);
    r.setByte(F::DChar, 10);
    // 187 is the data of the "230400" speed entry.
    r.setByte(F::Speed, 187);
    r.setByte(F::DataBits, 7);
    r.setByte(F::StopBits, 2);
    r.setByte(F::Parity, 2);
    r.setByte(F::Flow, 2);
    r.setByte(F::SCfgEnable, 1);
    r.setByte(F::SCfgCode, 7);
    // Code bytes 7, 255 and 16 are expected as two-digit hex "07", "FF" and "10".
    r.setByte(F::SCfgCode + 1, 255);
    r.setByte(F::SCfgCode + 2, 16);
    // An enable byte of 3 counts as on here; edgeForms uses 0 for off.
    r.setByte(F::TCPPassEnable, 3);
    r.setTextBytes(F::TCPPass, 8, "12345678");
    return r;
}

} // namespace

class TestRecordDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsEveryFieldInOrder();
    void edgeForms();
    void gates_data();
    void gates();
    void failures_data();
    void failures();
    void unknownKey();
};

void TestRecordDisplay::showsEveryFieldInOrder()
{
    FakeView view;
    // A complete record displays and showRecord returns true.
    QVERIFY(showRecord(goodRecord(), view));

    // One log tag per control, in display order, with both gates last.
    const QStringList order{
        QStringLiteral("text%1").arg(int(Text::Version)),
        QStringLiteral("check%1").arg(int(Check::Debug)),
        QStringLiteral("ipMethod"),
        QStringLiteral("text%1").arg(int(Text::PppoeId)),
        QStringLiteral("text%1").arg(int(Text::PppoePass)),
        QStringLiteral("check%1").arg(int(Check::UdpMode)),
        QStringLiteral("text%1").arg(int(Text::Connect)),
        QStringLiteral("text%1").arg(int(Text::IP)),
        QStringLiteral("text%1").arg(int(Text::Subnet)),
        QStringLiteral("text%1").arg(int(Text::Gateway)),
        QStringLiteral("text%1").arg(int(Text::Port)),
        QStringLiteral("clientMode"),
        QStringLiteral("text%1").arg(int(Text::DnsServerIP)),
        QStringLiteral("text%1").arg(int(Text::ServerDomain)),
        QStringLiteral("check%1").arg(int(Check::Dns)),
        QStringLiteral("text%1").arg(int(Text::ServerIP)),
        QStringLiteral("text%1").arg(int(Text::ServerPort)),
        QStringLiteral("text%1").arg(int(Text::ITime)),
        QStringLiteral("text%1").arg(int(Text::DTime)),
        QStringLiteral("text%1").arg(int(Text::DSize)),
        QStringLiteral("text%1").arg(int(Text::DChar)),
        QStringLiteral("list%1").arg(int(List::Speed)),
        QStringLiteral("list%1").arg(int(List::DataBits)),
        QStringLiteral("list%1").arg(int(List::StopBits)),
        QStringLiteral("list%1").arg(int(List::Parity)),
        QStringLiteral("list%1").arg(int(List::Flow)),
        QStringLiteral("serialGate"),
        QStringLiteral("tcpGate"),
    };
    QCOMPARE(view.log, order);

    QCOMPARE(view.texts[Text::Version], QStringLiteral("2.1"));
    // DebugOff 0 shows the debug check as checked.
    QCOMPARE(view.checks[Check::Debug], true);
    QCOMPARE(view.ipMethod, 2);
    QCOMPARE(view.texts[Text::PppoeId], QStringLiteral("user"));
    QCOMPARE(view.texts[Text::PppoePass], QStringLiteral("pass"));
    QCOMPARE(view.checks[Check::UdpMode], true);
    QCOMPARE(view.texts[Text::Connect], QStringLiteral("Conectado"));
    QCOMPARE(view.texts[Text::IP], QStringLiteral("192.168.0.7"));
    QCOMPARE(view.texts[Text::Subnet], QStringLiteral("255.255.255.0"));
    QCOMPARE(view.texts[Text::Gateway], QStringLiteral("192.168.0.1"));
    QCOMPARE(view.texts[Text::Port], QStringLiteral("1461"));
    QCOMPARE(view.clientMode, 2);
    QCOMPARE(view.texts[Text::DnsServerIP], QStringLiteral("8.8.8.8"));
    QCOMPARE(view.texts[Text::ServerDomain], QStringLiteral("server.example"));
    QCOMPARE(view.checks[Check::Dns], true);
    QCOMPARE(view.texts[Text::ServerIP], QStringLiteral("10.0.0.9"));
    QCOMPARE(view.texts[Text::ServerPort], QStringLiteral("65535"));
    QCOMPARE(view.texts[Text::ITime], QStringLiteral("300"));
    QCOMPARE(view.texts[Text::DTime], QStringLiteral("256"));
    QCOMPARE(view.texts[Text::DSize], QStringLiteral("40000"));
    // DChar 10 shows as two upper-case hex digits, "0A".
    QCOMPARE(view.texts[Text::DChar], QStringLiteral("0A"));
    QCOMPARE(view.selectedText(List::Speed), QStringLiteral("230400"));
    QCOMPARE(view.selectedText(List::DataBits), QStringLiteral("7"));
    QCOMPARE(view.selectedText(List::StopBits), QStringLiteral("2"));
    // The parity list was rebuilt for seven data bits, where data 2 reads "Par".
    QCOMPARE(view.selectedText(List::Parity), QStringLiteral("Par"));
    QCOMPARE(view.selectedText(List::Flow), QStringLiteral("CTS/RTS"));
    QVERIFY(view.serial && view.serial->usable && view.serial->enabled);
    QCOMPARE(view.serial->code, (std::array<QString, 3>{QStringLiteral("07"), QStringLiteral("FF"),
                                                        QStringLiteral("10")}));
    QVERIFY(view.tcp && view.tcp->usable && view.tcp->enabled);
    QCOMPARE(view.tcp->password, QStringLiteral("12345678"));
}

void TestRecordDisplay::edgeForms()
{
    BoardConfig r = goodRecord();
    r.setByte(F::Version, 2);
    // The minor number shows in decimal with no padding: 2 and 10 give "2.10".
    r.setByte(F::Version + 1, 10);
    r.setByte(F::Connect, 2);
    // DebugOff 5, not 0, shows the debug check unchecked.
    r.setByte(F::DebugOff, 5);
    r.setByte(F::IPMethod, 3);
    // Speed 0 matches no entry's data, and the list shows its first entry, "1200".
    r.setByte(F::Speed, 0);
    r.setByte(F::DataBits, 8);
    r.setByte(F::Parity, 7); // shown as none
    // A text filling all 32 bytes with no terminator shows in full.
    r.setTextBytes(F::PPPoEID, 32, QByteArray(32, 'u'));
    // A leading NUL ends the text, so nothing after it shows.
    r.setTextBytes(F::PPPoEPass, 32, QByteArray("\0pass", 5));
    // Enable bytes 0 on a 2.1 board: both blocks usable but unchecked.
    r.setByte(F::SCfgEnable, 0);
    r.setByte(F::TCPPassEnable, 0);

    FakeView view;
    view.ipMethod = 1;
    QVERIFY(showRecord(r, view));
    QCOMPARE(view.texts[Text::Version], QStringLiteral("2.10"));
    QCOMPARE(view.texts[Text::Connect], QStringLiteral("Não Conectado"));
    QCOMPARE(view.checks[Check::Debug], false);
    // An IP method of 3 skips selectIpMethod, so the preset 1 stays.
    QVERIFY(!view.log.contains(QStringLiteral("ipMethod")));
    QCOMPARE(view.ipMethod, 1);
    QCOMPARE(view.texts[Text::PppoeId], QString(32, u'u'));
    QCOMPARE(view.texts[Text::PppoePass], QString());
    QCOMPARE(view.selectedText(List::Speed), QStringLiteral("1200"));
    QCOMPARE(view.selectedText(List::Parity), QStringLiteral("Nenhum"));
    QVERIFY(view.serial->usable && !view.serial->enabled);
    QVERIFY(view.tcp->usable && !view.tcp->enabled);
}

void TestRecordDisplay::gates_data()
{
    // Shared rows with columns major, minor, serialConfig and tcpPassword.
    vorlane::test::addVersionGateRows();
}

void TestRecordDisplay::gates()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, serialConfig);
    QFETCH(bool, tcpPassword);

    BoardConfig r = goodRecord();
    r.setByte(F::Version, std::uint8_t(major));
    r.setByte(F::Version + 1, std::uint8_t(minor));
    FakeView view;
    QVERIFY(showRecord(r, view));

    QCOMPARE(view.serial->usable, serialConfig);
    QCOMPARE(view.serial->enabled, serialConfig);
    const std::array<QString, 3> zeros{QStringLiteral("0"), QStringLiteral("0"),
                                       QStringLiteral("0")};
    const std::array<QString, 3> codes{QStringLiteral("07"), QStringLiteral("FF"),
                                       QStringLiteral("10")};
    // With the serial gate closed, each code box shows "0" instead of the record's bytes.
    QCOMPARE(view.serial->code, serialConfig ? codes : zeros);
    QCOMPARE(view.tcp->usable, tcpPassword);
    QCOMPARE(view.tcp->enabled, tcpPassword);
    // With the TCP gate closed, the password shows empty instead of the record's text.
    QCOMPARE(view.tcp->password, tcpPassword ? QStringLiteral("12345678") : QString());
}

void TestRecordDisplay::failures_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("lastShown"); // the last call before the failing field
    QTest::addColumn<QString>("parity");    // what the parity list shows afterwards
    QTest::addColumn<QString>("iTime");     // order 18: the first board's 300 or the clicked 1

    const QString port = QStringLiteral("text%1").arg(int(Text::Port));
    const QString speed = QStringLiteral("list%1").arg(int(List::Speed));
    const QString dataBits = QStringLiteral("list%1").arg(int(List::DataBits));
    const QString stopBits = QStringLiteral("list%1").arg(int(List::StopBits));
    const QString parity = QStringLiteral("list%1").arg(int(List::Parity));
    // ClientMode 3 fails at selectClientMode, which follows the port text; ITime comes later and
    // keeps the first board's 300, and the parity list is never reached.
    QTest::newRow("ClientMode 3") << F::ClientMode << 3 << port << QStringLiteral("before")
                                  << QStringLiteral("300");
    // DataBits 9 fails right after the speed list; ITime comes before the lists, so it already
    // shows the clicked board's 1.
    QTest::newRow("DataBits 9") << F::DataBits << 9 << speed << QStringLiteral("before")
                                << QStringLiteral("1");
    // Seven data bits were selected before StopBits failed, so the parity list was rebuilt with
    // "Ímpar" first and selected.
    QTest::newRow("StopBits 3") << F::StopBits << 3 << dataBits << QStringLiteral("Ímpar")
                                << QStringLiteral("1");
    // Neither 0 nor 5 is in the seven-bit parity list, so the parity field fails after the
    // stop-bits list.
    QTest::newRow("7 bits without parity")
        << F::Parity << 0 << stopBits << QStringLiteral("Ímpar") << QStringLiteral("1");
    QTest::newRow("7 bits, parity 5")
        << F::Parity << 5 << stopBits << QStringLiteral("Ímpar") << QStringLiteral("1");
    // Flow 3 fails after the parity list showed the record's 2, "Par".
    QTest::newRow("Flow 3") << F::Flow << 3 << parity << QStringLiteral("Par")
                            << QStringLiteral("1");
}

void TestRecordDisplay::failures()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, lastShown);
    QFETCH(QString, parity);
    QFETCH(QString, iTime);

    SessionState session;
    Rows rows;
    BoardDiscovery discovery(session, rows);
    BoardConfig shown = goodRecord(1);
    BoardConfig clicked = goodRecord(2);
    clicked.setByte(offset, std::uint8_t(value));
    // The clicked board differs from the shown one in IP and ITime, so these two controls reveal
    // which board each part of the display came from.
    clicked.setAddress(F::IP, {10, 1, 1, 1});
    clicked.setU16(F::ITime, 1);
    session.operationState = OperationState::Searching;
    discovery.BoardRemove();
    discovery.BoardAdd(shown);
    discovery.BoardAdd(clicked);

    // The controls show the first board, and the parity list carries a marker entry so
    // that a list the display never reached shows as untouched.
    FakeView view;
    // The first display succeeds and fills every control from the shown board.
    QVERIFY(displayBoard(session, discovery, view, shown.macText()));
    // Data 9 is not a parity value, so a selected "before" proves the parity list was left
    // untouched.
    view.entries[List::Parity].push_back({QStringLiteral("before"), 9});
    view.selected[List::Parity] = int(view.entries[List::Parity].size()) - 1;
    // Clearing the gates and the log leaves only what the failing display itself does.
    view.serial.reset();
    view.tcp.reset();
    view.log.clear();

    // The clicked record fails at the field each row sets, so displayBoard returns false.
    QVERIFY(!displayBoard(session, discovery, view, clicked.macText()));

    // The board stays selected, with the clicked board's key and record.
    QVERIFY(session.boardSelected);
    // The session takes the clicked board's key and record even though the display failed.
    QCOMPARE(session.selectedBoardKey, clicked.macText());
    QCOMPARE(session.currentRecord, clicked);
    // The controls up to the failing field show the clicked board, the rest keep the first
    // board; the flow list falls back to its first entry; neither gate ran.
    QCOMPARE(view.log.at(view.log.size() - 2), lastShown);
    // After a failure the flow list is set once more, so that call ends the log and lastShown sits
    // just before it.
    QCOMPARE(view.log.last(), QStringLiteral("list%1").arg(int(List::Flow)));
    QCOMPARE(view.texts[Text::IP], QStringLiteral("10.1.1.1"));
    QCOMPARE(view.texts[Text::ITime], iTime);
    QCOMPARE(view.selectedText(List::Parity), parity);
    // In every row, including Flow 3, the flow list falls back to its first entry.
    QCOMPARE(view.selectedText(List::Flow), QStringLiteral("Nenhum"));
    QVERIFY(!view.serial);
    QVERIFY(!view.tcp);
}

void TestRecordDisplay::unknownKey()
{
    SessionState session;
    Rows rows;
    BoardDiscovery discovery(session, rows);
    // The session is preset to another board so the test can show that an unknown key leaves it
    // unchanged.
    session.selectedBoardKey = QStringLiteral("02:1A:0B:C4:00:01");
    session.currentRecord = goodRecord();

    FakeView view;
    // No board was added, so this key is not in discovery and displayBoard returns false.
    QVERIFY(!displayBoard(session, discovery, view, QStringLiteral("00:00:00:00:00:99")));
    QVERIFY(session.boardSelected);
    QCOMPARE(session.selectedBoardKey, QStringLiteral("02:1A:0B:C4:00:01"));
    // The previous record stays as it was.
    QCOMPARE(session.currentRecord, goodRecord());
    // The flow fallback is the only call the view receives.
    QCOMPARE(view.log, QStringList{QStringLiteral("list%1").arg(int(List::Flow))});
    QCOMPARE(view.selectedText(List::Flow), QStringLiteral("Nenhum"));
}

// No application object is created, since FakeView holds plain values and no widgets.
QTEST_APPLESS_MAIN(TestRecordDisplay)
#include "tst_recorddisplay.moc"
