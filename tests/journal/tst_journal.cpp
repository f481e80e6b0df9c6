// The local journal: where it lives, what an entry keeps (never a password), intents and
// their completion, one transaction per step, the file's protection, and the journals that
// cannot be used.

#include "journal/JournalLocation.h"
#include "journal/JournalRecorder.h"
#include "journal/LocalJournal.h"
#include "journal/SqlTransaction.h"
#include "journal/TeamJournal.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using F = BoardConfig::Field;

namespace {

BoardConfig board(int port, const QByteArray &tcpPass = "s3cr3tA")
{
    BoardConfig record;
    record.setMac({0x02, 0x1A, 0x0B, 0xC4, 0x00, 0xFF});
    record.setAddress(F::IP, {10, 77, 0, 11});
    record.setU16(F::Port, static_cast<std::uint16_t>(port));
    record.setByte(F::Version, 2);
    record.setByte(F::Version + 1, 1);
    record.setTextBytes(F::TCPPass, BoardConfig::TCPPassWidth, tcpPass);
    record.setTextBytes(F::PPPoEPass, BoardConfig::PPPoEPassWidth, "pppoeSenhaX");
    return record;
}

JournalEntry writeEntry(int portBefore, int portAfter)
{
    JournalEntry entry = JournalEntry::create(JournalEntry::Write);
    entry.setRecords(board(portBefore), board(portAfter, "n0vaSnh"));
    entry.adapter = QStringLiteral("lab0 (10.77.0.1)");
    return entry;
}

#ifndef Q_OS_WIN
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 07777;
    return info.st_mode & 07777;
}
#endif

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class JournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void location_data();
    void location();
    void intentThenOutcome();
    void manyIntentsInOneTransaction();
    void neverAPassword();
    void changes();
    void protectedFileInWalMode();
    void twoProgramsAtOnce();
    void unusable_data();
    void unusable();
    void recorderTellsOnce();
    void syncBookkeeping();
    void olderJournalGetsOutcomeCodes();
    void latestChange_data();
    void latestChange();
    void failedCommitRollsBack();
    void teamAddress_data();
    void teamAddress();
    void teamAddressShownWithoutPassword_data();
    void teamAddressShownWithoutPassword();
};

void JournalTest::location_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("path");
#ifdef Q_OS_WIN
    // Windows keeps it in the profile's local part, whatever XDG_DATA_HOME says.
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) +
                          QStringLiteral("/vorlane/journal.sqlite");
    QVERIFY(QDir::isAbsolutePath(local));
    QTest::newRow("default") << QByteArray() << QByteArray() << true << local;
    QTest::newRow("xdg") << QByteArray() << QByteArray("/srv/data") << true << local;
    QTest::newRow("relative xdg ignored") << QByteArray() << QByteArray("data") << true << local;
#else
    const QString home = QDir::homePath();
    QTest::newRow("default") << QByteArray() << QByteArray() << true
                             << home + QStringLiteral("/.local/share/vorlane/journal.sqlite");
    QTest::newRow("xdg") << QByteArray() << QByteArray("/srv/data") << true
                         << QStringLiteral("/srv/data/vorlane/journal.sqlite");
    QTest::newRow("relative xdg ignored")
        << QByteArray() << QByteArray("data") << true
        << home + QStringLiteral("/.local/share/vorlane/journal.sqlite");
#endif
    QTest::newRow("path") << QByteArray("/tmp/j.sqlite") << QByteArray("/srv/data") << true
                          << QStringLiteral("/tmp/j.sqlite");
    QTest::newRow("off") << QByteArray("off") << QByteArray("/srv/data") << false << QString();
}

void JournalTest::location()
{
    QFETCH(QByteArray, journal);
    QFETCH(QByteArray, dataHome);
    const QByteArray savedJournal = qgetenv("VORLANE_JOURNAL");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("VORLANE_JOURNAL", journal);
    set("XDG_DATA_HOME", dataHome);
    const JournalLocation location = JournalLocation::fromEnvironment();
    set("VORLANE_JOURNAL", savedJournal);
    set("XDG_DATA_HOME", savedHome);
    QTEST(location.enabled, "enabled");
    if (location.enabled)
        QTEST(location.path, "path");
}

