// Control kit pieces on a dark panel, as the editor's toolbars show them.
#include "UiSheetRegistry.h"
#include "controls/AMIndeterminateProgressIndicatorCell.h"
#include "controls/KXAttributedTextField.h"
#include "controls/KXBackgroundGradientView.h"
#include "controls/KXButton.h"
#include "controls/KXJRVSlider.h"
#include "controls/KXJRVTopBarView.h"
#include "controls/KXScroller.h"
#include "controls/KXSlider.h"
#include "controls/KXVQPopoverView.h"
#include "controls/SharedBundle.h"
#include "controls/VQDialog.h"
#include "controls/VQProgressBar.h"
#include "controls/VQTextView.h"
#include "controls/VQView.h"
#include "controls/ViewAlpha.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A top-level widget filled with a dark grey. autoFillBackground is what makes the palette's
// window colour be painted.
std::unique_ptr<QWidget> darkPanel(QSize size) {
    auto panel = std::make_unique<QWidget>();
    panel->resize(size);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(38, 38, 40));
    panel->setPalette(palette);
    return panel;
}

// The photograph filling the state, as the image view shows it under popovers and panels.
class PhotoBackdrop : public QWidget {
  public:
    // Keeps its own QImage of the photo and takes the state's size at once.
    PhotoBackdrop(const QImage& photo, QSize size) : _photo(photo) { resize(size); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled to cover the widget and centred, cropping what spills over. For example, a
        // 4000x3000 photo in 420x300 becomes 420x315 and is drawn 7.5 points above the top.
        const QSizeF scaled = QSizeF(_photo.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled),
            _photo);
    }

  private:
    QImage _photo;
};

// Gives a control the keyboard focus as Tab would: the state's window must be the active one.
void focusByTab(QWidget& host, QWidget* control) {
    // Both calls make the host the active window; the offscreen platform has no window manager to
    // do it.
    host.activateWindow();
    QApplication::setActiveWindow(&host);
    // Lets the activation arrive before focus is set; focus given to a control in an inactive
    // window may not take effect as it would on screen.
    QApplication::processEvents();
    // The tab reason is passed so controls that draw a ring only for keyboard focus draw it. A
    // null control only activates the window.
    if (control) control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// The button is owned by its parent, so the returned pointer needs no deleting.
KXButton* button(QWidget* parent, QRect frame, const char* title) {
    auto* b = new KXButton(parent);
    b->setGeometry(frame);
    b->setTitle(title);
    return b;
}

} // namespace

OPALENE_UISHEET_STATE("buttons_states", [](const QImage&) {
    auto panel = darkPanel(QSize(360, 120));
    button(panel.get(), QRect(20, 20, 100, 24), "Apply");
    // One enabled and one disabled button, then a drop-down and a plain button below them.
    button(panel.get(), QRect(140, 20, 100, 24), "Cancel")->setEnabled(false);
    KXButton* menu = button(panel.get(), QRect(20, 70, 160, 24), "All Effects");
    menu->setDropDown(true);
    button(panel.get(), QRect(200, 70, 140, 24), "Save As...");
    return panel;
});

OPALENE_UISHEET_STATE("text_fields", [](const QImage&) {
    auto panel = darkPanel(QSize(360, 150));
    auto* name = new VQTextView(panel.get());
    name->setGeometry(20, 20, 200, 23);
    name->setStyle(VQTextViewRules::kPresetName);
    name->setText("Warm evening");
    auto* search = new VQTextView(panel.get());
    search->setGeometry(20, 60, 220, 23);
    search->setStyle(VQTextViewRules::kSearch);
    search->setText("sketch");
    auto* width = new VQTextView(panel.get());
    width->setGeometry(20, 100, 70, 23);
    width->setStyle(VQTextViewRules::kBoundedInteger);
    // Given its number as a starting integer rather than as text.
    width->setStartIntValue(1920);
    // Left empty, to show the search field with no text.
    auto* emptySearch = new VQTextView(panel.get());
    emptySearch->setGeometry(120, 100, 200, 23);
    emptySearch->setStyle(VQTextViewRules::kSearch);
    return panel;
});

