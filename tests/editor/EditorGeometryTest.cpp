// The editor's turns, flips, crop, proportions, crop fields, zoom and compare commands.
#include "editor/RivorezIduvivViewController.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/VQTextView.h"
#include "editor/CropToolbarView.h"
#include "editor/RotationPanelView.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/StubEffects.h"
#include "support/StubFrame.h"
#include "support/UiApplication.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using Editor = RivorezIduvivViewController;
// User-defaults key holding the selected proportions row. The fixture removes it on construction
// and on destruction, so each test starts with no stored row and leaves none for the next.
constexpr const char* kProportionsKey = "k_Crop_Proportions_Popover_Selected_Cell_Key";

// Builds a solid image of the given size with a red block over the top-left quarter of each
// dimension, e.g. 75 by 50 pixels on a 300 by 200 picture, and converts it to the editor's image
// type. Tests pass white when they need to tell frame pixels from photo pixels.
graphics::ImagePtr markedPicture(int width, int height, QColor colour = QColor(40, 120, 200)) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    // A corner mark, so that turns and flips change the pixels.
    QPainter(&image).fillRect(0, 0, width / 4, height / 4, Qt::red);
    return ImageAdditional::fromQImage(image);
}

// Ends the main loop's pass: the undo manager closes the group of that event.
void announcePassEnd() {
    foundation::MainQueue::passDidEnd();
}

