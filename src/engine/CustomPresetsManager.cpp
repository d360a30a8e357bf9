/*
 * Keeps the user's preset list and the stack of applied effects and presets, and stores both as
 * keyed archives. The list is read from its file by presets() on first use; each edit changes the
 * vector in memory and then rewrites the file through writePresets. The stack is encoded on the
 * calling thread by saveCurrentStateSoon and written by one coalescing worker shared by the
 * process. Both files are read through readStoredFile, which checks the root with a predicate,
 * sets a damaged file aside, falls back to the backup copy and records a DamagedFile. The save
 * error is shared with that worker under a mutex.
 */
#include "engine/CustomPresetsManager.h"

#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/CoalescedWrites.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/foundation/UndoManager.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

const char* const CustomPresetsManagerPresetsDidChangeNotification =
    "CustomPresetsManagerPresetsDidChangeNotification";

namespace {

using foundation::Array;
using foundation::KeyedArchiver;
using foundation::KeyedUnarchiver;
using foundation::Value;
using PresetList = std::vector<std::shared_ptr<CustomPreset>>;

// The archive class name of SavedState, also used as the tag of the reference value posted with
// the list notification.
constexpr const char* kManagerClassName = "CustomPresetsManager";
// Preset files are a few kilobytes; anything this large is not one.
constexpr std::uintmax_t kMaxImportBytes = 16u << 20;

// What the state file holds: the manager's stored fields.
struct SavedState {
    // Entries in stack order, oldest first, as restored or as about to be written.
    CustomPresetsManager::Stack stack;
    std::uint64_t maxIndexKeyOfUsedEffect = 0;
};

// One writer for the process: every manager writes the same file, so a manager restored from it
// must find the writes of the others done. Made before the shared manager, it goes after it.
foundation::CoalescedWrites& stateWrites() {
    // A function-local static, built on its first call; restoredFromSavedState makes that call
    // before the shared manager is finished.
    static foundation::CoalescedWrites writes;
    return writes;
}

// Joins a bare file name to the application-support folder, for example "presets" gives
// "<support>/presets".
std::string storedFilePath(const char* name) {
    return (std::filesystem::path(foundation::applicationSupportDirectory()) / name).string();
}

// Null for an entry the reader would refuse (a malformed record, no preset, a preset that
// CustomPreset::storageRefusal refuses), which would cost the whole file: such entries are left out.
Value entryValue(const CustomPresetsManager::Entry& entry) {
    // A record is kept only when well formed: pushEffect may record a value a float cannot hold
    // finitely.
    if (const EffectRecord* record = std::get_if<EffectRecord>(&entry))
        return isWellFormedEffectRecord(*record) ? Value(*record) : Value();
    const std::shared_ptr<CustomPreset>& preset = std::get<std::shared_ptr<CustomPreset>>(entry);
    // A null preset, or one whose name or size storageRefusal refuses, drops out here instead of
    // failing the whole archive on reading.
    return preset && preset->storageRefusal().empty() ? CustomPreset::value(preset) : Value();
}

// The decoding twin of entryValue: nullopt for anything the stack cannot hold, so the caller can
// refuse the whole state.
std::optional<CustomPresetsManager::Entry> entryFromValue(const Value& value) {
    if (const foundation::Dictionary* record = value.getDictionary()) {
        if (!isWellFormedEffectRecord(*record)) return std::nullopt;
        return *record;
    }
    // A refused preset placeholder is not answered by fromValue, so it also gives nullopt.
    if (std::shared_ptr<CustomPreset> preset = CustomPreset::fromValue(value)) return preset;
    return std::nullopt;
}

// The import check: every item must be a whole preset; one refused preset rejects the file.
bool isPresetList(const Value& root) {
    const Array* items = root.getArray();
    if (!items) return false;
    for (const Value& item : *items)
        if (!CustomPreset::fromValue(item)) return false;
    return true;
}

// The stored list may hold presets the reader refused: they are left out, the others kept.
bool isStoredPresetList(const Value& root) {
    // Accepts a list with refused placeholders so that presets() can keep the readable ones and
    // set the file aside.
    const Array* items = root.getArray();
    if (!items) return false;
    for (const Value& item : *items)
        if (!CustomPreset::fromValue(item) && !CustomPreset::wasRefused(item)) return false;
    return true;
}

// Accepted only when the root decodes as SavedState, which runs the decoder registered below in
// full.
bool isSavedState(const Value& root) {
    return root.getObject<SavedState>(kManagerClassName) != nullptr;
}

// Precondition: list is an array, which both list predicates check before this is called; items
// fromValue refuses are skipped.
PresetList presetsOf(const Value& list) {
    PresetList presets;
    for (const Value& item : *list.getArray())
        if (std::shared_ptr<CustomPreset> preset = CustomPreset::fromValue(item)) presets.push_back(preset);
    return presets;
}

// Presets are written as they are, with no storageRefusal filter; callers check before a preset
// joins the list.
Value listValue(const PresetList& list) {
    Array items;
    for (const auto& preset : list)
        items.push_back(CustomPreset::value(preset));
    return Value(std::move(items));
}

void registerForArchiving() {
    CustomPreset::registerForArchiving();
    // The static initialiser runs the registration once per process, however often this function
    // is called.
    static const bool registered = KeyedArchiver::registerClass<SavedState>(
        kManagerClassName,
        [](const SavedState& state, KeyedArchiver& coder) {
            // Only entries entryValue accepts are written, so the decoder, which refuses the state
            // on any bad entry, can read back what was written.
            Array items;
            for (const auto& entry : state.stack)
                if (Value item = entryValue(entry); !item.isNull()) items.push_back(std::move(item));
            coder.encodeObject(Value(std::move(items)), "_currentPostProcessesAndPresetsArray");
            coder.encodeObject(Value(state.maxIndexKeyOfUsedEffect), "_maxIndexKeyOfUsedEffect");
        },
        [](const KeyedUnarchiver& coder) -> std::shared_ptr<SavedState> {
            // Both keys must be present: a missing stack or counter refuses the whole state rather
            // than defaulting it.
            const Value* stack = coder.decodeObjectForKey("_currentPostProcessesAndPresetsArray");
            const Value* counter = coder.decodeObjectForKey("_maxIndexKeyOfUsedEffect");
            const Array* items = stack ? stack->getArray() : nullptr;
            // The counter must be a non-negative integer, so the cast to uint64 below cannot wrap.
            if (!items || !counter || counter->type() != Value::Type::Integer || *counter->getInt64() < 0)
                return nullptr;
            auto state = std::make_shared<SavedState>();
            state->maxIndexKeyOfUsedEffect = std::uint64_t(*counter->getInt64());
            for (const Value& item : *items) {
                std::optional<CustomPresetsManager::Entry> entry = entryFromValue(item);
                // One unreadable entry refuses the whole state; readStoredFile then reports it and
                // may use the backup.
                if (!entry) return nullptr;
                state->stack.push_back(std::move(*entry));
            }
            return state;
        });
    (void)registered;
}

} // namespace

