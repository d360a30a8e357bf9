#pragma once
// The wait shown over the content while work the user cannot cut short runs on a worker: a content
// dialog without buttons, a spinner that spins from construction until the dialog is destroyed (the
// dialog owns its timer) and one white message. The editor shows it while a photo above the pixel
// cap is decoded and reduced (`reducing`, 360 x 180, naming the cap in megapixels) and while a photo
// is written (`saving`, 360 x 140, "Saving “<file name>”…").
#include "controls/VQDialog.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <string>

class AMIndeterminateProgressIndicatorCell;

class WaitDialog : public VQDialog {
  public:
    // What one wait shows and where; frames are the dialog's y-up ones. `name` prefixes the object
    // names of the dialog and its parts ("<name>WaitDialog", "<name>WaitContent", "<name>Spinner",
    // "<name>WaitMessage").
    struct Content {
        QString name;
        QSizeF size;
        QPointF spinnerOrigin;
        QRectF messageFrame;
        QString message;
    };
    // `maxPixels`: the cap the message names.
    static Content reducing(double maxPixels);
    // `path`: the file written, named by its last component.
    static Content saving(const std::string& path);

    explicit WaitDialog(const Content& content, QObject* parent = nullptr);

    AMIndeterminateProgressIndicatorCell* spinner() const { return _spinner; }
    QLabel* messageField() const { return _messageField; }

  private:
    AMIndeterminateProgressIndicatorCell* _spinner = nullptr;
    QLabel* _messageField = nullptr;
    QTimer _spin;
};
