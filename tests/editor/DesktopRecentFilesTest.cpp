// The desktop's recently-used list: this program's files added in the list's own format, what
// other programs wrote kept, a list that cannot be read left alone.
#include "editor/DesktopRecentFiles.h"

#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <QDomDocument>
#include <QFile>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Points XDG_DATA_HOME and HOME into a temporary directory, so the list is written only there.
struct DesktopRecent : ::testing::Test {
    TemporaryDirectory dir;
    ScopedEnvironment environment{{"XDG_DATA_HOME", dir.file("data")}, {"HOME", dir.file("home")}};
    // The first time carries 250 ms, which the written stamps must keep.
    const QDateTime first = QDateTime::fromString("2026-03-01T10:00:00.250Z", Qt::ISODateWithMs);
    const QDateTime later = QDateTime::fromString("2026-03-02T11:30:00.000Z", Qt::ISODateWithMs);

    QString list() const { return QString::fromStdString(dir.file("data/recently-used.xbel")); }
    // Uses EXPECT so that a list that cannot be opened or parsed still returns, as an empty
    // document.
    QDomDocument read() const {
        QFile file(list());
        QDomDocument document;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(document.setContent(&file));
        return document;
    }
    // The raw bytes, to show that a refused list is left unchanged.
    std::string bytes() const {
        std::ifstream in(list().toStdString(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The bookmark of a path, null when the list has none.
    static QDomElement bookmarkOf(const QDomDocument& document, const QString& path) {
        // Matches against the fully encoded file URL, so a space in the path appears as %20.
        const QString href = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        for (QDomElement b = document.documentElement().firstChildElement("bookmark"); !b.isNull();
             b = b.nextSiblingElement("bookmark"))
            if (b.attribute("href") == href) return b;
        return {};
    }
    static QDomElement applicationOf(const QDomElement& bookmark, const QString& name) {
        // Searches the bookmark's whole subtree for application entries and picks the one by its
        // name attribute.
        const QDomNodeList apps = bookmark.elementsByTagName("bookmark:application");
        for (int i = 0; i < apps.size(); ++i)
            if (apps.at(i).toElement().attribute("name") == name) return apps.at(i).toElement();
        return {};
    }
};

TEST_F(DesktopRecent, TheListFollowsTheDataFolderOrTheHomeFolder) {
    EXPECT_EQ(DesktopRecentFiles::listPath(), list());
    // A relative XDG_DATA_HOME falls back to HOME/.local/share, the same as when it is unset.
    environment.set("XDG_DATA_HOME", "relative/data"); // not absolute: ignored, as the desktop does
    EXPECT_EQ(DesktopRecentFiles::listPath(),
              QString::fromStdString(dir.file("home/.local/share/recently-used.xbel")));
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(DesktopRecentFiles::listPath(),
              QString::fromStdString(dir.file("home/.local/share/recently-used.xbel")));
}

TEST_F(DesktopRecent, AFileIsAddedAsABookmarkWithItsTypeAndThisProgram) {
    const QString photo = "/photos/summer trip/beach.jpg";
    // Checks the XBEL root and its two namespaces, the three stamps set to the given time, the
    // MIME type taken from the .jpg extension, and this program's entry with exec "'opalene %u'"
    // and count 1.
    ASSERT_TRUE(DesktopRecentFiles::add(photo, first));
    const QDomDocument document = read();
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "xbel");
    EXPECT_EQ(root.attribute("version"), "1.0");
    EXPECT_EQ(root.attribute("xmlns:bookmark"), "http://www.freedesktop.org/standards/desktop-bookmarks");
    EXPECT_EQ(root.attribute("xmlns:mime"), "http://www.freedesktop.org/standards/shared-mime-info");
    const QDomElement bookmark = bookmarkOf(document, photo);
    ASSERT_FALSE(bookmark.isNull());
    EXPECT_EQ(bookmark.attribute("href"), "file:///photos/summer%20trip/beach.jpg");
    for (const char* stamp : {"added", "modified", "visited"})
        EXPECT_EQ(bookmark.attribute(stamp), "2026-03-01T10:00:00.250Z") << stamp;
    const QDomElement metadata = bookmark.firstChildElement("info").firstChildElement("metadata");
    EXPECT_EQ(metadata.attribute("owner"), "http://freedesktop.org");
    EXPECT_EQ(metadata.firstChildElement("mime:mime-type").attribute("type"), "image/jpeg");
    const QDomElement app = applicationOf(bookmark, "Opalene");
    ASSERT_FALSE(app.isNull());
    EXPECT_EQ(app.attribute("exec"), "'opalene %u'");
    EXPECT_EQ(app.attribute("count"), "1");
    EXPECT_EQ(app.attribute("modified"), "2026-03-01T10:00:00.250Z");
}

// Another program's entries stay; the same file used again is one bookmark, counted and
// stamped anew, its first date kept.
TEST_F(DesktopRecent, WhatOtherProgramsWroteStays) {
    std::filesystem::create_directories(dir.file("data"));
    // A list written by hand, with a bookmark from another program and a photo another program
    // already used.
    std::ofstream(list().toStdString())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
           " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "<bookmark href=\"file:///docs/letter.odt\" added=\"2025-01-01T00:00:00Z\""
           " modified=\"2025-01-01T00:00:00Z\" visited=\"2025-01-01T00:00:00Z\">\n"
           "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"application/x-odt\"/>"
           "<bookmark:groups><bookmark:group>Office</bookmark:group></bookmark:groups>"
           "<bookmark:applications><bookmark:application name=\"Writer\" exec=\"&apos;writer %u&apos;\""
           " modified=\"2025-01-01T00:00:00Z\" count=\"3\"/></bookmark:applications></metadata></info>\n"
           "</bookmark>\n"
           "<bookmark href=\"file:///photos/a.png\" added=\"2025-02-01T00:00:00Z\""
           " modified=\"2025-02-01T00:00:00Z\" visited=\"2025-02-01T00:00:00Z\">\n"
           "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"image/png\"/>"
           "<bookmark:applications><bookmark:application name=\"Viewer\" exec=\"&apos;viewer %u&apos;\""
           " modified=\"2025-02-01T00:00:00Z\" count=\"1\"/></bookmark:applications></metadata></info>\n"
           "</bookmark>\n"
           "</xbel>\n";
    ASSERT_TRUE(DesktopRecentFiles::add("/photos/a.png", first));
    // Adding the same path twice must keep one bookmark. It keeps its first added stamp, takes the
    // later time for modified and visited, and raises this program's count to 2.
    ASSERT_TRUE(DesktopRecentFiles::add("/photos/a.png", later));
    const QDomDocument document = read();
    EXPECT_EQ(document.documentElement().elementsByTagName("bookmark").size(), 2);

    const QDomElement letter = bookmarkOf(document, "/docs/letter.odt");
    ASSERT_FALSE(letter.isNull());
    // The other bookmark is untouched, including its group and its count of 3.
    EXPECT_EQ(letter.attribute("modified"), "2025-01-01T00:00:00Z");
    EXPECT_EQ(letter.elementsByTagName("bookmark:group").at(0).toElement().text(), "Office");
    EXPECT_EQ(applicationOf(letter, "Writer").attribute("count"), "3");
    // The parser turns &apos; into a plain quote, so the stored exec text is kept as written.
    EXPECT_EQ(applicationOf(letter, "Writer").attribute("exec"), "'writer %u'");

    const QDomElement photo = bookmarkOf(document, "/photos/a.png");
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.attribute("added"), "2025-02-01T00:00:00Z");
    EXPECT_EQ(photo.attribute("modified"), "2026-03-02T11:30:00.000Z");
    EXPECT_EQ(photo.attribute("visited"), "2026-03-02T11:30:00.000Z");
    // The earlier program's entry on the same photo stays at count 1, and no second MIME type is
    // added.
    EXPECT_EQ(applicationOf(photo, "Viewer").attribute("count"), "1");
    EXPECT_EQ(applicationOf(photo, "Opalene").attribute("count"), "2");
    EXPECT_EQ(photo.elementsByTagName("mime:mime-type").size(), 1);
}

TEST_F(DesktopRecent, AListThatIsNotXbelIsLeftAlone) {
    std::filesystem::create_directories(dir.file("data"));
    // One text is truncated XML and the other is well-formed but has the wrong root. Both must
    // make add return false and leave the file's bytes unchanged.
    for (const char* text : {"<xbel version=\"1.0\"><bookmark href=", "<html></html>"}) {
        SCOPED_TRACE(text);
        std::ofstream(list().toStdString()) << text;
        EXPECT_FALSE(DesktopRecentFiles::add("/photos/a.png", first));
        EXPECT_EQ(bytes(), text);
    }
}

} // namespace
