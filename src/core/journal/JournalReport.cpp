/*
 * Turns journal entries into text and export formats. The text helpers word an entry's operation,
 * outcome, time and user for tables and lines. detailLines() joins the field changes from
 * JournalEntry::changes() with a firmware summary, and toCsv() puts those lines in one cell per
 * entry. toJson() gives each change as a structured value instead.
 */
#include "JournalReport.h"

#include "protocol/CsvText.h"

#include <QJsonArray>
#include <QLocale>

namespace vorlane::JournalReport {
QString operationText(const QString &operation)
{
    if (operation == JournalEntry::Write)
        return QStringLiteral("Gravação");
    if (operation == JournalEntry::Firmware)
        return QStringLiteral("Firmware");
    if (operation == JournalEntry::Restore)
        return QStringLiteral("Restauração");
    if (operation == JournalEntry::Observed)
        return QStringLiteral("Observação");
    // An unknown operation is shown as stored.
    return operation;
}

QString resultText(const JournalEntry &entry)
{
    // An unfinished entry's outcome is empty, so a fixed text stands in for it.
    if (!entry.finished)
        return QStringLiteral("Inacabada (o pedido saiu e o resultado não veio)");
    return entry.outcome;
}

QString localTimeText(const JournalEntry &entry)
{
    // Stored in UTC and shown in the computer's zone; for example, 12:00 UTC shows as 09:00 at
    // UTC−3.
    return entry.timeUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString userText(const JournalEntry &entry)
{
    return entry.userName + QLatin1Char('@') + entry.hostName;
}

QStringList detailLines(const JournalEntry &entry)
{
    QStringList lines;
    // Each call reparses both stored records through changes().
    for (const FieldChange &change : entry.changes())
        lines << change.text();
    // For an upload, which sends no record, changes() is empty and this is the only line.
    if (entry.firmware)
        lines << QStringLiteral("Firmware: %1 (%2 bytes, SHA-256 %3)")
                     .arg(entry.firmware->name)
                     .arg(entry.firmware->size)
                     .arg(entry.firmware->sha256);
    return lines;
}

QJsonObject toJson(const JournalEntry &entry)
{
    QJsonArray changes;
    for (const FieldChange &change : entry.changes())
        changes.append(change.toJson());
    // Null rather than absent, so the key is always in the object.
    QJsonValue firmware = QJsonValue::Null;
    if (entry.firmware)
        firmware = QJsonObject{{QStringLiteral("name"), entry.firmware->name},
                               {QStringLiteral("size"), entry.firmware->size},
                               {QStringLiteral("sha256"), entry.firmware->sha256}};
    // Time is in UTC with milliseconds. The outcome is null while unfinished, never an empty
    // string.
    return {{QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("time"), entry.timeUtc.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("operation"), entry.operation},
            {QStringLiteral("MAC"), entry.boardMac},
            {QStringLiteral("Tag"), entry.tag},
            {QStringLiteral("Local"), entry.location},
            {QStringLiteral("user"), entry.userName},
            {QStringLiteral("host"), entry.hostName},
            {QStringLiteral("program"), entry.program},
            {QStringLiteral("programVersion"), entry.programVersion},
            {QStringLiteral("adapter"), entry.adapter},
            {QStringLiteral("outcome"),
             entry.finished ? QJsonValue(entry.outcome) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("finished"), entry.finished},
            {QStringLiteral("verified"), entry.verified},
            {QStringLiteral("changes"), changes},
            {QStringLiteral("firmware"), firmware}};
}

QByteArray toCsv(const QList<JournalEntry> &entries)
{
    QList<QStringList> rows;
    for (const JournalEntry &entry : entries) {
        // Unlike toJson(), the time has no milliseconds, and the outcome is the raw text, which is
        // empty while unfinished.
        rows << QStringList{entry.timeUtc.toUTC().toString(Qt::ISODate),
                            entry.operation,
                            entry.boardMac,
                            entry.userName,
                            entry.hostName,
                            entry.program + QLatin1Char(' ') + entry.programVersion,
                            entry.outcome,
                            entry.finished ? QStringLiteral("sim") : QStringLiteral("não"),
                            entry.verified ? QStringLiteral("sim") : QStringLiteral("não"),
                            detailLines(entry).join(QLatin1Char('\n')),
                            entry.id.toString(QUuid::WithoutBraces)};
    }
    // The header splits into eleven names that match the eleven values of each row, in the same
    // order, so a new column must be added to both.
    return csvDocument(QStringLiteral("Hora;Operação;MAC;Usuário;Computador;Programa;Resultado;"
                                      "Concluída;Verificada;Alterações;Id")
                           .split(QLatin1Char(';')),
                       rows, CsvFields::Report);
}

} // namespace vorlane::JournalReport
