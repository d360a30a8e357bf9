// The image view on the photo: fitted with its drop shadow, and an effect's preview (here the
// photo in grey) halfway through fading in over it.
#include "UiSheetRegistry.h"
#include "controls/ImageAdditional.h"
#include "imageview/KXImageView.h"
#include "platform/quartz/Clock.h"
#include "platform/quartz/LayerRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>

namespace {

std::unique_ptr<KXImageView> viewOnPhoto(const QImage& photo) {
    auto view = std::make_unique<KXImageView>();
    view->resize(900, 600);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(38, 38, 40));
    view->setPalette(palette);
    view->setImage(ImageAdditional::fromQImage(photo), true);
    return view;
}

} // namespace

OPALENE_UISHEET_STATE("image_view_photo",
                      [](const QImage& photo) -> std::unique_ptr<QWidget> { return viewOnPhoto(photo); });

OPALENE_UISHEET_STATE(
    "image_view_preview_mid_fade",
    [](const QImage& photo) -> std::unique_ptr<QWidget> {
        auto view = viewOnPhoto(photo);
        view->setPreviewImage(ImageAdditional::fromQImage(photo.convertToFormat(QImage::Format_Grayscale8)));
        return view;
    },
    [](QWidget&) {
        // The fade lasts half a second from the next pass of the event loop: stop near its middle.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 190)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    });

OPALENE_UISHEET_STATE(
    "image_view_compare",
    [](const QImage& photo) -> std::unique_ptr<QWidget> {
        auto view = viewOnPhoto(photo);
        view->setPreviewImage(ImageAdditional::fromQImage(photo.convertToFormat(QImage::Format_Grayscale8)));
        return view;
    },
    [](QWidget& widget) {
        auto& view = static_cast<KXImageView&>(widget);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 600)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        view.enterCompareMode();
        timer.restart();
        while (timer.elapsed() < 400)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    });

// The crop tool: the frame over the photo with its grid, centre mark and handles; with the "3:2"
// proportion, a 10-degree straighten, and a pending horizontal flip.
namespace {

std::unique_ptr<KXImageView> viewWithCrop(const QImage& photo) {
    auto view = viewOnPhoto(photo);
    // As the editor enters the tool: on, then fitted, which lays the frame over the photo.
    view->setCropToolOn(true);
    view->zoomToFitAnimated(false);
    return view;
}

} // namespace

OPALENE_UISHEET_STATE("image_view_crop_proportions", [](const QImage& photo) -> std::unique_ptr<QWidget> {
    auto view = viewWithCrop(photo);
    view->setProportionsConstrain(3);
    return view;
});

OPALENE_UISHEET_STATE("image_view_crop_straighten_10", [](const QImage& photo) -> std::unique_ptr<QWidget> {
    auto view = viewWithCrop(photo);
    view->rotateImageForCropToAngle(10);
    return view;
});

OPALENE_UISHEET_STATE("image_view_crop_flipped", [](const QImage& photo) -> std::unique_ptr<QWidget> {
    auto view = viewWithCrop(photo);
    view->flipHorizontalAnimated(false);
    return view;
});

// The crop tool switched on before the fit: the frame and its handles on the photo's corners.
OPALENE_UISHEET_STATE("image_view_crop_after_fit", [](const QImage& photo) -> std::unique_ptr<QWidget> {
    auto view = std::make_unique<KXImageView>();
    view->resize(900, 600);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(38, 38, 40));
    view->setPalette(palette);
    view->setCropToolOn(true);
    view->setImage(ImageAdditional::fromQImage(photo), true);
    return view;
});

// A quarter turn halfway: the photo as it was, turned part of the way (never the turned photo
// turned again); and the same photo once the turn has ended and the view has fitted it, with its
// drop shadow.
OPALENE_UISHEET_STATE("image_view_turn_midway", [](const QImage& photo) -> std::unique_ptr<QWidget> {
    // The frame the painter draws 0.1 s into the turn, at the screen's density.
    auto view = viewOnPhoto(photo);
    const double start = quartz::Clock::now(); // turning the photo itself takes a while
    view->setRotationAngle(90, graphics::Point{0, 0}, false);
    const double ratio = qApp->devicePixelRatio();
    QImage frame(view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(QColor(38, 38, 40));
    {
        QPainter painter(&frame);
        quartz::LayerRenderer::render(painter, view->layer(), view->height(), start + 0.1);
    }
    auto label = std::make_unique<QLabel>();
    label->setPixmap(QPixmap::fromImage(frame));
    label->resize(view->size());
    return label;
});

OPALENE_UISHEET_STATE(
    "image_view_turned", [](const QImage& photo) -> std::unique_ptr<QWidget> { return viewOnPhoto(photo); },
    [](QWidget& widget) {
        auto& view = static_cast<KXImageView&>(widget);
        view.setRotationAngle(90, graphics::Point{0, 0}, false);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 900)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    });

// A pending quarter turn, then a horizontal flip: mirrored left to right as shown.
OPALENE_UISHEET_STATE("image_view_crop_turn_then_flip", [](const QImage& photo) -> std::unique_ptr<QWidget> {
    auto view = viewWithCrop(photo);
    view->rotateImageForCropToAngle(90);
    view->flipHorizontalAnimated(false);
    return view;
});