// Returns the first visible message box among all of the window's descendants, or nullptr when
// none is showing. The crop-error tests use it to find the alert or to rule it out.
QMessageBox* visibleAlert(QWidget* window) {
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

// Each row gives a start angle, then the expected result of a left turn (minus 90) and a right
// turn (plus 90), wrapped into [0, 360). From -300, a left turn gives -390 plus 720 = 330 and a
// right turn gives -210 plus 360 = 150.
TEST(EditorGeometryNumbers, QuarterTurnsComposeWithTheStraighten) {
    struct Case {
        double from, left, right;
    };
    const Case cases[] = {{0, 270, 90},
                          {270, 180, 0},
                          {90, 0, 180},
                          {180, 90, 270},
                          {-90, 180, 0},
                          // A straighten stays: the turn adds a quarter to it.
                          {5, 275, 95},
                          {100, 10, 190},
                          {45, 315, 135},
                          {359, 269, 89},
                          {1, 271, 91},
                          // Negative angles from fine turns land in [0, 360).
                          {-5, 265, 85},
                          {-300, 330, 150},
                          {-100, 170, 350}};
    for (const Case& c : cases) {
        EXPECT_EQ(Editor::leftQuarterTurnFrom(c.from), c.left) << "left from " << c.from;
        EXPECT_EQ(Editor::rightQuarterTurnFrom(c.from), c.right) << "right from " << c.from;
    }
}

// Right fine turns add the step and wrap only on reaching 360, so 358 plus 1 stays 359 while 359
// plus 1 becomes 0. Left turns keep -360 itself and wrap only below it, so -361 becomes -1. The
// start is taken as a whole degree: 0.4 minus 2 gives -2, not -1.6.
TEST(EditorGeometryNumbers, FineTurnsWrapAsTheButtonsDo) {
    EXPECT_EQ(Editor::fineTurnRightFrom(359, 1), 0);
    EXPECT_EQ(Editor::fineTurnRightFrom(358, 1), 359);
    EXPECT_EQ(Editor::fineTurnLeftFrom(-360, 1), -1);
    EXPECT_EQ(Editor::fineTurnLeftFrom(-359, 1), -360);
    EXPECT_EQ(Editor::fineTurnLeftFrom(0.4, 2), -2);
    EXPECT_EQ(Editor::fineTurnRightFrom(10, 8), 18);
}

// The step is 1 degree for click counts up to 5. It then grows by one for each five clicks,
// reaching 6 degrees at 30. Counts from 31 through 40 give 7, and anything from 41 on is capped at
// 8.
TEST(EditorGeometryNumbers, StepGrowsWithTheClickCount) {
    const std::pair<int64_t, double> table[] = {{0, 1},  {5, 1},  {6, 2},  {10, 2},  {11, 3}, {15, 3},
                                                {16, 4}, {20, 4}, {21, 5}, {25, 5},  {26, 6}, {30, 6},
                                                {31, 7}, {40, 7}, {41, 8}, {1000, 8}};
    for (auto [speed, step] : table)
        EXPECT_EQ(Editor::degreesForSpeed(speed), step) << speed;
}

// The angle is rounded to whole degrees, so 2.5 becomes 3, and right-aligned in four characters
// before the degree sign. -0.4 rounds to a plain 0 with no minus, and 1234 fills all four
// characters.
TEST(EditorGeometryNumbers, AngleFieldPadsToFiveCharacters) {
    const std::pair<double, const char16_t*> table[] = {{5, u"   5°"},    {-145, u"-145°"}, {0, u"   0°"},
                                                        {1234, u"1234°"}, {2.5, u"   3°"},  {-0.4, u"   0°"},
                                                        {270, u" 270°"}};
    for (auto [degrees, text] : table)
        EXPECT_EQ(Editor::rotationAngleText(degrees), QString::fromUtf16(text)) << degrees;
}

TEST(EditorGeometryNumbers, ProportionsRowsAndFieldArithmetic) {
    // Row 0 is free (constraint 0) and row 1 maps to constraint 8. Rows 2 to 8 map to one less
    // than the row, and any row outside 0 to 8 gives -1.
    const int constraints[] = {0, 8, 1, 2, 3, 4, 5, 6, 7};
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(Editor::proportionsConstraintForIndex(row), constraints[row]);
    EXPECT_EQ(Editor::proportionsConstraintForIndex(9), -1);
    EXPECT_EQ(Editor::proportionsConstraintForIndex(-1), -1);
    // The point holds the aspect, x for width and y for height. Height follows width as width
    // times y over x, width follows height as height times x over y, and both results are
    // truncated to an integer.
    const graphics::Point threeByTwo{3, 2};
    EXPECT_EQ(Editor::cropHeightForWidth(300, threeByTwo), 200);
    EXPECT_EQ(Editor::cropHeightForWidth(301, threeByTwo), 200); // 200.67 truncated
    EXPECT_EQ(Editor::cropWidthForHeight(200, threeByTwo), 300);
    EXPECT_EQ(Editor::cropWidthForHeight(201, threeByTwo), 301);           // 301.5 truncated
    EXPECT_EQ(Editor::cropHeightForWidth(300, graphics::Point{0, 0}), -1); // no aspect: nothing to follow
}

// Each test gets a fresh editor on its own undo manager, a shown 1200 by 800 window and a 300 by
// 200 marked photo fitted to the view. The constructor ends the pass after opening, so the first
// action a test makes starts a new undo group.
struct EditorGeometry : ::testing::Test {
    // Members initialize in declaration order, so the application exists before any widget is
    // built. For the same reason the undo manager outlives the editor that holds its address.
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    Editor editor{&undo};
    // Tests compare image pointers against this one to tell an untouched photo from a replaced
    // one.
    graphics::ImagePtr photo = markedPicture(300, 200);

    EditorGeometry() {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(kProportionsKey);
        editor.window()->resize(1200, 800);
        editor.window()->show();
        editor.openNewImage(photo, "Photo");
        editor.imageView()->zoomToFitAnimated(false);
        announcePassEnd();
    }
    ~EditorGeometry() override {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(kProportionsKey);
    }

    KXImageView& view() { return *editor.imageView(); }
    RotationPanelView& rotation() { return *editor.rotationPanel(); }
    CropToolbarView& crop() { return *editor.cropToolbar(); }
    QString field() { return rotation().rotationDegrees()->text(); }

    // Switches on both the editor's crop tool and the view's crop mode, then ends the pass so
    // entering crop is not grouped with the next action.
    void enterCrop() {
        editor.setTool(Editor::kCrop);
        view().setCropToolOn(true);
        announcePassEnd();
    }
    // Types a committed number into a crop size field.
    void type(VQTextView* field, int64_t value) {
        // The new value is set first and then announced with the field itself as the object. That
        // way the editor can tell which of the two size fields changed and recompute the other.
        field->setStartIntValue(value);
        foundation::NotificationCenter::defaultCenter().postNotificationName(
            VQTextView::kStartIntValueDidChange, foundation::Value::reference(field, "VQTextView"));
    }
};

// A left turn from 0 sets the view's angle to 270 and the field to " 270°", while the document
// image stays the photo. Each turn becomes its own "Rotate" step once the pass ends, so two undos
// walk back through 180, 270 and 0.
TEST_F(EditorGeometry, QuarterTurnsArePendingUndoableAndShownInTheField) {
    editor.rotateLeftButtonClick();
    EXPECT_NEAR(view().rotationAngle(), 270, 1e-3);
    EXPECT_EQ(field(), " 270°");
    EXPECT_EQ(view().image(), photo); // pending: the photo itself is unchanged
    announcePassEnd();
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), "Rotate");
    editor.rotateLeftButtonClick();
    EXPECT_NEAR(view().rotationAngle(), 180, 1e-3);
    announcePassEnd();

    undo.undo();
    EXPECT_NEAR(view().rotationAngle(), 270, 1e-3);
    EXPECT_EQ(field(), " 270°");
    undo.undo();
    EXPECT_NEAR(view().rotationAngle(), 0, 1e-3);
    EXPECT_EQ(field(), "   0°");
    // Opening the photo left no undo step of its own.
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_NEAR(view().rotationAngle(), 270, 1e-3);
    // From the redone 270, a right turn gives 360, which wraps to 0.
    editor.rotateRightButtonClick();
    EXPECT_NEAR(view().rotationAngle(), 0, 1e-3);
}

