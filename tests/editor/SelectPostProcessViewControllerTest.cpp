/*
 * Drives the effect browser panel through synthetic clicks, typing and direct calls, and checks
 * its strip of columns, its tabs, category list, favourites and search, its undo steps and what it
 * asks of its owner. Before each test the fixture gives a recording fake owner a 64 x 48 photo. It
 * hands that photo to the shared post-process manager with generation off and an empty thumbnail
 * queue, then builds a 900-wide browser at panel height. The owner logs its calls in order, so
 * tests compare whole sequences. Many steps call MainQueue::passDidEnd or run the event loop
 * before checking, and the placeholder tests wait on the shared background pool.
 */
#include "editor/browser/SelectPostProcessViewController.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "controls/VQTextView.h"
#include "controls/ViewAlpha.h"
#include "editor/browser/SelectPostProcessViewControllerOwner.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "platform/appkit/BackgroundPool.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EmptySharedPresets.h"
#include "support/EventLoop.h"
#include "support/EventProcessing.h"
#include "support/KeyTyping.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include "controls/KXPopoverViewCell.h"
#include "controls/KXVQPopoverView.h"
#include "controls/VQPopoverScrollView.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <variant>

namespace {

// Sends a left press and then a release straight to the widget, so its handlers have run by the
// time this returns. The point (-1, -1) means the centre, so that one point can never be clicked
// itself.
void click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
    if (at == QPoint(-1, -1)) at = widget->rect().center();
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Stands in for the browser's owner: it returns a fixed photo and frame and records every request
// instead of acting on it.
struct FakeOwner : SelectPostProcessViewControllerOwner {
    graphics::ImagePtr picture;
    PostProcess* frame = nullptr;
    // Each tab and tool passed in, in call order; a tab switch is expected to send tool 0.
    std::vector<int32_t> tabs, tools;
    int undoValidations = 0;
    graphics::ImagePtr image() const override { return picture; }
    void validateUndoRedoButtonsState() override { ++undoValidations; }
    void newTabSelected(int32_t tab) override { tabs.push_back(tab); }
    void setTool(int32_t tool) override { tools.push_back(tool); }
    PostProcess* currentFrameEffect() const override { return frame; }
    // The owner's side of a selection, in order: "effect <name>", "preset <name>", "sidebar",
    // "frame button", "clear preview", "cursor".
    std::vector<std::string> calls;
    // Returned by imageViewIsDisabled; set it to check that Next and Previous do nothing.
    bool disabled = false;
    // Stopping the spinner is counted here. Starting it and a slider change are logged in calls as
    // "spinner" and "sliders".
    int spinnerStops = 0;
    void selectPostProcess(PostProcess* effect) override { calls.push_back("effect " + effect->get_name()); }
    void selectPreset(std::shared_ptr<CustomPreset> preset) override {
        calls.push_back("preset " + preset->name());
    }
    void showEffectsSidebar() override { calls.push_back("sidebar"); }
    void frameButtonClick() override { calls.push_back("frame button"); }
    bool imageViewIsDisabled() const override { return disabled; }
    void clearPreviewImage() override { calls.push_back("clear preview"); }
    void forceCustomCursorSet() override { calls.push_back("cursor"); }
    void stopEffectCenterProgress() override { ++spinnerStops; }
    void startEffectCenterProgress() override { calls.push_back("spinner"); }
    void slidersDidChange() override { calls.push_back("sliders"); }
    // Each bottom margin and zoom-to-fit flag the browser asked for, so the collapse test can read
    // the last one.
    std::vector<double> margins;
    std::vector<bool> fits;
    void setImageViewBottomMargin(double margin) override { margins.push_back(margin); }
    void zoomImageViewToFit(bool animated) override { fits.push_back(animated); }
};

class Browser : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
        // Filled with one colour, so the placeholder tests can tell photos apart by their centre
        // pixel.
        QImage photo(64, 48, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::darkCyan);
        owner.picture = ImageAdditional::fromQImage(photo);
        // A source for the thumbnail queue, with nothing made: the tests read the queue itself.
        manager().setOriginalImage(owner.picture);
        manager().setGeneratingOn(false);
        // The shared thumbnail queue starts empty, as in a program started afresh.
        manager().cleanGeneratedEffectsPresets();
        // Built last, after the manager has the photo, so its first reload fills the strip from
        // that photo.
        browser = make();
    }
    void TearDown() override {
        // The browser is destroyed before the shared queue is emptied, leaving the next test a
        // queue as fresh as this one started with.
        browser.reset();
        manager().cleanGeneratedEffectsPresets();
    }

    std::unique_ptr<SelectPostProcessViewController> make() {
        auto made = std::make_unique<SelectPostProcessViewController>();
        made->resize(900, SelectPostProcessViewController::kPanelHeight);
        made->setOwner(&owner);
        made->setUndoManager(&undo);
        made->show();
        QApplication::processEvents(); // the buttons' deferred set-up
        // The reload runs after those events have been processed, so each test's first step sees a
        // filled strip.
        made->reloadEffectsTableView();
        return made;
    }
    static PostProcessesManager& manager() { return PostProcessesManager::sharedPostProcessesManager(); }
    // Finds a column's cell through the strip's tag, kFirstTag plus the column, rather than
    // through the browser.
    KXTableViewCell* cellAt(int64_t column) {
        return static_cast<KXTableViewCell*>(
            browser->postProcessesTableView()->cellWithTag(KXTableView::kFirstTag + column));
    }
    // An effect cell gives its effect's name; a preset cell, which has no effect, gives its
    // preset's name.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (int64_t i = 0; i < browser->numberOfColumns(); ++i) {
            auto* cell = static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(i));
            out.push_back(cell->postProcess() ? cell->postProcess()->get_name()
                                              : cell->customPreset()->name());
        }
        return out;
    }

    // Declared first, so the application object exists before any widget member or the browser is
    // made.
    QApplication& app = uiApplication();
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    EmptySharedPresets emptyPresets;
    FakeOwner owner;
    foundation::UndoManager undo;
    std::unique_ptr<SelectPostProcessViewController> browser;
};

} // namespace

