#pragma once

#include "AddressRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlane {

// A saved set of address ranges under a name: a plant, a VLAN.
struct RangeSite
{
    QString name;
    QStringList ranges; // as typed: "10.20.0.0/22", "10.21.5.1-10.21.5.40"
};

// The saved sites: a plain text file a technician can read, edit and copy to another
// computer. One site a line, its name and its ranges separated by blanks; lines starting with
// "#" and blank lines are comments, and a line added for a name replaces that name's line.
class RangeSites
{
public:
    // sites.txt in the "vorlane" folder of the user's configuration folder.
    static QString defaultPath();

    explicit RangeSites(QString path = defaultPath());

    const QString &path() const { return m_path; }
    // Reads the file; no file is no site. False, with error(), when it cannot be read or a
    // line is not a site.
    bool load();
    const QList<RangeSite> &sites() const { return m_sites; }
    std::optional<RangeSite> find(const QString &name) const;
    // Adds the site, or gives a saved one these ranges. False, with error() and nothing
    // changed, when the name or a range is refused.
    bool add(const RangeSite &site);
    // Writes the file whole, creating its folder. False, with error(), on failure.
    bool save();
    QString error() const { return m_error; }

    // The ranges of a site or a typed list, each checked: the ranges, or the first refusal.
    static std::optional<QList<AddressRange>> parseRanges(const QStringList &texts, QString *error);

private:
    bool fail(const QString &message);

    QString m_path;
    QStringList m_lines; // the file's lines, comments included
    QList<RangeSite> m_sites;
    QList<qsizetype> m_siteLines; // the line of each site
    QString m_error;
};

} // namespace vorlane
