/*
 * Runs a dialog as an overlay widget put into a host. showInView sizes the centre panel for the
 * style and lays out the buttons and message, which are made on first use and placed by y-up
 * frames. It then centres the panel, watches the host for resizes, and fades the overlay in on the
 * next event-loop turn. hideDialog fades the overlay out and detaches it 300 ms later.
 * hideDialogWithoutAnimation undims the window and gives back this dialog's place in the
 * process-wide count; when the last open dialog closes, it also turns the current editor's
 * interaction back on. Children placed through place() are placed again whenever the panel changes
 * size.
 */
#include "controls/VQDialog.h"

#include "controls/KXAbstractDimmWindow.h"
#include "controls/Localized.h"
#include "controls/SharedBundle.h"
#include "controls/ViewAlpha.h"

#include <QEvent>
#include <cmath>

// Rises once when a dialog is first shown and falls once when that dialog is hidden; the editor is
// switched off while it is above 0.
uint32_t g_CountOfDialogs = 0;

namespace {

// File-local, so it changes only through setCurrentEditor.
VQDialog::Editor* g_currentEditor = nullptr;

// Halves away from zero.
double nearest(double x) {
    // Used to put centred panels and messages on whole points.
    return std::round(x);
}

QFont helvetica(int size) {
    QFont font("Helvetica");
    font.setPixelSize(size);
    return font;
}

// Does nothing for a null host or when the host's window is not a KXAbstractDimmWindow.
void dim(QWidget* host, bool on) {
    if (!host) return;
    if (auto* window = dynamic_cast<KXAbstractDimmWindow*>(host->window())) window->setDimmed(on);
}

} // namespace

VQDialog::Editor* VQDialog::currentEditor() {
    return g_currentEditor;
}
void VQDialog::setCurrentEditor(Editor* editor) {
    g_currentEditor = editor;
}

VQDialog::VQDialog(int style, QObject* parent)
    : QObject(parent), _style(style), _dialogDoneButtonTitle(localized("Done")) {
    // Built only now that the style is known, so the overlay's look follows it.
    _view = new VQDialogView;
    _view->setBackgroundColor(style == kCloseStyle ? QColor(0, 0, 0, 128) : QColor(Qt::transparent));
    _view->dialogCenterView()->setType(style == kCloseStyle || style == kEditStyle ? 2 : 3);
    // Escape presses the destructive button and any other key the OK button. The closure reports
    // false when that button has not been made or is disabled.
    _view->keyEquivalent = [this](int key) {
        VQDialogButton* button = key == Qt::Key_Escape ? _destructiveButton : _okButton;
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    };
    // With no delay, the fade-in runs only after showInView has set alpha 0 and control has gone
    // back to the event loop.
    _fadeIn.setSingleShot(true);
    _fadeIn.setInterval(0);
    connect(&_fadeIn, &QTimer::timeout, this, [this] {
        if (_view) ViewAlpha::setAlpha(_view, 1.0, true);
    });
    _removal.setSingleShot(true);
    // Detaches the overlay 300 ms after hideDialog starts the fade-out; showInView stops it, so
    // showing the dialog again during the fade keeps the overlay.
    _removal.setInterval(300);
    connect(&_removal, &QTimer::timeout, this, &VQDialog::hideDialogWithoutAnimation);
}

VQDialog::~VQDialog() {
    // Timers are stopped first, so their slots cannot run while the dialog is being torn down.
    _fadeIn.stop();
    _removal.stop();
    // Hides the dialog if still shown, so the count and the editor's interaction are left as if it
    // had been hidden.
    if (_shown) hideDialogWithoutAnimation();
    if (_host) _host->removeEventFilter(this);
    // _view is null once a host that still held the overlay has deleted it; deleting null is a
    // no-op.
    delete _view.data();
}

VQDialogButton* VQDialog::destructiveButton() {
    // Returns null, without making a button, once the overlay is gone.
    if (!_destructiveButton && _view) {
        _destructiveButton = new VQDialogButton(_view->dialogCenterView());
        _destructiveButton->resize(100, 31);
        _destructiveButton->hide();
        connect(_destructiveButton, &QAbstractButton::clicked, this, &VQDialog::destructiveButtonClick);
    }
    return _destructiveButton;
}

