// The effect browser: its tab pills, the favourites check box, previous, next and random, the
// strip's scroll arrows and the shadows that show the strip goes on past an edge. The icon-only
// buttons have a lit look for the pointer's hover.
#include "Skins.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace skins {

namespace {

// Draws a chevron 10 points tall and 5 wide around the centre; d flips which way it points. For
// the 28 by 24 left arrow, cx is 14 and cy is 12, so the path runs (16.5, 7), (11.5, 12), (16.5,
// 17) with its tip to the left.
void arrow(QPainter& painter, QSizeF size, bool left) {
    painter.setPen(QPen(QColor(190, 190, 194), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double cx = size.width() / 2, cy = size.height() / 2, d = left ? 1 : -1;
    QPainterPath chevron;
    chevron.moveTo(cx + 2.5 * d, cy - 5);
    chevron.lineTo(cx - 2.5 * d, cy);
    chevron.lineTo(cx + 2.5 * d, cy + 5);
    painter.drawPath(chevron);
}

// The gradient runs from the named edge, black at alpha 170, to fully clear at the opposite edge.
// For the left shadow it is dark at x 0 and clear at x 24; the right one is the mirror image.
void shadow(QPainter& painter, QSizeF size, bool left) {
    QLinearGradient fade(left ? 0 : size.width(), 0, left ? size.width() : 0, 0);
    fade.setColorAt(0, QColor(0, 0, 0, 170));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(QPointF(0, 0), size), fade);
}

} // namespace

void writeBrowserSkins(const Write& writePlain) {
    // The icon-only buttons also get a lit look ("_hl") that they show under the pointer.
    const auto write = [&](const std::string& name, QSizeF size, const Draw& draw) {
        writePlain(name, size, draw);
        // rfind(prefix, 0) == 0 is a starts-with test. Tabs, the favourites check box and the
        // strip shadows therefore get only their plain image, while every other name here gets two
        // files.
        if (name.rfind("strip_shadow", 0) == 0 || name.rfind("browser_tab", 0) == 0 ||
            name.rfind("favorites_check", 0) == 0)
            return;
        // The lit look paints a translucent white rounded plate inset by 1 point, then the plain
        // drawing on top of it. The draw is captured by copy, so the lambda does not depend on the
        // caller's argument staying alive. save and restore undo any state the drawing changes.
        writePlain(name + "_hl", size, [draw](QPainter& painter, QSizeF size) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 36));
            painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 5, 5);
            painter.save();
            draw(painter, size);
            painter.restore();
        });
    };
    // Each pass writes one state, so this loop yields browser_tab_off, browser_tab_on,
    // favorites_check_off and favorites_check_on.
    for (bool on : {false, true}) {
        write(std::string("browser_tab") + (on ? "_on" : "_off"), QSizeF(84, 24),
              [on](QPainter& painter, QSizeF size) {
                  // An on tab has an accent outline over the deep accent fill, and an off tab has
                  // a dark outline over grey. The half-point inset puts the 1-point stroke on
                  // whole pixels.
                  painter.setPen(QPen(on ? theme::kAccent : theme::kOutline, 1));
                  painter.setBrush(on ? theme::kAccentDeepTop : QColor(52, 52, 56));
                  painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
              });
        write(std::string("favorites_check") + (on ? "_on" : "_off"), QSizeF(104, 24),
              [on](QPainter& painter, QSizeF) {
                  // The box sits at the left of the 104-point image, and the rest of the width
                  // stays transparent.
                  const QRectF box(3.5, 5.5, 13, 13);
                  painter.setPen(QPen(theme::kOutline, 1));
                  painter.setBrush(on ? theme::kAccent : QColor(30, 30, 33));
                  painter.drawRoundedRect(box, 3, 3);
                  // The off state is the empty box alone.
                  if (!on) return;
                  // Dark on the light accent, as text on it is.
                  painter.setPen(QPen(theme::kOutline, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                  // The tick stays inside the box, which spans 3.5 to 16.5 on both axes.
                  QPainterPath tick;
                  tick.moveTo(6.5, 12);
                  tick.lineTo(9, 14.5);
                  tick.lineTo(13.5, 8.5);
                  painter.drawPath(tick);
              });
    }
    write("strip_arrow_left", QSizeF(28, 24),
          [](QPainter& painter, QSizeF size) { arrow(painter, size, true); });
    write("strip_arrow_right", QSizeF(28, 24),
          [](QPainter& painter, QSizeF size) { arrow(painter, size, false); });
    // Previous and next: a play triangle against a bar; random: a die.
    for (bool next : {false, true}) {
        write(next ? "effect_next" : "effect_previous", QSizeF(28, 24),
              [next](QPainter& painter, QSizeF size) {
                  // The origin moves to the centre first, so scale(-1, 1) mirrors previous about
                  // the middle of the button rather than about its left edge. The triangle points
                  // right toward x 3, and the bar sits just past it, from x 3.5 to 5.5.
                  painter.translate(size.width() / 2, size.height() / 2);
                  if (!next) painter.scale(-1, 1);
                  painter.setPen(Qt::NoPen);
                  painter.setBrush(QColor(200, 200, 204));
                  QPainterPath triangle;
                  triangle.moveTo(-5, -5.5);
                  triangle.lineTo(3, 0);
                  triangle.lineTo(-5, 5.5);
                  triangle.closeSubpath();
                  painter.drawPath(triangle);
                  painter.drawRect(QRectF(3.5, -5.5, 2, 11));
              });
    }
    write("effect_random", QSizeF(28, 24), [](QPainter& painter, QSizeF size) {
        // The die is a 13-point square centred in the button. With the centre at (14, 12), the
        // three diagonal pips fall at (11, 9), (14, 12) and (17, 15).
        const QRectF die(size.width() / 2 - 6.5, size.height() / 2 - 6.5, 13, 13);
        painter.setPen(QPen(QColor(200, 200, 204), 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(die, 3, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 204));
        for (QPointF pip : {die.center() + QPointF(-3, -3), die.center(), die.center() + QPointF(3, 3)})
            painter.drawEllipse(pip, 1.3, 1.3);
    });
    // Collapses the strip (drawn pushed while the strip shows).
    write("strip_hide", QSizeF(28, 24), [](QPainter& painter, QSizeF size) {
        // This chevron points down: the ends are 2.5 points above the centre and the apex is 2.5
        // below it.
        painter.setPen(QPen(QColor(190, 190, 194), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath chevron;
        chevron.moveTo(size.width() / 2 - 5, size.height() / 2 - 2.5);
        chevron.lineTo(size.width() / 2, size.height() / 2 + 2.5);
        chevron.lineTo(size.width() / 2 + 5, size.height() / 2 - 2.5);
        painter.drawPath(chevron);
    });
    // The shadows are 24 by 140 and, by the prefix test above, have no lit version.
    write("strip_shadow_left", QSizeF(24, 140),
          [](QPainter& painter, QSizeF size) { shadow(painter, size, true); });
    write("strip_shadow_right", QSizeF(24, 140),
          [](QPainter& painter, QSizeF size) { shadow(painter, size, false); });
}

} // namespace skins