// A photo brought back (an undo, a redo) takes its placeholder from the recent ones instead of a
// new one drawn from the whole photo; another photo gets its own.
TEST_F(Browser, APhotoBroughtBackTakesItsPlaceholderFromTheRecentOnes) {
    // Swaps the manager's photo, reloads the strip and returns the new placeholder.
    const auto showSource = [&](const graphics::ImagePtr& photo) {
        manager().setOriginalImage(photo);
        manager().setGeneratingOn(false);
        browser->reloadEffectsTableView();
        return browser->placeholderImage();
    };
    const QImage first = browser->placeholderImage();
    ASSERT_FALSE(first.isNull());
    QImage red(64, 48, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::darkRed);
    const QImage second = showSource(ImageAdditional::fromQImage(red));
    ASSERT_FALSE(second.isNull());
    // A new photo gets a new image, as the different cache key shows, and its centre takes that
    // photo's dark red.
    EXPECT_NE(second.cacheKey(), first.cacheKey());
    EXPECT_EQ(second.pixelColor(second.width() / 2, second.height() / 2), QColor(Qt::darkRed));

    // Going back to the first photo returns the very same image, cache key and all, and cell 0
    // shows it.
    EXPECT_EQ(showSource(owner.picture).cacheKey(), first.cacheKey());
    auto* cell = static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->originalImageView()->image().cacheKey(), first.cacheKey());
}

// A photo of a megapixel or more is reduced on a worker: the cells keep the previous photo until
// its placeholder comes, and a placeholder of a photo replaced meanwhile never reaches them.
TEST_F(Browser, ALargePhotosPlaceholderComesFromAWorkerAndOnlyForTheCurrentPhoto) {
    // 1024 x 1024 is 1,048,576 pixels, just over a megapixel, so each of these photos is reduced
    // on a worker.
    const auto largePhoto = [](Qt::GlobalColor colour) {
        QImage picture(1024, 1024, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        return ImageAdditional::fromQImage(picture);
    };
    const auto showSource = [&](const graphics::ImagePtr& photo) {
        manager().setOriginalImage(photo);
        manager().setGeneratingOn(false);
        browser->reloadEffectsTableView();
    };
    // Waits for every task in the shared pool and then delivers posted events; both steps are
    // needed before a worker's placeholder is checked.
    const auto settle = [] {
        appkit::backgroundPool().waitForDone();
        QCoreApplication::sendPostedEvents();
    };
    const auto centre = [](const QImage& image) {
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    auto* cell = static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(0));
    ASSERT_NE(cell, nullptr);
    const QImage first = browser->placeholderImage();
    ASSERT_FALSE(first.isNull());

    showSource(largePhoto(Qt::darkRed));
    // Right after the swap, both the browser and cell 0 still hold the first placeholder.
    EXPECT_EQ(browser->placeholderImage().cacheKey(), first.cacheKey());
    EXPECT_EQ(cell->originalImageView()->image().cacheKey(), first.cacheKey());
    settle();
    const QImage red = browser->placeholderImage();
    EXPECT_EQ(centre(red), QColor(Qt::darkRed));
    EXPECT_EQ(cell->originalImageView()->image().cacheKey(), red.cacheKey());

    // Green is replaced by blue before either worker is waited on; only blue's placeholder ends up
    // in the browser and the cell.
    showSource(largePhoto(Qt::darkGreen));
    showSource(largePhoto(Qt::darkBlue));
    settle();
    EXPECT_EQ(centre(browser->placeholderImage()), QColor(Qt::darkBlue));
    EXPECT_EQ(cell->originalImageView()->image().cacheKey(), browser->placeholderImage().cacheKey());
}

// After an open the cells have no placeholder (the photo before was taken away first): a large
// photo's is still made on a worker, and reaches them when it comes.
TEST_F(Browser, ALargePhotoWithNoPlaceholderBeforeGetsItsOwnFromAWorker) {
    // 1200 x 900 is 1,080,000 pixels, past the megapixel line.
    QImage picture(1200, 900, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    const graphics::ImagePtr large = ImageAdditional::fromQImage(picture);
    // Taking the photo away first leaves no placeholder, as happens after an open.
    manager().setOriginalImage(nullptr);
    browser->reloadEffectsTableView();
    ASSERT_TRUE(browser->placeholderImage().isNull());

    manager().setOriginalImage(large);
    manager().setGeneratingOn(false);
    browser->reloadEffectsTableView();
    EXPECT_TRUE(browser->placeholderImage().isNull()) << "reduced on the main thread";
    // Every column's cell is requested before the wait, so the cells exist when the placeholder
    // arrives and cell 0 can show it.
    for (int64_t i = 0; i < browser->numberOfColumns(); ++i)
        browser->cellForColumnAtIndex(i);
    appkit::backgroundPool().waitForDone();
    QCoreApplication::sendPostedEvents();
    const QImage made = browser->placeholderImage();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.pixelColor(made.width() / 2, made.height() / 2), QColor(Qt::darkCyan));
    auto* cell = static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->originalImageView()->image().cacheKey(), made.cacheKey());
}