// Each click raises the speed and then takes its step from degreesForSpeed. Clicks 1 to 5 add 1
// (reaching 5), clicks 6 to 10 add 2 (reaching 15), and the eleventh adds 3, reaching 18 at speed
// 11.
TEST_F(EditorGeometry, FineTurnsAccelerateAndAPauseStartsAgain) {
    const double expected[] = {1, 2, 3, 4, 5, 7, 9, 11, 13, 15, 18};
    for (double angle : expected) {
        editor.cropRotateRigth();
        EXPECT_NEAR(view().rotationAngle(), angle, 1e-3);
    }
    EXPECT_EQ(field(), "  18°");
    // A fine turn counts as a change to apply, so the crop button is enabled.
    EXPECT_TRUE(crop().applyCropButton()->isEnabled());
    EXPECT_EQ(editor.rotationSpeed(), 11);
    // After a short pause the speed drops back to 0, so the next click moves by 1 again: 18 down
    // to 17.
    runEventLoopFor(0.15);
    EXPECT_EQ(editor.rotationSpeed(), 0);
    editor.cropRotateLeft();
    EXPECT_NEAR(view().rotationAngle(), 17, 1e-3);
}

TEST_F(EditorGeometry, TypedAngleReachesTheViewAndTheViewsAngleReachesTheField) {
    QLineEdit* angle = rotation().rotationDegrees();
    // Typed text is parsed when editing ends. "-45" is kept negative, "400°" accepts the degree
    // sign and wraps to 40, and "abc" leaves the angle alone while the field is rewritten from the
    // view as "  40°".
    angle->setText("-45");
    emit angle->editingFinished();
    EXPECT_NEAR(view().rotationAngle(), -45, 1e-3);
    EXPECT_EQ(field(), " -45°");
    angle->setText("400°");
    emit angle->editingFinished();
    EXPECT_NEAR(view().rotationAngle(), 40, 1e-3);
    angle->setText("abc");
    emit angle->editingFinished();
    EXPECT_NEAR(view().rotationAngle(), 40, 1e-3);
    EXPECT_EQ(field(), "  40°");

    // The other direction goes through the notification: after the view is set to 12.6 and the
    // change is posted, the field shows it rounded to 13.
    view().rotateImageForCropToAngle(12.6);
    foundation::NotificationCenter::defaultCenter().postNotificationName(kAngleDegreesChanged);
    EXPECT_EQ(field(), "  13°");
}

