/*
 * Builds what a scan of a test tree is expected to give from a walk of that same tree. walkEntries
 * flattens the tree into one list of entries, and the other steps read that list: expectedRows
 * looks up a title for each file in it, and titleAfter replays its first entries to find the
 * folder entered last. Nothing is kept between walks, so a tree must stay unchanged between the
 * walk and the scan compared with it.
 */
#include "tests/threadlist/ScanTrees.h"

#include <gtest/gtest.h>

namespace scantrees {

std::string tree(const char* name)
{
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    // Starting from the program's path keeps the result independent of the current folder. For
    // example, "D:\t\scan\scan.exe" becomes "D:\t\scan" here and "D:\t" after the next line.
    dir.erase(dir.find_last_of('\\')); // the program's folder
    dir.erase(dir.find_last_of('\\')); // the folder of the test folders
    return dir + "\\threadlist\\scan-trees\\" + name;
}

void walkEntries(const std::string& dir, std::vector<Entry>* out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((dir + "\\*.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string path = dir + "\\" + fd.cFileName;
        const bool isDir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out->push_back(Entry{path, isDir});
        // "." and ".." come back as directories too, so without the dot test the walk would enter
        // the same folder again and again.
        if (isDir && fd.cFileName[0] != '.') {
            walkEntries(path, out);
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
}

std::string searching(const std::string& folder)
{
    return std::string(kTitlePrefix) + folder + "を検索中...";
}

std::string titleAfter(const std::string& root, const std::vector<Entry>& entries, size_t count)
{
    std::string folder = root;
    for (size_t i = 0; i < count && i < entries.size(); ++i) {
        const std::string& p = entries[i].path;
        if (entries[i].directory && p[p.find_last_of('\\') + 1] != '.') {
            folder = p;
        }
    }
    return searching(folder);
}

size_t entriesThrough(const std::vector<Entry>& entries, const std::string& path)
{
    // The result is a count, not an index: a match at index 0 gives 1, which leaves 0 for a path
    // that is not found.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].path == path) {
            return i + 1;
        }
    }
    ADD_FAILURE() << "not met by the walk: " << path;
    return 0;
}

std::vector<Row> expectedRows(const std::string& root, const std::map<std::string, const char*>& titles)
{
    std::vector<Entry> entries;
    walkEntries(root, &entries);
    std::vector<Row> rows;
    for (const Entry& e : entries) {
        if (e.directory) {
            continue;
        }
        // The + 1 skips the backslash after root, so root must not end in one itself.
        const std::string rel = e.path.substr(root.size() + 1);
        auto it = titles.find(rel);
        if (it == titles.end()) {
            ADD_FAILURE() << "file not in the table: " << rel;
            continue;
        }
        if (it->second != nullptr) {
            rows.push_back(Row{e.path, it->second});
        }
    }
    return rows;
}

std::vector<std::string> titlesOf(const std::vector<Row>& rows)
{
    std::vector<std::string> out;
    for (const Row& r : rows) {
        out.push_back(r.title);
    }
    return out;
}

std::vector<std::string> pathsOf(const std::vector<Row>& rows)
{
    std::vector<std::string> out;
    for (const Row& r : rows) {
        out.push_back(r.path);
    }
    return out;
}

const std::map<std::string, const char*>& basicTitles()
{
    static const std::map<std::string, const char*> table = {
        {"plain.dat", "plain"},
        {kThreadFolder + "\\" + kNihongo + ".dat", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x58\x83\x8c"},
        {kThreadFolder + "\\sub\\deep.dat", "deep"},
        {kThreadFolder + "\\zz.dat", "list-zz"},
        {"x.dat\\inner.dat", "inner"},
        {"UPPER.DAT", "upper"},
        {"a.dat.bak", nullptr},
        {".dat", "dotdat"},
        {".dot.dat", "dotfile"},
        {"empty.dat", nullptr},
        {"refused.dat", nullptr},
        {"notitle.dat", "（タイトル不明）"},
        {"same1.dat", "same"},
        {"same2.dat", "same"},
        {"readme.txt", nullptr},
        {kHyou + "\\t.dat", "hyou"},
        {kSo + "\\t.dat", "so"},
    };
    return table;
}

} // namespace scantrees
