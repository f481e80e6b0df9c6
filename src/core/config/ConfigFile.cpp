/*
 * Serialises a board record to the versioned JSON file and back, and applies a loaded file as a
 * template. Writing walks recordFields() in order and skips secret fields unless asked. Reading
 * checks the document's shape, format and version, refuses unknown keys, then fills a record field
 * by field, stopping at the first problem. load and save wrap these with the size limit, the
 * FileTrust warnings and FileSaver.
 */
#include "ConfigFile.h"

#include "FileSaver.h"
#include "FileTrust.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorlane {
namespace {

using F = BoardConfig::Field;

const QString FormatKey = QStringLiteral("format");
const QString VersionKey = QStringLiteral("version");
const QString RecordKey = QStringLiteral("record");

// Files are small; anything much larger is not one of ours.
constexpr qint64 MaxFileBytes = 1024 * 1024;

// A reading with no contents and no warnings; load adds the warnings afterwards.
ConfigFileReading failure(const QString &field, const QString &problem)
{
    return {std::nullopt, {field, problem}, {}};
}

} // namespace

namespace ConfigFile {

QJsonObject recordObject(const BoardConfig &record, bool withSecrets)
{
    QJsonObject fields;
    for (const RecordField &field : recordFields()) {
        if (field.secret && !withSecrets)
            continue;
        fields.insert(QLatin1String(field.name), fieldToJson(record, field));
    }
    return fields;
}

QByteArray toJson(const BoardConfig &record, bool withSecrets)
{
    // Written by hand so that the fields stand in record order, as people read them.
    const auto valueText = [](const QJsonValue &value) {
        // QJsonDocument holds only an array or an object, so the value is wrapped in a one-element
        // array and the brackets are cut off: a string abc becomes ["abc"], then "abc".
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QByteArray json = "{\n    \"format\": \"" + QByteArray(FormatName) +
                      "\",\n    \"version\": " + QByteArray::number(FormatVersion) +
                      ",\n    \"record\": {\n";
    bool first = true;
    for (const RecordField &field : recordFields()) {
        if (field.secret && !withSecrets)
            continue;
        // A comma goes before every field but the first, so the last field has none.
        if (!first)
            json += ",\n";
        first = false;
        json +=
            "        \"" + QByteArray(field.name) + "\": " + valueText(fieldToJson(record, field));
    }
    json += "\n    }\n}\n";
    return json;
}

ConfigFileReading fromJson(QByteArrayView json)
{
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(json.data(), json.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure({}, QStringLiteral("não é um documento JSON (posição %1: %2)")
                               .arg(parseError.offset)
                               .arg(parseError.errorString()));
    if (!document.isObject())
        return failure({}, QStringLiteral("o documento não é um objeto JSON"));
    const QJsonObject top = document.object();
    // Top-level keys are checked before the format, so an unknown key is reported even in a file
    // of another format.
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (it.key() != FormatKey && it.key() != VersionKey && it.key() != RecordKey)
            return failure(it.key(),
                           unknownFieldProblem(it.key(), {FormatKey, VersionKey, RecordKey}));
    }
    if (top.value(FormatKey) != QJsonValue(QLatin1String(FormatName)))
        return failure(FormatKey, QStringLiteral("esperado \"%1\": não é um arquivo de "
                                                 "configuração do Vorlane")
                                      .arg(QLatin1String(FormatName)));
    const QJsonValue version = top.value(VersionKey);
    // JSON numbers are doubles: 1 and 1.0 both pass, while the string "1" does not.
    if (!version.isDouble() || version.toDouble() != FormatVersion)
        return failure(VersionKey, QStringLiteral("versão de formato desconhecida (esta versão "
                                                  "do programa lê a versão %1)")
                                       .arg(FormatVersion));
    const QJsonValue recordValue = top.value(RecordKey);
    if (!recordValue.isObject())
        return failure(RecordKey, QStringLiteral("ausente ou não é um objeto"));
    const QJsonObject fields = recordValue.toObject();

    // Every key is checked before any value is read, so an unknown key is reported even when a
    // known field is also wrong.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Keys are exact, as written; a near miss is named.
        if (!findRecordField(it.key()))
            return failure(it.key(), unknownFieldProblem(it.key(), recordFieldNames()));
    }
    ConfigFileContents contents;
    for (const RecordField &field : recordFields()) {
        const QString name = QLatin1String(field.name);
        // A missing password is allowed and leaves its has-flag false, which applyTemplate reads
        // as keeping the target's password.
        if (!fields.contains(name)) {
            if (field.secret)
                continue;
            return failure(name, QStringLiteral("ausente"));
        }
        // fieldFromJson writes into contents.record and returns a problem only on failure; the
        // first bad field ends the reading.
        if (auto problem = fieldFromJson(fields.value(name), field, contents.record))
            return failure(name, *problem);
        if (field.offset == F::PPPoEPass)
            contents.hasPppoePass = true;
        if (field.offset == F::TCPPass)
            contents.hasTcpPass = true;
    }
    return {contents, {}, {}};
}

bool save(const QString &path, const BoardConfig &record, bool withSecrets, QString *error)
{
    return FileSaver::save(path, toJson(record, withSecrets), FileSaver::Access::OwnerOnly, error);
}

ConfigFileReading load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(
            {}, QStringLiteral("não foi possível ler o arquivo: %1").arg(file.errorString()));
    // Reading one byte past the limit tells a file of exactly 1 MiB, which is accepted, from a
    // larger one, which is refused, without reading all of it.
    const QByteArray json = file.read(MaxFileBytes + 1);
    if (json.size() > MaxFileBytes)
        return failure({}, QStringLiteral("arquivo grande demais para uma configuração"));
    ConfigFileReading reading = fromJson(json);
    // Warnings are attached whether or not the parse succeeded, so a refused file still reports
    // them.
    reading.warnings = FileTrust::warnings(path);
    return reading;
}

BoardConfig applyTemplate(const ConfigFileContents &file, const BoardConfig &target,
                          bool ipFromFile)
{
    BoardConfig record = file.record;
    record.setMac(target.mac());
    // The version takes two bytes: the major at Version and the minor at the next offset.
    record.setByte(F::Version, target.versionMajor());
    record.setByte(F::Version + 1, target.versionMinor());
    if (!ipFromFile)
        record.setAddress(F::IP, target.address(F::IP));
    // Copies a password's bytes from the target, one by one over its fixed width.
    const auto keep = [&](int offset, int width) {
        for (int i = 0; i < width; ++i)
            record.setByte(offset + i, target.byte(offset + i));
    };
    if (!file.hasPppoePass)
        keep(F::PPPoEPass, BoardConfig::PPPoEPassWidth);
    if (!file.hasTcpPass)
        keep(F::TCPPass, BoardConfig::TCPPassWidth);
    return record;
}

} // namespace ConfigFile
} // namespace vorlane
