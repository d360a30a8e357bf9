/*
 * Provides a skinned single-line field in which every edit from keys, paste, cut and input methods
 * first passes through _rules.shouldChange. The rules may refuse the edit, end editing or force a
 * whole new text. Losing focus clamps bounded-integer and slider values to their ranges and posts
 * kStartIntValueDidChange. The search style adds a magnifier and a clear button that shows only
 * while there is text. In the _sequired mode the real text lives in _originalPassword, and the
 * field shows one U+25CF dot per character.
 */
#include "controls/VQTextView.h"

#include "controls/SharedBundle.h"
#include "controls/TileDrawing.h"
#include "controls/VQButton.h"
#include "controls/VQTextViewTextDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

VQTextView::VQTextView(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu); // every insertion goes through the rules
    setAcceptDrops(false);
    setDragEnabled(false);
    setFocusPolicy(Qt::ClickFocus); // Tab does not move into the field
    // The deferred select-all runs after the focus event and the press that caused it have been
    // handled.
    _selectAll.setSingleShot(true);
    _selectAll.setInterval(0);
    connect(&_selectAll, &QTimer::timeout, this, &QLineEdit::selectAll);
    // textChanged also fires for setText, so programmatic changes reach didChangeText too.
    connect(this, &QLineEdit::textChanged, this, [this] { didChangeText(); });
}

VQTextView::~VQTextView() {
    // Stops notifications from reaching this object after it is gone.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void VQTextView::setStyle(int32_t style) {
    _rules.style = style;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor::fromRgbF(0.682f, 0.682f, 0.682f));
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.31f, 0.31f, 0.31f));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    setPalette(palette);
    QFont font("Helvetica");
    font.setPixelSize(13);
    setFont(font);
    // The 25-point side margins leave room for the magnifier on the left and the clear button on
    // the right.
    if (style == VQTextViewRules::kSearch) {
        setTextMargins(25, 3, 25, 3);
        if (!_magnifier) {
            _magnifier = new QLabel(this);
            _magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
            _magnifier->setAlignment(Qt::AlignCenter);
            _magnifier->setPixmap(QPixmap::fromImage(imageNamedAdditional("search_btn")));
        }
        // Each switch to the search style replaces the clear button; deleting a null pointer does
        // nothing.
        delete _closeButton;
        _closeButton = new VQButton(this);
        _closeButton->setImage(imageNamedAdditional("close_btn"));
        _closeButton->setCursor(Qt::ArrowCursor);
        connect(_closeButton, &QAbstractButton::clicked, this, &VQTextView::resetTextButtonClick);
        layoutSearchControls();
        _closeButton->setVisible(!text().isEmpty());
    } else if (style != VQTextViewRules::kSliderValue) {
        // Four points above and below left the typeface's line too little of the 23-point field:
        // its descenders were cut.
        setTextMargins(2, 2, 2, 2);
    } else {
        // The slider-value style has no margins and no skin (see paintEvent).
        setTextMargins(0, 0, 0, 0);
    }
    update();
}

// The clear button stays 25 points in from the right edge, so it is placed again on every resize.
void VQTextView::layoutSearchControls() {
    if (_magnifier) _magnifier->setGeometry(5, 3, 19, 19);
    if (_closeButton) _closeButton->setGeometry(width() - 25, 3, 18, 18);
}

void VQTextView::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutSearchControls();
}

void VQTextView::setMinIntValue(int64_t value) {
    // The minimum must stay below the maximum. With min 0, max 100 and start 5, setMinIntValue(10)
    // moves the start and the text to 10, while setMinIntValue(100) is ignored.
    if (value >= _maxIntValue) return;
    _minIntValue = value;
    if (_startIntValue < value) setStartIntValue(value);
}

void VQTextView::setMaxIntValue(int64_t value) {
    if (value <= _minIntValue) return;
    _maxIntValue = value;
    if (_startIntValue > value) setStartIntValue(value);
}

void VQTextView::setStartIntValue(int64_t value) {
    // A start outside the range is ignored; an accepted one also replaces the text.
    if (value < _minIntValue || value > _maxIntValue) return;
    _startIntValue = value;
    setText(QString::number(value));
}

void VQTextView::setTextColor(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}

