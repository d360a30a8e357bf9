#pragma once
// The look a batch applies, as plain values that cross into a worker process: a preset's records,
// or one effect (the catalogue's, by index and name, or the editor's adjustments) with every
// parameter's value and its centre. In the worker it becomes that effect or preset again in the
// worker's own engine, so each photo is processed as the editor would process it.
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class CustomPreset;
class PostProcess;

class BatchLook {
  public:
    BatchLook();
    ~BatchLook();
    BatchLook(BatchLook&&) noexcept;
    BatchLook& operator=(BatchLook&&) noexcept;

    // The editor's selection; the preset wins when both are set. An empty look (neither) leaves
    // the photos as they are.
    static BatchLook of(PostProcess* effect, const std::shared_ptr<CustomPreset>& preset);

    foundation::Value value() const { return _value; }
    static BatchLook fromValue(foundation::Value value);

    // In the worker: the effect or preset with the recorded values set, made in this process's
    // engine (an adjustments effect is made and owned here). Empty when the effect is not in
    // this catalogue; null effect and preset for an empty look.
    struct Made {
        PostProcess* effect = nullptr;
        std::shared_ptr<CustomPreset> preset;
    };
    std::optional<Made> make();

  private:
    foundation::Value _value;
    std::unique_ptr<PostProcess> _adjustments;
};
