/*
 * Holds settings in memory and mirrors them to one JSON file. The first access under mutex_ loads
 * the file, and stored values win over registered defaults. Each change bumps generation_ through
 * changed(), which starts one writer thread on first use. That thread writes a snapshot once
 * changes have been quiet for writeDelay_. synchronize() and the destructor write at once.
 * writeMutex_ keeps file writes in snapshot order, and the JSON text is built and written with
 * mutex_ released.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/PlainJson.h"
#include "platform/foundation/TemporaryFiles.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace foundation {

UserDefaults& UserDefaults::standardUserDefaults() {
    // One store per configuration folder for the process's life, so a reference handed out stays
    // valid when OPALENE_CONFIG_DIR changes (test programs point it at folders of their own).
    static std::mutex mutex;
    // Keyed by the full file path; the unique_ptr keeps each store at one address while the map
    // grows.
    static std::map<std::string, std::unique_ptr<UserDefaults>> stores;
    const std::string path = configurationDirectory() + "/defaults.json";
    std::lock_guard lock(mutex);
    // operator[] adds an empty pointer the first time a path is asked for, and the next line fills
    // it.
    std::unique_ptr<UserDefaults>& store = stores[path];
    if (!store) store = std::make_unique<UserDefaults>(path);
    return *store;
}

UserDefaults::UserDefaults(std::string filePath, double writeDelay)
    : path_(std::move(filePath)), writeDelay_(writeDelay > 0 ? writeDelay : 0) {}

UserDefaults::~UserDefaults() {
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_ so writerLoop sees it between its test and its wait, and changed()
        // starts no new writer.
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    // Runs after the join, so it writes whatever the writer left pending; it returns at once when
    // nothing changed.
    synchronize();
}

void UserDefaults::loadIfNeeded() const {
    if (loaded_) return;
    // Set before reading, so a file that fails is handled once and the store then stays empty
    // instead of retrying on every lookup.
    loaded_ = true;
    // Writes cut short by a kill leave temporaries beside the file; the store owns that folder.
    const std::filesystem::path file(path_);
    sweepStaleTemporaries(file.parent_path().string(), kSaveTemporaryKind, {file.filename().string()});
    std::string error;
    bool missing = false;
    std::optional<std::string> text = readWholeFile(path_, &error, &missing);
    // An absent file is a fresh store: no warning and nothing set aside.
    if (missing) return;
    if (text) {
        // The false argument makes bad text give a discarded value instead of throwing.
        nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
        std::optional<Value> value;
        if (json.is_discarded())
            error = "damaged JSON";
        else if (!json.is_object())
            error = "not a settings file";
        else
            value = fromPlainJson(json, &error);
        if (value) {
            values_ = std::move(*value->getDictionary());
            return;
        }
    }
    // Reached when the file exists but could not be read, parsed or converted; aside is empty when
    // the rename failed.
    std::string aside = setAsideDamagedFile(path_);
    std::fprintf(stderr, "opalene: settings file %s is unusable (%s); %s; starting with default settings\n",
                 path_.c_str(), error.c_str(),
                 aside.empty() ? "it could not be moved aside" : ("kept as " + aside).c_str());
}

const Value* UserDefaults::lookup(const std::string& key) const {
    loadIfNeeded();
    // A stored value hides a registered default under the same key.
    if (auto it = values_.find(key); it != values_.end()) return &it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return &it->second;
    return nullptr;
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v ? std::optional<Value>(*v) : std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v && v->getBool().value_or(false);
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v ? v->getInt64().value_or(0) : 0;
}

std::uint64_t UserDefaults::unsignedIntegerForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v ? v->getUInt64().value_or(0) : 0;
}

float UserDefaults::floatForKey(const std::string& key) const {
    // Read through doubleForKey, so the value narrows to float and may lose precision.
    return static_cast<float>(doubleForKey(key));
}

double UserDefaults::doubleForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v ? v->getDouble().value_or(0.0) : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v && v->getString() ? std::optional<std::string>(*v->getString()) : std::nullopt;
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v && v->getArray() ? std::optional<Array>(*v->getArray()) : std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* v = lookup(key);
    return v && v->getDictionary() ? std::optional<Dictionary>(*v->getDictionary()) : std::nullopt;
}

bool UserDefaults::setObject(const Value& value, const std::string& key) {
    // A null value is a removal and counts as success.
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    // Checked here, with the key, so that one bad entry cannot stop every later write of the file.
    std::string error;
    std::optional<nlohmann::json> json = toPlainJson(value, &error);
    // The value is dumped inside a one-entry object with its key, so a key that cannot be written
    // is refused here too.
    if (!json || !dumpJson(nlohmann::json{{key, std::move(*json)}}, &error)) {
        std::fprintf(stderr, "opalene: setting \"%s\" not stored: %s\n", key.c_str(), error.c_str());
        return false;
    }
    // The check above runs without the lock; only the store itself is guarded.
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    values_[key] = value;
    changed();
    return true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    // erase returns 0 for an absent key, and then nothing is scheduled.
    if (values_.erase(key)) changed();
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    // A later registration replaces an earlier one for the same key; these are never written,
    // since snapshots take only values_.
    for (const auto& [key, value] : defaults)
        registered_[key] = value;
}

void UserDefaults::changed() {
    ++generation_;
    // The writer starts on the first change and never once stopping has begun.
    if (!writer_.joinable() && !stopping_) writer_ = std::thread([this] { writerLoop(); });
    wake_.notify_all();
}

void UserDefaults::writerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // After a failed write the writer sleeps until a newer change instead of retrying in a
        // loop.
        if (generation_ == written_ || generation_ == failed_) {
            wake_.wait(lock);
            continue;
        }
        // Write once the changes have been quiet for writeDelay_.
        std::uint64_t seen = generation_;
        auto delay = std::chrono::duration<double>(writeDelay_);
        // Any new change restarts the quiet period. With writeDelay_ 1 and changes at 0 s and 0.5
        // s, the write comes at about 1.5 s. A timeout returns false and leads to the write.
        if (wake_.wait_for(lock, delay, [&] { return stopping_ || generation_ != seen; })) continue;
        writeSnapshot(lock);
    }
}

bool UserDefaults::writeSnapshot(std::unique_lock<std::mutex>& lock) {
    // Snapshots are taken while holding writeMutex_, so the file is written in snapshot order.
    lock.unlock();
    std::lock_guard writing(writeMutex_);
    lock.lock();
    loadIfNeeded();
    if (generation_ == written_) return true;
    // Captured so that changes made during the write stay pending under a higher generation.
    const std::uint64_t generation = generation_;
    std::string error;
    std::optional<nlohmann::json> json = toPlainJson(Value(values_), &error);
    // Readers and setters go on while the text is dumped and written.
    lock.unlock();
    std::optional<std::string> text = json ? dumpJson(*json, &error) : std::nullopt;
    const bool ok = text && writeFileAtomically(path_, *text, &error);
    lock.lock();
    // written_ may now lag generation_, and then the writer loop writes again.
    if (ok)
        written_ = generation;
    else {
        failed_ = generation;
        std::fprintf(stderr, "opalene: settings not saved to %s: %s\n", path_.c_str(), error.c_str());
    }
    return ok;
}

bool UserDefaults::synchronize() {
    std::unique_lock lock(mutex_);
    return writeSnapshot(lock);
}

} // namespace foundation
