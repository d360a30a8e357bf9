#pragma once
// The formats of the save panel: one name filter per type offered, and the file a save writes from
// the filter chosen and the name typed. A typed extension that names a writable format wins (the
// bytes always match the name); any other name gets the chosen filter's extension added, so
// "notes.v2" saved as PNG is "notes.v2.png". Plain data: the desktop's dialog reports only the
// name and the filter, so both panels end here.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class SaveFormatChoice {
  public:
    struct Target {
        std::string path;
        std::string type;
    };

    // `offered`: the types the panel lists, in its order (types without an extension are left
    // out); `startType`: the one it starts on, also taken when the chosen filter is none of them.
    SaveFormatChoice(const std::vector<std::string>& offered, std::string startType);

    const std::vector<std::string>& types() const { return _types; }
    // "JPEG image (*.jpg *.jpeg)", one per type, same order.
    const QStringList& nameFilters() const { return _filters; }
    // The filter of a type offered, else an empty string.
    QString nameFilterForType(const std::string& type) const;
    // The type of one of the filters, else the start type.
    std::string typeForNameFilter(const QString& filter) const;
    const std::string& startType() const { return _startType; }
    // The name the panel proposes for a photo called `baseName`, with the start type's extension.
    QString proposedName(const QString& baseName) const;

    Target targetFor(const std::string& typedPath, const QString& chosenFilter) const;
    // The same rule for a type already known.
    static Target targetForType(const std::string& typedPath, const std::string& chosenType);

  private:
    std::vector<std::string> _types;
    QStringList _filters;
    std::string _startType;
};
