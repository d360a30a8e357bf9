#pragma once
// The wait shown over the content while a photo is written: a 360 x 140 content dialog with a
// spinning spinner and "Saving “<file name>”…". The dialog owns the spinner's timer; it spins
// from construction until the dialog is destroyed. It has no buttons: a write is not cut short.
#include "controls/VQDialog.h"

#include <QTimer>
#include <string>

class AMIndeterminateProgressIndicatorCell;
class QLabel;

class SaveWaitDialog : public VQDialog {
  public:
    explicit SaveWaitDialog(const std::string& path, QObject* parent = nullptr);

    AMIndeterminateProgressIndicatorCell* spinner() const { return _spinner; }
    QLabel* messageField() const { return _messageField; }

  private:
    AMIndeterminateProgressIndicatorCell* _spinner = nullptr;
    QLabel* _messageField = nullptr;
    QTimer _spin;
};
