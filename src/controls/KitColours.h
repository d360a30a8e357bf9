#pragma once
// The colours every skinned control and panel shares: one accent, the grounds text sits on and
// the text colours read on them. Every text colour here keeps a contrast of at least 4.5:1 on the
// grounds it is used on (tests/controls/KitColoursTest.cpp computes them).
#include <QColor>

namespace KitColours {

// The one accent: the warm orange of a hovered list row (in whole 8-bit steps) and the progress
// bar's fill. Selection, keyboard focus and the selected look's name wear it.
inline const QColor kAccent = QColor(255, 186, 31);
// Text laid on the accent itself.
inline const QColor kOnAccent = Qt::black;

// The floating panels' plate, slightly translucent over the photo.
inline const QColor kPanelPlate = QColor(40, 40, 43, 238);
// The effect browser's ground under the strip.
inline const QColor kStripGround = QColor(38, 38, 41);
// The highlight over a selected cell of the strip: the accent, faint.
inline const QColor kSelectionTint = QColor(255, 186, 31, 40);

// Titles and values on panels.
inline const QColor kText = QColor(230, 230, 232);
// Captions and names that are not selected: quieter than titles, still readable.
inline const QColor kLabel = QColor::fromRgbF(0.631f, 0.655f, 0.678f);

} // namespace KitColours
