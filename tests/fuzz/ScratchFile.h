#pragma once
// One fuzz input as a file, for readers that take paths as the editor's do. It lives in /dev/shm
// (memory, no disk writes at thousands of inputs a second) under the process's id, so parallel
// workers never share one, and is removed when done.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

class ScratchFile {
  public:
    // A path for `name` in the scratch folder, nothing written.
    static std::string pathFor(const std::string& name) {
        static const std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        return folder + "/opalene-fuzz-" + std::to_string(getpid()) + "-" + name;
    }

    // The bytes written to the file at pathFor(name); written() says whether that worked.
    ScratchFile(const std::string& name, const uint8_t* data, size_t size) : path_(pathFor(name)) {
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            written_ = std::fwrite(data, 1, size, f) == size;
            written_ = std::fclose(f) == 0 && written_;
        }
    }
    // An empty name for a file some code under test writes.
    explicit ScratchFile(const std::string& name) : path_(pathFor(name)) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    bool written() const { return written_; }

  private:
    std::string path_;
    bool written_ = false;
};
