// The bytes of the requests, and how a received message is recognised on each transport
// in each operation state.

#include "protocol/Messages.h"
#include "protocol/ReplyRecognizer.h"

#include <QTest>

using namespace vorlane;
using Action = RecognizedReply::Action;

// Registers the two enums so that QTest columns and QFETCH can carry them.
Q_DECLARE_METATYPE(vorlane::Transport)
Q_DECLARE_METATYPE(vorlane::RecognizedReply::Action)

namespace {

// A record whose every byte differs from its neighbours, so a shifted copy shows.
BoardConfig patternRecord(std::uint8_t byte103 = 0)
{
    // The bytes step by 7 modulo 256, so no byte equals its neighbour, and a record shifted by one
    // byte fails the comparison.
    BoardConfig record;
    for (int i = 0; i < BoardConfig::Size; ++i)
        record.setByte(i, static_cast<std::uint8_t>((i * 7 + 3) & 0xFF));
    // The pattern's value at byte 103 is replaced by the gate value the row wants.
    record.setByte(BoardConfig::UdpGateByte, byte103);
    return record;
}

// Tag followed by the record, cut to length or padded with 0xEE. Length 162 loses the record's
// last byte, length 4 leaves the tag alone, and length 200 adds 37 bytes of padding.
QByteArray message(const QByteArray &tag, const BoardConfig &record, int length)
{
    QByteArray bytes = tag + record.toBytes();
    if (length < bytes.size())
        bytes.truncate(length);
    while (bytes.size() < length)
        bytes.append(static_cast<char>(0xEE));
    return bytes;
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requests();
    void firmwarePrefix_data();
    void firmwarePrefix();
    void recognize_data();
    void recognize();
    void recognizeInEveryState_data();
    void recognizeInEveryState();
};

void TestMessages::requests()
{
    // The search request is the tag alone, with no record.
    QCOMPARE(findRequest(), QByteArray::fromHex("46494E44"));

    const BoardConfig record = patternRecord(42);
    const QByteArray sett = settRequest(record);
    // 4 tag bytes plus the record.
    QCOMPARE(sett.size(), 163);
    QCOMPARE(sett.first(4), QByteArray::fromHex("53455454"));
    // The record follows the tag unchanged.
    QCOMPARE(sett.sliced(4), record.toBytes());

    const QByteArray firs = firsRequest(record);
    QCOMPARE(firs.size(), 163);
    QCOMPARE(firs.first(4), QByteArray::fromHex("46495253"));
    QCOMPARE(firs.sliced(4), record.toBytes());

    QCOMPARE(taggedRecord(Tag::IMIN, record).first(4), QByteArray::fromHex("494D494E"));
    QCOMPARE(taggedRecord(Tag::SETC, record).first(4), QByteArray::fromHex("53455443"));
}

void TestMessages::firmwarePrefix_data()
{
    QTest::addColumn<quint32>("length");
    QTest::addColumn<QByteArray>("prefix");
    // The prefix is the length as four big-endian bytes: 70000 is 0x11170, giving 00 01 11 70.
    QTest::newRow("70000") << 70000u << QByteArray::fromHex("00011170");
    QTest::newRow("65535") << 65535u << QByteArray::fromHex("0000FFFF");
    QTest::newRow("65536") << 65536u << QByteArray::fromHex("00010000");
    QTest::newRow("0") << 0u << QByteArray::fromHex("00000000");
    QTest::newRow("16 MiB + 1") << 16777217u << QByteArray::fromHex("01000001");
    // The largest 32-bit length still fits in four bytes.
    QTest::newRow("largest") << 0xFFFFFFFFu << QByteArray::fromHex("FFFFFFFF");
}

void TestMessages::firmwarePrefix()
{
    QFETCH(quint32, length);
    QFETCH(QByteArray, prefix);
    QCOMPARE(firmwareLengthPrefix(length), prefix);
}

void TestMessages::recognize_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("byte103");
    QTest::addColumn<vorlane::Transport>("transport");
    QTest::addColumn<int>("state");
    QTest::addColumn<vorlane::RecognizedReply::Action>("expected");