// A flip applies to the view at once and disables the flip and turn buttons until they come back
// on their own, within two seconds here. Each flip is a separately named step, and undo takes the
// vertical flip off before the horizontal one.
TEST_F(EditorGeometry, FlipsBlockTheButtonsBrieflyAndUndoAsOneStepEach) {
    editor.flipHorizontalClick();
    EXPECT_TRUE(view().isFlippedHorizontal());
    EXPECT_FALSE(rotation().flipHorizontallyButton()->isEnabled());
    EXPECT_FALSE(rotation().rotateLeftButton()->isEnabled());
    announcePassEnd();
    EXPECT_EQ(undo.undoActionName(), "Flip Horizontal");
    editor.flipVerticalClick();
    announcePassEnd();
    EXPECT_EQ(undo.undoActionName(), "Flip Vertical");
    EXPECT_TRUE(runEventLoopUntil([&] { return rotation().flipHorizontallyButton()->isEnabled(); }, 2.0));
    EXPECT_TRUE(rotation().rotateRightButton()->isEnabled());

    undo.undo();
    EXPECT_FALSE(view().isFlippedVertical());
    EXPECT_TRUE(view().isFlippedHorizontal());
    undo.undo();
    EXPECT_FALSE(view().isFlippedHorizontal());
    undo.redo();
    EXPECT_TRUE(view().isFlippedHorizontal());
    // Flips stay pending in the view, so the document image is still the photo.
    EXPECT_EQ(editor.image(), photo);
}

// cropRotate sets an absolute straighten rather than adding to the last one. The second case
// starts from the 95 left by the first, yet straighten 5 and a left turn give 5 minus 90, wrapped
// to 275. A horizontal flip negates the shown angle, so 95 becomes -95.
TEST_F(EditorGeometry, StraightenThenTurnThenFlipComposeAsShown) {
    struct Case {
        int straighten;
        bool right;
        double turned, flipped;
    } cases[] = {{5, true, 95, -95}, {5, false, 275, -275}, {-10, true, 80, -80}, {0, false, 270, -270}};
    for (const Case& c : cases) {
        editor.cropRotate(c.straighten);
        if (c.right)
            editor.rotateRightButtonClick();
        else
            editor.rotateLeftButtonClick();
        EXPECT_NEAR(view().rotationAngle(), c.turned, 1e-3) << c.straighten;
        editor.flipHorizontalClick();
        // Mirrored as shown: the picture leans the other way, and the field says so.
        EXPECT_NEAR(view().rotationAngle(), c.flipped, 1e-3) << c.straighten;
        EXPECT_EQ(field(), RivorezIduvivViewController::rotationAngleText(c.flipped)) << c.straighten;
        editor.flipHorizontalClick();
        // Flips disable the buttons for a while, so each round waits for them before the next
        // click.
        EXPECT_TRUE(runEventLoopUntil([&] { return rotation().flipHorizontallyButton()->isEnabled(); }, 2.0));
        EXPECT_NEAR(view().rotationAngle(), c.turned, 1e-3) << c.straighten;
    }
}

// The crop frame is the image layer inset by 40 on each side. The pending flip is applied together
// with the crop as one "Crop" step that marks the document edited. The field is then reset to "0°"
// without the usual padding.
TEST_F(EditorGeometry, ApplyingTheCropFoldsPendingFlipsIntoOneStep) {
    enterCrop();
    view().setCropFrame(view().imageLayer().frame().inset(40, 40));
    editor.flipHorizontalClick();
    announcePassEnd();
    editor.applyCropClick();
    announcePassEnd();
    ASSERT_NE(editor.image(), photo);
    EXPECT_EQ(editor.image(), view().image());
    EXPECT_LT(editor.image()->width(), 300);
    EXPECT_EQ(undo.undoActionName(), "Crop");
    EXPECT_TRUE(editor.isDocumentEdited());
    EXPECT_EQ(field(), "0°");

    // One undo brings back the untouched photo.
    undo.undo();
    EXPECT_EQ(editor.image(), photo);
    EXPECT_NE(undo.undoActionName(), "Flip Horizontal"); // applied with the crop, no step of its own
}

