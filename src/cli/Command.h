#pragma once

#include "BoardLink.h"
#include "BoardSelector.h"
#include "CommandOptions.h"
#include "ExitStatus.h"
#include "VerifiedWrite.h"
#include "journal/JournalLocation.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vorlane::cli {

class CliJournal;

// One subcommand of vorlane: its options, its help and its run. The base class parses the
// arguments, answers --help, and carries what every command reports the same way: errors on
// standard error, and with --json one object on standard output.
class Command
{
public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    // "show BOARD [--json] [--with-secrets]"
    virtual QString synopsis() const = 0;
    // One line for the list of commands.
    virtual QString summary() const = 0;

    // Parses arguments (without the program and command names) and runs the command.
    int execute(const QStringList &arguments);
    QString helpText();
    // The run's journal of changes; without one, the command journals nothing.
    void setJournal(CliJournal *journal) { m_journal = journal; }

protected:
    // The command's own options and positional arguments.
    virtual void addOptions(QCommandLineParser &parser) = 0;
    // A longer description for --help, after the synopsis.
    virtual QString description() const = 0;
    virtual int run(const QCommandLineParser &parser) = 0;

    // Reports a failure: the message on standard error, and with --json the object
    // {"command", "status", "error"} on standard output. Returns status.
    int fail(int status, const QString &message);
    // Local UDP port 5001 is held by another program: reported, PortBusy.
    int portBusy();
    // A BOARD that is neither a MAC nor an address: reported, BadUsage.
    int notABoard(const QString &text);
    // A BOARD that the search of waitMs did not find, or an IP that more than one board
    // reports: reported, BoardNotFound. A board that was not found may answer late.
    int boardNotFound(const BoardLookup &lookup, int waitMs);
    bool jsonOutput() const { return m_json; }
    CliJournal *journal() const { return m_journal; }
    // Where the run keeps its journal (--no-journal, VORLANE_JOURNAL, XDG_DATA_HOME).
    JournalLocation journalLocation() const;
    void setJsonOutput(bool on) { m_json = on; }

    // Each --secret names a password field that no other setting names (named: the fields
    // named so far; the passwords are added). False after reporting the first that does not.
    bool checkSecretNames(const QStringList &secrets, QStringList &named);
    // One line of standard input per --secret, in their order: "FIELD=value" each. nullopt
    // after reporting that the input ended first.
    std::optional<QStringList> readSecrets(const QStringList &secrets);
    // --ip-from, when given: a dotted IPv4 address. Fails (BadUsage) on anything else.
    std::optional<std::optional<QHostAddress>> ipFrom(const QCommandLineParser &parser);

    // --direct IP, when given: a dotted IPv4 address. Fails (BadUsage) on anything else.
    std::optional<std::optional<QString>> directAddress(const QCommandLineParser &parser);
    // --wait MS, or the window's 1000 ms.
    std::optional<int> waitMs(const QCommandLineParser &parser);

    // --direct and --wait, both checked (each failure reported, BadUsage).
    std::optional<SearchOptions> searchOptions(const QCommandLineParser &parser);

    // searchOptions, then --range, --site, --broadcast, --connections and --connect-timeout:
    // the ranges typed and those of the sites named, each checked, and the sweep's settings;
    // every refusal reported (BadUsage), the first of each option.
    std::optional<SearchOptions> searchOptionsWithRanges(const QCommandLineParser &parser);
    // The same ranges and settings added to options, for a command without --direct.
    std::optional<SearchOptions> withRanges(const QCommandLineParser &parser,
                                            SearchOptions options);
    // One BOARD argument, or notABoard reported.
    std::optional<BoardSelector> parseBoard(const QString &text);

    // The search that every command that finds boards runs: binds port 5001 alone, sends FIND
    // (by broadcast through every adapter, or over the direct link) and collects the replies
    // for the wait, or until enough() holds. With ranges, the sweep of them instead, its
    // progress on a terminal, and port 5001 only for the broadcast with them. nullopt after
    // reporting why nothing was searched (the port is held, the request did not go out), with
    // status set.
    std::optional<BoardLink::Search> searchBoards(BoardLink &link, const SearchOptions &options,
                                                  int &status,
                                                  const BoardLink::Enough &enough = {});
    // Binds port 5001, searches and picks the one board that selector names. On failure it
    // reports and sets status. With everyBoard, the search waits the whole time for every
    // board to answer, and everyBoard receives them all.
    std::optional<BoardConfig> locateBoard(BoardLink &link, const BoardSelector &selector,
                                           const SearchOptions &options, int &status,
                                           QList<BoardConfig> *everyBoard = nullptr);
    // locateBoard for a command that sends the board a record or a stream: the search waits
    // the whole time, so that every board that answers with the MAC is known, and a MAC
    // that more than one board answers with is refused (sharedMac) before anything is sent;
    // so is a board found by a range whose IP another board reports (sharedIp), since its
    // requests go to an address.
    std::optional<BoardConfig> locateBoardToChange(BoardLink &link, const BoardSelector &selector,
                                                   const SearchOptions &options, int &status,
                                                   QList<BoardConfig> *everyBoard = nullptr);
    // More than one board answered with this board's MAC: reported, BoardNotFound. Success
    // when it is the only one.
    int sharedMac(BoardLink &link, const BoardConfig &board);
    // Another board found reports this board's IP: reported, BoardNotFound. Success when it
    // is the only one.
    int sharedIp(BoardLink &link, const BoardConfig &board);
    // The same after parsing the BOARD text, --direct and --wait, in that order.
    std::optional<BoardConfig> locateBoard(BoardLink &link, const QString &board,
                                           const QCommandLineParser &parser, int &status);

    // A record that would give the board an IP that another board found reports: reported,
    // BadUsage. Success otherwise (found: every board that answered, or none).
    int refuseTakenAddress(const BoardConfig &sent, const BoardConfig &board,
                           const QList<BoardConfig> &found);
    // Writes the request's record (runVerifiedWrite) and reports it: the outcome on standard
    // output, or the failure on standard error; with --json the object {"command", "status",
    // "MAC", "outcome"}, "verified" when it verifies, and fields. Returns the exit status.
    int writeRecord(BoardLink &link, const WriteRequest &request, QJsonObject fields = {});

private:
    bool m_json = false;
    CliJournal *m_journal = nullptr;
};

} // namespace vorlane::cli
