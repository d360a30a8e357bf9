/*
 * Works out what the browser strip lists, from the shared effects catalogue and the custom presets
 * manager. Items are filtered by the tab's kind, the hidden flag, the favourites switch and a
 * lower-cased name filter. Results are cached: category names per tab, effect lists per category
 * name (kept apart with and without favourites), and the filtered presets. Only setFilterString
 * and the drop methods empty these caches, so callers must drop them when the catalogue,
 * favourites or presets change. The chosen category is stored by name in user defaults, and list
 * row 0 always stands for the whole tab.
 */
#include "editor/browser/SelectPostProcessListModel.h"

#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "engine/PostProcess.h"
#include "engine/PostProcessesManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/KXSLocalization.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <set>

namespace {

// User-defaults keys holding the remembered category name for the Effects and the Frames tab.
const char* const kEffectsCategoryKey = "k_Categories_Popover_Selected_Cell_Key";
const char* const kFramesCategoryKey = "kCategoriesPopoverSelectedCellFramesKey";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Only ASCII digits count, so digits of other scripts compare as ordinary characters.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Each name is fetched once into a pair instead of once per comparison. stable_sort keeps
// catalogue order among equal names.
void sortByName(std::vector<PostProcess*>& list, int (*compare)(const std::string&, const std::string&)) {
    std::vector<std::pair<std::string, PostProcess*>> named;
    named.reserve(list.size());
    for (PostProcess* effect : list)
        named.emplace_back(effect->get_name(), effect);
    std::stable_sort(named.begin(), named.end(),
                     [compare](const auto& a, const auto& b) { return compare(a.first, b.first) < 0; });
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = named[i].second;
}

} // namespace

std::optional<std::string> SelectPostProcessListModel::tabIdentifier(int32_t tab) {
    switch (tab) {
    case kTabEffects:
        return "Effects";
    case kTabFrames:
        return "Frames";
    case kTabPresets:
        return "Presets";
    default:
        return std::nullopt;
    }
}

std::string SelectPostProcessListModel::allEffectsName() {
    return services::KXSLocalization::localizedStringForKey("All Effects", "");
}
std::string SelectPostProcessListModel::allFramesName() {
    return services::KXSLocalization::localizedStringForKey("All Frames", "");
}
std::string SelectPostProcessListModel::allEffectsAndFramesName() {
    return services::KXSLocalization::localizedStringForKey("All Effects and Frames", "");
}

