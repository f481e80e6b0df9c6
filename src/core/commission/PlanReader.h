#pragma once

#include "CommissionPlan.h"
#include "PlanFiles.h"

#include <QByteArrayView>
#include <optional>

namespace vorlane {

// The names of the plan's own columns, besides the fields that --set accepts.
namespace PlanColumn {
inline constexpr char Mac[] = "MAC";
inline constexpr char Tag[] = "Tag";
inline constexpr char Local[] = "Local";
inline constexpr char Template[] = "Template";
inline constexpr char Firmware[] = "Firmware";
inline constexpr char FirmwareVersion[] = "FirmwareVersion";
} // namespace PlanColumn

// A problem of a plan or a warning about it, by its place: each front end places it from
// these values (a row by its line or MAC, a cell by its column, a row's file by its path).
struct PlanProblem
{
    QString file;   // the plan as messages name it; empty for a warning about another file
    int line = 0;   // 0: of the plan as a whole
    QString column; // as the header names it; empty: of the whole line
    QString mac;    // the board of the row it is in, when known
    QString path;   // the file it is about, when one
    QString text;   // what is wrong, without its place

    // "FILE:LINE:COLUMN: text", as far as it is placed.
    QString message() const;
};
// Their messages, in order.
QStringList messages(const QList<PlanProblem> &problems);

struct PlanReading
{
    std::optional<CommissionPlan> plan;
    // When plan is empty: every problem found.
    QList<PlanProblem> errors;
    // Why others could have changed the plan, a template or a firmware file (FileTrust),
    // each with the file's path.
    QList<PlanProblem> warnings;
};

// Splits CSV text into rows of cells (RFC 4180: quoted cells with doubled quotes and line
// ends inside, CRLF or LF) with the delimiter given, each row with the line it starts on.
// A byte-order mark at the start is skipped. nullopt (with the line) on a quote that is not
// closed or text after a closing quote.
struct CsvRecord
{
    int line = 0;
    QStringList cells;
    QList<qsizetype> starts; // where each cell starts in the text
};
std::optional<QList<CsvRecord>> parseCsv(const QString &text, QChar delimiter, int *badLine);

// The largest plan read: more than a technician's spreadsheet ever holds.
inline constexpr qsizetype MaxPlanBytes = 10 * 1024 * 1024;
inline constexpr qsizetype MaxPlanRows = 100000;

// Reads a plan from text: UTF-8 without control characters, ';' or ',' as the header row
// shows, MAC required, the other columns known, every cell checked that can be checked
// without a board. Template and Firmware paths are taken relative to folder, as files
// allows; each template is read, each firmware file opened.
PlanReading parsePlan(QByteArrayView bytes, const QString &fileName, const QString &folder,
                      PlanFiles files = PlanFiles::InsideFolder);
// The same from rows of cells already split, the header first (the commissioning window's
// table): every check after the text's own.
PlanReading parsePlanRecords(const QList<CsvRecord> &records, const QString &fileName,
                             const QString &folder, PlanFiles files = PlanFiles::AsChosen);
// The same from a file, whose own trust is warned of; one that cannot be read is an error.
PlanReading readPlan(const QString &path);

} // namespace vorlane
