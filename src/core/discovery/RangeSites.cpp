/*
 * Reads and writes a plain text file of named address-range sites while keeping every line of it,
 * so that saving writes comments and untouched lines back as they were. load() fills m_lines with
 * the raw lines, m_sites with the parsed sites and m_siteLines with the index in m_lines of each
 * site's line. add() then rewrites that line in place or appends a new one, and save() writes
 * m_lines back whole. The three lists must stay in step: m_sites[i] lives on line m_siteLines[i].
 * Every failure goes through fail(), which keeps the message for error().
 */
#include "RangeSites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace vorlane {
namespace {

// Becomes the first two lines only when a site is added while m_lines is empty, that is after a
// missing or empty file.
const QString Header =
    QStringLiteral("# Sites da procura em faixa do vorlane: um por linha, o nome e as suas faixas\n"
                   "# (192.168.0.0/24 ou 192.168.0.1-192.168.0.50) separados por espaços.");

bool isSiteName(const QString &name)
{
    // A letter or digit, then up to 63 more letters, digits, ".", "_" or "-", so 1 to 64
    // characters in all: "planta-2" passes, "-x" and "" fail, and accented letters never match.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$"));
    return allowed.match(name).hasMatch();
}

QString badName(const QString &name)
{
    return QStringLiteral("nome de site inválido (até 64 letras sem acento, algarismos, \".\", "
                          "\"_\" e \"-\", começando por letra ou algarismo): \"%1\"")
        .arg(name);
}

} // namespace

QString RangeSites::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vorlane/sites.txt");
}

RangeSites::RangeSites(QString path)
    : m_path(std::move(path))
{}

// Returns false so that callers can write "return fail(...)"; only load() clears the message
// again.
bool RangeSites::fail(const QString &message)
{
    m_error = message;
    return false;
}

// Stops at the first text that parseAddressRange refuses and copies its refusal into *error when
// error is given; an empty list of texts gives an empty list of ranges, not nullopt.
std::optional<QList<AddressRange>> RangeSites::parseRanges(const QStringList &texts, QString *error)
{
    QList<AddressRange> ranges;
    for (const QString &text : texts) {
        const auto parsed = parseAddressRange(text);
        if (const QString *refusal = std::get_if<QString>(&parsed)) {
            if (error)
                *error = *refusal;
            return std::nullopt;
        }
        ranges << std::get<AddressRange>(parsed);
    }
    return ranges;
}

bool RangeSites::load()
{
    m_lines.clear();
    m_sites.clear();
    m_siteLines.clear();
    m_error.clear();
    QFile file(m_path);
    // A missing file is no site and no error; m_lines stays empty, so the next add() starts the
    // file with Header.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    // A file written by save() ends in "\n", which leaves an empty last element; dropping it keeps
    // a load and save round trip from adding a blank line each time.
    m_lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast();
    // i indexes m_lines, comments included, and i + 1 is the line number in the messages.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString line = m_lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The line is trimmed and not empty, so the first word is never empty; the remaining words
        // are kept as typed.
        QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QString name = words.takeFirst();
        QString refusal;
        if (!isSiteName(name))
            refusal = badName(name);
        else if (words.isEmpty())
            refusal = QStringLiteral("o site \"%1\" não tem faixa").arg(name);
        else
            parseRanges(words, &refusal);
        // On a bad line, the sites of the lines before it stay in sites().
        if (!refusal.isEmpty())
            return fail(QStringLiteral("%1, linha %2: %3").arg(m_path).arg(i + 1).arg(refusal));
        // A name given twice: the later line counts, as after an edit by hand.
        if (const auto known = std::find_if(m_sites.begin(), m_sites.end(),
                                            [&](const RangeSite &s) { return s.name == name; });
            known != m_sites.end()) {
            // The site keeps its place in sites() but now points at the later line, so add()
            // rewrites that one; the earlier line stays in the file as it was.
            known->ranges = words;
            m_siteLines[known - m_sites.begin()] = i;
            continue;
        }
        m_sites.append({name, words});
        m_siteLines.append(i);
    }
    return true;
}

std::optional<RangeSite> RangeSites::find(const QString &name) const
{
    for (const RangeSite &site : m_sites) {
        if (site.name == name)
            return site;
    }
    return std::nullopt;
}

// Everything is checked before anything changes, so a refusal leaves the lines and the sites
// untouched.
bool RangeSites::add(const RangeSite &site)
{
    if (!isSiteName(site.name))
        return fail(badName(site.name));
    if (site.ranges.isEmpty())
        return fail(QStringLiteral("o site \"%1\" não tem faixa").arg(site.name));
    QString refusal;
    if (!parseRanges(site.ranges, &refusal))
        return fail(refusal);
    // The rebuilt line joins the name and ranges with single spaces, so a replaced line loses its
    // original spacing.
    const QString line = site.name + QLatin1Char(' ') + site.ranges.join(QLatin1Char(' '));
    for (qsizetype i = 0; i < m_sites.size(); ++i) {
        if (m_sites[i].name == site.name) {
            m_sites[i] = site;
            m_lines[m_siteLines[i]] = line;
            return true;
        }
    }
    if (m_lines.isEmpty())
        m_lines = Header.split(QLatin1Char('\n'));
    m_sites.append(site);
    // The new line's index is the size of m_lines before the append.
    m_siteLines.append(m_lines.size());
    m_lines.append(line);
    return true;
}

bool RangeSites::save()
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return fail(QStringLiteral("%1: a pasta não pôde ser criada").arg(m_path));
    // QSaveFile writes to a temporary file and replaces the old one only on commit(), so a failed
    // write leaves the previous file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    // Every line ends in "\n", the last one too, which load() expects.
    file.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        return fail(QStringLiteral("%1: %2").arg(m_path, file.errorString()));
    return true;
}

} // namespace vorlane
