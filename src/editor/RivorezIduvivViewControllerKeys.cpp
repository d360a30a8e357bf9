// The crop that apply-and-wait applies, the window's keys and the clipboard of the editor.
#include "controls/KXButton.h"
#include "controls/Localized.h"
#include "editor/FilterToolbarViewController.h"
#include "editor/ImageOpening.h"
#include "editor/ImagePasteboard.h"
#include "editor/PasteReader.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/SuperFilterToolbarViewController.h"
#include "editor/TopBar.h"
#include "editor/browser/SelectPostProcessViewController.h"
#include "editor/tools/EditorTool.h"
#include "imageview/CIMicroPaintView.h"
#include "imageview/DrawingToolbarController.h"
#include "imageview/KXImageView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ExtensionBuild.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMainWindow>

namespace {

// Ctrl, Super and Alt (Qt's Control, Meta and Alt): a key pressed with one of them is a shortcut.
constexpr Qt::KeyboardModifiers kStepBlockingModifiers =
    Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;

bool isKey(const QKeyEvent& event, const char* text, Qt::Key key) {
    return event.text() == QLatin1String(text) || (event.text().isEmpty() && event.key() == key);
}

// A key handed on to the brush toolbar or the canvas, which they may leave unhandled: Qt then
// passes it up to the window, where it must end instead of being handed on again.
const QEvent* g_forwardedKey = nullptr;

// Answers whether the receiver took the key.
bool forwardKey(QWidget* receiver, const QKeyEvent& event) {
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                   event.count());
    g_forwardedKey = &copy;
    QCoreApplication::sendEvent(receiver, &copy);
    g_forwardedKey = nullptr;
    return copy.isAccepted();
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

} // namespace

// ---- Apply-and-wait

// A pending crop or turn on screen is applied at once.
bool RivorezIduvivViewController::applyCropIfShown() {
    if (tool() != kCrop || !applyCropButton() || !applyCropButton()->isEnabled()) return false;
    const graphics::ImagePtr before = _document->image();
    applyCropClick();
    return _document->image() != before;
}

// ---- Keys

bool RivorezIduvivViewController::handleKeyEvent(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (event == g_forwardedKey) return true;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (isModifierKey(key.key())) {
        flagsChanged(key);
        return false;
    }
    // Only the window's own keys end here: Tab, Space and Return go on to the focused control.
    if (event->type() == QEvent::KeyPress) return keyDown(key);
    return keyUp(key);
}

bool RivorezIduvivViewController::keyDown(const QKeyEvent& event) {
    if (_isDisabledInteraction) return false;
    // A held key repeats as press and release pairs: toggles and holds act on the first press only.
    const bool repeat = event.isAutoRepeat();
    auto* painter = window()->findChild<CIMicroPaintView*>();
    const bool step = tool() == kParameters && !(event.modifiers() & kStepBlockingModifiers);
    bool handled = true;
    const bool confirm = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (confirm || event.key() == Qt::Key_Escape) {
        handled = !repeat && panelKey(confirm);
    } else if (event.key() == Qt::Key_Space) {
        handled = tool() == kPainter && painter;
        if (handled && !repeat) painter->setMoveImageUsingSpace(true);
    } else if (step && event.key() == Qt::Key_Left) {
        _selectPostProcessViewController->buttonShowPreviousEffectPreviewClick();
    } else if (step && event.key() == Qt::Key_Right) {
        _selectPostProcessViewController->buttonShowNextEffectPreviewClick();
    } else if (isKey(event, ";", Qt::Key_Semicolon)) {
        // The buttons' own commands decide their states, as a click would.
        if (topBar().compareButton()->isEnabled() && !repeat) emit topBar().compareButton()->clicked();
    } else if (isKey(event, "\\", Qt::Key_Backslash)) {
        if (!topBar().quickCompareButton()->state() && topBar().compareButton()->isEnabled() && !repeat) {
            if (topBar().compareButton()->state())
                emit topBar().compareButton()->clicked();
            else if (topBar().quickCompareButton()->isEnabled())
                emit topBar().quickCompareButton()->clicked();
        }
    } else {
        handled = false;
    }
    if (auto* toolbar = window()->findChild<DrawingToolbarController*>())
        handled = forwardKey(toolbar, event) || handled;
    return handled;
}

