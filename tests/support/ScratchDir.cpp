/*
 * Gives each object a folder named by process and serial number, and hides the platform behind a
 * few helpers of the same names. The constructor clears and makes the folder, the members build
 * paths below it, and the destructor removes it. The path and the made flag are the only state,
 * and the flag decides whether anything is removed at the end.
 */
#include "tests/support/ScratchDir.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include "tests/support/TestFiles.h"

#include <windows.h>
#else
#include <unistd.h>

#include <filesystem>
#include <system_error>
#endif

namespace testfiles {

namespace {

#ifdef _WIN32
const char kSeparator[] = "\\";

std::string tempFolder()
{
    char temp[MAX_PATH];
    const DWORD n = ::GetTempPathA(MAX_PATH, temp);
    // When the buffer is too small the call returns the size it needs, so a result of MAX_PATH or
    // more means that temp holds no path.
    return (n == 0 || n >= MAX_PATH) ? std::string() : std::string(temp, n);
}

unsigned long processId()
{
    return static_cast<unsigned long>(::GetCurrentProcessId());
}

bool makeFolderAt(const std::string& path)
{
    return makeFolder(path);
}

// The literal form of a full path: the system then takes no name in it for
// a device, so a file named like one (aux.dat, COM1.TXT), which a test may
// make through the same form, is removed as the file it is.
std::string literal(const std::string& path)
{
    return "\\\\?\\" + path;
}

bool makeEmptyFolder(const std::string& path)
{
    // removeTree adds names with backslashes to the path it gets, so the literal prefix carries
    // down to every entry below.
    removeTree(literal(path));
    return makeFolder(path);
}

void removeFolder(const std::string& path)
{
    removeTree(literal(path));
}
#else
const char kSeparator[] = "/";

std::string tempFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // Joining with an empty name adds the closing separator ("/tmp" becomes "/tmp/"), which the
    // constructor relies on when it appends the folder's name directly.
    return ec ? std::string() : (base / "").string();
}

unsigned long processId()
{
    return static_cast<unsigned long>(::getpid());
}

bool makeFolderAt(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::create_directory(path, ec);
}

bool makeEmptyFolder(const std::string& path)
{
    std::error_code ec;
    // Errors are ignored here: if something stays behind, create_directory makes nothing new and
    // returns false, and the object counts as not made.
    std::filesystem::remove_all(path, ec);
    return makeFolderAt(path);
}

void removeFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}
#endif

} // namespace

ScratchDir::ScratchDir(const std::string& kind)
{
    static int s_serial = 0;
    const std::string temp = tempFolder();
    if (temp.empty()) {
        return;
    }
    // For kind "app" in process 41 the first object gets "mirero-app-41-1" and the next
    // "mirero-app-41-2".
    m_path = temp + "mirero-" + kind + "-" + std::to_string(processId()) + "-" + std::to_string(++s_serial);
    m_made = makeEmptyFolder(m_path);
}

ScratchDir::~ScratchDir()
{
    if (m_made) {
        removeFolder(m_path);
    }
}

std::string ScratchDir::file(const std::string& name) const
{
    return m_path + kSeparator + name;
}

std::string ScratchDir::folder(const std::string& name) const
{
    const std::string path = file(name);
    return makeFolderAt(path) ? path : std::string();
}

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string path = file(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return std::string();
    }
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // bytes that could not be flushed.
    return (std::fclose(f) == 0 && ok) ? path : std::string();
}

} // namespace testfiles
