/*
 * Shows the splash over the editor's content view while no photo is open, and sends its buttons
 * and drops back to the editor through SplashScreenOwner. show builds a new widget tree for each
 * showing, sets which controls are visible, lays them out, fades in and starts reading the recent
 * thumbnail. hide clears _view at once, so isShown turns false straight away while the old tree
 * fades out and is deleted later. show and layout find children by the object names build gives
 * them, so those names must stay in step across the three methods.
 */
#include "editor/SplashScreen.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/Localized.h"
#include "controls/VQDropView.h"
#include "editor/RecentDocuments.h"
#include "imageview/KXImageView.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/foundation/HandOver.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/services/DesktopFeatures.h"
#include "platform/services/ExtensionBuild.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#ifndef OPALENE_VERSION
// When no version is defined, the label reads just "version ".
#define OPALENE_VERSION ""
#endif

namespace {

constexpr int kContentWidth = 560;
constexpr int kContentHeight = 420;
constexpr int kThumbnailSide = 160;
constexpr int kFadeMilliseconds = 250;
// Longer than the 250 ms fade, so the view is deleted only after its fade-out has run.
constexpr int kRemoveAfterMilliseconds = 300;

// The label is owned by its parent and centred in whatever frame layout gives it.
QLabel* label(QWidget* parent, const char* name, const QString& text, const char* style) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(style);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The area a photo is dropped on: a dashed frame around an arrow into a tray.
class DragImageView : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The arrow and tray are drawn around a point 44 down from the top; the shaft runs from y 22
    // to 50 and the tray spans 44 wide from y 46 to 60, above the label that layout puts at y 80.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen dashed(QColor(110, 118, 128), 2, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(QColor(255, 255, 255, 8));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        const QPointF c(width() / 2.0, 44);
        QPen solid(QColor(170, 178, 188), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(solid);
        p.setBrush(Qt::NoBrush);
        p.drawLine(c + QPointF(0, -22), c + QPointF(0, 6));
        p.drawPolyline(QPolygonF({c + QPointF(-10, -4), c + QPointF(0, 6), c + QPointF(10, -4)}));
        p.drawPolyline(
            QPolygonF({c + QPointF(-22, 2), c + QPointF(-22, 16), c + QPointF(22, 16), c + QPointF(22, 2)}));
    }
};

} // namespace

SplashScreen::SplashScreen(SplashScreenOwner& editor) : _editor(editor) {}

bool SplashScreen::canReadDataFromPasteboard(const QMimeData* pasteboard) {
    return _editor.canReadDataFromPasteboard(pasteboard);
}

void SplashScreen::readDataFromPasteboard(const QMimeData* pasteboard) {
    _editor.readDataFromPasteboard(pasteboard);
}

void SplashScreen::schedule() {
    // The timer is made once, owned by this object, and reused by every later schedule.
    if (!_showTimer) {
        _showTimer = new QTimer(this);
        _showTimer->setSingleShot(true);
        // A zero interval fires once control returns to the event loop; restarting a pending timer
        // does not queue a second show.
        _showTimer->setInterval(0);
        QObject::connect(_showTimer, &QTimer::timeout, this, [this] { show(); });
    }
    _showTimer->start();
}

void SplashScreen::cancelScheduled() {
    if (_showTimer) _showTimer->stop();
}

void SplashScreen::show() {
    // Does nothing with a photo open or a splash already up, so a scheduled show that fires after
    // an open is harmless.
    if (_editor.image() || _view) return;
    _editor.setDisabledInteraction(true);
    build();
    // The extension edits the photo it was handed and nothing else: with that photo unreadable,
    // the splash offers no other.
    const bool extension = services::ExtensionBuild::isOn();
    const std::vector<std::string> recent =
        extension ? std::vector<std::string>{} : RecentDocuments::recentDocumentURLs();
    // A file that failed to open, or whose last reading never ended, is listed but not read.
    const bool readThumbnail = !recent.empty() && !RecentDocuments::isMarked(recent.front());
    auto* recentsImage = _view->findChild<QLabel*>("recentsButtonImageView");
    auto* recentButton = _view->findChild<KXButton*>("splashOpenRecentButton");
    // Visibility is set before layout, which places only the controls that are not hidden.
    recentsImage->setVisible(readThumbnail);
    recentButton->setVisible(!recent.empty());
    _view->findChild<KXButton*>("splashOpenImageButton")->setVisible(!extension);
    _view->findChild<QWidget*>("viewDragImage")->setVisible(!extension);
    _view->findChild<KXButton*>("splashImportPhotoButton")->setVisible(bool(_editor.cameraImport()));
    layout();

    auto* fade = new QGraphicsOpacityEffect(_view);
    // Opacity starts at 0 before the view is shown, so it never appears at full strength before
    // fadeIn.
    fade->setOpacity(0);
    _view->setGraphicsEffect(fade);
    _view->show();
    _view->raise();
    // With _view as the context, the queued fade is dropped if that view is deleted first.
    QTimer::singleShot(0, _view, [this] { fadeIn(); });

    if (readThumbnail) loadRecentThumbnail(recent.front());
    // Drops go to the splash while it is up.
    _editor.imageView()->setAcceptDrops(false);
    _editor.setDocumentEdited(false);
}

