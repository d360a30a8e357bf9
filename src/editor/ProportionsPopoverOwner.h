#pragma once
// What the crop tool's proportions list asks of the panel that holds it: the button it titles and
// hangs below, where that button lies, whether the crop frame keeps proportions now, and what
// follows a choice. `GeometryPanel` implements it; the list keeps a reference and never owns it.

class KXButton;
class QWidget;

class ProportionsPopoverOwner {
  public:
    // The crop toolbar's proportions button: it shows the chosen row's title, and the open list
    // hangs below it, as wide as it.
    virtual KXButton* proportionsButton() const = 0;
    // The crop toolbar the button lies in, and the content view the toolbar and the list lie in.
    virtual QWidget* cropToolbarView() const = 0;
    virtual QWidget* contentView() const = 0;
    // The crop frame keeps proportions now: only then is the stored row the list's chosen one.
    virtual bool proportionsConstrained() const = 0;
    // A row was chosen and stored: the crop frame and the lock follow it.
    virtual void updateProportion() = 0;

  protected:
    ~ProportionsPopoverOwner() = default;
};
