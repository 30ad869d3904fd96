// What the program's start-up took from the settings file before it read
// the file itself: each key read on its own through the system's profile
// functions. The tests hold the program's own reading to it.
#pragma once

#include "app/SettingsFile.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace settingstest {

// What the start-up took before: each key read on its own, into a buffer of
// MAX_PATH bytes cleared before the read; "count" as an integer, then
// "select<n>" for n from 0 while n < count, up to the first read that
// yields no text.
inline settingsfile::Stored readPerKey(const std::string& ini)
{
    settingsfile::Stored s;
    char value[MAX_PATH];
    std::memset(value, 0, sizeof value);
    ::GetPrivateProfileStringA("default", "folder", "", value, sizeof value, ini.c_str());
    s.folder = value;
    std::memset(value, 0, sizeof value);
    ::GetPrivateProfileStringA("default", "zfname", "", value, sizeof value, ini.c_str());
    s.zipName = value;
    const int count = static_cast<int>(::GetPrivateProfileIntA("default", "count", 0, ini.c_str()));
    for (int n = 0; n < count; ++n) {
        std::memset(value, 0, sizeof value);
        const std::string key = "select" + std::to_string(n);
        if (::GetPrivateProfileStringA("default", key.c_str(), "", value, sizeof value, ini.c_str()) == 0) {
            break;
        }
        s.text.insert(s.text.end(), value, value + std::strlen(value) + 1);
    }
    s.remembered = {};
    for (std::size_t at = 0; at < s.text.size();
         at += std::strlen(reinterpret_cast<const char*>(&s.text[at])) + 1) {
        s.remembered.push_back(reinterpret_cast<const char*>(&s.text[at]));
    }
    return s;
}

inline std::vector<std::string> paths(const settingsfile::Stored& s)
{
    return std::vector<std::string>(s.remembered.begin(), s.remembered.end());
}

inline std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

} // namespace settingstest
