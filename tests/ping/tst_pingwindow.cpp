// The ping window offscreen, with an injected echo and pause: its layout, the key filter,
// the transcript of a run, and what Close and the close box leave behind.
#include "ping/PingWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

using namespace vorlane;

namespace {

struct FakeServices
{
    // Counts calls to the pause function; the tests expect one per echo, so a five-echo run leaves
    // 5.
    int pauses = 0;
    // Every address passed to the echo, in call order; its size is also the 1-based number of the
    // echo in progress.
    QStringList addresses;
    // Replies handed out by position; an echo past the end of this list gets EchoReply{0, 4, 64}.
    std::vector<EchoReply> replies;
    // Runs inside each echo, before it returns; gets the echo's 1-based number.
    std::function<void(int)> duringEcho;

    // Builds the echo and pause functions as lambdas capturing this, so the FakeServices must
    // outlive any window given the result.
    PingServices services()
    {
        return {
            [this](const QString &address, EchoReply &reply) {
                addresses << address;
                // The 0-based position of this echo: on the third echo addresses holds 3 entries,
                // so index is 2 and replies[2] is used.
                const auto index = static_cast<std::size_t>(addresses.size() - 1);
                // The fallback has status 0, 4 ms and TTL 64; enterStartsRun expects five such
                // replies to count as five received.
                reply = index < replies.size() ? replies[index] : EchoReply{0, 4, 64};
                // Called after reply is filled and before the status is returned, so the callback
                // sees the window in the middle of a run.
                if (duringEcho)
                    duringEcho(static_cast<int>(addresses.size()));
                // Returns the same status it stored, so the window reads one outcome from either
                // place.
                return reply.status;
            },
            [this](int) { ++pauses; },
        };
    }
};

// Finds a descendant of type T by object name; the result is null when no such child exists.
template <typename T> T *child(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

// Runs check on the ping window once it is open (modal, from showPingWindow), then hides
// it with "&Close" or unloads it with the close box.
void whenPingWindowOpens(QWidget *owner, std::function<void(PingWindow *)> check, bool closeBox)
{
    // Queued with a zero delay so it runs only once showPingWindow has opened the window and is
    // waiting; owner is the context, so the call is dropped if owner is destroyed first.
    QTimer::singleShot(0, owner, [check = std::move(check), closeBox] {
        // The window is found through the application because showPingWindow does not return until
        // the window is closed, as these tests rely on.
        auto *window = qobject_cast<PingWindow *>(QApplication::activeModalWidget());
        if (!window) {
            QFAIL("the ping window is not the active modal window");
            return;
        }
        check(window);
        // The tests expect window->close() (the close box) to destroy the window and a click on
        // btnClose only to hide it.
        if (closeBox)
            window->close();
        else
            QTest::mouseClick(child<QPushButton>(window, "btnClose"), Qt::LeftButton);
    });
}

} // namespace

// Each slot builds its own window; each _data slot supplies the rows for the slot of the same
// name.
class TestPingWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void checksShowTheirTexts_data();
    void checksShowTheirTexts();
    void keyFilterDiscardsLetters();
    void enterStartsRun_data();
    void enterStartsRun();
    void fullRunTranscript();
    void closeButtonHidesAndKeepsContents();
    void closeBoxUnloads();
    void closingDuringRun_data();
    void closingDuringRun();
};

