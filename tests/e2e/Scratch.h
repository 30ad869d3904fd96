// A scenario's own copy of the program: a scratch folder beside the test
// program, made anew, with the program, the device library and a blank
// flash image in app\ and a temporary folder in tmp\. It is kept after the
// run for inspection.
#pragma once

#include <string>

namespace e2e {

struct ScratchInstall {
    std::string root;  // <test program's folder>\scratch\<name>
    std::string app;   // root\app: mirero.exe, pieceif.dll, piece.pfi
    std::string tmp;   // root\tmp: the program's TMP and TEMP
    std::string exe;   // app\mirero.exe
    std::string image; // app\piece.pfi
    std::string ini;   // app\mirero.ini (not written here)
};

// Makes the scratch folder `name` from the built `program` and `library`
// (paths as the build gives them). False with `error` when any part cannot
// be made.
bool installScratch(const std::string& name, const std::string& program, const std::string& library,
                    ScratchInstall* out, std::string* error);

} // namespace e2e
