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

// The R of "--reps R" among argv[first], ..., argv[argc - 1], at least 1;
// `fallback` when it is not given.
inline int repsOption(int argc, char** argv, int first, int fallback)
{
    int reps = fallback;
    for (int i = first; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0) {
            const int n = std::atoi(argv[++i]);
            reps = n > 1 ? n : 1;
        }
    }
    return reps;
}

} // namespace bench