// Shared through a shared_ptr with queued worker closures, which lock the mutex before writing the
// text.
struct CustomPresetsManager::SaveError {
    std::mutex mutex;
    std::string text;
};

CustomPresetsManager::CustomPresetsManager() : m_lastSaveError(std::make_shared<SaveError>()) {}

CustomPresetsManager& CustomPresetsManager::sharedCustomPresetsManager() {
    // A function-local static: made on the first call from the saved state, destroyed at program
    // exit.
    static std::unique_ptr<CustomPresetsManager> shared = restoredFromSavedState();
    return *shared;
}

std::unique_ptr<CustomPresetsManager> CustomPresetsManager::restoredFromSavedState() {
    // Writes queued by other managers land first, so the file read below is their latest state.
    stateWrites().flush();
    // Saves cut short by a kill leave temporaries beside the files; this manager owns the folder.
    foundation::sweepStaleTemporaries(foundation::applicationSupportDirectory(),
                                      foundation::kSaveTemporaryKind,
                                      {"presets", "presets.bak", "SharedCustomPresetsManagerSavedState",
                                       "SharedCustomPresetsManagerSavedState.bak"});
    std::unique_ptr<CustomPresetsManager> manager(new CustomPresetsManager);
    if (std::optional<Value> root =
            manager->readStoredFile(storedFilePath("SharedCustomPresetsManagerSavedState"), isSavedState)) {
        // isSavedState accepted the root only when this same decoding succeeded, so state is not
        // null here.
        std::shared_ptr<SavedState> state = root->getObject<SavedState>(kManagerClassName);
        manager->_currentPostProcessesAndPresetsArray = std::make_shared<Stack>(std::move(state->stack));
        manager->_maxIndexKeyOfUsedEffect = state->maxIndexKeyOfUsedEffect;
    }
    // The raw pointer is safe to capture only because the destructor removes this observer.
    CustomPresetsManager* self = manager.get();
    // A null object observes renames of any preset, so every rename rewrites the list file.
    foundation::NotificationCenter::defaultCenter().addObserver(
        self, CustomPresetNameDidChangeNotification, nullptr,
        [self](const foundation::Notification&) { self->savePresets(); });
    return manager;
}

