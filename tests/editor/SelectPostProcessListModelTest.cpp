/*
 * Tests the browser's list model against the shared post-process catalogue: the plain and numeric
 * name orders, the case-insensitive name filter, the split into Effects, Frames and Presets tabs,
 * category lists and favourites, and the category row kept in the user defaults. The fixture
 * points the config and data directories at a fresh temporary directory for every test. The
 * catalogue, its hidden flags and its favourite marks live in shared managers, so the tests here
 * that mark a favourite clear it again before they end. Lists are read back through the model and
 * compared by name or by pointer.
 */
#include "editor/browser/SelectPostProcessListModel.h"

#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "engine/SortHidePostProcessSupportManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// The model is a member, so it is built with the fixture, before SetUp sets the two directory
// variables.
class ListModel : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both directories sit under this fixture's own temporary directory, so each test gets
        // directories of its own.
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
    }
    // Maps a list to its names in the same order, so lists compare as strings and failures print
    // readable names.
    static std::vector<std::string> names(const std::vector<PostProcess*>& list) {
        std::vector<std::string> out;
        for (PostProcess* effect : list)
            out.push_back(effect->get_name());
        return out;
    }
    // Returns the first catalogue entry whose frame flag matches, or nullptr when there is none.
    // The search follows the manager's own order, not a tab's sorted order.
    static PostProcess* catalogueEffect(bool frame) {
        for (const auto& e : PostProcessesManager::sharedPostProcessesManager().postProcesses())
            if (e->isFrame() == frame) return e.get();
        return nullptr;
    }
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    SelectPostProcessListModel model;
};

} // namespace

// The expected results are exactly -1, 0 or 1. Plain order compares character by character: in
// "Sketch 2" vs "Sketch 10" the '2' beats the '1', giving 1, while numeric order compares 2 with
// 10 and gives -1. "Sketch 02" and "Sketch 2" are equal numerically but not plainly. "B" before
// "a" shows both orders are case-sensitive with uppercase first, and "Film" before "Film 1" shows
// a prefix comes first.
TEST(ListModelCompare, PlainAndNumericOrders) {
    struct Case {
        const char* a;
        const char* b;
        int plain;
        int numeric;
    };
    const Case cases[] = {
        {"Sketch 2", "Sketch 10", 1, -1},
        {"Sketch 02", "Sketch 2", -1, 0},
        {"abc", "abd", -1, -1},
        {"B", "a", -1, -1},
        {"x9y", "x10", 1, -1},
        {"same", "same", 0, 0},
        {"Film", "Film 1", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectPostProcessListModel::plainCompare(c.a, c.b), c.plain) << c.a << " vs " << c.b;
        EXPECT_EQ(SelectPostProcessListModel::numericCompare(c.a, c.b), c.numeric) << c.a << " vs " << c.b;
    }
}

// A true return means the filter changed. The filter is stored lowercased, and a name passes when
// it contains the filter in any case; the empty name passes as well. Setting the same filter again
// returns false, and clearing it with nullopt lets every name through.
TEST_F(ListModel, NameFilterIsACaseInsensitiveSubstring) {
    EXPECT_TRUE(model.setFilterString(std::string("SkE")));
    EXPECT_EQ(model.filterString(), "ske");
    EXPECT_TRUE(model.visibleFilteredName("Pencil SKETCH"));
    EXPECT_TRUE(model.visibleFilteredName(""));
    EXPECT_FALSE(model.visibleFilteredName("sk")); // shorter than the filter
    EXPECT_FALSE(model.visibleFilteredName("Halftone"));
    EXPECT_FALSE(model.setFilterString(std::string("ske"))); // already this filter
    EXPECT_TRUE(model.setFilterString(std::nullopt));
    EXPECT_TRUE(model.visibleFilteredName("Halftone"));
}

TEST_F(ListModel, TabsSplitTheCatalogueIntoEffectsAndFramesSortedByName) {
    // The Effects tab is the starting tab. Each tab is asked with the same arguments, so the two
    // lists differ only by tab.
    const std::vector<PostProcess*> effects = model.postProcessesFavorite(false, true);
    model.setSelectedTab(SelectPostProcessListModel::kTabFrames);
    const std::vector<PostProcess*> frames = model.postProcessesFavorite(false, true);
    ASSERT_FALSE(effects.empty());
    for (PostProcess* e : effects)
        EXPECT_FALSE(e->isFrame()) << e->get_name();
    for (PostProcess* e : frames)
        EXPECT_TRUE(e->isFrame()) << e->get_name();
    const auto sorted = [](const std::vector<std::string>& n) {
        return std::is_sorted(n.begin(), n.end(), [](const std::string& a, const std::string& b) {
            return SelectPostProcessListModel::plainCompare(a, b) < 0;
        });
    };
    // Both lists follow plain order, and their sizes add up to the number of catalogue entries not
    // marked hidden.
    EXPECT_TRUE(sorted(names(effects)));
    EXPECT_TRUE(sorted(names(frames)));
    size_t visibleCount = 0;
    for (const auto& e : PostProcessesManager::sharedPostProcessesManager().postProcesses())
        if (!e->isHidden()) ++visibleCount;
    EXPECT_EQ(effects.size() + frames.size(), visibleCount);
}

