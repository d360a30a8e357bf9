#pragma once
// Whether the editor is writing its photo, and what waits for that write: the step a save question,
// an export, a share, an open or a close asked to run once the photo is saved (run only after a
// save that succeeds, so a failed save keeps it waiting), and the step parked until the window is
// the main window again.
#include <functional>
#include <utility>

class SaveState {
  public:
    // A write to a file is under way; the window waits for it.
    bool isSaving() const { return _saving; }
    void setSaving(bool saving) { _saving = saving; }

    void continueAfterSaving(std::function<void()> next) { _afterSaving = std::move(next); }
    bool continuationWaiting() const { return bool(_afterSaving); }
    void dropContinuation() { _afterSaving = nullptr; }
    std::function<void()> takeContinuation() { return std::exchange(_afterSaving, nullptr); }

    void continueAfterHidden(std::function<void()> next) { _afterHidden = std::move(next); }
    std::function<void()> takeContinuationAfterHidden() { return std::exchange(_afterHidden, nullptr); }

  private:
    bool _saving = false;
    std::function<void()> _afterSaving;
    std::function<void()> _afterHidden;
};
