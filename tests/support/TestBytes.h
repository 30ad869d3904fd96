// Bytes for the tests of files: a repeatable pattern, and a whole file's
// text. Both trees.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace testfiles {

// `size` bytes that look random and are the same for the same `seed`.
inline std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> b(size);
    std::mt19937 rng(seed);
    for (auto& c : b) {
        c = static_cast<std::uint8_t>(rng());
    }
    return b;
}

// The whole file `path` as it is on the disk; empty when it cannot be read.
inline std::string fileText(const std::string& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            text.append(buf, n);
        }
        std::fclose(f);
    }
    return text;
}

} // namespace testfiles
