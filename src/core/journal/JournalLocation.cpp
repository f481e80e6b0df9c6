/*
 * Fills a JournalLocation from the environment. The team URL is read before the off check, so it
 * is kept even when the local journal is disabled.
 */
#include "JournalLocation.h"

namespace vorlane {

JournalLocation JournalLocation::fromEnvironment()
{
    JournalLocation location;
    location.teamUrl = qEnvironmentVariable("VORLANE_TEAM_JOURNAL");
    const QString chosen = qEnvironmentVariable("VORLANE_JOURNAL");
    // Only the exact lower-case text off disables it; any other non-empty value is taken as the
    // path.
    if (chosen == QLatin1String("off")) {
        location.enabled = false;
        return location;
    }
    if (!chosen.isEmpty()) {
        location.path = chosen;
        return location;
    }
    location.path = dataFolder() + QStringLiteral("/vorlane/journal.sqlite");
    return location;
}

} // namespace vorlane
