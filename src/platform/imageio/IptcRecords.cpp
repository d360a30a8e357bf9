/*
 * Prepares IPTC IIM data for writing. validIptc filters decoded Exiv2 data down to records 1 and
 * 2, sorted by record and dataset, checked against Exiv2's dataset types, with texts trimmed and
 * cut and unrepeatable duplicates dropped. It also keeps the total within one JPEG segment.
 * encodeIptcIim serialises that result, writing a version dataset before each record group, so it
 * relies on the grouping validIptc produces. insertJpegIptc wraps the bytes in a Photoshop APP13
 * resource and places it after a JPEG's leading APP0-APP2 segments.
 */
#include "platform/imageio/IptcRecords.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace imageio {

namespace {

constexpr uint16_t kEnvelope = 1, kApplication = 2;
// Room for the whole block in one JPEG segment, with the Photoshop resource around it.
constexpr size_t kMaxIimBytes = 64000;
// The longest record the short length field holds.
constexpr size_t kMaxRecordBytes = 0x7FFF;

const Exiv2::DataSet* dataSetOf(uint16_t record, uint16_t number) {
    const Exiv2::DataSet* list = record == kEnvelope      ? Exiv2::IptcDataSets::envelopeRecordList()
                                 : record == kApplication ? Exiv2::IptcDataSets::application2RecordList()
                                                          : nullptr;
    // Walks Exiv2's table up to its 0xFFFF terminator; null for other records and unknown numbers.
    for (; list && list->number_ != 0xFFFF; ++list)
        if (list->number_ == number) return list;
    return nullptr;
}

bool isText(Exiv2::TypeId type) {
    // Undefined counts as text on both sides of the type check.
    return type == Exiv2::string || type == Exiv2::undefined;
}

std::vector<unsigned char> bytesOf(const Exiv2::Iptcdatum& d) {
    std::vector<unsigned char> bytes(d.size());
    if (!bytes.empty()) d.copy(bytes.data(), Exiv2::bigEndian);
    return bytes;
}

bool blank(const std::vector<unsigned char>& bytes) {
    // True also for empty bytes.
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c <= ' '; });
}

// Cut to at most `limit` bytes without splitting a UTF-8 sequence.
void cutText(std::vector<unsigned char>& bytes, size_t limit) {
    if (bytes.size() <= limit) return;
    size_t cut = limit;
    // Steps back over continuation bytes (10xxxxxx) to a lead byte. For example, "ab" followed by
    // a three-byte sequence, cut at 4, finds continuation bytes at 4 and 3 and keeps "ab".
    while (cut > 0 && (bytes[cut] & 0xC0) == 0x80)
        --cut;
    bytes.resize(cut);
}

// The record's bytes as they may be written; empty when the record is dropped.
std::vector<unsigned char> validBytes(const Exiv2::Iptcdatum& d) {
    const Exiv2::DataSet* set = dataSetOf(d.record(), d.tag());
    // Unknown datasets are treated as text bounded only by kMaxRecordBytes.
    const Exiv2::TypeId expected = set ? set->type_ : Exiv2::string;
    const bool text = isText(expected);
    if (text ? !isText(d.typeId()) : d.typeId() != expected) return {};
    std::vector<unsigned char> bytes = bytesOf(d);
    if (text) {
        // Trailing NULs are stripped first, so a text that is nothing but padding counts as blank.
        while (!bytes.empty() && bytes.back() == 0)
            bytes.pop_back();
        if (blank(bytes)) return {};
        cutText(bytes, std::min<size_t>(set ? set->maxbytes_ : kMaxRecordBytes, kMaxRecordBytes));
    } else if (set && bytes.size() > set->maxbytes_) {
        return {};
    }
    if (bytes.empty() || (set && bytes.size() < set->minbytes_)) return {};
    return bytes;
}

void appendRecord(std::vector<unsigned char>& iim, uint16_t record, uint16_t number,
                  const unsigned char* data, size_t size) {
    const unsigned char head[5] = {0x1C, uint8_t(record), uint8_t(number), uint8_t(size >> 8), uint8_t(size)};
    iim.insert(iim.end(), head, head + 5);
    iim.insert(iim.end(), data, data + size);
}