OPALENE_UISHEET_STATE("sliders", [](const QImage&) {
    auto panel = darkPanel(QSize(360, 170));
    // Both ends and one value between them, one slider each.
    const double values[] = {0.0, 0.57, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto* s = new KXSlider(panel.get());
        s->setGeometry(20, 15 + i * 30, 260, 20);
        s->setValueTextFieldWidthNumber(40);
        s->validateSlider();
        s->setDoubleValue(values[i]);
    }
    for (int i = 0; i < 2; ++i) {
        auto* caption = new QLabel(panel.get());
        caption->setGeometry(290, 110 + i * 28, 50, 16);
        caption->setStyleSheet("color: rgb(200,200,200)");
        // The caption label sits to the slider's right at x 290 and is handed to the slider to
        // show its value.
        auto* s = new KXJRVSlider(panel.get());
        s->setGeometry(20, 110 + i * 28, 260, 16);
        s->setJrvValueLabel(caption);
        s->validateSlider();
        s->setDoubleValue(i == 0 ? 0.3 : 0.85);
    }
    return panel;
});

OPALENE_UISHEET_STATE("panels", [](const QImage& photo) {
    auto window = std::make_unique<KXBackgroundView>();
    window->resize(640, 400);
    window->setPatternImageName("jrv_top_bar");
    window->setDrawPatternToImage(true);
    auto* bar = KXJRVTopBarView::topBarViewWithOwner(window.get());
    bar->setGeometry(0, 0, 640, 30);
    bar->setPatternImageName("jrv_top_bar");
    bar->setDrawsSelectionFrame(true);
    const char* captions[] = {"adjustments", "dialog", "dark dialog", "adjustments, top", "brushes"};
    // Types 1 to 5, captions taken at type - 1. Panels start at x = 20 + (type - 1) * 122, giving
    // 20, 142, 264, 386 and 508; the last ends at 618, inside the 640-wide window.
    for (int type = 1; type <= 5; ++type) {
        auto* panel = new VQView(window.get());
        panel->setType(type);
        panel->setGeometry(20 + (type - 1) * 122, 50, 110, 150);
        auto* caption = new KXAttributedTextField(panel);
        caption->setGeometry(0, 60, 110, 20);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet("color: rgb(220,220,222)");
        caption->setText(captions[type - 1]);
        caption->awakeFromNib();
    }
    auto* picture = new KXBackgroundView(window.get());
    picture->setGeometry(20, 220, 280, 160);
    picture->setBackgroundColor(QColor(20, 20, 22));
    picture->setContentMode(KXBackgroundView::kFit);
    picture->setBackgroundImage(photo);
    picture->setDrawsSelectionFrame(true);
    // The gradient covers the whole picture, as a child laid over it.
    auto* shade = new KXBackgroundGradientView(picture);
    shade->setGeometry(0, 0, 280, 160);
    auto* title = new KXAttributedTextField(window.get());
    title->setGeometry(320, 230, 300, 20);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet("color: rgb(220,220,222)");
    title->setDrawHorizontalLine(true);
    title->setText("Presets");
    title->awakeFromNib();
    return std::unique_ptr<QWidget>(std::move(window));
});

OPALENE_UISHEET_STATE("scrollers_and_progress", [](const QImage&) {
    auto panel = darkPanel(QSize(360, 200));
    // A horizontal scroller with a knob 30% of the track, and a vertical one with its knob at the
    // far end.
    auto* lying = new KXScroller(panel.get());
    lying->setGeometry(20, 20, 280, 18);
    lying->setKnobProportion(0.3);
    lying->setDoubleValue(0.4);
    auto* standing = new KXScroller(panel.get());
    standing->setGeometry(320, 20, 18, 160);
    standing->setKnobProportion(0.5);
    standing->setDoubleValue(1);
    auto* progress = new VQProgressBar(panel.get());
    progress->setGeometry(20, 70, 280, 8);
    progress->setDoubleValue(40);
    for (int i = 0; i < 3; ++i) {
        auto* spinner = new AMIndeterminateProgressIndicatorCell(panel.get());
        // Sizes run 16, 32 and 48. The first is still at value 0, and the others spin at 0.25 and
        // 0.5.
        spinner->setGeometry(20 + i * 60, 110, i == 2 ? 48 : 16 + i * 16, i == 2 ? 48 : 16 + i * 16);
        spinner->setSpinning(i > 0);
        spinner->setDoubleValue(i * 0.25);
    }
    return panel;
});

