/*
 * Opens a save dialog for one custom preset, offering a file name made from the preset's name, and
 * passes the chosen path to write. write asks the shared presets manager to save that preset
 * there. The dialog deletes itself on close, and the callback holds the preset by shared pointer.
 * A failed save shows an alert with the file's name and the manager's reason.
 */
#include "editor/browser/PresetExportPanel.h"

#include "controls/Localized.h"
#include "engine/CustomPreset.h"
#include "engine/CustomPresetsManager.h"
#include "platform/appkit/Alert.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

void PresetExportPanel::open(QWidget* window, std::shared_ptr<CustomPreset> preset) {
    if (!preset) return;
    auto* panel = new QFileDialog(window, localized("Export Preset"));
    panel->setObjectName(kObjectName);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setNameFilter(localized("Presets backup") + " (*.backup)");
    panel->setDefaultSuffix("backup");
    panel->selectFile(fileNameFor(*preset));
    // The panel is the connection's context object, so the connection goes away with the dialog.
    // The window is held as a QPointer, so a window closed while the panel was open arrives here
    // as null.
    QObject::connect(panel, &QFileDialog::fileSelected, panel,
                     [window = QPointer<QWidget>(window), preset](const QString& file) {
                         write(window, preset, file.toStdString());
                     });
    // open() returns at once instead of running a modal loop; the write happens later, from
    // fileSelected.
    panel->open();
}

bool PresetExportPanel::write(QWidget* window, const std::shared_ptr<CustomPreset>& preset,
                              const std::string& path) {
    if (!preset || path.empty()) return false;
    std::string reason;
    if (CustomPresetsManager::sharedCustomPresetsManager().savePresetAtPath(preset, path, &reason))
        return true;
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    // The file's name goes in curly quotes, with the manager's reason on the next line.
    const QString informative =
        QString(QChar(0x201C)) + name + QChar(0x201D) + "\n" + QString::fromStdString(reason);
    appkit::Alert::alertWithMessageText(localizedString("The preset cannot be exported"),
                                        localizedString("OK"), "", "", informative.toStdString())
        .beginSheetModalForWindow(window, [](int) {});
    return false;
}

QString PresetExportPanel::fileNameFor(const CustomPreset& preset) {
    QString name = QString::fromStdString(preset.name()).trimmed();
    name.replace('/', '-');
    // Examples: "  .hidden " trims to ".hidden" and gives "preset.hidden.backup"; an empty name
    // gives "preset.backup"; "a/b" gives "a-b.backup".
    if (name.isEmpty() || name.startsWith('.')) name.prepend("preset");
    return name + ".backup";
}
