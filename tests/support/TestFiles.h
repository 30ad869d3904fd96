// Files and folders for the Windows tests: whole files as bytes, folder
// listings and removal, through the ANSI calls the program itself uses.
#pragma once

#include <afxstr.h>

#include <string>
#include <vector>

namespace testfiles {

// Whole-file helpers (bytes, no conversion).
bool writeFile(const std::string& path, const std::string& bytes);
bool readFile(const std::string& path, std::string* bytes);
bool fileExists(const std::string& path);

bool makeFolder(const std::string& path);
// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> listFolder(const std::string& dir);
// Removes a file, or a folder with everything in it.
void removeTree(const std::string& path);

// The texts of a list, in order.
std::vector<std::string> toVector(const CStringList& list);

} // namespace testfiles