// Return presses the open panel's default button and Escape its cancel; each tool answers for its
// panel (`EditorTool`). Answers whether the key did something.
bool RivorezIduvivViewController::panelKey(bool confirm) {
    EditorTool* current = currentTool();
    if (!current) return false;
    return confirm ? current->apply() : current->cancel();
}

bool RivorezIduvivViewController::keyUp(const QKeyEvent& event) {
    const bool space = event.key() == Qt::Key_Space, backslash = isKey(event, "\\", Qt::Key_Backslash);
    auto* painter = window()->findChild<CIMicroPaintView*>();
    const bool mine = backslash || (space && tool() == kPainter && painter);
    // The release half of an autorepeat pair: the key is still held.
    if (!mine || event.isAutoRepeat()) return mine;
    if (space)
        painter->setMoveImageUsingSpace(false);
    else if (topBar().quickCompareButton()->state())
        emit topBar().quickCompareButton()->clicked();
    return true;
}

void RivorezIduvivViewController::flagsChanged(const QKeyEvent& event) {
    if (tool() != kPainter) return;
    if (auto* painter = window()->findChild<CIMicroPaintView*>()) forwardKey(painter, event);
}

// ---- Clipboard and drops

std::vector<std::string> RivorezIduvivViewController::readablePasteboardTypes() const {
    return ImagePasteboard::readablePasteboardTypes();
}

std::vector<std::string> RivorezIduvivViewController::writableTypesForPasteboard() const {
    return _document->image() ? ImagePasteboard::writableTypesForPasteboard() : std::vector<std::string>{};
}

QMimeData* RivorezIduvivViewController::writeDataToPasteboard() const {
    if (writableTypesForPasteboard().empty()) return nullptr;
    return new ImagePasteboard::ImageMimeData(_document->image());
}

void RivorezIduvivViewController::copy() {
    if (QMimeData* data = writeDataToPasteboard()) QApplication::clipboard()->setMimeData(data);
}

void RivorezIduvivViewController::paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (canReadDataFromPasteboard(data)) readDataFromPasteboard(data);
}

// In the extension the photo is the library's: a dropped or pasted picture would be written back
// under its name. The drop view, the image view and Paste all ask here.
bool RivorezIduvivViewController::canReadDataFromPasteboard(const QMimeData* pasteboard) {
    if (services::ExtensionBuild::isOn()) return false;
    return ImagePasteboard::canRead(pasteboard, ImageOpening::readableFileTypes());
}

// A list of files opens its first file only; image data opens as a new untitled picture.
void RivorezIduvivViewController::readDataFromPasteboard(const QMimeData* pasteboard) {
    const std::optional<std::string> path = ImagePasteboard::firstFilePath(pasteboard);
    if (path && ImagePasteboard::isReadableFile(*path, ImageOpening::readableFileTypes())) {
        openWithSavingCurrentImageURL(*path);
        return;
    }
    // Encoded data is a file from another program: read as any file from outside is, in the image
    // helper's process, on a worker; it arrives in continuePaste.
    if (ImagePasteboard::hasEncodedImage(pasteboard)) {
        if (!_paste->read(pasteboard))
            showErrorOpeningFile(
                "Untitled",
                localized("The pasted picture cannot be written to a temporary file.").toStdString());
        holdThumbnailsWhileReading();
        return;
    }
    if (graphics::ImagePtr image = ImagePasteboard::imageFromPasteboard(pasteboard))
        openWithSavingCurrentImageNewImage(std::move(image));
}

PhotoOpener& RivorezIduvivViewController::pasteOpener() const {
    return _paste->opener();
}
