// opalene-image-helper: reads one untrusted image file for the program that started it, in a
// process of its own (platform/imageio/ImageHelper.h).
#include "platform/imageio/ImageHelper.h"

int main() {
    return imageio::runImageHelper();
}
