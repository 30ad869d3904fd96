// What the benchmarks that drive the real program from outside share: a
// copy of the program of their own, and the logs of a folder as the
// listing names them.
#pragma once

#include "tests/e2e/Driver.h"

#include <string>
#include <vector>

namespace bench {

// Copies `program` and the libraries beside it into `scratch` (made when
// missing). The copy's path, or an empty text when it could not be made.
inline std::string copyProgram(const std::string& program, const std::string& scratch)
{
    e2e::makeFolders(scratch);
    const std::string exe = e2e::pathIn(scratch, "mirero.exe");
    if (!e2e::copyFile(program, exe)) {
        return std::string();
    }
    WIN32_FIND_DATAA fd;
    const std::string from = e2e::folderOf(program);
    const HANDLE h = FindFirstFileA(e2e::pathIn(from, "*.dll").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            e2e::copyFile(e2e::pathIn(from, fd.cFileName), e2e::pathIn(scratch, fd.cFileName));
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return exe;
}

// Appends the ".dat" files of the tree `dir` to `out`, in the order the
// listing meets them and with their paths joined as it joins them (folders
// whose names begin with a dot are not entered).
inline void findLogs(const std::string& dir, std::vector<std::string>* out)
{
    WIN32_FIND_DATAA fd;
    const HANDLE h = FindFirstFileA(e2e::pathIn(dir, "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string path = e2e::pathIn(dir, fd.cFileName);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (fd.cFileName[0] != '.') {
                findLogs(path, out);
            }
        } else if (path.size() > 4 && _stricmp(path.c_str() + path.size() - 4, ".dat") == 0) {
            out->push_back(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

} // namespace bench