namespace {

// A dark host with one dialog shown over it, already faded in.
std::unique_ptr<QWidget> dialogOver(int style, const QString& message,
                                    const std::function<void(VQDialog&)>& fill) {
    // The button behind shows how the dialog sits over a control.
    auto host = darkPanel(QSize(720, 480));
    auto* behind = button(host.get(), QRect(20, 20, 120, 24), "Apply");
    behind->setDropDown(false);
    auto* dialog = new VQDialog(style, host.get());
    // Content is added before showInView, so the dialog is shown complete; fill may be null, as
    // the confirm state passes.
    if (fill) fill(*dialog);
    dialog->showInView(host.get(), message);
    // Full opacity at once, in place of the fade-in, so the grab does not catch the dialog half
    // shown.
    ViewAlpha::setAlpha(dialog->view(), 1.0);
    return host;
}

// The list's owner in the sheet: the crop proportions as the editor offers them.
struct ProportionsOwner : QObject, KXPopoverViewDataSource, KXPopoverViewDelegate {
    using QObject::QObject;
    // Fixed answers for the popover: 20-point rows, 160 wide, nine entries, a cap of 800 and a
    // 13-pixel Helvetica font.
    int kxPopoverViewTableCellHeight() override { return 20; }
    int kxPopoverViewTableViewWidth() override { return 160; }
    QStringList kxPopoverViewTableViewCellsArray() override {
        return {"Original", "Custom", "Square", "4 x 3", "3 x 2", "16 x 9", "5 x 7", "8 x 10", "A4"};
    }
    // Index 2 is "Square", the title the state's button shows.
    int kxPopoverViewSelectedCellIndex() override { return 2; }
    int kxPopoverViewMaxPopoverHeight() override { return 800; }
    QFont kxPopoverViewFont() override {
        QFont font("Helvetica");
        font.setPixelSize(13);
        return font;
    }
    void didSelectCellAtIndex(KXVQPopoverView*, int) override {}
    // The popover is deleted through Qt's loop when it asks to be released, not inside the call
    // that asks.
    void wantsRelease(KXVQPopoverView* popover, bool) override { popover->deleteLater(); }
    // One separator, under "Custom", the second entry.
    bool hasBottomSeparatorAtIndex(KXVQPopoverView*, int index) override { return index == 1; }
};

} // namespace

OPALENE_UISHEET_STATE("dialog_close_style", [](const QImage&) {
    return dialogOver(VQDialog::kCloseStyle, QString(), [](VQDialog& dialog) {
        dialog.setDialogSize(QSizeF(420, 220));
        // The label has no parent here; addSubview puts it into the dialog.
        auto* text = new QLabel("Opalene\nPhoto effects editor");
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet("color: white; font-size: 16px");
        text->setGeometry(60, 60, 300, 100);
        dialog.addSubview(text);
    });
});

OPALENE_UISHEET_STATE("dialog_content_style", [](const QImage&) {
    return dialogOver(VQDialog::kContentStyle, QString(), [](VQDialog& dialog) {
        dialog.setDialogSize(QSizeF(360, 120));
        auto* text = new QLabel("Applying the effect to the full image...");
        text->setStyleSheet("color: rgb(220,220,222); font-size: 13px");
        text->setGeometry(30, 30, 300, 20);
        dialog.addSubview(text);
        auto* progress = new VQProgressBar;
        progress->setGeometry(30, 66, 300, 8);
        progress->setDoubleValue(40);
        dialog.addSubview(progress);
    });
});

OPALENE_UISHEET_STATE("dialog_edit_style", [](const QImage&) {
    return dialogOver(VQDialog::kEditStyle, "Name of the new preset:", [](VQDialog& dialog) {
        auto* name = new VQTextView;
        name->setGeometry(65, 92, 370, 23);
        name->setStyle(VQTextViewRules::kPresetName);
        name->setText("Warm evening");
        dialog.addSubview(name);
    });
});

OPALENE_UISHEET_STATE("dialog_confirm_style", [](const QImage&) {
    return dialogOver(VQDialog::kConfirmStyle, "Delete the preset \"Warm evening\"? This cannot be undone.",
                      nullptr);
});

