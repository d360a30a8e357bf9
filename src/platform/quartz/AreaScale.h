#pragma once
// Reduces a picture by area averaging: each pixel is the mean of the source area it covers, every
// byte averaged alone (premultiplied or opaque four-byte formats stay what they are). Runs on the
// program's own threads, so that a paint or a worker never waits for Qt's pool.
#include <QImage>

namespace quartz {

// `source` (four bytes a pixel) at `size`, in its own format; null when `size` is empty or larger
// than the source either way, or memory ran out. A flat colour stays exactly that colour.
QImage areaScaled(const QImage& source, QSize size);

} // namespace quartz
