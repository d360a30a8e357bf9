#pragma once

// The program's own temporary files: a file being written before it is renamed to its real name
// lives beside it (a rename within one folder is atomic) as ".opalene-<kind>-XXXXXX.tmp", six
// letters or digits, a name no user's file has. A process killed mid-write leaves one behind; the
// owner of the folder sweeps it later. A sweep removes only files of that exact shape that have not
// changed for a day, so it never touches a user's file nor one that another process is writing.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace foundation {

// Kinds in use: atomic writes of the program's files, camera downloads, and the camera's scratch
// copies of the parts of its files that are read for their thumbnails and metadata.
inline constexpr const char* kSaveTemporaryKind = "save";
inline constexpr const char* kDownloadTemporaryKind = "download";
inline constexpr const char* kCameraTemporaryKind = "camera";

// Creates a fresh empty temporary of `kind` in `folder` (mode 0600), open for reading and writing.
// The descriptor, or -1 with errno set; *path is the file's path. The camera's scratch copies alone
// keep their file's extension (".nef": a dot and up to eight letters or digits) after ".tmp", for
// readers that go by it: ".opalene-camera-XXXXXX.tmp.nef"; another kind with one fails (EINVAL).
int createTemporaryFile(const std::string& folder, const std::string& kind, std::string* path,
                        const std::string& extension = {});

// Whether a file name (no folder) is one createTemporaryFile makes for `kind` (for the camera's,
// with or without an extension after ".tmp"), or the form earlier versions made: the same without
// ".tmp".
bool isTemporaryFileName(const std::string& name, const std::string& kind);

// Removes from `folder` (not its sub-folders) the regular files named as temporaries of `kind`
// that have not changed for a day. `earlierTargets` names files of the folder whose atomic writes
// earlier versions made as "<target>.tmp-XXXXXX"; those are removed on the same terms. Answers
// how many were removed; a file that cannot be removed is left.
std::size_t sweepStaleTemporaries(const std::string& folder, const std::string& kind = kSaveTemporaryKind,
                                  const std::vector<std::string>& earlierTargets = {});

// The walk of both sweeps (this one and TemporaryFolder's): each entry of `folder` whose name
// `named` accepts, of file type `type` (S_IFREG, S_IFDIR; a link is never followed) and unchanged
// for a day, is handed to `remove` with the folder open as `dirFd`; answers how many it removed.
// What it removed is said in the diagnostics as `what` ("stale temporaries").
std::size_t sweepStaleEntries(const std::string& folder, unsigned type,
                              const std::function<bool(const std::string& name)>& named,
                              const std::function<bool(int dirFd, const std::string& name)>& remove,
                              const char* what);

} // namespace foundation
