#pragma once
// The messages between a program and its image helper (IsolatedRead.h, IsolatedWrite.h,
// ImageHelper.h), in order. A read: the request; the header; then, when pixels were asked for and
// the header is sound, the image (its memory attached) or the failure. A save: the encoding (the
// picture's memory attached), the target (the open file attached); then written or the failure.
// Each side's reading refuses what does not fit.
#include "platform/graphics/Image.h"
#include "platform/imageio/IsolatedRead.h"
#include "platform/imageio/IsolatedWrite.h"

#include <string>

namespace imageio::helper {

inline constexpr char kRequest = 'R';
inline constexpr char kHeader = 'H';
inline constexpr char kImage = 'I';
inline constexpr char kFailure = 'F';
// From a spawner (ImageHelper.h) to the program, first on a forked helper's socket: its process,
// as a process file descriptor attached.
inline constexpr char kProcess = 'P';
inline constexpr char kEncode = 'E';
inline constexpr char kTarget = 'T';
inline constexpr char kWritten = 'W';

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
// rows packed; -1 when memory ran out. The description goes beside it. A large image mapped from
// such a file (imageOfMessage) is handed over as that file, without a copy.
int pixelsFile(const graphics::Image& image);
std::string imageMessage(const graphics::Image& image);
// The image over the memory file, mapped without a copy; null when the description or the file
// does not hold it. Closes the file either way.
graphics::ImagePtr imageOfMessage(const std::string& payload, int fd);

// A save's encoding: the type identifier, the properties and the image's description (its
// pixels go beside, pixelsFile). `pauseWhenWritten`: the tests' hook (OPALENE_IMAGE_HELPER_PAUSE).
std::string encodeMessage(const std::string& type, const foundation::Dictionary& properties,
                          const graphics::Image& image, const IsolatedWrite::Request& request,
                          bool pauseWhenWritten = false);
bool encodeOfMessage(const std::string& payload, std::string* type, foundation::Dictionary* properties,
                     std::string* image, IsolatedWrite::Request* request, bool* pauseWhenWritten = nullptr);

} // namespace imageio::helper