// Rows 2 to 8 are tried on a landscape and a portrait photo, each starting from the full frame.
// Selecting a row without a popover stores it, sets the mapped constraint in the view and reshapes
// the frame to that width over height within 0.02. It also titles the combo box with four spaces
// and the row's label.
TEST_F(EditorGeometry, EachProportionGivesItsAspectAndTheCropItsExactSize) {
    struct Case {
        int row;
        double aspect; // width / height of the crop
    };
    const Case cases[] = {{2, 1.0},     {3, 2.0 / 3},  {4, 3.0 / 2}, {5, 3.0 / 4},
                          {6, 4.0 / 3}, {7, 9.0 / 16}, {8, 16.0 / 9}};
    for (const graphics::ImagePtr& shape : {markedPicture(300, 200), markedPicture(200, 300)}) {
        editor.openNewImage(shape, "Shape");
        editor.imageView()->zoomToFitAnimated(false);
        enterCrop();
        for (const Case& c : cases) {
            view().setCropFrame(view().imageLayer().frame()); // from the whole photo each time
            editor.didSelectCellAtIndex(nullptr, c.row);
            EXPECT_EQ(foundation::UserDefaults::standardUserDefaults().integerForKey(kProportionsKey), c.row);
            EXPECT_EQ(view().proportionsConstrain(), Editor::proportionsConstraintForIndex(c.row));
            const graphics::Rect frame = view().cropFrame();
            EXPECT_NEAR(frame.width() / frame.height(), c.aspect, 0.02)
                << "row " << c.row << " on " << shape->width();
            EXPECT_EQ(crop().proportionsComboBox()->title(), "    " + editor.proportionsList().at(c.row));
        }
        // Sizes typed with 3:2 kept lose their fraction of a pixel, and are what the crop gives.
        editor.didSelectCellAtIndex(nullptr, 4);
        // With row 4 (3:2), a typed width of 150 gives a height of 150 times 2 over 3 = 100, and
        // the applied crop is exactly 150 by 100 pixels on both shapes.
        type(crop().cropResolutionX(), 150);
        EXPECT_EQ(crop().cropResolutionY()->startIntValue(), 100);
        EXPECT_TRUE(crop().applyCropButton()->isEnabled());
        editor.applyCropClick();
        announcePassEnd();
        EXPECT_EQ(editor.image()->width(), 150u);
        EXPECT_EQ(editor.image()->height(), 100u);
    }
}

// With the apply button disabled by hand, typing a width of 240 under 3:2 sets the height to 240
// times 2 over 3 = 160 and enables apply. A typed height of 150 sets the width to 150 times 3 over
// 2 = 225.
TEST_F(EditorGeometry, KeptProportionsDriveTheOtherField) {
    enterCrop();
    editor.didSelectCellAtIndex(nullptr, 4); // 3x2
    VQTextView* width = crop().cropResolutionX();
    VQTextView* height = crop().cropResolutionY();
    crop().applyCropButton()->setEnabled(false);
    type(width, 240);
    EXPECT_EQ(height->startIntValue(), 160);
    EXPECT_TRUE(crop().applyCropButton()->isEnabled());
    type(width, 241);
    EXPECT_EQ(height->startIntValue(), 160); // 160.67 truncated
    crop().applyCropButton()->setEnabled(false);
    type(height, 150);
    EXPECT_EQ(width->startIntValue(), 225);
    EXPECT_TRUE(crop().applyCropButton()->isEnabled());
    // The crop frame is in view units, so dividing by the view's scale gives image pixels, here
    // 225 by 150 within half a pixel.
    EXPECT_NEAR(view().cropFrame().width() / view().scale(), 225, 0.5);
    EXPECT_NEAR(view().cropFrame().height() / view().scale(), 150, 0.5);

    // Free proportions leave the other field alone.
    editor.didSelectCellAtIndex(nullptr, 0);
    // With row 0 (free), a new width of 200 leaves the height at 150.
    type(width, 200);
    EXPECT_EQ(height->startIntValue(), 150);
}

