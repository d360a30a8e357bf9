#pragma once
// Which program reads untrusted image files in a process of its own (IsolatedRead.h). The
// editor's programs set it as they start; while none is set, reads stay in this process, as the
// lower layers' tests and build tools want.
#include <string>

namespace imageio {

inline constexpr const char* kHelperProgramName = "opalene-image-helper";

// Any thread; empty turns the helper off.
void setHelperProgram(std::string path);
std::string helperProgram();

// The helper beside the running program, else in libexec/opalene of the prefix it is installed
// under (foundation/CompanionProgram.h); empty when neither is an executable file.
std::string findHelperProgram();
// Sets the helper findHelperProgram finds; false, reads staying in this process, when none is.
bool useFoundHelperProgram();

} // namespace imageio