void VQTextView::clearSearchField() {
    if (_rules.style == VQTextViewRules::kSearch) resetTextButtonClick();
}

void VQTextView::resetTextButtonClick() {
    // Clearing empty text fires no textChanged, so the clear button and delegate are updated
    // directly.
    if (text().isEmpty()) {
        didChangeText();
        return;
    }
    clear(); // textChanged runs didChangeText
}

bool VQTextView::allowChange(int start, int length, const QString& replacement) {
    // The edit is judged against the whole current text and the range it replaces.
    const VQTextViewRules::Decision decision = _rules.shouldChange(text(), start, length, replacement);
    // Ending editing refuses the edit, whatever else the decision holds.
    if (decision.endEditing) {
        endEditing();
        return false;
    }
    if (decision.forcedText) {
        // Forced text replaces the field at once, and the value is posted 100 ms later.
        setText(*decision.forcedText);
        commitLater();
    }
    if (_sequired) {
        // The range refers to the shown dots, which match the password's characters one for one.
        _originalPassword.replace(start, length, replacement);
    }
    return decision.accept;
}

void VQTextView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // These keys end editing and never reach QLineEdit, so Tab does not move focus on to a
    // neighbour.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        endEditing();
        return;
    }
    // Without a selection, the edit is an empty range at the cursor.
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = hasSelectedText() ? int(selectedText().size()) : 0;
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = QApplication::clipboard()->text();
        // Paste inserts the clipboard text itself after the rules accept it, instead of through
        // QLineEdit's paste.
        if (!pasted.isEmpty() && allowChange(selStart, selLength, pasted)) insert(pasted);
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (selLength > 0 && allowChange(selStart, selLength, QString())) QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        int start = selStart, length = selLength;
        // With no selection, Backspace covers the character before the cursor (cursor 3 → start 2,
        // length 1) and Delete the one after it. At either end of the text the length stays 0 and
        // the key passes unchecked.
        if (length == 0) {
            if (key == Qt::Key_Backspace && start > 0)
                start -= 1, length = 1;
            else if (key == Qt::Key_Delete && start < text().size())
                length = 1;
        }
        if (length == 0 || allowChange(start, length, QString())) QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Printable typed text is checked; control characters fall through to the movement and
    // selection handling below.
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        if (allowChange(selStart, selLength, typed)) QLineEdit::keyPressEvent(event);
        return;
    }
    QLineEdit::keyPressEvent(event); // movement and selection keys
}

void VQTextView::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (!committed.isEmpty()) {
        const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
        const int selLength = hasSelectedText() ? int(selectedText().size()) : 0;
        if (!allowChange(selStart, selLength, committed)) {
            // A refused commit is dropped, but the rest of the input-method event still reaches
            // QLineEdit.
            event->setCommitString(QString());
        }
    }
    QLineEdit::inputMethodEvent(event);
}

void VQTextView::endEditing() {
    // Focus moves to the window so the field loses it.
    if (QWidget* window = this->window()) window->setFocus(Qt::OtherFocusReason);
    clearFocus();
}

void VQTextView::didChangeText() {
    // In the _sequired mode any shown text other than a dot per password character is replaced:
    // "abc" always shows as three dots. Signals are blocked so the fix does not run this again.
    if (_sequired && !_originalPassword.isEmpty() &&
        text() != QString(_originalPassword.size(), QChar(0x25CF))) {
        const QSignalBlocker blocker(this);
        setText(QString(_originalPassword.size(), QChar(0x25CF)));
    }
    if (_closeButton) _closeButton->setVisible(!text().isEmpty());
    if (_textDelegate) _textDelegate->textDidChangeInTextView(this);
}

void VQTextView::postStartIntValueChange() {
    foundation::NotificationCenter::defaultCenter().postNotificationName(
        kStartIntValueDidChange, foundation::Value::reference(this, "VQTextView"));
}

void VQTextView::commitLater() {
    // The 100 ms delay lets a forced text settle before the value is announced.
    QTimer::singleShot(100, this, [this] { postStartIntValueChange(); });
}