VQDialogButton* VQDialog::okButton() {
    if (!_okButton && _view) {
        _okButton = new VQDialogButton(_view->dialogCenterView());
        _okButton->resize(100, 31);
        _okButton->hide();
        connect(_okButton, &QAbstractButton::clicked, this, &VQDialog::okButtonClick);
    }
    return _okButton;
}

VQButton* VQDialog::closeButton() {
    if (!_closeButton && _view) {
        _closeButton = new VQButton(_view->dialogCenterView());
        _closeButton->setImage(imageNamedAdditional("dialog_close"));
        // The close button sits 69 points below the panel's top in y-up terms; the default 176
        // matches a 245-point panel (245 − 69).
        const double y = _dialogSize.isNull() ? 176 : _dialogSize.height() - 69;
        place(_closeButton, QRectF(43, y, 27, 27));
        _closeButton->hide();
        // Closing counts as the destructive action for the delegate.
        connect(_closeButton, &QAbstractButton::clicked, this, &VQDialog::destructiveButtonClick);
    }
    return _closeButton;
}

QLabel* VQDialog::messageTextField() {
    if (!_messageTextField && _view) {
        _messageTextField = new DialogMessageField(_view->dialogCenterView());
        _messageTextField->setFont(helvetica(14));
        _messageTextField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        _messageTextField->setWordWrap(true);
        _messageTextField->setStyleSheet("color: white; background: transparent");
        _messageTextField->setTextInteractionFlags(Qt::NoTextInteraction);
        place(_messageTextField, QRectF(10, 10, 10, 10));
        _messageTextField->hide();
    }
    return _messageTextField;
}

// Records or updates the y-up frame, then converts it to Qt's y-down frame using the panel's
// height: on a 245-high panel, a frame at y 55 and 31 high gets a top of 245 − 55 − 31 = 159.
void VQDialog::place(QWidget* child, QRectF frame) {
    bool known = false;
    for (auto& [widget, kept] : _frames)
        if (widget == child) kept = frame, known = true;
    if (!known) _frames.push_back({child, frame});
    const double h = _view->dialogCenterView()->height();
    child->setGeometry(
        QRectF(frame.x(), h - frame.y() - frame.height(), frame.width(), frame.height()).toRect());
}

void VQDialog::placeChildren() {
    // Iterates over a copy because place() writes into _frames; widgets already destroyed are
    // skipped but kept in the list.
    const auto frames = _frames;
    for (const auto& [widget, frame] : frames)
        if (widget) place(widget, frame);
}

void VQDialog::addSubview(QWidget* view) {
    if (!_view || !view) return;
    VQView* centre = _view->dialogCenterView();
    if (!_dialogSize.isNull()) {
        // Resized keeping its origin: its bottom-left corner, as the panel's frame is y-up.
        const QRect old = centre->geometry();
        const QSize size = _dialogSize.toSize();
        // bottom() + 1 is the bottom edge, which stays fixed: old y 100 and height 200 give edge
        // 300, so a new height of 245 puts the top at 55.
        centre->setGeometry(old.x(), old.bottom() + 1 - size.height(), size.width(), size.height());
        placeChildren();
    }
    view->setParent(centre);
    view->show();
}

