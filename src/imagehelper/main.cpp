// opalene-image-helper: reads one untrusted image file for the program that started it, in a
// process of its own (platform/imageio/ImageHelper.h).
#include "platform/imageio/ImageHelper.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], imageio::kSpawnerArgument) == 0)
        return imageio::runImageHelperSpawner();
    return imageio::runImageHelper();
}
