/*
 * Turns a foundation::Value tree into a byte string and back. Each value is one tag byte and its
 * payload. Integers and the bits of reals take 8 little-endian bytes, strings and bytes an 8-byte
 * length then their bytes, and arrays and dictionaries a count then their items. MetadataBlocks
 * objects become their Exif, IPTC and XMP blocks as Exiv2 encodes them. ValueWriter appends to one
 * string; ValueReader consumes a view and fails on any truncated or malformed input. decodeValue
 * also rejects bytes left over after the value.
 */
#include "platform/imageio/ValueBytes.h"

#include "platform/imageio/MetadataBlocks.h"
#include "platform/imageio/PixelReader.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace imageio {

namespace {

// Each tag is written as its enumerator's number, so reordering the list would change what
// existing bytes decode to.
enum class ValueTag : uint8_t { Null, Bool, Integer, Real, String, Bytes, Array, Dictionary, Blocks };

constexpr const char* kBlocksTag = "imageio.MetadataBlocks";
constexpr int kMaxValueDepth = 64;

class ValueWriter {
  public:
    void value(const foundation::Value& v) {
        using Type = foundation::Value::Type;
        switch (v.type()) {
        case Type::Null:
            tag(ValueTag::Null);
            break;
        case Type::Bool:
            tag(ValueTag::Bool);
            // A bool is one byte, 0 or 1.
            out_.push_back(char(*v.getBool()));
            break;
        case Type::Integer:
            tag(ValueTag::Integer);
            // The cast keeps the two's-complement bits; the reader casts back to int64_t.
            number(uint64_t(*v.getInt64()));
            break;
        case Type::Real: {
            tag(ValueTag::Real);
            const double d = *v.getDouble();
            uint64_t bits = 0;
            // memcpy carries the double's exact bit pattern, so a round trip is lossless, NaN
            // included.
            std::memcpy(&bits, &d, sizeof bits);
            number(bits);
            break;
        }
        case Type::String:
            tag(ValueTag::String);
            text(*v.getString());
            break;
        case Type::Bytes:
            tag(ValueTag::Bytes);
            text(std::string_view(reinterpret_cast<const char*>(v.getBytes()->data()), v.getBytes()->size()));
            break;
        case Type::Array:
            tag(ValueTag::Array);
            number(v.getArray()->size());
            for (const foundation::Value& item : *v.getArray())
                value(item);
            break;
        case Type::Dictionary:
            tag(ValueTag::Dictionary);
            number(v.getDictionary()->size());
            for (const auto& [key, item] : *v.getDictionary()) {
                text(key);
                value(item);
            }
            break;
        case Type::Object:
            // Only MetadataBlocks stored under kBlocksTag are carried; any other object is written
            // as Null.
            if (auto blocks = v.getObject<const MetadataBlocks>(kBlocksTag))
                this->blocks(*blocks);
            else
                tag(ValueTag::Null);
            break;
        }
    }
    std::string take() { return std::move(out_); }

  private:
    void tag(ValueTag t) { out_.push_back(char(t)); }
    void number(uint64_t n) {
        // Least significant byte first, whatever the host's byte order.
        for (int i = 0; i < 8; ++i)
            out_.push_back(char((n >> (8 * i)) & 0xff));
    }
    void text(std::string_view s) {
        number(s.size());
        out_.append(s);
    }
    void blocks(const MetadataBlocks& blocks) {
        std::string exif, iptc, xmp;
        try {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, blocks.exif);
            exif.assign(blob.begin(), blob.end());
            const Exiv2::DataBuf encoded = Exiv2::IptcParser::encode(blocks.iptc);
            iptc.assign(reinterpret_cast<const char*>(encoded.pData_), size_t(encoded.size_));
            if (Exiv2::XmpParser::encode(xmp, blocks.xmp) != 0) xmp.clear();
        } catch (const std::exception&) {
            // All three blocks are encoded into locals before anything is appended, so a failure
            // leaves just this Null tag.
            tag(ValueTag::Null); // blocks Exiv2 cannot write are not carried
            return;
        }
        tag(ValueTag::Blocks);
        text(exif);
        text(iptc);
        text(xmp);
    }

    std::string out_;
};

class ValueReader {
  public:
    explicit ValueReader(std::string_view bytes) : in_(bytes) {}

