#include "editor/ImageOpening.h"
#include "editor/PhotoOpener.h"
#include "editor/WaitDialog.h"

#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/ImageAdditional.h"
#include "controls/VQDialog.h"
#include "editor/RecentDocuments.h"
#include "platform/services/KXSLocalization.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/TemporaryDirectory.h"
#include "support/WidgetPixels.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A cap small enough that photos above it are made, read and reduced in a moment. 300 x 100 is
// above it and reduced to fit 243 x 243 (floor(sqrt(3 x 20,000)) - 1): 243 x 81.
constexpr double kTestCap = 20000;

// Grey with a pattern, so that a reduction that drops or shifts rows shows.
std::string writeGrey(const std::filesystem::path& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int level = ((x / 10 + y / 10) % 2) ? 200 : 60;
            image.setPixel(x, y, qRgb(level, level, level));
        }
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    return path.string();
}

WaitDialog* waitDialog(RivorezIduvivViewController& editor) {
    return dynamic_cast<WaitDialog*>(editor.resizeWaitDialog());
}

struct EditorOpening : ::testing::Test {
    EditorWindow window;
    RivorezIduvivViewController& editor = window.editor;
    // Runs right after the editor has handled the news that the photo is above the cap.
    std::function<void()> afterWaitShown;

    EditorOpening() {
        RecentDocuments::clearRecentDocuments();
        PhotoOpener& opener = editor.photoOpener();
        opener.setMaxPixels(kTestCap);
        opener.aboveCap = [this, shown = opener.aboveCap] {
            shown();
            if (afterWaitShown) afterWaitShown();
        };
    }
    std::string photo(const char* name, int width, int height) {
        return writeGrey(window.dir.path() / name, width, height);
    }
};

TEST_F(EditorOpening, ABigPhotoShowsTheWaitWhileItIsReadElsewhereAndArrivesReduced) {
    window.openPhoto();
    const graphics::ImagePtr before = editor.image();
    const std::string big = photo("big.png", 300, 100);
    bool waitShown = false;
    graphics::ImagePtr shownDuringWait;
    QImage windowDuringWait;
    afterWaitShown = [&] {
        waitShown = waitDialog(editor) && waitDialog(editor)->isShown();
        shownDuringWait = editor.image();
        windowDuringWait = editor.window()->grab().toImage();
    };

    editor.openImageURL(big);
    EXPECT_EQ(editor.image(), before) << "the call returns before the photo is read";
    ASSERT_TRUE(waitForOpen(editor));
    EXPECT_TRUE(waitShown);
    // The window handled the wait's news, and drew itself, before the photo arrived.
    EXPECT_EQ(shownDuringWait, before);
    EXPECT_FALSE(windowDuringWait.isNull());

    ASSERT_NE(editor.image(), nullptr);
    EXPECT_EQ(editor.image()->width(), 243);
    EXPECT_EQ(editor.image()->height(), 81);
    EXPECT_EQ(editor.originalImage(), editor.image());
    EXPECT_EQ(editor.resizeWaitDialog(), nullptr) << "the wait ends with the open";
    EXPECT_EQ(editor.representedFilename(), big);
    EXPECT_EQ(RecentDocuments::recentDocumentURLs(), std::vector<std::string>{big});
}

TEST_F(EditorOpening, APhotoUnderTheCapIsReadElsewhereWithoutTheWaitAndKeepsItsSize) {
    window.openPhoto();
    const graphics::ImagePtr before = editor.image();
    bool waited = false;
    afterWaitShown = [&] { waited = true; };
    editor.openImageURL(photo("small.png", 200, 100)); // exactly the cap
    EXPECT_EQ(editor.image(), before);
    ASSERT_TRUE(waitForOpen(editor));
    EXPECT_FALSE(waited);
    ASSERT_NE(editor.image(), nullptr);
    EXPECT_EQ(editor.image()->width(), 200);
    EXPECT_EQ(editor.image()->height(), 100);
}

