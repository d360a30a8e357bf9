/*
 * Adds a file to the desktop's shared XBEL recently-used list. add reads any existing list, finds
 * or creates the bookmark whose href is the file's URL, and has noteUse stamp its times, MIME type
 * and this program's application entry with a use count. The helpers find an element or create it,
 * so repeated calls reuse elements rather than adding copies.
 */
#include "editor/DesktopRecentFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

Q_LOGGING_CATEGORY(lcRecentFiles, "opalene.recentfiles", QtWarningMsg)

namespace {

constexpr const char* kBookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info";
constexpr const char* kApplicationName = "Opalene";

// This is the skeleton used when no list exists or the file is blank. It holds the XML declaration
// and an xbel root declaring the prefixes that noteUse's element names use.
QDomDocument emptyList() {
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    QDomElement root = document.createElement("xbel");
    root.setAttribute("version", "1.0");
    root.setAttribute("xmlns:bookmark", kBookmarkNamespace);
    root.setAttribute("xmlns:mime", kMimeNamespace);
    document.appendChild(root);
    return document;
}

// Returns the first child of that name, or appends a new empty one, so a second call returns the
// element the first made.
QDomElement child(QDomElement parent, const QString& name) {
    QDomElement found = parent.firstChildElement(name);
    if (found.isNull()) found = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
    return found;
}

// The freedesktop metadata block of a bookmark, made when missing.
QDomElement metadataOf(QDomElement bookmark) {
    QDomElement info = child(bookmark, "info");
    for (QDomElement m = info.firstChildElement("metadata"); !m.isNull();
         m = m.nextSiblingElement("metadata"))
        if (m.attribute("owner") == "http://freedesktop.org") return m;
    QDomElement metadata = info.appendChild(bookmark.ownerDocument().createElement("metadata")).toElement();
    metadata.setAttribute("owner", "http://freedesktop.org");
    return metadata;
}

void noteUse(QDomElement bookmark, const QString& path, const QString& stamp) {
    // added is set only on the first use; modified and visited move to each new stamp.
    if (!bookmark.hasAttribute("added")) bookmark.setAttribute("added", stamp);
    bookmark.setAttribute("modified", stamp);
    bookmark.setAttribute("visited", stamp);
    QDomElement metadata = metadataOf(bookmark);
    QDomElement mime = child(metadata, "mime:mime-type");
    mime.setAttribute("type", QMimeDatabase().mimeTypeForFile(path).name());
    QDomElement applications = child(metadata, "bookmark:applications");
    QDomElement application;
    for (QDomElement a = applications.firstChildElement("bookmark:application"); !a.isNull();
         a = a.nextSiblingElement("bookmark:application"))
        if (a.attribute("name") == kApplicationName) application = a;
    if (application.isNull()) {
        application = applications.appendChild(bookmark.ownerDocument().createElement("bookmark:application"))
                          .toElement();
        application.setAttribute("name", kApplicationName);
    }
    application.setAttribute("exec", "'opalene %u'");
    application.setAttribute("modified", stamp);
    // A missing count reads as 0 through toInt, so the first use writes 1 and each later one adds
    // 1.
    application.setAttribute("count", application.attribute("count").toInt() + 1);
}

} // namespace

QString DesktopRecentFiles::listPath() {
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME falls back to the home folder. For example, with it unset
    // and home /home/u, the list is /home/u/.local/share/recently-used.xbel.
    const QString folder = QDir::isAbsolutePath(dataHome) ? dataHome : QDir::homePath() + "/.local/share";
    return folder + "/recently-used.xbel";
}

bool DesktopRecentFiles::add(const QString& absolutePath, const QDateTime& now) {
    const QString file = listPath();
    QDomDocument document = emptyList();
    QFile existing(file);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = existing.readAll();
        // Another program's list, even an empty or damaged one, is never replaced by one without its entries.
        QDomDocument read;
        // A file holding only whitespace counts as empty and gets the skeleton; anything else must
        // parse and have an xbel root.
        if (!bytes.trimmed().isEmpty() &&
            (!read.setContent(bytes) || read.documentElement().tagName() != "xbel")) {
            qCWarning(lcRecentFiles) << "not adding to" << file << ": it is not a bookmark list";
            return false;
        }
        if (!bytes.trimmed().isEmpty()) document = read;
    }
    const QString href = QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded);
    const QString stamp = now.toUTC().toString(Qt::ISODateWithMs);
    QDomElement root = document.documentElement();
    QDomElement bookmark;
    for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
         b = b.nextSiblingElement("bookmark"))
        if (b.attribute("href") == href) bookmark = b;
    if (bookmark.isNull()) {
        bookmark = root.appendChild(document.createElement("bookmark")).toElement();
        bookmark.setAttribute("href", href);
    }
    noteUse(bookmark, absolutePath, stamp);

    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    QSaveFile out(file);
    // A failed open or write skips commit and leaves the old list as it was; toByteArray(2)
    // indents by two spaces.
    if (!out.open(QIODevice::WriteOnly) || out.write(document.toByteArray(2)) < 0 || !out.commit()) {
        qCWarning(lcRecentFiles) << "cannot write" << file;
        return false;
    }
    return true;
}