// The lock button toggles between row 1 (constraint 8) and free (constraint 0). Unlocking leaves
// the stored row at 1, but the popover's selection follows the view's constraint and shows 0.
TEST_F(EditorGeometry, LockAndPopoverChooseTheStoredProportions) {
    enterCrop();
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    editor.lockProportionsClick();
    EXPECT_EQ(defaults.integerForKey(kProportionsKey), 1);
    EXPECT_EQ(view().proportionsConstrain(), 8);
    EXPECT_EQ(crop().proportionsComboBox()->title(), "    " + editor.proportionsList().at(1));
    editor.lockProportionsClick();
    EXPECT_EQ(view().proportionsConstrain(), 0);
    EXPECT_EQ(crop().proportionsComboBox()->title(), "    " + editor.proportionsList().at(0));

    // Opening the popover lists all nine rows. Picking row 6 and releasing the popover stores 6,
    // sets constraint 5, drops the popover and its cells, and keeps 6 as the selected index.
    editor.proportionsComboBoxDidChange();
    KXVQPopoverView* popover = editor.proportionsPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(editor.cropProportionsPopupActive());
    EXPECT_EQ(editor.kxPopoverViewTableViewCellsArray().size(), 9);
    EXPECT_EQ(editor.kxPopoverViewSelectedCellIndex(), 0); // stored 1, but no constraint now
    editor.didSelectCellAtIndex(popover, 6);
    editor.wantsRelease(popover, true);
    EXPECT_EQ(defaults.integerForKey(kProportionsKey), 6);
    EXPECT_EQ(view().proportionsConstrain(), 5);
    EXPECT_EQ(editor.proportionsPopover(), nullptr);
    EXPECT_FALSE(editor.cropProportionsPopupActive());
    EXPECT_TRUE(editor.kxPopoverViewTableViewCellsArray().isEmpty());
    EXPECT_EQ(editor.kxPopoverViewSelectedCellIndex(), 6);

    // A row from another list, or no such row, changes nothing.
    editor.didSelectCellAtIndex(nullptr, 42);
    // A row index past the nine rows is ignored, so the stored 6 stays.
    EXPECT_EQ(defaults.integerForKey(kProportionsKey), 6);
}

// The image on screen is the white framed one, and the unframed photo is saved beside it. After
// the crop, the saved unframed image is the cropped photo and the screen shows a new framed image
// of the same size. Its corner is white from the frame, while the cropped photo's corner is not.
TEST_F(EditorGeometry, CropWithAFrameShownDrawsTheFrameAgainAndUndoesBoth) {
    BorderFrame frame;
    frame.setIsSmallPreview(true);
    enterCrop();
    graphics::ImagePtr framed = markedPicture(300, 200, Qt::white);
    editor.setCurrentFrameEffect(&frame);
    editor.setFrameParametr(0.5);
    editor.setSavedImageWithoutFrame(photo);
    editor._setImage(framed, false);
    announcePassEnd();
    view().setCropFrame(view().imageLayer().frame().inset(30, 30));
    editor.applyCropClick();
    announcePassEnd();
    const graphics::ImagePtr cropped = editor.savedImageWithoutFrame();
    ASSERT_NE(cropped, photo);
    ASSERT_NE(editor.image(), cropped);
    EXPECT_EQ(editor.image()->width(), cropped->width());
    EXPECT_EQ(editor.image()->height(), cropped->height());
    EXPECT_EQ(ImageAdditional::toQImage(editor.image()).pixelColor(0, 0), QColor(Qt::white));
    EXPECT_NE(ImageAdditional::toQImage(cropped).pixelColor(0, 0), QColor(Qt::white));
    // Cropping turns the frame's small preview off.
    EXPECT_FALSE(frame.smallPreview());

    // One undo restores both the framed image and the saved unframed photo.
    undo.undo();
    EXPECT_EQ(editor.image(), framed);
    EXPECT_EQ(editor.savedImageWithoutFrame(), photo);
}