// A photo reduced under the cap is, byte for byte, the photo as read drawn into Qt's premultiplied
// layout and scaled smoothly there, whether it came as a JPEG or a PNG; the view shows that picture.
TEST_F(EditorOpening, AReducedPhotoHoldsTheBytesOfTheConvertedScaling) {
    const auto noise = [](int x, int y) {
        const unsigned v = unsigned(x * 73 + y * 151) * 2654435761u;
        return std::array<unsigned char, 3>{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8)};
    };
    for (const char* name : {"noise.jpg", "noise.png"}) {
        SCOPED_TRACE(name);
        const std::string path = writePhoto((window.dir.path() / name).string(), 310, 97, noise);
        const ImageOpening::OpenedPhoto read = ImageOpening::readPhoto(path);
        ASSERT_NE(read.image, nullptr) << read.failure;
        int width = 0, height = 0;
        ImageOpening::cappedSize(read.image->width(), read.image->height(), &width, &height, kTestCap);
        const QSizeF fitted = ImageAdditional::scaledSizeToFit(
            QSizeF(read.image->width(), read.image->height()), QSizeF(width, height));
        const QSize size(int(std::lround(fitted.width())), int(std::lround(fitted.height())));
        const graphics::ImagePtr expected =
            ImageAdditional::fromQImage(ImageAdditional::toQImage(read.image)
                                            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

        editor.openImageURL(path);
        ASSERT_TRUE(waitForOpen(editor));
        const graphics::ImagePtr opened = editor.image();
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->width(), expected->width());
        ASSERT_EQ(opened->height(), expected->height());
        EXPECT_EQ(opened->format(), expected->format());
        for (int y = 0; y < opened->height(); ++y)
            ASSERT_EQ(std::memcmp(opened->row(y), expected->row(y), size_t(opened->width()) * 4), 0)
                << "row " << y;
        EXPECT_EQ(editor.imageView()->image(), opened);
    }
}