CustomPresetsManager::~CustomPresetsManager() {
    // Removing the observer and the undo actions first stops a rename or an undo calling into a
    // manager that is going away.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (_undoManager) _undoManager->removeAllActionsWithTarget(this);
    // The shared manager goes as the program ends: the last state is then on disk.
    stateWrites().flush();
}

std::string CustomPresetsManager::lastSaveError() const {
    std::lock_guard lock(m_lastSaveError->mutex);
    return m_lastSaveError->text;
}

void CustomPresetsManager::setLastSaveError(std::string error) {
    std::lock_guard lock(m_lastSaveError->mutex);
    m_lastSaveError->text = std::move(error);
}

std::optional<Value> CustomPresetsManager::readStoredFile(const std::string& path,
                                                          bool (*accept)(const Value&)) {
    // The unarchiver needs both classes registered before it can decode either file.
    registerForArchiving();
    KeyedUnarchiver::StoredRead read = KeyedUnarchiver::unarchiveStoredObjectWithFile(path);
    // A root the predicate rejects is treated like a broken archive from here on.
    if (read.root && !accept(*read.root)) {
        // A sound archive of something else is as unusable as a broken one. When it came from the
        // backup, the copy put back in place is left for the next save to replace.
        read.root.reset();
        read.error = path + ": not what this file holds";
        // Only the first copy tried was rejected: the damaged file is moved aside and the backup
        // tried once.
        if (!read.recoveredFromBackup) {
            read.setAsidePath = foundation::setAsideDamagedFile(path);
            std::optional<Value> copy = KeyedUnarchiver::unarchiveObjectWithFile(path + ".bak");
            // The backup is used only when the damaged file was moved out of the way.
            if (!read.setAsidePath.empty() && copy && accept(*copy)) {
                read.root = std::move(copy);
                read.recoveredFromBackup = true;
            }
        } else {
            // The backup was already the rejected copy, so nothing was recovered; the file is
            // still in place, so it is reported below.
            read.recoveredFromBackup = false;
        }
    }
    // A missing file with no root is a first run and is not reported; a file moved aside or still
    // unreadable is.
    const bool damaged = !read.setAsidePath.empty() || (!read.root && std::filesystem::exists(path));
    if (damaged) {
        std::fprintf(stderr, "opalene: %s%s\n", read.error.c_str(),
                     read.recoveredFromBackup ? " (recovered from the backup copy)" : "");
        m_damagedFiles.push_back({path, read.setAsidePath, read.recoveredFromBackup, read.error});
    }
    return std::move(read.root);
}

// ---- The list ----

const std::vector<std::shared_ptr<CustomPreset>>& CustomPresetsManager::presets() {
    if (!_presets) {
        const std::string path = storedFilePath("presets");
        std::optional<Value> root = readStoredFile(path, isStoredPresetList);
        _presets = root ? presetsOf(*root) : PresetList{};
        // Fewer presets than items means the reader refused some, for example five items giving
        // four presets.
        if (root && _presets->size() < root->getArray()->size()) keepRefusedPresets(path, *root);
    }
    return *_presets;
}

void CustomPresetsManager::keepRefusedPresets(const std::string& path, const Value& root) {
    // For five items and four presets, refused is 1 and the report reads "1 preset could not be
    // read; the others were kept".
    const std::size_t refused = root.getArray()->size() - _presets->size();
    DamagedFile report{path, foundation::setAsideDamagedFile(path), false,
                       path + ": " + std::to_string(refused) + (refused == 1 ? " preset" : " presets") +
                           " could not be read; the others were kept"};
    // The file as it was is kept aside; the list without what could not be read takes its place.
    if (!report.setAsidePath.empty() && !writePresets(*_presets)) {
        // Writing the kept list failed, so the original file is moved back and no set-aside path
        // is reported.
        std::rename(report.setAsidePath.c_str(), path.c_str());
        report.setAsidePath.clear();
    }
    std::fprintf(stderr, "opalene: %s\n", report.error.c_str());
    m_damagedFiles.push_back(std::move(report));
}

