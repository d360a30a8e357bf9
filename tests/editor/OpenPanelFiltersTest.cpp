// The open panel offers every format the image layer reads, as the desktop's own dialog wherever
// no options view is needed.
#include "editor/OpenPanelFilters.h"
#include "editor/RivorezIduvivViewController.h"

#include "controls/ImageAdditional.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/UndoManager.h"
#include "platform/imageio/TypeIdentifiers.h"
#include "support/EventLoop.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The patterns of a name filter: "JPEG image (*.jpg *.JPG)" gives *.jpg and *.JPG.
QStringList patternsOf(const QString& filter) {
    // Takes the text inside the last parentheses only, since the match is anchored at the end and
    // excludes nested parentheses: "Canon raw image (CR2) (*.cr2 *.CR2)" gives *.cr2 and *.CR2.
    const QRegularExpressionMatch match = QRegularExpression(R"(\(([^()]*)\)$)").match(filter);
    return match.captured(1).split(' ', Qt::SkipEmptyParts);
}

TEST(OpenPanelFilters, AllImagesThenEachReadableFormatThenAllFiles) {
    const QStringList filters = OpenPanelFilters::nameFilters();
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters.first().startsWith("All images ("));
    EXPECT_EQ(filters.last(), "All files (*)");
    QStringList formats;
    // Types without extensions get no filter, which is why the count is formats plus two.
    for (const std::string& type : imageio::sourceTypeIdentifiers())
        if (!imageio::extensionsForType(type).empty())
            formats << QString::fromStdString(imageio::displayName(type));
    ASSERT_EQ(filters.size(), formats.size() + 2);
    for (int i = 0; i < formats.size(); ++i)
        EXPECT_TRUE(filters[i + 1].startsWith(formats[i] + " (")) << filters[i + 1].toStdString();
    // Each pattern list gives the lower-case extension and then the upper-case one.
    EXPECT_TRUE(filters.contains("WebP image (*.webp *.WEBP)"));
    EXPECT_TRUE(filters.contains("HEIF image (*.heic *.HEIC *.heif *.HEIF)"));
    EXPECT_TRUE(filters.contains("AVIF image (*.avif *.AVIF)"));
    EXPECT_TRUE(filters.contains("Canon raw image (CR2) (*.cr2 *.CR2)"));
}

// Files as cameras and other programs name them show under "All images"; other files do not.
TEST(OpenPanelFilters, AllImagesShowsPhotosOfEveryReadableFormatInEitherCase) {
    TemporaryDirectory dir;
    const QStringList photos = {"DSC_0001.JPG", "beach.jpeg", "phone.HEIC", "web.webp", "new.avif",
                                "IMG_1.CR2",    "d.nef",      "scan.tif",   "old.png"};
    for (const QString& name : photos + QStringList{"notes.txt", "clip.mov"})
        std::ofstream(dir.file(name.toStdString())) << "x";
    // The listing is case-sensitive, so names such as DSC_0001.JPG and IMG_1.CR2 show only because
    // the patterns list both cases.
    QStringList shown = QDir(QString::fromStdString(dir.path().string()))
                            .entryList(patternsOf(OpenPanelFilters::nameFilters().first()),
                                       QDir::Files | QDir::CaseSensitive);
    QStringList expected = photos;
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);
}

struct EditorPanels : ::testing::Test {
    // The application exists before any widget, and the undo manager before the editor that takes
    // its address.
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    foundation::UndoManager undo;
    RivorezIduvivViewController editor{&undo};
    EditorPanels() {
        // Replaces the terminate hook so any call to it does nothing during the tests.
        editor.hooks().terminate = [](int) {};
        QImage picture(24, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkCyan);
        // Gives the editor an open picture before any panel is asked for.
        editor.openNewImage(ImageAdditional::fromQImage(picture), "Photo");
    }
};

// Without an options view the panels are the desktop's own (the portal's where one runs); the
// same object stays reachable for the tests that drive it offscreen.
TEST_F(EditorPanels, PanelsWithoutOptionsAreTheDesktopsOwn) {
    struct Case {
        const char* panel;
        // A pointer to a member function, called on the editor as (editor.*c.show)().
        void (RivorezIduvivViewController::*show)();
    };
    const Case cases[] = {{"openPanel", &RivorezIduvivViewController::openImage},
                          {"savePanel", &RivorezIduvivViewController::saveImage},
                          {"backupPanel", &RivorezIduvivViewController::backupPresetsClick},
                          {"restorePanel", &RivorezIduvivViewController::restorePresetsClick}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        (editor.*c.show)();
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return (panel = editor.window()->findChild<QFileDialog*>(c.panel)) != nullptr; }, 2.0));
        EXPECT_FALSE(panel->testOption(QFileDialog::DontUseNativeDialog));
        if (std::string(c.panel) == "openPanel")
            EXPECT_EQ(panel->nameFilters(), OpenPanelFilters::nameFilters());
        // Closes the panel by name and lets events run briefly before the next case opens one.
        QMetaObject::invokeMethod(panel, "reject");
        runEventLoopFor(0.02);
    }
}

} // namespace
