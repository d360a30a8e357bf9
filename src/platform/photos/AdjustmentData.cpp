/*
 * Stores an AdjustmentData as an indented JSON object with a fixed kind tag, the two format
 * strings and the opaque bytes in base64, and reads it back. serialized and deserialize are the
 * pure conversion; the write methods hand serialized to the atomic-write helpers, and readFromFile
 * caps the file size, reads it and passes it to deserialize, adding the path to any message. Each
 * failure gives empty or false and sets a message only when the caller passed an error pointer.
 */
#include "platform/photos/AdjustmentData.h"

#include "platform/foundation/AtomicFile.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace photos {

namespace {

// Checked on reading: JSON without exactly this kind is refused as foreign.
constexpr const char* kKind = "opalene.adjustment-data";
constexpr int64_t kLargestRecord = 16 * 1024 * 1024; // a record is a few bytes; refuse anything huge

void fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

} // namespace

std::string AdjustmentData::serialized() const {
    QJsonObject record;
    record["kind"] = kKind;
    record["formatIdentifier"] = QString::fromStdString(_formatIdentifier);
    record["formatVersion"] = QString::fromStdString(_formatVersion);
    // Base64 keeps any byte, NUL or non-UTF-8 included, intact inside a JSON string; Latin-1 is
    // enough since base64 is ASCII.
    record["data"] = QString::fromLatin1(QByteArray(_data.data(), qsizetype(_data.size())).toBase64());
    return QJsonDocument(record).toJson(QJsonDocument::Indented).toStdString();
}

std::optional<AdjustmentData> AdjustmentData::deserialize(const std::string& bytes, std::string* error) {
    QJsonParseError parse{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(bytes.data(), qsizetype(bytes.size())), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        fail(error, "the adjustment data is damaged: it is not a JSON record");
        return std::nullopt;
    }
    const QJsonObject record = document.object();
    // A missing kind reads as an empty string and so is refused here too.
    if (record["kind"].toString() != kKind) {
        fail(error, "the adjustment data is not a record of this host");
        return std::nullopt;
    }
    const QJsonValue identifier = record["formatIdentifier"], version = record["formatVersion"],
                     data = record["data"];
    // Type checked first, since toString on a number or missing value would quietly give an empty
    // string.
    if (!identifier.isString() || !version.isString() || !data.isString()) {
        fail(error, "the adjustment data is damaged: a field is missing or of the wrong kind");
        return std::nullopt;
    }
    // Stray characters fail the decode instead of being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(error, "the adjustment data is damaged: its data is not base64");
        return std::nullopt;
    }
    return AdjustmentData(identifier.toString().toStdString(), version.toString().toStdString(),
                          std::string(decoded.decoded.constData(), size_t(decoded.decoded.size())));
}

bool AdjustmentData::writeToFile(const std::string& path, std::string* error) const {
    return foundation::writeFileAtomically(path, serialized(), error);
}

bool AdjustmentData::writeToNewFile(const std::string& path, std::string* error) const {
    return foundation::writeNewFileAtomically(path, serialized(), error);
}

std::optional<AdjustmentData> AdjustmentData::readFromFile(const std::string& path, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, "cannot read the adjustment data " + path + ": " + file.errorString().toStdString());
        return std::nullopt;
    }
    // Checked before readAll, so an oversized file is never loaded.
    if (file.size() > kLargestRecord) {
        fail(error, "the adjustment data " + path + " is too large to be a record");
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Kept locally so the path can be added to the message before it reaches the caller.
    std::string why;
    std::optional<AdjustmentData> record = deserialize(bytes.toStdString(), &why);
    if (!record) fail(error, why + " (" + path + ")");
    return record;
}

} // namespace photos
