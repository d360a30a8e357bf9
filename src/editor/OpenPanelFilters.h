#pragma once
// The name filters of the panels that open a photo: every readable image first, then one entry per
// readable format, then every file. Built from the image layer's readable types, so a format its
// codecs read is never hidden. Each extension is matched in lower and upper case, since the
// panels match case on Linux and cameras name their files "DSC_0001.JPG".
#include <QStringList>

class OpenPanelFilters {
  public:
    static QStringList nameFilters();
};
