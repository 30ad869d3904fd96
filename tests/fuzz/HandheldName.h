// The handheld's file-name pattern, written out on its own for the fuzz
// targets: 1 to 8 of [0-9a-z_], optionally a dot and 1 to 3 more.
#pragma once

#include <string>

namespace fuzzname {

inline bool deviceChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_';
}

inline bool takenByHandheld(const std::string& name)
{
    std::size_t base = 0;
    while (base < name.size() && deviceChar(name[base])) {
        ++base;
    }
    if (base < 1 || base > 8) {
        return false;
    }
    if (base == name.size()) {
        return true;
    }
    if (name[base] != '.') {
        return false;
    }
    const std::size_t ext = name.size() - base - 1;
    if (ext < 1 || ext > 3) {
        return false;
    }
    for (std::size_t i = base + 1; i < name.size(); ++i) {
        if (!deviceChar(name[i])) {
            return false;
        }
    }
    return true;
}

} // namespace fuzzname