void JournalTest::intentThenOutcome()
{
    QTemporaryDir dir;
    LocalJournal journal(dir.filePath(QStringLiteral("j.sqlite")));
    const JournalEntry first = writeEntry(1001, 2001);
    const JournalEntry second = writeEntry(2001, 3001);
    QVERIFY2(journal.recordIntent(first), qPrintable(journal.errorText()));
    QVERIFY(journal.recordIntent(second));

    auto list = journal.entries({});
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    QCOMPARE(list->at(0).id, second.id); // newest first
    QVERIFY(!list->at(0).finished);
    QVERIFY(list->at(0).outcome.isEmpty());
    QCOMPARE(list->at(0).boardMac, QStringLiteral("02:1A:0B:C4:00:FF"));
    QCOMPARE(list->at(0).adapter, second.adapter);
    QCOMPARE(list->at(0).timeUtc, second.timeUtc);
    QCOMPARE(list->at(0).userName, second.userName);

    QVERIFY(journal.complete(first.id, {QStringLiteral("Gravação completa"), true, {}}));
    // An entry completes once.
    QVERIFY(!journal.complete(first.id, {QStringLiteral("Falha ao gravar"), false, {}}));
    QVERIFY(journal.discard(second.id));
    list = journal.entries({});
    QCOMPARE(list->size(), 1);
    QVERIFY(list->at(0).finished);
    QVERIFY(list->at(0).verified);
    QCOMPARE(list->at(0).outcome, QStringLiteral("Gravação completa"));
    // A completed entry is not discarded.
    QVERIFY(journal.discard(first.id));
    QCOMPARE(journal.entries({QStringLiteral("02:1A:0B:C4:00:FF"), {}, {}})->size(), 1);
    QCOMPARE(journal.entries({QStringLiteral("02:00:00:00:00:01"), {}, {}})->size(), 0);
    QCOMPARE(journal.entries({{}, QDateTime::currentDateTimeUtc().addSecs(60), {}})->size(), 0);

    // Firmware details arrive with the outcome when the file was chosen after the intent.
    JournalEntry upload = JournalEntry::create(JournalEntry::Firmware);
    upload.setRecordBefore(board(1));
    QVERIFY(journal.recordIntent(upload));
    QVERIFY(journal.complete(
        upload.id, {QStringLiteral("Carregamento de firmware completo"), false,
                    JournalFirmware{QStringLiteral("fw.bin"), 3000, QStringLiteral("ab12")}}));
    const auto stored = journal.entries({{}, {}, upload.id});
    QCOMPARE(stored->size(), 1);
    QVERIFY(stored->at(0).firmware);
    QCOMPARE(stored->at(0).firmware->size, 3000);
    QCOMPARE(stored->at(0).firmware->name, QStringLiteral("fw.bin"));
    QVERIFY(stored->at(0).recordSent.isEmpty());
}

void JournalTest::manyIntentsInOneTransaction()
{
    QTemporaryDir dir;
    LocalJournal journal(dir.filePath(QStringLiteral("j.sqlite")));
    QList<JournalEntry> batch;
    for (int i = 0; i < 50; ++i)
        batch << writeEntry(i, i + 1);
    QVERIFY(journal.recordIntents(batch));
    QCOMPARE(journal.entries({})->size(), 50);
    // One bad entry (an id already stored) and none of the batch is stored.
    QList<JournalEntry> bad{writeEntry(1, 2), writeEntry(3, 4), batch.at(7)};
    QVERIFY(!journal.recordIntents(bad));
    QVERIFY(!journal.errorText().isEmpty());
    QCOMPARE(journal.entries({})->size(), 50);
}

