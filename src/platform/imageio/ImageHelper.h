#pragma once
// The image helper's side (the program "opalene-image-helper", IsolatedRead.h, IsolatedWrite.h):
// it takes one request on the socket that is its standard input, puts its limits on itself (no
// core file, the memory budget over the address space its libraries already take, the time limit
// as processor time; it also ends with the program that started it), and either reads the file
// and answers with the header and then the image or the failure, or encodes a save into the file
// it was handed and answers whether it wrote it; then it ends.
//
// Started with "--spawner", it is a spawner instead, which spares each read the second its
// libraries take to load: it loads them once, then for each socket handed to it on its standard
// input (a Unix socket, one byte with the socket attached) forks a helper that serves that socket
// as above, and sends first on it the helper's process file descriptor (pidfd), by which the
// program kills it. It reaps its helpers, and ends at the end of its input.
//
// For tests of a helper that dies or hangs mid-read or mid-save: while OPALENE_IMAGE_HELPER_PAUSE
// is "header" in the reading program's environment, the request asks the helper to stop itself
// (SIGSTOP) once the header is sent; while it is "written" in the saving program's, once the file
// is written and before it says so. The helper reads no environment of its own for it.
namespace imageio {

// The helper's main; its exit status is 0 when it answered, 1 when no sound request came.
int runImageHelper();
// The spawner's main: 0 at the end of its input.
int runImageHelperSpawner();
inline constexpr const char* kSpawnerArgument = "--spawner";

} // namespace imageio
