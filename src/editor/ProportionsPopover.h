#pragma once
// The crop tool's proportions list: the titles, the popover hanging below the proportions button
// while it is open, and the stored choice. It answers the popover's questions for the crop panel.
#include "controls/KXPopoverViewDataSource.h"
#include "controls/KXPopoverViewDelegate.h"
#include "controls/KXVQPopoverView.h"
#include "editor/ProportionsPopoverOwner.h"

#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <optional>

class ProportionsPopover : public KXPopoverViewDataSource, public KXPopoverViewDelegate {
  public:
    explicit ProportionsPopover(ProportionsPopoverOwner& owner);
    ~ProportionsPopover() override;

    // The row chosen last, kept across sessions; none before the first choice.
    static std::optional<int64_t> storedIndex();
    static void storeIndex(int64_t index);

    // Fills the titles (set-up, once the crop toolbar exists).
    void build();
    const QStringList& titles() const { return _titles; }
    // The proportions button's title for a row; rows out of range change nothing.
    void showTitleIndex(int64_t index);
    // The button's click: opens the list, or closes the open one.
    void toggle();
    void close();
    KXVQPopoverView* popover() const { return _popover; }
    bool isActive() const { return _active; }

    int kxPopoverViewTableCellHeight() override { return 20; }
    int kxPopoverViewTableViewWidth() override;
    QStringList kxPopoverViewTableViewCellsArray() override;
    int kxPopoverViewSelectedCellIndex() override;
    int kxPopoverViewMaxPopoverHeight() override { return 800; }
    QFont kxPopoverViewFont() override;
    void didSelectCellAtIndex(KXVQPopoverView* popover, int index) override;
    void wantsRelease(KXVQPopoverView* popover, bool release) override;
    bool hasBottomSeparatorAtIndex(KXVQPopoverView*, int) override { return false; }

  private:
    ProportionsPopoverOwner& _owner;
    QStringList _titles;
    QPointer<KXVQPopoverView> _popover;
    bool _active = false;
};
