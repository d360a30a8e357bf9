/*
 * Tests KeyedArchiver and KeyedUnarchiver, which store a graph of Values, including objects of
 * registered classes, in a JSON archive file and read it back. Before each test the fixture
 * registers Preset and two Holder-backed classes, each with encode and decode functions keyed by
 * class name. The tests check that shared objects stay shared and that damaged or unarchivable
 * input fails with an error and leaves the file untouched. They also check that each successful
 * write keeps the previous sound file as .bak, and that a stored read recovers from that backup
 * and sets the damaged file aside.
 */
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

using foundation::Array;
using foundation::Bytes;
using foundation::Dictionary;
using foundation::KeyedArchiver;
using foundation::KeyedUnarchiver;
using foundation::Value;

namespace fs = std::filesystem;

namespace {

// An archivable class; its three fields are stored under the keys its encoder uses.
struct Preset {
    Array records;
    std::string name;
    std::string uuid;
};

struct Holder { // holds any value, so a graph can be made to loop
    Value inner;
};

// Returns null unless all three keys decode to the expected kinds; the damage test relies on this
// for a wrong or missing _name.
std::shared_ptr<Preset> decodePreset(const KeyedUnarchiver& c) {
    const Value* records = c.decodeObjectForKey("_ppStackArray");
    const Value* name = c.decodeObjectForKey("_name");
    const Value* uuid = c.decodeObjectForKey("_uuidPreset");
    if (!records || !records->getArray() || !name || !name->getString() || !uuid || !uuid->getString())
        return nullptr;
    return std::make_shared<Preset>(Preset{*records->getArray(), *name->getString(), *uuid->getString()});
}

// Called from SetUp before every test, so each test sees these three classes.
void registerTestClasses() {
    KeyedArchiver::registerClass<Preset>(
        "CustomPreset",
        [](const Preset& p, KeyedArchiver& c) {
            c.encodeObject(Value(p.records), "_ppStackArray");
            c.encodeObject(Value(p.name), "_name");
            c.encodeObject(Value(p.uuid), "_uuidPreset");
        },
        decodePreset);
    KeyedArchiver::registerClass<Holder>(
        "Holder", [](const Holder& h, KeyedArchiver& c) { c.encodeObject(h.inner, "inner"); },
        [](const KeyedUnarchiver& c) {
            const Value* v = c.decodeObjectForKey("inner");
            return v ? std::make_shared<Holder>(Holder{*v}) : nullptr;
        });
    // Thrower encodes nothing and its decoder always throws, so a read can be checked to turn the
    // exception into a failure.
    KeyedArchiver::registerClass<Holder>(
        "Thrower", [](const Holder&, KeyedArchiver&) {},
        [](const KeyedUnarchiver&) -> std::shared_ptr<Holder> { throw std::runtime_error("refused"); });
}

// Wraps a Preset as an object Value tagged with its registered class name.
Value presetValue(std::shared_ptr<Preset> p) {
    return Value::object(std::move(p), "CustomPreset");
}

std::shared_ptr<Preset> makePreset(const std::string& name, float param) {
    Dictionary record{{"EffectName", Value(name)}, {"Param1NumberValue", Value(param)}};
    // One record holding the effect name and parameter, and a uuid built from the name, e.g.
    // UUID-Sketch.
    return std::make_shared<Preset>(Preset{Array{Value(record)}, name, "UUID-" + name});
}

std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class KeyedArchiverTest : public ::testing::Test {
  protected:
    void SetUp() override { registerTestClasses(); }
    TemporaryDirectory dir;
};

} // namespace