// A window built without services must have a fixed 398 by 339 size, a close box without minimize
// or maximize, and each child in its place.
void TestPingWindow::layout()
{
    PingWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("frmPing"));
    QCOMPARE(window.windowTitle(), QStringLiteral("PING"));
    QCOMPARE(window.size(), QSize(398, 339));
    QCOMPARE(window.minimumSize(), QSize(398, 339));
    QCOMPARE(window.maximumSize(), QSize(398, 339));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);

    struct Place
    {
        const char *name;
        const char *parent;
        QRect geometry;
    };
    // Geometries are in parent coordinates, since QWidget::geometry is relative to the parent:
    // txtPing sits at (8, 12) inside Frame1, not inside the window.
    const Place places[] = {
        {"Frame1", "frmPing", {4, 4, 389, 221}},      {"txtPing", "Frame1", {8, 12, 373, 201}},
        {"Frame2", "frmPing", {4, 232, 389, 57}},     {"Label1", "Frame2", {8, 24, 97, 21}},
        {"txtIpAddr", "Frame2", {112, 20, 193, 25}},  {"btnPing", "Frame2", {316, 20, 61, 25}},
        {"btnClose", "frmPing", {144, 300, 125, 29}},
    };
    for (const Place &place : places) {
        auto *widget = child<QWidget>(&window, place.name);
        QVERIFY2(widget, place.name);
        // Checking the parent's name pins the nesting, so a widget moved to another frame fails
        // even with the same rectangle.
        QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(place.parent));
        QCOMPARE(widget->geometry(), place.geometry);
    }
    QCOMPARE(child<QGroupBox>(&window, "Frame1")->title(), QString());
    QCOMPARE(child<QGroupBox>(&window, "Frame2")->title(), QStringLiteral("PING"));
    QCOMPARE(child<QLabel>(&window, "Label1")->text(), QStringLiteral("Host IP Address: "));
    QCOMPARE(child<QPushButton>(&window, "btnPing")->text(), QStringLiteral("PING"));
    QCOMPARE(child<QPushButton>(&window, "btnClose")->text(), QStringLiteral("&Close"));
    auto *transcript = child<QPlainTextEdit>(&window, "txtPing");
    QVERIFY(transcript->isReadOnly());
    // Both the transcript and the address box must use Arial at 9 points.
    for (QWidget *box :
         {static_cast<QWidget *>(transcript), child<QWidget>(&window, "txtIpAddr")}) {
        QCOMPARE(box->font().family(), QStringLiteral("Arial"));
        QCOMPARE(box->font().pointSize(), 9);
    }
}

// Three rejected inputs: the message each must show and whether the address box text is then
// selected.
void TestPingWindow::checksShowTheirTexts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("selected");
    // Whitespace alone counts as blank, gets the shorter message and leaves nothing selected.
    QTest::newRow("blank") << QStringLiteral("   ")
                           << QStringLiteral("Por favor digite um endereço IP.") << false;
    QTest::newRow("three parts")
        << QStringLiteral("10.77.1")
        << QStringLiteral("Por favor digite um endereço IP correto. \n\nex: 192.168.11.3") << true;
    // An octet above 255 expects different wording ("endereço de IP") from too few parts
    // ("endereço IP").
    QTest::newRow("256 last")
        << QStringLiteral("10.77.1.256")
        << QStringLiteral("Por favor digite um endereço de IP correto. \n\nex: 192.168.11.3")
        << true;
}

// A rejected address shows its message, returns the focus to the address box and sends no echo.
void TestPingWindow::checksShowTheirTexts()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QFETCH(bool, selected);
    FakeServices fake;
    PingWindow window(nullptr, fake.services());
    window.show();
    // The window must be active for the focus comparison below to mean anything.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = child<QLineEdit>(&window, "txtIpAddr");
    box->setText(address);
    QTest::mouseClick(child<QPushButton>(&window, "btnPing"), Qt::LeftButton);
    QCOMPARE(child<QPlainTextEdit>(&window, "txtPing")->toPlainText(), shown);
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->hasSelectedText(), selected);
    if (selected)
        QCOMPARE(box->selectedText(), address);
    // No echo may be sent for an input that fails the check.
    QVERIFY(fake.addresses.isEmpty());
}

void TestPingWindow::keyFilterDiscardsLetters()
{
    FakeServices fake;
    PingWindow window(nullptr, fake.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = child<QLineEdit>(&window, "txtIpAddr");
    // Activation puts the focus into the address box.
    QCOMPARE(QApplication::focusWidget(), box);
    // Only digits and dots are kept: 1, a dropped, 9, '.', b and space dropped, 2, x, comma and
    // minus dropped, 3, colon and slash dropped, giving "19.23".
    QTest::keyClicks(box, QStringLiteral("1a9.b 2x,-3:/"));
    QCOMPARE(box->text(), QStringLiteral("19.23"));
    // Backspace edits even though it types no character.
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("19.2"));
    // Keys that type nothing still edit.
    QTest::keyClick(box, Qt::Key_Home);
    // Home then Delete removes the leading 1: "19.2" becomes "9.2".
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("9.2"));
    // Characters composed with a dead key or committed by an input method pass the same
    // filter, one at a time; the composition itself still shows.
    QTest::keyClick(box, Qt::Key_End);
    // A picture taken before the preedit proves the composed accent is drawn rather than
    // swallowed.
    const QImage plain = box->grab().toImage();
    QInputMethodEvent preedit(QStringLiteral("´"), {});
    QApplication::sendEvent(box, &preedit);
    QVERIFY(box->grab().toImage() != plain);
    for (const QString &committed :
         {QStringLiteral("é"), QStringLiteral("a5."), QStringLiteral("1")}) {
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(box, &commit);
    }
    QCOMPARE(box->text(), QStringLiteral("9.25.1"));
    // Text put in from code is not filtered.
    box->setText(QStringLiteral("abc"));
    QCOMPARE(box->text(), QStringLiteral("abc"));
    QVERIFY(fake.addresses.isEmpty());
}