// A 4200 by 4000 photo (16,800,000 pixels) with the crop frame set to the view's extra visible
// rect passes isCanCrop but is refused on apply. The image, the apply button and the undo state
// stay as they were, and an alert is shown, which is then rejected to close it.
TEST_F(EditorGeometry, ACropOverThePixelCapIsRefusedWithTheError) {
    graphics::ImagePtr huge = markedPicture(4200, 4000);
    editor.openNewImage(huge, "Huge");
    editor.imageView()->zoomToFitAnimated(false);
    enterCrop();
    view().setCropFrame(view().extraVisibleRect());
    ASSERT_TRUE(view().isCanCrop());
    const bool couldUndo = undo.canUndo();
    editor.applyCropClick();
    announcePassEnd();
    EXPECT_EQ(editor.image(), huge);
    EXPECT_TRUE(crop().applyCropButton()->isEnabled());
    EXPECT_EQ(undo.canUndo(), couldUndo);
    QMessageBox* alert = visibleAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    alert->reject();
}

// An empty message shows no alert even with informative text, and the apply button stays disabled.
// A message with printf-style characters shows both texts literally and enables the button again.
// The alert is waited for rather than expected at once.
TEST_F(EditorGeometry, ACropErrorWithoutAMessageShowsNothing) {
    crop().applyCropButton()->setEnabled(false);
    editor.showCropErrorWithMessage("", "kCropBigSizeInfoString");
    runEventLoopFor(0.05);
    EXPECT_EQ(visibleAlert(editor.window()), nullptr);
    EXPECT_FALSE(crop().applyCropButton()->isEnabled());
    // A message with format characters is shown as it is.
    editor.showCropErrorWithMessage("100% %s %n", "%@ %d");
    QMessageBox* alert = nullptr;
    runEventLoopUntil([&] { return (alert = visibleAlert(editor.window())) != nullptr; }, 2.0);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "100% %s %n");
    EXPECT_EQ(alert->informativeText(), "%@ %d");
    EXPECT_TRUE(crop().applyCropButton()->isEnabled());
    alert->reject();
}

// An 88-degree gesture is taken as a quarter turn. The photo is replaced by a 200 by 300 image,
// the view's angle returns to 0, and the change is one "rotate image" step that undo and redo swap
// back and forth.
TEST_F(EditorGeometry, TheRotationGestureBecomesAnOrdinaryUndoableChange) {
    view().rotateImageForCropToAngle(88); // the gesture's turn, validated to a quarter
    editor.finalizeRotationGesture();
    announcePassEnd();
    ASSERT_NE(editor.image(), photo);
    EXPECT_EQ(editor.image()->width(), 200u);
    EXPECT_EQ(editor.image()->height(), 300u);
    EXPECT_NEAR(view().rotationAngle(), 0, 1e-6);
    EXPECT_EQ(undo.undoActionName(), "rotate image");
    const graphics::ImagePtr turned = editor.image();
    undo.undo();
    EXPECT_EQ(editor.image(), photo);
    undo.redo();
    EXPECT_EQ(editor.image(), turned);

    // No turn: nothing registered, nothing changed.
    announcePassEnd();
    view().rotateImageForCropToAngle(20);
    editor.finalizeRotationGesture();
    announcePassEnd();
    EXPECT_EQ(editor.image(), turned);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoActionName(), "rotate image");
}

