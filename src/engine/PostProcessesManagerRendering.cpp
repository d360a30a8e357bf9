// The run machinery of the manager: thumbnail queue, renders, preset chains, frame pass, mask.
#include "engine/PostProcessesManager.h"

#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/LoadAhead.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessParameter.h"
#include "engine/PostProcessesManagerDelegate.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UndoManager.h"

#include "platform/foundation/MainQueue.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// An absent key gives nullopt, and so does a present value that getDouble cannot read as a number.
std::optional<double> recordNumber(const foundation::Dictionary& record, const char* key) {
    const auto it = record.find(key);
    return it == record.end() ? std::nullopt : it->second.getDouble();
}

void post(const char* name) {
    foundation::NotificationCenter::defaultCenter().postNotificationName(name);
}

// The manager's state and the shared working image have no lock: every entry point the editor
// uses runs on the main thread.
void assertMainThread() {
    // assert is compiled out under NDEBUG, so only debug builds check this.
    assert(foundation::MainQueue::isMainThread());
}

} // namespace

// ---- Runs and their notifications ----

void PostProcessesManager::startObservingRuns() {
    foundation::NotificationCenter& center = foundation::NotificationCenter::defaultCenter();
    // runEnded filters these by the "RunID" serial and by the sending effect, so ends of
    // superseded or stale runs are dropped.
    center.addObserver(this, "EndProcess", nullptr,
                       [this](const foundation::Notification& n) { runEnded(n, false); });
    // A run that could not produce anything ends like one without a result, so nothing waits.
    center.addObserver(this, "ProcessFailed", nullptr,
                       [this](const foundation::Notification& n) { runEnded(n, true); });
    // Progress goes through the same serial filter, so a cancelled run's late percentages never
    // reach the delegate.
    center.addObserver(this, "progressChanged", nullptr,
                       [this](const foundation::Notification& n) { progressDidChange(n); });
}

// The observer goes first, so no notification reaches the manager while the joins below block.
// Then the worker is joined, then any superseded thumbnail.
void PostProcessesManager::stopRuns() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    releaseWorker();
    settleSuperseded(true);
}

// At most one worker at a time: the previous one is cancelled and joined, and a superseded
// thumbnail is waited for, before the serial grows. If run 5 is replaced by run 6, any
// notification carrying RunID 5 fails runOf.
void PostProcessesManager::startRun(PostProcess* effect) {
    releaseWorker();
    settleSuperseded(true);
    _awaitedRun = ++_runSerial;
    const int64_t id = _awaitedRun;
    _progressRun = id;
    _progress = std::make_unique<foundation::Thread>(
        [effect, id, owner = std::weak_ptr<PostProcessesManager*>(_alive)] {
            effect->process(foundation::Value(id));
            // Posted to the main queue, so workerEnded runs there with the rest of the manager's
            // state. A null lock means the manager has been destroyed.
            foundation::MainQueue::async([owner, id] {
                if (auto manager = owner.lock()) (*manager)->workerEnded(id);
            });
        });
}

// Precondition: _progress is set (the only caller checks it). Any earlier superseded run is
// settled first, so there is never more than one. Its serial and effect are kept so its end can be
// recognised and its memory freed.
void PostProcessesManager::supersedeWorker() {
    // Only one at a time: nothing starts while one runs, and a render waits for it.
    settleSuperseded(true);
    _progress->cancel();
    _superseded = std::move(_progress);
    _supersededRun = _progressRun;
    _supersededEffect = _currentPP;
}

// Answers false only when a superseded run exists and wait is off. After the join, the effect's
// memory is freed and the deferred clean runs, followed by load-ahead for the fresh source.
bool PostProcessesManager::settleSuperseded(bool wait) {
    if (!_superseded) return true;
    if (!wait) return false;
    _superseded->join();
    _superseded.reset();
    if (_supersededEffect) _supersededEffect->freeMemory();
    _supersededEffect = nullptr;
    if (std::exchange(_cleanWhenSettled, false)) {
        PostProcess::global_clean();
        loadAheadForSource();
    }
    return true;
}

// Only the superseded run's return matters here. The queue was refused while it ran, so it is
// restarted now.
void PostProcessesManager::workerEnded(int64_t run) {
    if (!_superseded || run != _supersededRun) return;
    settleSuperseded(true); // it has returned: the join is immediate
    startGeneratingPreviewsIfNeaded();
}

// While a cancelled thumbnail still reads the working image, the free is deferred to
// settleSuperseded.
void PostProcessesManager::cleanWhenFree() {
    if (_superseded)
        _cleanWhenSettled = true;
    else
        PostProcess::global_clean();
}

// A refused move is only caught in debug builds. Release builds discard moveTo's answer.
void PostProcessesManager::enter(RenderRunState::State state) {
    const bool allowed = _run.moveTo(state);
    assert(allowed);
    (void)allowed;
}

void PostProcessesManager::endRun(bool hasResult) {
    enter(hasResult ? RenderRunState::State::Finished : RenderRunState::State::Failed);
}