// Both the main Return key and the keypad Enter must start a run.
void TestPingWindow::enterStartsRun_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// Enter in the address box runs a whole ping of five echoes and leaves the window open.
void TestPingWindow::enterStartsRun()
{
    QFETCH(int, key);
    FakeServices fake;
    PingWindow window(nullptr, fake.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = child<QLineEdit>(&window, "txtIpAddr");
    QTest::keyClicks(box, QStringLiteral("10.77.1.2"));
    QTest::keyClick(box, static_cast<Qt::Key>(key));
    // Five echoes, each with the fallback status 0, give 5 sent, 5 received and 0 lost.
    QCOMPARE(fake.addresses.size(), 5);
    QVERIFY(window.isVisible());
    QVERIFY(window.transcript().endsWith(
        QStringLiteral("Pacotes: Enviados = 5, Recebidos = 5, Perdidos = 0")));
}

// A mix of replies traced into the transcript: status 11010 shows "Request Timed Out", status -1
// "Unknown Response", and a round trip of 0 ms is shown as "time<= 1ms".
void TestPingWindow::fullRunTranscript()
{
    FakeServices fake;
    // Fields are status, round trip and TTL: {0, 12, 63} expects "time<= 12ms TTL=63"; three
    // status-0 replies out of five give Recebidos = 3, Perdidos = 2.
    fake.replies = {{0, 0, 64}, {11010, 0, 0}, {0, 12, 63}, {-1, 0, 0}, {0, 0, 1}};
    PingWindow window(nullptr, fake.services());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *box = child<QLineEdit>(&window, "txtIpAddr");
    auto *button = child<QPushButton>(&window, "btnPing");
    bool disabledDuringEchoes = true;
    // Stays true only if the box and the button are both disabled at every one of the five echoes.
    fake.duringEcho = [&](int) {
        disabledDuringEchoes = disabledDuringEchoes && !box->isEnabled() && !button->isEnabled();
    };
    // Outer spaces are trimmed but leading zeros stay, both in the transcript and in what the echo
    // receives.
    box->setText(QStringLiteral(" 10.077.1.2 "));
    QTest::mouseClick(button, Qt::LeftButton);

    const QString expected =
        QStringLiteral("Pingando 10.077.1.2 com 32 bytes de dados: \r\n\r\n"
                       "Resposta de 10.077.1.2 : bytes=32 time<= 1ms TTL=64\r\n"
                       "Request Timed Out\r\n"
                       "Resposta de 10.077.1.2 : bytes=32 time<= 12ms TTL=63\r\n"
                       "Unknown Response\r\n"
                       "Resposta de 10.077.1.2 : bytes=32 time<= 1ms TTL=1\r\n"
                       "\r\nPacotes: Enviados = 5, Recebidos = 3, Perdidos = 2");
    QCOMPARE(window.transcript(), expected);
    QString shown = expected;
    // transcript() ends lines with \r\n, the text box shows plain \n.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(child<QPlainTextEdit>(&window, "txtPing")->toPlainText(), shown);
    // All five echoes go to the same trimmed address.
    QCOMPARE(fake.addresses, QStringList(5, QStringLiteral("10.077.1.2")));
    QCOMPARE(fake.pauses, 5);
    QVERIFY(disabledDuringEchoes);
    // The box and the button are enabled again once the run ends.
    QVERIFY(box->isEnabled());
    QVERIFY(button->isEnabled());
}

// Close only hides the window: the next showPingWindow brings back the same object with its
// address and transcript intact.
void TestPingWindow::closeButtonHidesAndKeepsContents()
{
    QWidget owner;
    // A known owner geometry lets the test check that the window opens centred on it.
    owner.setGeometry(100, 80, 800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    // A QPointer reads as null once the window is deleted, so the check after showPingWindow
    // cannot use a dangling pointer.
    QPointer<PingWindow> first;
    QPoint centre;
    whenPingWindowOpens(
        &owner,
        [&](PingWindow *window) {
            first = window;
            centre = window->geometry().center();
            QTest::keyClicks(child<QLineEdit>(window, "txtIpAddr"), QStringLiteral("10.77.1"));
            QTest::mouseClick(child<QPushButton>(window, "btnPing"), Qt::LeftButton);
        },
        false);
    showPingWindow(&owner);
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    // The window's centre may sit at most 2 pixels, by Manhattan distance, from the owner's
    // centre.
    QVERIFY((centre - owner.geometry().center()).manhattanLength() <= 2);

    QString address;
    QString transcript;
    PingWindow *second = nullptr;
    whenPingWindowOpens(
        &owner,
        [&](PingWindow *window) {
            second = window;
            address = child<QLineEdit>(window, "txtIpAddr")->text();
            transcript = window->transcript();
        },
        false);
    showPingWindow(&owner);
    // The second opening must reuse the first window object.
    QCOMPARE(second, first.data());
    QCOMPARE(address, QStringLiteral("10.77.1"));
    // The rejected address's message from the first opening is still there, with \r\n line ends.
    QCOMPARE(transcript,
             QStringLiteral("Por favor digite um endereço IP correto. \r\n\r\nex: 192.168.11.3"));
}

// The close box destroys the window, and the next opening starts from an empty address box and an
// empty transcript.
void TestPingWindow::closeBoxUnloads()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    QPointer<PingWindow> first;
    whenPingWindowOpens(
        &owner,
        [&](PingWindow *window) {
            first = window;
            QTest::keyClicks(child<QLineEdit>(window, "txtIpAddr"), QStringLiteral("10.77.1"));
            QTest::mouseClick(child<QPushButton>(window, "btnPing"), Qt::LeftButton);
        },
        true);
    showPingWindow(&owner);
    // QTRY_VERIFY keeps the event loop running while it waits, so a deferred deletion can
    // complete.
    QTRY_VERIFY(!first);

    // Non-empty starting values, so empty results prove the callback ran and read empty widgets.
    QString address = QStringLiteral("unset");
    QString shown = QStringLiteral("unset");
    whenPingWindowOpens(
        &owner,
        [&](PingWindow *window) {
            address = child<QLineEdit>(window, "txtIpAddr")->text();
            shown = child<QPlainTextEdit>(window, "txtPing")->toPlainText();
        },
        false);
    showPingWindow(&owner);
    QCOMPARE(address, QString());
    QCOMPARE(shown, QString());
}

void TestPingWindow::closingDuringRun_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Close button") << false;
    QTest::newRow("close box") << true;
}