TEST_F(Browser, ColumnsFollowTheTabsListOnlyWhileThereIsAPhoto) {
    SelectPostProcessListModel lists;
    // The strip follows the list model's row-0 list, which must hold more than eight entries here.
    const size_t effects = lists.currentEffects(0).size();
    ASSERT_GT(effects, 8u);
    EXPECT_EQ(browser->numberOfColumns(), int64_t(effects));
    // Effect columns are 180 wide, and indexes outside the list give no cell.
    EXPECT_EQ(browser->widthForColumnAtIndex(0), 180);
    EXPECT_EQ(browser->cellForColumnAtIndex(int64_t(effects)), nullptr);
    EXPECT_EQ(browser->cellForColumnAtIndex(-1), nullptr);
    // With the owner's photo gone, the strip has no columns, whatever the list holds.
    owner.picture = nullptr;
    EXPECT_EQ(browser->numberOfColumns(), 0);
}

TEST_F(Browser, CellsAreKeptPerEffectAndQueueTheirThumbnailsWithinTheLimit) {
    KXTableView* strip = browser->postProcessesTableView();
    // After the first reload only the columns in view asked for thumbnails, in column order.
    std::vector<PostProcess*> queued;
    // stackEffects holds the queue as variants; right after the first reload, each entry is
    // expected to hold an effect.
    for (const auto& entry : manager().stackEffects())
        queued.push_back(std::get<PostProcess*>(entry));
    SelectPostProcessListModel lists;
    const std::vector<PostProcess*> list = lists.currentEffects(0);
    ASSERT_FALSE(queued.empty());
    EXPECT_LE(queued.size(), manager().maxCountEffects());
    // The queue is a leading run of the list, in column order, and shorter than the list.
    EXPECT_EQ(queued, std::vector<PostProcess*>(list.begin(), list.begin() + ptrdiff_t(queued.size())));
    EXPECT_LT(queued.size(), list.size());
    // The limits are the strip's count of columns in view, plus one.
    const int64_t visible = strip->visibleCellsCount();
    ASSERT_GT(visible, 2);
    // After another reload, both limits equal the visible count plus one, and the queue stays
    // within them.
    browser->reloadEffectsTableView();
    EXPECT_EQ(manager().maxCountEffects(), uint64_t(visible + 1));
    EXPECT_EQ(manager().maxCountPresets(), uint64_t(visible + 1));
    EXPECT_LE(manager().stackEffects().size(), size_t(visible + 1));
    ASSERT_NE(cellAt(0), nullptr);
    EXPECT_EQ(cellAt(0)->postProcess(), list[0]);
    EXPECT_EQ(browser->cellForColumnAtIndex(0), cellAt(0)); // the same cell again
    // The cell is sized to the column width.
    EXPECT_EQ(cellAt(0)->width(), 180);
}

