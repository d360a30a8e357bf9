#pragma once
// The desktop's own recently-used list ($XDG_DATA_HOME/recently-used.xbel, by default under
// ~/.local/share), which file dialogs and launchers of every program show. A file the program
// opened or saved is added as a bookmark with its MIME type and this program as an application
// that used it; everything other programs wrote stays as it was. The file is replaced whole in
// one step, so a reader never sees half of it; one that cannot be read as XBEL is left alone.
#include <QDateTime>
#include <QString>

class DesktopRecentFiles {
  public:
    // The list's file: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    static QString listPath();
    // Adds or refreshes the entry of an absolute path at `now`; false when the list was not written.
    static bool add(const QString& absolutePath, const QDateTime& now = QDateTime::currentDateTimeUtc());
};
