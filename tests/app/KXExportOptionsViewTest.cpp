/*
 * Checks the export options view against its rules. It covers which image types are offered and
 * their menu names, and how the starting type is picked from a request, the remembered type in
 * user defaults, or JPEG. It also covers the page, depth and compression each choice gives, and
 * how given metadata and the choices combine into image properties. Helpers press keys, click and
 * drag with synthesized events sent straight to the widgets, so each control's own handlers run as
 * they would for a user. The fixture clears the remembered type around every test, because the
 * view writes it whenever it settles on a type. The last test finds the quality slider of the
 * options sheet and of the batch window, compares its drawn knob with the kit's picture at 1x and
 * 2x, and drags it to both ends of the quality range.
 */
#include "app/KXExportOptionsView.h"

#include "app/ExportOptionsSheet.h"
#include "app/MyDocument.h"
#include "controls/KXJRVSlider.h"
#include "controls/SharedBundle.h"
#include "controls/TileDrawing.h"
#include "editor/KXBatchProcessing.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/UiApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using foundation::Dictionary;
using foundation::Value;

namespace {

// The ten type identifiers the view leaves out of its menu. The first test requires that none of
// them is offered and that every other destination type of the image layer is, in the layer's
// order.
const char* const kExcluded[] = {
    "com.microsoft.bmp", "com.apple.icns", "com.sgi.sgi-image", "com.microsoft.ico",
    "public.pbm",        "public.pvr",     "com.apple.rjpeg",   "com.truevision.tga-image",
    "org.khronos.astc",  "org.khronos.ktx"};

// True when the view offers `type` for saving. This is a linear search of saveTypes, so a type the
// image layer cannot write is false as well.
bool writable(const std::string& type) {
    const auto& types = KXExportOptionsView::saveTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Position of `type` in saveTypes, which is also its index in the type menu. A type not offered
// yields saveTypes().size(), one past the last item; with 20 types that is 20.
int indexOf(const std::string& type) {
    const auto& types = KXExportOptionsView::saveTypes();
    return int(std::find(types.begin(), types.end(), type) - types.begin());
}

// Sends a key press and its release straight to `widget` with no modifiers, as one keystroke.
// sendEvent delivers synchronously, so the widget has reacted by the time this returns.
void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// A quick click of the left button at `x` along the middle of a slider.
void clickAt(QWidget& slider, int x) {
    // The vertical middle uses integer division, so a 21-pixel-high slider is clicked at y = 10.
    const QPointF at(x, slider.height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the changing button apart from the buttons held. On press both are the left
        // button; on release the held set is empty, as a real click produces.
        QMouseEvent event(type, at, slider.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    }
}

// Chooses an item as the user does from the keyboard, so the menu's action runs.
void choose(QComboBox* menu, int index) {
    // Home first makes the number of Down presses an absolute position, whatever item was current:
    // index 3 from any start is Home, then three Downs.
    press(menu, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        press(menu, Qt::Key_Down);
    // Confirms the keystrokes landed on the wanted item; on failure the fatal assertion returns
    // from this helper.
    ASSERT_EQ(menu->currentIndex(), index);
}

// Works on the process-wide standard user defaults, so each test must leave the remembered-type
// key as it found it.
class KXExportOptionsViewTest : public testing::Test {
  protected:
    // Clearing the remembered export type makes "nothing remembered" the starting point of every
    // test.
    void SetUp() override { defaults().removeObjectForKey(KXExportOptionsView::kPreviousExportImageTypeKey); }
    // Cleared again afterwards, so a type chosen here does not become the starting type of a later
    // test in the same process.
    void TearDown() override {
        defaults().removeObjectForKey(KXExportOptionsView::kPreviousExportImageTypeKey);
    }
    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standardUserDefaults(); }
    // The remembered type as a string, or empty when the key is absent, which is what SetUp
    // leaves.
    std::string remembered() const {
        return defaults().stringForKey(KXExportOptionsView::kPreviousExportImageTypeKey).value_or("");
    }

    // Initialized with the fixture, before any test body constructs a widget.
    QApplication& app = uiApplication();
};

} // namespace

// Builds the expected list from destinationTypeIdentifiers by dropping the excluded ten, and
// requires saveTypes to equal it exactly, order included.
TEST_F(KXExportOptionsViewTest, SaveTypesAreTheWritableOnesInTheLayersOrderLessTheTenLeftOut) {
    const auto& types = KXExportOptionsView::saveTypes();
    const auto& all = imageio::destinationTypeIdentifiers();
    for (const char* excluded : kExcluded)
        EXPECT_FALSE(writable(excluded)) << excluded;
    // Everything else the layer writes is offered, in its order.
    std::vector<std::string> expected;
    for (const std::string& type : all)
        if (std::none_of(std::begin(kExcluded), std::end(kExcluded),
                         [&](const char* e) { return type == e; }))
            expected.push_back(type);
    EXPECT_EQ(types, expected);
    for (const char* common : {"public.jpeg", "public.png", "public.tiff"})
        EXPECT_TRUE(writable(common)) << common;

    // readableSaveTypes runs parallel to saveTypes: it has the same length, and the name at a
    // type's index is that type's menu text.
    const auto& names = KXExportOptionsView::readableSaveTypes();
    ASSERT_EQ(names.size(), types.size());
    EXPECT_EQ(names[size_t(indexOf("public.jpeg"))], "JPEG image");
    EXPECT_EQ(names[size_t(indexOf("public.tiff"))], "TIFF image");
}

// With an empty request and nothing remembered, the view falls back to JPEG and at once stores it
// as the remembered type.
TEST_F(KXExportOptionsViewTest, WithNothingRememberedJpegAtQualityPointEightyFiveAndEightBits) {
    auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, "", 8);
    EXPECT_EQ(view->type(), "public.jpeg");
    EXPECT_EQ(remembered(), "public.jpeg");
    EXPECT_EQ(view->popUpButton()->currentText().toStdString(), "JPEG image");
    EXPECT_EQ(view->popUpButton()->count(), int(KXExportOptionsView::saveTypes().size()));
    EXPECT_EQ(view->tabView()->currentIndex(), KXExportOptionsView::kQualityPage);
    // A fresh view starts the slider at 0.85, and imageProperties reports that same value under
    // the lossy-quality key.
    EXPECT_DOUBLE_EQ(view->qualitySlider()->doubleValue(), 0.85);
    // Compression item 1 is current by default; in the code table of the properties test, item 1
    // maps to 5, the value checked below.
    EXPECT_EQ(view->compressionPopUpButton()->currentIndex(), 1);
    // Depth item 0 matches the requested depth of 8; a request of 16 selects item 1 instead.
    EXPECT_EQ(view->depthPopUpButton()->currentIndex(), 0);
    EXPECT_TRUE(view->showsDepthsSelection());

    const Dictionary props = view->imageProperties();
    EXPECT_DOUBLE_EQ(props.at(imageio::kLossyCompressionQuality).getDouble().value(), 0.85);
    EXPECT_EQ(props.at("Depth").getInt64(), 8);
    EXPECT_EQ(props.at("{TIFF}").find("Compression")->getInt64(), 5); // LZW, the first choice
}

// Order of precedence for the starting type: an offered request wins, then an offered remembered
// type, then JPEG.
TEST_F(KXExportOptionsViewTest, RequestedThenRememberedTypeElseJpeg) {
    struct Case {
        const char* remembered;
        const char* requested;
        const char* chosen;
    };
    // PNG remembered with no request gives PNG, and a TIFF request beats it. A remembered type
    // that is left out of the menu, or unknown, falls to JPEG. A request for a left-out type also
    // ends at JPEG, not at the remembered PNG.
    const Case cases[] = {
        {"public.png", "", "public.png"},
        {"public.png", "public.tiff", "public.tiff"},
        {"com.microsoft.bmp", "", "public.jpeg"}, // writable, but not offered
        {"org.example.gone", "", "public.jpeg"},
        {"public.png", "com.microsoft.ico",
         "public.jpeg"}, // a refused request does not fall back to the memory
    };
    for (const Case& c : cases) {
        // Rewritten in each case, because the view built in the previous case replaced the stored
        // type with its own choice.
        defaults().setObject(Value(c.remembered), KXExportOptionsView::kPreviousExportImageTypeKey);
        // The save panel starts on the type the view would take.
        EXPECT_EQ(KXExportOptionsView::initialType(c.requested), c.chosen)
            << c.remembered << " / " << c.requested;
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, c.requested, 8);
        EXPECT_EQ(view->type(), c.chosen) << c.remembered << " / " << c.requested;
        // Building the view stores its choice, so an unoffered or unknown remembered value is
        // replaced with JPEG.
        EXPECT_EQ(remembered(), c.chosen);
        EXPECT_EQ(view->popUpButton()->currentIndex(), indexOf(c.chosen));
    }
}

