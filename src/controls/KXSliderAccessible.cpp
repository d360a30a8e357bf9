/*
 * Connects KXSlider to Qt accessibility. install registers a factory once per process, and that
 * factory wraps each KXSlider object in this class. Reads come straight from the slider.
 * setCurrentValue goes through setDoubleValue and emits action only when the clamped value
 * changed.
 */
#include "controls/KXSliderAccessible.h"

#include "controls/KXSlider.h"

namespace {
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* slider = qobject_cast<KXSlider*>(object)) return new KXSliderAccessible(slider);
    return nullptr;
}
} // namespace

KXSliderAccessible::KXSliderAccessible(KXSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

void KXSliderAccessible::install() {
    // A function-local static is initialised once, even with concurrent callers, so the factory is
    // installed once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

KXSlider* KXSliderAccessible::slider() const {
    return static_cast<KXSlider*>(widget());
}

void* KXSliderAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The value interface is this object itself, reached through the second base.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString KXSliderAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return slider()->valueText();
    return QAccessibleWidget::text(t);
}

QVariant KXSliderAccessible::currentValue() const {
    return slider()->doubleValue();
}

void KXSliderAccessible::setCurrentValue(const QVariant& value) {
    const double before = slider()->doubleValue();
    slider()->setDoubleValue(value.toDouble());
    if (slider()->doubleValue() != before) emit slider()->action(slider());
}

QVariant KXSliderAccessible::maximumValue() const {
    return slider()->maxValue();
}

QVariant KXSliderAccessible::minimumValue() const {
    return slider()->minValue();
}

QVariant KXSliderAccessible::minimumStepSize() const {
    // This matches the slider's own step of one thirtieth of the span.
    return (slider()->maxValue() - slider()->minValue()) / 30;
}
