// The editor's Save As as the document sets it up: the save panel (the desktop's dialog where the
// platform has one, Qt's here) offers every format, then the chosen format's options come in the
// editor's own sheet, and what is chosen there is what gets written.
#include "ExportFixture.h"
#include "app/ExportOptionsSheet.h"
#include "app/KXExportOptionsView.h"
#include "app/MyDocument.h"

#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/KXShareViewController.h"
#include "controls/VQDialog.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/SaveFormatChoice.h"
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
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using exportfixture::entry;
using foundation::Dictionary;
using foundation::Value;

namespace {

void chooseQuality(KXExportOptionsView& options, double quality) {
    KXJRVSlider* slider = options.qualitySlider();
    slider->setDoubleValue(quality); // where a drag left it, which the slider then reports
    emit slider->action(slider);
}

void chooseCompression(KXExportOptionsView& options, int item) {
    options.compressionPopUpButton()->setCurrentIndex(item);
    emit options.compressionPopUpButton()->activated(item);
}

// How the sheet is answered.
enum class Answer { SaveButton, Return, CancelButton, Escape, CloseButton };

void answerSheet(ExportOptionsSheet& sheet, Answer way) {
    VQDialog& dialog = *sheet.dialog();
    switch (way) {
    case Answer::SaveButton:
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        break;
    case Answer::Return:
        QTest::keyClick(dialog.view(), Qt::Key_Return);
        break;
    case Answer::CancelButton:
        QTest::mouseClick(dialog.destructiveButton(), Qt::LeftButton);
        break;
    case Answer::Escape:
        QTest::keyClick(dialog.view(), Qt::Key_Escape);
        break;
    case Answer::CloseButton:
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        break;
    }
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
        editor->hooks().terminate = [](int) {};
        const std::string camera = dir.file("camera.jpg");
        auto destination = imageio::ImageDestination::createWithPath(camera, "public.jpeg");
        ASSERT_TRUE(destination);
        destination->addImage(exportfixture::picture(160, 120, 8),
                              Dictionary{{"{TIFF}", Value(Dictionary{{"Make", Value("Opalene Optics")}})}});
        ASSERT_TRUE(destination->finalize());
        editor->openImageURL(camera);
        waitForOpen(*editor);
        ASSERT_NE(editor->image(), nullptr);
        editor->window()->show();
        editor->setDocumentEdited(true);
    }
    void TearDown() override {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(
            KXExportOptionsView::kPreviousExportImageTypeKey);
    }

    size_t filesInFolder() const {
        return size_t(std::distance(std::filesystem::directory_iterator(dir.path()),
                                    std::filesystem::directory_iterator()));
    }

    // Types `name` into the panel's name field, in the test's folder, as the user does.
    void typeName(QFileDialog& panel, const std::string& name) {
        panel.setDirectory(QString::fromStdString(dir.path().string()));
        auto* field = panel.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(name));
    }

    ExportOptionsSheet* sheet() const { return ExportOptionsSheet::shownOver(editor->contentView()); }

    // Opens the editor's save panel, picks the filter of `filterType` and the name `name`, and
    // accepts. The panel is the plain dialog the desktop can stand in for.
    void acceptPanel(const std::string& name, const std::string& filterType) {
        editor->saveImage();
        QFileDialog* panel = editor->window()->findChild<QFileDialog*>("savePanel");
        ASSERT_NE(panel, nullptr);
        // What Qt asks before it hands a panel to the platform's own dialog (the desktop's portal
        // where it runs): no option against it, none for the whole program, and a plain panel.
        EXPECT_FALSE(panel->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        EXPECT_STREQ(panel->metaObject()->className(), QFileDialog::staticMetaObject.className());
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
        // No accessory inside: the options come after it.
        for (QWidget* child : panel->findChildren<QWidget*>())
            ASSERT_EQ(dynamic_cast<KXExportOptionsView*>(child), nullptr);
        const SaveFormatChoice formats(KXExportOptionsView::saveTypes(), "public.jpeg");
        EXPECT_EQ(panel->nameFilters(), formats.nameFilters());
        const QString filter = formats.nameFilterForType(filterType);
        ASSERT_FALSE(filter.isEmpty()) << filterType;
        panel->selectNameFilter(filter);
        typeName(*panel, name);
        QMetaObject::invokeMethod(panel, "accept");
    }

    // The whole of Save As: the panel, then the sheet when `expectSheet`, where `choose` gets the
    // options before Save. `written` is the name the file gets when it is not `name` itself.
    void saveAs(const std::string& name, const std::string& filterType, bool expectSheet,
                const std::function<void(KXExportOptionsView&)>& choose = {}, std::string written = {},
                Answer way = Answer::SaveButton) {
        if (written.empty()) written = name;
        acceptPanel(name, filterType);
        if (expectSheet) {
            ASSERT_TRUE(runEventLoopUntil([&] { return sheet() != nullptr; }, 2.0)) << written;
            EXPECT_FALSE(std::filesystem::exists(dir.file(written))); // nothing before the answer
            KXExportOptionsView* options = sheet()->options();
            ASSERT_NE(options, nullptr);
            EXPECT_TRUE(options->isVisible());
            EXPECT_FALSE(options->showsTypeSelection());
            EXPECT_FALSE(options->showsDepthsSelection());
            if (choose) choose(*options);
            answerSheet(*sheet(), way);
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return std::filesystem::exists(dir.file(written)); }, 5.0))
            << written;
        ASSERT_TRUE(runEventLoopUntil([&] { return !editor->isDocumentEdited(); }, 5.0));
        EXPECT_EQ(sheet(), nullptr);
    }
};

