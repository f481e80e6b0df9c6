/*
 * Turns byte comparisons of two BoardConfig records into lists of FieldChange values.
 * recordChanges compares every field in record order. The write, held and verification comparisons
 * all go through differingFields, which keeps only the fields comparedField admits. The caller's
 * argument order decides which record counts as "sent" and so which address fields are skipped.
 * Password fields carry no values in any change.
 */
#include "RecordChanges.h"

#include "RecordFields.h"

namespace vorlane {

QString FieldChange::text() const
{
    // A secret field's text names the field alone, so no password reaches the journal or the
    // screen.
    if (secret)
        return QStringLiteral("%1: (alterada)").arg(field);
    return QStringLiteral("%1: %2 → %3").arg(field, fieldValueText(before), fieldValueText(after));
}

QJsonObject FieldChange::toJson() const
{
    // For a secret, before stays null and after is a fixed word, whatever the values were.
    if (secret)
        return {{QStringLiteral("field"), field},
                {QStringLiteral("before"), QJsonValue::Null},
                {QStringLiteral("after"), QStringLiteral("(alterada)")}};
    return {{QStringLiteral("field"), field},
            {QStringLiteral("before"), before},
            {QStringLiteral("after"), after}};
}

namespace {

FieldChange changeOf(const BoardConfig &before, const BoardConfig &after, const RecordField &field)
{
    FieldChange change;
    change.field = QString::fromLatin1(field.name);
    change.secret = field.secret;
    // Secret fields leave both values as default QJsonValues, so a password never enters a
    // FieldChange.
    if (!field.secret) {
        change.before = fieldToJson(before, field);
        change.after = fieldToJson(after, field);
    }
    return change;
}

} // namespace

QList<FieldChange> recordChanges(const BoardConfig &before, const BoardConfig &after)
{
    QList<FieldChange> changes;
    for (const RecordField &field : recordFields()) {
        if (!sameFieldBytes(before, after, field))
            changes.append(changeOf(before, after, field));
    }
    return changes;
}

bool comparedField(const RecordField &field, const BoardConfig &sent)
{
    using F = BoardConfig::Field;
    // These fields are never compared, whatever their bytes.
    if (field.offset == F::MAC || field.offset == F::Version || field.offset == F::Connect)
        return false;
    // Any non-zero IPMethod byte in the sent record counts as an address from the network. For
    // example, byte 1 makes IP, Subnet and GW irrelevant, while byte 0 keeps them compared.
    const bool addressFromNetwork = sent.byte(F::IPMethod) != 0;
    return !addressFromNetwork ||
           (field.offset != F::IP && field.offset != F::Subnet && field.offset != F::GW);
}

QList<const RecordField *> differingFields(const BoardConfig &sent, const BoardConfig &held)
{
    QList<const RecordField *> fields;
    for (const RecordField &field : recordFields()) {
        if (comparedField(field, sent) && !sameFieldBytes(sent, held, field))
            fields << &field;
    }
    return fields;
}

QList<FieldChange> writeChanges(const BoardConfig &reported, const BoardConfig &target)
{
    QList<FieldChange> changes;
    // target is passed as the sent record, so its IPMethod decides which address fields are
    // skipped; each change reads reported → target.
    for (const RecordField *field : differingFields(target, reported))
        changes.append(changeOf(reported, target, *field));
    return changes;
}

QList<FieldChange> heldChanges(const BoardConfig &sent, const BoardConfig &held)
{
    QList<FieldChange> changes;
    // Each change reads sent → held, so before is what the board should hold.
    for (const RecordField *field : differingFields(sent, held))
        changes.append(changeOf(sent, held, *field));
    return changes;
}

bool holdsRecord(const BoardConfig &sent, const BoardConfig &held)
{
    // True when no compared field differs, including when every differing field is skipped by
    // comparedField.
    return differingFields(sent, held).isEmpty();
}

QStringList unverifiedFields(const BoardConfig &sent, const BoardConfig &reported)
{
    QStringList fields;
    for (const RecordField *field : differingFields(sent, reported))
        fields << QString::fromLatin1(field->name);
    return fields;
}

} // namespace vorlane
