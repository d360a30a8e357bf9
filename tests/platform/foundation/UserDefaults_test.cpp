/*
 * Checks a store that keeps typed values under string keys in a JSON file. A second instance
 * opened on the same file must read back what the first saved. Reads of absent or mismatched keys
 * give zero or empty results, and values the file cannot encode are refused. Registered defaults
 * answer reads but are never saved. Saves happen on a timer, on synchronize or on destruction. An
 * unreadable file is renamed aside, the store works from many threads at once, and its first read
 * clears stale save temporaries.
 */
#include "platform/foundation/UserDefaults.h"

#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

using foundation::Array;
using foundation::Dictionary;
using foundation::UserDefaults;
using foundation::Value;

namespace fs = std::filesystem;

namespace {

// An unopened file leaves the stream failed, so nothing is inserted and the result is an empty
// string; the polling loop relies on this before the first save.
std::string contents(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects every entry whose name contains ".damaged-", the marker the damaged-file test expects
// on a file the store has set aside.
std::vector<fs::path> setAside(const TemporaryDirectory& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(e.path());
    return found;
}

} // namespace

// The keys mix slashes, ampersands, blanks, punctuation and non-ASCII text to show that any valid
// UTF-8 string is accepted as a key.
TEST(UserDefaults, TypedValuesAndAnyKeySurviveAFreshInstance) {
    TemporaryDirectory dir;
    const std::string file = dir.file("defaults.json");
    const Dictionary weights{{"Sketch", Value(3u)}, {"B&W", Value(true)}};
    {
        UserDefaults d(file);
        d.setBool(true, "B&W Grained_fav");
        d.setInteger(-42, "a/b");
        d.setUnsignedInteger(18446744073709551615ull, "big unsigned");
        d.setFloat(0.1f, "Sketch PostProcessParam_1");
        d.setDouble(2.5, "with blank & punctuation: ?#%");
        d.setObject(Value("High"), "k_Preview_Quality");
        d.setObject(Value(Array{Value(1), Value("two")}), "list");
        d.setObject(Value(weights), "SortHidePPSupportManagerWeightDictionary");
        d.setObject(Value("x"), "ünïcödé/キー");
        // The closing brace destroys the first instance, so the second one can only see what
        // reached the file.
        EXPECT_TRUE(d.synchronize());
    }
    UserDefaults d(file);
    EXPECT_TRUE(d.boolForKey("B&W Grained_fav"));
    EXPECT_EQ(d.integerForKey("a/b"), -42);
    // 18446744073709551615 is 2^64-1, above the int64 range and past exact double precision, so it
    // must be stored as an unsigned integer to come back equal.
    EXPECT_EQ(d.unsignedIntegerForKey("big unsigned"), 18446744073709551615ull);
    // This is exact equality, so the text written for 0.1f must parse back to the very same float.
    EXPECT_EQ(d.floatForKey("Sketch PostProcessParam_1"), 0.1f);
    EXPECT_EQ(d.doubleForKey("with blank & punctuation: ?#%"), 2.5);
    EXPECT_EQ(d.stringForKey("k_Preview_Quality"), "High");
    EXPECT_EQ(d.arrayForKey("list"), (Array{Value(1), Value("two")}));
    EXPECT_EQ(d.dictionaryForKey("SortHidePPSupportManagerWeightDictionary"), weights);
    EXPECT_EQ(d.stringForKey("ünïcödé/キー"), "x");
}

// Reads of an absent key give null, false or zero. A string does not turn into a bool or a double,
// and a number is neither a string nor a dictionary. A number does convert among number kinds, so
// integer 5 reads as float 5.0 and as true.
TEST(UserDefaults, AbsentAndWrongTypedKeysAnswerEmpty) {
    TemporaryDirectory dir;
    UserDefaults d(dir.file("defaults.json"));
    d.setObject(Value("text"), "string");
    d.setInteger(5, "number");
    EXPECT_FALSE(d.objectForKey("missing"));
    EXPECT_FALSE(d.boolForKey("missing"));
    EXPECT_EQ(d.integerForKey("missing"), 0);
    EXPECT_EQ(d.floatForKey("missing"), 0.0f);
    EXPECT_FALSE(d.boolForKey("string"));
    EXPECT_EQ(d.doubleForKey("string"), 0.0);
    EXPECT_FALSE(d.stringForKey("number"));
    EXPECT_FALSE(d.dictionaryForKey("number"));
    EXPECT_EQ(d.floatForKey("number"), 5.0f);
    EXPECT_TRUE(d.boolForKey("number"));
    EXPECT_TRUE(d.objectForKey("number"));
    d.removeObjectForKey("number");
    EXPECT_FALSE(d.objectForKey("number"));
    d.setObject(Value("gone"), "string");
    d.setObject(Value(), "string"); // null removes
    EXPECT_FALSE(d.objectForKey("string"));
}

// Each setter returns false and leaves the key unset: NaN, an infinity nested in a dictionary, raw
// bytes, an opaque object, invalid UTF-8 in a value ("\xff" never occurs in UTF-8) and a key
// ending in a lead byte with no continuation.
TEST(UserDefaults, RefusesWhatTheFileCannotHold) {
    TemporaryDirectory dir;
    UserDefaults d(dir.file("defaults.json"));
    EXPECT_FALSE(d.setDouble(std::numeric_limits<double>::quiet_NaN(), "nan"));
    EXPECT_FALSE(d.setObject(Value(foundation::Bytes{1, 2}), "bytes"));
    EXPECT_FALSE(d.setObject(Value::object(std::make_shared<int>(1), "Int"), "object"));
    EXPECT_FALSE(d.setObject(Value(Dictionary{{"inner", Value(INFINITY)}}), "nested"));
    EXPECT_FALSE(d.setObject(Value("\xff"), "not UTF-8"));
    EXPECT_FALSE(d.setBool(true, "key not UTF-8 \xc3"));
    for (const char* key : {"nan", "bytes", "object", "nested", "not UTF-8", "key not UTF-8 \xc3"})
        EXPECT_FALSE(d.objectForKey(key)) << key;
    // After all the refusals the store still holds only encodable data, so saving succeeds.
    EXPECT_TRUE(d.synchronize());
}

// Registered defaults act as a layer under stored values. A set value hides the default, removing
// it shows the default again, and only set values reach the file.
TEST(UserDefaults, RegisteredDefaultsAnswerButAreNotWritten) {
    TemporaryDirectory dir;
    const std::string file = dir.file("defaults.json");
    {
        UserDefaults d(file);
        d.registerDefaults({{"k_Preview_Quality", Value("High")}, {"flag", Value(true)}});
        EXPECT_EQ(d.stringForKey("k_Preview_Quality"), "High");
        d.setObject(Value("Low"), "k_Preview_Quality");
        EXPECT_EQ(d.stringForKey("k_Preview_Quality"), "Low");
        d.removeObjectForKey("k_Preview_Quality");
        EXPECT_EQ(d.stringForKey("k_Preview_Quality"), "High");
        d.setInteger(1, "kept");
        EXPECT_TRUE(d.synchronize());
    }
    UserDefaults d(file);
    EXPECT_FALSE(d.objectForKey("flag"));
    EXPECT_FALSE(d.objectForKey("k_Preview_Quality"));
    EXPECT_EQ(d.integerForKey("kept"), 1);
}

TEST(UserDefaults, ChangesAreWrittenWithoutSynchronize) {
    TemporaryDirectory dir;
    const fs::path file = dir.file("defaults.json");
    // The second argument gives a short wait before the store saves on its own; no synchronize is
    // ever called here.
    UserDefaults d(file.string(), 0.01);
    d.setBool(true, "written later");
    // The loop polls every 5 ms until the key appears in the file. The 10 s deadline gives slow
    // machines time and stops the test from hanging if the key is never written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (contents(file).find("written later") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(UserDefaults(file.string()).boolForKey("written later"));
}

TEST(UserDefaults, DestructionWritesPendingChanges) {
    TemporaryDirectory dir;
    const std::string file = dir.file("defaults.json");
    {
        // With a wait of 3600 the timer cannot fire within the test, so only the destructor can
        // have written "pending".
        UserDefaults d(file, 3600);
        d.setInteger(7, "pending");
    }
    EXPECT_EQ(UserDefaults(file).integerForKey("pending"), 7);
}

// Each text is unusable as a store: truncated JSON, an array, a top-level null, binary bytes, and
// invalid UTF-8 inside a string. The store must start empty and still save. Exactly one set-aside
// file must hold the original bytes unchanged.
TEST(UserDefaults, AnUnusableFileIsKeptAsideAndTheStoreStartsEmpty) {
    const char* damaged[] = {"{\"a\": 1, \"b", "[1, 2, 3]", "null", "\x89PNG\r\n", "{\"a\": \"\xff\xfe\"}"};
    for (const char* text : damaged) {
        TemporaryDirectory dir;
        const fs::path file = dir.file("defaults.json");
        // The temporary stream is flushed and closed at the end of this statement, before the
        // store opens the file.
        std::ofstream(file) << text;
        {
            UserDefaults d(file.string());
            EXPECT_FALSE(d.objectForKey("a")) << text;
            d.setInteger(1, "fresh");
            EXPECT_TRUE(d.synchronize()) << text;
        }
        std::vector<fs::path> aside = setAside(dir);
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_EQ(contents(aside[0]), text);
        EXPECT_EQ(UserDefaults(file.string()).integerForKey("fresh"), 1) << text;
    }
}

TEST(UserDefaults, WorkersReadAndWriteAtOnce) {
    TemporaryDirectory dir;
    const std::string file = dir.file("defaults.json");
    {
        // A 1 ms save wait makes automatic saves overlap the workers' writes; every key is unique
        // to its worker and index.
        UserDefaults d(file, 0.001);
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([&d, w] {
                for (int i = 0; i < 200; ++i) {
                    std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
                    d.setInteger(i, key);
                    EXPECT_EQ(d.integerForKey(key), i);
                }
            });
        for (auto& t : workers)
            t.join();
    }
    UserDefaults d(file);
    // Only a sample is checked: i = 0, 37, 74, 111, 148, 185 for each worker.
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 200; i += 37)
            EXPECT_EQ(d.integerForKey("w" + std::to_string(w) + "_" + std::to_string(i)), i);
}