TEST_F(Browser, TabsSwitchWithOneUndoStepAndKeepTheirScrollPositions) {
    KXTableView* strip = browser->postProcessesTableView();
    // Scrolled 540 into the Effects tab; the undo below must bring the tab back to this position.
    strip->setScrollPosition(540, false);
    manager().setGeneratingOn(true); // no worker starts: nothing is queued for the new tab's source
    click(browser->tabButtonFrames());
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(browser->selectedTab(), SelectPostProcessListModel::kTabFrames);
    EXPECT_EQ(browser->tabButtonFrames()->state(), 1);
    EXPECT_EQ(browser->tabButtonEffects()->state(), 0);
    // One switch sends the owner the new tab, tool 0 and a single undo-button check.
    EXPECT_EQ(owner.tabs, std::vector<int32_t>{1});
    EXPECT_EQ(owner.tools, std::vector<int32_t>{0});
    EXPECT_EQ(owner.undoValidations, 1);
    EXPECT_TRUE(manager().isGeneratingOn());
    // The position left behind is stored under the Effects tab's identifier.
    EXPECT_EQ(browser->tabScrollPositions().at("Effects"), 540);
    for (const std::string& name : shownNames()) {
        PostProcess* effect = manager().postProcessWithName(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_TRUE(effect->isFrame()) << name;
    }
    // Frames has no stored position yet, so the strip goes back to 0, reached through the event
    // loop.
    EXPECT_TRUE(runEventLoopUntil([&] { return strip->scrollPosition() == 0; }, 10))
        << strip->scrollPosition();

    // The same tab again changes nothing and registers nothing.
    click(browser->tabButtonFrames());
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(owner.tabs.size(), 1u);

    // One undo restores the tab, its lit button and its stored scroll position.
    undo.undo();
    EXPECT_EQ(browser->selectedTab(), SelectPostProcessListModel::kTabEffects);
    EXPECT_EQ(browser->tabButtonEffects()->state(), 1);
    EXPECT_TRUE(runEventLoopUntil([&] { return strip->scrollPosition() == 540; }, 10))
        << strip->scrollPosition();
    manager().setGeneratingOn(false);
}

TEST_F(Browser, TheFramesTabRemembersTheFrameOnThePhoto) {
    // The owner reports the catalogue's last entry as the frame on the photo.
    owner.frame = manager().postProcesses().back().get();
    click(browser->tabButtonFrames());
    // Opening Frames records that frame's name as the tab's selected item, and cleanSelectedItems
    // forgets it.
    EXPECT_EQ(browser->selectedItemsNames()["Frames"], owner.frame->get_name());
    browser->cleanSelectedItems();
    EXPECT_EQ(browser->selectedItemsNames().count("Frames"), 0u);
}

TEST_F(Browser, TypingInTheSearchFieldFiltersTheStripByName) {
    const int64_t all = browser->numberOfColumns();
    // Typed in uppercase and stored in lowercase. Each shown name contains the text in any case,
    // and the empty-list label stays hidden.
    typeText(browser->searchField(), "SKETCH");
    EXPECT_EQ(browser->filterString(), "sketch");
    const std::vector<std::string> shown = shownNames();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(int64_t(shown.size()), all);
    for (const std::string& name : shown)
        EXPECT_NE(QString::fromStdString(name).toLower().indexOf("sketch"), -1) << name;
    EXPECT_TRUE(browser->infoTableLabel()->isHidden());

    // Text that matches nothing leaves no columns. cleanSelectedItems empties the field and brings
    // every column back.
    typeText(browser->searchField(), "zzz");
    EXPECT_EQ(browser->numberOfColumns(), 0);
    browser->cleanSelectedItems();
    EXPECT_EQ(browser->searchField()->text(), QString());
    EXPECT_EQ(browser->numberOfColumns(), all);
}

TEST_F(Browser, ClearingAnEmptyFilterLeavesTheStripWhereItIs) {
    browser->postProcessesTableView()->setScrollPosition(360, false);
    // An unset filter, an empty filter and clearing an empty search are none of them a change, so
    // after 300 of event processing the strip is still at 360.
    browser->setFilterString(std::nullopt);
    browser->setFilterString(std::string());
    browser->cleanSelectedItems();
    processEventsFor(300);
    EXPECT_EQ(browser->postProcessesTableView()->scrollPosition(), 360);
}

TEST_F(Browser, ACategoryChosenFromTheListNarrowsTheStripAndIsRemembered) {
    SelectPostProcessListModel lists;
    const std::vector<std::string> categories = lists.categories();
    ASSERT_GT(categories.size(), 2u);
    // The popover opens as a child of the window. Row 0 is all effects, followed by one row per
    // category, so rows run from 0 to the category count.
    click(browser->categoriesPopupButton());
    EXPECT_TRUE(browser->categoriesPopupActive());
    KXVQPopoverView* popover = browser->popoverView();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->parentWidget(), browser->window());
    ASSERT_NE(popover->cellAtRow(int(categories.size())), nullptr);
    EXPECT_EQ(popover->cellAtRow(int(categories.size()) + 1), nullptr);
    EXPECT_EQ(popover->cellAtRow(0)->categoryNameTextField()->text().toStdString(),
              SelectPostProcessListModel::allEffectsName());
    EXPECT_TRUE(popover->cellAtRow(0)->checked());
    EXPECT_FALSE(popover->cellAtRow(2)->checked());
    // The list is at least as wide as the button.
    EXPECT_GE(popover->scrollView()->width(), browser->categoriesPopupButton()->width());
    // The list ends 10 points above the button.
    const QPoint buttonTop = browser->categoriesPopupButton()->mapTo(browser->window(), QPoint(0, 0));
    // QRect::bottom is the last row inside the rectangle, so adding 1 gives the line where the
    // list ends.
    EXPECT_EQ(popover->scrollView()->geometry().bottom() + 1, buttonTop.y() - 10);

    // Row 2 is categories[1], because row 0 is all effects; choosing it closes the popover.
    click(popover->tableView(), popover->rowRect(2).center());
    EXPECT_TRUE(runEventLoopUntil([&] { return browser->popoverView() == nullptr; }, 10));
    EXPECT_FALSE(browser->categoriesPopupActive());
    EXPECT_EQ(browser->selectedCategoryIndex(), 2);
    // The button shows the category name after four spaces.
    EXPECT_EQ(browser->categoriesPopupButton()->displayedTitle().toStdString(), "    " + categories[1]);
    for (const std::string& name : shownNames())
        EXPECT_EQ(manager().postProcessWithName(name)->get_categorie(), categories[1]) << name;
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults().stringForKey(
                  "k_Categories_Popover_Selected_Cell_Key"),
              categories[1]);

    // A new browser starts on the remembered category.
    browser.reset();
    // A browser made afresh reads the category back from the defaults and shows only that
    // category's members.
    browser = make();
    EXPECT_EQ(browser->selectedCategoryIndex(), 2);
    EXPECT_EQ(browser->numberOfColumns(), int64_t(lists.processForCategory(categories[1], false).size()));
}

