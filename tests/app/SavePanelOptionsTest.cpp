// The editor's save panel, as the document sets it up: the export options are in the panel and
// what is chosen there is what gets written.
#include "ExportFixture.h"
#include "app/KXExportOptionsView.h"
#include "app/MyDocument.h"

#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/ShownAlert.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using exportfixture::entry;
using foundation::Dictionary;
using foundation::Value;

namespace {

// The view has no meta-object of its own, so it is found by its C++ type.
KXExportOptionsView* optionsIn(QFileDialog& panel) {
    for (QWidget* child : panel.findChildren<QWidget*>())
        if (auto* options = dynamic_cast<KXExportOptionsView*>(child)) return options;
    return nullptr;
}

struct SavePanelOptions : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    MyDocument document;
    RivorezIduvivViewController* editor = document.rivorezIduvivViewController();

    void SetUp() override {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(
            KXExportOptionsView::kPreviousExportImageTypeKey);
        editor->terminate = [](int) {};
        const std::string camera = dir.file("camera.jpg");
        auto destination = imageio::ImageDestination::createWithPath(camera, "public.jpeg");
        ASSERT_TRUE(destination);
        destination->addImage(exportfixture::picture(160, 120, 8),
                              Dictionary{{"{TIFF}", Value(Dictionary{{"Make", Value("Opalene Optics")}})}});
        ASSERT_TRUE(destination->finalize());
        editor->openImageURL(camera);
        waitForOpen(*editor);
        ASSERT_NE(editor->image(), nullptr);
        editor->setDocumentEdited(true);
    }

    // Opens the editor's save panel and hands its options view to `choose` before saving as `name`.
    // `written` is the name the file gets when it is not `name` itself.
    void saveThroughPanel(const std::string& name, const std::function<void(KXExportOptionsView&)>& choose,
                          std::string written = {}) {
        if (written.empty()) written = name;
        editor->saveImage();
        QFileDialog* panel = editor->window()->findChild<QFileDialog*>("savePanel");
        ASSERT_NE(panel, nullptr);
        auto* options = optionsIn(*panel);
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(options->showsDepthsSelection());
        choose(*options);
        panel->selectFile(QString::fromStdString(dir.file(name)));
        QMetaObject::invokeMethod(panel, "accept");
        ASSERT_TRUE(runEventLoopUntil([&] { return std::filesystem::exists(dir.file(written)); }, 5.0))
            << written;
        EXPECT_FALSE(editor->isDocumentEdited());
    }
};

void chooseType(KXExportOptionsView& options, const std::string& type) {
    const auto& types = KXExportOptionsView::saveTypes();
    const int index = int(std::find(types.begin(), types.end(), type) - types.begin());
    ASSERT_LT(index, int(types.size())) << type;
    options.popUpButton()->setCurrentIndex(index);
    emit options.popUpButton()->activated(index);
}

void chooseQuality(KXExportOptionsView& options, double quality) {
    options.qualitySlider()->setValue(int(quality * KXExportOptionsView::kQualitySteps));
    options.qualityDidChange();
}

} // namespace

TEST_F(SavePanelOptions, TheChosenJpegQualityDecidesTheFileSize) {
    saveThroughPanel("low.jpg", [](KXExportOptionsView& options) {
        EXPECT_EQ(options.type(), "public.jpeg");
        chooseQuality(options, 0.1);
    });
    saveThroughPanel("high.jpg", [](KXExportOptionsView& options) { chooseQuality(options, 1.0); });
    for (const char* name : {"low.jpg", "high.jpg"}) {
        auto back = imageio::ImageSource::createWithPath(dir.file(name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), "public.jpeg");
    }
    EXPECT_LT(std::filesystem::file_size(dir.file("low.jpg")) * 2,
              std::filesystem::file_size(dir.file("high.jpg")));
}

