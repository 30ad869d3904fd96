// Command-line helpers of the benchmark programs.
#pragma once

#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

// "N,N,..." as numbers, in their order.
inline std::vector<int> parseCounts(const char* text)
{
    std::vector<int> out;
    for (const char* p = text; *p != '\0';) {
        out.push_back(std::atoi(p));
        p = std::strchr(p, ',');
        if (p == nullptr) {
            break;
        }
        ++p;
    }
    return out;
}

} // namespace bench
