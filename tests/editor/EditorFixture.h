#pragma once

#include "FakeServices.h"
#include "discovery/BoardDiscovery.h"
#include "editor/RecordDisplay.h"
#include "editor/SettingsEditor.h"
#include "editor/WriteSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace vorlane::test {

// The rows of the board list as plain keys.
class KeyRows : public BoardListRows
{
public:
    void addRow(int, const QString &key) override { keys << key; }
    QString rowKey(int index) const override { return keys.value(index - 1); }
    int rowCount() const override { return int(keys.size()); }
    void removeAllRows() override { keys.clear(); }
    void selectRow(int) override {}
    QStringList keys;
};

// A stand-in for the main window: the editor's window controls where the window puts
// them, the tab frames over the tab strip, and the start-up steps of the editor.
struct EditorFixture
{
    EditorFixture()
    {
        host.setFixedSize(582, 482);
        controls.Label5 = make<QLabel>("Label5", {8, 8, 80, 19});
        controls.txtVersion = make<QLineEdit>("txtVersion", {96, 8, 89, 19});
        controls.chkDebug = make<QCheckBox>("chkDebug", {192, 8, 220, 19});
        controls.txtConnect = make<QLineEdit>("txtConnect", {424, 8, 105, 19});
        controls.chkDirect = make<QCheckBox>("chkDirect", {8, 352, 177, 19});
        controls.txtDirectIP = make<QLineEdit>("txtDirectIP", {8, 376, 177, 19});
        editor = std::make_unique<SettingsEditor>(controls, &host);
        editor->fillChoiceLists();
        editor->placeTabFrames(QRect(192, 40, 385, 361));
        editor->disableDirectAddress();
        discovery.setRowClick([this](const QString &key) { clickRow(key); });
        services.focus = [this](AddressBox box) {
            editor->focusAddressBox(box);
        };
    }

    // The window's row click: a display that fails tells the user and puts the focus on the
    // control that holds the bad value.
    void clickRow(const QString &key)
    {
        if (editor->showBoard(session, discovery, key))
            return;
        services.showInfo(QString::fromUtf16(DisplayFailureMessage));
        editor->focusDisplayStop();
    }

    // The write command over the editor's controls, run to its end as the window does.
    WriteSettings::Result write(ConfigLink &link)
    {
        WriteSettings command(session, *editor, link, services.services());
        command.start();
        return command.result();
    }

    template <class T> T *get(const char *name)
    {
        auto *widget = host.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QLineEdit *box(const char *name) { return get<QLineEdit>(name); }
    QComboBox *list(const char *name) { return get<QComboBox>(name); }
    QCheckBox *check(const char *name) { return get<QCheckBox>(name); }
    QRadioButton *option(const char *name) { return get<QRadioButton>(name); }

    // Lists the boards as a search would; the first is shown in the editor.
    void listBoards(std::initializer_list<BoardConfig> records)
    {
        session.operationState = OperationState::Searching;
        discovery.BoardRemove();
        for (const BoardConfig &record : records)
            discovery.BoardAdd(record);
        session.operationState = OperationState::Idle;
    }

    QWidget host;
    test::FakeServices services;
    WindowControls controls;
    std::unique_ptr<SettingsEditor> editor;
    SessionState session;
    KeyRows rows;
    BoardDiscovery discovery{session, rows};

private:
    template <class T> T *make(const char *name, QRect place)
    {
        auto *widget = new T(&host);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(place);
        return widget;
    }
};

// A complete record that every control can show, of the given firmware version.
inline BoardConfig boardRecord(std::uint8_t major = 2, std::uint8_t minor = 1,
                               std::uint8_t lastMacByte = 0x01)
{
    using F = BoardConfig::Field;
    BoardConfig r;
    r.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, lastMacByte});
    r.setByte(F::Version, major);
    r.setByte(F::Version + 1, minor);
    r.setByte(F::DebugOff, 1);
    r.setByte(F::IPMethod, 0);
    r.setTextBytes(F::PPPoEID, 32, "user");
    r.setTextBytes(F::PPPoEPass, 32, "secret");
    r.setByte(F::Connect, 1);
    r.setAddress(F::IP, {10, 77, 0, 11});
    r.setAddress(F::Subnet, {255, 255, 0, 0});
    r.setAddress(F::GW, {10, 77, 0, 1});
    r.setU16(F::Port, 1461);
    r.setByte(F::ClientMode, 1);
    r.setAddress(F::DNSServerIP, {8, 8, 8, 8});
    r.setTextBytes(F::ServerDomain, 32, "server.example");
    r.setAddress(F::ServerIP, {10, 77, 0, 1});
    r.setU16(F::ServerPort, 5000);
    r.setU16(F::ITime, 60);
    r.setU16(F::DTime, 10);
    r.setU16(F::DSize, 255);
    r.setByte(F::DChar, 0x0D);
    r.setByte(F::Speed, 244);
    r.setByte(F::DataBits, 8);
    r.setByte(F::Parity, 0);
    r.setByte(F::StopBits, 1);
    r.setByte(F::Flow, 0);
    r.setByte(F::SCfgEnable, 1);
    r.setByte(F::SCfgCode, 0x07);
    r.setByte(F::SCfgCode + 1, 0xFF);
    r.setByte(F::SCfgCode + 2, 0x10);
    r.setByte(F::TCPPassEnable, 1);
    r.setTextBytes(F::TCPPass, 8, "tcppass");
    return r;
}

} // namespace vorlane::test
