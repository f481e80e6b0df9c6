#pragma once

#include "protocol/BoardConfig.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace vorlane {

// Every field of the configuration record by its name, with the form in which files and the
// command line read and write it: readable values where the editor has them (dotted
// addresses, decimal numbers, list entries as the editor names them, hex where the editor
// shows hex), and the raw number or hex where it has none, so that no byte is ever lost.
struct RecordField
{
    enum class Kind
    {
        Mac,      // "02:1A:0B:C4:00:FF"
        Choice,   // an entry's name, or the raw code when the list has no entry for it
        Speed,    // an entry of the speed list ("9600"), or the raw code
        Number8,  // a plain byte number (data bits, stop bits)
        Address,  // dotted IPv4
        Number16, // 0 to 65535
        Flag,     // true (1) or false (0); any other byte as its raw number
        Version,  // "MAJOR.MINOR"
        HexByte,  // two hex digits
        HexCode,  // three hex bytes, the serial configuration code
        Text,     // the text up to its first zero; {"hex": ...} when bytes follow the zero
    };

    const char *name;
    int offset;
    Kind kind;
    int width = 0;            // bytes of a text field
    QStringList choices = {}; // entry names by code, for Choice
    bool secret = false;      // PPPoEPass and TCPPass
    // A Flag's meaning, as the record reads it (DebugOff: on when debug output is off).
    bool (*flagOn)(const BoardConfig &record) = nullptr;
};

// The fields in record order; together they cover all 159 bytes.
std::span<const RecordField> recordFields();
const RecordField *findRecordField(QStringView name);
// The field a person names: without regard to case or accents ("speed", "Gw").
const RecordField *matchRecordField(QStringView name);
// The names of the fields, in record order.
QStringList recordFieldNames();
// "campo desconhecido" with the nearest of the known names as a suggestion, or the known
// names when none is near.
QString unknownFieldProblem(QStringView name, const QStringList &known);
// The field that holds the byte at offset.
const RecordField *recordFieldAt(int offset);
int recordFieldSize(const RecordField &field);
// Whether two records hold the same bytes in the field.
bool sameFieldBytes(const BoardConfig &a, const BoardConfig &b, const RecordField &field);

// A value that cannot be taken: the field (empty when the problem is not one field's) and
// what is wrong, for the user.
struct FieldError
{
    QString field;
    QString problem;

    // "campo \"Port\": ..." or the problem alone.
    QString message() const;
};

// A field's value in a configuration file.
QJsonValue fieldToJson(const BoardConfig &record, const RecordField &field);
// A file value as one line of text: a string as it is, anything else as compact JSON.
QString fieldValueText(const QJsonValue &value);
// Stores a file's value into record. On a bad value: the problem, for the user.
std::optional<QString> fieldFromJson(const QJsonValue &value, const RecordField &field,
                                     BoardConfig &record);

// A field as the editor shows it, with the raw value where the editor shows none or shows
// something else than the bytes hold.
QString fieldDisplayText(const BoardConfig &record, const RecordField &field);

} // namespace vorlane
