#pragma once
// The programs an installation's programs start (the image helper, the batch worker): beside the
// program that starts them, as in the build tree, else in libexec/opalene of the prefix it is
// installed under. One rule for every one of them, and for where the installation's bundle lies.
#include <string>
#include <vector>

namespace foundation {

// The folder an installation's bin/, libexec/ and share/ stand in, for a program at programPath:
// <prefix> for <prefix>/bin/<program> and for <prefix>/libexec/opalene/<program>, else the
// folder above the program's own.
std::string installationPrefix(const std::string& programPath);

// Where a companion called `name` of the program at programPath may be, in the order looked at.
std::vector<std::string> companionProgramPlaces(const std::string& programPath, const std::string& name);

// The first of those places that holds an executable file; empty when none does.
std::string findCompanionProgram(const std::string& programPath, const std::string& name);
// The same for the running program; empty when its own path cannot be read.
std::string findCompanionProgram(const std::string& name);

// The running program's path (/proc/self/exe); empty when it cannot be read.
std::string runningProgramPath();

} // namespace foundation
