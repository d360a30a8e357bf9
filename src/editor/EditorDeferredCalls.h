#pragma once
// The editor's deferred calls by name, so that a cancel or a count names exactly what a perform
// scheduled (see `appkit::DeferredCall`).
namespace EditorDeferredCalls {

inline constexpr const char* kBeginLeavePainter = "_beginLeavePainter";
inline constexpr const char* kHideImageView = "hideImageView";
inline constexpr const char* kFinishFullScreenSwitch = "finishFullScreenSwitch";
inline constexpr const char* kResetRotationSpeed = "resetRotationSpeed";
inline constexpr const char* kUnblockRotateControls = "unblockRotateControls";
inline constexpr const char* kValidateSidebarKnobs = "validateSidebarKnobs";
// A side panel's repaint once it has slid in, and its removal once it has slid out.
inline constexpr const char* kRedrawRotationView = "redrawRotationView";
inline constexpr const char* kRedrawCropToolbar = "redrawCropToolbar";
inline constexpr const char* kRedrawSuperFilterToolbar = "redrawSuperFilterToolbar";
inline constexpr const char* kRemoveRotationView = "removeRotationView";
inline constexpr const char* kRemoveCropToolbar = "removeCropToolbar";
inline constexpr const char* kRemoveDrawingToolbar = "removeDrawingToolbar";
inline constexpr const char* kRemoveEffectSidebar = "removeEffectSidebar";
inline constexpr const char* kRemoveSuperFilterToolbar = "removeSuperFilterToolbar";

} // namespace EditorDeferredCalls