void JournalTest::neverAPassword()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    {
        LocalJournal journal(path);
        const JournalEntry entry = writeEntry(1001, 2001);
        QVERIFY(!entry.recordBefore.contains(QStringLiteral("TCPPass")));
        QVERIFY(!entry.recordSent.contains(QStringLiteral("PPPoEPass")));
        QVERIFY(journal.recordIntent(entry));
        QVERIFY(journal.complete(entry.id, {QStringLiteral("Gravação completa"), false, {}}));
        const auto back = journal.entries({})->at(0);
        QCOMPARE(back.secretsChanged, QStringList{QStringLiteral("TCPPass")});
        // The stored record gives back every field but the passwords.
        const auto file = back.fileBefore();
        QVERIFY(file);
        QVERIFY(!file->hasTcpPass && !file->hasPppoePass);
        QCOMPARE(file->record.u16(F::Port), 1001);
        QCOMPARE(file->record.textBytes(F::TCPPass, BoardConfig::TCPPassWidth), QByteArray());
    }
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
        const QByteArray bytes = fileBytes(dir.filePath(name));
        QVERIFY2(!bytes.contains("s3cr3tA") && !bytes.contains("n0vaSnh") &&
                     !bytes.contains("pppoeSenhaX"),
                 qPrintable(name));
    }
}

void JournalTest::changes()
{
    const JournalEntry entry = writeEntry(1001, 2001);
    const QList<FieldChange> list = entry.changes();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).text(), QStringLiteral("Port: 1001 → 2001"));
    QCOMPARE(list.at(0).toJson().value(QStringLiteral("before")).toInt(), 1001);
    QCOMPARE(list.at(1).text(), QStringLiteral("TCPPass: (alterada)"));
    QVERIFY(list.at(1).toJson().value(QStringLiteral("before")).isNull());
    // An upload changes no field.
    JournalEntry upload = JournalEntry::create(JournalEntry::Firmware);
    upload.setRecordBefore(board(1));
    QVERIFY(upload.changes().isEmpty());
}

void JournalTest::protectedFileInWalMode()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX modes: on Windows the journal's folder gets an access list instead");
#else
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data/vorlane"));
    const QString path = folder + QStringLiteral("/journal.sqlite");
    const mode_t umask = ::umask(0);
    LocalJournal journal(path);
    const bool opened = journal.open();
    ::umask(umask);
    QVERIFY2(opened, qPrintable(journal.errorText()));
    QVERIFY(journal.recordIntent(writeEntry(1, 2)));
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(modeOf(path + QStringLiteral("-wal")), mode_t(0600));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
        QCOMPARE(query.value(0).toInt(), LocalJournal::SchemaVersion);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
#endif
}

void JournalTest::twoProgramsAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    LocalJournal window(path);
    LocalJournal command(path);
    const JournalEntry a = writeEntry(1, 2);
    const JournalEntry b = writeEntry(3, 4);
    QVERIFY(window.recordIntent(a));
    QVERIFY(command.recordIntent(b));
    QVERIFY(command.complete(a.id, {QStringLiteral("Falha ao gravar"), false, {}}));
    QCOMPARE(window.entries({})->size(), 2);
    QCOMPARE(window.entries({{}, {}, a.id})->at(0).outcome, QStringLiteral("Falha ao gravar"));
}

void JournalTest::unusable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("arquivo comum");
    QTest::newRow("corrupt") << QStringLiteral("corrupt") << QStringLiteral("não é um diário");
    QTest::newRow("newer schema") << QStringLiteral("newer") << QStringLiteral("mais nova");
    QTest::newRow("no folder") << QStringLiteral("blocked") << QStringLiteral("criar a pasta");
}