// Depth follows the type as well as the item. Item 1 gives 16 for TIFF but 8 for PNG, JPEG, WebP
// and HEIC, while item 0 gives 16 for JPEG 2000 and 8 for TIFF.
TEST_F(KXExportOptionsViewTest, ChoosingATypeSetsItsPageDepthAndMemory) {
    struct Case {
        const char* type;
        int depthItem;
        int page;
        int depth;
    };
    const Case cases[] = {
        {"public.tiff", 1, KXExportOptionsView::kTiffPage, 16},
        {"public.tiff", 0, KXExportOptionsView::kTiffPage, 8},
        {"public.png", 1, KXExportOptionsView::kNoOptionsPage, 8},
        {"public.jpeg", 1, KXExportOptionsView::kQualityPage, 8},
        {"public.jpeg-2000", 0, KXExportOptionsView::kQualityPage, 16},
        {"org.webmproject.webp", 1, KXExportOptionsView::kQualityPage, 8},
        {"public.heic", 1, KXExportOptionsView::kQualityPage, 8},
    };
    for (const Case& c : cases) {
        // A type the layer cannot write is not in saveTypes and indexOf would point past the menu,
        // so that case is skipped.
        if (!writable(c.type)) continue; // a codec this build of the image layer lacks
        // Each case starts on a new PNG view at depth 8; the type is chosen first, then the depth
        // item.
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.png", 8);
        // Chosen by keystrokes, so the menu's own action runs and the view reacts as it would to a
        // user's choice.
        choose(view->popUpButton(), indexOf(c.type));
        choose(view->depthPopUpButton(), c.depthItem);
        EXPECT_EQ(view->type(), c.type);
        EXPECT_EQ(view->tabView()->currentIndex(), c.page) << c.type;
        EXPECT_EQ(view->depth(), c.depth) << c.type << " item " << c.depthItem;
        EXPECT_EQ(view->imageProperties().at("Depth").getInt64(), c.depth);
        EXPECT_EQ(remembered(), c.type);
    }
}