TEST_F(Browser, TheCategoryListClosesOnASecondClick) {
    click(browser->categoriesPopupButton());
    ASSERT_NE(browser->popoverView(), nullptr);
    // A second click on the button closes the open list instead of opening another.
    click(browser->categoriesPopupButton());
    EXPECT_TRUE(runEventLoopUntil([&] { return browser->popoverView() == nullptr; }, 10));
    EXPECT_FALSE(browser->categoriesPopupActive());
}

TEST_F(Browser, EmptyListsExplainThemselves) {
    // No effect is a favourite yet, so the favourites list is empty and says so, and the category
    // button stays disabled while it is empty.
    click(browser->favoritesCheckBox());
    EXPECT_EQ(browser->favoritesCheckBox()->state(), 1);
    EXPECT_EQ(browser->numberOfColumns(), 0);
    EXPECT_FALSE(browser->infoTableLabel()->isHidden());
    EXPECT_EQ(browser->infoTableLabel()->text(), "No favourite effects yet");
    EXPECT_FALSE(browser->categoriesPopupButton()->isEnabled());

    // The Presets tab hides the category button and the favourites box, and resets the category to
    // row 0.
    click(browser->tabButtonPresets());
    EXPECT_TRUE(browser->categoriesPopupButton()->isHidden());
    EXPECT_TRUE(browser->favoritesCheckBox()->isHidden());
    EXPECT_EQ(browser->selectedCategoryIndex(), 0);
    EXPECT_EQ(browser->infoTableLabel()->text().toStdString(),
              "You have no custom users presets. To create new custom preset press \"+Add Preset\" button.");

    // A favourite fills the Effects tab's favourites again.
    click(browser->tabButtonEffects());
    SelectPostProcessListModel lists;
    PostProcess* favourite = lists.currentEffects(0).front();
    favourite->set_fav(true);
    // The box is still on from before; turning it off and on again makes the strip read the new
    // favourite.
    click(browser->favoritesCheckBox());
    click(browser->favoritesCheckBox());
    EXPECT_EQ(shownNames(), std::vector<std::string>{favourite->get_name()});
    EXPECT_TRUE(browser->infoTableLabel()->isHidden());
    EXPECT_TRUE(browser->categoriesPopupButton()->isEnabled());
    // The favourite is cleared so the shared catalogue carries no favourite into later tests.
    favourite->set_fav(false);
}

TEST_F(Browser, PresetCellsAreWiderAndSurviveARename) {
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    auto first = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Morning");
    // The two presets are shown in the order they were added, in 224-wide columns.
    presets.addPreset(first);
    presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Cold Night"));
    click(browser->tabButtonPresets());
    EXPECT_TRUE(browser->infoTableLabel()->isHidden());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Warm Morning", "Cold Night"}));
    EXPECT_EQ(browser->widthForColumnAtIndex(0), 224);
    auto* cell = static_cast<KXTableViewCell*>(browser->cellForColumnAtIndex(0));
    EXPECT_EQ(cell->customPreset(), first);
    EXPECT_EQ(cell->width(), 224);
    EXPECT_EQ(cell->delegate(), browser.get());
    // After the rename, column 0 still gives the same cell object.
    first->setName("Warm Dawn");
    EXPECT_EQ(browser->cellForColumnAtIndex(0), cell);
}