TEST_F(SavePanelOptions, TheChosenJpegQualityDecidesTheFileSize) {
    saveAs("low.jpg", "public.jpeg", true, [](KXExportOptionsView& options) {
        EXPECT_EQ(options.type(), "public.jpeg");
        EXPECT_EQ(options.tabView()->currentIndex(), KXExportOptionsView::kQualityPage);
        chooseQuality(options, 0.1);
    });
    editor->setDocumentEdited(true);
    // Return answers with the default button.
    saveAs(
        "high.jpg", "public.jpeg", true, [](KXExportOptionsView& options) { chooseQuality(options, 1.0); },
        {}, Answer::Return);
    for (const char* name : {"low.jpg", "high.jpg"}) {
        auto back = imageio::ImageSource::createWithPath(dir.file(name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), "public.jpeg");
    }
    EXPECT_LT(std::filesystem::file_size(dir.file("low.jpg")) * 2,
              std::filesystem::file_size(dir.file("high.jpg")));
}

TEST_F(SavePanelOptions, TheChosenTiffCompressionIsWritten) {
    struct Case {
        int item;
        int code;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 8}, Case{3, 32773}}) {
        const std::string name = "out" + std::to_string(c.code) + ".tiff";
        saveAs(name, "public.tiff", true, [&](KXExportOptionsView& options) {
            EXPECT_EQ(options.tabView()->currentIndex(), KXExportOptionsView::kTiffPage);
            EXPECT_TRUE(options.compressionPopUpButton()->isVisible());
            chooseCompression(options, c.item);
        });
        auto back = imageio::ImageSource::createWithPath(dir.file(name));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), "public.tiff");
        const Value* code = entry(back->copyProperties(), "{TIFF}", "Compression");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->getInt64(), c.code);
        editor->setDocumentEdited(true);
    }
}

TEST_F(SavePanelOptions, PngChosenWritesPngWithoutASheetAndKeepsThePhotosMetadata) {
    saveAs("out.png", "public.png", false);
    auto back = imageio::ImageSource::createWithPath(dir.file("out.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), "public.png");
    const Value* make = entry(back->copyProperties(), "{TIFF}", "Make");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(*make->getString(), "Opalene Optics");
    // The quick save goes on in the type chosen last, and the next panel starts on it.
    EXPECT_EQ(editor->imageUTType(), "public.png");
    EXPECT_EQ(editor->representedFilename(), dir.file("out.png"));
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults()
                  .stringForKey(KXExportOptionsView::kPreviousExportImageTypeKey)
                  .value_or(""),
              "public.png");
    editor->saveImage();
    QFileDialog* panel = editor->window()->findChild<QFileDialog*>("savePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->selectedNameFilter().startsWith("PNG image ("));
    EXPECT_EQ(panel->findChild<QLineEdit*>("fileNameEdit")->text(), "out.png");
    QMetaObject::invokeMethod(panel, "reject");
}

// Filter chosen x name typed: the bytes written are those the file's name promises, and the sheet
// comes for the formats that have options.
TEST_F(SavePanelOptions, TheTypedExtensionChoosesTheFormatAndOtherNamesGetTheChosenOne) {
    struct Case {
        const char* typed;
        const char* filter;
        const char* written;
        const char* type;
        bool sheet;
    };
    const Case cases[] = {{"typed.png", "public.jpeg", "typed.png", "public.png", false},
                          {"typed.TIF", "public.png", "typed.TIF", "public.tiff", true},
                          {"box.jpg", "public.jpeg", "box.jpg", "public.jpeg", true},
                          {"notes.v2", "public.png", "notes.v2.png", "public.png", false},
                          {"beach", "org.webmproject.webp", "beach.webp", "org.webmproject.webp", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        saveAs(
            c.typed, c.filter, c.sheet,
            [&](KXExportOptionsView& options) { EXPECT_EQ(options.type(), c.type); }, c.written);
        auto back = imageio::ImageSource::createWithPath(dir.file(c.written));
        ASSERT_TRUE(back) << c.written;
        EXPECT_EQ(back->type(), c.type);
        EXPECT_EQ(editor->imageUTType(), c.type);
        EXPECT_EQ(editor->representedFilename(), dir.file(c.written));
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.typed)) && std::string(c.typed) != c.written);
        editor->setDocumentEdited(true);
    }
}

// Every road to Save As goes through the same panel and sheet to the file.
TEST_F(SavePanelOptions, EveryRoadToSaveAsEndsInTheSheetAndTheFile) {
    struct Case {
        const char* road;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"Save As command", [&] { ASSERT_TRUE(editor->performMenuAction("saveImage:")); }},
        {"top bar's Save", [&] { editor->saveButton()->click(); }},
        {"Share's Export to Image",
         [&] {
             KXShareViewController* share = editor->shareViewController();
             share->showFromView(editor->shareButton());
             ASSERT_NE(share->popover(), nullptr);
             const int row = int(share->kxPopoverViewTableViewCellsArray().indexOf("Export to Image..."));
             ASSERT_GE(row, 0);
             share->didSelectCellAtIndex(share->popover(), row);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        const std::string name = "road" + std::to_string(++n) + ".jpg";
        c.start();
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return (panel = editor->window()->findChild<QFileDialog*>("savePanel")) != nullptr; },
            2.0));
        EXPECT_FALSE(panel->testOption(QFileDialog::DontUseNativeDialog));
        panel->selectNameFilter(SaveFormatChoice(KXExportOptionsView::saveTypes(), "public.jpeg")
                                    .nameFilterForType("public.jpeg"));
        typeName(*panel, name);
        QMetaObject::invokeMethod(panel, "accept");
        ASSERT_TRUE(runEventLoopUntil([&] { return sheet() != nullptr; }, 2.0));
        answerSheet(*sheet(), Answer::Return);
        ASSERT_TRUE(runEventLoopUntil([&] { return std::filesystem::exists(dir.file(name)); }, 5.0));
        ASSERT_TRUE(runEventLoopUntil([&] { return !editor->isDocumentEdited(); }, 5.0));
        EXPECT_EQ(editor->representedFilename(), dir.file(name));
        editor->setDocumentEdited(true);
    }
}