TEST_F(KeyedArchiverTest, RoundTripsAGraphKeepingSharedObjectsShared) {
    auto sketch = makePreset("Sketch", 0.1f);
    auto halftone = makePreset("Halftone", 0.7f);
    // sketch appears at indexes 0 and 2. The dictionary holds values a plain JSON number or string
    // cannot carry as they are: bytes, NaN, infinity, and a 2^60 integer beyond a double's exact
    // range. It also holds a "class" key that must not be taken for an object tag.
    const Value root(Array{
        presetValue(sketch),
        presetValue(halftone),
        presetValue(sketch),
        Value(Dictionary{{"bytes", Value(Bytes{0, 1, 254, 255})},
                         {"nan", Value(std::numeric_limits<double>::quiet_NaN())},
                         {"inf", Value(-std::numeric_limits<double>::infinity())},
                         {"int", Value(std::int64_t{1} << 60)},
                         {"flag", Value(false)},
                         {"none", Value()},
                         {"class", Value("a key that looks like a tag")}}),
    });
    const std::string file = dir.file("presets");
    std::string error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(root, file, &error)) << error;

    std::optional<Value> back = KeyedUnarchiver::unarchiveObjectWithFile(file, &error);
    ASSERT_TRUE(back) << error;
    const Array& items = *back->getArray();
    ASSERT_EQ(items.size(), 4u);
    auto first = items[0].getObject<Preset>("CustomPreset");
    auto second = items[1].getObject<Preset>("CustomPreset");
    ASSERT_TRUE(first && second);
    // Pointer equality: decoding gives the same shared Preset at both places.
    EXPECT_EQ(first, items[2].getObject<Preset>("CustomPreset"))
        << "one object archived twice stays one object";
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name, "Sketch");
    EXPECT_EQ(first->uuid, "UUID-Sketch");
    EXPECT_EQ(first->records, sketch->records);
    // The float 0.1 is read back as a double; narrowing it gives 0.1f again.
    EXPECT_EQ(static_cast<float>(*first->records[0].find("Param1NumberValue")->getDouble()), 0.1f);
    EXPECT_EQ(second->records, halftone->records);

    const Value& extras = items[3];
    EXPECT_EQ(*extras.find("bytes")->getBytes(), (Bytes{0, 1, 254, 255}));
    EXPECT_TRUE(std::isnan(*extras.find("nan")->getDouble()));
    EXPECT_EQ(extras.find("inf")->getDouble(), -std::numeric_limits<double>::infinity());
    // 2^60 is above 2^53, so it must come back as an int64 rather than through a double.
    EXPECT_EQ(extras.find("int")->getInt64(), std::int64_t{1} << 60);
    EXPECT_EQ(*extras.find("flag"), Value(false));
    EXPECT_TRUE(extras.find("none")->isNull());
    EXPECT_EQ(*extras.find("class")->getString(), "a key that looks like a tag");
}

TEST_F(KeyedArchiverTest, EveryKindOfDamageIsRefusedAndTheFileLeftAsItWas) {
    const std::string sound =
        *KeyedArchiver::archivedDataWithRootObject(Value(Array{presetValue(makePreset("A", 1))}));
    // Copies the sound archive with the first occurrence of from replaced, and fails the test if
    // from is absent, so no case quietly tests the sound text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = sound;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Each case is a whole file's text; the last nests 100000 brackets and is expected to be
    // refused as too deep.
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"truncated", sound.substr(0, sound.size() / 2)},
        {"empty", ""},
        {"not JSON", "\x89PNG\r\n\x1a\n"},
        {"wrong format tag", replaced("opalene-archive", "other-archive")},
        {"wrong version", replaced("\"version\": 1", "\"version\": 2")},
        {"no root", R"({"format": "opalene-archive", "version": 1})"},
        {"unknown class", replaced("CustomPreset", "Stranger")},
        {"wrong field type", replaced("\"_name\": \"A\"", "\"_name\": 5")},
        {"missing field", replaced("\"_name\": \"A\",", "")},
        {"object without tag", R"({"format": "opalene-archive", "version": 1, "root": {"a": 1}})"},
        {"reference to nothing",
         R"({"format": "opalene-archive", "version": 1, "root": {"class": "ref", "id": 4}})"},
        {"damaged bytes",
         R"({"format": "opalene-archive", "version": 1, "root": {"class": "bytes", "base64": "AB=C"}})"},
        {"decoder throws",
         R"({"format": "opalene-archive", "version": 1, "root": {"class": "Thrower", "id": 1, "fields": {}}})"},
        {"nested too deeply", R"({"format": "opalene-archive", "version": 1, "root": )" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    // Reading must fail with a message, leave the file unchanged and create no other file, so the
    // folder keeps one entry.
    for (const auto& c : cases) {
        const std::string file = dir.file("presets");
        writeText(file, c.text);
        std::string error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(file, &error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_EQ(fileContents(file), c.text) << c.label;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << c.label;
    }
    std::string error;
    // A missing file is also an error with a message.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(dir.file("missing"), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(KeyedArchiverTest, AGraphThatCannotBeArchivedLeavesTheFileAlone) {
    const std::string file = dir.file("presets");
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Value(Array{presetValue(makePreset("A", 1))}), file));
    const std::string before = fileContents(file);

    auto loop = std::make_shared<Holder>();
    // The holder's array contains the holder itself, a cycle the archiver must reject.
    loop->inner = Value(Array{Value::object(loop, "Holder")});
    // An object whose class was never registered, and the self-containing holder.
    const Value unarchivable[] = {
        Value(Array{Value::object(std::make_shared<int>(3), "NotRegistered")}),
        Value::object(loop, "Holder"),
    };
    for (const Value& root : unarchivable) {
        std::string error;
        EXPECT_FALSE(KeyedArchiver::archiveRootObject(root, file, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(fileContents(file), before);
        // A failed write makes no backup either.
        EXPECT_FALSE(fs::exists(file + ".bak"));
    }
    loop->inner = Value(); // break the loop so the test does not leak it
}

TEST_F(KeyedArchiverTest, ReservedClassNamesCannotBeRegistered) {
    // Names the archive format uses for its own tags, and the empty name, are refused.
    for (const char* name : {"dictionary", "bytes", "real", "ref", ""})
        EXPECT_FALSE(KeyedArchiver::registerClass<Holder>(
            name, [](const Holder&, KeyedArchiver&) {}, [](const KeyedUnarchiver&) { return nullptr; }))
            << name;
}

TEST_F(KeyedArchiverTest, WritingKeepsTheLastSoundFileAsBackup) {
    const std::string file = dir.file("presets");
    const Value v1(Array{Value("one")}), v2(Array{Value("two")}), v3(Array{Value("three")});
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(v1, file));
    // The first write has nothing to back up.
    EXPECT_FALSE(fs::exists(file + ".bak"));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(v2, file));
    // The second write moved v1 to .bak.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(file + ".bak"), v1);

    writeText(file, "{\"damaged"); // a damaged file never replaces the sound backup
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(v3, file));
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(file), v3);
    // The damaged file was discarded, so the backup still holds v1, two writes old.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(file + ".bak"), v1);
}