void SplashScreen::fadeIn() {
    // After hide, _view is null and the fade-in is skipped.
    if (!_view) return;
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(_view->graphicsEffect());
    // With no opacity effect left on the view, there is nothing to animate.
    if (!fade) return;
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(kFadeMilliseconds);
    animation->setEndValue(1.0);
    // Opaque, the view draws without the effect's off-screen pass.
    QObject::connect(animation, &QPropertyAnimation::finished, _view,
                     [view = _view] { view->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SplashScreen::hide() {
    // Drops go back to the image view even when no splash was up.
    _editor.imageView()->setAcceptDrops(true);
    if (!_view) return;
    QWidget* view = _view;
    // Cleared before the fade-out, so isShown is false at once and a new show can build a fresh
    // view.
    _view = nullptr;
    _content = nullptr;
    // The fading view takes no clicks or drops while it is still on screen.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setAcceptDrops(false);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // A finished fade-in removed the effect, so one is made again here for the fade-out.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(fade);
    }
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(kFadeMilliseconds);
    animation->setEndValue(0.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Deletion is tied to the old view itself, not to this object's _view.
    QTimer::singleShot(kRemoveAfterMilliseconds, view, [view] { view->deleteLater(); });
    _editor.setDisabledInteraction(false);
}

void SplashScreen::openImageClick() {
    // The document is marked unedited before the open panel is shown.
    _editor.setDocumentEdited(false);
    _editor.openImage();
}

void SplashScreen::openRecentClick() {
    // The list is read before hide, and the extension build sees it as empty.
    const std::vector<std::string> recent =
        services::ExtensionBuild::isOn() ? std::vector<std::string>{} : RecentDocuments::recentDocumentURLs();
    hide();
    // hide removed the splash, so with nothing to open it is scheduled to come back.
    if (recent.empty()) {
        schedule();
        return;
    }
    // The desktop check decides between reading the file at once and going through the save
    // question first.
    if (services::desktopHasFullScreenAndOverlayScrollers())
        _editor.openImageURL(recent.front());
    else
        _editor.openWithSavingCurrentImageURL(recent.front());
}

void SplashScreen::closeClick() {
    hide();
}

// Made off the main thread; handed back only while the splash that asked is still up. The file is
// marked before the read and the mark cleared once it gave a thumbnail, so a file whose decoding
// takes the program down is not read again at the next start.
void SplashScreen::loadRecentThumbnail(const std::string& path) {
    // QPointer turns null if the label is destroyed, as it is when a hidden splash's view is
    // deleted.
    QPointer<QWidget> target = _view->findChild<QLabel*>("recentsButtonImageView");
    RecentDocuments::noteReadingStarts(path);
    auto read = [target, path] {
        QImage thumbnail;
        imageio::IsolatedRead::Request request;
        // The decode is bounded to the thumbnail's 160-pixel side.
        request.maxPixelSize = kThumbnailSide;
        if (graphics::ImagePtr image = imageio::readIsolated(path, request).image)
            thumbnail = ImageAdditional::toQImage(image);
        auto show = [target, thumbnail, path] {
            // A failed read leaves the mark set, so the next show lists the file without reading
            // it.
            if (thumbnail.isNull()) return;
            // The mark is cleared even when the splash has since closed, before the label is
            // checked.
            RecentDocuments::noteOpened(path);
            auto* view = qobject_cast<QLabel*>(target.data());
            if (!view) return;
            view->setPixmap(QPixmap::fromImage(
                thumbnail.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        };
        // The result is queued onto the application object's thread, where the label may be
        // touched.
        QMetaObject::invokeMethod(qApp, foundation::HandOver(std::move(show)), Qt::QueuedConnection);
    };
    // The read runs on the background pool at the lowest thread priority.
    appkit::backgroundPool().start(foundation::HandOver(std::move(read)), QThread::LowestPriority);
}

void SplashScreen::build() {
    // The view is a child of the content view, so it is destroyed with it if hide never runs.
    _view = new QWidget(_editor.contentView());
    _view->setObjectName("splashView");
    _view->setStyleSheet("QWidget#splashView { background: black; }");
    _view->setAttribute(Qt::WA_StyledBackground);

    auto* content = new VQDropView(_view);
    content->setObjectName("splashViewContent");
    content->setBackgroundColor(QColor(30, 34, 40));
    // Drops on the content reach this object, which forwards them to the editor.
    content->setDelegate(this);
    _content = content;

    label(content, "appName", "Opalene", "color: white; font: bold 34px 'Helvetica';");
    label(content, "textFieldWelcome", localized("Photo effects for your pictures"),
          "color: rgb(170, 178, 188); font: 14px 'Helvetica';");
    auto* drag = new DragImageView(content);
    drag->setObjectName("viewDragImage");
    label(drag, "dragText", localized("Drop a photo here"),
          "color: rgb(170, 178, 188); font: 14px 'Helvetica';");
    label(content, "splashMessageTextField", QString(), "color: rgb(230, 120, 110); font: 12px 'Helvetica';");
    auto* recents = label(content, "recentsButtonImageView", QString(), "background: transparent;");
    // The thumbnail box is a fixed 72 x 72; the image is scaled to fit it with its aspect ratio
    // kept.
    recents->resize(72, 72);

    auto button = [content](const char* name, const char* title, int width) {
        auto* b = new KXButton(content);
        b->setObjectName(name);
        b->setTitle(title);
        b->resize(width, 28);
        b->initialize();
        return b;
    };
    KXButton* open = button("splashOpenImageButton", "Open…", 120);
    KXButton* recent = button("splashOpenRecentButton", "Open Recent", 120);
    KXButton* import = button("splashImportPhotoButton", "Import from Camera", 160);
    KXButton* close = button("splashCloseButton", "Close", 64);
    QObject::connect(open, &QAbstractButton::clicked, this, [this] { openImageClick(); });
    QObject::connect(recent, &QAbstractButton::clicked, this, [this] { openRecentClick(); });
    QObject::connect(import, &QAbstractButton::clicked, this, [this] {
        // The camera import is asked for again at each click, and nothing happens if it is empty.
        if (std::function<void()> start = _editor.cameraImport()) start();
    });
    QObject::connect(close, &QAbstractButton::clicked, this, [this] { closeClick(); });
    label(content, "splashVersionLabel", QString("version ") + OPALENE_VERSION,
          "color: rgb(110, 118, 128); font: 11px 'Helvetica';");
}

void SplashScreen::layout() {
    // Does nothing while no splash is shown.
    if (!_view) return;
    // Over everything: the top bar and the browser raise themselves on each layout.
    _view->setGeometry(_editor.contentView()->rect());
    _view->raise();
    QWidget* content = _content;
    // The 560 x 420 block is centred in the content view; a smaller content view gives negative
    // offsets.
    content->setGeometry((_editor.contentView()->width() - kContentWidth) / 2,
                         (_editor.contentView()->height() - kContentHeight) / 2, kContentWidth,
                         kContentHeight);
    auto child = [content](const char* name) { return content->findChild<QWidget*>(name); };
    child("appName")->setGeometry(0, 30, kContentWidth, 44);
    child("textFieldWelcome")->setGeometry(0, 76, kContentWidth, 22);
    QWidget* drag = child("viewDragImage");
    drag->setGeometry(50, 116, kContentWidth - 100, 130);
    drag->findChild<QWidget*>("dragText")->setGeometry(0, 80, drag->width(), 24);
    child("splashMessageTextField")->setGeometry(0, 252, kContentWidth, 18);

    // The visible buttons in one centred row; the recent thumbnail sits on the left of the row.
    std::vector<QWidget*> row;
    QWidget* recents = child("recentsButtonImageView");
    if (!recents->isHidden()) row.push_back(recents);
    for (const char* name : {"splashOpenImageButton", "splashOpenRecentButton", "splashImportPhotoButton"})
        if (!child(name)->isHidden()) row.push_back(child(name));
    // Starting at -12 gives n widgets only n - 1 gaps: a 72 thumbnail and two 120 buttons total 72
    // + 120 + 120 + 24 = 336, so x starts at (560 - 336) / 2 = 112.
    int total = -12;
    for (QWidget* w : row)
        total += w->width() + 12;
    int x = (kContentWidth - total) / 2;
    const int rowMiddle = 318;
    for (QWidget* w : row) {
        // Each widget is centred on y 318, so the 72-high thumbnail's top is at 282 and a 28-high
        // button's top is at 304.
        w->move(x, rowMiddle - w->height() / 2);
        x += w->width() + 12;
    }
    QWidget* close = child("splashCloseButton");
    // The close button sits 12 in from the content's top right corner.
    close->move(kContentWidth - close->width() - 12, 12);
    // The version line sits 28 up from the content's bottom edge.
    child("splashVersionLabel")->setGeometry(0, kContentHeight - 28, kContentWidth, 18);
}
