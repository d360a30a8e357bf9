#pragma once
// What waits for the answer to the question whether to save the work first: a file handed over
// (the newest of those that came while the question was up) or a picture without a file. Cancel
// drops the file; Save and Don't Save open it once the answer has been carried out.
#include "platform/graphics/Image.h"

#include <string>
#include <utility>

class WaitingOpen {
  public:
    bool questionUp() const { return _questionUp; }
    void questionAsked() { _questionUp = true; }
    // `goOn`: Save or Don't Save; anything else drops the file waiting.
    void questionAnswered(bool goOn) {
        _questionUp = false;
        if (!goOn) _path.clear();
    }

    // A file handed over while the question is up takes the place of the one waiting; none waits
    // when the question was about something else than opening a file.
    void handOverWhileAsking(const std::string& path) {
        if (!_path.empty()) _path = path;
    }
    void waitWithFile(std::string path) { _path = std::move(path); }
    std::string takeFile() { return std::exchange(_path, std::string()); }

    void waitWithPicture(graphics::ImagePtr image) { _image = std::move(image); }
    graphics::ImagePtr takePicture() { return std::exchange(_image, nullptr); }

  private:
    bool _questionUp = false;
    std::string _path;
    graphics::ImagePtr _image;
};
