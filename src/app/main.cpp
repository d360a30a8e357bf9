// opalene [photo]: the editor. One document, one window, one program per user: a photo named on
// the command line opens in it (or in the program already running), otherwise the window starts
// empty.
#include "app/CommandLine.h"
#include "app/InstallationCheck.h"
#include "app/InstanceChannel.h"
#include "app/ProgramPalette.h"
#include "app/TerminationSignal.h"
#include "app/VQDocumentController.h"
#include "editor/RivorezIduvivViewController.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/MainQueuePump.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UsableProcessors.h"
#include "platform/imageio/HelperProgram.h"
#include "platform/imageio/LibraryThreads.h"
#include "platform/services/KXServiceUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QScopeGuard>
#include <QSessionManager>
#include <QThreadPool>
#include <cstdio>

namespace {

// Closing the window is a quit request: the editor asks about unsaved work and ends the program.
class QuitOnClose : public QObject {
  public:
    explicit QuitOnClose(VQDocumentController& controller) : _controller(controller) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && _controller.currentDocumentController() &&
            watched == _controller.currentDocumentController()->window()) {
            if (!_controller.applicationShouldTerminate()) event->ignore();
            return !event->isAccepted();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    VQDocumentController& _controller;
};

// The application's icon at every size the build drew, from the icon theme beside the bundle.
QIcon applicationIcon() {
    QIcon icon;
    const QDir theme(QString::fromStdString(foundation::Bundle::mainBundle().bundlePath()) +
                     "/../icons/hicolor");
    for (const QString& size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (const QString file = theme.filePath(size + "/apps/opalene.png"); QFile::exists(file))
            icon.addFile(file);
    return icon;
}

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> strings;
    for (const QString& item : list)
        strings.push_back(item.toStdString());
    return strings;
}

} // namespace

int main(int argc, char** argv) {
    // Help and the version need no display: they are answered before the application exists.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine early = CommandLine::parse(rawArguments, QDir::currentPath());
    if (early.action == CommandLine::Action::ShowHelp || early.action == CommandLine::Action::ShowVersion) {
        std::fputs(early.output.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    // Qt sizes its pool by the machine; a confined process gets fewer processors than that.
    QThreadPool::globalInstance()->setMaxThreadCount(int(foundation::usableProcessorCount()));
    imageio::limitLibraryThreads();
    QApplication::setApplicationName("Opalene");
    // Window titles read "photo.jpg — Opalene" (with the edited mark where the title has one).
    QGuiApplication::setApplicationDisplayName("Opalene");
    QApplication::setApplicationVersion(OPALENE_VERSION);
    // The desktop entry's name: the Wayland app id, and how docks match the window to its entry.
    QGuiApplication::setDesktopFileName(OPALENE_APP_ID);
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    const CommandLine line = CommandLine::parse(app.arguments(), QDir::currentPath());
    std::fputs(line.errors.toLocal8Bit().constData(), stderr);
    if (line.action == CommandLine::Action::Fail) return line.exitStatus;

    InstanceChannel otherLaunches;
    if (!line.checkInstallation) {
        const InstanceChannel::Start start = otherLaunches.start(line.files);
        if (start == InstanceChannel::Start::HandedOver) return 0;
        if (start == InstanceChannel::Start::Alone)
            std::fprintf(stderr, "opalene: %s; this window does not take photos from other launches\n",
                         otherLaunches.problem().isEmpty()
                             ? "the running Opalene does not answer"
                             : otherLaunches.problem().toLocal8Bit().constData());
    }

    // Photos from outside are decoded in the image helper's processes.
    if (!imageio::useFoundHelperProgram())
        std::fprintf(stderr, "opalene: %s is not installed; images are read in this process\n",
                     imageio::kHelperProgramName);
    ProgramPalette::apply(app);
    QApplication::setWindowIcon(applicationIcon());
    appkit::MainQueuePump mainQueue;
    services::KXServiceUtils::setBackingScaleFactor(app.devicePixelRatio());
    // A look's first preview finds its bundle pictures decoded once a photo is open. Turned off
    // (its thread joined) before main returns: the caches it fills end with the program's statics.
    PostProcessesManager::sharedPostProcessesManager().setLoadsAhead(true);
    const auto stopLoadingAhead =
        qScopeGuard([] { PostProcessesManager::sharedPostProcessesManager().setLoadsAhead(false); });

    VQDocumentController controller;
    controller.applicationWillFinishLaunching();
    if (!line.files.isEmpty())
        controller.openDocumentWithContentsOfURL(line.files.first().toStdString(), true);
    else
        controller.openUntitledDocumentAndDisplay(true);
    controller.applicationDidFinishLaunching();

    if (line.checkInstallation) {
        QString report;
        const int status = InstallationCheck::run(controller, &report);
        std::fprintf(status == 0 ? stdout : stderr, "opalene: %s\n", report.toLocal8Bit().constData());
        return status;
    }

    QuitOnClose quitOnClose(controller);
    controller.currentDocumentController()->window()->installEventFilter(&quitOnClose);
    QObject::connect(
        &otherLaunches, &InstanceChannel::filesReceived, &app,
        [&controller](const QStringList& files) { controller.openFilesFromAnotherLaunch(toStrings(files)); });
    // SIGTERM and the end of the session take the quit event's road.
    TerminationSignal terminationSignal;
    QObject::connect(&terminationSignal, &TerminationSignal::received, &app,
                     [&controller] { controller.exitApp(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&controller](QSessionManager& manager) {
                         if (controller.sessionWillEnd(manager.allowsInteraction())) manager.cancel();
                     });
    return app.exec();
}