TEST_F(Browser, ShadowsShowWhereTheStripGoesOn) {
    // At the start of the strip only the right shadow shows, since the strip can scroll only to
    // the right.
    EXPECT_EQ(ViewAlpha::alpha(browser->leftShadow()), 0);
    EXPECT_EQ(ViewAlpha::alpha(browser->rightShadow()), 1);
    browser->scrollEffectsRight();
    // After scrolling right, the left shadow fades in and the right one stays, since columns
    // remain further right.
    EXPECT_TRUE(runEventLoopUntil([&] { return ViewAlpha::alpha(browser->leftShadow()) == 1; }, 10));
    EXPECT_GT(browser->postProcessesTableView()->scrollPosition(), 0);
    EXPECT_EQ(ViewAlpha::alpha(browser->rightShadow()), 1);
}

TEST_F(Browser, ThePushedTabIsDrawnLit) {
    const QImage shot = browser->grab().toImage();
    // Both colours are sampled at the same point, 10 across and 4 down inside each tab button, so
    // only the pushed state differs.
    const QColor effects = shot.pixelColor(browser->tabButtonEffects()->geometry().topLeft() + QPoint(10, 4));
    const QColor frames = shot.pixelColor(browser->tabButtonFrames()->geometry().topLeft() + QPoint(10, 4));
    EXPECT_GT(effects.red(), effects.blue() + 40);         // the accent's warm hue
    EXPECT_LT(std::abs(frames.blue() - frames.red()), 12); // neutral grey
}

namespace {

// A press on the strip at the middle of a column.
void clickColumn(SelectPostProcessViewController& browser, int64_t column) {
    KXTableView* strip = browser.postProcessesTableView();
    // With 180-wide columns, column 1 is pressed at x = 4 + 180 + 90 = 274, 90 being half a
    // column, and at y 60.
    click(strip, QPoint(int(4 + column * browser.widthForColumnAtIndex(0) + 90), 60));
}

// A category of the real catalogue with exactly `count` visible members.
std::optional<std::string> categoryOfSize(size_t count) {
    // Returns the first category with exactly that many members, or nullopt; the tests assert on
    // it before use.
    SelectPostProcessListModel lists;
    for (const std::string& category : lists.categories())
        if (lists.processForCategory(category, false).size() == count) return category;
    return std::nullopt;
}

int64_t rowOf(const std::string& category) {
    SelectPostProcessListModel lists;
    const std::vector<std::string> all = lists.categories();
    // One more than the category's position, since row 0 is the whole list. A name that is not
    // listed gives one past the last row.
    return int64_t(std::find(all.begin(), all.end(), category) - all.begin()) + 1;
}

} // namespace

