/*
 * Keeps a process-wide registry of share destinations and builds the Open In and Share submenus
 * from it. Each submenu is a ShareMenu that stores its prepare and validation callbacks, enters
 * itself in a live list and rebuilds its items each time it opens. Because of that list,
 * refreshMenus can update every existing menu at once. Choosing an item calls performDestination,
 * which posts a notification and then runs the prepare block. The block's completion receives file
 * paths and sends the first one to an application or the e-mail client, or passes the whole list
 * to a registered handler.
 */
#include "controls/KXShareManager.h"

#include "controls/Localized.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Workspace.h"
#include "platform/foundation/NotificationCenter.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace {

struct Sharing {
    KXShareManager::Destination destination;
    std::string menuImageName;
    KXShareManager::SharingHandler handler;
};

// A function-local static, so the list exists on first use whatever order other files initialise
// in. Entries are kept unique by identifier.
std::vector<Sharing>& sharings() {
    static std::vector<Sharing> list;
    return list;
}

// A destinations submenu: holds its prepare block and fills itself each time it opens.
class ShareMenu : public QMenu {
  public:
    ShareMenu(KXShareManager::Destination::Kind kind, KXShareManager::PrepareBlock prepare,
              KXShareManager::ValidationHandler validation)
        : _kind(kind), _prepare(std::move(prepare)), _validation(std::move(validation)) {
        // Items are rebuilt here and again each time the menu is about to open, so they show the
        // destinations current at that moment.
        connect(this, &QMenu::aboutToShow, this, [this] { rebuild(); });
        live().push_back(this);
        rebuild();
    }
    // Removing itself from the live list on destruction keeps refreshMenus from touching a deleted
    // menu.
    ~ShareMenu() override { live().erase(std::remove(live().begin(), live().end(), this), live().end()); }

    static std::vector<ShareMenu*>& live() {
        static std::vector<ShareMenu*> menus;
        return menus;
    }
    KXShareManager::Destination::Kind kind() const { return _kind; }
    void setPrepare(KXShareManager::PrepareBlock prepare) { _prepare = std::move(prepare); }

    void rebuild() {
        clear();
        // Validation is asked once per rebuild, and a missing handler counts as valid. A false
        // answer still lists every destination but disables them all.
        const bool valid = !_validation || _validation();
        const auto destinations = _kind == KXShareManager::Destination::OpenIn
                                      ? KXShareManager::exportDestinations()
                                      : KXShareManager::shareDestinations();
        // Only the Open In menu can end up here, because shareDestinations always includes the
        // e-mail entry.
        if (destinations.empty()) {
            addAction(QString::fromStdString(localizedString("No applications for images")))
                ->setEnabled(false);
            return;
        }
        for (const KXShareManager::Destination& destination : destinations) {
            QAction* item = addAction(QString::fromStdString(destination.title));
            item->setEnabled(valid);
            // The destination is captured by value, so the action never depends on the list that
            // rebuild replaces. _prepare is read when the item fires, so setPrepare also changes
            // items that already exist.
            connect(item, &QAction::triggered, this, [this, destination] {
                KXShareManager::performDestination(destination, _prepare,
                                                   parentWidget() ? parentWidget()->window() : nullptr);
            });
        }
    }

  private:
    KXShareManager::Destination::Kind _kind;
    KXShareManager::PrepareBlock _prepare;
    KXShareManager::ValidationHandler _validation;
};

QAction* menuItem(const char* title, KXShareManager::Destination::Kind kind,
                  KXShareManager::PrepareBlock prepare, KXShareManager::ValidationHandler validation) {
    // The action has no parent, so the caller owns it. The submenu lives exactly as long as the
    // action.
    auto* action = new QAction(QString::fromStdString(localizedString(title)));
    auto* menu = new ShareMenu(kind, std::move(prepare), std::move(validation));
    action->setMenu(menu);
    // A Qt action does not own its submenu: it goes with the action, at once (a deferred delete
    // would outlive the application when no loop runs after it).
    QObject::connect(action, &QObject::destroyed, menu, [menu] { delete menu; });
    return action;
}

void configure(QAction* item, KXShareManager::Destination::Kind kind, KXShareManager::PrepareBlock prepare) {
    if (!item) return;
    // dynamic_cast rejects menus not made here, and the kind check stops a Share block from
    // landing on an Open In item. In either case the call does nothing.
    auto* menu = dynamic_cast<ShareMenu*>(item->menu());
    if (!menu || menu->kind() != kind) return;
    menu->setPrepare(std::move(prepare));
    menu->rebuild();
}

