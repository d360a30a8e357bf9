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
    // Hands such copies to `layer` for `contents`, which its next paint shows; the layer makes
    // any smaller copy it needs from them. Copies of other pixels than the contents' are refused.
    static void adoptLevels(Layer& layer, const Contents& contents, std::vector<QImage> levels);
    // The halved copy `layer` keeps for `contents` that a paint at `needed` of its pixels draws
    // from, when one smaller than the contents is already made; null otherwise. Shares the
    // copy's pixels.
    static QImage keptLevel(Layer& layer, const Contents& contents, double needed);
    // The same choice among `levels` as levelsFor made them.
    static QImage levelAt(const std::vector<QImage>& levels, double needed);
};

} // namespace quartz
