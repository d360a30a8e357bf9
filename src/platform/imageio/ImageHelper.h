#pragma once
// The image helper's side (the program "opalene-image-helper", IsolatedRead.h): it takes one
// request on the socket that is its standard input, puts its limits on itself (no core file, the
// memory budget over the address space its libraries already take, the time limit as processor
// time; it also ends with the program that started it), reads the file and answers with the
// header and then the image or the failure, and ends.
//
// For tests of a helper that dies or hangs mid-read: with OPALENE_IMAGE_HELPER_PAUSE set to
// "header" in its environment, it stops itself (SIGSTOP) once the header is sent.
namespace imageio {

// The helper's main; its exit status is 0 when it answered, 1 when no sound request came.
int runImageHelper();

} // namespace imageio
