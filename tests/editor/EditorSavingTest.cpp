// Saves as the user meets them: a reduced photo is never written over its original without asking,
// the window waits for a write without taking input, and a failed write says what and why.
#include "controls/VQDialogView.h"
#include "editor/BackgroundSave.h"
#include "editor/ReducedPhotoQuestion.h"
#include "editor/RivorezIduvivViewController.h"
#include "editor/WaitDialog.h"
#include "platform/appkit/Alert.h"
#include "platform/imageio/ImageSource.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ShownAlert.h"
#include "support/SyntheticEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

std::string savedFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QSize savedFileSize(const std::string& path) {
    std::unique_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithPath(path);
    if (!source) return {};
    const foundation::Dictionary& properties = source->copyProperties();
    return QSize(int(properties.at("PixelWidth").getInt64().value_or(0)),
                 int(properties.at("PixelHeight").getInt64().value_or(0)));
}

QString pixelSizeText(int width, int height) {
    return QString::number(width) + " \u00D7 " + QString::number(height);
}

struct EditorSaving : ::testing::Test {
    EditorWindow window;
    RivorezIduvivViewController& editor = window.editor;

    // A photo of 60 x 40 opened under a cap of 1500 pixels: reduced on opening, as a camera
    // original above the editor's cap is.
    std::string openReduced(const char* name) {
        const std::string path = writePhoto(window.dir.file(name), 60, 40, [](int x, int y) {
            return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 4),
                                                static_cast<unsigned char>(y * 6), 90};
        });
        editor.photoOpener().setMaxPixels(1500);
        editor.openImageURL(path);
        waitForOpen(editor);
        return path;
    }
    QFileDialog* shownPanel(const char* name) const {
        for (QFileDialog* panel : editor.window()->findChildren<QFileDialog*>(name))
            if (panel->isVisible()) return panel;
        return nullptr;
    }
};

TEST_F(EditorSaving, AQuickSaveOverAReducedPhotoAsksFirst) {
    const std::string path = openReduced("camera.png");
    ASSERT_NE(editor.image(), nullptr);
    const int width = editor.image()->width(), height = editor.image()->height();
    ASSERT_LT(width, 60);
    EXPECT_EQ(editor.reducedFromSize(), QSize(60, 40));
    editor.setDocumentEdited(true);
    const std::string original = savedFileBytes(path);

    // Cancel: nothing written, nothing else asked, the edit still unsaved.
    editor.saveMenuItemClick();
    QMessageBox* question = shownAlert(editor.window());
    ASSERT_NE(question, nullptr) << "the file was written over without a word";
    const QString asked = question->text() + "\n" + question->informativeText();
    EXPECT_TRUE(asked.contains(pixelSizeText(60, 40))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(pixelSizeText(width, height))) << asked.toStdString();
    EXPECT_TRUE(asked.contains("camera.png")) << asked.toStdString();
    ASSERT_NE(question->defaultButton(), nullptr);
    EXPECT_EQ(question->defaultButton()->text(), QString("Save As…"));
    answer(question, appkit::Alert::OtherReturn);
    runEventLoopUntil([&] { return !question->isVisible(); }, 2);
    EXPECT_EQ(savedFileBytes(path), original);
    EXPECT_TRUE(editor.isDocumentEdited());
    EXPECT_EQ(shownPanel("savePanel"), nullptr);

    // Save As…: the save panel, the original untouched.
    editor.saveMenuItemClick();
    answer(shownAlert(editor.window()), appkit::Alert::DefaultReturn);
    ASSERT_TRUE(runEventLoopUntil([&] { return shownPanel("savePanel") != nullptr; }, 2));
    shownPanel("savePanel")->reject();
    EXPECT_EQ(savedFileBytes(path), original);

    // Replace: the edit as it is, and the metadata of the file now names the size written.
    editor.saveMenuItemClick();
    answer(shownAlert(editor.window()), appkit::Alert::AlternateReturn);
    ASSERT_TRUE(runEventLoopUntil([&] { return !editor.isDocumentEdited(); }, 20));
    EXPECT_EQ(savedFileSize(path), QSize(width, height));
    EXPECT_EQ(editor.fileProperties().at("PixelWidth").getInt64(), width);
    EXPECT_EQ(editor.fileProperties().at("PixelHeight").getInt64(), height);
    EXPECT_TRUE(editor.reducedFromSize().isEmpty());

    // The file now holds the edit's own size: the next quick save writes without asking.
    editor.setDocumentEdited(true);
    editor.saveMenuItemClick();
    EXPECT_FALSE(editor.isDocumentEdited());
    for (QMessageBox* box : editor.window()->findChildren<QMessageBox*>())
        EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
}