void VQTextView::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The delegate may supply fresh slider parameters for the rules on each focus.
    if (_textDelegate)
        if (auto params = _textDelegate->getParamsDictionaryForSlider()) _rules.params = params;
    // On focus, a bounded-integer field with unreadable or out-of-range text shows the minimum.
    if (_rules.style == VQTextViewRules::kBoundedInteger) {
        const int64_t value = VQTextViewRules::integerValue(text());
        const bool usable = isCorrectedString(text()) && value >= _minIntValue && value <= _maxIntValue;
        setText(QString::number(usable ? value : _minIntValue));
    }
    if (_rules.style == VQTextViewRules::kSearch) {
        _isSelected = true;
        update();
    }
    // Restarting cancels a select-all still pending from an earlier focus.
    _selectAll.stop();
    _selectAll.start();
}

void VQTextView::focusOutEvent(QFocusEvent* event) {
    _selectAll.stop();
    switch (_rules.style) {
    case VQTextViewRules::kBoundedInteger: {
        // Text of 150 with a range of 0–100 becomes 100; uncorrectable text reverts to the start
        // value instead.
        const int64_t value = std::clamp(VQTextViewRules::integerValue(text()), _minIntValue, _maxIntValue);
        if (isCorrectedString(text()))
            setText(QString::number(value));
        else
            setText(QString::number(_startIntValue));
        deselect();
        // Posts only when the clamped value differs from the stored start.
        if (_startIntValue != value) {
            _startIntValue = value;
            postStartIntValueChange();
        }
        break;
    }
    case VQTextViewRules::kSliderValue: {
        QString digits;
        // Keeps only minus signs and digits, so "1a5" becomes "15", which a 0–10 range then turns
        // into "10". With no parameters, both bounds are 0.
        for (QChar c : text())
            if (c == u'-' || (c >= u'0' && c <= u'9')) digits += c;
        deselect();
        const int64_t lo = _rules.params ? _rules.params->minValue : 0;
        const int64_t hi = _rules.params ? _rules.params->maxValue : 0;
        if (digits.isEmpty()) digits = QString::number(lo);
        const int64_t value = VQTextViewRules::integerValue(digits);
        if (value > hi)
            digits = QString::number(hi);
        else if (value < lo)
            digits = QString::number(lo);
        if (digits != text()) setText(digits);
        // Posts when the stored start value lies within the parameters' range.
        if (_startIntValue >= lo && _startIntValue <= hi) postStartIntValueChange();
        break;
    }
    default:
        deselect();
        break;
    }
    if (_rules.style == VQTextViewRules::kSearch) {
        _isSelected = false;
        update();
    }
    QLineEdit::focusOutEvent(event);
}

void VQTextView::paintEvent(QPaintEvent* event) {
    // Draws the 23-point three-part skin under the text for every style but slider value. It is
    // faded to 0.6 when read-only, and a focused search field uses the "_hl" images.
    if (_rules.style != VQTextViewRules::kSliderValue) {
        QPainter painter(this);
        const bool focused = _rules.style == VQTextViewRules::kSearch && _isSelected;
        const std::string suffix = focused ? "_hl" : "";
        if (isReadOnly()) painter.setOpacity(0.6);
        TileDrawing::drawThreePartImage(
            painter, QRectF(0, 0, width(), 23), imageNamedAdditional("text_left" + suffix),
            imageNamedAdditional("text_center" + suffix), imageNamedAdditional("text_right" + suffix));
    }
    QLineEdit::paintEvent(event);
}

void VQTextView::setSequired(bool on) {
    _sequired = on;
    // Runs the mask check at once, so turning the mode on hides any text already shown.
    didChangeText();
}

void VQTextView::setOriginalPassword(const QString& password) {
    _originalPassword = password;
    // Blocked, so showing the dots does not run didChangeText or notify the delegate.
    const QSignalBlocker blocker(this);
    setText(QString(password.size(), QChar(0x25CF)));
}

std::optional<QString> VQTextView::cryptedPassword() const {
    // Base64 of the password's UTF-8 bytes ("a" gives "YQ=="); an empty password gives no value.
    if (_originalPassword.isEmpty()) return std::nullopt;
    return QString::fromLatin1(_originalPassword.toUtf8().toBase64());
}

void VQTextView::setCryptedPassword(const QString& base64) {
    // The inverse of cryptedPassword(): decodes Base64, reads the bytes as UTF-8 and shows them
    // masked.
    setOriginalPassword(QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1())));
}
