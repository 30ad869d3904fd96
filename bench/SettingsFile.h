// The settings file of a benchmark that runs the dialog in its own process.
#pragma once

#include "app/App.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace bench {

// Points the program's settings file at one of this process's own,
// "<temporary folder><name>-<process id>.ini", and removes any file of that
// name, so that the dialog starts without settings and its save goes there.
// The temporary folder, ending in "\".
inline std::string useOwnSettingsFile(const char* name)
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s%s-%lu.ini", temp, name,
                  static_cast<unsigned long>(::GetCurrentProcessId()));
    ::DeleteFileA(g_iniPath);
    return temp;
}

} // namespace bench