TEST_F(Browser, AClickSelectsAColumnAndASecondClickDeselectsItWithUndo) {
    // Collects the object of each sidebar-state notification.
    std::vector<foundation::Value> sidebar;
    // Registered under this test and removed at the end, so nothing writes to the local vector
    // once the test returns.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, "effectsSidebarStateWasChanged", nullptr,
        [&](const foundation::Notification& n) { sidebar.push_back(n.object); });
    SelectPostProcessListModel lists;
    const std::string second = lists.currentEffects(0)[1]->get_name();
    clickColumn(*browser, 1);
    foundation::MainQueue::passDidEnd();
    // Column 1 carries tag 201, and the owner hears about the effect before the sidebar request.
    ASSERT_NE(browser->selectedCell(), nullptr);
    EXPECT_EQ(browser->selectedCell()->tag(), 201);
    EXPECT_TRUE(browser->selectedCell()->isSelected());
    EXPECT_EQ(browser->currentEffectIndex(), 1);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"effect " + second, "sidebar"}));
    EXPECT_EQ(browser->selectedItemsNames()["Effects"], second);
    EXPECT_EQ(owner.spinnerStops, 1);
    EXPECT_TRUE(browser->previousEffectButton()->isEnabled());

    KXTableViewCell* cell = browser->selectedCell();
    // Clicking the selected column again deselects it, sets tool 0 and posts a single sidebar
    // notification with false.
    clickColumn(*browser, 1);
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(browser->selectedCell(), nullptr);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(browser->currentEffectIndex(), -1);
    EXPECT_EQ(owner.tools.back(), 0);
    ASSERT_EQ(sidebar.size(), 1u);
    EXPECT_EQ(sidebar[0], foundation::Value(false));
    EXPECT_EQ(browser->selectedItemsNames().count("Effects"), 0u);

    owner.calls.clear();
    // The first undo reselects the same cell and tells the owner again; the second undoes the
    // first click.
    undo.undo();
    EXPECT_EQ(browser->selectedCell(), cell);
    EXPECT_EQ(browser->currentEffectIndex(), 1);
    EXPECT_EQ(owner.calls.front(), "effect " + second);
    undo.undo();
    EXPECT_EQ(browser->selectedCell(), nullptr);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(Browser, NextAndPreviousWalkTheListAndUndoEachOther) {
    SelectPostProcessListModel lists;
    const std::vector<PostProcess*> list = lists.currentEffects(0);
    // With nothing selected and the strip at its start, Next and Random are enabled and Previous
    // is not.
    EXPECT_TRUE(browser->nextEffectButton()->isEnabled());
    EXPECT_FALSE(browser->previousEffectButton()->isEnabled());
    EXPECT_TRUE(browser->randomButton()->isEnabled());
    click(browser->nextEffectButton()); // nothing selected, strip at its start: column 0
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(browser->currentEffectIndex(), 0);
    EXPECT_EQ(browser->selectedCell()->postProcess(), list[0]);
    EXPECT_FALSE(browser->previousEffectButton()->isEnabled());
    click(browser->nextEffectButton());
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(browser->selectedCell()->postProcess(), list[1]);
    EXPECT_TRUE(browser->previousEffectButton()->isEnabled());
    EXPECT_EQ(browser->selectedItemsNames()["Effects"], list[1]->get_name());
    click(browser->previousEffectButton());
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(browser->selectedCell()->postProcess(), list[0]);
    undo.undo(); // the previous step's undo is a step forward
    EXPECT_EQ(browser->selectedCell()->postProcess(), list[1]);

    // The last column: Next is disabled and does nothing.
    browser->selectEffectIndex(int64_t(list.size()) - 1, true);
    processEventsFor(300);
    EXPECT_EQ(browser->selectedCell()->postProcess(), list.back());
    EXPECT_FALSE(browser->nextEffectButton()->isEnabled());
    browser->buttonShowNextEffectPreviewClick();
    EXPECT_EQ(browser->currentEffectIndex(), int64_t(list.size()) - 1);

    // Nothing moves while the image view is disabled.
    owner.disabled = true;
    browser->buttonShowPreviousEffectPreviewClick();
    EXPECT_EQ(browser->currentEffectIndex(), int64_t(list.size()) - 1);
}