std::shared_ptr<CustomPreset> CustomPresetsManager::presetWithIndex(std::size_t index) {
    // An index past the end gives null rather than failing.
    return index < presets().size() ? presets()[index] : nullptr;
}

// Matches by pointer identity, not by name or identifier.
std::optional<std::size_t> CustomPresetsManager::indexOfPreset(const std::shared_ptr<CustomPreset>& preset) {
    const PresetList& list = presets();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == preset) return i;
    return std::nullopt;
}

// The first preset with that name in list order; names are not kept unique here.
std::shared_ptr<CustomPreset> CustomPresetsManager::presetWithName(const std::string& name) {
    for (const auto& preset : presets())
        if (preset->name() == name) return preset;
    return nullptr;
}

// Calling uuidPreset may create an identifier for a preset that has none yet.
std::shared_ptr<CustomPreset> CustomPresetsManager::presetWithID(const std::string& uuid) {
    for (const auto& preset : presets())
        if (preset->uuidPreset() == uuid) return preset;
    return nullptr;
}

bool CustomPresetsManager::addPreset(std::shared_ptr<CustomPreset> preset, std::string* error) {
    // indexOfPreset also loads the list, so _presets holds a value below.
    if (!preset || indexOfPreset(preset)) return false;
    if (std::string refusal = preset->storageRefusal(); !refusal.empty()) {
        if (error) *error = std::move(refusal);
        return false;
    }
    // The preset joins the end of the list; savePresets writes the file and notifies.
    _presets->push_back(std::move(preset));
    savePresets();
    return true;
}

void CustomPresetsManager::deletePreset(const std::shared_ptr<CustomPreset>& preset) {
    std::optional<std::size_t> index = indexOfPreset(preset);
    if (!index) return;
    _presets->erase(_presets->begin() + std::ptrdiff_t(*index));
    savePresets();
}

bool CustomPresetsManager::movePresetAtIndex(std::size_t from, std::size_t to) {
    const std::size_t count = presetsCount();
    // Both indices must name existing presets; to is the index after removal, so moving 0 to 2 in
    // [A,B,C] gives [B,C,A].
    if (from >= count || to >= count) return false;
    std::shared_ptr<CustomPreset> preset = (*_presets)[from];
    _presets->erase(_presets->begin() + std::ptrdiff_t(from));
    _presets->insert(_presets->begin() + std::ptrdiff_t(to), std::move(preset));
    savePresets();
    return true;
}

// Writes the stored list file and records the outcome in lastSaveError; it does not notify.
bool CustomPresetsManager::writePresets(const PresetList& list) {
    registerForArchiving();
    std::string error;
    const bool saved = KeyedArchiver::archiveRootObject(listValue(list), storedFilePath("presets"), &error);
    setLastSaveError(saved ? std::string() : error);
    if (!saved) std::fprintf(stderr, "opalene: presets not saved: %s\n", error.c_str());
    return saved;
}

bool CustomPresetsManager::savePresets() {
    // The notification is posted even when the write failed, since the in-memory list changed
    // anyway.
    const bool saved = writePresets(presets());
    // The list in memory changed either way: observers show it.
    foundation::NotificationCenter::defaultCenter().postNotificationName(
        CustomPresetsManagerPresetsDidChangeNotification, Value::reference(this, kManagerClassName));
    return saved;
}

// An export: no notification, and lastSaveError is left as it was.
bool CustomPresetsManager::savePresetsAtPaht(const std::string& path) {
    registerForArchiving();
    std::optional<std::string> text = KeyedArchiver::archivedDataWithRootObject(listValue(presets()));
    return text && foundation::writeFileAtomically(path, *text);
}

bool CustomPresetsManager::savePresetAtPath(const std::shared_ptr<CustomPreset>& preset,
                                            const std::string& path, std::string* error) {
    if (!preset) return false;
    registerForArchiving();
    // Wrapped in a one-item list so that restorePresetsFromPath accepts the file.
    std::optional<std::string> text = KeyedArchiver::archivedDataWithRootObject(listValue({preset}));
    if (!text) {
        if (error) *error = "the preset could not be archived";
        return false;
    }
    return foundation::writeFileAtomically(path, *text, error);
}

