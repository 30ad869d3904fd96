// Files and folders for the Windows tests and tools: paths, whole files as
// bytes, folder listings and removal, through the ANSI calls the program
// itself uses. Separators are judged character by character in the system's
// code page, so a name ending in a double-byte character whose second byte
// is 0x5C is a name, not a folder.
#pragma once

#include <afxstr.h>

#include <string>
#include <vector>

namespace testfiles {

// `dir` and `name` with one backslash between them (none is added when `dir`
// is empty or already ends in "\\" or "/").
std::string pathIn(const std::string& dir, const std::string& name);
// Everything before the last "\\" or "/"; empty when there is none.
std::string folderOf(const std::string& path);

// Whole-file helpers (bytes, no conversion).
bool writeFile(const std::string& path, const std::string& bytes);
bool readFile(const std::string& path, std::string* bytes);
bool fileExists(const std::string& path);
bool copyFile(const std::string& from, const std::string& to);

bool makeFolder(const std::string& path);
// Makes a folder and every missing folder above it; true when it is there.
bool makeFolders(const std::string& path);
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> listFolder(const std::string& dir);
// Removes a file, or a folder with everything in it.
void removeTree(const std::string& path);

// The texts of a list, in order.
std::vector<std::string> toVector(const CStringList& list);

} // namespace testfiles