// On a fitted 2400 by 1600 image, the fit and zoom-in buttons mirror the view's canZoomToFit and
// canZoomIn. A zoom-in click changes the scale only after the current event finishes, so the scale
// is polled for up to two seconds.
TEST_F(EditorGeometry, ZoomButtonsFollowTheToolAndActAfterTheEvent) {
    editor.openNewImage(markedPicture(2400, 1600), "Large");
    view().zoomToFitAnimated(false);
    editor.validateResizebleButtons();
    EXPECT_EQ(editor.fitToScreenButton()->isEnabled(), view().canZoomToFit());
    EXPECT_EQ(editor.zoomInButton()->isEnabled(), view().canZoomIn());
    const double fitted = view().scale();
    editor.zoomInClick();
    EXPECT_EQ(view().scale(), fitted); // not before the current event is done
    EXPECT_TRUE(runEventLoopUntil([&] { return view().scale() > fitted; }, 2.0));

    // The adjust tool disables all four zoom buttons.
    editor.setTool(Editor::kAdjust);
    editor.validateResizebleButtons();
    for (KXButton* b : {editor.fitToScreenButton(), editor.actualSizeButton(), editor.zoomInButton(),
                        editor.zoomOutButton()})
        EXPECT_FALSE(b->isEnabled());

    // The painter without its canvas: every button on, and a click does no harm.
    editor.setTool(Editor::kPainter);
    // The painter tool enables all four buttons even with no canvas.
    editor.validateResizebleButtons();
    for (KXButton* b : {editor.fitToScreenButton(), editor.actualSizeButton(), editor.zoomInButton(),
                        editor.zoomOutButton()})
        EXPECT_TRUE(b->isEnabled());
    // After the three clicks and a short run of the loop, the scale is unchanged.
    const double before = view().scale();
    editor.zoomOutClick();
    editor.zoomToFitClick();
    editor.zoomToActualSizeClick();
    runEventLoopFor(0.05);
    EXPECT_EQ(view().scale(), before);
}

// A compare click without a ready view puts the button back to state 0, stays out of compare mode
// and keeps the fake button hidden. Once the parameters tool shows a preview and the view becomes
// ready, the click enters compare, shows the fake button and disables quick compare. A click on
// the fake button reverses all four.
TEST_F(EditorGeometry, CompareNeedsAReadyViewAndAToolThatPreviews) {
    editor.compareButton()->setState(1);
    ASSERT_FALSE(view().readyToEnterCompareMode()); // no preview shown
    editor.buttonCompareClick();
    EXPECT_EQ(editor.compareButton()->state(), 0);
    EXPECT_FALSE(view().isCompareMode());
    EXPECT_TRUE(editor.fakeCompareButton()->isHidden());

    editor.setTool(Editor::kParameters);
    view().setPreviewImage(markedPicture(300, 200, Qt::green), false);
    ASSERT_TRUE(runEventLoopUntil([&] { return view().readyToEnterCompareMode(); }, 3.0));
    editor.buttonCompareClick();
    EXPECT_TRUE(view().isCompareMode());
    EXPECT_EQ(editor.compareButton()->state(), 1);
    EXPECT_FALSE(editor.fakeCompareButton()->isHidden());
    EXPECT_FALSE(editor.quickCompareButton()->isEnabled());
    editor.fakeCompareButtonClick();
    EXPECT_FALSE(view().isCompareMode());
    EXPECT_EQ(editor.compareButton()->state(), 0);
    EXPECT_TRUE(editor.fakeCompareButton()->isHidden());
    EXPECT_TRUE(editor.quickCompareButton()->isEnabled());
}

// The spinner is centred on the view's preview centre, with y measured up from the view's bottom
// edge. Its widget y is therefore the view's top plus its height minus the centre's y, and the
// hidden background shares its centre.
TEST_F(EditorGeometry, TheSpinnerSitsOnThePreviewCentreAndTurnsByTwelfths) {
    editor.validateSpinnerCenter();
    const graphics::Point c = view().previewCenter();
    AMIndeterminateProgressIndicatorCell* spinner = editor.effectCenterProgress();
    const QPoint middle = spinner->geometry().center() + QPoint(1, 1);
    EXPECT_NEAR(middle.x(), view().x() + c.x, 1.0);
    EXPECT_NEAR(middle.y(), view().y() + view().height() - c.y, 1.0);
    EXPECT_TRUE(editor.spinnerBackground()->isHidden());
    EXPECT_EQ(editor.spinnerBackground()->geometry().center(), spinner->geometry().center());
    // Each animation tick adds a twelfth and wraps past 1: 0.95 plus 0.0833 is 1.0333, which wraps
    // to 0.0333, and the next tick gives 0.1167.
    spinner->setDoubleValue(0.95);
    editor.spinnerAnimation();
    EXPECT_NEAR(spinner->doubleValue(), 0.95 + 1.0 / 12 - 1, 1e-12);
    editor.spinnerAnimation();
    EXPECT_NEAR(spinner->doubleValue(), 0.95 + 2.0 / 12 - 1, 1e-12);
}

} // namespace