bool CustomPresetsManager::restorePresetsFromPath(const std::string& path) {
    registerForArchiving();
    std::error_code ec;
    // A missing or unreadable file sets ec and is refused, as is one over 16,777,216 bytes (16
    // MiB).
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxImportBytes) return false;
    std::optional<Value> root = KeyedUnarchiver::unarchiveObjectWithFile(path);
    // An empty list is refused as well, so an import never clears the user's presets.
    if (!root || !isPresetList(*root) || root->getArray()->empty()) return false;
    PresetList list = presetsOf(*root);
    // The file is written before memory is replaced, so a failed write leaves both the old list
    // and the old file.
    if (!writePresets(list)) return false;
    // The imported list replaces the whole list; it is not merged.
    _presets = std::move(list);
    foundation::NotificationCenter::defaultCenter().postNotificationName(
        CustomPresetsManagerPresetsDidChangeNotification, Value::reference(this, kManagerClassName));
    return true;
}

bool CustomPresetsManager::storePresetsInfoToPath(const std::string& path) {
    // The property-list root is an array: a title string, then one dictionary per preset in list
    // order.
    Array entries;
    for (const auto& preset : presets())
        entries.push_back(Value(
            foundation::Dictionary{{"id", Value(preset->uuidPreset())}, {"name", Value(preset->name())}}));
    return foundation::PropertyList::write(Value(Array{Value("User Presets"), Value(std::move(entries))}),
                                           path);
}

// Each cleared image posts the image notification, except for presets whose image is already null.
void CustomPresetsManager::resetAllPreviewImages() {
    for (const auto& preset : presets())
        preset->setPreviewImage(nullptr);
}

// ---- The stack ----

const CustomPresetsManager::StackPtr& CustomPresetsManager::currentPostProcessesAndPresetsArray() {
    // Created empty on demand, so after resetCurrentState or a null replacement the stack reads as
    // empty.
    if (!_currentPostProcessesAndPresetsArray)
        _currentPostProcessesAndPresetsArray = std::make_shared<Stack>();
    return _currentPostProcessesAndPresetsArray;
}

// Without an undo manager, changes are still made and saved but cannot be undone.
void CustomPresetsManager::registerUndo(std::function<void()> action) {
    if (_undoManager) _undoManager->registerUndo(this, std::move(action));
}

void CustomPresetsManager::pushEntry(Entry entry) {
    // Undo of a push is a removal of the last entry, which in turn registers the push as its redo.
    registerUndo([this] { removeLastEffectOrPreset(); });
    currentPostProcessesAndPresetsArray()->push_back(std::move(entry));
    saveCurrentStateSoon();
}

void CustomPresetsManager::pushEffect(PostProcess* effect) {
    if (!effect) return;
    // Absent parameters and an unsupported centre leave their keys out of the record rather than
    // storing zero.
    EffectRecord record{{CustomPresetEffectNameKey, Value(effect->get_name())}};
    if (PostProcessParameter* p = effect->param_1())
        record[CustomPresetParam1NumberValueKey] = Value(float(p->value()));
    if (PostProcessParameter* p = effect->param_2())
        record[CustomPresetParam2NumberValueKey] = Value(float(p->value()));
    if (effect->isCenterSupported()) {
        const graphics::Point center = effect->effectCenter();
        record[CustomPresetCenterEffectXValueKey] = Value(float(center.x));
        record[CustomPresetCenterEffectYValueKey] = Value(float(center.y));
    }
    pushEntry(std::move(record));
}

void CustomPresetsManager::pushPreset(std::shared_ptr<CustomPreset> preset) {
    if (preset) pushEntry(std::move(preset));
}

void CustomPresetsManager::removeLastEffectOrPreset() {
    const StackPtr& stack = currentPostProcessesAndPresetsArray();
    if (stack->empty()) return;
    // Copied before the pop so the undo closure keeps the entry; a preset entry shares its
    // pointer.
    Entry last = stack->back();
    registerUndo([this, last] { currentPostProcessesAndPresetsArrayPushObject(last); });
    stack->pop_back();
    saveCurrentStateSoon();
}