// Only non-preview Render, PresetRender and FramePass runs can have left a full-size output in the
// working image.
bool PostProcessesManager::runsFullSize() const {
    using State = RenderRunState::State;
    return !_isPreviewMode &&
           (_run.is(State::Render) || _run.is(State::PresetRender) || _run.is(State::FramePass));
}

// PresetThumbnail gives 0 whatever _isPreviewMode says. Any other state gives 1 in preview mode
// and 2 otherwise.
int32_t PostProcessesManager::presetKind() const {
    return _run.is(RenderRunState::State::PresetThumbnail) ? 0 : _isPreviewMode ? 1 : 2;
}

// When the source cannot be restored into the working image, the image is freed instead, so the
// next prepare starts from nothing left over.
void PostProcessesManager::useSourceAsWorkingImage() {
    if (!PostProcess::restore_source(_originalImage)) PostProcess::global_clean();
}

// Split, the main run fills 0–80 of the bar and the frame pass 80–100. Unsplit, both fall back to
// a default-constructed span.
void PostProcessesManager::splitProgressForFrame(bool split) {
    _mainRunSpan = split ? ProgressSpan(0, 80) : ProgressSpan();
    _framePassSpan = split ? ProgressSpan(80, 100) : ProgressSpan();
}

// The cancel comes before the join so a running process can stop early instead of finishing.
// Without a worker, nothing happens.
void PostProcessesManager::releaseWorker() {
    if (!_progress) return;
    _progress->cancel();
    _progress->join();
    _progress.reset();
}

// Serials start at 1 (pre-increment from 0), so 0 never names a run. A missing or non-integer
// RunID, or no awaited run, gives 0.
int64_t PostProcessesManager::runOf(const foundation::Notification& notification) const {
    const foundation::Value* id = notification.userInfo.find("RunID");
    const int64_t run = id ? id->getInt64().value_or(0) : 0;
    return run != 0 && run == _awaitedRun ? run : 0;
}

// _awaitedRun is cleared before the handlers run. Their cancelGeneratingPreview calls then only
// join the ended worker, with no restore and no Cancelled state.
void PostProcessesManager::runEnded(const foundation::Notification& notification, bool failed) {
    if (!runOf(notification) || notification.object.identity() != _currentPP) return;
    _awaitedRun = 0;
    graphics::ImagePtr result;
    // The result image may be absent. processFinish then reads it from the working image, and the
    // preset step leaves it there for the next step.
    if (const foundation::Value* image = notification.userInfo.find("ResultImage"))
        result = image->getObject<const graphics::Image>("Image");
    // In a chain, the result feeds the next step. Otherwise the run is finished.
    if (_run.presetChain())
        processDoneGeneratePresetStep(std::move(result), failed);
    else
        processFinish(std::move(result), failed);
}

// The percentage is the notification's object. A missing percentage, effect or delegate drops it.
void PostProcessesManager::progressDidChange(const foundation::Notification& notification) {
    const std::optional<int64_t> percent = notification.object.getInt64();
    if (!runOf(notification) || !_currentPP || !percent || !_delegate) return;
    int64_t value = *percent;
    // A preset's frame pass counts as the chain's first share.
    if (_currentPreset && !_presetSteps.empty())
        value = ProgressSpan().child(_generatingIndex, _presetSteps.size()).at(double(value));
    // The frame pass and the main run each map into their own part of the bar, as set by
    // splitProgressForFrame.
    value = (_run.is(RenderRunState::State::FramePass) ? _framePassSpan : _mainRunSpan).at(double(value));
    _delegate->didChangedProgress(*this, value);
}

PostProcess* PostProcessesManager::currentFrameEffect() const {
    return _delegate ? _delegate->currentFrameEffect() : nullptr;
}

// Compares pointers only: a frame effect or a preset step not owned here answers false.
bool PostProcessesManager::isInCatalogue(const PostProcess* effect) const {
    return std::any_of(_postProcesses.begin(), _postProcesses.end(),
                       [effect](const auto& e) { return e.get() == effect; });
}

// ---- Thumbnail queue ----

void PostProcessesManager::pushEffectForGenerating(PostProcess* effect) {
    // The switch to effects happens even when the effect itself is then ignored. Pushing null
    // while presets are queued still empties the queue.
    assertMainThread();
    if (_isForPresetsGenarating) {
        if (_isGeneratingOn) {
            cancelGeneratingPreview();
            _currentPP = nullptr;
            _currentPreset = nullptr;
        }
        _stackEffects.clear();
    }
    _isForPresetsGenarating = false;
    // An effect that has a picture of its own or a finished thumbnail needs no run, and there is
    // nothing to run over without a source.
    if (!effect || effect->has_custom_preview_file() || effect->previewImage() || !_originalImage) return;
    if (std::find(_stackEffects.begin(), _stackEffects.end(), QueueEntry(effect)) != _stackEffects.end())
        return;
    _stackEffects.emplace_back(effect);
    // The newest entry is kept. With a limit of 7 and 8 queued, the oldest goes.
    checkMaxCount();
    startGeneratingPreviewsIfNeaded();
}

