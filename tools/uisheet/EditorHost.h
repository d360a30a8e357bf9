#pragma once
// The editor window inside a screen state: the controller owns its window, the host keeps both for
// the sheet and goes after them. The window fills the host at the editor's opening size.
#include "controls/ImageAdditional.h"
#include "editor/RivorezIduvivViewController.h"
#include "platform/foundation/UndoManager.h"

#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <memory>

struct EditorHost : QWidget {
    foundation::UndoManager undo;
    std::unique_ptr<RivorezIduvivViewController> editor;
};

// The editor with no photo yet.
inline std::unique_ptr<EditorHost> emptyEditorHost() {
    auto host = std::make_unique<EditorHost>();
    host->resize(1440, 900);
    host->editor = std::make_unique<RivorezIduvivViewController>(&host->undo);
    QMainWindow* window = host->editor->window();
    window->setParent(host.get(), Qt::Widget);
    window->setGeometry(0, 0, 1440, 900);
    return host;
}

// The editor with the sheet's photo open.
inline std::unique_ptr<EditorHost> editorHost(const QImage& photo) {
    auto host = emptyEditorHost();
    host->editor->openNewImage(ImageAdditional::fromQImage(photo), "Photo");
    return host;
}

inline RivorezIduvivViewController& editorOf(QWidget& widget) {
    return *static_cast<EditorHost&>(widget).editor;
}
