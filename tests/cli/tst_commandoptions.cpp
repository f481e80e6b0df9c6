// An option that several commands take reads the same in each command's --help.

#include "cli/Command.h"
#include "cli/VorlaneCli.h"

#include <QRegularExpression>
#include <QTest>

using namespace vorlane::cli;
using namespace Qt::StringLiterals;

namespace {

// Each option's help text in the "Opções:" part of a command's help, by its long name. The
// parser wraps the text at a column that depends on the longest name, so blanks are dropped.
QHash<QString, QString> optionTexts(const QString &help)
{
    QHash<QString, QString> texts;
    // An entry line is two spaces, names such as "-j, --json" with an optional "<value>", then at
    // least two blanks and the start of its text.
    static const QRegularExpression entry(u"^  (-\\S+(?:, -\\S+)*(?: <[^>]+>)?)\\s{2,}(.*)$"_s);
    static const QRegularExpression longName(u"--([\\w-]+)"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    QString current;
    bool inOptions = false;
    for (const QString &line : help.split(u'\n')) {
        if (line == u"Opções:"_s) {
            inOptions = true;
            continue;
        }
        if (!inOptions)
            continue;
        // A line with no leading blank ends the section, unless it is empty; blank lines inside
        // the section are skipped.
        if (!line.startsWith(u' ')) {
            if (!line.trimmed().isEmpty())
                break; // "Argumentos:"
            continue;
        }
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch()) {
            // The long name without its dashes becomes the key, and later wrapped lines are added
            // to it.
            current = longName.match(match.captured(1)).captured(1);
            texts[current] = match.captured(2);
        } else if (!current.isEmpty()) {
            // Wrapped lines are joined with their indent, and that indent is removed below along
            // with every other blank.
            texts[current] += line;
        }
    }
    // With every blank removed, two texts match whatever column the parser wrapped them at.
    for (QString &text : texts)
        text.remove(blanks);
    return texts;
}

} // namespace

class TestCommandOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameTextEverywhere_data();
    void sameTextEverywhere();
};

void TestCommandOptions::sameTextEverywhere_data()
{
    QTest::addColumn<QString>("option");
    for (const char *name : {"allow-duplicate-ip", "dry-run", "json", "wait", "direct", "secret",
                             "ip-from", "with-secrets"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each command whose help lists the option is compared with the first such command in
// vorlaneCommands.
void TestCommandOptions::sameTextEverywhere()
{
    QFETCH(QString, option);
    QStringList takers;
    QString first;
    for (const auto &command : vorlaneCommands()) {
        const QHash<QString, QString> texts = optionTexts(command->helpText());
        if (!texts.contains(option))
            continue;
        // An option with an empty text fails even if every command agrees.
        QVERIFY2(!texts.value(option).isEmpty(), qPrintable(command->name()));
        if (takers.isEmpty())
            first = texts.value(option);
        else
            QVERIFY2(texts.value(option) == first,
                     qPrintable(u"--%1 in %2 reads otherwise than in %3"_s.arg(
                         option, command->name(), takers.constFirst())));
        takers << command->name();
    }
    // An option taken by fewer than two commands fails too, since that leaves nothing to compare;
    // the message lists the commands that take it.
    QVERIFY2(takers.size() >= 2, qPrintable(takers.join(u", ")));
}

QTEST_GUILESS_MAIN(TestCommandOptions)
#include "tst_commandoptions.moc"
