/*
 * Words each Outcome from one constant table: its journal code, its display text with %1 and %2
 * places, and its exit status. A compile-time check ties each row to the enumerator of the same
 * number, so lookups by outcome index the table directly, while fromCode searches the table by
 * code.
 */
#include "Outcome.h"

#include <cstddef>
#include <iterator>

namespace vorlane {
namespace {

struct Wording
{
    Outcome outcome;
    const char *code;
    const char16_t *text;
    int exitStatus; // as vorlane's ExitStatus numbers them
};

// The one place where the outcomes are worded.
constexpr Wording Table[] = {
    {Outcome::SearchWithoutResults, "search-without-results", u"Procura sem resultados", 3},
    {Outcome::SearchComplete, "search-complete", u"Procura completa", 0},
    {Outcome::WriteFailed, "write-failed", u"Falha ao gravar", 5},
    {Outcome::WriteComplete, "write-complete", u"Gravação completa", 0},
    {Outcome::UploadFailed, "upload-failed", u"Falha ao carregar firmware", 6},
    {Outcome::UploadComplete, "upload-complete", u"Carregamento de firmware completo", 0},
    {Outcome::InvalidState, "invalid-state", u"Estado inválido", 6},
    {Outcome::Done, "done", u"Concluído", 0},
    {Outcome::Unchanged, "unchanged", u"Sem alterações", 0},
    {Outcome::NotFound, "not-found", u"Não encontrado", 3},
    {Outcome::SharedIp, "shared-ip", u"IP %1 informado por %2 Vorlanes", 3},
    {Outcome::SharedMac, "shared-mac", u"MAC %1 informado por %2 Vorlanes", 3},
    // The window's text for a board that its echo did not reach.
    {Outcome::Unreachable, "unreachable", u"%1", 4},
    {Outcome::NoConfirmation, "no-confirmation", u"Sem confirmação", 5},
    {Outcome::OtherConfiguration, "other-configuration",
     u"Confirmou, mas informa outra configuração: %1", 5},
    {Outcome::SilentAfterWrite, "silent-after-write", u"Não respondeu após a gravação", 5},
    {Outcome::SilentAfterFirmware, "silent-after-firmware", u"Não voltou em %1 s após o firmware",
     6},
    {Outcome::WrongVersion, "wrong-version", u"Versão %1 após o firmware, esperada %2", 6},
    {Outcome::Stopped, "stopped", u"Parado", 5},
};

// The table lists the outcomes in their order, so that an outcome is its row.
constexpr bool inOrder()
{
    // Row i must hold the outcome numbered i.
    for (std::size_t i = 0; i < std::size(Table); ++i) {
        if (static_cast<std::size_t>(Table[i].outcome) != i)
            return false;
    }
    // The size check catches an enumerator beyond the last row, Stopped being the last one.
    return std::size(Table) == static_cast<std::size_t>(Outcome::Stopped) + 1;
}
// An outcome added without its row, or out of order, stops the build here.
static_assert(inOrder());

const Wording &wording(Outcome outcome)
{
    // Precondition: outcome is one of the enumerators, each of which the static_assert proves has
    // a row.
    return Table[static_cast<std::size_t>(outcome)];
}

} // namespace

namespace Outcomes {

QString text(Outcome outcome, const QStringList &arguments)
{
    const QString text = QString::fromUtf16(wording(outcome).text);
    // In one pass: an argument's own "%2" is never taken for a place.
    switch (arguments.size()) {
    case 0:
        return text;
    case 1:
        // With one argument only %1 is filled, so a text with %2 keeps that place as it stands.
        return text.arg(arguments[0]);
    default:
        // Arguments past the second are ignored.
        return text.arg(arguments[0], arguments[1]);
    }
}

QString code(Outcome outcome)
{
    return QLatin1String(wording(outcome).code);
}

std::optional<Outcome> fromCode(const QString &code)
{
    // Case-sensitive linear search over the 19 rows; a code matching none gives nullopt.
    for (const Wording &w : Table) {
        if (code == QLatin1String(w.code))
            return w.outcome;
    }
    return std::nullopt;
}

int exitStatus(Outcome outcome)
{
    return wording(outcome).exitStatus;
}

bool hasArguments(Outcome outcome)
{
    // Any % counts, so a place marker is found without reading its number: Unreachable's text "%1"
    // takes arguments.
    return QString::fromUtf16(wording(outcome).text).contains(QLatin1Char('%'));
}

QList<Outcome> all()
{
    QList<Outcome> list;
    // The list follows the table's rows, which the static_assert keeps in enumerator order.
    for (const Wording &w : Table)
        list << w.outcome;
    return list;
}

} // namespace Outcomes
} // namespace vorlane
