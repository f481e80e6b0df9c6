/*
 * Turns a plan and the boards a search found into commissioning jobs. prepareCommission indexes
 * the found boards by MAC and sets apart the ones no row names. With --ip-from it numbers rows
 * that lack an IP cell. It then builds each answering row's target record through prepareWrite.
 * Rows whose MAC, or whose direct-link IP, is shared are refused, and rows that fail to build
 * become problems. Last it adds warnings for shared target IPs, addresses already in use, network
 * or broadcast addresses, gateways outside the subnet, targets outside the answering adapter's
 * network, and missing or unplanned boards.
 */
#include "CommissionPreparation.h"

#include "AddressNumbering.h"
#include "config/WritePreparation.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace vorlane {
namespace {

using F = BoardConfig::Field;

QHostAddress addressOf(const BoardConfig &record, int offset)
{
    const Ipv4Bytes ip = record.address(offset);
    // Byte 0 is the most significant. For example, the bytes 192, 168, 1, 20 give 0xC0A80114, that
    // is 192.168.1.20.
    return QHostAddress(quint32(ip[0]) << 24 | quint32(ip[1]) << 16 | quint32(ip[2]) << 8 |
                        quint32(ip[3]));
}

QString cidr(quint32 network, quint32 mask)
{
    return QStringLiteral("%1/%2")
        .arg(QHostAddress(network).toString())
        .arg(qPopulationCount(mask));
}

// Only a board with a static address takes the IP, mask and gateway it is given.
bool staticAddress(const BoardConfig &record)
{
    return record.byte(F::IPMethod) == 0;
}

} // namespace

bool CommissionPreparation::hasClash() const
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [](const PlanWarning &warning) { return warning.clash; });
}