    const QByteArray imin("IMIN"), setc("SETC");
    for (const Transport t : {Transport::Udp, Transport::Direct}) {
        const char *tn = t == Transport::Udp ? "udp" : "direct";
        // Byte 103 gates UDP search replies only: 1 to 9 is dropped there.
        for (const int gate : {0, 1, 5, 9, 10, 255}) {
            // Direct replies pass any gate. On UDP, byte 103 equal to 0 or above 9 passes, so 1, 5
            // and 9 are discarded while 0, 10 and 255 are added.
            const bool taken = t == Transport::Direct || gate == 0 || gate > 9;
            QTest::addRow("%s IMIN byte103=%d", tn, gate)
                << imin << 163 << gate << t << int(OperationState::Searching)
                << (taken ? Action::BoardAdd : Action::Discard);
        }
        // Write confirmations know no such gate.
        QTest::addRow("%s SETC byte103=5", tn)
            << setc << 163 << 5 << t << int(OperationState::Writing) << Action::BoardUpdate;
        // Length: 162 is no reply, 163 and more is read as its first 163 bytes.
        QTest::addRow("%s IMIN 162 bytes", tn)
            << imin << 162 << 0 << t << int(OperationState::Searching) << Action::Discard;
        QTest::addRow("%s IMIN 200 bytes", tn)
            << imin << 200 << 0 << t << int(OperationState::Searching) << Action::BoardAdd;
        QTest::addRow("%s SETC 162 bytes", tn)
            << setc << 162 << 0 << t << int(OperationState::Writing) << Action::Discard;
        QTest::addRow("%s SETC 200 bytes", tn)
            << setc << 200 << 0 << t << int(OperationState::Writing) << Action::BoardUpdate;
        QTest::addRow("%s tag only", tn)
            << imin << 4 << 0 << t << int(OperationState::Searching) << Action::Discard;
        QTest::addRow("%s empty", tn)
            << imin << 0 << 0 << t << int(OperationState::Searching) << Action::Discard;
        // Tags are compared byte for byte.
        QTest::addRow("%s imin lower case", tn)
            << QByteArray("imin") << 163 << 0 << t << int(OperationState::Searching)
            << Action::Discard;
        QTest::addRow("%s setc lower case", tn) << QByteArray("setc") << 163 << 0 << t
                                                << int(OperationState::Writing) << Action::Discard;
        QTest::addRow("%s FIND echoed", tn) << QByteArray("FIND") << 163 << 0 << t
                                            << int(OperationState::Searching) << Action::Discard;
        QTest::addRow("%s SETT echoed while writing", tn)
            << QByteArray("SETT") << 163 << 0 << t << int(OperationState::Writing)
            << Action::Discard;
    }
}

void TestMessages::recognize()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, length);
    QFETCH(int, byte103);
    QFETCH(vorlane::Transport, transport);
    QFETCH(int, state);
    QFETCH(vorlane::RecognizedReply::Action, expected);

    const BoardConfig record = patternRecord(static_cast<std::uint8_t>(byte103));
    const QByteArray bytes = message(tag, record, length);
    const RecognizedReply reply =
        recognizeReply(bytes, transport, static_cast<OperationState>(state));
    QCOMPARE(reply.action, expected);
    // Every reply that is taken must carry the record exactly.
    if (expected != Action::Discard)
        QCOMPARE(reply.record, record); // bytes 4 to 162, whatever follows
}

void TestMessages::recognizeInEveryState_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("state");
    QTest::addColumn<vorlane::RecognizedReply::Action>("expected");
    // Runs from one below the first state to beyond the last, so values outside the enum are
    // tested too. IMIN is taken only while Searching and SETC only while Writing.
    for (int state = -1; state <= 6; ++state) {
        QTest::addRow("IMIN in state %d", state)
            << QByteArray("IMIN") << state
            << (state == int(OperationState::Searching) ? Action::BoardAdd : Action::Discard);
        QTest::addRow("SETC in state %d", state)
            << QByteArray("SETC") << state
            << (state == int(OperationState::Writing) ? Action::BoardUpdate : Action::Discard);
    }
}

void TestMessages::recognizeInEveryState()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, state);
    QFETCH(vorlane::RecognizedReply::Action, expected);
    // Whole 163-byte messages with byte 103 at 0, so neither length nor the gate can cause a
    // discard.
    const QByteArray bytes = message(tag, patternRecord(), 163);
    // What the message is does not depend on the state; only whether the session takes it.
    const auto kind = tag == "IMIN" ? ClassifiedReply::Kind::SearchReply
                                    : ClassifiedReply::Kind::WriteConfirmation;
    // Both transports must classify the bytes alike and apply the same state rule.
    for (const Transport t : {Transport::Udp, Transport::Direct}) {
        QCOMPARE(classifyReply(bytes, t).kind, kind);
        QCOMPARE(recognizeReply(bytes, t, static_cast<OperationState>(state)).action, expected);
    }
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
