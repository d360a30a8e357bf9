/*
 * Builds the older list cell for an effect or a custom preset. A private constructor lays out a
 * hidden 220 by 64 content view with a background, a thumbnail holding a spinner, a name field and
 * a number label. The two factories add either a favourite star or delete, edit and share buttons,
 * and subscribe the cell to its item's preview notification, which reruns validatePreviewImage.
 * Renaming takes two passes through editButtonClick, the first opening the field and the second
 * storing the name. drawWithFrame moves the content view into the list it draws in, and the
 * destructor unsubscribes and deletes that view if it still exists.
 */
#include "editor/browser/KXFilterTableViewCell.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/SharedBundle.h"
#include "editor/browser/KXTableViewCell.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "platform/foundation/NotificationCenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

KXFilterTableViewCell::KXFilterTableViewCell() {
    // The content view has no parent until drawWithFrame places it into a list, and it stays
    // hidden until then.
    _contentView = new QWidget();
    _contentView->resize(220, 64);
    _contentView->hide();
    _backgroundImageView = new QLabel(_contentView);
    _backgroundImageView->setGeometry(0, 0, 220, 64);
    _backgroundImageView->setScaledContents(true); // each axis on its own
    _previewImageView = new KXCellImageView(_contentView);
    _previewImageView->setGeometry(4, 4, 72, 56);
    _progressIndicator = new QProgressBar(_previewImageView);
    _progressIndicator->setGeometry(26, 22, 20, 12);
    _progressIndicator->setRange(0, 0); // spinning: no known end
    _progressIndicator->setTextVisible(false);
    _effectNameTextField = new QLineEdit(_contentView);
    _effectNameTextField->setGeometry(82, 8, 110, 20);
    _effectNameTextField->setFrame(false);
    _effectNameTextField->setReadOnly(true);
    _effectNameTextField->setFocusPolicy(Qt::NoFocus);
    _effectNameTextField->setStyleSheet("background: transparent; color: white;");
    _effectNumberTextField = new QLabel(_contentView);
    _effectNumberTextField->setGeometry(196, 8, 20, 20);
    _effectNumberTextField->setAlignment(Qt::AlignCenter);
    _effectNumberTextField->setStyleSheet("color: white; border: 1px solid rgba(255,255,255,80);");
    // Return or loss of focus commits a rename as a second Edit click would; once the field is
    // read-only again the guard keeps a late signal from reopening it for editing.
    connect(_effectNameTextField, &QLineEdit::editingFinished, this, [this] {
        if (!_effectNameTextField->isReadOnly()) editButtonClick();
    });
}

KXFilterTableViewCell::~KXFilterTableViewCell() {
    // Unsubscribing first keeps a notification posted during destruction from calling
    // validatePreviewImage on this cell.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // _contentView is a QPointer, so if the list it was placed in already deleted it, data() is
    // null and the delete does nothing.
    delete _contentView.data();
}

// Every subscription is made with this cell as observer, which is what the removeObserver(this)
// calls in the destructor and deleteButtonClick end.
void KXFilterTableViewCell::observe(const char* notification, const void* object) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, notification, object, [this](const foundation::Notification&) { validatePreviewImage(); });
}

// A null effect still gives a cell, with an off star whose click does nothing, no name, no
// thumbnail and no subscription.
KXFilterTableViewCell* KXFilterTableViewCell::initTextCellWithPostProcess(PostProcess* effect) {
    auto* cell = new KXFilterTableViewCell();
    cell->_postProcess = effect;
    cell->_favoritesButton = new KXButton(cell->_contentView);
    cell->_favoritesButton->setGeometry(82, 34, 22, 22);
    cell->_favoritesButton->setImage(
        imageNamedAdditional(effect && effect->favorite() ? "star_on" : "star_off"));
    connect(cell->_favoritesButton, &QAbstractButton::clicked, cell,
            [cell] { cell->favoritesButtonClick(); });
    if (effect) {
        cell->_effectNameTextField->setText(QString::fromStdString(effect->get_name()));
        cell->validatePreviewImage();
        // Only notifications posted by this effect object refresh the thumbnail.
        cell->observe(PostProcessPreviewImageDidChangeNotification, effect);
    }
    return cell;
}

KXFilterTableViewCell*
KXFilterTableViewCell::initTextCellWithCustomPreset(std::shared_ptr<CustomPreset> preset) {
    // The three buttons are made even for a null preset; delete and share then do nothing and no
    // name is stored.
    auto* cell = new KXFilterTableViewCell();
    cell->_customPreset = std::move(preset);
    const auto make = [cell](QRect frame, const char* title) {
        auto* b = new KXButton(cell->_contentView);
        b->setGeometry(frame);
        b->setTitle(title);
        return b;
    };
    cell->_deleteButton = make(QRect(82, 34, 40, 22), "Delete");
    cell->_editButton = make(QRect(126, 34, 40, 22), "Edit");
    cell->_shareButton = make(QRect(170, 34, 44, 22), "Share");
    connect(cell->_deleteButton, &QAbstractButton::clicked, cell, [cell] { cell->deleteButtonClick(); });
    connect(cell->_editButton, &QAbstractButton::clicked, cell, [cell] { cell->editButtonClick(); });
    connect(cell->_shareButton, &QAbstractButton::clicked, cell, [cell] { cell->shareButtonClick(); });
    if (cell->_customPreset) {
        cell->_effectNameTextField->setText(QString::fromStdString(cell->_customPreset->name()));
        cell->validatePreviewImage();
        cell->observe("CustomPresetImageDidChangeNotification", cell->_customPreset.get());
    }
    return cell;
}

