// Saves encoded in the image helper's process, as the user meets them: a helper that dies mid-save
// costs an alert that names the file, the format and why, never the editor nor the edit, leaves no
// temporary beside the photo, and the next save writes.
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/Alert.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/IsolatedWrite.h"
#include "support/EditorWindow.h"
#include "support/ImageHelperProcesses.h"
#include "support/PhotoFile.h"
#include "support/ScopedEnvironment.h"
#include "support/ShownAlert.h"

#include <QMessageBox>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/syscall.h>
#include <thread>

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Kills the helper once it has stopped itself with the file written, before it answered: on the
// main thread while the window waits for the save, as a crash in the encoder would end it.
void killHelperWhenStopped(int signal) {
    QMetaObject::invokeMethod(
        qApp,
        [signal] {
            std::vector<pid_t> stopped;
            while ((stopped = runningImageHelpers('T')).empty())
                std::this_thread::yield();
            for (pid_t pid : stopped) {
                // To the helper's answering thread, as a fault in its encoder would come: a handler
                // on another thread left that one free to answer "written" first.
                ::syscall(SYS_tgkill, pid, pid, signal);
                ::kill(pid, SIGCONT);
            }
        },
        Qt::QueuedConnection);
}

struct EditorIsolatedSave : ::testing::Test {
    EditorWindow window;
    RivorezIduvivViewController& editor = window.editor;
    ScopedImageHelper helper{OPALENE_IMAGE_HELPER};
    // The photos' own folder, where nothing else is written.
    const std::string photos = [this] {
        std::filesystem::create_directory(window.dir.path() / "photos");
        return window.dir.file("photos");
    }();
    std::string file(const char* name) const { return photos + "/" + name; }
};

} // namespace

TEST_F(EditorIsolatedSave, AHelperThatDiesMidSaveLeavesTheEditOpenAndTheNextSaveWrites) {
    const std::string photo = writePhoto(file("photo.jpg"), 60, 40, 120);
    editor.openImageURL(photo);
    ASSERT_TRUE(waitForOpen(editor));
    const std::string original = fileBytes(photo);
    struct Case {
        const char* name;
        int signal;
        bool quickSave; // over the opened file, else Save As to a new one
    };
    const Case cases[] = {{"abort in Save As", SIGABRT, false}, {"killed in a quick save", SIGKILL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.setDocumentEdited(true);
        const graphics::ImagePtr edit = editor.image();
        const std::string path = c.quickSave ? photo : file("copy.jpg");
        {
            ScopedEnvironment pause{{"OPALENE_IMAGE_HELPER_PAUSE", "written"}};
            killHelperWhenStopped(c.signal);
            if (c.quickSave)
                editor.saveMenuItemClick();
            else
                EXPECT_FALSE(editor.saveImageAtPath(path, "public.jpeg", editor.imageProperties(), false));
        }
        QMessageBox* alert = shownAlert(editor.window());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text().toStdString(), std::string(c.quickSave ? "photo.jpg" : "copy.jpg") +
                                                   " could not be saved as JPEG: The image writer stopped "
                                                   "before the file was whole. Your edit is still open.");
        answer(alert, appkit::Alert::DefaultReturn);
        EXPECT_TRUE(editor.isDocumentEdited());
        EXPECT_EQ(editor.image(), edit);
        EXPECT_EQ(fileBytes(photo), original);
        EXPECT_EQ(folderEntries(photos), std::vector<std::string>{"photo.jpg"});
        EXPECT_TRUE(runningImageHelpers().empty());
    }
    // The helper starts anew for the next save, which writes.
    const std::string copy = file("copy.jpg");
    ASSERT_TRUE(editor.saveImageAtPath(copy, "public.jpeg", editor.imageProperties(), false));
    EXPECT_FALSE(editor.isDocumentEdited());
    std::unique_ptr<imageio::ImageSource> saved = imageio::ImageSource::createWithPath(copy);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->copyProperties().at("PixelWidth").getInt64(), 60);
    EXPECT_EQ(folderEntries(photos), (std::vector<std::string>{"copy.jpg", "photo.jpg"}));
}
