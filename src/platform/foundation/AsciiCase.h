#pragma once
// Text in lower case, letter by letter in ASCII: for comparing keys and names typed in any case.
// Bytes outside ASCII (UTF-8 sequences) are kept as they are.
#include <algorithm>
#include <cctype>
#include <string>

namespace foundation {

inline std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::tolower(c)) : char(c); });
    return text;
}

} // namespace foundation
