/*
 * Reads a commissioning plan from CSV into a CommissionPlan, or into errors in "file:line:column:
 * problem" form. readPlan opens the file and passes its folder to parsePlan. parsePlan picks the
 * delimiter from the header row, splits the text with parseCsv, and maps each header cell to a
 * plan column or a record field. It then checks each data row: the MAC's form and uniqueness, the
 * version's form, and the template and firmware files. Cells of the other columns become
 * Name=value settings. The plan is returned only when no error was found; warnings are kept either
 * way.
 */
#include "PlanReader.h"

#include "config/FileTrust.h"
#include "config/NameMatch.h"
#include "config/RecordFields.h"
#include "firmware/FirmwareChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <variant>

namespace vorlane {
namespace {

// The plan's own columns are matched before the record fields. Whatever spelling the header used,
// the names stored in the plan are the ones written here.
const char *const OwnColumns[] = {PlanColumn::Mac,      PlanColumn::Tag,
                                  PlanColumn::Local,    PlanColumn::Template,
                                  PlanColumn::Firmware, PlanColumn::FirmwareVersion};

// Every name a plan's header may hold, for suggestions.
QStringList knownColumns()
{
    QStringList names;
    for (const char *own : OwnColumns)
        names << QLatin1String(own);
    for (const RecordField &field : recordFields()) {
        const QLatin1String name(field.name);
        // Secret fields are left out of the suggestions. So are MAC, Version and Connect, which
        // never become record-field columns.
        if (!field.secret && name != QLatin1String("MAC") && name != QLatin1String("Version") &&
            name != QLatin1String("Connect"))
            names << name;
    }
    return names;
}

// The column's own name, or the problem with it.
std::variant<QString, QString> columnName(const QString &header)
{
    // Both alternatives are QString, so each return picks its index explicitly: 0 for a column
    // name, 1 for a problem. Own columns are tried first, so a header that folds to one of them
    // never reaches the record fields.
    for (const char *own : OwnColumns) {
        if (sameFoldedName(header, QString::fromLatin1(own)))
            return std::variant<QString, QString>(std::in_place_index<0>, QLatin1String(own));
    }
    if (const RecordField *field = matchRecordField(header)) {
        // A known record field can still be refused: any secret field, and Version and Connect.
        if (field->secret)
            return std::variant<QString, QString>(
                std::in_place_index<1>,
                QStringLiteral("senhas não entram no plano (use --secret ou um Template)"));
        const QLatin1String name(field->name);
        if (name == QLatin1String("Version") || name == QLatin1String("Connect"))
            return std::variant<QString, QString>(std::in_place_index<1>,
                                                  QStringLiteral("o Vorlane define este campo"));
        // The field's own name, not the header's text, becomes the column's name.
        return std::variant<QString, QString>(std::in_place_index<0>, QString(name));
    }
    // The header names nothing known. unknownFieldProblem builds the problem text and gets the
    // full list of known columns for its suggestions.
    return std::variant<QString, QString>(std::in_place_index<1>,
                                          unknownFieldProblem(header, knownColumns()));
}

std::optional<QString> normalizedMac(const QString &text)
{
    // Six pairs of hex digits, each separator ':' or '-' on its own, so mixed forms such as
    // 02-1a:0B-c4:00:ff also pass.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}$"));
    if (!mac.match(text).hasMatch())
        return std::nullopt;
    // Upper case with colons, so 02-1a-0b-c4-00-ff and 02:1A:0B:C4:00:FF count as the same MAC in
    // the duplicate check.
    return text.toUpper().replace(QLatin1Char('-'), QLatin1Char(':'));
}

// The delimiter that the header row uses: ';' when it holds one outside quotes, else ','.
QChar headerDelimiter(const QString &text)
{
    // Quote state is tracked so that a ';' or line break inside a quoted cell is not taken as
    // structure. For example, MAC,"Tag;x" gives ','. The scan ends at the first line end outside
    // quotes.
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(';'))
            return QLatin1Char(';');
    }
    return QLatin1Char(',');
}

} // namespace

QString PlanRow::ipCell() const
{
    // The settings hold "Name=value" texts; mid(3) drops "IP=". The result is empty when the row
    // has no IP setting.
    for (const QString &setting : settings) {
        if (setting.startsWith(QLatin1String("IP=")))
            return setting.mid(3);
    }
    return {};
}