int SelectPostProcessListModel::plainCompare(const std::string& a, const std::string& b) {
    // A case-sensitive QString compare orders by UTF-16 code units; the result is reduced to -1, 0
    // or 1.
    const int c = qs(a).compare(qs(b), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Walks both strings in step. Where both have a digit, it compares the whole digit runs as
// numbers. Example: "Effect 2" against "Effect 10" meets the runs "2" and "10"; lengths 1 and 2
// give -1. "a007" against "a7": after the zeros are stripped the runs are equal, both strings end,
// and the result is 0.
int SelectPostProcessListModel::numericCompare(const std::string& a, const std::string& b) {
    const QString x = qs(a), y = qs(b);
    qsizetype i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            qsizetype ie = i, je = j;
            while (ie < x.size() && isDigit(x[ie]))
                ++ie;
            while (je < y.size() && isDigit(y[je]))
                ++je;
            // Compare the runs by value: leading zeros do not count, a longer run is larger.
            qsizetype is = i, js = j;
            // Leading zeros are skipped, but one digit always stays, so "000" compares as "0".
            while (is + 1 < ie && x[is] == u'0')
                ++is;
            while (js + 1 < je && y[js] == u'0')
                ++js;
            // With the zeros gone, a longer run is a larger number. Runs of equal length compare
            // character by character, which matches their numeric order.
            if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
            const int c = QStringView(x).mid(is, ie - is).compare(QStringView(y).mid(js, je - js));
            if (c != 0) return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // A string that is a prefix of the other sorts first.
    if (i < x.size()) return 1;
    if (j < y.size()) return -1;
    return 0;
}

bool SelectPostProcessListModel::visibleFilteredName(const std::string& name) const {
    // An empty name or an empty filter lets every item through.
    if (name.empty() || _filterString.empty()) return true;
    const QString n = qs(name), f = qs(_filterString);
    // A name shorter than the filter cannot contain it. The filter is already lower-case (see
    // setFilterString), so only the name is lowered here.
    if (n.size() < f.size()) return false;
    return n.toLower().contains(f);
}

bool SelectPostProcessListModel::setFilterString(const std::optional<std::string>& text) {
    const std::string given = text.value_or(std::string());
    if (given == _filterString) return false;
    _filteredPresets.reset();
    dropCategoryLists();
    // Stored lower-cased, so visibleFilteredName can compare it with a lowered name.
    _filterString = qs(given).toLower().toStdString();
    dropCategoryCaches();
    return true;
}

std::vector<PostProcess*> SelectPostProcessListModel::postProcessesFavorite(bool favorites,
                                                                            bool filtered) const {
    std::vector<PostProcess*> list;
    // On the Presets tab neither kind check applies, so effects and frames both pass.
    for (const auto& owned : PostProcessesManager::sharedPostProcessesManager().postProcesses()) {
        PostProcess* effect = owned.get();
        if (_selectedTab == kTabEffects && effect->isFrame()) continue;
        if (_selectedTab == kTabFrames && !effect->isFrame()) continue;
        if (favorites && !effect->favorite()) continue;
        if (effect->isHidden()) continue;
        if (filtered && !visibleFilteredName(effect->get_name())) continue;
        list.push_back(effect);
    }
    sortByName(list, &plainCompare);
    return list;
}

std::vector<PostProcess*>
SelectPostProcessListModel::processForCategory(const std::optional<std::string>& category, bool favorites) {
    // An unset category takes the tab's "all" name, so it shares that name's cache entry. On
    // Presets it stays unset and the cache key is the empty string.
    std::optional<std::string> name = category;
    if (!name) {
        if (_selectedTab == kTabEffects) name = allEffectsName();
        if (_selectedTab == kTabFrames) name = allFramesName();
    }
    // Two maps, so turning favourites on or off never returns the list cached for the other state.
    auto& cache = favorites ? _processesOnCategoriesFavorite : _processesOnCategories;
    const std::string key = name.value_or(std::string());
    // Sorted once, by value of digit runs, when built: the columns keep one order from the first
    // request on ("Effect 2" before "Effect 10").
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    std::vector<PostProcess*> list;
    // Any of the three "all" names takes the tab's whole filtered list. That list is re-sorted
    // below with numericCompare.
    if (name &&
        (*name == allEffectsName() || *name == allFramesName() || *name == allEffectsAndFramesName())) {
        list = postProcessesFavorite(favorites, true);
    } else {
        for (const auto& owned : PostProcessesManager::sharedPostProcessesManager().postProcesses()) {
            PostProcess* effect = owned.get();
            // The tab's kind holds with favourites too, so a shared category name cannot mix them.
            if (_selectedTab == kTabEffects && effect->isFrame()) continue;
            if (_selectedTab == kTabFrames && !effect->isFrame()) continue;
            // With no name, as on Presets, nothing matches and the list stays empty.
            if (!name || effect->get_categorie() != *name) continue;
            if (effect->isHidden()) continue;
            if (favorites && !effect->favorite()) continue;
            if (!visibleFilteredName(effect->get_name())) continue;
            list.push_back(effect);
        }
    }
    sortByName(list, &numericCompare);
    // The cache keeps its own copy; the caller gets the list by value.
    cache[key] = list;
    return list;
}

std::vector<std::string> SelectPostProcessListModel::categories() {
    if (_selectedTab != kTabEffects && _selectedTab != kTabFrames) return {};
    auto& cached = _selectedTab == kTabFrames ? _framesCategories : _categories;
    if (cached) return *cached;
    std::set<std::string> distinct;
    // Categories come from the filtered list that respects favourites, so a category whose items
    // are all hidden by the filter or by favourites is not offered.
    for (PostProcess* effect : postProcessesFavorite(_favoritesOnly, true))
        distinct.insert(effect->get_categorie());
    std::vector<std::string> list(distinct.begin(), distinct.end());
    // The collator uses the current locale. Numeric mode is off, so "10" sorts before "2" here,
    // unlike the items in the strip.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(list.begin(), list.end(), [&](const std::string& a, const std::string& b) {
        return collator.compare(qs(a), qs(b)) < 0;
    });
    // An empty list is rebuilt next time: the catalogue may not be loaded yet.
    if (!list.empty()) cached = list;
    return list;
}

