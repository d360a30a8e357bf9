// The File menu as the user sees it: every visible title once, no item that could never be
// chosen, and Close ending the one-window program as Quit does.
#include "app/MainMenu.h"
#include "app/VQDocumentController.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/appkit/MainQueuePump.h"
#include "support/ShownAlert.h"
#include "support/UiApplication.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <set>

namespace {

// The program as launched, with its one document's editor and the menu bar; an ending the program
// asks for is noted instead of carried out.
struct LaunchedProgram : ::testing::Test {
    QApplication& app = uiApplication();
    appkit::MainQueuePump mainQueue;
    VQDocumentController controller;
    RivorezIduvivViewController* editor = controller.openUntitledDocumentAndDisplay(true);
    std::vector<int> endings;
    MainMenu* menu = nullptr;

    LaunchedProgram() {
        editor->hooks().terminate = [this](int status) { endings.push_back(status); };
        controller.applicationDidFinishLaunching();
        menu = controller.mainMenu();
    }
};

using FileMenu = LaunchedProgram;
using HelpMenu = LaunchedProgram;
using MenuBar = LaunchedProgram;

} // namespace

TEST_F(FileMenu, NoDuplicatesNoDeadItemsAndACloseItem) {
    QMenu* file = menu->itemWithTag(MainMenu::kFileMenuTag)->menu();
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();

    std::set<QString> titles;
    for (QAction* item : file->actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        EXPECT_TRUE(titles.insert(item->text()).second) << "twice: " << item->text().toStdString();
        // A submenu shown has something in it to choose.
        if (QMenu* submenu = item->menu(); submenu && submenu->objectName() == "openInMenu") {
            bool any = false;
            for (QAction* entry : submenu->actions())
                any = any || (entry->isVisible() && entry->isEnabled());
            EXPECT_TRUE(any) << "an export submenu with nothing to choose";
        }
    }
    // None of the named applications is on a test machine: none of their items is shown.
    for (const char* action :
         {"exportToIPhotoItemClick:", "exportToApertureItemClick:", "exportToPhotoshopItemClick:",
          "exportToPhotoshopElementsItemClick:", "exportToLightroomItemClick:"})
        for (QAction* item : menu->itemsWithAction(action))
            EXPECT_EQ(item->isVisible(), item->isEnabled()) << action;

    QAction* close = nullptr;
    for (QAction* item : menu->itemsWithAction("closeApplication:"))
        if (item->text() == "&Close") close = item;
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->shortcut(), QKeySequence("Ctrl+W"));
    close->trigger();
    EXPECT_EQ(endings, std::vector<int>{0}) << "no photo: Close ends the program at once";
}

// A help link the desktop cannot open says so, with its address, instead of doing nothing.
TEST_F(HelpMenu, ALinkThatCannotBeOpenedNamesItsAddress) {
    std::vector<std::string> asked;
    menu->openURL = [&](const std::string& url) {
        asked.push_back(url);
        return false;
    };
    for (const char* action : {"showZarvelHelp:", "supportMenuItemClick:"}) {
        SCOPED_TRACE(action);
        asked.clear();
        ASSERT_TRUE(menu->perform(action));
        ASSERT_EQ(asked.size(), 1u);
        QMessageBox* alert = shownAlert(editor->window());
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->informativeText().contains(QString::fromStdString(asked[0])))
            << alert->informativeText().toStdString();
        alert->accept();
        runEventLoopUntil([&] { return !alert->isVisible(); }, 1);
    }
}

// Every item of the menu bar can be reached from the keyboard: each has a mnemonic, none shared
// within its menu.
TEST_F(MenuBar, EveryItemHasItsOwnMnemonic) {
    auto mnemonic = [](const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
        return QChar();
    };
    for (QMenu* each : menu->menus()) {
        SCOPED_TRACE(each->title().toStdString());
        std::set<QChar> used;
        for (QAction* item : each->actions()) {
            // The share manager's submenus and the program's help item are named elsewhere.
            if (item->isSeparator() || item->text() == "Open In" || item->text() == "Share" ||
                item->objectName() == "showZarvelHelp:" ||
                item->objectName() == "otherProductsMenuItemClick:" ||
                item->objectName() == "allProductsMenuItemClick:")
                continue;
            const QChar key = mnemonic(item->text());
            EXPECT_FALSE(key.isNull()) << "no mnemonic: " << item->text().toStdString();
            if (!key.isNull())
                EXPECT_TRUE(used.insert(key).second) << "shared: " << item->text().toStdString();
        }
    }
}
