// Order checks on sequences of texts (titles, boxes) that the tests record.
#pragma once

#include <string>
#include <vector>

namespace dialogtest {

// True when every element of `part` occurs in `whole` in the same order,
// each at a later place than the one before it.
inline bool inOrderWithin(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    size_t at = 0;
    for (const std::string& p : part) {
        while (at < whole.size() && whole[at] != p) {
            ++at;
        }
        if (at == whole.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace dialogtest
