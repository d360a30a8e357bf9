#pragma once
// The image library keeps a thread pool of its own, sized to the machine unless told: confined to
// a few processors (taskset, a container's quota), it would run more threads than it may use.
namespace imageio {

// Sizes the image library's pool to the processors this process may use; call once at start.
void limitLibraryThreads();

// The number of threads the image library's pool uses now.
int libraryThreads();

} // namespace imageio
