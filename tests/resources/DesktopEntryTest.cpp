// The built desktop entry offers the program for every file type the image layer reads, named as
// the desktop's MIME database names it, so "Open With" and the file manager list it for them.
#include "platform/foundation/Bundle.h"
#include "platform/imageio/TypeIdentifiers.h"

#include <QMimeDatabase>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

QStringList mimeTypesOfEntry() {
    const std::filesystem::path entry = std::filesystem::path(foundation::Bundle::mainBundle().bundlePath()) /
                                        ".." / "applications" / "example.opalene.Opalene.desktop";
    std::ifstream in(entry);
    EXPECT_TRUE(in) << entry;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("MimeType=", 0) == 0)
            return QString::fromStdString(line.substr(9)).split(';', Qt::SkipEmptyParts);
    return {};
}

TEST(DesktopEntry, ListsTheMimeTypeOfEveryReadableFormat) {
    const QStringList listed = mimeTypesOfEntry();
    ASSERT_FALSE(listed.isEmpty());
    const QMimeDatabase database;
    for (const std::string& extension : imageio::readableExtensions()) {
        const QMimeType type = database.mimeTypeForFile("photo." + QString::fromStdString(extension),
                                                        QMimeDatabase::MatchExtension);
        if (type.isDefault()) continue; // a name the desktop does not know cannot be offered
        EXPECT_TRUE(listed.contains(type.name())) << extension << " " << type.name().toStdString();
    }
    for (const char* common : {"image/jpeg", "image/png", "image/tiff"})
        EXPECT_TRUE(listed.contains(common)) << common;
    QStringList once = listed;
    EXPECT_EQ(once.removeDuplicates(), 0);
}

} // namespace
