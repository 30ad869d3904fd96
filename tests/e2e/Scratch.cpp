/*
 * Lays out a fresh install in order: folders, checks on both built files, copies, then the flash
 * image; the first failure returns false and leaves on disk what was already made.
 */
#include "tests/e2e/Scratch.h"

#include "tests/e2e/Driver.h"
#include "tests/e2e/Flash.h"

namespace e2e {

bool installScratch(const std::string& name, const std::string& program, const std::string& library,
                    ScratchInstall* out, std::string* error)
{
    // Filled locally and copied to out only at the end, so a failed call leaves the caller's
    // struct unchanged.
    ScratchInstall s;
    s.root = pathIn(pathIn(folderOf(ownExePath()), "scratch"), name);
    // Must come before the folders are made, so settings or flash data from an earlier run under
    // this name don't carry over.
    removeTree(s.root);
    s.app = pathIn(s.root, "app");
    s.tmp = pathIn(s.root, "tmp");
    if (!makeFolders(s.app) || !makeFolders(s.tmp)) {
        *error = "cannot make the scratch folder " + s.root;
        return false;
    }
    const std::string programPath = windowsPath(program);
    const std::string libraryPath = windowsPath(library);
    if (!fileExists(programPath)) {
        *error = "the program is not built: " + programPath;
        return false;
    }
    if (!fileExists(libraryPath)) {
        *error = "the device library is not built: " + libraryPath;
        return false;
    }
    s.exe = pathIn(s.app, "mirero.exe");
    if (!copyFile(programPath, s.exe) || !copyFile(libraryPath, pathIn(s.app, "pieceif.dll"))) {
        *error = "cannot copy the program into " + s.app;
        return false;
    }
    s.image = pathIn(s.app, "piece.pfi");
    s.ini = pathIn(s.app, "mirero.ini");
    if (!writeFlashImage(s.image, {}, error)) {
        return false;
    }
    *out = s;
    return true;
}

} // namespace e2e