void JournalTest::unusable()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("j.sqlite"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("corrupt")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    } else if (kind == QLatin1String("newer")) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    } else {
        QFile file(dir.filePath(QStringLiteral("plain")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        path = dir.filePath(QStringLiteral("plain/vorlane/j.sqlite"));
    }
    LocalJournal journal(path);
    QVERIFY(!journal.recordIntent(writeEntry(1, 2)));
    QFETCH(QString, reason);
    QVERIFY2(journal.errorText().contains(reason), qPrintable(journal.errorText()));
    QVERIFY(!journal.entries({}));
}

void JournalTest::recorderTellsOnce()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("j.sqlite"))));
    JournalRecorder recorder({true, dir.filePath(QStringLiteral("j.sqlite")), {}});
    const JournalEntry entry = writeEntry(1, 2);
    QVERIFY(!recorder.begin(entry));
    recorder.complete(entry.id, {});
    QVERIFY(!recorder.begin(writeEntry(2, 3)));
    const auto problem = recorder.takeProblem();
    QVERIFY(problem);
    QVERIFY2(problem->startsWith(QStringLiteral("diário de alterações ") +
                                 dir.filePath(QStringLiteral("j.sqlite")) + QStringLiteral(": ")),
             qPrintable(*problem));
    QVERIFY(!recorder.takeProblem());
    QVERIFY(!recorder.recordedAny());

    // Turned off: nothing is stored and nothing is told.
    JournalRecorder off({false, {}, {}});
    QVERIFY(!off.begin(entry));
    QVERIFY(!off.takeProblem());
}

void JournalTest::syncBookkeeping()
{
    QTemporaryDir dir;
    LocalJournal journal(dir.filePath(QStringLiteral("j.sqlite")));
    const JournalEntry a = writeEntry(1, 2);
    const JournalEntry b = writeEntry(3, 4);
    QVERIFY(journal.recordIntents({a, b}));
    auto pending = journal.unsynced();
    QCOMPARE(pending->size(), 2);
    // a is completed between the read and the mark: it stays due, as completed.
    QVERIFY(journal.complete(a.id, {QStringLiteral("Gravação completa"), false, {}}));
    QVERIFY(journal.markSynced(*pending));
    pending = journal.unsynced();
    QCOMPARE(pending->size(), 1);
    QCOMPARE(pending->at(0).entry.id, a.id);
    QVERIFY(pending->at(0).entry.finished);
    QVERIFY(journal.markSynced(*pending));
    QCOMPARE(journal.unsynced()->size(), 0);
}

// A journal of schema 1, as the previous version made it, with one entry of each kind.
void JournalTest::olderJournalGetsOutcomeCodes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("j.sqlite"));
    const JournalEntry unfinished = writeEntry(5, 6);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), u"v1"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            u"CREATE TABLE journal (id TEXT PRIMARY KEY, time_utc TEXT NOT NULL, user_name TEXT, "
            "host_name TEXT, program TEXT, program_version TEXT, operation TEXT NOT NULL, "
            "board_mac TEXT, tag TEXT, location TEXT, adapter TEXT, record_before TEXT, "
            "record_sent TEXT, secrets_changed TEXT, outcome TEXT, verified INTEGER NOT NULL "
            "DEFAULT 0, firmware_name TEXT, firmware_size INTEGER, firmware_sha256 TEXT, "
            "finished INTEGER NOT NULL DEFAULT 0, revision INTEGER NOT NULL DEFAULT 1, "
            "synced_revision INTEGER NOT NULL DEFAULT 0)"_s));
        QVERIFY(query.exec(u"PRAGMA user_version = 1"_s));
        const QStringList outcomes{u"Falha ao gravar"_s, u"Sem confirmação"_s,
                                   u"Confirmou, mas informa outra configuração: Port"_s};
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            query.prepare(u"INSERT INTO journal (id, time_utc, operation, outcome, finished) "
                          "VALUES (?, ?, 'write', ?, 1)"_s);
            query.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
            query.addBindValue(u"2026-12-0%1T10:00:00.000Z"_s.arg(i + 1));
            query.addBindValue(outcomes[i]);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(u"v1"_s);

    LocalJournal journal(path);
    QVERIFY2(journal.recordIntent(unfinished), qPrintable(journal.errorText()));
    QVERIFY(journal.complete(unfinished.id, JournalOutcome::of(Outcome::WriteComplete)));
    const auto list = journal.entries({});
    QVERIFY(list);
    QCOMPARE(list->size(), 4);
    // Newest first: the new entry, then the older ones by the codes of their whole texts.
    QCOMPARE(list->at(0).outcomeCode.value_or(Outcome::InvalidState), Outcome::WriteComplete);
    QCOMPARE(list->at(0).outcome, u"Gravação completa"_s);
    QVERIFY(!list->at(1).outcomeCode);
    QCOMPARE(list->at(2).outcomeCode.value_or(Outcome::InvalidState), Outcome::NoConfirmation);
    QCOMPARE(list->at(3).outcomeCode.value_or(Outcome::InvalidState), Outcome::WriteFailed);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), u"v2"_s);
    db.setDatabaseName(path);
    QVERIFY(db.open());
    QSqlQuery version(u"PRAGMA user_version"_s, db);
    QVERIFY(version.next());
    QCOMPARE(version.value(0).toInt(), LocalJournal::SchemaVersion);
    version.finish();
    db.close();
    db = {};
    QSqlDatabase::removeDatabase(u"v2"_s);
}

