#pragma once
// Paints a layer tree with QPainter at its presentation values. Contents drawn much smaller than
// their pixels come from halved copies, and a picture whose size on the device holds from frame
// to frame is scaled once and then drawn unscaled; shadows are blurred once per size.
#include "platform/quartz/Layer.h"

#include <QImage>
#include <vector>

class QPainter;

namespace quartz {

class LayerRenderer {
  public:
    // `root`'s superlayer space is the painter's space flipped over `height` (y-up), at `time`.
    static void render(QPainter& painter, Layer& root, double height, double time);

    // The halved copies a paint of `contents` at `needed` of its pixels (1 = full size) draws
    // from, level 0 the contents in a drawable format. Touches no layer: a worker may make them
    // for a picture about to be shown, so that its first paint does not.
    static std::vector<QImage> levelsFor(const QImage& contents, double needed);
    // The picture a steady paint of the contents of `levels` (levelsFor's, which it may extend)
    // at `size` device pixels draws; null when there are none or `size` is larger either way.
    static QImage scaledFrom(std::vector<QImage>& levels, QSize size);
    // Hands such copies to `layer` for `contents`, which its next paint shows; the layer makes
    // any smaller copy it needs from them, and draws `scaled` (scaledFrom's, or null) unscaled
    // while it is the size on the device. Copies of other pixels than the contents' are refused.
    static void adoptLevels(Layer& layer, const Contents& contents, std::vector<QImage> levels,
                            QImage scaled = QImage());
    // The picture `layer` last drew for `contents` at their size on the device in a steady frame,
    // sharing its pixels; null when it drew none.
    static QImage keptScaled(Layer& layer, const Contents& contents);
    // The size of the picture `layer` last drew that way, whatever its contents; empty when none.
    static QSize lastScaledSize(Layer& layer);
};

} // namespace quartz