CommissionPreparation prepareCommission(const CommissionPlan &plan, const PreparationInput &input)
{
    CommissionPreparation result;
    QHash<QString, const ListedBoard *> foundByMac;
    for (const ListedBoard &board : input.found)
        foundByMac.insert(board.key, &board);
    QSet<QString> planned;
    for (const PlanRow &row : plan.rows)
        planned.insert(row.mac);
    // Boards outside the plan take part in numbering, where their IPs count as taken, and in the
    // clash warnings below.
    QList<const ListedBoard *> outside;
    for (const ListedBoard &board : input.found) {
        if (!planned.contains(board.key)) {
            result.unplanned << board.key;
            outside << &board;
        }
    }
    const auto templateOf = [&](const PlanRow &row) -> const ConfigFileContents * {
        const auto it = plan.templates.constFind(row.templatePath);
        // Null when the row's path is not among the templates read, so the write is built without
        // a template.
        return it == plan.templates.constEnd() ? nullptr : &*it;
    };
    const auto prepare = [&](const ListedBoard &board, const PlanRow &row,
                             const QStringList &extra) {
        // The settings apply in this order: the row's cells, then extra (a numbered IP), then the
        // shared passwords.
        return prepareWrite(board.record, templateOf(row), false,
                            row.settings + extra + input.secrets);
    };

    // Rows without an IP cell are numbered in plan order, each in the subnet it will have.
    QList<QHostAddress> numbered;
    if (input.ipFrom) {
        QList<NumberedRow> rows;
        QHostAddress lastSubnet(QStringLiteral("255.255.255.0"));
        for (const PlanRow &row : plan.rows) {
            NumberedRow numberedRow;
            if (const QString ip = row.ipCell(); !ip.isEmpty())
                numberedRow.ip = QHostAddress(ip);
            if (const ListedBoard *board = foundByMac.value(row.mac)) {
                const WritePreparation preparation = prepare(*board, row, {});
                // When the write cannot be built, the board's reported subnet is used instead.
                lastSubnet = addressOf(preparation.record.value_or(board->record), F::Subnet);
            }
            numberedRow.subnet = lastSubnet;
            rows << numberedRow;
        }
        // This computer's addresses and those of unplanned boards are never handed out.
        QList<QHostAddress> taken = input.localAddresses;
        for (const ListedBoard *board : outside)
            taken << recordIp(board->record);
        const AddressNumbering numbering = numberAddresses(*input.ipFrom, rows, taken);
        // A numbering failure ends the whole preparation with one plan-wide problem, which has no
        // file and no line, and with no jobs.
        if (!numbering.addresses) {
            result.errors << PlanProblem{{}, 0, {}, {}, {}, numbering.error};
            return result;
        }
        // The row loop below reads this list by plan row index r.
        numbered = *numbering.addresses;
    }

    for (qsizetype r = 0; r < plan.rows.size(); ++r) {
        const PlanRow &row = plan.rows[r];
        const ListedBoard *board = foundByMac.value(row.mac);
        if (!board) {
            result.missing << row.mac;
            continue;
        }
        CommissionJob job;
        job.tag = row.tag;
        job.location = row.location;
        job.reported = board->record;
        // A shared MAC is refused before any write is built. The refusal's job has the reported
        // record but no target.
        if (board->macBoards > 1) {
            result.refused << CommissionPreparation::Refusal{
                int(r), job, CommissionOutcome::sharedMac(row.mac, board->macBoards)};
            continue;
        }
        // Over the direct link the requests go to an address: refused when another board
        // reports the same IP, as a firmware to a shared IP is.
        if (board->origin.range) {
            const QHostAddress ip = recordIp(board->record);
            const auto sharing = std::count_if(
                input.found.begin(), input.found.end(),
                [&](const ListedBoard &other) { return recordIp(other.record) == ip; });
            if (sharing > 1) {
                result.refused << CommissionPreparation::Refusal{
                    int(r), job, CommissionOutcome::sharedIp(ip.toString(), sharing)};
                continue;
            }
        }
        QStringList extra;
        // Only rows without an IP cell take a numbered address. A row's own IP cell is left alone.
        if (input.ipFrom && row.ipCell().isEmpty())
            extra << QStringLiteral("IP=") + numbered[r].toString();
        const WritePreparation preparation = prepare(*board, row, extra);
        if (!preparation.record) {
            QString column = preparation.error.field;
            // The problem points at a column the plan has: the failing field if it is a plan
            // column, otherwise Template when the row names one, otherwise MAC.
            if (!plan.columns.contains(column))
                column = !row.templatePath.isEmpty() ? QStringLiteral("Template")
                                                     : QStringLiteral("MAC");
            result.errors << PlanProblem{plan.fileName, row.line, column,
                                         row.mac,       {},       preparation.error.message()};
            continue;
        }
        job.origin = ReplyOrigin{board->origin.direct, board->origin.adapter.index,
                                 board->origin.sender, board->origin.range};
        job.target = *preparation.record;
        job.firmwarePath = row.firmwarePath;
        job.firmwareVersion = row.firmwareVersion;
        result.jobs << job;
        // rows and changes grow together with jobs, so index i of each refers to the same board.
        result.rows << int(r);
        result.changes << writeChanges(board->record, *preparation.record);
    }

    // The warnings, each once.
    QHash<quint32, QStringList> byTarget;
    QList<quint32> targetOrder;
    for (const CommissionJob &job : std::as_const(result.jobs)) {
        // Only static targets are grouped. targetOrder keeps the first-seen order, so clash
        // warnings follow plan order.
        if (!staticAddress(*job.target))
            continue;
        const quint32 ip = addressOf(*job.target, F::IP).toIPv4Address();
        if (!byTarget.contains(ip))
            targetOrder << ip;
        byTarget[ip] << job.reported.macText();
    }
    for (const quint32 ip : std::as_const(targetOrder)) {
        const QStringList &macs = byTarget[ip];
        if (macs.size() > 1) {
            const QString text = QStringLiteral("O IP %1 é o destino de %2 linhas do plano: %3.")
                                     .arg(QHostAddress(ip).toString())
                                     .arg(macs.size())
                                     .arg(macs.join(QStringLiteral(", ")));
            // The text names the boards itself, so it also serves as the detail.
            result.warnings << PlanWarning{macs, text, text, true};
        }
    }
    for (const CommissionJob &job : std::as_const(result.jobs)) {
        const BoardConfig &target = *job.target;
        const QString mac = job.reported.macText();
        if (!staticAddress(target))
            continue;
        const QHostAddress ip = addressOf(target, F::IP);
        const quint32 mask = addressOf(target, F::Subnet).toIPv4Address();
        const quint32 network = ip.toIPv4Address() & mask;
        const quint32 broadcast = network | ~mask;
        const auto warn = [&](const QString &text, bool clash = false) {
            result.warnings << PlanWarning{
                {mac}, QStringLiteral("%1: %2").arg(mac, text), text, clash};
        };
        if (input.localAddresses.contains(ip))
            warn(QStringLiteral("o IP %1 é deste computador.").arg(ip.toString()), true);
        // This check runs only when the target IP differs from the board's current IP. It stops at
        // the first unplanned board found with that IP.
        if (ip != recordIp(job.reported)) {
            for (const ListedBoard *other : std::as_const(outside)) {
                if (recordIp(other->record) == ip) {
                    warn(QStringLiteral("o IP %1 já é informado pelo Vorlane %2, fora do plano.")
                             .arg(ip.toString(), other->key),
                         true);
                    break;
                }
            }
        }
        if (mask != 0xFFFFFFFF &&
            (ip.toIPv4Address() == network || ip.toIPv4Address() == broadcast))
            warn(QStringLiteral("o IP %1 é o endereço de %2 da rede %3.")
                     .arg(ip.toString(),
                          ip.toIPv4Address() == network ? QStringLiteral("rede")
                                                        : QStringLiteral("broadcast"),
                          cidr(network, mask)));
        const QHostAddress gateway = addressOf(target, F::GW);
        // A zero gateway is not checked.
        if (gateway.toIPv4Address() != 0 && (gateway.toIPv4Address() & mask) != network)
            warn(QStringLiteral("o gateway %1 fica fora da rede %2.")
                     .arg(gateway.toString(), cidr(network, mask)));
        const auto adapter = foundByMac.value(mac)->origin.adapterAddress();
        // The warning is given only when the board's origin has an adapter whose address is known.
        if (foundByMac.value(mac)->origin.hasAdapter() && adapter && !adapter->contains(ip))
            warn(QStringLiteral("o IP %1 fica fora da rede do adaptador %2 (%3): depois da "
                                "gravação só o broadcast alcança este Vorlane, e o firmware "
                                "não.")
                     .arg(ip.toString(), foundByMac.value(mac)->origin.adapter.name,
                          adapter->cidrText()));
    }
    for (const PlanRow &row : plan.rows) {
        // Missing boards are warned about in plan order, with the row's line in the text but not
        // in the detail.
        if (result.missing.contains(row.mac))
            result.warnings << PlanWarning{{row.mac},
                                           QStringLiteral("%1 (linha %2): não respondeu à procura.")
                                               .arg(row.mac)
                                               .arg(row.line),
                                           QStringLiteral("não respondeu à procura.")};
    }
    // Unplanned boards are warned about in answer order, without the clash flag.
    for (const QString &mac : std::as_const(result.unplanned))
        result.warnings << PlanWarning{
            {mac},
            QStringLiteral("%1: respondeu, mas não está no plano.").arg(mac),
            QStringLiteral("respondeu, mas não está no plano.")};
    return result;
}

} // namespace vorlane