void JournalTest::latestChange_data()
{
    QTest::addColumn<QList<std::optional<Outcome>>>("codes"); // newest first; none: unfinished
    QTest::addColumn<int>("chosen");
    const std::optional<Outcome> unfinished;
    QTest::newRow("the newest") << QList{std::optional(Outcome::WriteComplete),
                                         std::optional(Outcome::WriteComplete)}
                                << 0;
    QTest::newRow("a write without SETC left the record")
        << QList{std::optional(Outcome::WriteFailed), std::optional(Outcome::WriteComplete)} << 1;
    QTest::newRow("a commissioning write without SETC left the record")
        << QList{std::optional(Outcome::NoConfirmation), std::optional(Outcome::Done)} << 1;
    QTest::newRow("a confirmed restore that did not verify changed it")
        << QList{std::optional(Outcome::OtherConfiguration), std::optional(Outcome::WriteComplete)}
        << 0;
    QTest::newRow("unfinished") << QList{unfinished, std::optional(Outcome::SilentAfterWrite)} << 1;
    QTest::newRow("none") << QList{std::optional(Outcome::WriteFailed), unfinished} << -1;
}

// restore undoes the latest change that a board took, chosen by the outcome's code.
void JournalTest::latestChange()
{
    QFETCH(QList<std::optional<Outcome>>, codes);
    QFETCH(int, chosen);
    QList<JournalEntry> entries;
    for (const std::optional<Outcome> &code : codes) {
        JournalEntry entry = writeEntry(1001, int(2001 + entries.size()));
        entry.finished = code.has_value();
        if (code) {
            entry.outcomeCode = code;
            // The text says nothing: the code decides.
            entry.outcome = u"Gravação completa"_s;
        }
        entries << entry;
    }
    const std::optional<JournalEntry> found = vorlane::latestChange(entries);
    const auto at = std::find_if(entries.cbegin(), entries.cend(),
                                 [&](const JournalEntry &e) { return found && e.id == found->id; });
    QCOMPARE(at == entries.cend() ? -1 : int(at - entries.cbegin()), chosen);
}

// A commit that fails rolls the transaction back: the connection's next one starts clean.
void JournalTest::failedCommitRollsBack()
{
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), u"commit"_s);
        db.setDatabaseName(dir.filePath(u"t.sqlite"_s));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // A deferred foreign key fails at COMMIT, and SQLite keeps the transaction open then.
        QVERIFY(query.exec(u"PRAGMA foreign_keys = ON"_s));
        QVERIFY(query.exec(u"CREATE TABLE parent (id INTEGER PRIMARY KEY)"_s));
        QVERIFY(query.exec(u"CREATE TABLE child (parent INTEGER REFERENCES parent (id) "
                           "DEFERRABLE INITIALLY DEFERRED)"_s));
        QString why;
        QVERIFY(!runTransaction(
            db, [&](QString &) { return QSqlQuery(db).exec(u"INSERT INTO child VALUES (7)"_s); },
            why));
        QVERIFY(!why.isEmpty());
        QVERIFY2(runTransaction(
                     db,
                     [&](QString &) {
                         return QSqlQuery(db).exec(u"INSERT INTO parent VALUES (7)"_s) &&
                                QSqlQuery(db).exec(u"INSERT INTO child VALUES (7)"_s);
                     },
                     why),
                 qPrintable(why));
        QSqlQuery count(u"SELECT count(*) FROM child"_s, db);
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(u"commit"_s);
}