// A requested depth of 8 reads back as 8; 16 selects depth item 1 and reads back as 16.
TEST_F(KXExportOptionsViewTest, GivenDepthSelectsTheDepthItem) {
    EXPECT_EQ(KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.tiff", 8)->depth(), 8);
    auto deep = KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.tiff", 16);
    EXPECT_EQ(deep->depthPopUpButton()->currentIndex(), 1);
    EXPECT_EQ(deep->depth(), 16);
}

// imageProperties merges the given metadata with the current choices. Metadata keys and nested
// dictionaries pass through, but the compression chosen in the menu overrides the TIFF
// dictionary's own value.
TEST_F(KXExportOptionsViewTest, PropertiesCarryTheMetadataAndTheChoices) {
    const Dictionary metadata{
        {"DPIWidth", Value(300)},
        {"{TIFF}", Value(Dictionary{{"Make", Value("Opalene Optics")}, {"Compression", Value(32773)}})},
        {"{Exif}", Value(Dictionary{{"DateTimeOriginal", Value("2023:05:17 14:03:21")}})},
        {imageio::kLossyCompressionQuality, Value(0.3)}, // a fresh dictionary starts at 0.85 all the same
    };
    auto view = KXExportOptionsView::exportOptionsViewWithMetadata(metadata, "public.tiff", 8);
    EXPECT_DOUBLE_EQ(view->qualitySlider()->doubleValue(), 0.85);
    Dictionary props = view->imageProperties();
    EXPECT_EQ(props.at("DPIWidth").getInt64(), 300);
    EXPECT_EQ(*props.at("{TIFF}").find("Make")->getString(), "Opalene Optics");
    // The metadata's own compression value is replaced by the menu's code, 5 by default, while the
    // entry beside it in the same dictionary survives.
    EXPECT_EQ(props.at("{TIFF}").find("Compression")->getInt64(), 5);
    EXPECT_EQ(*props.at("{Exif}").find("DateTimeOriginal")->getString(), "2023:05:17 14:03:21");
    // metadata() still returns the dictionary as given, original compression and quality included;
    // only imageProperties carries the choices.
    EXPECT_EQ(view->metadata(), metadata); // the choices never touch the metadata given

    // Code written for each compression item, in menu order.
    const int codes[] = {1, 5, 8, 32773};
    for (int item = 0; item < 4; ++item) {
        choose(view->compressionPopUpButton(), item);
        EXPECT_EQ(view->imageProperties().at("{TIFF}").find("Compression")->getInt64(), codes[item]);
    }

    // Re-reads the properties on each call, so every check sees the slider's latest value.
    const auto quality = [&] {
        return view->imageProperties().at(imageio::kLossyCompressionQuality).getDouble();
    };
    view->show(); // laid out, so the slider has its width
    QApplication::processEvents();
    KXJRVSlider* slider = view->qualitySlider();
    // The last pixel column is the top of the range and column 0 the bottom, so clicks there give
    // exactly 1.0 and then 0.0.
    clickAt(*slider, slider->width() - 1);
    EXPECT_DOUBLE_EQ(quality().value(), 1.0);
    clickAt(*slider, 0);
    EXPECT_DOUBLE_EQ(quality().value(), 0.0);
    // From 0.0, one Right step adds 1/30 ≈ 0.0333, kept as 0.033.
    press(slider, Qt::Key_Right); // a thirtieth, in whole thousandths
    EXPECT_DOUBLE_EQ(quality().value(), 0.033);
}

// Unlike a quality inside the metadata, a quality set with setImageProperties before
// initializeWithMetadata is kept: the slider and the properties both read 0.4.
TEST_F(KXExportOptionsViewTest, QualityGivenWithPropertiesMovesTheSlider) {
    KXExportOptionsView view;
    view.setImageProperties(Dictionary{{imageio::kLossyCompressionQuality, Value(0.4)}});
    view.initializeWithMetadata({}, "public.jpeg", 8);
    EXPECT_DOUBLE_EQ(view.qualitySlider()->doubleValue(), 0.4);
    EXPECT_DOUBLE_EQ(view.imageProperties().at(imageio::kLossyCompressionQuality).getDouble().value(), 0.4);
}

// Save As asks only for the types whose page has something to choose.
TEST_F(KXExportOptionsViewTest, TheTypesWithOptionsAreThoseWithAPage) {
    // typeHasOptions must agree with the page each offered type brings up: it is true exactly when
    // that page is not the no-options page.
    for (const std::string& type : KXExportOptionsView::saveTypes()) {
        auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, type, 8);
        EXPECT_EQ(KXExportOptionsView::typeHasOptions(type),
                  view->tabView()->currentIndex() != KXExportOptionsView::kNoOptionsPage)
            << type;
    }
    for (const char* type : {"public.jpeg", "public.tiff", "org.webmproject.webp"})
        EXPECT_TRUE(KXExportOptionsView::typeHasOptions(type)) << type;
    // A type the menu leaves out can still be asked about, and it answers false.
    for (const char* type : {"public.png", "com.compuserve.gif", "com.microsoft.bmp"})
        EXPECT_FALSE(KXExportOptionsView::typeHasOptions(type)) << type;
}