TEST_F(ListModel, HiddenEffectsNeverAppearAndFavouritesNarrowTheList) {
    // The hidden effect is the catalogue's first non-frame, and the favourite is the last entry of
    // the sorted Effects list. The assertion keeps them apart, so hiding one cannot also remove
    // the favourite.
    PostProcess* hidden = catalogueEffect(false);
    PostProcess* favourite = model.postProcessesFavorite(false, true).back();
    ASSERT_NE(hidden, favourite);
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setHidden(
        true, hidden->get_name());
    favourite->set_fav(true);
    // With favourites off, the hidden effect is absent. With favourites on, the list is exactly
    // the one marked favourite, which counts on no other catalogue entry being a favourite at this
    // point.
    const std::vector<std::string> all = names(model.postProcessesFavorite(false, false));
    EXPECT_EQ(std::count(all.begin(), all.end(), hidden->get_name()), 0);
    EXPECT_EQ(names(model.postProcessesFavorite(true, true)),
              std::vector<std::string>{favourite->get_name()});
    const std::vector<std::string> category = names(model.processForCategory(hidden->get_categorie(), false));
    EXPECT_EQ(std::count(category.begin(), category.end(), hidden->get_name()), 0);
    // Cleared so the shared catalogue carries no favourite into later tests.
    favourite->set_fav(false);
}

TEST_F(ListModel, CategoriesAreDistinctAndEachListsItsOwnMembers) {
    // Categories must be distinct and more than one. Every category must be non-empty, and all its
    // members must belong to that category with none of them a frame.
    const std::vector<std::string> categories = model.categories();
    ASSERT_GT(categories.size(), 1u);
    EXPECT_EQ(std::set<std::string>(categories.begin(), categories.end()).size(), categories.size());
    size_t total = 0;
    for (const std::string& category : categories) {
        const std::vector<PostProcess*> members = model.processForCategory(category, false);
        EXPECT_FALSE(members.empty()) << category;
        for (PostProcess* e : members) {
            EXPECT_EQ(e->get_categorie(), category);
            EXPECT_FALSE(e->isFrame());
        }
        total += members.size();
    }
    // The category sizes add up to the size of the whole Effects list, the list asked for with
    // category nullopt.
    EXPECT_EQ(total, model.processForCategory(std::nullopt, false).size());
    model.setSelectedTab(SelectPostProcessListModel::kTabPresets);
    // The Presets tab lists no categories.
    EXPECT_TRUE(model.categories().empty());
}

TEST_F(ListModel, AFilterNarrowsCategoryListsAfterTheCachesAreDropped) {
    // Row 0 is the whole Effects list. It is read before the filter is set, so a list kept from
    // this call must not be what comes back once the filter changes.
    const size_t before = model.currentEffects(0).size();
    const std::string name = model.currentEffects(0).front()->get_name();
    // Filtering by the first effect's full name keeps that effect and drops at least one other.
    ASSERT_TRUE(model.setFilterString(name));
    const std::vector<std::string> filtered = names(model.currentEffects(0));
    EXPECT_LT(filtered.size(), before);
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), name), filtered.end());
}

TEST_F(ListModel, RememberedCategoryComesBackFromTheDefaults) {
    const std::vector<std::string> categories = model.categories();
    ASSERT_GT(categories.size(), 2u);
    // Row 0 stands for the whole list, so row 2 is categories[1], and the defaults store that
    // name, not the row number.
    model.rememberCategoryRow(2);
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults().stringForKey(
                  "k_Categories_Popover_Selected_Cell_Key"),
              categories[1]);
    SelectPostProcessListModel fresh;
    // A model built afterwards finds the stored name among its categories and gives row 2 back.
    EXPECT_EQ(fresh.rememberedCategoryRow(), 2);
    // The Frames tab falls back to the Effects tab's key; a name it does not list is row 0.
    fresh.setSelectedTab(SelectPostProcessListModel::kTabFrames);
    EXPECT_EQ(fresh.rememberedCategoryRow(), 0);
    // On the Frames tab, row 0 is remembered under the frames key as the all-frames name.
    fresh.rememberCategoryRow(0);
    EXPECT_EQ(foundation::UserDefaults::standardUserDefaults().stringForKey(
                  "kCategoriesPopoverSelectedCellFramesKey"),
              SelectPostProcessListModel::allFramesName());
    // A stored name that the list no longer holds falls back to row 0.
    foundation::UserDefaults::standardUserDefaults().setObject(
        foundation::Value(std::string("No Such Category")), "k_Categories_Popover_Selected_Cell_Key");
    fresh.setSelectedTab(SelectPostProcessListModel::kTabEffects);
    EXPECT_EQ(fresh.rememberedCategoryRow(), 0);
    fresh.setSelectedTab(SelectPostProcessListModel::kTabPresets);
    // The Presets tab has no category row and answers 0.
    EXPECT_EQ(fresh.rememberedCategoryRow(), 0);
}