void VQDialog::showInView(QWidget* host, const QString& message) {
    if (!_view || !host) return;
    _view->setGeometry(0, 0, host->width(), host->height());
    VQView* centre = _view->dialogCenterView();
    // The panel's width before this call; the edit style places its buttons from it.
    const double before = centre->width();
    QSizeF size = centre->size();
    switch (_style) {
    case kCloseStyle:
        if (!_dialogSize.isNull()) size = _dialogSize;
        closeButton()->show();
        break;
    case kContentStyle:
        if (!_dialogSize.isNull()) size = _dialogSize;
        break;
    case kEditStyle:
        size = _dialogSize.isNull() ? QSizeF(500, 245) : _dialogSize;
        dim(host, true);
        destructiveButton()->setTitle(localized("Cancel"));
        place(_destructiveButton,
              QRectF(before - 165, 55, _destructiveButton->width(), _destructiveButton->height()));
        closeButton()->show();
        okButton()->setTitle(_dialogDoneButtonTitle);
        place(_okButton, QRectF(before - 55, 55, _okButton->width(), _okButton->height()));
        messageTextField()->setFont(helvetica(16));
        _messageTextField->setOneLine(true);
        place(_messageTextField, QRectF(65, size.height() - 66, size.width() - 130, 20));
        _messageTextField->setText(message);
        break;
    case kConfirmStyle: {
        size = _dialogSize.isNull() ? QSizeF(350, 200) : _dialogSize;
        dim(host, true);
        destructiveButton()->setTitle(localized("Cancel"));
        place(_destructiveButton, QRectF(65, 55, _destructiveButton->width(), _destructiveButton->height()));
        okButton()->setTitle(localized("Ok"));
        place(_okButton, QRectF(180, 55, _okButton->width(), _okButton->height()));
        // Takes the room left by the buttons and the close row: a 200-high panel gives a 49-high
        // message at round(100 − 24.5) + 10 = 86.
        const double h = size.height(), messageHeight = h - 151;
        messageTextField()->setFont(helvetica(14));
        place(_messageTextField,
              QRectF(65, nearest(h / 2 - messageHeight / 2) + 10, size.width() - 130, messageHeight));
        _messageTextField->setText(message);
        break;
    }
    default:
        break;
    }
    // Only the edit and confirm styles show their buttons and message, and only the parts already
    // made.
    for (QWidget* part :
         {static_cast<QWidget*>(_destructiveButton.data()), static_cast<QWidget*>(_okButton.data()),
          static_cast<QWidget*>(_messageTextField.data())})
        if (part && (_style == kEditStyle || _style == kConfirmStyle)) part->show();

    const double vw = host->width(), vh = host->height(), w = size.width(), h = size.height();
    double y = nearest(vh / 2 - h / 2);
    // y is measured from the host's bottom. A panel under 70% of the host height moves 40 points
    // up: host 800×600 with a 350×200 panel gives y 240, a top of 160 and an x of 225.
    if (0.7 * vh > h) y += 40;
    centre->setGeometry(QRectF(nearest(vw / 2 - w / 2), vh - y - h, w, h).toRect());
    placeChildren();

    // Moves the resize filter over when the dialog is shown in a different host.
    if (_host != host) {
        if (_host) _host->removeEventFilter(this);
        _host = host;
        host->installEventFilter(this);
    }
    _view->setParent(host);
    _view->raise();
    _view->show();
    _view->setFocus();

    // Counts the dialog only on its first show; a shown dialog shown again is not counted twice.
    if (!_shown) {
        _shown = true;
        if (g_CountOfDialogs == 0 && g_currentEditor) g_currentEditor->setDisabledInteractions(true);
        ++g_CountOfDialogs;
    }
    _removal.stop();
    ViewAlpha::setAlpha(_view, 0.0);
    _fadeIn.start();
}

void VQDialog::setMessageText(const QString& text) {
    if (QLabel* field = messageTextField()) field->setText(text);
}

void VQDialog::hideDialog() {
    _fadeIn.stop();
    if (_view) ViewAlpha::setAlpha(_view, 0.0, true);
    _removal.start();
}

void VQDialog::hideDialogWithoutAnimation() {
    _fadeIn.stop();
    _removal.stop();
    // Undims whether or not the dialog was counted as shown.
    dim(_host, false);
    if (_shown) {
        _shown = false;
        if (g_CountOfDialogs > 0) {
            // Turns the editor's interaction back on only when this is the last open dialog.
            if (g_CountOfDialogs == 1 && g_currentEditor) g_currentEditor->setDisabledInteractions(false);
            --g_CountOfDialogs;
        }
    }
    // Detaching keeps the host's destruction from deleting the overlay, which the dialog still
    // owns.
    if (_view && _view->parentWidget()) {
        _view->hide();
        _view->setParent(nullptr);
    }
}

void VQDialog::setDisableControls(bool disabled) {
    // Makes any of the three controls not made yet, so they exist, with the given state, when
    // later shown.
    okButton()->setEnabled(!disabled);
    destructiveButton()->setEnabled(!disabled);
    closeButton()->setEnabled(!disabled);
}

void VQDialog::destructiveButtonClick() {
    if (_delegate) _delegate->destructiveButtonClickInDialog(this);
}

void VQDialog::okButtonClick() {
    if (_delegate) _delegate->okButtonClickInDialog(this);
}

bool VQDialog::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the overlay covering the host, only while it is attached to that same host.
    if (watched == _host && event->type() == QEvent::Resize && _view && _view->parentWidget() == _host)
        _view->setGeometry(0, 0, _host->width(), _host->height());
    return QObject::eventFilter(watched, event);
}
