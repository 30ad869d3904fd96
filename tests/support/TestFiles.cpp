/*
 * Path, file and folder helpers for tests on Windows. The path functions share one scan for the
 * last separator, and makeFolders climbs with folderOf until it meets a folder that exists.
 * removeTree works from the bottom up on what listFolder returns. Failures come back as false or
 * an empty result, except in removeTree, which reports nothing.
 */
#include "tests/support/TestFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace testfiles {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Where the last separator character of `path` starts, or npos.
size_t lastSeparator(const std::string& path)
{
    size_t last = std::string::npos;
    // CharNextA steps over both bytes of a double-byte character, so a second byte of 0x5C is
    // never looked at. A search from the end could not tell it from a backslash.
    for (const char* p = path.c_str(); *p != '\0'; p = ::CharNextA(p)) {
        if (isSeparator(*p)) {
            last = static_cast<size_t>(p - path.c_str());
        }
    }
    return last;
}

} // namespace

std::string pathIn(const std::string& dir, const std::string& name)
{
    if (dir.empty()) {
        return name;
    }
    const size_t last = lastSeparator(dir);
    // "C:\logs\" has its last separator at index 7 of 8 bytes, so the name follows directly.
    if (last != std::string::npos && last == dir.size() - 1) {
        return dir + name;
    }
    return dir + "\\" + name;
}

std::string folderOf(const std::string& path)
{
    const size_t last = lastSeparator(path);
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool readFile(const std::string& path, std::string* bytes)
{
    // Cleared before opening, so a missing file leaves an empty text and not the old contents.
    bytes->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes->append(buf, n);
    }
    std::fclose(f);
    return true;
}

bool fileExists(const std::string& path)
{
    // Holds for folders as well as files, which makeFolders depends on.
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool copyFile(const std::string& from, const std::string& to)
{
    // FALSE lets the copy replace a file that is already there.
    return ::CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool makeFolder(const std::string& path)
{
    return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool makeFolders(const std::string& path)
{
    if (path.empty() || fileExists(path)) {
        return true;
    }
    // For "C:\a\b" the parent "C:\a" is made first; its own parent "C:" has two characters and
    // ends the climb. The result of the inner call is not needed, since making the last folder
    // fails when its parent is missing.
    const std::string parent = folderOf(path);
    // "C:" and "" are no folders to make.
    if (parent.size() > 2) {
        makeFolders(parent);
    }
    return makeFolder(path) || fileExists(path);
}

std::vector<std::string> listFolder(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = fd.cFileName;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

void removeTree(const std::string& path)
{
    const DWORD attr = ::GetFileAttributesA(path.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // DeleteFile refuses a read-only file, so the attributes are reset first.
    if ((attr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        return;
    }
    // The listing is complete and its search handle closed before the first removal. The folder
    // itself must come last, because RemoveDirectory takes only an empty one.
    for (const std::string& name : listFolder(path)) {
        removeTree(path + "\\" + name);
    }
    ::RemoveDirectoryA(path.c_str());
}

std::vector<std::string> toVector(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        // GetNext returns the text at pos and moves pos on, so the loop header has no step.
        out.emplace_back(static_cast<const char*>(list.GetNext(pos)));
    }
    return out;
}

} // namespace testfiles
