#pragma once
// Caches that live as long as the working image: PostProcess::global_clean() empties every one
// with it. A look family that keeps decoded pictures between runs adds its release function when it
// first fills its cache, so the engine core needs to know no family by name. Thread-safe.
namespace WorkingImageCaches {

// Adds release to the functions release_all() calls; a function added twice is called once.
void add(void (*release)());
// Calls every added function, in the order they were added.
void release_all();

} // namespace WorkingImageCaches
