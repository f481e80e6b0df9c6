/*
 * Records the window's writes and firmware uploads in the change journal. beginWrite or
 * beginUpload stores an intent holding the record to be sent and the record the board last
 * reported. finish stores the outcome, or drops the intent when nothing went out. startSync
 * launches the command-line program detached to sync a team journal. Failures become message texts
 * that the window shows once.
 */
#include "WindowJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace vorlane {
namespace {

// What the board last reported. The editor's record is no backup: an import or a restore
// has already laid what will be sent over it.
std::optional<BoardConfig> reportedRecord(const SessionState &session,
                                          const BoardCollection &boards)
{
    // The record is looked up by the MAC of the session's record, so the result is empty when
    // boards holds nothing under that MAC.
    return boards.value(session.currentRecord.macText());
}

} // namespace

WindowJournal::WindowJournal(JournalLocation location)
    : m_recorder(std::move(location))
    , m_starter([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{}

std::optional<QUuid> WindowJournal::beginWrite(const SessionState &session,
                                               const BoardCollection &boards,
                                               const FormValues &values, const QString &adapter)
{
    // No intent is stored without an enabled journal and a selected board.
    if (!m_recorder.enabled() || !session.boardSelected)
        return std::nullopt;
    // The same reading as the write's own: a write that its checks stop sends nothing.
    const SettingsReading reading = readSettings(values, session.currentRecord);
    // When the checks refuse a value, the write sends nothing, so no intent is stored.
    if (!reading.record)
        return std::nullopt;
    return m_changes.begin(ChangeJournal::writeIntent(JournalEntry::Write, *reading.record,
                                                      reportedRecord(session, boards), adapter));
}

std::optional<QUuid> WindowJournal::beginUpload(const SessionState &session,
                                                const BoardCollection &boards,
                                                const QString &adapter)
{
    if (!m_recorder.enabled() || !session.boardSelected)
        return std::nullopt;
    return m_changes.begin(ChangeJournal::uploadIntent(session.currentRecord,
                                                       reportedRecord(session, boards), adapter));
}

void WindowJournal::finish(const std::optional<QUuid> &entry, bool sent, JournalOutcome outcome,
                           const QString &firmwarePath)
{
    // The firmware file is described only when an upload actually went out and has an entry.
    if (sent && entry && !firmwarePath.isEmpty())
        outcome.firmware = JournalFirmware::fromFile(firmwarePath);
    m_changes.finish(entry, sent, outcome);
}

std::optional<QString> WindowJournal::takeProblemMessage()
{
    const auto problem = m_recorder.takeProblem();
    if (!problem)
        return std::nullopt;
    return QStringLiteral("Não foi possível usar o %1.\r\nO comando seguiu, mas a alteração não "
                          "ficou registrada no diário.")
        .arg(*problem);
}

std::optional<QString> WindowJournal::startSync()
{
    // There is nothing to sync when no entry was recorded in this run or when no team journal is
    // set.
    if (!m_recorder.recordedAny() || location().teamUrl.isEmpty())
        return std::nullopt;
    const QString program = syncProgram();
    // std::exchange sets m_syncFailureTold and returns its old value. Only the first failed start
    // in a run yields a message; later failures stay silent.
    if (m_starter(program, {QStringLiteral("journal"), QStringLiteral("sync")}) ||
        std::exchange(m_syncFailureTold, true))
        return std::nullopt;
    return QStringLiteral("Não foi possível iniciar %1 para enviar as alterações ao diário da "
                          "equipe.\r\nElas ficam no diário local e vão na próxima "
                          "sincronização (vorlane journal sync).")
        .arg(QDir::toNativeSeparators(program));
}

QString WindowJournal::syncProgram()
{
    // One place, fixed relative to this program, as for the ping helper.
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral(VORLANE_LIBEXEC_FROM_BIN "/" VORLANE_CLI_FILE_NAME)));
}

} // namespace vorlane
