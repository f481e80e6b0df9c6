/*
 * Renders a watch event for people and for machines: a text line whose optional parts appear only
 * when known, and a JSON object carrying every field, with the kind's text shared by both.
 */
#include "WatchEvent.h"

#include "discovery/BoardListReport.h"

#include <QJsonArray>

namespace vorlane {

QString WatchEvent::kindText() const
{
    switch (kind) {
    case Kind::Appeared:
        return QStringLiteral("Apareceu");
    case Kind::Left:
        return QStringLiteral("Saiu");
    case Kind::Changed:
        return QStringLiteral("Mudou");
    case Kind::IpRepeated:
        return QStringLiteral("IP repetido");
    case Kind::MacRepeated:
        return QStringLiteral("MAC repetido");
    }
    // Reached only for a value outside the enum, since every case returns.
    return {};
}

QString WatchEvent::detailText() const
{
    if (kind == Kind::Changed) {
        QStringList texts;
        for (const FieldChange &change : changes)
            texts << change.text();
        return texts.join(QStringLiteral("; "));
    }
    // Appeared and Left carry no detail, so line leaves that part out.
    if (kind != Kind::IpRepeated && kind != Kind::MacRepeated)
        return {};
    if (ended)
        return QStringLiteral("terminou");
    // For example, others {"AA", "BB"} reads "começou: também AA, BB".
    return QStringLiteral("começou: também %1").arg(others.join(QStringLiteral(", ")));
}

QString WatchEvent::line() const
{
    // Time, kind, MAC and IP are always present, even when empty. The rest join only when
    // non-empty, and all parts are separated by two spaces.
    QStringList parts{time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), kindText(), mac, ip};
    const QString adapter = adapterText(origin);
    if (!adapter.isEmpty())
        parts << adapter;
    if (!label.tag.isEmpty())
        parts << QStringLiteral("Tag: %1").arg(label.tag);
    if (!label.local.isEmpty())
        parts << QStringLiteral("Local: %1").arg(label.local);
    const QString detail = detailText();
    if (!detail.isEmpty())
        parts << detail;
    return parts.join(QStringLiteral("  "));
}

QJsonObject WatchEvent::toJson() const
{
    QJsonArray changeArray;
    for (const FieldChange &change : changes)
        changeArray.append(change.toJson());
    const QString adapter = adapterText(origin);
    // Unlike line, the time is converted to UTC with milliseconds. An unknown adapter becomes JSON
    // null rather than an empty string.
    return {{QStringLiteral("time"), time.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("event"), kindText()},
            {QStringLiteral("ended"), ended},
            {QStringLiteral("MAC"), mac},
            {QStringLiteral("IP"), ip},
            {QStringLiteral("adapter"), adapter.isEmpty() ? QJsonValue() : QJsonValue(adapter)},
            {QStringLiteral("tag"), label.tag},
            {QStringLiteral("local"), label.local},
            {QStringLiteral("changes"), changeArray},
            {QStringLiteral("others"), QJsonArray::fromStringList(others)}};
}

} // namespace vorlane