void appendBigEndian(std::vector<unsigned char>& to, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        to.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

Exiv2::IptcData validIptc(const Exiv2::IptcData& iptc) {
    std::vector<const Exiv2::Iptcdatum*> order;
    for (const Exiv2::Iptcdatum& d : iptc)
        if ((d.record() == kEnvelope || d.record() == kApplication) && d.tag() != 0) order.push_back(&d);
    // Stable, so repeats of a dataset keep their source order.
    std::stable_sort(order.begin(), order.end(), [](const Exiv2::Iptcdatum* a, const Exiv2::Iptcdatum* b) {
        return std::pair(a->record(), a->tag()) < std::pair(b->record(), b->tag());
    });
    Exiv2::IptcData valid;
    std::set<std::pair<uint16_t, uint16_t>> seen;
    // Starts at 14: two version records of a 5-byte head and 2 data bytes each.
    size_t total = 2 * 5 + 2 * 2; // the two version records
    for (const Exiv2::Iptcdatum* d : order) {
        const std::vector<unsigned char> bytes = validBytes(*d);
        if (bytes.empty()) continue;
        const std::pair key(d->record(), d->tag());
        // The first occurrence of a dataset is always eligible; later ones only when Exiv2 marks
        // it repeatable.
        if (!seen.insert(key).second && !Exiv2::IptcDataSets::dataSetRepeatable(d->tag(), d->record()))
            continue;
        // Skips only the record that would overflow, so later smaller ones can still fit: at
        // 63990, a 20-byte record (25 with its head) is skipped.
        if (total + 5 + bytes.size() > kMaxIimBytes) continue;
        total += 5 + bytes.size();
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(d->typeId());
        if (value->read(bytes.data(), long(bytes.size()), Exiv2::bigEndian) != 0) continue;
        valid.add(Exiv2::IptcKey(d->tag(), d->record()), value.get());
    }
    return valid;
}

std::vector<unsigned char> encodeIptcIim(const Exiv2::IptcData& valid) {
    std::vector<unsigned char> iim;
    const unsigned char version[2] = {0x00, 0x04};
    // Starting at 0 makes the first datum write a version record.
    uint16_t record = 0;
    for (const Exiv2::Iptcdatum& d : valid) {
        if (d.record() != record) {
            record = d.record();
            appendRecord(iim, record, 0, version, 2);
        }
        const std::vector<unsigned char> bytes = bytesOf(d);
        // The length is capped so it fits the two-byte field written by appendRecord.
        appendRecord(iim, record, d.tag(), bytes.data(), std::min(bytes.size(), kMaxRecordBytes));
    }
    return iim;
}

bool insertJpegIptc(std::vector<unsigned char>* jpeg, const std::vector<unsigned char>& iim) {
    // sizeof includes the terminating NUL, which the signature needs.
    static constexpr char kPhotoshop[] = "Photoshop 3.0"; // with its NUL
    std::vector<unsigned char> segment = {0xFF, 0xED, 0, 0};
    segment.insert(segment.end(), kPhotoshop, kPhotoshop + sizeof kPhotoshop);
    // Resource 0x0404 with an empty name, padded to two bytes.
    segment.insert(segment.end(), {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0}); // IPTC resource, no name
    appendBigEndian(segment, uint32_t(iim.size()), 4);
    segment.insert(segment.end(), iim.begin(), iim.end());
    if (iim.size() % 2) segment.push_back(0);
    // The length counts its own two bytes but not the FF ED marker; when it is too large, nothing
    // is inserted.
    const size_t length = segment.size() - 2;
    if (length > 0xFFFF) return false;
    segment[2] = uint8_t(length >> 8);
    segment[3] = uint8_t(length);

    const std::vector<unsigned char>& file = *jpeg;
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
    size_t at = 2;
    // Skips APP0-APP2 segments, whose lengths include their own two bytes.
    while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] >= 0xE0 && file[at + 1] <= 0xE2) {
        const size_t size = size_t(file[at + 2]) << 8 | file[at + 3];
        // On a malformed length or truncation the JPEG is left untouched and false is returned.
        if (size < 2 || at + 2 + size > file.size()) return false;
        at += 2 + size;
    }
    if (at + 2 > file.size() || file[at] != 0xFF) return false;
    jpeg->insert(jpeg->begin() + long(at), segment.begin(), segment.end());
    return true;
}

} // namespace imageio
