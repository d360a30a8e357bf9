/*
 * Decides whether the clipboard holds a picture, caching the answer until the clipboard changes,
 * and starts reading pasted data by writing it as a file into a fresh temporary folder that its
 * own opener then reads.
 */
#include "editor/PasteReader.h"

#include "editor/ImagePasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <limits>

PasteReader::PasteReader() {
    // An infinite cap means a pasted picture is never reduced.
    _opener.setMaxPixels(std::numeric_limits<double>::infinity());
}

bool PasteReader::clipboardReadable(QObject* watcher, const std::function<bool(const QMimeData*)>& check) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!_watching) {
        _watching = true;
        // Connected only once; each clipboard change clears the cached answer, so the next call
        // runs `check` again.
        QObject::connect(clipboard, &QClipboard::dataChanged, watcher, [this] { _readable.reset(); });
    }
    if (!_readable) _readable = check(clipboard->mimeData());
    return *_readable;
}

bool PasteReader::read(const QMimeData* data) {
    _opener.cancel();
    _folder = std::make_unique<QTemporaryDir>();
    const std::string file = _folder->isValid()
                                 ? ImagePasteboard::writePastedFile(data, _folder->path().toStdString())
                                 : std::string();
    if (file.empty()) {
        _folder.reset();
        return false;
    }
    _opener.open(file);
    return true;
}
