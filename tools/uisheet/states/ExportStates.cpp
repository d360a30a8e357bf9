// Save As's options, asked after the save panel over the editor with its photo: JPEG and WebP
// quality, TIFF compression.
#include "EditorHost.h"
#include "UiSheetRegistry.h"
#include "app/ExportOptionsSheet.h"
#include "controls/VQDialog.h"
#include "controls/ViewAlpha.h"

namespace {

// Shown once the window has its size, as the content view has when the panel closes.
void showSheet(QWidget& widget, const char* type, const char* path) {
    QWidget* content = editorOf(widget).contentView();
    ExportOptionsSheet::ask(content, {}, type, path, [](const foundation::Dictionary&) {});
    if (ExportOptionsSheet* sheet = ExportOptionsSheet::shownOver(content))
        ViewAlpha::setAlpha(sheet->dialog()->view(), 1.0); // already faded in
}

std::unique_ptr<QWidget> editorWithPhoto(const QImage& photo) {
    return std::unique_ptr<QWidget>(editorHost(photo));
}

} // namespace

OPALENE_UISHEET_STATE("export_options_sheet_jpeg", editorWithPhoto, [](QWidget& widget) {
    showSheet(widget, "public.jpeg", "/home/user/Pictures/Harbour at dusk.jpg");
});
OPALENE_UISHEET_STATE("export_options_sheet_tiff", editorWithPhoto, [](QWidget& widget) {
    showSheet(widget, "public.tiff", "/home/user/Pictures/Lighthouse.tiff");
});
OPALENE_UISHEET_STATE("export_options_sheet_webp", editorWithPhoto, [](QWidget& widget) {
    showSheet(widget, "org.webmproject.webp", "/home/user/Pictures/Market.webp");
});
