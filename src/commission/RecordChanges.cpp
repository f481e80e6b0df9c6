/*
 * Compares two board records field by field, in the order of recordFields(). recordChanges lists
 * the changes a write makes; unverifiedFields lists the fields a board's report does not confirm.
 * FieldChange renders one change as text or as JSON, never showing a secret value.
 */
#include "RecordChanges.h"

#include "config/RecordFields.h"

#include <QJsonValue>

namespace vorlane {

QString FieldChange::text() const
{
    // A secret change shows only the field's name; recordChanges leaves its before and after
    // empty.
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
        // Fields are compared by their bytes in the record, not by their texts.
        if (sameFieldBytes(before, after, field))
            continue;
        FieldChange change;
        change.field = QString::fromLatin1(field.name);
        change.secret = field.secret;
        // Secret values are never converted to text.
        if (!field.secret) {
            change.before = fieldValueText(fieldToJson(before, field));
            change.after = fieldValueText(fieldToJson(after, field));
        }
        changes.append(change);
    }
    return changes;
}

QStringList unverifiedFields(const BoardConfig &sent, const BoardConfig &reported)
{
    // Any nonzero IPMethod byte in the sent record makes the board take its address from the
    // network. Its reported IP, Subnet and GW may then differ without that counting as a fault.
    const bool addressFromNetwork = sent.byte(BoardConfig::Field::IPMethod) != 0;
    QStringList fields;
    for (const RecordField &field : recordFields()) {
        if (field.offset == BoardConfig::Field::Connect)
            continue;
        if (addressFromNetwork &&
            (field.offset == BoardConfig::Field::IP || field.offset == BoardConfig::Field::Subnet ||
             field.offset == BoardConfig::Field::GW))
            continue;
        if (!sameFieldBytes(sent, reported, field))
            fields << QString::fromLatin1(field.name);
    }
    return fields;
}

} // namespace vorlane
