// The folder trees that the scan tests search (make_scan_trees.py writes
// them at build time, with UTF-8 names) and what a scan of them must give.
//
// Wine lists a folder in the order of the Linux directory, so the expected
// rows come from a walk of the same tree with FindFirstFileA here.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace scantrees {

// Japanese names in code page 932.
const std::string kThreadFolder = "\x83\x58\x83\x8c\x88\xea\x97\x97"; // スレ一覧
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";              // 日本語
const std::string kHyou = "\x95\x5c";                                 // 表, ends in 0x5C
const std::string kSo = "\x83\x5c";                                   // ソ, ends in 0x5C

// The scan's texts.
const char kEscQuestion[] = "[Esc]キーが押されました。\n検索を中断しますか？";
const char kTooMany[] = "スレッド数が多すぎます。\n検索を中断します。";
const char kThousand[] = "スレッド数が1000に達しました。\n検索を継続しますか？";
const char kTitlePrefix[] = "[Esc]で中断：";

const UINT kEscType = MB_YESNO | MB_ICONINFORMATION;
const UINT kThousandType = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
const UINT kWarningType = MB_OK | MB_ICONWARNING;

// The tree `name`, as a path for the program: beside the test programs'
// folders, in tests/threadlist of the build.
std::string tree(const char* name);

// What one folder entry is, as a walk of the tree meets it.
struct Entry {
    std::string path;
    bool directory;
};

// Every entry of `dir` and of its subfolders, in enumeration order, depth
// first; folders whose names start with a dot are met but not entered.
void walkEntries(const std::string& dir, std::vector<Entry>* out);

// The title while `folder` is searched.
std::string searching(const std::string& folder);

// The title once the walk of `root` has met entries[0] to entries[count - 1]:
// it names the folder entered last (dot folders are not entered).
std::string titleAfter(const std::string& root, const std::vector<Entry>& entries, size_t count);

// The number of entries up to and including the one at `path`.
size_t entriesThrough(const std::vector<Entry>& entries, const std::string& path);

struct Row {
    std::string path;
    std::string title;
};

// The rows a scan of `root` must give: the files of the walk that `titles`
// (keyed by the path below root) lists with a title, in walk order. A file
// of the tree missing from the table fails the test, so the table cannot
// drift from the tree.
std::vector<Row> expectedRows(const std::string& root, const std::map<std::string, const char*>& titles);

// The titles and the paths of `rows`, in their order.
std::vector<std::string> titlesOf(const std::vector<Row>& rows);
std::vector<std::string> pathsOf(const std::vector<Row>& rows);

// The titles of the tree "basic", null for the files that are no log.
const std::map<std::string, const char*>& basicTitles();

} // namespace scantrees