TEST_F(KXExportOptionsViewTest, TheTypeMenuHidesAndShows) {
    // Shown first, because isVisible needs every ancestor shown.
    auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.jpeg", 8);
    view->show();
    EXPECT_TRUE(view->showsTypeSelection());
    EXPECT_TRUE(view->popUpButton()->isVisible());
    view->setShowsTypeSelection(false);
    EXPECT_FALSE(view->showsTypeSelection());
    EXPECT_FALSE(view->popUpButton()->isVisible());
    // Its label goes with it: nothing but the page is left.
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->isVisible())
            EXPECT_TRUE(view->tabView()->isAncestorOf(label)) << label->text().toStdString();
    // Turning the setting back on brings the menu back.
    view->setShowsTypeSelection(true);
    EXPECT_TRUE(view->popUpButton()->isVisible());
}

// The depth menu and its text field hide and show together under one setting.
TEST_F(KXExportOptionsViewTest, DepthControlsHideAndShow) {
    auto view = KXExportOptionsView::exportOptionsViewWithMetadata({}, "public.tiff", 8);
    view->show();
    EXPECT_TRUE(view->depthPopUpButton()->isVisible());
    view->setShowsDepthsSelection(false);
    EXPECT_FALSE(view->showsDepthsSelection());
    EXPECT_FALSE(view->depthPopUpButton()->isVisible());
    EXPECT_FALSE(view->depthTextField()->isVisible());
    view->setShowsDepthsSelection(true);
    EXPECT_TRUE(view->depthPopUpButton()->isVisible());
    EXPECT_TRUE(view->depthTextField()->isVisible());
}

