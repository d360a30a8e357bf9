#pragma once
// The recent-files list the document controller keeps and the editor's splash screen offers:
// newest first, without duplicates, at most ten, kept in the user defaults.
//
// A recent file that failed to open, or whose reading for the splash screen's thumbnail began and
// never ended (a decoder that took the program down with it), is marked: the splash screen shows
// it without reading it. The mark holds the file's size and modification time; it lapses when
// either changes and is cleared when the file opens fine or its thumbnail is read.
#include <string>
#include <vector>

class RecentDocuments {
  public:
    static constexpr size_t kMaximum = 10;
    static std::vector<std::string> recentDocumentURLs();
    static void noteNewRecentDocumentURL(const std::string& path);
    static void clearRecentDocuments();

    // Marks a recent file (others are ignored) that did not open.
    static void noteFailedOpen(const std::string& path);
    // Marks a recent file before it is read for a thumbnail, and writes the settings at once, so
    // that the mark survives the read ending the program.
    static void noteReadingStarts(const std::string& path);
    // Clears the mark: the file opened, or its thumbnail was read.
    static void noteOpened(const std::string& path);
    // Whether the file is marked and has not changed since.
    static bool isMarked(const std::string& path);
};
