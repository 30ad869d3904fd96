// The device library, with the handheld's flash kept in a PFI image file.
//
// "Connecting" finds and checks the image; each write reads the image
// afresh, changes it in memory and saves it whole, so that the image on the
// disk is always either the old or the new one. The settings come from the
// library's own environment variables (see README.md).
#include <pieceif.h>

#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "common/PathParts.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kImageVar[] = "PIECEIF_IMAGE";
const char kTraceVar[] = "PIECEIF_TRACE";
const char kForceWriteVar[] = "PIECEIF_FORCE_WRITE";
const char kDefaultImage[] = "piece.pfi";

HMODULE g_module = nullptr;
bool g_connected = false;
std::string g_imagePath;

// The value of an environment variable of this process; false when it is
// unset, empty or longer than a path.
bool envValue(const char* name, std::string* out)
{
    char buf[pathparts::MAX_PATH_LEN];
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) {
        return false;
    }
    out->assign(buf, n);
    return true;
}

// The image named by the environment, else piece.pfi beside this library.
bool imagePath(std::string* out)
{
    if (envValue(kImageVar, out)) {
        return true;
    }
    char module[pathparts::MAX_PATH_LEN];
    const DWORD n = GetModuleFileNameA(g_module, module, sizeof module);
    if (n == 0 || n >= sizeof module) {
        return false;
    }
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
    if (!envValue(kTraceVar, &path)) {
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
    if (!envValue(kForceWriteVar, &value)) {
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

// ismInit: finds the image and checks that it loads.
int findImage()
{
    std::string path;
    pfi::Image img;
    if (!imagePath(&path) || !pfi::loadImage(path.c_str(), &img)) {
        g_connected = false;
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
    const std::int64_t size = pfi::fileSize(localPath);
    if (size < 0) {
        return ISM_ERR_FAILED;
    }
    int rc = img.checkWrite(deviceName, static_cast<std::uint64_t>(size));
    if (rc != pfi::OK) {
        return rc;
    }
    std::vector<std::uint8_t> data;
    if (!pfi::readWholeFile(localPath, &data, static_cast<std::uint64_t>(size))) {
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
