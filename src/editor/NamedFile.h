#pragma once
// The file the window's photo is named after (empty for a picture without one) and what that
// file holds: whether a save of this session has replaced the photo as opened (Revert then
// leaves the window differing from the file), and the file's own size when the photo was reduced
// on opening and the file still holds that larger picture.
#include <QSize>
#include <string>

class NamedFile {
  public:
    const std::string& path() const { return _path; }
    void setPath(std::string path) { _path = std::move(path); }

    bool holdsSavedEdits() const { return _holdsSavedEdits; }
    void setHoldsSavedEdits(bool holds) { _holdsSavedEdits = holds; }

    // Empty once the file holds what the editor wrote, or for a photo that was not reduced.
    QSize reducedFrom() const { return _reducedFrom; }
    void setReducedFrom(QSize size) { _reducedFrom = size; }
    // The editor wrote the file: it holds no larger original any more.
    void written() { _reducedFrom = QSize(); }

  private:
    std::string _path;
    bool _holdsSavedEdits = false;
    QSize _reducedFrom;
};
