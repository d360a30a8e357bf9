#pragma once
// What screen readers learn of a `KXSlider`: a slider with its bounds, its value (also settable,
// which sends the slider's action as a user's change would) and the text its value box shows.
#include <QAccessibleWidget>

class KXSlider;

class KXSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit KXSliderAccessible(KXSlider* slider);

    // Makes every `KXSlider` answer through this class; called by the sliders, once is enough.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    KXSlider* slider() const;
};
