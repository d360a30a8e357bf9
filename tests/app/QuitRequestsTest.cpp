// The roads into the program from outside its window: another launch's photos, SIGTERM and the
// end of the session, each through the real document controller and editor.
#include "app/InstanceChannel.h"
#include "app/TerminationSignal.h"
#include "app/VQDocumentController.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/MainQueuePump.h"
#include "support/EditorWindow.h"
#include "support/EventLoop.h"
#include "support/PhotoFile.h"
#include "support/ShownAlert.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <OpenImageIO/imageio.h>
#include <QMainWindow>
#include <QMessageBox>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>

namespace {

// The fixture gives each test the shared UI application, a pump for main-queue work, a scratch
// folder and a real document controller. `endings` collects the statuses the editor would have
// ended the program with, so a test can see an exit while the process keeps running.
struct QuitRequests : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    TemporaryDirectory dir;
    VQDocumentController controller;
    std::vector<int> endings;

    // Writes a photo `width` pixels wide and 20 high into the scratch folder, opens it through the
    // controller and waits until the editor shows it. It then replaces the terminate hook of that
    // editor with one that records the status in `endings`.
    RivorezIduvivViewController* openPhoto(const std::string& name, int width) {
        controller.openDocumentWithContentsOfURL(writePhoto(dir.file(name), width, 20, 120), true);
        waitForOpen(*controller.currentDocumentController());
        RivorezIduvivViewController* editor = controller.currentDocumentController();
        editor->hooks().terminate = [this](int status) { endings.push_back(status); };
        return editor;
    }
};

// A second launch's client runs on a thread of its own: it waits for the answer that the
// listener, on this thread's loop, gives.
std::future<bool> handOverFromAnotherLaunch(const QString& name, const QStringList& files) {
    // std::launch::async starts handOver at once on a new thread. Under a deferred launch,
    // wait_for would report deferred rather than ready, so finished() would never become true and
    // the listener would never be reached.
    return std::async(std::launch::async, [name, files] { return InstanceChannel(name).handOver(files); });
}

// A zero wait polls without blocking, so runEventLoopUntil keeps the loop turning between checks
// and the listener can answer.
bool finished(std::future<bool>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

TEST_F(QuitRequests, ASecondLaunchHandsItsPhotoToTheOneDocument) {
    RivorezIduvivViewController* editor = openPhoto("first.png", 30);
    const QString name = QString::fromStdString(dir.file("channel.socket"));
    InstanceChannel running(name);
    ASSERT_TRUE(running.listen());
    // This slot runs on the test thread's event loop. It turns the handed QStrings into paths and
    // opens them through the same controller a real launch would reach.
    QObject::connect(&running, &InstanceChannel::filesReceived, [this](const QStringList& files) {
        std::vector<std::string> paths;
        for (const QString& file : files)
            paths.push_back(file.toStdString());
        controller.openFilesFromAnotherLaunch(paths);
        waitForOpen(*controller.currentDocumentController());
    });

    const std::string second = writePhoto(dir.file("second.png"), 44, 20, 120);
    std::future<bool> launch = handOverFromAnotherLaunch(name, {QString::fromStdString(second)});
    // The loop must turn here, because the listener answers only from it; 5 is the limit handed to
    // runEventLoopUntil.
    ASSERT_TRUE(runEventLoopUntil([&] { return finished(launch); }, 5));
    EXPECT_TRUE(launch.get());
    // The same editor, now on the second photo.
    EXPECT_EQ(controller.currentDocumentController(), editor);
    ASSERT_NE(editor->image(), nullptr);
    // Width 44 tells the second photo apart from the first, which is 30 wide.
    EXPECT_EQ(editor->image()->width(), 44);

    // An edited photo is not dropped: the save question comes first.
    editor->setDocumentEdited(true);
    std::future<bool> third =
        handOverFromAnotherLaunch(name, {QString::fromStdString(dir.file("first.png"))});
    ASSERT_TRUE(runEventLoopUntil([&] { return finished(third); }, 5));
    EXPECT_TRUE(third.get());
    QMessageBox* question = shownAlert(editor->window());
    ASSERT_NE(question, nullptr);
    // The hand-over itself reports success, but the open waits behind the question, so the editor
    // still shows the 44-wide photo.
    EXPECT_EQ(editor->image()->width(), 44);
    question->reject();
}

TEST_F(QuitRequests, WithNobodyListeningTheLaunchRunsItselfAndTakesOverAStaleSocket) {
    const QString name = QString::fromStdString(dir.file("channel.socket"));
    // With no listener, handOver gives up within the 200 passed to it and returns false, so the
    // launch goes on as the program itself.
    EXPECT_FALSE(InstanceChannel(name).handOver({"/tmp/a.jpg"}, 200));
    std::ofstream(name.toStdString()) << ""; // left behind by a program that died
    InstanceChannel running(name);
    EXPECT_TRUE(running.listen());
    InstanceChannel another(name);
    EXPECT_FALSE(another.listen()); // a live program's socket is left alone
}

TEST_F(QuitRequests, SigtermClosesACleanPhotoAndAsksAboutAnEditedOne) {
    TerminationSignal sigterm;
    // Each received signal is routed to the controller's quit path, exitApp.
    QObject::connect(&sigterm, &TerminationSignal::received, [this] { controller.exitApp(); });
    RivorezIduvivViewController* editor = openPhoto("photo.png", 30);
    editor->setDocumentEdited(true);

    // Once the signal is raised in this process, the edited photo's save question appears and no
    // exit is recorded while it waits.
    std::raise(SIGTERM);
    QMessageBox* question = shownAlert(editor->window());
    ASSERT_NE(question, nullptr) << "the edited photo gets the save question";
    EXPECT_TRUE(endings.empty());
    // AlternateReturn answers Don't Save; status 0 is recorded only after this answer.
    answer(question, appkit::Alert::AlternateReturn); // Don't Save
    EXPECT_EQ(endings, std::vector<int>{0});

    endings.clear();
    editor->setDocumentEdited(false);
    std::raise(SIGTERM);
    // A clean photo raises no question, so the exit arrives through the event loop and is awaited
    // for up to 2. By then the editor window is hidden.
    EXPECT_TRUE(runEventLoopUntil([&] { return !endings.empty(); }, 2));
    EXPECT_EQ(endings, std::vector<int>{0});
    EXPECT_FALSE(editor->window()->isVisible());
}

TEST_F(QuitRequests, SessionEndHoldsForTheQuestionOnlyWhenSomeoneCanBeAsked) {
    RivorezIduvivViewController* editor = openPhoto("photo.png", 30);
    // The return value says whether the session is held back. It is false for a clean photo, and
    // the exit still comes through the loop.
    EXPECT_FALSE(controller.sessionWillEnd(true)) << "a clean photo lets the session end";
    EXPECT_TRUE(runEventLoopUntil([&] { return !endings.empty(); }, 2));

    endings.clear();
    editor->setDocumentEdited(true);
    // An edited photo, with someone who can be asked, holds the session and leaves `endings` empty
    // until the question is answered.
    EXPECT_TRUE(controller.sessionWillEnd(true)) << "the session waits for the answer";
    QMessageBox* question = shownAlert(editor->window());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(endings.empty());
    question->reject();

    // With false, nobody can be asked, so even the still-edited photo does not hold the session
    // and status 0 is recorded without turning the loop.
    EXPECT_FALSE(controller.sessionWillEnd(false));
    EXPECT_EQ(endings, std::vector<int>{0}) << "nobody to ask: the program ends at once";
}