namespace {

// The kit's knob as the slider draws it at `ratio`: its picture's opaque pixels, drawn alone in the
// knob's frame the way the kit draws it. Counts the opaque ones and those the slider drew alike.
struct KnobPixels {
    int opaque = 0, alike = 0;
};

// Renders the slider into one canvas and the knob picture alone into another of the same size and
// pixel ratio. It then compares them pixel by pixel wherever the lone knob is fully opaque.
KnobPixels knobPixels(KXJRVSlider& slider, qreal ratio) {
    const QImage knob = imageNamedAdditional("jrv_adjuster_tumb");
    const auto canvas = [&] {
        // Both canvases are sized in device pixels: a 300×30 slider at ratio 2 gives 600×60.
        // Setting the pixel ratio lets painting use the slider's own coordinates.
        QImage image(slider.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // Cleared to transparent, so any pixel the knob leaves untouched has alpha 0 and is not
        // counted.
        image.fill(Qt::transparent);
        return image;
    };
    QImage drawn = canvas(), alone = canvas();
    slider.render(&drawn);
    QPainter painter(&alone);
    // Smooth scaling, since the scaled picture must match the slider's own drawing pixel for
    // pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = TileDrawing::pointSize(knob);
    const QRect frame = slider.knobFrame();
    // Scaled to fit inside the knob frame keeping its proportions, then centred in it. A square
    // picture in a 20×30 frame is drawn 20×20, with 5 pixels above and below.
    size.scale(QSizeF(frame.size()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(frame.x() + (frame.width() - size.width()) / 2,
                                     frame.y() + (frame.height() - size.height()) / 2),
                             size),
                      knob);
    painter.end();
    KnobPixels pixels;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if (qAlpha(alone.pixel(x, y)) == 255) {
                ++pixels.opaque;
                // A bool adds as 0 or 1, counting exact colour matches.
                pixels.alike += drawn.pixel(x, y) == alone.pixel(x, y);
            }
    return pixels;
}

// Presses at `from`, moves through the integer midpoint to `to` with the button held, then
// releases. From 250 to 299, the moves go to 274 and 299.
void drag(QWidget& slider, int from, int to) {
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, slider.height() / 2);
        QMouseEvent event(type, at, slider.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

// One slider across the program: the quality slider of Save As's options sheet and of the batch
// window is the kit's, its knob drawn from the kit's picture where the value puts it at 1x and 2x,
// and a drag of that knob chooses the quality those windows save with.
TEST_F(KXExportOptionsViewTest, TheSheetsAndTheBatchWindowsQualitySliderIsTheKitsKnobAndDrivesTheQuality) {
    // With a missing picture, the lone canvas stays transparent, no pixel counts as opaque, and
    // the comparisons would pass on nothing.
    ASSERT_FALSE(imageNamedAdditional("jrv_adjuster_tumb").isNull()) << "the bundle's knob";
    // Shown, sized top-level window that the sheet is asked over and later found on.
    QWidget sheetHost;
    sheetHost.resize(900, 600);
    sheetHost.show();
    MyDocument document;
    document.rivorezIduvivViewController(); // the application's options for the batch window
    KXBatchProcessing batch;
    struct Case {
        const char* window;
        std::function<KXExportOptionsView*()> options;
    };
    // Each case returns the options view of one window, or null when it cannot be found, which the
    // assertion in the loop turns into a failure.
    const Case cases[] = {
        {"options sheet",
         [&] {
             ExportOptionsSheet::ask(&sheetHost, {}, "public.jpeg", "/home/user/Pictures/beach.jpg",
                                     [](const Dictionary&) {});
             ExportOptionsSheet* sheet = ExportOptionsSheet::shownOver(&sheetHost);
             return sheet ? sheet->options() : nullptr;
         }},
        {"batch window",
         [&] {
             batch.show();
             // The options view has no meta-object of its own: found as the slider's ancestor.
             auto* slider = batch.findChild<KXJRVSlider*>();
             for (QWidget* widget = slider; widget; widget = widget->parentWidget())
                 if (auto* options = dynamic_cast<KXExportOptionsView*>(widget)) return options;
             // Cast so both returns have the same type, which the lambda's deduced return type
             // requires. It is also the result when no slider was found and the loop never ran.
             return static_cast<KXExportOptionsView*>(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        KXExportOptionsView* options = c.options();
        ASSERT_TRUE(options);
        // Lets the newly shown window lay out before its slider is measured.
        QApplication::processEvents();
        KXJRVSlider* slider = options->qualitySlider();
        ASSERT_TRUE(slider->isVisible());
        // With a 300-pixel slider and a 20-pixel knob, 0.85 puts the knob's left edge at 0.85 ×
        // 280 = 238.
        EXPECT_GE(slider->width(), 200);
        // At the default 0.85, the knob stands at 0.85 of its travel.
        EXPECT_EQ(slider->knobFrame().x(),
                  std::lround(0.85 * (slider->width() - slider->knobFrame().width())));
        for (const qreal ratio : {1.0, 2.0}) {
            const KnobPixels pixels = knobPixels(*slider, ratio);
            // The opaque pixel count grows with the square of the ratio, so the floor is 40 at 1x
            // and 160 at 2x.
            EXPECT_GT(pixels.opaque, 40 * ratio * ratio) << "ratio " << ratio;
            // Every opaque knob pixel must come out of the slider's own drawing unchanged.
            EXPECT_EQ(pixels.alike, pixels.opaque) << "ratio " << ratio;
        }
        // Pressed on the knob's centre and dragged to the last column, which puts the quality at
        // the top.
        drag(*slider, slider->knobFrame().center().x(), slider->width() - 1);
        EXPECT_DOUBLE_EQ(options->imageProperties().at(imageio::kLossyCompressionQuality).getDouble().value(),
                         1.0);
        // QRect::right() is the last column inside, so right() + 1 equal to the width means the
        // knob ends at the slider's edge.
        EXPECT_EQ(slider->knobFrame().right() + 1, slider->width());
        const KnobPixels moved = knobPixels(*slider, 2.0);
        EXPECT_EQ(moved.alike, moved.opaque) << "the knob drawn where the drag left it";
        // Dragging back to column 0 sets the quality to the bottom, 0.0.
        drag(*slider, slider->knobFrame().center().x(), 0);
        EXPECT_DOUBLE_EQ(options->imageProperties().at(imageio::kLossyCompressionQuality).getDouble().value(),
                         0.0);
    }
    // Closes the batch window while the test's objects still exist.
    batch.close();
}