void PostProcessesManager::pushPresetForGenerating(std::shared_ptr<CustomPreset> preset) {
    assertMainThread();
    if (!_isForPresetsGenarating) {
        if (_isGeneratingOn) {
            cancelGeneratingPreview();
            _currentPP = nullptr;
            _currentPreset = nullptr;
        }
        _stackEffects.clear();
    }
    _isForPresetsGenarating = true;
    // A preset that already has its picture, or a missing source, is not queued, although the
    // switch above has already happened.
    if (!preset || preset->previewImage() || !_originalImage) return;
    const QueueEntry entry(preset);
    // Entries compare by shared_ptr identity, so two presets with the same content both queue.
    if (std::find(_stackEffects.begin(), _stackEffects.end(), entry) != _stackEffects.end()) return;
    _stackEffects.push_back(entry);
    checkMaxCount();
    startGeneratingPreviewsIfNeaded();
}

void PostProcessesManager::setMaxCountEffects(uint64_t count) {
    _maxCountEffects = count;
    checkMaxCount();
}

void PostProcessesManager::setMaxCountPresets(uint64_t count) {
    _maxCountPresets = count;
    checkMaxCount();
}

// Uses the limit of the kind now queued. Size 9 with limit 7 erases the first two entries. A limit
// of 0 empties the queue.
void PostProcessesManager::checkMaxCount() {
    const uint64_t limit = _isForPresetsGenarating ? _maxCountPresets : _maxCountEffects;
    if (_stackEffects.size() > limit)
        _stackEffects.erase(_stackEffects.begin(), _stackEffects.end() - std::ptrdiff_t(limit));
}

void PostProcessesManager::removeFromQueue(const QueueEntry& entry) {
    // Removes every equal entry. A missing entry changes nothing.
    std::erase(_stackEffects, entry);
}

void PostProcessesManager::setGeneratingOn(bool on) {
    assertMainThread();
    if (on == _isGeneratingOn) return;
    _isGeneratingOn = on;
    // Either way, whatever worker runs is stopped, a render included, before the queue may
    // restart.
    cancelGeneratingPreview();
    startGeneratingPreviewsIfNeaded();
}

void PostProcessesManager::setThumbnailsHeld(bool held) {
    assertMainThread();
    if (held == _thumbnailsHeld) return;
    _thumbnailsHeld = held;
    // Holding stops only thumbnail runs. A render keeps going.
    if (held &&
        (_run.is(RenderRunState::State::Thumbnail) || _run.is(RenderRunState::State::PresetThumbnail)))
        cancelGeneratingPreview();
    startGeneratingPreviewsIfNeaded();
}

void PostProcessesManager::startGeneratingPreviewsIfNeaded() {
    // Never starts over a running worker. Any earlier run has to end or be cancelled first.
    if (_progress || !_isGeneratingOn || _thumbnailsHeld || _stackEffects.empty() || !_originalImage) return;
    // The working image is the superseded run's until it ends; its end starts this again.
    if (!settleSuperseded(false)) return;
    cancelGeneratingPreview();
    // Each thumbnail starts from the source's own pixels, not from what an earlier render left.
    useSourceAsWorkingImage();
    if (_isForPresetsGenarating) {
        // std::get cannot fail here: both pushes empty the queue when the kind changes, so the
        // front has the flagged kind.
        _currentPreset = std::get<std::shared_ptr<CustomPreset>>(_stackEffects.front());
        _generatingIndex = 0;
        enter(RenderRunState::State::PresetThumbnail);
        // A chain's first step reads the source. Later steps read what the step before made.
        _imagePreviewSource = _originalImage;
        previewGeneretingForSelectedPreset();
        return;
    }
    if (_currentPP) {
        // The previous effect leaves its preview state before another one takes the working image.
        _currentPP->freeMemory();
        _currentPP->on_preview_exit();
    }
    PostProcess* effect = std::get<PostProcess*>(_stackEffects.front());
    _currentPP = effect;
    effect->prepare(_originalImage);
    // Small, silent preview: thumbnails use the small preview buffer and report no progress.
    effect->set_preview_mode(true);
    effect->setIsSmallPreview(true);
    effect->set_silent_mode(true);
    enter(RenderRunState::State::Thumbnail);
    startRun(effect);
}

