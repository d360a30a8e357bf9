#pragma once
// The message of an in-window dialog: a block of wrapped lines, or one line in a field sized for
// the line of the kit's typeface. The typeface's line box (its ascent leaves room for accented
// capitals) is taller than such a field, so one line is placed by its ink instead: letters
// centred between their ascenders and descenders, moved only as far as the text's own ink needs
// to stay whole.
#include <QLabel>

class DialogMessageField : public QLabel {
  public:
    explicit DialogMessageField(QWidget* parent = nullptr);

    bool isOneLine() const { return _oneLine; }
    void setOneLine(bool oneLine);

    // Where the one line's baseline lies below the field's top, in points: its letters' ink
    // centred, then kept inside the field where the text's own ink allows.
    double oneLineBaseline() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool _oneLine = false;
};