const std::vector<std::shared_ptr<CustomPreset>>& SelectPostProcessListModel::filteredPresets() {
    if (!_filteredPresets) {
        std::vector<std::shared_ptr<CustomPreset>> list;
        for (const auto& preset : CustomPresetsManager::sharedCustomPresetsManager().presets())
            if (preset && visibleFilteredName(preset->name())) list.push_back(preset);
        _filteredPresets = std::move(list);
    }
    return *_filteredPresets;
}

int64_t SelectPostProcessListModel::rememberedCategoryRow() {
    if (_selectedTab == kTabPresets) return 0;
    auto& defaults = foundation::UserDefaults::standardUserDefaults();
    std::optional<std::string> remembered;
    // The Frames tab falls back to the Effects key when nothing is stored under its own.
    if (_selectedTab == kTabFrames) remembered = defaults.stringForKey(kFramesCategoryKey);
    if (!remembered) remembered = defaults.stringForKey(kEffectsCategoryKey);
    if (!remembered) return 0;
    const std::vector<std::string> list = categories();
    const auto found = std::find(list.begin(), list.end(), *remembered);
    // The row is index + 1 because row 0 is the "all" entry. Example: with the list {"Art",
    // "Vintage"}, a remembered "Vintage" gives 2. A name not in the current list, such as one
    // filtered away, gives 0.
    return found == list.end() ? 0 : int64_t(found - list.begin()) + 1;
}

std::string SelectPostProcessListModel::categoryNameForRow(int64_t row) {
    const std::vector<std::string> list = categories();
    // Rows 1 to size map to list[row - 1]. Row 0, a negative row or a row past the end gives the
    // tab's "all" name.
    if (row > 0 && size_t(row) <= list.size()) return list[size_t(row - 1)];
    return _selectedTab == kTabFrames ? allFramesName() : allEffectsName();
}

std::optional<std::string> SelectPostProcessListModel::categoryForRow(int64_t row) {
    const std::vector<std::string> list = categories();
    if (row > 0 && size_t(row) <= list.size()) return list[size_t(row - 1)];
    return std::nullopt;
}

void SelectPostProcessListModel::rememberCategoryRow(int64_t row) {
    if (_selectedTab != kTabEffects && _selectedTab != kTabFrames) return;
    // The name is stored rather than the row, so the choice survives the list changing size or
    // order.
    foundation::UserDefaults::standardUserDefaults().setObject(
        foundation::Value(categoryNameForRow(row)),
        _selectedTab == kTabFrames ? kFramesCategoryKey : kEffectsCategoryKey);
}

std::vector<PostProcess*> SelectPostProcessListModel::currentEffects(int64_t categoryRow) {
    if (_selectedTab == kTabPresets) return {};
    // categoryForRow returns unset for row 0, and processForCategory turns that into the tab's
    // whole list.
    return processForCategory(categoryForRow(categoryRow), _favoritesOnly);
}

void SelectPostProcessListModel::dropCategoryCaches() {
    _processesOnCategories.clear();
    _processesOnCategoriesFavorite.clear();
}

void SelectPostProcessListModel::dropCategoryLists() {
    _categories.reset();
    _framesCategories.reset();
}