void PostProcessesManager::cancelGeneratingPreview() {
    if (!_progress) return;
    // Read before any change: a run whose end was already handled counts as ended, not
    // interrupted.
    const bool interrupted = _awaitedRun != 0;
    const bool fullSize = interrupted && runsFullSize();
    using State = RenderRunState::State;
    // No one waits for an effect's thumbnail: the main thread does not wait for it either (an
    // undo, a redo, a new photo cancel one). Other runs are joined before anything below touches
    // the working image: they may not have reached their lock yet when cancelled, and a preset's
    // step has borrowed values (its centre among them) that are given back at once.
    const bool thumbnail = interrupted && _run.is(State::Thumbnail);
    // An effect's thumbnail is left to end on its own. Any other run is joined before the working
    // image or borrowed values are touched.
    if (thumbnail)
        supersedeWorker();
    else
        releaseWorker();
    _awaitedRun = 0;
    if (_currentPP) {
        // A superseded effect's memory is freed in settleSuperseded, once its thread is done with
        // it.
        if (!thumbnail) _currentPP->freeMemory();
        // A preset step or a frame pass cut short must not leave its borrowed values behind.
        if (interrupted) restoreSavedValues(_currentPP);
    }
    // A full-size run may have installed its output before the cancel reached it; later previews
    // must start again from the source image.
    if (fullSize || (_currentPreset && _generatingIndex != 0)) cleanWhenFree();
    // A run that ended normally keeps its Finished or Failed state.
    if (interrupted) enter(RenderRunState::State::Cancelled);
    _generatingIndex = 0;
}

// The same pointer is ignored. The queue is kept and restarts over the new picture when generation
// turns back on.
void PostProcessesManager::setOriginalImage(graphics::ImagePtr image) {
    assertMainThread();
    if (image == _originalImage) return;
    cancelGeneratingPreview();
    setGeneratingOn(false);
    // The clean is requested before the swap, so a deferred clean frees the old picture's working
    // image.
    cleanWhenFree();
    _originalImage = std::move(image);
    _maskCashedProperties.clear();
    // A clean put off for a thumbnail still running asks when it is done.
    if (!_cleanWhenSettled) loadAheadForSource();
    setGeneratingOn(true);
}

void PostProcessesManager::setLoadsAhead(bool on) {
    assertMainThread();
    // Destroying the LoadAhead waits for the picture being decoded, as the header states.
    if (on == bool(_loadAhead)) return;
    _loadAhead = on ? std::make_unique<LoadAhead>() : nullptr;
    loadAheadForSource();
}

void PostProcessesManager::waitForLoadsAhead() {
    if (_loadAhead) _loadAhead->wait();
}

void PostProcessesManager::loadAheadForSource() {
    // Nothing is requested while off or without a source. All looks are passed, frame effects
    // included.
    if (!_loadAhead || !_originalImage) return;
    std::vector<PostProcess*> looks;
    for (const auto& look : _postProcesses)
        looks.push_back(look.get());
    _loadAhead->request(std::move(looks));
}

// ---- Renders ----

void PostProcessesManager::leavePreviewOfCurrentEffect(PostProcess* next, bool isPreview) {
    // Re-rendering the effect already in preview keeps its preview state: no exit and no re-entry.
    if (_isPreviewMode && next == _currentPP) return;
    if (_currentPP) _currentPP->on_preview_exit();
    if (isPreview) next->on_preview_entered();
}

void PostProcessesManager::generateImageForPostProcess(PostProcess* effect, bool isPreview,
                                                       PostProcessesManagerDelegate* delegate) {
    assertMainThread();
    if (!effect) return;
    // A new render must not finish with the previous render's kept unframed image.
    forgetFramePass();
    setGeneratingOn(false);
    _delegate = delegate;
    cancelGeneratingPreview();
    // A render replaces the working image, so a cancelled thumbnail that still reads it is waited
    // for.
    settleSuperseded(true);
    leavePreviewOfCurrentEffect(effect, isPreview);
    if (_currentPP) _currentPP->freeMemory();
    _isPreviewMode = isPreview;
    _currentPP = effect;
    _currentPreset = nullptr;
    useSourceAsWorkingImage();
    effect->prepare(_originalImage);
    effect->set_preview_mode(isPreview);
    effect->set_silent_mode(isPreview);
    effect->setIsSmallPreview(false);
    // Split only when a frame exists and the effect is not itself a frame. Then a frame pass will
    // follow the main run.
    if (!isPreview) splitProgressForFrame(currentFrameEffect() && !effect->isFrame());
    enter(RenderRunState::State::Render);
    startRun(effect);
}

// Keeps _beforeFrameResult: processFinish and finishSelectedPreset set it just before calling this
// for a frame pass.
void PostProcessesManager::generateImageForImage(graphics::ImagePtr image, PostProcess* frameProcess,
                                                 bool isPreview, PostProcessesManagerDelegate* delegate) {
    assertMainThread();
    if (!frameProcess) return;
    setGeneratingOn(false);
    _delegate = delegate;
    cancelGeneratingPreview();
    settleSuperseded(true);
    leavePreviewOfCurrentEffect(frameProcess, isPreview);
    if (_currentPP) _currentPP->freeMemory();
    _isPreviewMode = isPreview;
    _currentPP = frameProcess;
    _currentPreset = nullptr;
    frameProcess->prepare(std::move(image));
    frameProcess->set_preview_mode(isPreview);
    frameProcess->set_silent_mode(isPreview);
    // Full-size frame passes leave the small-preview flag as it was.
    if (isPreview) frameProcess->setIsSmallPreview(false);
    enter(RenderRunState::State::FramePass);
    startRun(frameProcess);
}

