#pragma once
// One image the batch asks for: a preview for the window's list or a photo at a given size,
// processed by the batch's look or not.
#include <QSize>

#include <string>

struct KXBatchImageRequest {
    std::string imageUrl;      // the input file
    QSize imageSize;           // the size of the wanted output, in pixels
    bool isThumbnail = false;  // a preview for the list
    bool shouldProcess = true; // false: the scaled input itself
};
