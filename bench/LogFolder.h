// The logs a benchmark works on: the *.dat files of one folder.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// The paths of the *.dat files in `dir`, in name order; empty when there
// are none.
inline std::vector<std::string> logsIn(const std::string& dir)
{
    std::vector<std::string> paths;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*.dat").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            paths.push_back(dir + "\\" + fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace bench