void PostProcessesManager::generateImageForPreset(std::shared_ptr<CustomPreset> preset, bool isPreview,
                                                  PostProcessesManagerDelegate* delegate) {
    assertMainThread();
    if (!preset) return;
    forgetFramePass();
    setGeneratingOn(false);
    _delegate = delegate;
    cancelGeneratingPreview();
    settleSuperseded(true);
    if (_currentPP) {
        _currentPP->on_preview_exit();
        _currentPP->freeMemory();
    }
    _currentPP = nullptr;
    _isPreviewMode = isPreview;
    _currentPreset = std::move(preset);
    _generatingIndex = 0;
    // Any frame splits the bar, since a preset is never itself a frame.
    if (!isPreview) splitProgressForFrame(currentFrameEffect() != nullptr);
    useSourceAsWorkingImage();
    enter(RenderRunState::State::PresetRender);
    _imagePreviewSource = _originalImage;
    // With no runnable steps, the chain ends at once with _imagePreviewSource, here the source
    // itself, as its result.
    previewGeneretingForSelectedPreset();
}

void PostProcessesManager::cancelGeneratingImage() {
    assertMainThread();
    cancelGeneratingPreview();
    forgetFramePass();
    setGeneratingOn(true);
    // A current effect not owned by the catalogue is dropped here.
    if (_currentPP && !isInCatalogue(_currentPP)) _currentPP = nullptr;
}

void PostProcessesManager::cleanWorkingImage() {
    assertMainThread();
    // Generation off first: turning it on before the clean would start a queued thumbnail over
    // the picture the clean is about to free.
    stopEveryRun();
    cleanWhenFree();
    // When the clean is deferred, settleSuperseded asks for the load-ahead once the thumbnail
    // ends.
    if (!_cleanWhenSettled) loadAheadForSource();
    setGeneratingOn(true);
}

void PostProcessesManager::stopEveryRun() {
    setGeneratingOn(false);
    cancelGeneratingPreview();
    forgetFramePass();
    if (_currentPP && !isInCatalogue(_currentPP)) _currentPP = nullptr;
}

void PostProcessesManager::forgetFramePass() {
    _beforeFrameResult = nullptr;
    _beforeFrameProcess = nullptr;
}

// ---- Ends of runs ----

void PostProcessesManager::processFinish(graphics::ImagePtr result, bool failed) {
    // Read before the branches change _run or clear _currentPP.
    PostProcess* effect = _currentPP;
    const bool preview = _isPreviewMode;
    const bool thumbnail = _run.is(RenderRunState::State::Thumbnail);
    const bool framePass = _run.is(RenderRunState::State::FramePass);
    if (!result && !failed)
        result = PostProcess::resultImageFromCurrentDataType(thumbnail ? 2 : (preview ? 1 : 0));
    // The mask is skipped for frames, so a frame pass never blends twice.
    if (result && !effect->isFrame() && _mask && !_generateWithoutMask && !_hideMask)
        result = blendWithMask(result);

    PostProcess* frame = nullptr;
    if (thumbnail) {
        endRun(result != nullptr);
        removeFromQueue(effect);
        if (result) effect->setPreviewImage(result);
        // _awaitedRun is already 0, so this only joins the ended worker. No Cancelled state and no
        // restore.
        cancelGeneratingPreview();
        _currentPP = nullptr;
    } else if (_currentPreset) {
        // The end of a preset's frame pass. The preset already has its unframed thumbnail; the
        // frame keeps its own. All state is settled before the delegate hears of it.
        endRun(result != nullptr);
        // Reached only at the end of a preset's frame pass: finishSelectedPreset gives
        // _currentPreset back after generateImageForImage clears it. Chain steps go to
        // processDoneGeneratePresetStep.
        std::shared_ptr<CustomPreset> preset = std::move(_currentPreset);
        graphics::ImagePtr beforeFrame = std::move(_beforeFrameResult);
        if (framePass) restoreSavedValues(effect);
        if (preview) removeFromQueue(preset);
        if (_delegate) _delegate->finishPreset(*this, preset, result, beforeFrame, preview);
        if (preview) setGeneratingOn(true);
    } else if (result && !effect->isFrame() && (frame = currentFrameEffect())) {
        // No endRun here: the state moves on to FramePass in generateImageForImage. The unframed
        // result is kept to report next to the framed one.
        if (preview) {
            effect->setPreviewImage(result);
            removeFromQueue(effect);
        }
        _beforeFrameResult = result;
        _beforeFrameProcess = effect;
        setFrameParametr(frame);
        generateImageForImage(result, frame, preview, _delegate);
    } else {
        endRun(result != nullptr);
        // After a frame pass, the effect chosen is reported, not the frame. Example: Render of an
        // effect, then FramePass: finishPostProcess gets that effect, the framed result and the
        // unframed image.
        PostProcess* reported = _beforeFrameProcess ? _beforeFrameProcess : effect;
        graphics::ImagePtr beforeFrame = std::move(_beforeFrameResult);
        _beforeFrameProcess = nullptr;
        if (framePass) restoreSavedValues(effect);
        if (preview) setGeneratingOn(true);
        if (_delegate) _delegate->finishPostProcess(*this, reported, result, beforeFrame, preview);
    }
    // Starts the next thumbnail only when no worker is left. A frame pass just started keeps it
    // waiting.
    startGeneratingPreviewsIfNeaded();
}