TEST_F(Browser, RandomPicksTheOtherOfTwoColumnsAndNeedsTwo) {
    const std::optional<std::string> pair = categoryOfSize(2);
    ASSERT_TRUE(pair);
    // A null table with a row selects that category, as if it had been chosen from the list.
    browser->didSelectCellAtIndex(nullptr, rowOf(*pair));
    ASSERT_EQ(browser->numberOfColumns(), 2);
    browser->selectEffectIndex(0, true);
    foundation::MainQueue::passDidEnd();
    // With two columns, the only other column is 1 in every round, and each undo returns to 0.
    for (int round = 0; round < 3; ++round) {
        click(browser->randomButton());
        foundation::MainQueue::passDidEnd();
        EXPECT_EQ(browser->currentEffectIndex(), 1);
        undo.undo();
        EXPECT_EQ(browser->currentEffectIndex(), 0);
    }
    const std::optional<std::string> single = categoryOfSize(1);
    ASSERT_TRUE(single);
    browser->didSelectCellAtIndex(nullptr, rowOf(*single));
    // The undo stack is emptied so the check below sees only what the random click registers.
    undo.removeAllActions();
    EXPECT_FALSE(browser->randomButton()->isEnabled());
    browser->randomButtonClick(); // one column: no other to draw, nothing done
    foundation::MainQueue::passDidEnd();
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(Browser, AClickPastTheLastColumnChangesNothing) {
    const std::optional<std::string> pair = categoryOfSize(2);
    ASSERT_TRUE(pair);
    browser->didSelectCellAtIndex(nullptr, rowOf(*pair));
    // Column 0 is selected first; the stack is then emptied, so any step the later click
    // registered would show up.
    clickColumn(*browser, 0);
    foundation::MainQueue::passDidEnd();
    KXTableViewCell* cell = browser->selectedCell();
    ASSERT_NE(cell, nullptr);
    undo.removeAllActions();
    // Column 3 lies past both columns, so the cell, the index and the undo stack are all left as
    // they were.
    clickColumn(*browser, 3);
    foundation::MainQueue::passDidEnd();
    EXPECT_EQ(browser->selectedCell(), cell);
    EXPECT_EQ(browser->currentEffectIndex(), 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(Browser, SelectingByIndexClearsTheFilter) {
    // Typing "a" sets the filter; selecting by index with false empties it and selects column 0.
    typeText(browser->searchField(), "a");
    ASSERT_EQ(browser->filterString(), "a");
    browser->selectEffectIndex(0, false);
    EXPECT_EQ(browser->filterString(), "");
    EXPECT_EQ(browser->currentEffectIndex(), 0);
}

TEST_F(Browser, TheRememberedItemIsSelectedAgainAfterTheListChanges) {
    const std::optional<std::string> pair = categoryOfSize(2);
    ASSERT_TRUE(pair);
    SelectPostProcessListModel lists;
    // The second member of a two-member category, selected by its place in the whole list.
    PostProcess* chosen = lists.processForCategory(*pair, false)[1];
    const std::vector<PostProcess*> all = lists.currentEffects(0);
    browser->selectEffectIndex(int64_t(std::find(all.begin(), all.end(), chosen) - all.begin()), true);
    owner.calls.clear();
    // Choosing the category re-selects the effect at its new index 1 and tells the owner once. As
    // the last of two columns, it leaves Previous on and Next off.
    browser->didSelectCellAtIndex(nullptr, rowOf(*pair));
    EXPECT_EQ(browser->currentEffectIndex(), 1);
    EXPECT_EQ(browser->selectedCell()->postProcess(), chosen);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"effect " + chosen->get_name()});
    EXPECT_TRUE(browser->previousEffectButton()->isEnabled());
    EXPECT_FALSE(browser->nextEffectButton()->isEnabled());

    // Nothing remembered on the Presets tab: the preview is cleared.
    owner.calls.clear();
    // The Presets tab has nothing remembered, so the owner clears its preview and no column is
    // selected.
    click(browser->tabButtonPresets());
    EXPECT_NE(std::find(owner.calls.begin(), owner.calls.end(), "clear preview"), owner.calls.end());
    EXPECT_EQ(browser->currentEffectIndex(), -1);
}

TEST_F(Browser, TheStripCollapsesToItsBarAndComesBack) {
    // The panel height before collapsing, against which the owner's margins are checked.
    const int panel = browser->bottomContentView()->height();
    click(browser->hidePostProcessesButton());
    EXPECT_TRUE(browser->bottomContentViewHidden());
    EXPECT_EQ(browser->hidePostProcessesButton()->state(), 0);
    EXPECT_EQ(browser->appButtomContentViewHeight(), 0);
    const int strip = browser->postProcessesTableView()->scrollArea()->height();
    // The content view settles at y = strip height + 21 - 15, and the owner's margin becomes the
    // panel height less (strip height + 21).
    EXPECT_TRUE(runEventLoopUntil([&] { return browser->bottomContentView()->y() == strip + 21 - 15; }, 10))
        << browser->bottomContentView()->y();
    ASSERT_FALSE(owner.margins.empty());
    EXPECT_EQ(owner.margins.back(), panel - (strip + 21));
    EXPECT_FALSE(owner.fits.empty());
    // The bar with the tabs stays in view.
    EXPECT_LE(browser->bottomContentView()->y() + browser->tabButtonEffects()->geometry().bottom(),
              browser->height());

    // This action string expands the strip again: the button is back on, y returns to 0, and both
    // the margin and the height are the full panel.
    browser->previewDoubleClickedWithActionString("hide bottom menu");
    EXPECT_FALSE(browser->bottomContentViewHidden());
    EXPECT_EQ(browser->hidePostProcessesButton()->state(), 1);
    EXPECT_TRUE(runEventLoopUntil([&] { return browser->bottomContentView()->y() == 0; }, 10))
        << browser->bottomContentView()->y();
    EXPECT_EQ(owner.margins.back(), panel);
    EXPECT_EQ(browser->appButtomContentViewHeight(), panel);
}

TEST_F(Browser, AClickOnThePreviewSetsTheSelectedEffectsCentre) {
    // The photo is 64 x 48, shown in a 128 x 96 preview: two points per pixel.
    browser->previewClickedAtPoint(QPointF(32, 72), QRectF(0, 0, 128, 96));
    EXPECT_TRUE(owner.calls.empty()); // nothing selected: no spinner left turning
    // Column 0 is selected so that the click has an effect to move.
    browser->selectEffectIndex(0, false);
    PostProcess* effect = browser->selectedCell()->postProcess();
    owner.calls.clear();
    browser->previewClickedAtPoint(QPointF(32, 72), QRectF(0, 0, 128, 96));
    // The owner starts the spinner and then hears that the sliders changed.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"spinner", "sliders"}));
    // x is 32 / 128 = 0.25. y is also 0.25 rather than 72 / 96 = 0.75, which fits a y counted from
    // the preview's bottom: (96 - 72) / 96.
    EXPECT_DOUBLE_EQ(effect->effectCenter().x, 0.25);
    EXPECT_DOUBLE_EQ(effect->effectCenter().y, 0.25);
}
