/*
 * Sets the browser's tool buttons and the image view on entry, and shows the strip's previews
 * unless the tool is entered from the parameters tool or after an apply that took the strip down.
 */
#include "editor/tools/BrowserTool.h"

#include "controls/ViewAlpha.h"
#include "editor/EditorCommands.h"
#include "editor/document/EditorDocument.h"
#include "editor/tools/ToolHost.h"
#include "editor/tools/ToolServices.h"
#include "imageview/KXImageView.h"

#include <utility>

BrowserTool::BrowserTool(const EditorDocument& document, ToolServices& services)
    : _document(document), _services(services) {}

void BrowserTool::enter(int32_t old) {
    using Button = ToolServices::ToolButton;
    KXImageView& view = _services.photoView();
    _services.setToolButton(Button::Effects, true);
    _services.setToolButton(Button::Crop, false);
    _services.setToolButton(Button::Adjust, false);
    ViewAlpha::setAlpha(&view, 1);
    // The after-apply flag is read and cleared in one step, so it holds for a single entry only.
    const bool stripDown = std::exchange(_stripDownAfterApply, false);
    if (old != ToolHost::kParameters && !stripDown) _services.setBrowserPreviewsShown(true);
    if (_document.image()) view.zoomToFitAnimated(true);
    _services.validateZoomButtons();
}

void BrowserTool::leave(int32_t next) {
    _services.setToolButton(ToolServices::ToolButton::Effects, false);
    // Going to the parameters tool keeps the previews; going to any other tool hides them.
    if (next != ToolHost::kParameters) _services.setBrowserPreviewsShown(false);
}

std::optional<bool> BrowserTool::rule(std::string_view command) const {
    if (command == EditorCommands::kCopy) return _document.image() != nullptr;
    return std::nullopt;
}