void PostProcessesManager::setFrameParametr(PostProcess* frame) {
    if (PostProcessParameter* p = frame->param_1()) {
        _savedParam1 = p->value();
        // Called only with a frame from currentFrameEffect, which needs a delegate, so _delegate
        // is set. The value is given back by restoreSavedValues when the pass ends.
        p->setValue(_delegate->frameParametr());
    }
}

// ---- Presets ----

std::vector<PostProcessesManager::PresetStep>
PostProcessesManager::runnableSteps(const CustomPreset& preset) {
    std::vector<PresetStep> steps;
    for (const EffectRecord& record : preset.ppStackArray()) {
        const auto name = record.find(CustomPresetEffectNameKey);
        // A missing or non-string name gives no effect and is reported as an empty name.
        const std::string* text = name == record.end() ? nullptr : name->second.getString();
        PostProcess* effect = text ? postProcessWithName(*text) : nullptr;
        if (effect) {
            steps.push_back({effect, &record});
            continue;
        }
        // An imported preset may name an effect this catalogue lacks: its step is skipped.
        const std::string shown = text ? *text : std::string();
        // Each unknown name is reported once for the manager's lifetime, across all presets.
        if (_reportedUnknownEffects.insert(shown).second)
            std::fprintf(stderr, "Preset \"%s\": no effect named \"%s\"; that step is skipped\n",
                         preset.name().c_str(), shown.c_str());
    }
    return steps;
}

void PostProcessesManager::applyRecord(PostProcess* effect, const foundation::Dictionary& record) {
    const auto set = [&](PostProcessParameter* parameter, const char* key, std::optional<double>& saved) {
        const std::optional<double> value = recordNumber(record, key);
        if (!value || !parameter) return;
        saved = parameter->value();
        // Narrowed to float and widened again, so 0.1 becomes about 0.10000000149. The old value
        // is saved only when one is written.
        parameter->setValue(double(float(*value)));
    };
    set(effect->param_1(), CustomPresetParam1NumberValueKey, _savedParam1);
    set(effect->param_2(), CustomPresetParam2NumberValueKey, _savedParam2);
    // The centre is saved whenever it is supported, even if the record lacks a point. Both x and y
    // are needed to move it.
    if (!effect->isCenterSupported()) return;
    _savedEffectCenter = effect->effectCenter();
    const std::optional<double> x = recordNumber(record, CustomPresetCenterEffectXValueKey);
    const std::optional<double> y = recordNumber(record, CustomPresetCenterEffectYValueKey);
    if (x && y) effect->setEffectCenter({double(float(*x)), double(float(*y))});
}

void PostProcessesManager::restoreSavedValues(PostProcess* effect) {
    if (_savedParam1 && effect->param_1()) effect->param_1()->setValue(*_savedParam1);
    if (_savedParam2 && effect->param_2()) effect->param_2()->setValue(*_savedParam2);
    if (_savedEffectCenter && effect->isCenterSupported()) effect->setEffectCenter(*_savedEffectCenter);
    _savedParam1.reset();
    _savedParam2.reset();
    // Clearing makes a second restore a no-op, so overlapping cancel and finish paths cannot apply
    // stale values.
    _savedEffectCenter.reset();
}

void PostProcessesManager::previewGeneretingForSelectedPreset() {
    if (!_currentPreset) return;
    // Gives back the previous step's overrides before another effect takes over.
    if (_generatingIndex != 0 && _currentPP) restoreSavedValues(_currentPP);
    // Steps are recomputed only at a chain's start, so the indices stay stable while the chain
    // runs.
    if (_generatingIndex == 0) _presetSteps = runnableSteps(*_currentPreset);

    if (_generatingIndex < _presetSteps.size()) {
        // A copy: the step stays valid while the loop below changes other state.
        const PresetStep step = _presetSteps[_generatingIndex];
        if (_currentPP) _currentPP->freeMemory();
        _currentPP = step.effect;
        applyRecord(step.effect, *step.record);
        const int32_t kind = presetKind();
        if (kind == 2) {
            step.effect->set_silent_mode(false);
            step.effect->set_preview_mode(false);
            step.effect->setIsSmallPreview(false);
        } else if (_generatingIndex == 0) {
            step.effect->set_preview_mode(true);
            step.effect->setIsSmallPreview(kind == 0);
        } else {
            // A later step runs at full size over what the step before made: its result image, the
            // preview buffer the first step wrote (made the working image here), or the working
            // image a later per-pixel step already replaced.
            step.effect->set_preview_mode(false);
            step.effect->setIsSmallPreview(false);
            // Applies only when the first step left no result image but wrote a buffer: that
            // buffer becomes the working image. If it cannot, the chain is abandoned.
            if (!_imagePreviewSource && _generatingIndex == 1 &&
                !(kind == 1 ? PostProcess::updateContextForPreviewData()
                            : PostProcess::updateContextForSmallPreviewData())) {
                abandonSelectedPreset();
                return;
            }
        }
        // Null when the step before left its output in the working image. The effect then runs
        // over that image.
        step.effect->prepare(_imagePreviewSource);
        // Previews and thumbnails run silent. Full-size steps report progress.
        if (kind != 2) step.effect->set_silent_mode(true);
        startRun(step.effect);
        return;
    }

    if (!_imagePreviewSource) {
        const bool oneStep = _presetSteps.size() == 1;
        const int32_t kind = presetKind();
        // The last step left no result image. One step reads the buffer its kind wrote (preview 1,
        // thumbnail 2). With several steps the later ones ran full size, so a three-step thumbnail
        // reads type 0.
        _imagePreviewSource = PostProcess::resultImageFromCurrentDataType(oneStep && kind == 1   ? 1
                                                                          : oneStep && kind == 0 ? 2
                                                                                                 : 0);
    }
    _generatingIndex = 0;
    graphics::ImagePtr result = std::move(_imagePreviewSource);
    finishSelectedPreset(std::move(result));
}

