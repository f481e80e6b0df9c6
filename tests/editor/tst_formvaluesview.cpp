// The settings controls without widgets give the same write as the window's editor: for
// many records, showing a board and reading the controls back yields the same bytes, or
// the same message at the same point.

#include "EditorFixture.h"
#include "config/WritePreparation.h"
#include "editor/RecordDisplay.h"
#include "editor/SettingsReader.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vorlane;
using vorlane::test::EditorFixture;
using F = BoardConfig::Field;

namespace {

// Random records around the values where the display and the write decide something.
BoardConfig plausibleRecord(QRandomGenerator &random)
{
    BoardConfig r;
    for (int i = 0; i < BoardConfig::Size; ++i)
        r.setByte(i, static_cast<std::uint8_t>(random.bounded(256)));
    const auto pick = [&](int offset, std::initializer_list<int> values) {
        r.setByte(offset, static_cast<std::uint8_t>(
                              *(values.begin() + random.bounded(int(values.size())))));
    };
    pick(F::ClientMode, {0, 1, 2, 2, 3});
    pick(F::DataBits, {7, 8, 8, 8, 9});
    pick(F::StopBits, {1, 2, 2, 2, 0});
    pick(F::Parity, {0, 1, 2, 2, 5});
    pick(F::Flow, {0, 1, 2, 2, 4});
    pick(F::IPMethod, {0, 1, 2, 3});
    pick(F::DNSEnable, {0, 1, 2});
    pick(F::Version, {0, 1, 2, 3});
    pick(F::Version + 1, {0, 1, 2});
    pick(F::DSize, {0, 0x7F, 0x80});
    // Texts: empty, short, or full; sometimes outside ASCII.
    for (const auto &[offset, width] :
         {std::pair{F::ServerDomain, 32}, {F::PPPoEID, 32}, {F::PPPoEPass, 32}, {F::TCPPass, 8}}) {
        QByteArray text;
        const int length = std::array{0, 3, width}[std::size_t(random.bounded(3))];
        for (int i = 0; i < length; ++i)
            text += char(random.bounded(2) ? 'a' + random.bounded(26) : 0xE0 + random.bounded(8));
        r.setTextBytes(offset, width, text);
    }
    return r;
}

} // namespace

class TestFormValuesView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameWriteAsTheWindow();
};

void TestFormValuesView::sameWriteAsTheWindow()
{
    QRandomGenerator random(1213);
    int written = 0;
    for (int n = 0; n < 300; ++n) {
        const BoardConfig record = plausibleRecord(random);
        const WritePreparation headless = prepareWrite(record, nullptr, false, {});

        EditorFixture window;
        const QStringList &infos = window.services.infos;
        window.listBoards({record});
        if (!infos.isEmpty()) {
            // The display stopped; the command line refuses the board with the same message.
            QCOMPARE(infos, QStringList{QString::fromUtf16(DisplayFailureMessage)});
            QVERIFY(!headless.record);
            QCOMPARE(headless.error.problem, infos.constFirst());
            continue;
        }
        const SettingsReading reading = readSettings(window.editor->values(), record);
        const std::optional<BoardConfig> &read = reading.record;
        if (!read) {
            const QString message = writeFailureMessage(reading.failedBox);
            QVERIFY2(!headless.record, qPrintable(message));
            QCOMPARE(headless.error.problem, message);
            continue;
        }
        QVERIFY2(headless.record, qPrintable(headless.error.message()));
        QCOMPARE(headless.record->toBytes().toHex(), read->toBytes().toHex());
        ++written;
    }
    // The records must reach every outcome, writes included.
    QVERIFY2(written > 30, qPrintable(QString::number(written)));
}

QTEST_MAIN(TestFormValuesView)
#include "tst_formvaluesview.moc"
