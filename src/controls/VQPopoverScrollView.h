#pragma once
// The popover list's scroll view: rounded corners (radius `kCornerRadius`) drawn anti-aliased
// with a thin border, a 10-point header strip; the wheel does not scroll it. Only its own
// background paints the rounded shape: the viewport, the header and the list are transparent, so
// nothing square shows at the corners.
#include <QScrollArea>

class VQPopoverScrollView : public QScrollArea {
  public:
    static constexpr int kHeaderHeight = 10;
    static constexpr double kCornerRadius = 10;
    explicit VQPopoverScrollView(QWidget* parent = nullptr);

    // The rounded outline in the scroll view's coordinates.
    QPainterPath outline() const;
    // Keeps the rows out of the bottom corners when the list is longer than the view.
    void setScrolls(bool scrolls);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* _background;
};