void PostProcessesManager::processDoneGeneratePresetStep(graphics::ImagePtr result, bool failed) {
    // The worker has returned, so the join is immediate and the next step can start.
    releaseWorker();
    if (failed) {
        abandonSelectedPreset();
        return;
    }
    ++_generatingIndex;
    _imagePreviewSource = std::move(result);
    // A returned image carries the chain, so the working image is freed. Without one, the next
    // step runs over the working image.
    if (_imagePreviewSource) PostProcess::global_clean();
    previewGeneretingForSelectedPreset();
}

void PostProcessesManager::abandonSelectedPreset() {
    if (_currentPP) restoreSavedValues(_currentPP);
    _generatingIndex = 0;
    _imagePreviewSource = nullptr;
    // A null result ends the chain as Failed and still tells the delegate or clears the queue
    // entry.
    finishSelectedPreset(nullptr);
}

void PostProcessesManager::finishSelectedPreset(graphics::ImagePtr result) {
    std::shared_ptr<CustomPreset> preset = _currentPreset;
    // Always freed: the result is held as an image, and a frame pass prepares from it.
    PostProcess::global_clean();
    if (presetKind() == 0) {
        endRun(result != nullptr);
        removeFromQueue(preset);
        if (result) {
            preset->setPreviewImage(result);
            // Only a thumbnail result is saved with the presets.
            CustomPresetsManager::sharedCustomPresetsManager().savePresets();
        }
    } else {
        const bool preview = _isPreviewMode;
        PostProcess* frame = result ? currentFrameEffect() : nullptr;
        // With a frame pass to come, the state moves on to FramePass instead of ending here.
        if (!frame) endRun(result != nullptr);
        if (preview) {
            if (result) preset->setPreviewImage(result);
            removeFromQueue(preset);
        }
        if (!frame) {
            if (_delegate) _delegate->finishPreset(*this, preset, result, nullptr, preview);
            if (preview) setGeneratingOn(true);
        } else {
            _beforeFrameResult = result;
            // Null so the preset, not a step's effect, is reported at the frame pass's end.
            _beforeFrameProcess = nullptr;
            setFrameParametr(frame);
            generateImageForImage(result, frame, preview, _delegate);
            // Set after generateImageForImage, which clears it, so processFinish reports the
            // preset.
            _currentPreset = preset;
        }
    }
    startGeneratingPreviewsIfNeaded();
}

// ---- Synchronous ----

graphics::ImagePtr PostProcessesManager::getProcessedImageForPostProcess(PostProcess* effect,
                                                                         graphics::ImagePtr image,
                                                                         bool takeWorkingImage) {
    // Blocks the calling main thread for the whole run. Generation is left off.
    assertMainThread();
    if (!effect) return nullptr;
    setGeneratingOn(false);
    cancelGeneratingPreview();
    settleSuperseded(true);
    leavePreviewOfCurrentEffect(effect, false);
    if (_currentPP) _currentPP->freeMemory();
    _isPreviewMode = false;
    _currentPP = effect;
    _currentPreset = nullptr;
    effect->prepare(std::move(image));
    effect->set_preview_mode(false);
    effect->set_silent_mode(false);
    graphics::ImagePtr result = effect->process();
    // A null result from process() means the output is in the working image, at full size (type
    // 0).
    if (result) return result;
    return takeWorkingImage ? PostProcess::takeResultImage() : PostProcess::resultImageFromCurrentDataType(0);
}

graphics::ImagePtr
PostProcessesManager::getProcessedImageForPreset(const std::shared_ptr<CustomPreset>& preset,
                                                 graphics::ImagePtr image, bool takeWorkingImage) {
    assertMainThread();
    // A null preset, or one with no runnable steps, gives the input back.
    if (!preset) return image;
    const std::vector<PresetStep> steps = runnableSteps(*preset);
    for (size_t i = 0; i < steps.size(); ++i) {
        applyRecord(steps[i].effect, *steps[i].record);
        image = getProcessedImageForPostProcess(steps[i].effect, std::move(image),
                                                takeWorkingImage && i + 1 == steps.size());
        // Restored after every step, so the catalogue's effects keep the user's values.
        restoreSavedValues(steps[i].effect);
    }
    return image;
}

