#pragma once
// The rotate and crop tools' panels and what they decide: quarter and fine turns with their
// speed, flips, the straighten angle's field, the crop's size fields, proportions and lock, and
// the apply. Turns and flips stay pending (undoable on their own) until the crop or the leaving of
// the rotate tool bakes them into the photo as one step. The image view does the geometry; the
// editor's working image takes the result.
#include "editor/GeometryPanelOwner.h"
#include "editor/ProportionsPopoverOwner.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Point.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

class CropToolbarView;
class KXButton;
class KXImageView;
class ProportionsPopover;
class QWidget;
class RotationPanelView;
namespace foundation {
class UndoManager;
} // namespace foundation

class GeometryPanel : public QObject, private ProportionsPopoverOwner {
  public:
    // The undo manager is the editor's (the document's), not owned.
    GeometryPanel(GeometryPanelOwner& editor, foundation::UndoManager* undoManager);
    ~GeometryPanel() override;

    // ---- Numbers
    // Quarter turn targets from an angle in degrees (each lands on a multiple of 90 in [0, 360)).
    static double leftQuarterTurnFrom(double angle);
    static double rightQuarterTurnFrom(double angle);
    // A fine step from an angle, wrapped into (-360, 360) as the buttons do.
    static double fineTurnLeftFrom(double angle, double step);
    static double fineTurnRightFrom(double angle, double step);
    static double degreesForSpeed(int64_t speed);
    // The angle field's text: the whole degrees, left-padded with blanks to five characters.
    static QString rotationAngleText(double degrees);
    // The image view's proportions code for a row of the proportions list; -1 for no such row.
    static int proportionsConstraintForIndex(int64_t index);
    static int64_t cropHeightForWidth(int64_t width, graphics::Point aspect);
    static int64_t cropWidthForHeight(int64_t height, graphics::Point aspect);

    // ---- The panels: built once in the content view, hidden until their tools show them.
    void build(QWidget* contentView);
    // Shown panels stay pinned to the right edge.
    void layout();
    QWidget* rotationView() const { return _rotationView; }
    void setRotationView(QWidget* view) { _rotationView = view; }
    QWidget* cropToolbarView() const override { return _cropToolbarView; }
    void setCropToolbarView(QWidget* view) { _cropToolbarView = view; }
    RotationPanelView* rotationPanel() const;
    CropToolbarView* cropToolbar() const;
    KXButton* applyCropButton() const;
    ProportionsPopover& proportions() const { return *_proportions; }

    // ---- Turns and flips
    int64_t rotationSpeed() const { return _rotationSpeed; }
    double degreesForCurrentSpeed() const { return degreesForSpeed(_rotationSpeed); }
    void resetRotationSpeed() { _rotationSpeed = 0; }
    void rotateLeftButtonClick();
    void rotateRightButtonClick();
    void cropRotateLeft();
    void cropRotateRight();
    void cropRotate(int64_t degrees);
    void rotateByDegrees(double degrees);
    void validateRotationAngleLabel();
    void flipHorizontalClick();
    void flipVerticalClick();
    void blockRotateControlsOnTime(double seconds);
    void unblockRotateControls();
    // Leaving the rotate tool: what it shows becomes the photo, as one undo step.
    void applyPendingTurnsAndFlips();
    // Escape in rotate or crop: the pending turns, flips and crop frame go, with their undo steps.
    void declinePendingChanges();
    void dropPendingGeometrySteps();
    // The image view's turn gesture ended: it becomes an ordinary undoable change.
    void finalizeRotationGesture();

    // ---- Crop
    void applyCropClick();
    void updateProportion() override;
    // Back to the first row, "Free": no constraint, its title, the lock open.
    void resetProportions();
    void lockProportionsClick();
    void setProportionsTitleIndex(int64_t index);
    void cropResolutionWidth(uint64_t width, uint64_t height);
    // The crop fields' smallest values follow the image view's scale.
    void imageScaleDidChange();
    void cropFieldDidChange(bool widthChanged);
    void setCropSize(int64_t width, int64_t height);
    void setStateForCropButton(bool state);
    void showCropErrorWithMessage(const std::string& message, const std::string& infoString);

  private:
    KXImageView& imageView() const;
    // What the proportions list asks besides.
    KXButton* proportionsButton() const override;
    QWidget* contentView() const override;
    bool proportionsConstrained() const override;
    void showRotationAngle(double degrees);
    void countRotationClick();
    void setPendingRotationAngle(double degrees, const graphics::ImagePtr& shownImage);
    void flipPending(bool horizontal, const graphics::ImagePtr& shownImage);
    void setLockImages(bool locked);

    GeometryPanelOwner& _editor;
    foundation::UndoManager* _undo;
    std::unique_ptr<ProportionsPopover> _proportions;
    QWidget* _rotationView = nullptr;
    QWidget* _cropToolbarView = nullptr;
    // Clicks of the turn buttons in quick succession: the faster, the larger a fine step.
    int64_t _rotationSpeed = 0;
    // Target of the undo steps of pending turns and flips, dropped once those are applied or dropped.
    char _pendingGeometryUndoTarget = 0;
};