TEST_F(EditorSaving, APhotoSavedAsAnotherFileLeavesTheOriginalAndAsksNoMore) {
    const std::string path = openReduced("camera.png");
    const std::string original = savedFileBytes(path);
    ASSERT_TRUE(
        editor.saveImageAtPath(window.dir.file("copy.png"), "public.png", editor.imageProperties(), false));
    EXPECT_EQ(savedFileBytes(path), original);
    EXPECT_TRUE(editor.reducedFromSize().isEmpty()) << "the file named now is the copy, at the edit's size";
    EXPECT_EQ(editor.representedFilename(), window.dir.file("copy.png"));
}

// Clicks and keys made while a file is written reach no control, then or afterwards: a write that
// held up the window once left them queued, and they opened panels and menus when it ended.
TEST_F(EditorSaving, InputDuringASaveIsDroppedNotReplayed) {
    window.openPhoto(gradientPhoto(200, 150));
    editor.setDocumentEdited(true);
    auto* openButton = editor.window()->findChild<QAbstractButton*>("openImageButton");
    ASSERT_NE(openButton, nullptr);
    bool sawSave = false;
    // Queued before the write starts: it arrives while the window waits for the write.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            sawSave = editor.isSaving();
            synthetic::click(*openButton, {10, 10});
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(editor.saveImageAtPath(window.dir.file("out.png"), "public.png", {}, false));
    QApplication::processEvents();
    EXPECT_TRUE(sawSave);
    EXPECT_EQ(shownPanel("openPanel"), nullptr) << "the click during the save was acted on";

    // Once written, the same click opens the panel.
    synthetic::click(*openButton, {10, 10});
    QFileDialog* panel = shownPanel("openPanel");
    ASSERT_NE(panel, nullptr);
    panel->reject();
}