graphics::ImagePtr PostProcessesManager::getProcessedImageForBatch(
    PostProcess* effect, const std::shared_ptr<CustomPreset>& preset, graphics::ImagePtr image) {
    assertMainThread();
    stopEveryRun();
    settleSuperseded(true);
    // Every picture in a batch starts with no working image left from the one before.
    PostProcess::global_clean();
    // The photo is done with the working image: it becomes the result instead of being copied.
    if (preset) return getProcessedImageForPreset(preset, std::move(image), true);
    if (effect) return getProcessedImageForPostProcess(effect, std::move(image), true);
    return image;
}

graphics::ImagePtr PostProcessesManager::getFramedImageForPPFrame(PostProcess* frame, double frameParametr,
                                                                  graphics::ImagePtr image) {
    assertMainThread();
    if (!frame) return nullptr;
    setGeneratingOn(false);
    settleSuperseded(true);
    // Saved locally, not in _savedParam1, so a pending frame pass's saved value is untouched.
    std::optional<double> saved;
    if (PostProcessParameter* p = frame->param_1()) {
        saved = p->value();
        p->setValue(frameParametr);
    }
    frame->set_preview_mode(false);
    frame->setIsSmallPreview(false);
    frame->prepare(std::move(image));
    // A whole-image run on this thread, with no worker and no notifications.
    graphics::ImagePtr result = frame->custom_process_function();
    frame->freeMemory();
    if (saved) frame->param_1()->setValue(*saved);
    // Generation is turned on even if it was off before the call.
    setGeneratingOn(true);
    return result;
}

// ---- Mask ----

void PostProcessesManager::setMask(coreimage::ImagePtr mask) {
    assertMainThread();
    // The same pointer is ignored, so an undo that sets the same mask registers nothing.
    if (mask == _mask) return;
    setHideMask(false);
    if (foundation::UndoManager* undo = _delegate ? _delegate->undoManager() : nullptr)
        undo->registerUndo(this, [this, old = _mask] { setMask(old); });
    post(UndoManagerStackChanged);
    // Keeps the last non-null mask, so removing the mask keeps it as recentMask.
    if (_mask) _recentMask = _mask;
    _mask = std::move(mask);
    _maskCashedProperties.clear();
    for (PostProcess* effect : nonFrameProcesses())
        effect->setPreviewImage(nullptr);
}

void PostProcessesManager::setHideMask(bool hide) {
    assertMainThread();
    if (hide == _hideMask) return;
    // This one uses _undoManager. The undo flips the flag back through this same method.
    if (_undoManager) _undoManager->registerUndo(this, [this, old = _hideMask] { setHideMask(old); });
    post(UndoManagerStackChanged);
    _hideMask = hide;
    post(PostProcessesManagerHideMaskDidChange);
}

// Precondition: _mask is set (processFinish checks it). Core Image takes the result where the mask
// is white and the source where it is black.
graphics::ImagePtr PostProcessesManager::blendWithMask(const graphics::ImagePtr& result) {
    const int w = result->width(), h = result->height();
    const graphics::Rect bounds(0, 0, w, h);
    const coreimage::Context context;
    // The source at this size, made once: previews and thumbnails would resample it every time.
    coreimage::ImagePtr& background =
        _maskCashedProperties["{" + std::to_string(w) + ", " + std::to_string(h) + "}"];
    if (!background && _originalImage) {
        background = coreimage::Image::imageWithCGImage(_originalImage);
        // A 4000x3000 source for a 1000x750 result scales by 0.25 on each axis.
        if (_originalImage->width() != w || _originalImage->height() != h)
            background = coreimage::Image::imageWithCGImage(
                context.createCGImage(scaledImageFromImage(background, double(w) / _originalImage->width(),
                                                           double(h) / _originalImage->height()),
                                      bounds));
    }
    // Without a source, the result comes back unblended and the empty cache entry stays.
    if (!background) return result;

    // Each axis by its own ratio: a preview's sides are rounded up separately.
    coreimage::ImagePtr mask = _mask;
    const graphics::Rect maskExtent = _mask->extent();
    if (maskExtent.size.width != w || maskExtent.size.height != h)
        mask = scaledImageFromImage(_mask, w / maskExtent.size.width, h / maskExtent.size.height);

    coreimage::FilterPtr filter = coreimage::Filter::filterWithName("CIBlendWithMask");
    filter->setValue("inputImage", coreimage::Image::imageWithCGImage(result));
    filter->setValue("inputBackgroundImage", background);
    filter->setValue("inputMaskImage", mask);
    graphics::ImagePtr blended = context.createCGImage(filter->outputImage(), bounds);
    // A failed render gives back the unblended result. A blend keeps the result's point size.
    return blended ? blended->withPointSize(result->pointSize()) : result;
}
