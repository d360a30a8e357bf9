#pragma once
// A folder of the program's own scratch files, named as its temporaries are (TemporaryFiles.h):
// ".opalene-<kind>-XXXXXX.tmp" in a parent folder. Its owner holds a lock on it while it lives and
// removes it, with everything in it, at the end. A process killed meanwhile leaves it behind;
// sweepStale removes such folders later: only folders of that exact shape, unchanged for a day and
// locked by no one, so never a user's folder nor one another process still works in.
#include <cstddef>
#include <string>

namespace foundation {

// Kinds in use: the batch's work folder and the scratch folder where its workers write.
inline constexpr const char* kBatchTemporaryKind = "batch";

class TemporaryFolder {
  public:
    // Made in `parent` (mode 0700), locked; valid() is false, errno set, when it cannot be.
    TemporaryFolder(const std::string& parent, const std::string& kind);
    // Removes the folder with everything in it.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool valid() const { return !_path.empty(); }
    const std::string& path() const { return _path; }
    // The path of `name` inside it.
    std::string file(const std::string& name) const;

    // Removes from `parent` the folders named as temporaries of `kind` (not links to them) that
    // have not changed for a day and that no living owner holds, with everything in them. Answers
    // how many were removed.
    static std::size_t sweepStale(const std::string& parent, const std::string& kind);

  private:
    std::string _path;
    int _lock = -1; // the folder itself, open and locked
};

} // namespace foundation
