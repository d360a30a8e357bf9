#pragma once
// The files the editor writes only to hand a photo to another program (exports to applications,
// Open In and the share items): one folder of the program's own under the temporary folder,
// "<temporary folder>/opalene-<user id>", readable by its user alone. The launcher starts the
// receiving program detached and never says when it has read a file, so the files one editor
// handed over are removed when that editor goes (at quit); the files a crash left behind are
// removed at the next start once they are a day old, so a program still reading one is not
// robbed of it.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class HandOverFiles {
  public:
    // Removes the files of the folder last written more than a day before `now`.
    explicit HandOverFiles(
        std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());
    // Removes the files noted by this object.
    ~HandOverFiles();
    HandOverFiles(const HandOverFiles&) = delete;
    HandOverFiles& operator=(const HandOverFiles&) = delete;

    // The folder, made on first use. When it cannot be made safely (the name is taken by a link,
    // by another user's folder or by a file), the temporary folder itself.
    static std::string folder();
    // Notes a file written in the folder to be removed with this object.
    void note(const std::string& path);

    // The file an export to an application by name hands over, kept until the next such export:
    // the one given (the photo's own file), else "<folder>/<photo name>.tiff" or the first free
    // "<photo name> n.tiff" from n = 2 ("Untitled" without a name), chosen on first asking.
    const std::string& exportFile(const std::string& photoPath);
    void setExportFile(std::string path) { _exportFile = std::move(path); }

  private:
    std::vector<std::string> _written;
    std::string _exportFile;
};
