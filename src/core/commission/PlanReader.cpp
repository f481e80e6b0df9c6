/*
 * Reads a commissioning plan, a CSV whose header names its columns and whose other rows each
 * describe one board by its MAC. readPlan opens the file and hands its bytes to parsePlan.
 * parsePlan checks the size, splits the CSV by the header's delimiter, and checks the row count
 * and the UTF-8 encoding. parsePlanRecords then checks control characters and column names and
 * validates every row, reading each named template and opening each firmware file only once.
 * Problems gather as PlanProblem with file, line and column; a plan is returned only when there
 * are no errors, and trust warnings go along with it.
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

// These own columns are matched before any record field, so a header that matches both gets the
// own column.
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
        // Only names that columnName accepts are suggested: secret fields, Version and Connect are
        // refused there, and the record field MAC is left out beside the plan's own columns.
        if (!field.secret && name != QLatin1String("MAC") && name != QLatin1String("Version") &&
            name != QLatin1String("Connect"))
            names << name;
    }
    return names;
}

// The column's own name, or the problem with it.
std::variant<QString, QString> columnName(const QString &header)
{
    for (const char *own : OwnColumns) {
        if (sameFoldedName(header, QString::fromLatin1(own)))
            return std::variant<QString, QString>(std::in_place_index<0>, QLatin1String(own));
    }
    if (const RecordField *field = matchRecordField(header)) {
        if (field->secret)
            return std::variant<QString, QString>(
                std::in_place_index<1>,
                QStringLiteral("senhas não entram no plano (use --secret ou um Template)"));
        const QLatin1String name(field->name);
        if (name == QLatin1String("Version") || name == QLatin1String("Connect"))
            return std::variant<QString, QString>(std::in_place_index<1>,
                                                  QStringLiteral("o Vorlane define este campo"));
        return std::variant<QString, QString>(std::in_place_index<0>, QString(name));
    }
    return std::variant<QString, QString>(std::in_place_index<1>,
                                          unknownFieldProblem(header, knownColumns()));
}

std::optional<QString> normalizedMac(const QString &text)
{
    // Six hex pairs separated by ':' or '-'. The separator is checked per pair, so a mixed form
    // such as "02-1a:0b:c4:00:ff" matches too.
    static const QRegularExpression mac(QStringLiteral("^[0-9A-Fa-f]{2}([:-][0-9A-Fa-f]{2}){5}$"));
    if (!mac.match(text).hasMatch())
        return std::nullopt;
    // "02-1a-0b-c4-00-ff" becomes "02:1A:0B:C4:00:FF", so the same board written two ways is
    // caught as a repeat.
    return text.toUpper().replace(QLatin1Char('-'), QLatin1Char(':'));
}

// The delimiter that the header row uses: ';' when it holds one outside quotes, else ','.
QChar headerDelimiter(const QString &text)
{
    bool quoted = false;
    // Only the first record is looked at, and quotes toggle so that a ';' inside a quoted cell
    // does not count. For example, "MAC;Tag" gives ';', while "\"a;b\",Tag" gives ','.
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

// Where bytes stop being UTF-8, or -1: strict, without overlong forms, surrogates or values
// past U+10FFFF.
qsizetype invalidUtf8At(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char lead = byte(i);
        qsizetype length = 0;
        // Bounding the second byte is what rejects overlong forms, surrogates and values past
        // U+10FFFF, which continuation-bit checks alone would let through.
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After E0, the second byte must be at least A0, because lower values encode something
            // below U+0800 in three bytes. After ED, it must be at most 9F, which keeps out the
            // surrogates D800–DFFF.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // After F0, the second byte must be at least 90 to avoid overlong forms. After F4, it
            // must be at most 8F, so nothing goes past U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Bytes 80–C1 and F5–FF never start a sequence. The returned index is always the lead
            // byte of the bad sequence.
            return i;
        }
        // A sequence cut off by the end of the bytes is reported at its lead byte.
        if (i + length > bytes.size() || byte(i + 1) < low || byte(i + 1) > high)
            return i;
        // The third and fourth bytes must have the form 10xxxxxx.
        for (qsizetype k = 2; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return -1;
}

// C0, DEL and C1.
bool isControl(QChar c)
{
    // Tab (U+0009), newline (U+000A) and U+0085 all count as controls.
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

// The record and cell that hold the text's character at index, and its line.
struct TextPlace
{
    qsizetype record = 0;
    qsizetype cell = 0;
    int line = 1;
};
TextPlace placeOf(const QList<CsvRecord> &records, const QString &text, qsizetype index)
{
    TextPlace place;
    // Records and their cells start at ascending offsets, so the last start at or before index is
    // the cell that holds it.
    for (qsizetype r = 0; r < records.size(); ++r) {
        const QList<qsizetype> &starts = records[r].starts;
        for (qsizetype c = 0; c < starts.size() && starts[c] <= index; ++c) {
            place.record = r;
            place.cell = c;
        }
        // Once a record starts after index, no later record can hold it.
        if (!starts.isEmpty() && starts.constFirst() > index)
            break;
    }
    if (records.isEmpty())
        return place;
    const qsizetype start = records[place.record].starts.value(place.cell);
    // Quoted cells can span lines, so the newlines between the cell's start and index are added to
    // the record's first line.
    place.line = records[place.record].line +
                 int(QStringView(text).mid(start, index - start).count(QLatin1Char('\n')));
    return place;
}

// A column is named by its header text, or by its number when that is empty.
QString shownColumn(const QList<CsvRecord> &records, qsizetype record, qsizetype c)
{
    // Header cells are always named by number, because the header's own text is what is in doubt.
    const QString given = record == 0 ? QString() : records.constFirst().cells.value(c).trimmed();
    return given.isEmpty() ? QString::number(c + 1) : given;
}

// Each of a file's trust warnings, by the file's path.
void addFileWarnings(QList<PlanProblem> &warnings, const QString &path, const QStringList &texts)
{
    for (const QString &text : texts)
        warnings << PlanProblem{{}, 0, {}, {}, path, text};
}

} // namespace

QString PlanProblem::message() const
{
    if (file.isEmpty())
        return text;
    QString place = file;
    if (line > 0) {
        place += QLatin1Char(':') + QString::number(line);
        if (!column.isEmpty())
            place += QLatin1Char(':') + column;
    }
    return place + QStringLiteral(": ") + text;
}

QStringList messages(const QList<PlanProblem> &problems)
{
    QStringList list;
    for (const PlanProblem &problem : problems)
        list << problem.message();
    return list;
}

QString PlanRow::ipCell() const
{
    for (const QString &setting : settings) {
        if (setting.startsWith(QLatin1String("IP=")))
            return setting.mid(3);
    }
    return {};
}

std::optional<QList<CsvRecord>> parseCsv(const QString &input, QChar delimiter, int *badLine)
{
    // A leading BOM is skipped. The cell starts are still kept as indices into input, which is why
    // skipped is added to them.
    const qsizetype skipped = QStringView(input).startsWith(QChar(0xFEFF)) ? 1 : 0;
    const QStringView text = QStringView(input).mid(skipped);
    QList<CsvRecord> records;
    CsvRecord record{1, {}, {}};
    QString cell;
    qsizetype cellStart = skipped;
    int line = 1;
    bool quoted = false;    // inside a quoted cell
    // After a closing quote only a delimiter or a line break may follow: "\"a\"b" and "\"a\" ,b"
    // are both refused.
    bool wasQuoted = false; // the cell had quotes, now closed
    bool cellStarted = false;
    const auto endCell = [&](qsizetype next) {
        record.cells << cell;
        record.starts << cellStart;
        cellStart = skipped + next;
        cell.clear();
        wasQuoted = false;
        cellStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted cell is one literal quote: "\"a\"\"b\"" reads as
                // a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                // Line breaks inside quotes are counted, so later records still report the right
                // line.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == delimiter) {
            endCell(i + 1);
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF counts as one line break; a lone CR or LF also ends the record.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endCell(i + 1);
            records << record;
            record = CsvRecord{++line, {}, {}};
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
    if (quoted) {
        // An unclosed quote is reported at the line where its record began, not at the end of the
        // text.
        if (badLine)
            *badLine = record.line;
        return std::nullopt;
    }
    // A last line without a line break still becomes a record, and "a," ends with an empty cell.
    // Text that ends in a line break adds no empty record, but a blank line in the middle gives a
    // record with one empty cell.
    if (cellStarted || !record.cells.isEmpty())
        endCell(text.size()), records << record;
    return records;
}

PlanReading parsePlan(QByteArrayView bytes, const QString &fileName, const QString &folder,
                      PlanFiles files)
{
    PlanReading reading;
    const auto planProblem = [&](int line, const QString &what) {
        reading.errors << PlanProblem{fileName, line, {}, {}, {}, what};
    };
    // The size is checked before decoding. readPlan reads one byte past the limit, so any larger
    // file arrives here too big.
    if (bytes.size() > MaxPlanBytes) {
        planProblem(0, QStringLiteral("o plano é grande demais: o limite é de %1 MiB")
                           .arg(MaxPlanBytes / (1024 * 1024)));
        return reading;
    }
    // Decoding cannot fail, so the CSV can be split first. The exact place of any bad byte is
    // looked for afterwards.
    const QString text = QString::fromUtf8(bytes);
    int badLine = 0;
    const auto records = parseCsv(text, headerDelimiter(text), &badLine);
    if (!records) {
        planProblem(badLine, QStringLiteral("aspas sem fechamento ou texto depois delas"));
        return reading;
    }
    if (records->isEmpty()) {
        planProblem(1, QStringLiteral("o plano não tem cabeçalho"));
        return reading;
    }
    // The limit counts board rows plus the header. The first record past the limit supplies the
    // line in the message.
    if (records->size() > MaxPlanRows + 1) {
        planProblem(records->at(MaxPlanRows + 1).line,
                    QStringLiteral("o plano tem linhas demais: o limite é de %1 linhas de placas")
                        .arg(MaxPlanRows));
        return reading;
    }
    if (const qsizetype bad = invalidUtf8At(bytes); bad >= 0) {
        // The decoded length of the bytes before the bad one is its index in text, which placeOf
        // turns into a record, cell and line.
        const TextPlace place = placeOf(*records, text, QString::fromUtf8(bytes.first(bad)).size());
        reading.errors << PlanProblem{
            fileName,
            place.line,
            shownColumn(*records, place.record, place.cell),
            {},
            {},
            QStringLiteral("o texto não é UTF-8 a partir daqui: salve o arquivo como UTF-8")};
        return reading;
    }
    return parsePlanRecords(*records, fileName, folder, files);
}

PlanReading parsePlanRecords(const QList<CsvRecord> &records, const QString &fileName,
                             const QString &folder, PlanFiles files)
{
    PlanReading reading;
    CommissionPlan plan;
    plan.fileName = fileName;
    const auto problem = [&](int line, const QString &column, const QString &what) {
        reading.errors << PlanProblem{fileName, line, column, {}, {}, what};
    };
    // Records may come from the window itself as well as from parseCsv, so an empty list is
    // checked here too.
    if (records.isEmpty()) {
        problem(1, {}, QStringLiteral("o plano não tem cabeçalho"));
        return reading;
    }
    const CsvRecord &header = records.constFirst();
    // All records are scanned, the header included, and every cell with a control character is
    // reported before the reading stops. A line break inside a quoted cell is one of them.
    for (qsizetype r = 0; r < records.size(); ++r) {
        const CsvRecord &record = records.at(r);
        for (qsizetype c = 0; c < record.cells.size(); ++c) {
            const QString &cell = record.cells[c];
            const auto control = std::find_if(cell.begin(), cell.end(), isControl);
            if (control == cell.end())
                continue;
            const QStringView before = QStringView(cell).first(control - cell.begin());
            problem(record.line + int(before.count(QLatin1Char('\n'))), shownColumn(records, r, c),
                    QStringLiteral("caractere de controle U+%1 não é aceito no plano")
                        .arg(QString::number(control->unicode(), 16)
                                 .toUpper()
                                 .rightJustified(4, QLatin1Char('0'))));
        }
    }
    if (!reading.errors.isEmpty())
        return reading;

    QList<bool> usable;
    for (qsizetype c = 0; c < header.cells.size(); ++c) {
        const QString given = header.cells[c].trimmed();
        const QString shown = given.isEmpty() ? QString::number(c + 1) : given;
        QString name;
        if (given.isEmpty()) {
            problem(header.line, shown, QStringLiteral("coluna sem nome"));
        } else {
            const auto resolved = columnName(given);
            if (resolved.index() == 1)
                problem(header.line, shown, std::get<1>(resolved));
            else if (plan.columns.contains(std::get<0>(resolved)))
                problem(header.line, shown, QStringLiteral("coluna repetida"));
            else
                name = std::get<0>(resolved);
        }
        // A refused or repeated column keeps its shown text, so that the cells stay in line with
        // the header. Any of these is an error, so rows are never read under it.
        plan.columns << (name.isEmpty() ? shown : name);
        usable << !name.isEmpty();
    }
    if (!plan.columns.contains(QLatin1String(PlanColumn::Mac)))
        problem(header.line, QLatin1String(PlanColumn::Mac), QStringLiteral("falta a coluna MAC"));
    if (!reading.errors.isEmpty())
        return reading;

    // Maps each normalized MAC to the first line that gave it, for the repeat message.
    QHash<QString, int> macLines;
    QSet<QString> firmwareChecked;
    // Each file once: a template read, a firmware file opened.
    const auto readTemplate = [&](int line, const QString &column, const QString &value,
                                  const QString &path) {
        // Only a template that loaded is remembered, so a template that fails is loaded again and
        // reported again for each row that names it.
        if (plan.templates.contains(path))
            return;
        const ConfigFileReading file = ConfigFile::load(path);
        if (!file.contents) {
            problem(line, column, value + QStringLiteral(": ") + file.error.message());
            return;
        }
        addFileWarnings(reading.warnings, path, file.warnings);
        plan.templates.insert(path, *file.contents);
    };
    const auto checkFirmware = [&](int line, const QString &column, const QString &value,
                                   const QString &path) {
        // A firmware path is remembered whether or not it passes, so its problem is reported once,
        // at the first row that names it.
        if (firmwareChecked.contains(path))
            return;
        firmwareChecked.insert(path);
        QFile file(path);
        // When isFile fails the file is never opened, so a missing path or a folder gets the fixed
        // "não é um arquivo". Only the size is checked here; the contents are not read.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            problem(line, column,
                    QStringLiteral("Não foi possível ler %1: %2")
                        .arg(value, file.error() != QFile::NoError
                                        ? file.errorString()
                                        : QStringLiteral("não é um arquivo")));
        else if (file.size() > MaxFirmwareLength)
            problem(line, column, FirmwareText::fileTooLarge(value));
        else
            addFileWarnings(reading.warnings, path, FileTrust::warnings(path));
    };
    for (qsizetype r = 1; r < records.size(); ++r) {
        const CsvRecord &record = records.at(r);
        // Blank rows leave no PlanRow behind.
        if (std::all_of(record.cells.begin(), record.cells.end(),
                        [](const QString &cell) { return cell.trimmed().isEmpty(); }))
            continue; // a blank line, as spreadsheets leave them
        PlanRow row;
        row.line = record.line;
        // Extra cells are named by the first column past the header, for example column 4 when the
        // header has 3.
        if (record.cells.size() > plan.columns.size())
            problem(record.line, QString::number(plan.columns.size() + 1),
                    QStringLiteral("células a mais: o cabeçalho tem %1 colunas")
                        .arg(plan.columns.size()));
        for (qsizetype c = 0; c < plan.columns.size(); ++c) {
            const QString &column = plan.columns[c];
            // A short row reads its missing cells as empty, so it is accepted.
            const QString value = record.cells.value(c).trimmed();
            row.cells << value;
            const auto is = [&](const char *name) {
                return column == QLatin1String(name);
            };
            // The MAC is checked even when empty, so every non-blank row must carry a valid MAC
            // that no other row has.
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
                // One to three digits on each side, as in "2.2" or "10.15". The value is stored
                // even when wrong, because the error already keeps the plan from being returned.
                static const QRegularExpression version(QStringLiteral("^\\d{1,3}\\.\\d{1,3}$"));
                if (!version.match(value).hasMatch())
                    problem(record.line, column,
                            QStringLiteral("esperada uma versão como 2.2: \"%1\"").arg(value));
                row.firmwareVersion = value;
            } else if (is(PlanColumn::Template) || is(PlanColumn::Firmware)) {
                // The files mode decides whether the cell must stay inside folder. A refused file
                // is neither read nor stored.
                const PlanFile named = planFile(folder, value, files);
                if (!named.problem.isEmpty()) {
                    problem(record.line, column, value + QStringLiteral(": ") + named.problem);
                    continue;
                }
                (is(PlanColumn::Template) ? row.templatePath : row.firmwarePath) = named.path;
                if (is(PlanColumn::Firmware))
                    checkFirmware(record.line, column, value, named.path);
                else
                    readTemplate(record.line, column, value, named.path);
            } else {
                row.settings << column + QLatin1Char('=') + value;
            }
        }
        plan.rows << row;
    }
    // Rows were gathered even with errors, but the plan is handed out only when there were none.
    if (!reading.errors.isEmpty())
        return reading;
    reading.plan = std::move(plan);
    return reading;
}

PlanReading readPlan(const QString &path)
{
    QFile file(path);
    // The error carries only the path, with no line, so message() gives "path: text".
    if (!file.open(QIODevice::ReadOnly)) {
        PlanReading reading;
        reading.errors << PlanProblem{
            {}, 0,    {},
            {}, path, QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString())};
        return reading;
    }
    PlanReading reading =
        parsePlan(file.read(MaxPlanBytes + 1), path, QFileInfo(path).absolutePath());
    QList<PlanProblem> warnings;
    addFileWarnings(warnings, path, FileTrust::warnings(path));
    // The plan file's own trust warnings go first, ahead of those of its templates and firmware
    // files.
    reading.warnings = warnings + reading.warnings;
    return reading;
}

} // namespace vorlane
