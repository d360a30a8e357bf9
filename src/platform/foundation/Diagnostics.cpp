#include "platform/foundation/Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace foundation {

bool diagnosticsEnabled() {
    // Read at each call: cheap next to what is being reported, and tests switch it.
    const char* value = std::getenv("OPALENE_DIAGNOSTICS");
    return value && *value && std::strcmp(value, "0") != 0;
}

void diagnostic(const char* format, ...) {
    if (!diagnosticsEnabled()) return;
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s\n", line);
}

} // namespace foundation
