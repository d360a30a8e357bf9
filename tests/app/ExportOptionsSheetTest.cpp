// Save As's options sheet on its own: over a host, asked only for the types with options, laid out
// between its title and its buttons, answered once.
#include "app/ExportOptionsSheet.h"
#include "app/KXExportOptionsView.h"

#include "controls/KXJRVSlider.h"
#include "controls/VQDialog.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/imageio/ImageDestination.h"
#include "support/EventLoop.h"
#include "support/UiApplication.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using foundation::Dictionary;
using foundation::Value;

namespace {

struct ExportOptionsSheetTest : ::testing::Test {
    QApplication& app = uiApplication();
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    const Dictionary metadata{{"{TIFF}", Value(Dictionary{{"Make", Value("Opalene Optics")}})}};
    std::optional<Dictionary> saved;
    int saves = 0;

    ExportOptionsSheetTest() {
        host->resize(900, 600);
        host->show();
    }
    ~ExportOptionsSheetTest() override {
        foundation::UserDefaults::standardUserDefaults().removeObjectForKey(
            KXExportOptionsView::kPreviousExportImageTypeKey);
    }
    void ask(const std::string& type, const std::string& path = "/home/user/Pictures/beach.jpg") {
        ExportOptionsSheet::ask(host.get(), metadata, type, path, [this](const Dictionary& properties) {
            saved = properties;
            ++saves;
        });
    }
    ExportOptionsSheet* sheet() const { return ExportOptionsSheet::shownOver(host.get()); }
};

// Formats with nothing to choose, and writable ones the options do not offer, save at once.
TEST_F(ExportOptionsSheetTest, OnlyTypesWithOptionsAskFirst) {
    struct Case {
        const char* type;
        bool asks;
    };
    const Case cases[] = {{"public.jpeg", true},          {"public.tiff", true},
                          {"org.webmproject.webp", true}, {"public.png", false},
                          {"com.compuserve.gif", false},  {"com.microsoft.bmp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        saved.reset();
        saves = 0;
        ask(c.type);
        EXPECT_EQ(sheet() != nullptr, c.asks);
        if (c.asks) {
            EXPECT_EQ(saves, 0);
            EXPECT_EQ(sheet()->options()->type(), c.type);
            QTest::mouseClick(sheet()->dialog()->okButton(), Qt::LeftButton);
            EXPECT_EQ(sheet(), nullptr);
            ASSERT_TRUE(runEventLoopUntil([&] { return saves > 0; }, 2.0));
        }
        EXPECT_EQ(saves, 1);
        ASSERT_TRUE(saved);
        // The photo's own metadata always goes to the writer.
        const Value* make = saved->at("{TIFF}").find("Make");
        ASSERT_NE(make, nullptr);
        EXPECT_EQ(*make->getString(), "Opalene Optics");
    }
}

TEST_F(ExportOptionsSheetTest, TheOptionsSitBetweenTheTitleAndTheButtons) {
    ask("public.tiff", "/home/user/Pictures/Lighthouse.tiff");
    ExportOptionsSheet* shown = sheet();
    ASSERT_NE(shown, nullptr);
    VQDialog& dialog = *shown->dialog();
    EXPECT_TRUE(dialog.isShown());
    EXPECT_EQ(dialog.messageTextField()->text(), QString::fromUtf8("Save \u201cLighthouse.tiff\u201d"));
    EXPECT_EQ(dialog.okButton()->title(), "Save");
    EXPECT_EQ(dialog.destructiveButton()->title(), "Cancel");
    KXExportOptionsView* options = shown->options();
    ASSERT_NE(options, nullptr);
    QWidget* panel = dialog.dialogCenterView();
    ASSERT_TRUE(panel->isAncestorOf(options));
    EXPECT_TRUE(options->isVisible());
    EXPECT_FALSE(options->popUpButton()->isVisible()); // the panel chose the format
    EXPECT_FALSE(options->depthPopUpButton()->isVisible());
    EXPECT_TRUE(options->compressionPopUpButton()->isVisible());
    const QRect area(options->mapTo(panel, QPoint(0, 0)), options->size());
    EXPECT_TRUE(panel->rect().contains(area));
    const QRect title(dialog.messageTextField()->mapTo(panel, QPoint(0, 0)),
                      dialog.messageTextField()->size());
    EXPECT_GE(area.top(), title.bottom());
    // The buttons below them, whole inside the panel.
    for (QWidget* button :
         {static_cast<QWidget*>(dialog.okButton()), static_cast<QWidget*>(dialog.destructiveButton())}) {
        const QRect frame(button->mapTo(panel, QPoint(0, 0)), button->size());
        EXPECT_LE(area.bottom(), frame.top());
        EXPECT_TRUE(panel->rect().contains(frame))
            << static_cast<VQDialogButton*>(button)->title().toStdString();
    }

    // Every label shown on the page fits its box, once laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QLabel* label : options->tabView()->currentWidget()->findChildren<QLabel*>())
        if (label->isVisible())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    QTest::keyClick(dialog.view(), Qt::Key_Escape);
    EXPECT_EQ(sheet(), nullptr);
    runEventLoopFor(0.02);
    EXPECT_EQ(saves, 0);
}

// One answer only, whichever comes first; a second click reaches nothing.
TEST_F(ExportOptionsSheetTest, TheSheetAnswersOnce) {
    ask("public.jpeg");
    ASSERT_NE(sheet(), nullptr);
    QPointer<VQDialogButton> ok = sheet()->dialog()->okButton();
    KXJRVSlider* slider = sheet()->options()->qualitySlider();
    slider->setDoubleValue(0.3); // where a drag left it, which the slider then reports
    emit slider->action(slider);
    QTest::mouseClick(ok, Qt::LeftButton);
    if (ok) QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(runEventLoopUntil([&] { return saves > 0; }, 2.0));
    runEventLoopFor(0.02);
    EXPECT_EQ(saves, 1);
    EXPECT_DOUBLE_EQ(saved->at(imageio::kLossyCompressionQuality).getDouble().value_or(-1), 0.3);
}

// A window that goes while its sheet is up takes the sheet with it and saves nothing.
TEST_F(ExportOptionsSheetTest, AHostThatGoesTakesTheSheetAndSavesNothing) {
    ask("public.jpeg");
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(g_CountOfDialogs, 1u);
    host.reset();
    runEventLoopFor(0.02);
    EXPECT_EQ(g_CountOfDialogs, 0u);
    EXPECT_EQ(saves, 0);
}

} // namespace
