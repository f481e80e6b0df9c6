#include "RecordChanges.h"

#include "config/RecordFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace vorlane {
namespace {

// A file value as one line of text: strings as they are, everything else as compact JSON.
QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toInteger());
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

bool sameBytes(const BoardConfig &a, const BoardConfig &b, const RecordField &field)
{
    const int size = recordFieldSize(field);
    for (int i = field.offset; i < field.offset + size; ++i) {
        if (a.byte(i) != b.byte(i))
            return false;
    }
    return true;
}

} // namespace

QString FieldChange::text() const
{
    if (secret)
        return QStringLiteral("%1: (alterada)").arg(field);
    return QStringLiteral("%1: %2 → %3").arg(field, before, after);
}

QJsonObject FieldChange::toJson() const
{
    if (secret)
        return {{QStringLiteral("field"), field},
                {QStringLiteral("before"), QJsonValue::Null},
                {QStringLiteral("after"), QStringLiteral("(alterada)")}};
    return {{QStringLiteral("field"), field},
            {QStringLiteral("before"), before},
            {QStringLiteral("after"), after}};
}

QList<FieldChange> recordChanges(const BoardConfig &before, const BoardConfig &after)
{
    QList<FieldChange> changes;
    for (const RecordField &field : recordFields()) {
        if (sameBytes(before, after, field))
            continue;
        FieldChange change;
        change.field = QString::fromLatin1(field.name);
        change.secret = field.secret;
        if (!field.secret) {
            change.before = valueText(fieldToJson(before, field));
            change.after = valueText(fieldToJson(after, field));
        }
        changes.append(change);
    }
    return changes;
}

QStringList unverifiedFields(const BoardConfig &sent, const BoardConfig &reported)
{
    const bool addressFromNetwork = sent.byte(BoardConfig::Field::IPMethod) != 0;
    QStringList fields;
    for (const RecordField &field : recordFields()) {
        if (field.offset == BoardConfig::Field::Connect)
            continue;
        if (addressFromNetwork &&
            (field.offset == BoardConfig::Field::IP || field.offset == BoardConfig::Field::Subnet ||
             field.offset == BoardConfig::Field::GW))
            continue;
        if (!sameBytes(sent, reported, field))
            fields << QString::fromLatin1(field.name);
    }
    return fields;
}

} // namespace vorlane
