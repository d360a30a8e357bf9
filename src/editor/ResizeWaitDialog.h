#pragma once
// The wait shown while a photo above the editor's pixel cap is decoded and reduced under it: a
// 360 x 180 content dialog with a spinning spinner and the message naming the cap in megapixels.
// The dialog owns the spinner's timer; it spins from construction until the dialog is destroyed.
#include "controls/VQDialog.h"

#include <QTimer>

class AMIndeterminateProgressIndicatorCell;

class ResizeWaitDialog : public VQDialog {
  public:
    // `maxPixels`: the cap the message names.
    explicit ResizeWaitDialog(double maxPixels, QObject* parent = nullptr);

    AMIndeterminateProgressIndicatorCell* resizeSpinner() const { return _resizeSpinner; }
    QLabel* messageField() const { return _messageField; }

  private:
    AMIndeterminateProgressIndicatorCell* _resizeSpinner = nullptr;
    QLabel* _messageField = nullptr;
    QTimer _spin;
};
