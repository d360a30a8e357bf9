#pragma once

// Whole-file reads and writes for user data. A write goes to a temporary file beside the target
// (TemporaryFiles.h, kind "save"), is flushed to disk and renamed over it, so a crash leaves either the old
// or the new file, never a mix. Failures are answered with false and a message, never thrown.

#include <optional>
#include <string>

namespace foundation {

// The file's bytes; empty when it cannot be read (error says why; missing tells a missing file).
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr,
                                         bool* missing = nullptr);

bool writeFileAtomically(const std::string& path, const std::string& data, std::string* error = nullptr);
// Whole and renamed into place the same way, but not flushed to disk: for scratch files that other
// processes of this session read and a crash may lose. Waiting for the disk would hold up the
// window that writes them.
bool writeScratchFile(const std::string& path, const std::string& data, std::string* error = nullptr);
// The same for a file that must not exist yet: false (EEXIST in the message) when `path` is taken,
// even by a file that appeared while this one was being written.
bool writeNewFileAtomically(const std::string& path, const std::string& data, std::string* error = nullptr);

// Moves `from` to `to` unless a file is at `to`. 0, or errno (EEXIST when the name is taken).
int renameWithoutReplacing(const std::string& from, const std::string& to);

// Renames a damaged file out of the way under a name not yet taken ("<path>.damaged-<time>[-n]")
// and answers that name, or empty when the rename failed.
std::string setAsideDamagedFile(const std::string& path);

} // namespace foundation