void CustomPresetsManager::currentPostProcessesAndPresetsArrayPushObject(Entry entry) {
    currentPostProcessesAndPresetsArray()->push_back(std::move(entry));
    // Registered as the undo of this push, so redo and undo keep alternating between the two
    // calls.
    registerUndo([this] { removeLastEffectOrPreset(); });
    // Saved as well, so that quitting right after a redo does not lose the entry.
    saveCurrentStateSoon();
}

void CustomPresetsManager::setCurrentPostProcessesAndPresetsArray(StackPtr array) {
    // Identity, not contents: the same pointer is a no-op and registers no undo.
    if (array == _currentPostProcessesAndPresetsArray) return;
    // The old pointer may be null; undo calls this setter again, which registers the redo.
    registerUndo(
        [this, old = _currentPostProcessesAndPresetsArray] { setCurrentPostProcessesAndPresetsArray(old); });
    _currentPostProcessesAndPresetsArray = std::move(array);
    saveCurrentStateSoon();
}

bool CustomPresetsManager::saveCurrentStateSoon() {
    registerForArchiving();
    // A copy of the stack is encoded, so later pushes do not change what the worker writes.
    auto state = std::make_shared<SavedState>();
    // A null stack is saved as an empty one.
    if (_currentPostProcessesAndPresetsArray) state->stack = *_currentPostProcessesAndPresetsArray;
    state->maxIndexKeyOfUsedEffect = _maxIndexKeyOfUsedEffect;
    // Encoded here: the presets it names may change on this thread while the worker writes.
    std::string error;
    std::optional<std::string> text =
        KeyedArchiver::archivedDataWithRootObject(Value::object(state, kManagerClassName), &error);
    if (!text) {
        setLastSaveError(error);
        std::fprintf(stderr, "opalene: applied effects not saved: %s\n", error.c_str());
        return false;
    }
    // The archive text, the path and the shared error holder are captured by value, so the worker
    // touches no manager state.
    stateWrites().schedule([text = std::move(*text),
                            path = storedFilePath("SharedCustomPresetsManagerSavedState"),
                            sink = m_lastSaveError] {
        std::string error;
        const bool saved = KeyedArchiver::writeArchivedData(text, path, &error);
        if (!saved) std::fprintf(stderr, "opalene: applied effects not saved: %s\n", error.c_str());
        // The worker's outcome overwrites any earlier error text, including one set on this
        // thread.
        std::lock_guard lock(sink->mutex);
        sink->text = saved ? std::string() : error;
        return saved;
    });
    return true;
}

void CustomPresetsManager::waitForStateWrites() {
    stateWrites().flush();
}

// If encoding fails the flush is skipped and false is returned at once.
bool CustomPresetsManager::saveCurrentState() {
    // Only this thread hands writes over, so the last one the worker ran is this one.
    return saveCurrentStateSoon() && stateWrites().flush();
}

std::shared_ptr<CustomPreset>
CustomPresetsManager::createCustomPresetWithName(std::optional<std::string> name) {
    std::vector<EffectRecord> records;
    // Reading through the accessor means an absent stack counts as empty.
    for (const Entry& entry : *currentPostProcessesAndPresetsArray()) {
        // Nested presets are expanded into their records, for example [A, P(B,C), D] gives A, B,
        // C, D; a null preset entry adds nothing.
        if (const EffectRecord* record = std::get_if<EffectRecord>(&entry))
            records.push_back(*record);
        else if (const auto& preset = std::get<std::shared_ptr<CustomPreset>>(entry))
            records.insert(records.end(), preset->ppStackArray().begin(), preset->ppStackArray().end());
    }
    // A stack of only empty or null presets also gives null.
    if (records.empty()) return nullptr;
    // The name is not checked here; storageRefusal applies when the preset is added.
    return std::make_shared<CustomPreset>(std::move(records),
                                          name ? std::move(*name) : generateNameForNewPreset());
}

std::string CustomPresetsManager::generateNameForNewPreset() {
    std::set<std::string> names;
    for (const auto& preset : presets())
        names.insert(preset->name());
    // With "Preset 1" and "Preset 3" taken, n = 2 is the first free one; the loop ends because the
    // set is finite.
    for (long n = 1;; ++n) {
        // 32 bytes hold "Preset " and any long value.
        char name[32];
        std::snprintf(name, sizeof name, "Preset %ld", n);
        if (!names.count(name)) return name;
    }
}

void CustomPresetsManager::setUndoManager(foundation::UndoManager* undoManager) {
    _undoManager = undoManager;
}