TEST_F(KeyedArchiverTest, StoredDataIsRecoveredFromTheBackup) {
    const std::string file = dir.file("SharedCustomPresetsManagerSavedState");
    const Value v1(Array{presetValue(makePreset("old", 1))});
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(v1, file));
    // The second write leaves v1 in .bak; the main file is then cut to 20 bytes.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Value(Array{}), file));
    const std::string damaged = fileContents(file).substr(0, 20);
    writeText(file, damaged);

    // The read falls back to .bak, reports the damage in error even though it succeeds, and moves
    // the damaged file aside.
    KeyedUnarchiver::StoredRead read = KeyedUnarchiver::unarchiveStoredObjectWithFile(file);
    ASSERT_TRUE(read.root) << read.error;
    EXPECT_TRUE(read.recoveredFromBackup);
    EXPECT_FALSE(read.error.empty());
    EXPECT_EQ(read.root->getArray()->at(0).getObject<Preset>("CustomPreset")->name, "old");
    ASSERT_FALSE(read.setAsidePath.empty());
    EXPECT_EQ(fileContents(read.setAsidePath), damaged);
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithFile(file)) << "the sound copy is back in place";
}

TEST_F(KeyedArchiverTest, StoredReadWithoutASoundCopyGivesNothing) {
    const std::string file = dir.file("presets");
    // No file and no backup: nothing is read and nothing is set aside.
    KeyedUnarchiver::StoredRead missing = KeyedUnarchiver::unarchiveStoredObjectWithFile(file);
    EXPECT_FALSE(missing.root);
    EXPECT_TRUE(missing.setAsidePath.empty());

    writeText(file, "garbage");
    writeText(file + ".bak", "more garbage");
    // Both copies are damaged: the main file is still set aside, leaving nothing at its path, and
    // the backup is left as it was.
    KeyedUnarchiver::StoredRead read = KeyedUnarchiver::unarchiveStoredObjectWithFile(file);
    EXPECT_FALSE(read.root);
    EXPECT_FALSE(read.recoveredFromBackup);
    EXPECT_EQ(fileContents(read.setAsidePath), "garbage");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(fileContents(file + ".bak"), "more garbage");
}
