/*
 * Turns the command line into SimOptions: global switches, plus one BoardSetup per distinct board
 * address. Parsing takes two passes. Inside the lab, takeLabNet first scans every argument for
 * --lab-net, so the address pool that --lab-boards reads does not depend on where --lab-net
 * stands. The main loop then collects switches, default board options and per-address option
 * lists, consuming option values itself. Boards are built only after the loop: each starts from
 * its default record, and the defaults are applied before its own options. Any failure returns a
 * message and ends parsing; nullopt means success or --help.
 */
#include "SimOptions.h"

#include "SimSystem.h"

#include <QHash>

namespace vorlane::sim {
namespace {

// A board address and its option strings as given. It is kept until every argument is read, so a
// --defaults given after a --board still applies to that board, and first.
struct PendingBoard
{
    QHostAddress address;
    QStringList options;
};

std::optional<QString> addBoard(QList<PendingBoard> &boards, QHash<quint32, qsizetype> &index,
                                const QString &addressText, const QStringList &options)
{
    const QHostAddress address(addressText);
    // Text that QHostAddress cannot parse has no IPv4 protocol, so it gets this message too, as
    // does any IPv6 address.
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return QStringLiteral("not an IPv4 address: %1").arg(addressText);
    const quint32 key = address.toIPv4Address();
    if (!index.contains(key)) {
        index.insert(key, boards.size());
        boards.append({address, {}});
    }
    // The key is in the index here, either found or inserted just above, so value() gives a valid
    // position.
    boards[index.value(key)].options << options;
    return std::nullopt;
}

// --lab-net NET, wherever it stands: which lab addresses --lab-boards takes.
std::optional<QString> takeLabNet(const QStringList &arguments, SimOptions &options)
{
    // Every occurrence is checked and each must pass, so with several the last one is the labNet
    // that stays set.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString value;
        // The branch order matters. A bare --lab-net with an argument after it takes that
        // argument. "--lab-net=2" takes the text after the 10-character prefix. A bare --lab-net
        // as the last argument is an error. The taken value is not skipped here; the scan simply
        // moves on to it next.
        if (arguments[i] == QLatin1String("--lab-net") && i + 1 < arguments.size())
            value = arguments[i + 1];
        else if (arguments[i].startsWith(QLatin1String("--lab-net=")))
            value = arguments[i].mid(10);
        else if (arguments[i] == QLatin1String("--lab-net"))
            return QStringLiteral("--lab-net needs a value");
        else
            continue;
        bool ok = false;
        // Example: "--lab-net=2" gives 2. "0", "4" or "two" fail the check below and name the
        // value given.
        options.labNet = value.toInt(&ok);
        if (!ok || options.labNet < 1 || options.labNet > 3)
            return QStringLiteral("--lab-net needs a network, 1, 2 or 3: %1").arg(value);
        // The namespace check reads the PID from the variable named after the network, e.g.
        // LAB_NET2_PID for --lab-net 2.
        const QString pid =
            qEnvironmentVariable(qPrintable(QStringLiteral("LAB_NET%1_PID").arg(options.labNet)));
        // Boards outside their namespace would hear every broadcast of the tool.
        if (!InNetworkNamespaceOf(pid))
            return QStringLiteral("--lab-net %1: not in that network's board namespace; run "
                                  "inside tools/lab/lab-run --board-ns %1=N through "
                                  "nsenter -t \"$LAB_NET%1_PID\" -n")
                .arg(options.labNet);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> parseOptions(const QStringList &arguments, SimOptions &options)
{
    // Being inside the lab means LAB_NETNS equals 1 exactly. Only then does the --lab-net pre-scan
    // run; outside the lab the main loop rejects --lab-net.
    options.insideLab = qEnvironmentVariableIntValue("LAB_NETNS") == 1;
    if (options.insideLab) {
        if (const auto error = takeLabNet(arguments, options))
            return error;
    }
    // A positive labNet picks LAB_NET<N>_IPS, e.g. LAB_NET2_IPS for network 2; otherwise the pool
    // is LAB_BOARD_IPS.
    const QString poolName = options.labNet > 0
                                 ? QStringLiteral("LAB_NET%1_IPS").arg(options.labNet)
                                 : QStringLiteral("LAB_BOARD_IPS");
    QList<PendingBoard> pending;
    QHash<quint32, qsizetype> index;
    // Options for every board, gathered from the whole command line in order of appearance.
    // --strict-firmware puts fw-strict at the front.
    QStringList defaults;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool hasValue = false;
        // "--name=value" is split at the first '=', so "--log=/tmp/a=b" gives the name --log and
        // the value /tmp/a=b. Single-dash arguments are never split.
        if (name.startsWith(QLatin1String("--")) && name.contains(QLatin1Char('='))) {
            value = name.mid(name.indexOf(QLatin1Char('=')) + 1);
            name = name.left(name.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        // An inline value wins. Otherwise the next argument is consumed by advancing i, so the
        // loop does not see it again as an option. Nullopt means no argument was left.
        const auto takeValue = [&]() -> std::optional<QString> {
            if (hasValue)
                return value;
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        const auto needsValue = [&] {
            return QStringLiteral("%1 needs a value").arg(name);
        };

        // --help does not stop the loop: an invalid argument anywhere still returns its error.
        // Only after the loop does help skip the board checks.
        if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            options.help = true;
        } else if (name == QLatin1String("--reply-broadcast")) {
            options.replyBroadcast = true;
        } else if (name == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (name == QLatin1String("--quiet-others")) {
            options.quietOthers = true;
        } else if (name == QLatin1String("--strict-firmware")) {
            // Before --defaults and the boards' own options, which may give a delay.
            defaults.prepend(QStringLiteral("fw-strict"));
        } else if (name == QLatin1String("--log") || name == QLatin1String("--ready-file") ||
                   name == QLatin1String("--firmware-dir") || name == QLatin1String("--defaults")) {
            const auto v = takeValue();
            if (!v)
                return needsValue();
            // --log, --ready-file and --firmware-dir keep the last value given. Each --defaults
            // appends its options after those of earlier ones.
            if (name == QLatin1String("--log"))
                options.logPath = *v;
            else if (name == QLatin1String("--ready-file"))
                options.readyFile = *v;
            else if (name == QLatin1String("--firmware-dir"))
                options.firmwareDir = *v;
            else
                defaults << splitOptions(*v);
        } else if (name == QLatin1String("--board")) {
            const auto v = takeValue();
            if (!v)
                return needsValue();
            // The first element of the split value is the board's address; the rest are its
            // options, kept as text until the boards are built.
            QStringList parts = splitOptions(*v);
            if (parts.isEmpty())
                return QStringLiteral("--board needs an address");
            const QString address = parts.takeFirst();
            if (const auto error = addBoard(pending, index, address, parts))
                return QStringLiteral("--board: %1").arg(*error);
        } else if (name == QLatin1String("--lab-net")) {
            // The value is consumed only to skip it, since takeLabNet has already checked it
            // inside the lab. Outside the lab, any --lab-net is an error here.
            if (!takeValue())
                return needsValue();
            if (!options.insideLab)
                return QStringLiteral("--lab-net works only inside the test lab");
        } else if (name == QLatin1String("--lab-boards")) {
            const auto v = takeValue();
            if (!v)
                return needsValue();
            bool ok = false;
            // A count of 0 is accepted and adds no board. The run then still fails below unless
            // some --board was given.
            const int count = v->toInt(&ok);
            if (!ok || count < 0)
                return QStringLiteral("--lab-boards needs a count: %1").arg(*v);
            // The pool is a space-separated list with empty parts dropped. With five addresses,
            // --lab-boards 3 takes the first three, while --lab-boards 6 fails and reports the
            // pool's name and its size of 5.
            const QStringList lab = qEnvironmentVariable(qPrintable(poolName))
                                        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The hint names the lab-run switch that would create enough addresses: --board-ns
            // NET=N for a lab network, else --boards N.
            if (lab.size() < count)
                return QStringLiteral("--lab-boards %1: %2 has %3 addresses; run inside "
                                      "tools/lab/lab-run %4")
                    .arg(count)
                    .arg(poolName)
                    .arg(lab.size())
                    .arg(options.labNet > 0
                             ? QStringLiteral("--board-ns %1=%2").arg(options.labNet).arg(count)
                             : QStringLiteral("--boards %1").arg(count));
            // Pool addresses go through addBoard as well, so a --board for one of them, before or
            // after, adds to the same entry.
            for (int n = 0; n < count; ++n) {
                if (const auto error = addBoard(pending, index, lab[n], {}))
                    return QStringLiteral("--lab-boards: %1").arg(*error);
            }
        } else {
            // The message quotes the argument as written, with any "=value" part, not just the
            // split name.
            return QStringLiteral("unknown argument %1 (see --help)").arg(arguments[i]);
        }
    }
    // With --help, success is returned before the check that requires at least one board, so
    // --help alone works.
    if (options.help)
        return std::nullopt;
    if (pending.isEmpty())
        return QStringLiteral("no boards: give --board IP or --lab-boards N (see --help)");

    // Boards are built in the order their addresses were first seen.
    for (const PendingBoard &p : std::as_const(pending)) {
        // This check also covers addresses taken from a lab pool. It runs after the loop because
        // --board addresses can appear anywhere.
        if (!options.insideLab && !p.address.isLoopback())
            return QStringLiteral("%1 is outside 127.0.0.0/8: outside the test lab only loopback "
                                  "addresses may be used (run inside tools/lab/lab-run)")
                .arg(p.address.toString());
        // Each board starts from the record defaultRecord gives for its own address; options then
        // change it.
        BoardSetup setup{p.address, defaultRecord(p.address), {}};
        for (const QString &option : defaults + p.options) {
            // The first option that fails ends the whole parse, and the message is prefixed with
            // the board's address.
            if (const auto error = applyBoardOption(setup, option))
                return QStringLiteral("board %1: %2").arg(p.address.toString(), *error);
        }
        options.boards.append(setup);
    }
    // Checked last, so a board's option error is reported before this one.
    if (options.replyBroadcast && !options.insideLab)
        return QStringLiteral("--reply-broadcast works only inside the test lab");
    return std::nullopt;
}

// Returns the fixed --help text as one raw string literal. The text is not built from the parser,
// so option names and defaults listed here change only when it is edited.
QString helpText()
{
    return QStringLiteral(R"(Usage: vorlane-board-sim [OPTION]... --board IP[,BOARD-OPTION...]...

Simulated Vorlane boards for the configuration tool, for tests, training and
demonstrations without hardware. Each board answers on its own address as a real
one does:
  UDP 1460  FIND -> IMIN + record, SETT with the board's own MAC -> the board takes
            the record and answers SETC + record, FIRS -> no answer. Replies go to
            port 5001 of the sender (or to 255.255.255.255:5001, --reply-broadcast).
  TCP 1461  one request per connection, answered on it; the board then closes it.
  TCP 1470  firmware: a 4-byte length, high byte first, then the bytes. The board
            records them and closes the connection once it has them all.

It must run inside the test lab (tools/lab/lab-run), a network namespace of its own
whose packets reach no real network; there it answers broadcasts as well. Outside
the lab it takes only addresses in 127.0.0.0/8 and answers only requests sent to
them from 127.0.0.0/8 (no broadcasts: they would leave the machine).

Options:
  --board IP[,OPT...]      A board on address IP (repeatable). Given again for an
                           address that is a board already, the options add up.
  --lab-boards N           Boards on the first N addresses of LAB_BOARD_IPS (set by
                           tools/lab/lab-run --boards M, M >= N), or with --lab-net
                           of LAB_NET<NET>_IPS.
  --lab-net NET            The simulator runs in lab network NET's board namespace
                           (tools/lab/lab-run --board-ns NET=M; start it there with
                           nsenter -t "$LAB_NET<NET>_PID" -n); it checks that it does.
  --defaults OPT[,OPT...]  Board options applied to every board before its own.
                           With ip=A.B.C.D every board reports that one IP while
                           each answers on its own address with its own MAC, as
                           boards fresh from the factory do.
  --reply-broadcast        UDP replies go to 255.255.255.255:5001 (lab only).
  --strict-firmware        Every board refuses TCP 1470 until it has received a FIRS
                           (board option fw-strict, below).
  --log FILE               Where the JSON log lines go (default: standard output).
  --ready-file FILE        Written ("ready") once every socket of every board is
                           bound; the log's first line says the same.
  --firmware-dir DIR       Keep each firmware received in DIR/firmware-IP-N.bin.
  --quiet                  Neither the list of boards (standard error) nor, with
                           --log FILE, the ready line (standard output).
  --quiet-others           A broadcast SETT or FIRS reaches only the board whose MAC
                           it carries (and boards with foreign-setc); the others
                           neither log nor answer it. For runs of a thousand boards,
                           whose SETTs would otherwise fill the log a million times.
  -h, --help               This text.

Board options, record fields (defaults in brackets):
  mac=02:1A:0B:C4:00:FF    MAC [02:00 followed by the 4 bytes of the board's address]
                           Boards given one MAC (each its own, or --defaults mac=)
                           all answer with it and all take a SETT for it, as boards
                           with a factory's cloned MAC do.
  ip= subnet= gw= server-ip= dns-ip=
                           dotted IPv4 [the board's address, 255.255.255.0, a.b.c.1,
                           a.b.c.1, 0.0.0.0]
  port= server-port= dsize= dtime= itime=
                           16-bit numbers [4001, 4001, 512, 20, 60]
  mode=client|mixed|server|N   [server]
  speed=BPS                one of 1200 2400 4800 9600 19200 38400 57600 115200 230400
  speed-code=N             the raw code, also ones outside the table [244 = 9600]
  data-bits=N stop-bits=N  [8, 1]
  parity=none|odd|even|N   [none]
  flow=none|xon|cts|N      [none]
  dchar=HH                 two hex digits [0D]
  debug=on|off  debug-off=N   [off]
  version=MAJOR.MINOR      [2.1]
  ip-method=static|dhcp|pppoe|N   [static]
  udp-mode=N connect=N dns=N scfg=N tcp-pass-enable=N   raw bytes [0]
  scfg-code=HHHHHH         three bytes in hex [000000]
  domain= pppoe-id= pppoe-pass= tcp-pass=
                           texts (Windows-1252; at most 32, 32, 32, 8 characters;
                           write "\," for a comma) [empty]
  domain-hex= pppoe-id-hex= pppoe-pass-hex= tcp-pass-hex=
                           a text field's raw bytes in hex, any values (control
                           characters too), zero-filled to the field's width
  byte=OFFSET:VALUE        any byte of the record (offsets 0 to 158)
  record=HEX               the whole 159-byte record in hex (later options apply on top)
  A board that takes a record from SETT keeps its own version and connect bytes.

Board options, behaviour:
  fault=NAME[+NAME...]     faults, also given as bare NAMEs:
    silent                 receives and logs, answers nothing
    awake                  answers again (after silent, with at=)
    twice                  every reply is sent twice
    split                  a TCP reply goes out in two segments with a pause
    short / long           replies of 162 / 200 bytes instead of 163
    foreign-setc           a SETT for another MAC is answered with SETC + own record
    keep-open              the 1461 connection stays open after the reply
    refuse-fw              nothing listens on TCP 1470
    fw-hold                the firmware connection is never closed by the board
    fw-strict              nothing listens on TCP 1470 until a FIRS has arrived (UDP
                           or TCP 1461); the port then takes one connection and
                           closes again, so each stream needs a FIRS of its own
  delay=MS                 every reply waits MS milliseconds
  byte103=N                record byte 103 of every reply set to N (UDP search
                           replies with 1..9 there are dropped by the tool)
  length=N                 replies of N bytes (cut, or padded with EE bytes)
  split-at=N split-pause=MS    where a split reply is cut and for how long [81, 100]
  tag=XXXX                 the four-byte tag of every reply
  fw-close-after=K         close the firmware connection after K bytes of the
                           stream (length prefix included)
  fw-reset-after=K         the same, by a reset
  fw-strict=MS             fw-strict, and TCP 1470 opens MS milliseconds after the
                           FIRS (a board that restarts into its loader)
  reply=broadcast|unicast  this board's UDP replies
  drop=PCT                 this share of the board's UDP replies (0 to 100 %) is
                           lost, each at random: a lossy network
  at=S:OPTION              applies the board option S seconds (decimals allowed)
                           after the board is ready: at=5:port=2001 changes a field,
                           at=5:silent goes silent, at=9:awake answers again,
                           at=3:ip=A.B.C.D reports another IP (the sockets stay)
  at-start=ready|request   when the at= times begin: when the board is ready, or at
                           its first request, for a tool slow to start [ready]
  setc-skip=K              the first K SETTs for the board's MAC are lost: the board
                           neither takes their record nor answers them
  setc-stale=K             the next K SETTs for the board's MAC (after those lost) are
                           not taken but answered with a SETC of the record the board
                           holds: a stale confirmation
  reboot=S                 after a whole firmware stream the board reboots: it
                           answers nothing for S seconds (decimals allowed)
  reboot-version=MAJOR.MINOR   the version the board reports after that reboot (with
                           reboot=0 at once after the stream)
  reboot-after=S           the reboot begins S seconds after the stream: until then the
                           board answers with the version it had
A board that takes a SETT record with another IP moves its sockets (UDP 1460, TCP
1461 and 1470) to that address, when the address is one of the namespace's own (in
the lab, e.g. a spare address of lab-run --board-ns; outside it, 127.0.0.0/8);
otherwise it stays where it is and logs why.

Log: one JSON object per line. Every line has "t_us" (steady clock, CLOCK_MONOTONIC,
microseconds; the same clock for every process on the machine) and "event"; board
lines have "board" (its address) and "transport" ("udp" or "tcp", with "port").
  ready        every socket is bound: "boards", "pid"
  recv         a request: "from", "to" (UDP), "tag", "len", "hex" (every byte)
  send         a reply: "to" (UDP), "tag", "len", "hex"; "segment" 1/2 when split
  adopt        the board took a SETT record: "hex"
  stale        the board answered a SETT with its own record, not taking it
  move         the board moved to the IP of its new record: "from", "to" ("error"
               when it stayed)
  at           an at= option was applied: "option"
  reboot, rebooted   the reboot after a firmware began / ended ("version")
  drop         a request not answered, with "reason"
  accept / closed   a TCP connection opened / ended ("by": "board" or "tool")
  fw-accept, fw-data ("bytes", "total"), fw-prefix ("prefix", "length"),
  fw-listen, fw-unlisten   TCP 1470 opened after a FIRS / closed after one connection
                           (fw-strict)
  fw-complete, fw-end ("closed_by": "board", "board-reset" or "tool"; "complete",
  "length", "prefix", "received", "excess", "segments" as received, "sha256", "file")

Examples (from the top of the source tree):
  Three boards, the second of version 1.1 answering twice, log on the terminal:
    tools/lab/lab-run --boards 3 -- build/default/tools/board-sim/vorlane-board-sim \
        --lab-boards 3 --board 10.77.0.12,version=1.1,fault=twice
  The tool and three boards in one lab (the tool's search finds them; the boards
  end with the tool):
    tools/lab/lab-run --boards 3 -- sh -c 'build/default/tools/board-sim/vorlane-board-sim \
        --lab-boards 3 --log /tmp/boards.jsonl & build/default/src/app/vorlane-config; kill $!'
  Boards behind the second network's bridge, reached only through the tool's
  second adapter (lab1, 10.78.0.1/16):
    tools/lab/lab-run --board-ns 2=3 -- sh -c 'nsenter -t "$LAB_NET2_PID" -n \
        build/default/tools/board-sim/vorlane-board-sim --lab-net 2 --lab-boards 3'
  Three hundred boards fresh from the factory, all reporting 192.168.0.10:
    tools/lab/lab-run --boards 300 -- build/default/tools/board-sim/vorlane-board-sim \
        --lab-boards 300 --defaults ip=192.168.0.10
  Two boards with one MAC, each on its own address:
    tools/lab/lab-run --boards 2 -- build/default/tools/board-sim/vorlane-board-sim \
        --lab-boards 2 --defaults mac=02:1A:0B:C4:00:FF
  One board on loopback without the lab, for direct requests to 127.0.0.2 only:
    build/default/tools/board-sim/vorlane-board-sim --board 127.0.0.2,delay=200
)");
}

} // namespace vorlane::sim
