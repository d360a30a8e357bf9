/*
 * Tests the grid cell that shows a look's thumbnail over a placeholder. They cover the thumbnail's
 * detail on a density-2 screen, the placeholder and cross-fade, fill sizes that keep the shape,
 * selection and tag, and delete and edit reported only for preset cells. The sharp-screen check is
 * a pair: the outer test reruns the binary on one virtual screen with the marker variable set, and
 * the inner test skips unless that variable is present.
 */
#include "editor/browser/KXTableViewCell.h"

#include "controls/ImageAdditional.h"
#include "controls/KitColours.h"
#include "controls/ViewAlpha.h"
#include "engine/CustomPreset.h"
#include "support/ChildOnScreens.h"
#include "support/EdgeEnergy.h"
#include "support/EventProcessing.h"
#include "support/StubEffects.h"
#include "support/UiApplication.h"

#include <QElapsedTimer>
#include <QLabel>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Fills a premultiplied QImage with one colour and converts it into the engine's image type.
graphics::ImagePtr solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return ImageAdditional::fromQImage(image);
}

struct CellRecorder : KXTableViewCellDelegate {
    std::vector<std::string> calls;
    void deleteButtonClickInTableViewCell(KXTableViewCell*) override { calls.push_back("delete"); }
    void editButtonClickInTableViewCell(KXTableViewCell*) override { calls.push_back("edit"); }
};

// The variable that marks the child run; the outer test sets it and the inner test looks for it,
// so both must use this one name.
constexpr const char* kSharpScreenChild = "OPALENE_SHARP_SCREEN_CHILD";

} // namespace