TEST_F(ListModel, PresetsPassTheFilterInStoreOrder) {
    // Presets are listed in the order they were added, not sorted; "cold night" sitting between
    // the two "Warm" presets shows this.
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Morning"));
    presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "cold night"));
    presets.addPreset(std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Warm Evening"));
    std::vector<std::string> listed;
    for (const auto& p : model.filteredPresets())
        listed.push_back(p->name());
    EXPECT_EQ(listed, (std::vector<std::string>{"Warm Morning", "cold night", "Warm Evening"}));
    // The uppercase filter is lowercased and matched in any case, so both "Warm" presets pass and
    // keep their order.
    model.setFilterString(std::string("WARM"));
    listed.clear();
    for (const auto& p : model.filteredPresets())
        listed.push_back(p->name());
    EXPECT_EQ(listed, (std::vector<std::string>{"Warm Morning", "Warm Evening"}));
}

TEST(ListModelTabs, IdentifiersByNumber) {
    // Tab numbers 0 to 2 name the three tabs; 3 is out of range and gives nullopt.
    EXPECT_EQ(SelectPostProcessListModel::tabIdentifier(0), "Effects");
    EXPECT_EQ(SelectPostProcessListModel::tabIdentifier(1), "Frames");
    EXPECT_EQ(SelectPostProcessListModel::tabIdentifier(2), "Presets");
    EXPECT_EQ(SelectPostProcessListModel::tabIdentifier(3), std::nullopt);
}

TEST_F(ListModel, EachCategoryListKeepsOneOrderFromItsFirstRequest) {
    // Category lists follow numeric order, unlike the plain order checked for the tab lists above.
    const auto byValue = [](const std::vector<std::string>& n) {
        return std::is_sorted(n.begin(), n.end(), [](const std::string& a, const std::string& b) {
            return SelectPostProcessListModel::numericCompare(a, b) < 0;
        });
    };
    for (int32_t tab : {SelectPostProcessListModel::kTabEffects, SelectPostProcessListModel::kTabFrames}) {
        model.setSelectedTab(tab);
        // nullopt stands for the whole tab list and is checked along with each category.
        std::vector<std::optional<std::string>> categories{std::nullopt};
        for (const std::string& c : model.categories())
            categories.emplace_back(c);
        for (const auto& category : categories) {
            const std::vector<std::string> first = names(model.processForCategory(category, false));
            EXPECT_TRUE(byValue(first)) << category.value_or("all");
            // A second request must return the same order as the first.
            EXPECT_EQ(names(model.processForCategory(category, false)), first) << category.value_or("all");
        }
    }
}

TEST_F(ListModel, FavouritesKeepTheTabsKind) {
    PostProcess* effect = catalogueEffect(false);
    // On the Effects tab, a favourite appears exactly once in its category's favourites list.
    effect->set_fav(true);
    const std::vector<PostProcess*> onEffects = model.processForCategory(effect->get_categorie(), true);
    EXPECT_EQ(std::count(onEffects.begin(), onEffects.end(), effect), 1);
    // The Frames tab lists frames only, favourites or not, even asked by an effect's category.
    model.setSelectedTab(SelectPostProcessListModel::kTabFrames);
    model.dropCategoryCaches(); // as the browser does on every tab switch
    // Whether favourites are on or off, an effect's category asked on Frames yields only frames.
    for (bool favorites : {true, false})
        for (PostProcess* e : model.processForCategory(effect->get_categorie(), favorites))
            EXPECT_TRUE(e->isFrame()) << e->get_name();
    // The favourite mark is removed again, because the catalogue is shared with every later test.
    effect->set_fav(false);
}

TEST_F(ListModel, CategoryRowsPastEitherEndAreTheWholeList) {
    const std::vector<std::string> categories = model.categories();
    // Valid category rows run from 1 to the number of categories. Rows -1, 0, one past the end and
    // 1000 all give no category, the all-effects name and the whole list.
    for (int64_t row : {int64_t(-1), int64_t(0), int64_t(categories.size() + 1), int64_t(1000)}) {
        EXPECT_EQ(model.categoryForRow(row), std::nullopt) << row;
        EXPECT_EQ(model.categoryNameForRow(row), SelectPostProcessListModel::allEffectsName()) << row;
        EXPECT_EQ(model.currentEffects(row).size(), model.currentEffects(0).size()) << row;
    }
    // The last valid row equals the category count, since row 1 is categories[0].
    EXPECT_EQ(model.categoryForRow(int64_t(categories.size())), categories.back());
}

TEST_F(ListModel, AnUnsetAndAnEmptyFilterAreTheSame) {
    // A true return means the filter changed. nullopt and the empty string are both no filter, so
    // neither changes a fresh model or undoes the other, while clearing "ink" with the empty
    // string does.
    EXPECT_FALSE(model.setFilterString(std::nullopt));
    EXPECT_FALSE(model.setFilterString(std::string()));
    ASSERT_TRUE(model.setFilterString(std::string("ink")));
    EXPECT_TRUE(model.setFilterString(std::string()));
    EXPECT_FALSE(model.setFilterString(std::nullopt));
}