// The star is chosen from the favourite state read before on_add_to_fav runs, inverted: a current
// favourite gets "star_off".
void KXFilterTableViewCell::favoritesButtonClick() {
    if (!_postProcess) return;
    _favoritesButton->setImage(imageNamedAdditional(_postProcess->favorite() ? "star_off" : "star_on"));
    _postProcess->on_add_to_fav();
}

void KXFilterTableViewCell::editButtonClick() {
    // Only preset cells have an edit button, so an effect cell's name field never becomes
    // editable.
    if (!_editButton) return;
    if (_effectNameTextField->isReadOnly()) {
        _editButton->setTitle("Ok");
        _effectNameTextField->setReadOnly(false);
        _effectNameTextField->setFocusPolicy(Qt::StrongFocus);
        _effectNameTextField->setFocus();
        _effectNameTextField->selectAll();
        return;
    }
    // The second pass reads the trimmed text: "  Warm " becomes "Warm", and it is offered to the
    // preset only if it is not empty and no stored preset already has that name.
    const std::string name = _effectNameTextField->text().trimmed().toStdString();
    CustomPresetsManager& presets = CustomPresetsManager::sharedCustomPresetsManager();
    if (_customPreset && !name.empty() && !presets.presetWithName(name)) {
        // A name the engine cannot store is refused; its reason stays on the field until a rename.
        std::string refusal;
        // savePresets runs only when setName accepts the name.
        if (_customPreset->setName(name, &refusal)) presets.savePresets();
        _effectNameTextField->setToolTip(QString::fromStdString(refusal));
    }
    // Whatever the answer, editing is over: the button must not keep offering "Ok".
    _editButton->setTitle("Edit");
    // The field shows the preset's stored name again, so an empty, duplicate or refused name
    // disappears from it.
    if (_customPreset) _effectNameTextField->setText(QString::fromStdString(_customPreset->name()));
    _effectNameTextField->setReadOnly(true);
    _effectNameTextField->setFocusPolicy(Qt::NoFocus);
}

// Ends editing as editButtonClick's second pass does but stores nothing, so a typed name is
// dropped; returning true lets the editing end.
bool KXFilterTableViewCell::textShouldEndEditing() {
    if (_editButton) _editButton->setTitle("Edit");
    if (_customPreset) _effectNameTextField->setText(QString::fromStdString(_customPreset->name()));
    _effectNameTextField->setReadOnly(true);
    _effectNameTextField->setFocusPolicy(Qt::NoFocus);
    return true;
}

void KXFilterTableViewCell::deleteButtonClick() {
    if (!_customPreset) return;
    // The subscription ends and _customPreset is cleared before the delegate is told, so a second
    // click returns early and the delegate holds the only reference this cell gave.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    std::shared_ptr<CustomPreset> preset = std::exchange(_customPreset, nullptr);
    if (_delegate) _delegate->deletePreset(this, preset);
}

void KXFilterTableViewCell::shareButtonClick() {
    if (_customPreset && _delegate) _delegate->sharePresetButtonClickWithPreset(this, _customPreset);
}

void KXFilterTableViewCell::validatePreviewImage() {
    // An effect takes precedence over a preset; with neither the image stays null.
    graphics::ImagePtr image = _postProcess ? _postProcess->previewImage() : nullptr;
    if (!_postProcess && _customPreset) image = _customPreset->previewImage();
    const QImage preview = ImageAdditional::toQImage(image);
    // Scaled down proportionally into the thumbnail's frame.
    _previewImageView->setImage(
        preview.isNull()
            ? QImage()
            : preview.scaled(_previewImageView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The spinner shows exactly while the converted preview is null.
    _progressIndicator->setVisible(preview.isNull());
}

void KXFilterTableViewCell::drawWithFrame(const QRect& frame, QWidget* controlView, bool outlineView) {
    if (!controlView) return;
    // A frame at x 40, width 200 becomes x 8, width 232.
    const QRect place = outlineView ? frame.adjusted(-32, 0, 0, 0) : frame;
    const bool added = _contentView->parentWidget() != controlView;
    const bool unhidden = _contentView->isHidden();
    if (added) _contentView->setParent(controlView);
    _contentView->setGeometry(place);
    // The view is shown only on its first placement in this list or after something hid it.
    if (unhidden || added) _contentView->show();
    // Only in a list with a disclosure column, and only on those same occasions, the list's other
    // child widgets overlapping the new place are hidden and repainted.
    if ((added || unhidden) && outlineView) {
        for (QObject* child : controlView->children()) {
            auto* other = qobject_cast<QWidget*>(child);
            if (other && other != _contentView && other->geometry().intersects(place)) {
                other->hide();
                other->update();
            }
        }
    }
}
