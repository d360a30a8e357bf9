#pragma once
// The messages between a program and its image helper (IsolatedRead.h, ImageHelper.h), in order:
// the request; the header; then, when pixels were asked for and the header is sound, the image
// (its memory attached) or the failure. Each side's reading refuses what does not fit.
#include "platform/graphics/Image.h"
#include "platform/imageio/IsolatedRead.h"

#include <string>

namespace imageio::helper {

inline constexpr char kRequest = 'R';
inline constexpr char kHeader = 'H';
inline constexpr char kImage = 'I';
inline constexpr char kFailure = 'F';
// From a spawner (ImageHelper.h) to the program, first on a forked helper's socket: its process,
// as a process file descriptor attached.
inline constexpr char kProcess = 'P';

// `pauseAfterHeader`: the tests' hook (OPALENE_IMAGE_HELPER_PAUSE, ImageHelper.h).
std::string requestMessage(const std::string& path, const IsolatedRead::Request& request,
                           bool pauseAfterHeader = false);
bool requestOfMessage(const std::string& payload, std::string* path, IsolatedRead::Request* request,
                      bool* pauseAfterHeader = nullptr);

std::string headerMessage(const IsolatedRead& header);
bool headerOfMessage(const std::string& payload, IsolatedRead* header);

std::string failureMessage(const std::string& failure);
bool failureOfMessage(const std::string& payload, std::string* failure);

// The image's pixels in a sealed memory file (no side can change its size or bytes once sent),
// rows packed; -1 when memory ran out. The description goes beside it.
int pixelsFile(const graphics::Image& image);
std::string imageMessage(const graphics::Image& image);
// The image over the memory file, mapped without a copy; null when the description or the file
// does not hold it. Closes the file either way.
graphics::ImagePtr imageOfMessage(const std::string& payload, int fd);

} // namespace imageio::helper
