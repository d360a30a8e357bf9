#pragma once
// The pool for the program's own work that takes longer than a frame: a photo prepared for the
// screen, the browser's placeholder, histograms, undo pictures written to their files, the start
// screen's thumbnails. Qt's global pool is left to Qt: on the main thread Qt splits the conversion
// and smooth scaling of a large picture over that pool and waits for it, so a paint would wait
// there behind this work.
#include <QThreadPool>

namespace appkit {

// As many threads as the process may use processors. Its work ends as the application goes, as
// that of Qt's own pool does: what it runs may post to the application.
QThreadPool& backgroundPool();

} // namespace appkit