TEST(UserDefaults, StandardStoreLivesInTheConfigurationFolder) {
    TemporaryDirectory dir;
    // ScopedEnvironment sets the configuration folder only for this scope; the store's file is
    // defaults.json inside it.
    ScopedEnvironment environment{{"OPALENE_CONFIG_DIR", dir.path().string()}};
    UserDefaults& d = UserDefaults::standardUserDefaults();
    EXPECT_EQ(&d, &UserDefaults::standardUserDefaults());
    d.setBool(true, "Sketch_fav");
    EXPECT_TRUE(d.synchronize());
    EXPECT_TRUE(UserDefaults(dir.file("defaults.json")).boolForKey("Sketch_fav"));
}

// The store owns its folder: its first read clears what saves cut short by a kill left there, a
// day old, and nothing else.
TEST(UserDefaults, TheFirstReadRemovesStaleTemporariesOfItsSaves) {
    TemporaryDirectory dir;
    const fs::path file = dir.path() / "defaults.json";
    std::ofstream(file) << R"({"kept": true})";
    // 36 hours is older than the one-day limit, so these files count as stale.
    // "mine.json.tmp-Ab12Cd" names another file's temporary and must stay.
    const auto dayAndAHalfAgo = fs::file_time_type::clock::now() - std::chrono::hours(36);
    for (const char* name :
         {"defaults.json.tmp-Ab12Cd", ".opalene-save-Ab12Cd.tmp", "mine.json.tmp-Ab12Cd"}) {
        std::ofstream(dir.path() / name) << "cut short";
        fs::last_write_time(dir.path() / name, dayAndAHalfAgo);
    }
    // This file was just written, so it is younger than a day; it could be a save in progress and
    // must survive even though its name matches.
    std::ofstream(dir.path() / ".opalene-save-Young1.tmp") << "being written";
    {
        UserDefaults d(file.string());
        EXPECT_TRUE(d.boolForKey("kept"));
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // directory_iterator gives no defined order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".opalene-save-Young1.tmp", "defaults.json",
                                              "mine.json.tmp-Ab12Cd"}));
}