void showFailure(QWidget* window, const std::string& message) {
    appkit::Alert::alertWithMessageText(message, localizedString("OK"), "", "", "")
        .beginSheetModalForWindow(window, [](int) {});
}

} // namespace

void KXShareManager::addSharingWithIdentifier(const std::string& identifier, const std::string& title,
                                              const std::string& menuImageName,
                                              const std::string& shareViewImageName,
                                              SharingHandler completionHandler) {
    Sharing sharing{{Destination::Share, identifier, title, shareViewImageName},
                    menuImageName,
                    std::move(completionHandler)};
    auto& list = sharings();
    // Adding an identifier that already exists replaces that entry in place, so it keeps its
    // position in the Share list.
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const Sharing& s) { return s.destination.identifier == identifier; });
    if (same != list.end())
        *same = std::move(sharing);
    else
        list.push_back(std::move(sharing));
}

void KXShareManager::removeAllSharings() {
    sharings().clear();
}

QAction* KXShareManager::exportMenuItemWithAsyncPrepareBlock(PrepareBlock prepare,
                                                             ValidationHandler validation, int type) {
    QAction* item = menuItem("Open In", Destination::OpenIn, std::move(prepare), std::move(validation));
    item->setProperty("shareMenuType", type);
    return item;
}

QAction* KXShareManager::shareMenuItemWithAsyncPrepareBlock(PrepareBlock prepare,
                                                            ValidationHandler validation) {
    return menuItem("Share", Destination::Share, std::move(prepare), std::move(validation));
}

void KXShareManager::configurePrepareImagesHandlerForExportItems(PrepareBlock prepare, QAction* menuItem) {
    configure(menuItem, Destination::OpenIn, std::move(prepare));
}

void KXShareManager::configurePrepareImagesHandlerForShareItems(PrepareBlock prepare, QAction* menuItem) {
    configure(menuItem, Destination::Share, std::move(prepare));
}

void KXShareManager::refreshMenus() {
    for (ShareMenu* menu : ShareMenu::live())
        menu->rebuild();
}

std::vector<KXShareManager::Destination> KXShareManager::exportDestinations() {
    std::vector<Destination> destinations;
    for (const appkit::Workspace::Application& application : appkit::Workspace::applicationsForImages())
        destinations.push_back({Destination::OpenIn, application.identifier, application.name, ""});
    return destinations;
}

std::vector<KXShareManager::Destination> KXShareManager::shareDestinations() {
    // E-mail always comes first, followed by registered sharings in the order they were added.
    std::vector<Destination> destinations{
        {Destination::Share, kEmailIdentifier, localizedString("E-mail"), "share_email"}};
    for (const Sharing& sharing : sharings())
        destinations.push_back(sharing.destination);
    return destinations;
}

void KXShareManager::performDestination(const Destination& destination, const PrepareBlock& prepare,
                                        QWidget* window) {
    // Without a prepare block nothing happens, not even the notification.
    if (!prepare) return;
    // The notification goes out before preparation starts and carries the destination title. Its
    // name tells Open In apart from Share.
    foundation::NotificationCenter::defaultCenter().postNotificationName(
        destination.kind == Destination::OpenIn ? kKXShareManagerKeyOpenIn : kKXShareManagerKeyShare,
        foundation::Value(destination.title));
    // The completion may run later. QPointer lets it pass null rather than a dangling pointer if
    // the window has gone by then.
    QPointer<QWidget> owner(window);
    prepare([destination, owner](const std::vector<std::string>& paths) {
        // An empty list or an empty first path ends quietly. Open In and e-mail use only the first
        // path, while registered handlers receive the whole list.
        if (paths.empty() || paths.front().empty()) return;
        const std::string& path = paths.front();
        if (destination.kind == Destination::OpenIn) {
            if (!appkit::Workspace::openFile(path, destination.identifier))
                showFailure(owner,
                            QString::fromStdString(localizedString("The photo cannot be opened in %@."))
                                .replace("%@", QString::fromStdString(destination.title))
                                .toStdString());
            return;
        }
        if (destination.identifier == kEmailIdentifier) {
            // E-mail is sent through xdg-email with the file attached. If the launch fails, an
            // alert is shown on the window.
            if (!appkit::Workspace::launch({"xdg-email", "--attach", path}))
                showFailure(owner, localizedString("No e-mail program could be started."));
            return;
        }
        // The identifier is looked up again at completion, so a sharing removed while its images
        // were being prepared is skipped without a message.
        for (const Sharing& sharing : sharings())
            if (sharing.destination.identifier == destination.identifier) {
                if (sharing.handler) sharing.handler(paths);
                return;
            }
    });
}
