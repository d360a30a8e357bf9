// The crop tool in the real editor, entered by its button: at every proportion, after each flip
// and after a straighten, on landscape, portrait and square photos, in the window at the size the
// editor opens at and at its smallest, every corner handle is drawn whole inside the window and
// inside the view's area for the photo, beside the crop panel rather than under it; and the frame
// lies on the photo.
#include "editor/RivorezIduvivViewController.h"
#include "imageview/KXImageView.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/SolidPicture.h"

#include <QMainWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using Editor = RivorezIduvivViewController;

// Where the view draws a corner handle: the circle of 12 points on the corner (y-up points).
graphics::Rect drawnHandle(const graphics::Rect& cornerRect) {
    return cornerRect.inset(14, 14);
}

// The view's y-up rectangle in the window's y-down pixels.
QRectF inWindow(const KXImageView& view, const graphics::Rect& r) {
    const QPointF topLeft =
        QPointF(view.mapTo(view.window(), QPoint(0, 0))) + QPointF(r.minX(), view.height() - r.maxY());
    return QRectF(topLeft, QSizeF(r.width(), r.height()));
}

void expectHandlesInsideAndFrameOnPhoto(Editor& editor, const std::string& what) {
    SCOPED_TRACE(what);
    KXImageView& view = *editor.imageView();
    QWidget* window = editor.window();
    const graphics::Rect visible = view.extraVisibleRect();
    const QRectF area = inWindow(view, visible);
    const struct {
        const char* name;
        graphics::Rect rect;
    } handles[] = {{"lt (lower left on screen)", view.ltCornerRect()},
                   {"rt (lower right)", view.rtCornerRect()},
                   {"rb (upper right)", view.rbCornerRect()},
                   {"lb (upper left)", view.lbCornerRect()}};
    for (const auto& handle : handles) {
        const QRectF drawn = inWindow(view, drawnHandle(handle.rect));
        EXPECT_TRUE(QRectF(window->rect()).contains(drawn)) << handle.name << " outside the window";
        EXPECT_TRUE(area.contains(drawn)) << handle.name << " outside the view's area for the photo";
    }
    // The frame lies on the photo as shown (turned and flipped as it stands).
    const graphics::Rect photo = view.imageLayer().frame();
    const graphics::Rect frame = view.cropFrame();
    constexpr double kSlack = 0.5; // a point's rounding
    EXPECT_GE(frame.minX(), photo.minX() - kSlack);
    EXPECT_GE(frame.minY(), photo.minY() - kSlack);
    EXPECT_LE(frame.maxX(), photo.maxX() + kSlack);
    EXPECT_LE(frame.maxY(), photo.maxY() + kSlack);
}

} // namespace

TEST(EditorCropHandles, EveryHandleIsInsideTheWindowAndTheFrameOnThePhotoAtEveryProportionFlipAndStraighten) {
    struct Step {
        std::string name;
        std::function<void(Editor&)> act;
    };
    std::vector<Step> steps;
    for (int row = 0; row < 9; ++row)
        steps.push_back({"proportion row " + std::to_string(row),
                         [row](Editor& editor) { editor.didSelectCellAtIndex(nullptr, row); }});
    steps.push_back({"free again", [](Editor& editor) { editor.didSelectCellAtIndex(nullptr, 0); }});
    steps.push_back({"flipped horizontally", [](Editor& editor) { editor.flipHorizontalClick(); }});
    steps.push_back({"flipped vertically too", [](Editor& editor) { editor.flipVerticalClick(); }});
    for (const int degrees : {10, -25, 45})
        steps.push_back({"straightened " + std::to_string(degrees),
                         [degrees](Editor& editor) { editor.cropRotate(degrees); }});
    steps.push_back({"3:2 straightened", [](Editor& editor) { editor.didSelectCellAtIndex(nullptr, 4); }});

    for (const QSize window : {QSize(), QSize(900, 600)}) {
        for (const QSize photo : {QSize(1800, 1200), QSize(1200, 1800), QSize(1500, 1500)}) {
            SCOPED_TRACE((window.isEmpty() ? std::string("opening window") : std::string("smallest window")) +
                         ", photo " + std::to_string(photo.width()) + " x " + std::to_string(photo.height()));
            EditorWindow shown(window);
            shown.openPhoto(solidPicture(QColor(120, 140, 170), photo.width(), photo.height()));
            Editor& editor = shown.editor;
            editor.buttonCropClick();
            endPass();
            runEventLoopFor(0.5); // the panel's slide and the fit
            ASSERT_TRUE(editor.imageView()->isCropOn());
            expectHandlesInsideAndFrameOnPhoto(editor, "entered");
            for (const Step& step : steps) {
                step.act(editor);
                endPass();
                runEventLoopFor(0.1);
                expectHandlesInsideAndFrameOnPhoto(editor, step.name);
            }
        }
    }
}