TEST_F(EditorSaving, ASaveShowsABusyCursorAndItsWaitOverTheContent) {
    window.openPhoto(gradientPhoto(200, 150));
    bool busy = false, waitShown = false;
    QString message;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            busy =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            BackgroundSave* save = BackgroundSave::current();
            if (!save || !synthetic::timeOut(save->dialogTimer())) return;
            waitShown = save->dialog() && save->dialog()->isShown();
            if (waitShown) message = save->dialog()->messageField()->text();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(editor.saveImageAtPath(window.dir.file("slow.png"), "public.png", {}, false));
    EXPECT_TRUE(busy);
    EXPECT_TRUE(waitShown);
    EXPECT_EQ(message, QString("Saving \u201Cslow.png\u201D…"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(BackgroundSave::current(), nullptr);
    EXPECT_TRUE(editor.window()->findChildren<QWidget*>("saveWaitContent").isEmpty());
}

// The wait is drawn whole when it appears: a fade under a full-window opacity effect repainted
// the window and the photo under it on every frame while the save ran.
TEST_F(EditorSaving, TheSaveWaitAppearsWithoutAFade) {
    window.openPhoto(gradientPhoto(200, 150));
    double opacity = -1;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            BackgroundSave* save = BackgroundSave::current();
            if (!save || !synthetic::timeOut(save->dialogTimer()) || !save->dialog()) return;
            QWidget* overlay = save->dialog()->view();
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
            opacity = effect ? effect->opacity() : 1.0;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(editor.saveImageAtPath(window.dir.file("shown.png"), "public.png", {}, false));
    EXPECT_EQ(opacity, 1.0);
}

// A full disk, shown here by a file size limit, stops the quick save: the user hears which file,
// in which format and why, and keeps both the old file and the edit.
TEST_F(EditorSaving, AFailedQuickSaveSaysWhyAndKeepsTheEdit) {
    const std::string path = writePhoto(window.dir.file("in.png"), 40, 30, 120);
    editor.openImageURL(path);
    waitForOpen(editor);
    ASSERT_NE(editor.image(), nullptr);
    editor.setDocumentEdited(true);
    const std::string original = savedFileBytes(path);
    {
        ScopedFileSizeLimit limit(16); // below any PNG header
        ASSERT_TRUE(limit.active());
        editor.saveMenuItemClick();
    }
    QMessageBox* alert = shownAlert(editor.window());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(),
              "in.png could not be saved as PNG: " + std::string(std::strerror(EFBIG)) +
                  ". Your edit is still open.");
    answer(alert, appkit::Alert::DefaultReturn);
    EXPECT_TRUE(editor.isDocumentEdited());
    EXPECT_NE(editor.image(), nullptr);
    EXPECT_EQ(savedFileBytes(path), original);
}

TEST(EditorSaveFailureText, NamesTheFileTheFormatAndWhy) {
    struct Case {
        const char* path;
        const char* type;
        const char* reason;
        const char* text;
    };
    const Case cases[] = {
        {"/p/beach.heic", "public.heic", "No space left on device",
         "beach.heic could not be saved as HEIF: No space left on device. Your edit is still open."},
        {"/p/out.png", "public.png", "The folder does not exist.",
         "out.png could not be saved as PNG: The folder does not exist. Your edit is still open."},
        {"/p/a b.jpg", "public.jpeg", "You do not have permission to save in this folder.",
         "a b.jpg could not be saved as JPEG: You do not have permission to save in this folder. Your edit "
         "is "
         "still open."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RivorezIduvivViewController::saveFailureText(c.path, c.type, c.reason), c.text) << c.path;
}

TEST(ReducedPhotoQuestionAlert, NamesBothSizesAndAnswersByItsButtons) {
    const appkit::Alert alert =
        ReducedPhotoQuestion::alert("/photos/IMG_0001.jpg", QSize(6000, 4000), QSize(4897, 3265));
    const QString message = QString::fromStdString(alert.messageText() + "\n" + alert.informativeText());
    EXPECT_TRUE(message.contains("6000 \u00D7 4000")) << message.toStdString();
    EXPECT_TRUE(message.contains("4897 \u00D7 3265")) << message.toStdString();
    EXPECT_TRUE(message.contains("\u201CIMG_0001.jpg\u201D")) << message.toStdString();

    uiApplication();
    std::unique_ptr<QMessageBox> box(alert.makeMessageBox(nullptr));
    struct Case {
        const char* title;
        ReducedPhotoQuestion::Answer answer;
    };
    const Case cases[] = {{"Save As…", ReducedPhotoQuestion::Answer::SaveAs},
                          {"Replace", ReducedPhotoQuestion::Answer::Replace},
                          {"Cancel", ReducedPhotoQuestion::Answer::Cancel}};
    ASSERT_EQ(box->buttons().size(), 3);
    for (const Case& c : cases) {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == c.title) button = b;
        ASSERT_NE(button, nullptr) << c.title;
        EXPECT_EQ(ReducedPhotoQuestion::answerFor(button->property("alertReturnCode").toInt()), c.answer)
            << c.title;
    }
    EXPECT_EQ(box->defaultButton()->text(), QString("Save As…"));
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton()->text(), QString("Cancel"));
}

} // namespace
