/*
 * Ties the window's write and firmware upload to the journal recorder. beginWrite or beginUpload
 * opens an entry before the command is sent and returns its id. finish then either completes that
 * entry or discards it. An empty id from the begin calls means nothing is being recorded, and
 * finish ignores it. takeProblemMessage turns a problem reported by the recorder into a message
 * for the user, and startSync launches the sync program detached.
 */
#include "WindowJournal.h"

#include <QCoreApplication>
#include <QProcess>

namespace vorlane {

WindowJournal::WindowJournal(JournalLocation location)
    : m_recorder(std::move(location))
    , m_starter([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{}

std::optional<QUuid> WindowJournal::beginWrite(const SessionState &session,
                                               const FormValues &values, const QString &adapter)
{
    // Nothing is journalled when recording is off or no board is selected.
    if (!m_recorder.enabled() || !session.boardSelected)
        return std::nullopt;
    // The same reading as the write's own: a write that its checks stop sends nothing.
    const SettingsReading reading = readSettings(values, session.currentRecord);
    if (!reading.record)
        return std::nullopt;
    JournalEntry entry = JournalEntry::create(JournalEntry::Write);
    // Both the record now on the board and the record the form would write are stored, so the
    // entry holds the change itself.
    entry.setRecords(session.currentRecord, *reading.record);
    entry.adapter = adapter;
    // If the entry cannot be opened there is no id, but the command still goes ahead, as the
    // problem message says.
    if (!m_recorder.begin(entry))
        return std::nullopt;
    return entry.id;
}

std::optional<QUuid> WindowJournal::beginUpload(const SessionState &session, const QString &adapter)
{
    if (!m_recorder.enabled() || !session.boardSelected)
        return std::nullopt;
    JournalEntry entry = JournalEntry::create(JournalEntry::Firmware);
    entry.setRecordBefore(session.currentRecord);
    entry.adapter = adapter;
    if (!m_recorder.begin(entry))
        return std::nullopt;
    return entry.id;
}

void WindowJournal::finish(const std::optional<QUuid> &entry, bool sent, const QString &outcome,
                           const QString &firmwarePath)
{
    if (!entry)
        return;
    // A command that was never sent leaves no entry behind.
    if (!sent) {
        m_recorder.discard(*entry);
        return;
    }
    JournalOutcome result{outcome, false, std::nullopt};
    // Firmware details are added only when a firmware path is given, which is the upload case.
    if (!firmwarePath.isEmpty())
        result.firmware = JournalFirmware::fromFile(firmwarePath);
    m_recorder.complete(*entry, result);
}

std::optional<QString> WindowJournal::takeProblemMessage()
{
    const auto problem = m_recorder.takeProblem();
    // With no problem reported there is no message to show.
    if (!problem)
        return std::nullopt;
    return QStringLiteral("Não foi possível usar o %1.\r\nO comando seguiu, mas a alteração não "
                          "ficou registrada no diário.")
        .arg(*problem);
}

void WindowJournal::startSync()
{
    // Sync runs only after something was recorded and a team URL is set.
    if (!m_recorder.recordedAny() || location().teamUrl.isEmpty())
        return;
    m_starter(syncProgram(), {QStringLiteral("journal"), QStringLiteral("sync")});
}

QString WindowJournal::syncProgram()
{
    // The sync program is looked up next to the running executable, named "vorlane" with no suffix
    // added.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vorlane");
}

} // namespace vorlane
