/*
 * Tests the list cell that shows either an effect or a custom preset. They cover the star toggling
 * the favourite, the busy indicator until a preview exists, renaming through the edit button, and
 * delete and share reaching the delegate. They also cover where the content goes when the cell
 * draws into a list with a disclosure column. The fixture points the data and configuration
 * directories into a temporary directory and holds an EmptySharedPresets, so the shared preset
 * manager is used under those settings.
 */
#include "editor/browser/KXFilterTableViewCell.h"

#include "controls/ImageAdditional.h"
#include "controls/KXButton.h"
#include "editor/browser/KXTableViewCell.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "support/EmptySharedPresets.h"
#include "support/ScopedEnvironment.h"
#include "support/StubEffects.h"
#include "support/TemporaryDirectory.h"
#include "support/UiApplication.h"

#include <QLineEdit>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// Records each delegate call as a word plus the preset's name, in the order the cell makes them.
struct FilterCellRecorder : KXFilterTableViewCellDelegate {
    std::vector<std::string> calls;
    void deletePreset(KXFilterTableViewCell*, std::shared_ptr<CustomPreset> p) override {
        calls.push_back("delete " + p->name());
    }
    void sharePresetButtonClickWithPreset(KXFilterTableViewCell*, std::shared_ptr<CustomPreset> p) override {
        calls.push_back("share " + p->name());
    }
};

class FilterCell : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application object must exist before any widget is built.
        uiApplication();
        environment.set("OPALENE_DATA_DIR", dir.file("data"));
        environment.set("OPALENE_CONFIG_DIR", dir.file("config"));
    }
    // Members are destroyed in reverse order: emptyPresets first, then the environment is
    // restored, then the directory goes.
    TemporaryDirectory dir;
    ScopedEnvironment environment;
    EmptySharedPresets emptyPresets;
};

} // namespace

TEST_F(FilterCell, TheStarTogglesTheEffectsFavourite) {
    StubPixelEffect effect;
    std::unique_ptr<KXFilterTableViewCell> cell(KXFilterTableViewCell::initTextCellWithPostProcess(&effect));
    EXPECT_EQ(cell->effectNameTextField()->text(), QString::fromStdString(effect.get_name()));
    // Compares against the starting value rather than a fixed one, so the stub's default favourite
    // does not matter.
    const bool before = effect.favorite();
    cell->favoritesButtonClick();
    EXPECT_NE(effect.favorite(), before);
    cell->favoritesButtonClick();
    EXPECT_EQ(effect.favorite(), before);
}

TEST_F(FilterCell, TheBusyIndicatorShowsUntilAThumbnailExists) {
    StubPixelEffect effect;
    std::unique_ptr<KXFilterTableViewCell> cell(KXFilterTableViewCell::initTextCellWithPostProcess(&effect));
    EXPECT_FALSE(cell->progressIndicator()->isHidden());
    QImage red(40, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // Setting the preview on the effect reaches the cell at once, with no event loop run, and
    // hides the indicator.
    effect.setPreviewImage(ImageAdditional::fromQImage(red));
    EXPECT_TRUE(cell->progressIndicator()->isHidden());
    EXPECT_FALSE(cell->previewImageView()->image().isNull());
}

TEST_F(FilterCell, RenamingTakesOnlyAFreeNonEmptyName) {
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    auto taken = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Taken");
    auto mine = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Mine");
    presets.addPreset(taken);
    presets.addPreset(mine);
    std::unique_ptr<KXFilterTableViewCell> cell(KXFilterTableViewCell::initTextCellWithCustomPreset(mine));
    cell->editButtonClick();
    EXPECT_FALSE(cell->effectNameTextField()->isReadOnly());
    EXPECT_EQ(cell->editButton()->title(), "Ok");
    // "Taken" belongs to another preset, so the second click refuses it: the name and field
    // revert, the field turns read-only and the button reads "Edit" again.
    cell->effectNameTextField()->setText("Taken");
    cell->editButtonClick();
    EXPECT_EQ(mine->name(), "Mine");
    EXPECT_EQ(cell->effectNameTextField()->text(), "Mine");
    EXPECT_TRUE(cell->effectNameTextField()->isReadOnly());
    EXPECT_EQ(cell->editButton()->title(), "Edit");
    cell->editButtonClick();
    cell->effectNameTextField()->setText("Golden Hour");
    cell->editButtonClick();
    EXPECT_EQ(mine->name(), "Golden Hour");
}

// A name the presets file could not be read back with is refused, and the field says why.
TEST_F(FilterCell, ANameTheEngineCannotStoreIsRefusedWithItsReason) {
    auto& presets = CustomPresetsManager::sharedCustomPresetsManager();
    auto mine = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Mine");
    presets.addPreset(mine);
    std::unique_ptr<KXFilterTableViewCell> cell(KXFilterTableViewCell::initTextCellWithCustomPreset(mine));
    cell->editButtonClick();
    // A 4097-character name is refused, and the tooltip gives the reason; a later successful
    // rename clears it.
    cell->effectNameTextField()->setText(QString(4097, 'n'));
    cell->editButtonClick();
    EXPECT_EQ(mine->name(), "Mine");
    EXPECT_EQ(cell->effectNameTextField()->text(), "Mine");
    EXPECT_TRUE(cell->effectNameTextField()->isReadOnly());
    EXPECT_TRUE(cell->effectNameTextField()->toolTip().contains("too long"))
        << cell->effectNameTextField()->toolTip().toStdString();
    cell->editButtonClick();
    cell->effectNameTextField()->setText("Golden Hour");
    cell->editButtonClick();
    EXPECT_EQ(mine->name(), "Golden Hour");
    EXPECT_TRUE(cell->effectNameTextField()->toolTip().isEmpty());
}

TEST_F(FilterCell, DeleteAndShareReachTheDelegateWithThePreset) {
    auto preset = std::make_shared<CustomPreset>(std::vector<EffectRecord>{}, "Dusk");
    std::unique_ptr<KXFilterTableViewCell> cell(KXFilterTableViewCell::initTextCellWithCustomPreset(preset));
    FilterCellRecorder recorder;
    cell->setDelegate(&recorder);
    cell->shareButtonClick();
    cell->deleteButtonClick();
    // Once deleted, the cell holds no preset, so this click reaches the delegate no more.
    cell->deleteButtonClick(); // the preset is forgotten: nothing more
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"share Dusk", "delete Dusk"}));
    EXPECT_EQ(cell->customPreset(), nullptr);
}

TEST_F(FilterCell, InAListWithADisclosureColumnTheContentStartsFurtherLeftAndCoversWhatLiesThere) {
    StubPixelEffect effect;
    std::unique_ptr<KXFilterTableViewCell> cell(KXFilterTableViewCell::initTextCellWithPostProcess(&effect));
    QWidget list;
    list.resize(400, 300);
    auto* underneath = new QWidget(&list);
    underneath->setGeometry(20, 110, 50, 20);
    auto* elsewhere = new QWidget(&list);
    elsewhere->setGeometry(20, 250, 50, 20);
    list.show();
    // Frame x 40 and width 220 end at 260; the content view starts at 8 and is 252 wide, ending at
    // the same edge. A widget within rows 100 to 164 is hidden, and one at row 250 is not.
    cell->drawWithFrame(QRect(40, 100, 220, 64), &list, true);
    EXPECT_EQ(cell->contentView()->parentWidget(), &list);
    EXPECT_EQ(cell->contentView()->geometry(), QRect(8, 100, 252, 64));
    EXPECT_TRUE(underneath->isHidden());
    EXPECT_FALSE(elsewhere->isHidden());
}