// Runs in the child only, whose one screen has a density of 2.
TEST(KXTableViewCellOnASharpScreen, TheThumbnailHasTheScreensDetail) {
    if (!std::getenv(kSharpScreenChild)) GTEST_SKIP() << "run by KXTableViewCell in a child process";
    uiApplication();
    StubPixelEffect effect;
    std::unique_ptr<KXTableViewCell> cell(KXTableViewCell::makeCellWithFrame(QRect(0, 0, 180, 140), &effect));
    // The child's only screen was described with dpr 2, so the cell reports that ratio.
    ASSERT_EQ(cell->devicePixelRatioF(), 2.0);
    const QImage photo = greyNoise(480, 312);
    effect.setPreviewImage(ImageAdditional::fromQImage(photo));
    KXCellImageView* view = cell->previewImageView();
    ASSERT_EQ(view->size(), QSize(160, 104));
    // The image is 160x104 in points while the grab below is 320x208 pixels, so the thumbnail was
    // made at twice its size in points.
    EXPECT_EQ(view->image().deviceIndependentSize(), QSizeF(160, 104));
    view->setOpacity(1); // the end of its fade in
    const QImage shown = view->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(320, 208));
    // What a thumbnail of the cell's size in points looks like on this screen.
    const QImage enlarged = photo.scaled(160, 104, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .scaled(320, 208, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An 8-pixel inset on every side: 320 - 16 = 304 and 208 - 16 = 192.
    const QRect inside(8, 8, 304, 192); // clear of the rounded corners
    // The grab must show over 1.5 times the edge energy, as edgeEnergy measures it, of a 160x104
    // thumbnail blown up to 320x208.
    EXPECT_GT(edgeEnergy(shown.copy(inside)), 1.5 * edgeEnergy(enlarged.copy(inside)));
}

TEST(KXTableViewCell, ThumbnailsOnASharpScreenAreMadeAtItsDensity) {
    // Runs only the inner test in a child process on one 2880x1800 screen at dpr 2, and prints the
    // child's output if it fails.
    const ChildRun run = runOnScreens(
        R"({"name": "sharp", "x": 0, "y": 0, "width": 2880, "height": 1800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2})",
        "KXTableViewCellOnASharpScreen.*", kSharpScreenChild);
    EXPECT_TRUE(run.passed) << run.output;
}

TEST(KXTableViewCell, PlaceholderUntilTheThumbnailArrivesThenACrossFade) {
    uiApplication();
    StubPixelEffect effect;
    std::unique_ptr<KXTableViewCell> cell(KXTableViewCell::makeCellWithFrame(QRect(0, 0, 180, 140), &effect));
    EXPECT_EQ(cell->nameTextField()->text(), QString::fromStdString(effect.get_name()));
    // Before any thumbnail the preview is invisible and the placeholder shows at a quarter alpha.
    EXPECT_EQ(cell->previewImageView()->alpha(), 0);
    EXPECT_EQ(cell->originalImageView()->alpha(), 0.25);
    effect.setPreviewImage(solid(320, 200, Qt::red));
    // The first thumbnail appears at once, without a fade.
    EXPECT_EQ(cell->previewImageView()->alpha(), 1);
    EXPECT_EQ(cell->previewImageView()->image().pixelColor(0, 0), QColor(Qt::red));
    effect.setPreviewImage(solid(320, 200, Qt::blue));
    // The old thumbnail moves to the placeholder while the new one waits a tenth of a second.
    EXPECT_EQ(cell->previewImageView()->alpha(), 0);
    EXPECT_EQ(cell->originalImageView()->alpha(), 1);
    EXPECT_EQ(cell->originalImageView()->image().pixelColor(0, 0), QColor(Qt::red));
    // 200 ms outlasts the tenth-of-a-second wait, so the blue thumbnail is fully shown.
    processEventsFor(200);
    EXPECT_EQ(cell->previewImageView()->alpha(), 1);
    EXPECT_EQ(cell->previewImageView()->image().pixelColor(0, 0), QColor(Qt::blue));
}

TEST(KXTableViewCell, ThumbnailsCoverThePlaceholderKeepingTheirShape) {
    uiApplication();
    // A cell can be made with no effect, which is enough to test sizing.
    std::unique_ptr<KXTableViewCell> cell(KXTableViewCell::makeCellWithFrame(QRect(0, 0, 180, 140), nullptr));
    const QSize frame = cell->originalImageView()->size();
    QImage wide(400, 200, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::green);
    // The thumbnail covers the frame: 400x200 (2:1) takes the frame's height and doubles it for
    // the width, 100x300 takes the width and triples it for the height, and a null image stays
    // null.
    EXPECT_EQ(cell->properSizedImageForImage(wide).size(), QSize(frame.height() * 2, frame.height()));
    QImage tall(100, 300, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::green);
    EXPECT_EQ(cell->properSizedImageForImage(tall).size(), QSize(frame.width(), frame.width() * 3));
    EXPECT_TRUE(cell->properSizedImageForImage(QImage()).isNull());
}

TEST(KXTableViewCell, SelectionHighlightsOnceAndTheTagIsTheColumns) {
    uiApplication();
    StubPixelEffect effect;
    std::unique_ptr<KXTableViewCell> cell(KXTableViewCell::makeCellWithFrame(QRect(0, 0, 180, 140), &effect));
    cell->setSelected(true);
    EXPECT_EQ(ViewAlpha::alpha(cell->backgroundViewSelected()), 1);
    EXPECT_EQ(cell->nameTextField()->palette().color(QPalette::WindowText), KitColours::kAccent);
    // Selecting a selected cell keeps it selected.
    cell->setSelected(true);
    EXPECT_TRUE(cell->isSelected());
    cell->setSelected(false);
    EXPECT_EQ(ViewAlpha::alpha(cell->backgroundViewSelected()), 0);
    cell->setCustomTag(205);
    EXPECT_EQ(cell->tag(), 205);
}

TEST(KXTableViewCell, OnlyPresetCellsReportDeletion) {
    uiApplication();
    CellRecorder recorder;
    StubPixelEffect effect;
    std::unique_ptr<KXTableViewCell> effectCell(
        KXTableViewCell::makeCellWithFrame(QRect(0, 0, 180, 140), &effect));
    effectCell->setDelegate(&recorder);
    // An effect cell has nothing to delete, so the delegate hears nothing.
    effectCell->deleteButtonClick();
    EXPECT_TRUE(recorder.calls.empty());
    auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Evening");
    std::unique_ptr<KXTableViewCell> presetCell(
        KXTableViewCell::makeCellWithFrame(QRect(0, 7, 224, 140), preset));
    presetCell->setDelegate(&recorder);
    EXPECT_EQ(presetCell->nameTextField()->text(), "Evening");
    ASSERT_TRUE(presetCell->deleteButton());
    // The preset cell reports delete and then edit, in that order, and the preset's preview
    // reaches its cell.
    presetCell->deleteButtonClick();
    presetCell->editButtonClick();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"delete", "edit"}));
    preset->setPreviewImage(solid(200, 100, Qt::yellow));
    EXPECT_EQ(presetCell->previewImageView()->alpha(), 1);
}