// Closing during the second echo stops the run: the close box destroys the window, while Close
// hides it, keeps two replies and leaves it usable again.
void TestPingWindow::closingDuringRun()
{
    QFETCH(bool, closeBox);
    FakeServices fake;
    // Made on the heap without a parent and held by a QPointer, since the close-box row destroys
    // it.
    QPointer<PingWindow> window = new PingWindow(nullptr, fake.services());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The user closes the window while the second echo is out; the click is seen when the
    // run next lets window events run.
    fake.duringEcho = [&](int echo) {
        if (echo != 2)
            return;
        // The window is the timer's context, so the queued close is dropped if the window is
        // already gone.
        QTimer::singleShot(0, window, [&] {
            if (closeBox)
                window->close();
            else
                QTest::mouseClick(child<QPushButton>(window, "btnClose"), Qt::LeftButton);
        });
    };
    child<QLineEdit>(window, "txtIpAddr")->setText(QStringLiteral("10.77.1.2"));
    QTest::mouseClick(child<QPushButton>(window, "btnPing"), Qt::LeftButton);

    // Exactly two echoes: the run stops before a third.
    QCOMPARE(fake.addresses.size(), 2);
    if (closeBox) {
        // Nothing more can be checked once the window is destroyed.
        QTRY_VERIFY(!window);
        return;
    }
    QVERIFY(!window->isVisible());
    QCOMPARE(window->transcript().count(QStringLiteral("Resposta de")), 2);
    // Usable again at the next opening: a whole run.
    fake.duringEcho = nullptr;
    window->show();
    QVERIFY(child<QLineEdit>(window, "txtIpAddr")->isEnabled());
    QVERIFY(child<QPushButton>(window, "btnPing")->isEnabled());
    QTest::mouseClick(child<QPushButton>(window, "btnPing"), Qt::LeftButton);
    // Two echoes from the stopped run plus five from the whole run make 7.
    QCOMPARE(fake.addresses.size(), 7);
    QVERIFY(window->transcript().endsWith(QStringLiteral("Recebidos = 5, Perdidos = 0")));
    // The window has no parent, so the test deletes it itself.
    delete window;
}

QTEST_MAIN(TestPingWindow)
#include "tst_pingwindow.moc"