std::optional<QList<CsvRecord>> parseCsv(const QString &input, QChar delimiter, int *badLine)
{
    // A leading byte order mark, as planCsv writes it, is skipped.
    const QStringView text = QStringView(input).startsWith(QChar(0xFEFF))
                                 ? QStringView(input).mid(1)
                                 : QStringView(input);
    QList<CsvRecord> records;
    // A record's line is the line on which its first cell starts. line counts every line break,
    // including those inside quotes, so later records keep their true line numbers.
    CsvRecord record{1, {}};
    QString cell;
    int line = 1;
    bool quoted = false;    // inside a quoted cell
    bool wasQuoted = false; // the cell had quotes, now closed
    bool cellStarted = false;
    // A delimiter or line end always closes a cell, even an empty one: "a;;b" gives three cells,
    // the middle one empty.
    const auto endCell = [&] {
        record.cells << cell;
        cell.clear();
        wasQuoted = false;
        cellStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote stands for one quote: "a""b" gives a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    // This is the closing quote. Any text after it, before a delimiter or line
                    // end, fails the whole parse.
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                // A line break inside quotes stays in the cell but still advances the line count.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == delimiter) {
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR followed by LF counts as a single line end.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endCell();
            records << record;
            // Each line end closes a record. A blank line therefore yields a record with one empty
            // cell.
            record = CsvRecord{++line, {}};
        } else if (c == QLatin1Char('"') && !cellStarted) {
            quoted = true;
            cellStarted = true;
        } else if (wasQuoted) {
            if (badLine)
                *badLine = line;
            return std::nullopt;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // An unclosed quote fails with the line on which its record began.
    if (quoted) {
        if (badLine)
            *badLine = record.line;
        return std::nullopt;
    }
    // A last record with no final line end is kept. Input that ends in a line end adds no empty
    // record after it.
    if (cellStarted || !record.cells.isEmpty())
        endCell(), records << record;
    return records;
}

PlanReading parsePlan(QByteArrayView bytes, const QString &fileName, const QString &folder)
{
    PlanReading reading;
    CommissionPlan plan;
    plan.fileName = fileName;
    // Qt decodes invalid UTF-8 sequences to replacement characters rather than refusing them.
    const QString text = QString::fromUtf8(bytes);
    // Problems are collected rather than returned at once, so a plan with many faults reports them
    // all in one reading.
    const auto problem = [&](int line, const QString &column, const QString &what) {
        reading.errors << QStringLiteral("%1:%2:%3: %4").arg(fileName).arg(line).arg(column, what);
    };
    int badLine = 0;
    // badLine is set only when parseCsv fails.
    const auto records = parseCsv(text, headerDelimiter(text), &badLine);
    if (!records) {
        reading.errors << QStringLiteral("%1:%2: aspas sem fechamento ou texto depois delas")
                              .arg(fileName)
                              .arg(badLine);
        return reading;
    }
    // Empty input, or input holding only a byte order mark, gives no records at all.
    if (records->isEmpty()) {
        reading.errors << QStringLiteral("%1:1: o plano não tem cabeçalho").arg(fileName);
        return reading;
    }
    // The header: a column is named by its header text, or by its number when that is empty.
    const CsvRecord &header = records->constFirst();
    QList<bool> usable;
    for (qsizetype c = 0; c < header.cells.size(); ++c) {
        const QString given = header.cells[c].trimmed();
        // An empty header cell is named by its 1-based position: the third cell becomes "3".
        const QString shown = given.isEmpty() ? QString::number(c + 1) : given;
        QString name;
        if (given.isEmpty()) {
            problem(header.line, shown, QStringLiteral("coluna sem nome"));
        } else {
            const auto resolved = columnName(given);
            // Two header cells that resolve to the same name make the second one a repeated
            // column.
            if (resolved.index() == 1)
                problem(header.line, shown, std::get<1>(resolved));
            else if (plan.columns.contains(std::get<0>(resolved)))
                problem(header.line, shown, QStringLiteral("coluna repetida"));
            else
                name = std::get<0>(resolved);
        }
        // A refused column keeps its header text, or its number, as its name. This keeps
        // plan.columns aligned with the cell positions.
        plan.columns << (name.isEmpty() ? shown : name);
        usable << !name.isEmpty();
    }
    // MAC is the only column that a plan must have.
    if (!plan.columns.contains(QLatin1String(PlanColumn::Mac)))
        problem(header.line, QLatin1String(PlanColumn::Mac), QStringLiteral("falta a coluna MAC"));
    // Any header error stops the read before the data rows, since those cannot be read against a
    // broken header.
    if (!reading.errors.isEmpty())
        return reading;

    // macLines maps each normalized MAC to the first line that used it, for the duplicate message.
    // firmwareChecked makes sure each firmware path is checked only once.
    QHash<QString, int> macLines;
    QSet<QString> firmwareChecked;
    for (qsizetype r = 1; r < records->size(); ++r) {
        const CsvRecord &record = records->at(r);
        // A row whose cells are all blank after trimming is skipped whole, including its MAC
        // check.
        if (std::all_of(record.cells.begin(), record.cells.end(),
                        [](const QString &cell) { return cell.trimmed().isEmpty(); }))
            continue; // a blank line, as spreadsheets leave them
        PlanRow row;
        row.line = record.line;
        // Extra cells are reported once per row, naming the first column past the header: column 4
        // for a three-column header. Their values are never read.
        if (record.cells.size() > plan.columns.size())
            problem(record.line, QString::number(plan.columns.size() + 1),
                    QStringLiteral("células a mais: o cabeçalho tem %1 colunas")
                        .arg(plan.columns.size()));
        for (qsizetype c = 0; c < plan.columns.size(); ++c) {
            const QString &column = plan.columns[c];
            // Missing cells read as empty, so a short row is padded to the header's width.
            const QString value = record.cells.value(c).trimmed();
            row.cells << value;
            const auto is = [&](const char *name) {
                return column == QLatin1String(name);
            };
            // The MAC is checked before the empty-cell skip, so a row with an empty MAC is an
            // error.
            if (is(PlanColumn::Mac)) {
                const auto mac = normalizedMac(value);
                if (!mac) {
                    problem(record.line, column,
                            QStringLiteral("esperado um MAC como 02:1A:0B:C4:00:FF: \"%1\"")
                                .arg(value));
                } else if (macLines.contains(*mac)) {
                    problem(record.line, column,
                            QStringLiteral("MAC repetido (também na linha %1)")
                                .arg(macLines.value(*mac)));
                } else {
                    macLines.insert(*mac, record.line);
                    row.mac = *mac;
                }
            } else if (value.isEmpty()) {
                continue;
            } else if (is(PlanColumn::Tag)) {
                row.tag = value;
            } else if (is(PlanColumn::Local)) {
                row.location = value;
            } else if (is(PlanColumn::FirmwareVersion)) {
                // One to three digits, a dot, then one to three digits: 2.2 and 10.115 pass, while
                // 2 and 2.2.1 do not. A refused version is still stored, but the error withholds
                // the plan.
                static const QRegularExpression version(QStringLiteral("^\\d{1,3}\\.\\d{1,3}$"));
                if (!version.match(value).hasMatch())
                    problem(record.line, column,
                            QStringLiteral("esperada uma versão como 2.2: \"%1\"").arg(value));
                row.firmwareVersion = value;
            } else if (is(PlanColumn::Template)) {
                // Relative paths are taken from the plan's folder, not from the working directory.
                row.templatePath = QDir(folder).absoluteFilePath(value);
                // Each template file is loaded only once, and later rows that name it reuse its
                // contents. A file that failed to load is not stored, so it is loaded again, and
                // reported again, on each row that names it.
                if (plan.templates.contains(row.templatePath))
                    continue;
                const ConfigFileReading file = ConfigFile::load(row.templatePath);
                if (!file.contents) {
                    problem(record.line, column,
                            value + QStringLiteral(": ") + file.error.message());
                    continue;
                }
                reading.warnings << file.warnings;
                plan.templates.insert(row.templatePath, *file.contents);
            } else if (is(PlanColumn::Firmware)) {
                row.firmwarePath = QDir(folder).absoluteFilePath(value);
                // The path is recorded before it is checked, so a bad firmware file is reported
                // only on the first row that names it.
                if (firmwareChecked.contains(row.firmwarePath))
                    continue;
                firmwareChecked.insert(row.firmwarePath);
                QFile file(row.firmwarePath);
                // When the path is not a regular file, open is never tried, and the message says
                // it is not a file. Otherwise the message gives open's own error.
                if (!QFileInfo(row.firmwarePath).isFile() || !file.open(QIODevice::ReadOnly))
                    problem(record.line, column,
                            QStringLiteral("Não foi possível ler %1: %2")
                                .arg(value, file.error() != QFile::NoError
                                                ? file.errorString()
                                                : QStringLiteral("não é um arquivo")));
                else if (file.size() > MaxFirmwareLength)
                    problem(record.line, column, FirmwareText::fileTooLarge(value));
                else
                    reading.warnings << FileTrust::warnings(row.firmwarePath);
            } else {
                // Any other column is a record field. Its value is kept here, unchecked, as
                // "Name=value", the form that ipCell reads.
                row.settings << column + QLatin1Char('=') + value;
            }
        }
        // Rows with problems are kept too, but the plan itself is returned only when no problems
        // were found.
        plan.rows << row;
    }
    if (!reading.errors.isEmpty())
        return reading;
    reading.plan = std::move(plan);
    return reading;
}

PlanReading readPlan(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PlanReading reading;
        reading.errors
            << QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString());
        return reading;
    }
    // The folder is the plan file's own, so Template and Firmware cells are relative to where the
    // plan lies.
    return parsePlan(file.readAll(), path, QFileInfo(path).absolutePath());
}

} // namespace vorlane
