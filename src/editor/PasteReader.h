#pragma once
// The clipboard's side of the editor: whether the clipboard holds a picture, asked once per
// clipboard change, and pasted or dropped picture data read off the main thread. The data is
// written as a file into a private folder and read there by an opener of its own, which keeps
// the picture's size (an image without a file is never reduced); the folder goes once read.
#include "editor/PhotoOpener.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMimeData;
class QObject;

class PasteReader {
  public:
    PasteReader();

    PhotoOpener& opener() { return _opener; }

    // Whether the clipboard holds a picture by `check`, asked again only once the clipboard
    // changed; `watcher` is the object the clipboard's signal is connected for.
    bool clipboardReadable(QObject* watcher, const std::function<bool(const QMimeData*)>& check);

    // Writes the encoded picture of `data` into a new private folder and reads it there; false
    // (nothing started) when the file cannot be written.
    bool read(const QMimeData* data);
    // The read ended: its folder goes.
    void readEnded() { _folder.reset(); }

  private:
    std::optional<bool> _readable;
    bool _watching = false;
    // Declared before the opener, so that the opener's worker is gone before its file is.
    std::unique_ptr<QTemporaryDir> _folder;
    PhotoOpener _opener;
};