    bool value(foundation::Value& out, int depth) {
        // The depth limit bounds recursion on deeply nested input.
        if (depth > kMaxValueDepth || in_.empty()) return false;
        const auto t = ValueTag(uint8_t(in_.front()));
        in_.remove_prefix(1);
        uint64_t n = 0;
        std::string_view s;
        // An unknown tag byte matches no case and reaches the return false after the switch.
        switch (t) {
        case ValueTag::Null:
            out = nullptr;
            return true;
        case ValueTag::Bool:
            if (in_.empty()) return false;
            out = in_.front() != 0;
            in_.remove_prefix(1);
            return true;
        case ValueTag::Integer:
            if (!number(n)) return false;
            out = int64_t(n);
            return true;
        case ValueTag::Real: {
            if (!number(n)) return false;
            double d = 0;
            std::memcpy(&d, &n, sizeof d);
            out = d;
            return true;
        }
        case ValueTag::String:
            if (!text(s)) return false;
            out = std::string(s);
            return true;
        case ValueTag::Bytes:
            if (!text(s)) return false;
            out = foundation::Bytes(s.begin(), s.end());
            return true;
        case ValueTag::Array: {
            // Each item takes at least a byte: a count past what is left is damage.
            if (!number(n) || n > in_.size()) return false;
            foundation::Array items(n);
            for (foundation::Value& item : items)
                if (!value(item, depth + 1)) return false;
            out = std::move(items);
            return true;
        }
        case ValueTag::Dictionary: {
            if (!number(n) || n > in_.size()) return false;
            foundation::Dictionary entries;
            for (uint64_t i = 0; i < n; ++i) {
                if (!text(s)) return false;
                // A repeated key overwrites the earlier value, since both go through entries[key].
                if (!value(entries[std::string(s)], depth + 1)) return false;
            }
            out = std::move(entries);
            return true;
        }
        case ValueTag::Blocks:
            return blocks(out);
        }
        return false;
    }
    bool atEnd() const { return in_.empty(); }

  private:
    bool number(uint64_t& n) {
        if (in_.size() < 8) return false;
        n = 0;
        for (int i = 0; i < 8; ++i)
            n |= uint64_t(uint8_t(in_[size_t(i)])) << (8 * i);
        in_.remove_prefix(8);
        return true;
    }
    bool text(std::string_view& s) {
        uint64_t n = 0;
        if (!number(n) || n > in_.size()) return false;
        // The view points into the input, which must outlive it until it is copied.
        s = in_.substr(0, size_t(n));
        in_.remove_prefix(size_t(n));
        return true;
    }
    bool blocks(foundation::Value& out) {
        std::string_view exif, iptc, xmp;
        // All three lengths are read before parsing, so a parse failure still leaves the reader
        // positioned after the blocks.
        if (!text(exif) || !text(iptc) || !text(xmp)) return false;
        auto blocks = std::make_shared<MetadataBlocks>();
        try {
            // Exiv2's parsers share state that the header reads guard.
            std::lock_guard<std::recursive_mutex> lock(headerMutex());
            Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
            if (!exif.empty())
                Exiv2::ExifParser::decode(blocks->exif, reinterpret_cast<const Exiv2::byte*>(exif.data()),
                                          uint32_t(exif.size()));
            if (!iptc.empty() &&
                Exiv2::IptcParser::decode(blocks->iptc, reinterpret_cast<const Exiv2::byte*>(iptc.data()),
                                          uint32_t(iptc.size())) != 0)
                blocks->iptc.clear();
            if (!xmp.empty() && Exiv2::XmpParser::decode(blocks->xmp, std::string(xmp)) != 0)
                blocks->xmp.clear();
        } catch (const std::exception&) {
            // Returning true keeps the decode going, so only this value is lost.
            out = nullptr; // the file's other properties still count
            return true;
        }
        // Stored under kBlocksTag, so ValueWriter's getObject finds it again and a decode followed
        // by an encode keeps the blocks.
        out = foundation::Value::object(std::shared_ptr<const MetadataBlocks>(std::move(blocks)), kBlocksTag);
        return true;
    }

    std::string_view in_;
};

} // namespace

std::string encodeValue(const foundation::Value& value) {
    ValueWriter writer;
    writer.value(value);
    return writer.take();
}

std::optional<foundation::Value> decodeValue(std::string_view bytes) {
    ValueReader reader(bytes);
    foundation::Value value;
    // atEnd rejects input with trailing bytes after one complete value.
    if (!reader.value(value, 0) || !reader.atEnd()) return std::nullopt;
    return value;
}

} // namespace imageio
