// opalene_desktop_entry <template> <output>: writes the desktop entry with its MimeType line filled
// in from the image layer's readable types, each named as the desktop's MIME database names its
// extension, so "Open with" offers the program for exactly the files it can open.
#include "platform/imageio/TypeIdentifiers.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStringList>
#include <cstdio>

namespace {

QStringList readableMimeTypes() {
    const QMimeDatabase database;
    QStringList types;
    for (const std::string& identifier : imageio::sourceTypeIdentifiers()) {
        for (const std::string& extension : imageio::extensionsForType(identifier)) {
            const QMimeType type = database.mimeTypeForFile("photo." + QString::fromStdString(extension),
                                                            QMimeDatabase::MatchExtension);
            if (type.isDefault() || types.contains(type.name())) continue;
            types << type.name();
        }
    }
    return types;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: opalene_desktop_entry <template> <output>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "opalene_desktop_entry: cannot read %s\n", argv[1]);
        return 1;
    }
    const QStringList types = readableMimeTypes();
    if (types.isEmpty()) {
        std::fprintf(stderr, "opalene_desktop_entry: no readable image type has a MIME type\n");
        return 1;
    }
    QByteArray text = in.readAll();
    text.replace("@MIME_TYPES@", (types.join(';') + ';').toUtf8());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()) {
        std::fprintf(stderr, "opalene_desktop_entry: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