// Whatever comes second is what the window ends with: the first open's picture, its wait and its
// name never land on it, whether the second came before or while the first's wait showed.
TEST_F(EditorOpening, ASecondOpenDuringTheFirstWins) {
    struct Case {
        const char* name;
        bool whileTheWaitShows;
        int secondWidth, secondHeight; // 0: a pasted picture instead of a file
        int shownWidth, shownHeight;
    };
    const Case cases[] = {
        {"small file at once", false, 40, 30, 40, 30},
        {"small file during the wait", true, 40, 30, 40, 30},
        {"big file during the wait", true, 100, 300, 81, 243},
        {"pasted picture during the wait", true, 0, 0, 96, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecentDocuments::clearRecentDocuments();
        const std::string first = photo("first.png", 300, 100);
        const std::string second =
            c.secondWidth > 0 ? photo("second.png", c.secondWidth, c.secondHeight) : "Untitled";
        const auto openSecond = [&] {
            if (c.secondWidth > 0)
                editor.openImageURL(second);
            else
                editor.openWithSavingCurrentImageNewImage(gradientPhoto());
        };
        int waits = 0;
        afterWaitShown = [&] {
            if (++waits == 1 && c.whileTheWaitShows) openSecond();
        };
        editor.openImageURL(first);
        if (!c.whileTheWaitShows) openSecond();
        ASSERT_TRUE(waitForOpen(editor));
        EXPECT_EQ(waits, c.whileTheWaitShows ? (c.shownWidth == 81 ? 2 : 1) : 0);
        ASSERT_NE(editor.image(), nullptr);
        EXPECT_EQ(editor.image()->width(), c.shownWidth);
        EXPECT_EQ(editor.image()->height(), c.shownHeight);
        EXPECT_EQ(editor.representedFilename(), second);
        EXPECT_EQ(waitDialog(editor), nullptr);
        const std::vector<std::string> recent = RecentDocuments::recentDocumentURLs();
        EXPECT_EQ(std::count(recent.begin(), recent.end(), first), 0);
    }
}

// The program ending during a read takes the editor down at once: its worker is waited for, and
// what the worker still had to say goes nowhere.
TEST_F(EditorOpening, QuittingDuringAnOpenEndsCleanly) {
    int news = 0;
    PhotoOpener& opener = editor.photoOpener();
    opener.aboveCap = [&, shown = opener.aboveCap] {
        ++news;
        shown();
    };
    opener.opened = [&, arrived = opener.opened](const std::string& path, ImageOpening::OpenedPhoto photo) {
        ++news;
        arrived(path, std::move(photo));
    };
    editor.openImageURL(photo("big.png", 300, 100));
    window.owned.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(news, 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMainWindow*>(widget) && widget->isVisible()) << "the window is gone";
}

struct Opener : ::testing::Test {
    QApplication& app = uiApplication();
    TemporaryDirectory dir;
    std::unique_ptr<PhotoOpener> opener = std::make_unique<PhotoOpener>();
    std::vector<std::string> opened;
    int aboveCap = 0;

    Opener() {
        opener->setMaxPixels(kTestCap);
        opener->aboveCap = [this] { ++aboveCap; };
        opener->opened = [this](const std::string& path, ImageOpening::OpenedPhoto photo) {
            EXPECT_NE(photo.image, nullptr);
            opened.push_back(path);
        };
    }
    bool idle() {
        return runEventLoopUntil([&] { return opener->isIdle(); }, 10);
    }
};

// Only the latest open reports; a cancelled or superseded one says nothing, not even its wait.
TEST_F(Opener, OnlyTheLatestOpenReports) {
    const std::string big = writeGrey(dir.path() / "big.png", 300, 100);
    const std::string small = writeGrey(dir.path() / "small.png", 20, 10);
    opener->open(big);
    opener->cancel();
    EXPECT_FALSE(opener->isOpening());
    ASSERT_TRUE(idle());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(aboveCap, 0);

    opener->open(big);
    opener->open(small);
    EXPECT_TRUE(opener->isOpening());
    ASSERT_TRUE(idle());
    EXPECT_EQ(opened, std::vector<std::string>{small});
    EXPECT_EQ(aboveCap, 0);
    EXPECT_FALSE(opener->isOpening());

    opener->open(big);
    ASSERT_TRUE(idle());
    EXPECT_EQ(opened.back(), big);
    EXPECT_EQ(aboveCap, 1);
}

TEST_F(Opener, DestroyedDuringAReadReportsNothing) {
    opener->open(writeGrey(dir.path() / "big.png", 300, 100));
    opener.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(aboveCap, 0);
}

// Both waits of the editor, each with its own panel, texts and frames (y-up in the panel), spinning
// by themselves with the message drawn clear of the spinner.
TEST(WaitDialog, EachWaitShowsItsMessageAndSpinsInItsPanel) {
    uiApplication();
    const QString resizeFormat = QString::fromStdString(
        services::KXSLocalization::localizedStringForKey("kStringWaitingResizeAutomaticallyImage", ""));
    struct Case {
        const char* name;
        WaitDialog::Content content;
        const char* objectName;
        const char* mentions;
        QSize size;
        QString message;
        QRect messageGeometry, spinnerGeometry;
    };
    const Case cases[] = {
        // y-up frames (50, 75, 260, 60) and (168, 96, 24, 24) in the 180-high panel.
        {"reducing", WaitDialog::reducing(ImageOpening::RivorezIduvivViewControllerMaxPixels),
         "resizeWaitDialog", "16", QSize(360, 180), QString(resizeFormat).replace("%@", "16"),
         QRect(50, 45, 260, 60), QRect(168, 60, 24, 24)},
        // y-up frames (30, 24, 300, 40) and (168, 78, 24, 24) in the 140-high panel.
        {"saving", WaitDialog::saving("/home/user/Pictures/IMG 2041.heic"), "saveWaitDialog", "IMG 2041.heic",
         QSize(360, 140), QString("Saving \u201CIMG 2041.heic\u201D\u2026"), QRect(30, 76, 300, 40),
         QRect(168, 38, 24, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(800, 600);
        host.show();
        WaitDialog dialog(c.content);
        dialog.showInView(&host);
        EXPECT_EQ(dialog.objectName(), c.objectName);
        EXPECT_EQ(dialog.dialogSize(), QSizeF(c.size));
        EXPECT_EQ(dialog.dialogCenterView()->size(), c.size);
        EXPECT_EQ(dialog.messageField()->text(), c.message);
        EXPECT_TRUE(dialog.messageField()->text().contains(c.mentions));
        EXPECT_EQ(dialog.messageField()->geometry(), c.messageGeometry);
        EXPECT_EQ(dialog.spinner()->geometry(), c.spinnerGeometry);
        EXPECT_TRUE(dialog.spinner()->isSpinning());
        // The message is one line, clear of the spinner.
        const QFontMetrics metrics = dialog.messageField()->fontMetrics();
        const int advance = metrics.horizontalAdvance(dialog.messageField()->text());
        EXPECT_LE(advance, c.messageGeometry.width());
        const QRect drawn(c.messageGeometry.center().x() - advance / 2, c.messageGeometry.y(), advance,
                          metrics.tightBoundingRect(dialog.messageField()->text()).height());
        EXPECT_FALSE(drawn.intersects(c.spinnerGeometry)) << "text over the spinner";
        const double phase = dialog.spinner()->doubleValue();
        EXPECT_TRUE(runEventLoopUntil([&] { return dialog.spinner()->doubleValue() != phase; }, 5))
            << "the spinner turns by itself";

        // The message is drawn: white text over the panel.
        const QImage text = dialog.messageField()->grab().toImage();
        bool white = false;
        for (int y = 0; y < text.height() && !white; ++y)
            for (int x = 0; x < text.width() && !white; ++x)
                white = qGray(text.pixel(x, y)) > 200 && qAlpha(text.pixel(x, y)) > 200;
        EXPECT_TRUE(white);
    }
}

} // namespace
