// Saves settings into a file, for tests that run it under conditions a
// test program cannot make for itself (a file size limit set from outside).
//
//   settings_save.exe INI N [--per-key | --section]
//
// Writes folder, zfname, N selected paths and count into section "default"
// of INI as the program's close does (settingsfile::writeKeys), or the two
// former ways: with --per-key one profile write per key, with --section one
// profile write of the whole section (of those keys alone). Exit status: 0 when
// the file was written (or held every value already), 1 when it was not, 2
// for a wrong use.
#include "app/SettingsFile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: settings_save INI N [--per-key | --section]\n");
        return 2;
    }
    const char* ini = argv[1];
    const int n = std::atoi(argv[2]);
    std::vector<profile::Setting> keys = {{"folder", "C:\\logs"}, {"zfname", "2chlog"}};
    for (int i = 0; i < n; ++i) {
        keys.push_back({profile::selectKey(i), "C:\\logs\\board" + std::to_string(i / 500) + "\\" +
                                                   std::to_string(1000000000 + i) + ".dat"});
    }
    keys.push_back({"count", std::to_string(n)});
    if (argc > 3 && std::strcmp(argv[3], "--per-key") == 0) {
        bool ok = true;
        for (const profile::Setting& k : keys) {
            ok = ::WritePrivateProfileStringA("default", k.key.c_str(), k.value.c_str(), ini) && ok;
        }
        return ok ? 0 : 1;
    }
    if (argc > 3 && std::strcmp(argv[3], "--section") == 0) {
        std::string section;
        for (const profile::Setting& k : keys) {
            section += k.key + "=" + k.value;
            section += '\0';
        }
        section += '\0';
        return ::WritePrivateProfileSectionA("default", section.data(), ini) ? 0 : 1;
    }
    return settingsfile::writeKeys(ini, "default", profile::writesOf(keys)) == settingsfile::Saved::FAILED
               ? 1
               : 0;
}
