#pragma once
// What the user chose to apply: a look of the browser (or the adjustments' own effect, or the
// frame shown), or a preset; the choice a save, an export or Apply renders at full size. At most
// one of the two is set by the browser's choose calls; the tools that tune or paint the choice
// set the look alone.
#include <memory>

class CustomPreset;
class PostProcess;

class LookChoice {
  public:
    PostProcess* effect() const { return _effect; }
    const std::shared_ptr<CustomPreset>& preset() const { return _preset; }
    bool empty() const { return !_effect && !_preset; }

    void setEffect(PostProcess* effect) { _effect = effect; }
    void setPreset(std::shared_ptr<CustomPreset> preset) { _preset = std::move(preset); }
    // A look chosen in the browser replaces any preset, and a preset any look.
    void choose(PostProcess* effect);
    void choose(std::shared_ptr<CustomPreset> preset);
    // The look is no longer chosen: its full-size pictures are freed with it.
    void dropEffect();
    // Neither a look nor a preset, the look's pictures freed.
    void clear();

  private:
    // The catalogue's, not owned.
    PostProcess* _effect = nullptr;
    std::shared_ptr<CustomPreset> _preset;
};