TEST_F(SavePanelOptions, PngChosenWritesPngAndKeepsThePhotosMetadata) {
    saveThroughPanel("out.png", [](KXExportOptionsView& options) { chooseType(options, "public.png"); });
    auto back = imageio::ImageSource::createWithPath(dir.file("out.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), "public.png");
    const Value* make = entry(back->copyProperties(), "{TIFF}", "Make");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(*make->getString(), "Opalene Optics");
    // The quick save goes on in the type chosen last.
    EXPECT_EQ(editor->imageUTType(), "public.png");
    EXPECT_EQ(editor->representedFilename(), dir.file("out.png"));
}

// Whatever the format box says, the bytes written are those the file's name promises.
TEST_F(SavePanelOptions, TheTypedExtensionChoosesTheFormatAndOtherNamesGetTheChosenOne) {
    struct Case {
        const char* typed;
        const char* box;
        const char* written;
        const char* type;
    };
    const Case cases[] = {{"typed.png", "public.jpeg", "typed.png", "public.png"},
                          {"typed.TIF", "public.png", "typed.TIF", "public.tiff"},
                          {"box.jpg", "public.jpeg", "box.jpg", "public.jpeg"},
                          {"notes.v2", "public.png", "notes.v2.png", "public.png"}};
    for (const Case& c : cases) {
        saveThroughPanel(
            c.typed, [&](KXExportOptionsView& options) { chooseType(options, c.box); }, c.written);
        auto back = imageio::ImageSource::createWithPath(dir.file(c.written));
        ASSERT_TRUE(back) << c.written;
        EXPECT_EQ(back->type(), c.type) << c.typed;
        EXPECT_EQ(editor->imageUTType(), c.type) << c.typed;
        EXPECT_EQ(editor->representedFilename(), dir.file(c.written));
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.typed)) && std::string(c.typed) != c.written);
        editor->setDocumentEdited(true);
    }
}

TEST_F(SavePanelOptions, APanelClosedUnsavedWritesNothing) {
    editor->saveImage();
    QFileDialog* panel = editor->window()->findChild<QFileDialog*>("savePanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(optionsIn(*panel), nullptr);
    QMetaObject::invokeMethod(panel, "reject");
    runEventLoopFor(0.05);
    EXPECT_TRUE(editor->isDocumentEdited());
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}

// The panel confirms only the name typed; a name completed with the chosen format's extension
// that hits another file asks before writing over it, and Cancel leaves that file as it was.
TEST_F(SavePanelOptions, ACompletedNameThatHitsAFileAsksBeforeReplacingIt) {
    const std::string existing = dir.file("notes.v2.png");
    auto destination = imageio::ImageDestination::createWithPath(existing, "public.png");
    ASSERT_TRUE(destination);
    destination->addImage(exportfixture::picture(8, 6, 8), {});
    ASSERT_TRUE(destination->finalize());
    const auto before = std::filesystem::file_size(existing);
    for (const int answer_ : {appkit::Alert::DefaultReturn, appkit::Alert::AlternateReturn}) {
        SCOPED_TRACE(answer_ == appkit::Alert::DefaultReturn ? "Cancel" : "Replace");
        editor->saveImage();
        QFileDialog* panel = editor->window()->findChild<QFileDialog*>("savePanel");
        ASSERT_NE(panel, nullptr);
        chooseType(*optionsIn(*panel), "public.png");
        panel->selectFile(QString::fromStdString(dir.file("notes.v2")));
        QMetaObject::invokeMethod(panel, "accept");
        QMessageBox* question = shownAlert(editor->window());
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->text().contains("notes.v2.png"));
        EXPECT_EQ(std::filesystem::file_size(existing), before);
        if (answer_ == appkit::Alert::DefaultReturn) { // Return keeps the file: Cancel is the default
            EXPECT_EQ(question->defaultButton()->text(), "Cancel");
            QTest::keyClick(question, Qt::Key_Return);
        } else {
            answer(question, answer_);
        }
        runEventLoopFor(0.05);
        auto back = imageio::ImageSource::createWithPath(existing);
        ASSERT_TRUE(back);
        if (answer_ == appkit::Alert::DefaultReturn) {
            EXPECT_EQ(back->createImage()->width(), 8);
            EXPECT_TRUE(editor->isDocumentEdited());
        } else {
            EXPECT_EQ(back->createImage()->width(), 160);
            EXPECT_FALSE(editor->isDocumentEdited());
        }
    }
}
