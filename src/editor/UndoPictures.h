#pragma once
// The pictures undo and redo steps give back. The most recently used stay in memory up to a budget
// of bytes; older ones are written by a worker to a file of their own and dropped from memory, and
// read back, byte for byte, when a step needs them. The files are made without a name in the
// temporary folder ($TMPDIR, else /var/tmp, which is on disk where /tmp is in memory): they are gone
// when their step is dropped, when the editor closes, and with the process if it dies, so nothing
// is left for a later start to clean. A picture that cannot be written stays in memory.
//
// A picture still held elsewhere comes back as the same object (pictures are compared by identity).
// A step may keep a reduced copy of its picture as the screen showed it, which comes back at once
// with the picture, long before the picture is ready for the screen again; it is counted in the
// budget and written to the picture's file after the picture.
// Main thread only.
#include "platform/graphics/Image.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UndoPictures {
  public:
    class Kept;
    // 256 MB: four pictures of 16 megapixels, the steps a user most often goes back by.
    static constexpr size_t kDefaultBudget = size_t(256) << 20;

    explicit UndoPictures(size_t budgetBytes = kDefaultBudget);
    ~UndoPictures();
    UndoPictures(const UndoPictures&) = delete;
    UndoPictures& operator=(const UndoPictures&) = delete;

    // A handle for an undo step to hold instead of the picture; the same handle for the same picture.
    // `reduced`, a smaller copy of 32 bits a pixel, goes with it when it has none yet and is not
    // written.
    std::shared_ptr<Kept> keep(graphics::ImagePtr image, QImage reduced = QImage());
    // The picture back in memory; null only when it could be neither kept nor read back.
    graphics::ImagePtr picture(const std::shared_ptr<Kept>& kept);
    // The reduced copy kept with it, read back when need be; null when there is none.
    QImage reduced(const std::shared_ptr<Kept>& kept);
    // `reduced` goes with `image` where a step keeps it without one and has not written it yet.
    void addReducedCopy(const graphics::ImagePtr& image, QImage reduced);

    // A smaller budget writes more pictures to files at once.
    void setBudget(size_t bytes);
    // The folder the files go to.
    static std::string folder();
    // Bytes of the kept pictures this store holds in memory, and how many are in files only.
    size_t bytesInMemory() const;
    size_t picturesInFiles() const;
    // Blocks until the writes under way have ended and their pictures were let go of, and the
    // files and memory of dropped pictures, let go of off the main thread, are gone.
    void waitForWrites();

  private:
    struct State;
    void trimSoon();
    std::shared_ptr<Kept> keptFor(const graphics::ImagePtr& image) const;
    void addReducedCopy(Kept& kept, QImage reduced);
    std::shared_ptr<State> _state;
};