OPALENE_UISHEET_STATE(
    "popover_list_open",
    [](const QImage& photo) {
        std::unique_ptr<QWidget> host = std::make_unique<PhotoBackdrop>(photo, QSize(420, 300));
        KXButton* proportions = button(host.get(), QRect(20, 20, 160, 24), "Square");
        proportions->setDropDown(true);
        // Parented to the host, so it is deleted with the state; the popover keeps only pointers
        // to it.
        auto* owner = new ProportionsOwner(host.get());
        // Under the button: its list is 9 x 19 + 12 = 183 high.
        auto* popover = new KXVQPopoverView(host->rect(), QPointF(20, 300 - 48 - 183), host.get());
        popover->setDataSource(owner);
        popover->setDelegate(owner);
        popover->show();
        return host;
    },
    [](QWidget& host) {
        // The pointer over the fourth row.
        auto* popover = host.findChild<KXVQPopoverView*>();
        if (!popover) return;
        // The centre of the fourth row (index 3), sent to the list's table view as a plain move
        // with no button held; the scene point is left empty.
        QMouseEvent move(QEvent::MouseMove, QPointF(popover->rowRect(3).center()), QPointF(), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(popover->tableView(), &move);
    });

// A list longer than its cap: it scrolls, and its rows stay clear of the rounded bottom corners.
OPALENE_UISHEET_STATE("popover_list_scrolling", [](const QImage& photo) {
    // Fourteen rows, the nine above plus five, under a cap of 150, so the list must scroll.
    struct LongOwner : ProportionsOwner {
        using ProportionsOwner::ProportionsOwner;
        QStringList kxPopoverViewTableViewCellsArray() override {
            QStringList rows = ProportionsOwner::kxPopoverViewTableViewCellsArray();
            return rows + QStringList{"11 x 14", "2 x 3", "3 x 4", "9 x 16", "1 x 2"};
        }
        int kxPopoverViewMaxPopoverHeight() override { return 150; }
    };
    std::unique_ptr<QWidget> host = std::make_unique<PhotoBackdrop>(photo, QSize(420, 300));
    auto* owner = new LongOwner(host.get());
    // A cap of 150 lowers the origin by 650: the list's top lands 20 points down.
    auto* popover = new KXVQPopoverView(host->rect(), QPointF(200, 780), host.get());
    popover->setDataSource(owner);
    popover->setDelegate(owner);
    popover->show();
    return host;
});

// Keyboard focus on a button and on a slider over the photograph: the ring a Tab shows.
OPALENE_UISHEET_STATE(
    "keyboard_focus_button",
    [](const QImage& photo) {
        std::unique_ptr<QWidget> host = std::make_unique<PhotoBackdrop>(photo, QSize(360, 110));
        button(host.get(), QRect(20, 20, 100, 24), "Cancel");
        // Named, so the settle step can find this button among the three KXButtons.
        button(host.get(), QRect(140, 20, 100, 24), "Apply")->setObjectName("focused");
        auto* random = new KXButton(host.get());
        random->setGeometry(260, 20, 28, 24);
        // An image-only button, described by its tooltip.
        random->setImage(imageNamedAdditional("effect_random"));
        random->setToolTip("Random Effect");
        auto* s = new KXSlider(host.get());
        s->setGeometry(20, 70, 260, 20);
        s->setValueTextFieldWidthNumber(40);
        s->validateSlider();
        s->setDoubleValue(0.7);
        return host;
    },
    [](QWidget& host) { focusByTab(host, host.findChild<KXButton*>("focused")); });

OPALENE_UISHEET_STATE(
    "keyboard_focus_slider",
    [](const QImage& photo) {
        std::unique_ptr<QWidget> host = std::make_unique<PhotoBackdrop>(photo, QSize(360, 110));
        button(host.get(), QRect(20, 20, 100, 24), "Cancel");
        auto* caption = new QLabel(host.get());
        caption->setGeometry(290, 70, 50, 16);
        caption->setStyleSheet("color: rgb(230,230,232)");
        auto* s = new KXJRVSlider(host.get());
        s->setGeometry(20, 70, 260, 16);
        s->setJrvValueLabel(caption);
        s->validateSlider();
        // At the top of its range.
        s->setDoubleValue(1.0);
        return host;
    },
    [](QWidget& host) { focusByTab(host, host.findChild<KXJRVSlider*>()); });
