#pragma once
// The image view's deferred calls by name, so that a cancel or a count names exactly what a
// perform scheduled (see `appkit::DeferredCall`).
namespace KXImageViewDeferredCalls {

inline constexpr const char* kDelayedSetNeedDisplayForImageLayer = "delayedSetNeedDisplayForImageLayer";
inline constexpr const char* kAnimationDidStop = "animationDidStop";
inline constexpr const char* kZoom = "zoom";
inline constexpr const char* kValidateCropButton = "validateCropButton";
inline constexpr const char* kUpdateCropFields = "updateCropFields";

} // namespace KXImageViewDeferredCalls