void JournalTest::teamAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::newRow("full") << QStringLiteral("postgresql://ana@db.plant:5433/vorlane") << true
                          << QStringLiteral("ana") << QStringLiteral("db.plant") << 5433
                          << QStringLiteral("vorlane");
    QTest::newRow("default port") << QStringLiteral("postgresql://ana@db/j") << true
                                  << QStringLiteral("ana") << QStringLiteral("db") << 5432
                                  << QStringLiteral("j");
    QTest::newRow("socket folder") << QStringLiteral("postgresql://postgres@%2Ftmp%2Fpg:55432/team")
                                   << true << QStringLiteral("postgres")
                                   << QStringLiteral("/tmp/pg") << 55432 << QStringLiteral("team");
    QTest::newRow("password refused") << QStringLiteral("postgresql://ana:pw@db/j") << false
                                      << QString() << QString() << 0 << QString();
    QTest::newRow("other scheme") << QStringLiteral("mysql://ana@db/j") << false << QString()
                                  << QString() << 0 << QString();
    QTest::newRow("no database") << QStringLiteral("postgresql://ana@db:5432") << false << QString()
                                 << QString() << 0 << QString();
    QTest::newRow("bad port") << QStringLiteral("postgresql://ana@db:70000/j") << false << QString()
                              << QString() << 0 << QString();
}

void JournalTest::teamAddress()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QString error;
    const auto address = TeamJournalAddress::parse(url, &error);
    QCOMPARE(address.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        // A password is never taken from the address, and the message says where it goes.
        QVERIFY(!error.contains(u"pw"_s));
        if (url.contains(u":pw@"_s))
            QVERIFY2(error.contains(u".pgpass"_s), qPrintable(error));
        return;
    }
    QTEST(address->user, "user");
    QTEST(address->host, "host");
    QTEST(address->port, "port");
    QTEST(address->database, "database");
}

void JournalTest::teamAddressShownWithoutPassword_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user part") << u"postgresql://user:secret@host/db"_s
                               << u"postgresql://user:***@host/db"_s;
    QTest::newRow("@ in the password")
        << u"postgres://ana:se@cr/et@db.plant:5433/j"_s << u"postgres://ana:***@db.plant:5433/j"_s;
    QTest::newRow("query") << u"postgresql://ana@db/j?sslmode=require&password=secret"_s
                           << u"postgresql://ana@db/j?sslmode=require&password=***"_s;
    QTest::newRow("key=value") << u"host=db user=ana password=secret dbname=j"_s
                               << u"host=db user=ana password=*** dbname=j"_s;
    QTest::newRow("key=value quoted")
        << u"host=db password = 'se cr\\'et' dbname=j"_s << u"host=db password = *** dbname=j"_s;
    QTest::newRow("none") << u"postgresql://ana@%2Ftmp%2Fpg:55432/team"_s
                          << u"postgresql://ana@%2Ftmp%2Fpg:55432/team"_s;
}

// The refusal of an address with a password, and every message that names the team journal,
// show it without the password; the refusal still says where the password goes.
void JournalTest::teamAddressShownWithoutPassword()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QCOMPARE(TeamJournalAddress::shown(url), shown);
    if (url == shown)
        return;
    QString error;
    QVERIFY(!TeamJournalAddress::parse(url, &error));
    QVERIFY2(error.contains(u".pgpass"_s), qPrintable(error));

    QTemporaryDir dir;
    LocalJournal local(dir.filePath(u"j.sqlite"_s));
    QVERIFY(local.recordIntent(writeEntry(1, 2)));
    TeamJournal team(url);
    const JournalSyncResult result = syncTeamJournal(local, team);
    QVERIFY(!result.ok);
    QVERIFY2(!result.problem.contains(u"cr"_s) && result.problem.contains(shown) &&
                 result.problem.contains(u".pgpass"_s),
             qPrintable(result.problem));
    QCOMPARE(local.unsynced()->size(), 1);
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
