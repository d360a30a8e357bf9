#pragma once
// The export options of Save As, asked after the save panel in the editor's own in-window dialog:
// the quality, or the TIFF compression, of the format the panel chose, with Cancel and Save (the
// default: Return). The desktop's dialog cannot hold them, and the format is already chosen, so
// the sheet has no format menu. Cancel (also Escape and the close button) cancels the save.
#include "app/KXExportOptionsView.h"
#include "controls/VQDialogDelegate.h"
#include "platform/foundation/Value.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class VQDialog;
class QWidget;

class ExportOptionsSheet : public QObject, private VQDialogDelegate {
  public:
    static constexpr const char* kObjectName = "exportOptionsSheet";
    // The sheet shown over `host` (a child of it), if any. No meta-object: found by name and type.
    static ExportOptionsSheet* shownOver(QWidget* host);
    using Save = std::function<void(const foundation::Dictionary& properties)>;

    // For the file `path` of `type`: shows the sheet over `host` when the type has options, and
    // calls `save` with the properties for the writer on Save, never on Cancel. A type without
    // options (or one the options do not offer) is saved at once. The sheet deletes itself once
    // answered, and goes with `host`.
    static void ask(QWidget* host, const foundation::Dictionary& metadata, const std::string& type,
                    const std::string& path, Save save);

    ~ExportOptionsSheet() override;

    KXExportOptionsView* options() const { return _options; }
    VQDialog* dialog() const { return _dialog.get(); }

  private:
    ExportOptionsSheet(QWidget* host, std::unique_ptr<KXExportOptionsView> options, const std::string& path,
                       Save save);
    void okButtonClickInDialog(VQDialog*) override;
    void destructiveButtonClickInDialog(VQDialog*) override;
    void finish(bool save);

    std::unique_ptr<VQDialog> _dialog;
    QPointer<KXExportOptionsView> _options; // inside the dialog's panel, which owns it
    Save _save;
    bool _answered = false;
};