TEST_F(SavePanelOptions, APanelClosedUnsavedWritesNothingAndAsksNothing) {
    editor->saveImage();
    QFileDialog* panel = editor->window()->findChild<QFileDialog*>("savePanel");
    ASSERT_NE(panel, nullptr);
    QMetaObject::invokeMethod(panel, "reject");
    runEventLoopFor(0.05);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(editor->isDocumentEdited());
    EXPECT_EQ(filesInFolder(), 1u);
}

// Every way out of the sheet but Save cancels the save: nothing written, the work still unsaved,
// the editor usable again, and a close that waited for the save still waits.
TEST_F(SavePanelOptions, CancellingTheSheetCancelsTheSave) {
    bool closed = false;
    editor->hooks().terminate = [&](int) { closed = true; };
    for (const Answer way : {Answer::CancelButton, Answer::Escape, Answer::CloseButton}) {
        SCOPED_TRACE(int(way));
        editor->closeDocumentWithSaving();
        answer(shownAlert(editor->window()), appkit::Alert::DefaultReturn); // Save
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return (panel = editor->window()->findChild<QFileDialog*>("savePanel")) != nullptr; },
            2.0));
        const SaveFormatChoice formats(KXExportOptionsView::saveTypes(), "public.jpeg");
        panel->selectNameFilter(formats.nameFilterForType("public.jpeg"));
        typeName(*panel, "kept.jpg");
        QMetaObject::invokeMethod(panel, "accept");
        ASSERT_TRUE(runEventLoopUntil([&] { return sheet() != nullptr; }, 2.0));
        EXPECT_EQ(g_CountOfDialogs, 1u);
        answerSheet(*sheet(), way);
        runEventLoopFor(0.05);
        EXPECT_EQ(sheet(), nullptr);
        EXPECT_EQ(g_CountOfDialogs, 0u);
        EXPECT_FALSE(std::filesystem::exists(dir.file("kept.jpg")));
        EXPECT_TRUE(editor->isDocumentEdited());
        EXPECT_FALSE(closed);
    }
    // The close waits for the next save that succeeds.
    saveAs("later.jpg", "public.jpeg", true);
    EXPECT_TRUE(runEventLoopUntil([&] { return closed; }, 2.0));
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
    for (const int choice : {appkit::Alert::DefaultReturn, appkit::Alert::AlternateReturn}) {
        SCOPED_TRACE(choice == appkit::Alert::DefaultReturn ? "Cancel" : "Replace");
        acceptPanel("notes.v2", "public.png");
        QMessageBox* question = shownAlert(editor->window());
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->text().contains("notes.v2.png"));
        EXPECT_EQ(std::filesystem::file_size(existing), before);
        if (choice == appkit::Alert::DefaultReturn) { // Return keeps the file: Cancel is the default
            EXPECT_EQ(question->defaultButton()->text(), "Cancel");
            QTest::keyClick(question, Qt::Key_Return);
        } else {
            answer(question, choice);
        }
        runEventLoopFor(0.05);
        auto back = imageio::ImageSource::createWithPath(existing);
        ASSERT_TRUE(back);
        if (choice == appkit::Alert::DefaultReturn) {
            EXPECT_EQ(back->createImage()->width(), 8);
            EXPECT_TRUE(editor->isDocumentEdited());
        } else {
            ASSERT_TRUE(runEventLoopUntil([&] { return !editor->isDocumentEdited(); }, 5.0));
            back = imageio::ImageSource::createWithPath(existing);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->createImage()->width(), 160);
        }
    }
}

} // namespace
