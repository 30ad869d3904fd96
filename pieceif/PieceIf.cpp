// The device library, with the handheld's flash kept in a PFI image file.
//
// "Connecting" finds and checks the image and takes it for this program
// alone until the connection is closed (a second program that connects
// meanwhile is told the library is in use); each write reads the image
// afresh, changes it in memory and saves it whole, so that the image on the
// disk is always either the old or the new one. The settings come from the
// library's own environment variables (see README.md).
#include <pieceif.h>

#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "common/PathParts.h"
#include "common/WholeFile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The image code's results are the library's own numbers, passed on
// unchanged; the two lists must not drift apart.
static_assert(pfi::OK == ISM_OK, "success is 0 in both");
static_assert(pfi::ERR_FAILED == ISM_ERR_FAILED, "the general failure");
static_assert(pfi::ERR_NO_SPACE == ISM_ERR_NOSPACE, "no room for the file");
static_assert(pfi::ERR_DIR_FULL == ISM_ERR_DIRFULL, "no free directory entry");
static_assert(pfi::ERR_BAD_NAME == ISM_ERR_BADNAME, "a name the handheld refuses");

namespace {

const wchar_t kImageVar[] = L"PIECEIF_IMAGE";
const wchar_t kTraceVar[] = L"PIECEIF_TRACE";
const wchar_t kForceWriteVar[] = L"PIECEIF_FORCE_WRITE";
const char kDefaultImage[] = "piece.pfi";

HMODULE g_module = nullptr;
bool g_connected = false;
std::string g_imagePath;
// The image held for this program, from ismInit to ismExit.
wholefile::WriterLock g_lock;

// `n` UTF-16 units in the ANSI code page, as a path the ANSI calls take:
// false when they do not fit into a path or hold a character that the code
// page lacks (its nearest look-alike would name another file).
bool toAnsiPath(const wchar_t* text, DWORD n, std::string* out)
{
    char buf[pathparts::MAX_PATH_LEN];
    BOOL lost = FALSE;
    const int len = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(n), buf,
                                        static_cast<int>(sizeof buf) - 1, nullptr, &lost);
    if (len <= 0 || lost) {
        return false;
    }
    out->assign(buf, static_cast<std::size_t>(len));
    return true;
}

enum class Setting {
    UNSET,    // unset or empty
    GIVEN,    // in `out`
    UNUSABLE, // too long for a path, or not expressible in the ANSI code page
};

// An environment variable of this process, read whole: the wide call, then
// one conversion (the ANSI call was seen to cut values with double-byte
// characters short under Wine).
Setting envValue(const wchar_t* name, std::string* out)
{
    wchar_t buf[pathparts::MAX_PATH_LEN];
    const DWORD n = GetEnvironmentVariableW(name, buf, pathparts::MAX_PATH_LEN);
    if (n == 0) {
        return Setting::UNSET;
    }
    if (n >= pathparts::MAX_PATH_LEN || !toAnsiPath(buf, n, out)) {
        return Setting::UNUSABLE;
    }
    return Setting::GIVEN;
}

// The image named by the environment, else piece.pfi beside this library;
// false when the one named cannot be used (no other image stands in).
bool imagePath(std::string* out)
{
    switch (envValue(kImageVar, out)) {
    case Setting::GIVEN:
        return true;
    case Setting::UNUSABLE:
        return false;
    case Setting::UNSET:
        break;
    }
    wchar_t wide[pathparts::MAX_PATH_LEN];
    const DWORD wideLen = GetModuleFileNameW(g_module, wide, pathparts::MAX_PATH_LEN);
    std::string modulePath;
    if (wideLen == 0 || wideLen >= pathparts::MAX_PATH_LEN || !toAnsiPath(wide, wideLen, &modulePath)) {
        return false;
    }
    const char* module = modulePath.c_str();
    pathparts::SplitPath parts;
    pathparts::splitPath(module, &parts);
    char path[pathparts::MAX_PATH_LEN];
    if (pathparts::joinPath(path, sizeof path, parts.drive, parts.dir, kDefaultImage, nullptr) != 0) {
        return false;
    }
    out->assign(path);
    return true;
}

// Appends one line to the call trace, when one is asked for.
void trace(const std::string& line)
{
    std::string path;
    if (envValue(kTraceVar, &path) != Setting::GIVEN) {
        return;
    }
    HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::string text = line + "\n";
    DWORD wrote = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
    CloseHandle(h);
}

// A result forced by the test aid, when it is set to a number.
bool forcedResult(int* out)
{
    std::string value;
    if (envValue(kForceWriteVar, &value) != Setting::GIVEN) {
        return false;
    }
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0') {
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

// ismInit: finds the image, checks that it loads, and holds it, waiting a
// few seconds for another program that holds it.
int findImage()
{
    g_connected = false;
    g_lock.release();
    std::string path;
    pfi::Image img;
    if (!imagePath(&path) || !pfi::loadImage(path.c_str(), &img)) {
        return ISM_ERR_FAILED;
    }
    switch (g_lock.take(path.c_str())) {
    case wholefile::WriterLock::HELD:
        break;
    case wholefile::WriterLock::BUSY:
        return ISM_ERR_INUSE;
    case wholefile::WriterLock::FAILED:
        return ISM_ERR_FAILED;
    }
    g_imagePath = path;
    g_connected = true;
    return ISM_OK;
}

// ismPFFSWrite: puts the local file into the image under `deviceName`.
int writeIntoImage(const char* deviceName, const char* localPath)
{
    if (!g_connected || deviceName == nullptr || localPath == nullptr) {
        return ISM_ERR_FAILED;
    }
    int forced = 0;
    if (forcedResult(&forced)) {
        return forced;
    }
    if (!pfi::isValidName(deviceName)) {
        return ISM_ERR_BADNAME;
    }
    pfi::Image img;
    if (!pfi::loadImage(g_imagePath.c_str(), &img)) {
        return ISM_ERR_FAILED;
    }
    const std::int64_t size = wholefile::fileSize(localPath);
    if (size < 0) {
        return ISM_ERR_FAILED;
    }
    int rc = img.checkWrite(deviceName, static_cast<std::uint64_t>(size));
    if (rc != pfi::OK) {
        return rc;
    }
    std::vector<std::uint8_t> data;
    if (!wholefile::readWholeFile(localPath, &data, static_cast<std::uint64_t>(size))) {
        return ISM_ERR_FAILED;
    }
    rc = img.writeFile(deviceName, data.data(), data.size());
    if (rc != pfi::OK) {
        return rc;
    }
    return pfi::saveImage(g_imagePath.c_str(), img) ? ISM_OK : ISM_ERR_FAILED;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" int __stdcall ismInit(void)
{
    const int rc = findImage();
    trace("ismInit " + std::to_string(rc));
    return rc;
}

extern "C" int __stdcall ismExit(void)
{
    g_connected = false;
    g_imagePath.clear();
    g_lock.release();
    trace("ismExit 0");
    return ISM_OK;
}

extern "C" int __stdcall ismPFFSWrite(const char* deviceName, const char* localPath)
{
    const int rc = writeIntoImage(deviceName, localPath);
    trace(std::string("ismPFFSWrite ") + (deviceName ? deviceName : "(null)") + " " +
          (localPath ? localPath : "(null)") + " " + std::to_string(rc));
    return rc;
}
