// Loading the settings as the dialog starts and saving them as it closes.
#include "tests/app/ReadsPerKey.h"
#include "tests/support/DialogHarness.h"

#include <cstring>

namespace dialogtest {
namespace {

using namespace std::string_literals;
using settingstest::paths;
using settingstest::readPerKey;
using settingstest::repeated;

// Each test prepares an ini file, opens the dialog on it and looks at what loading left: edit
// texts, focus, posted refresh and remembered paths. Tests of saving then close the dialog and
// read the file back. The dialog finds its file through the global g_iniPath, so a test that uses
// files of its own sets that path before openDialog and puts m_iniPath back at the end. A test
// that opens the dialog once per case resets m_dlg between the passes. Two large tables hold the
// dialog's reading and writing of the whole section against plain helpers that handle one key at a
// time.
class Settings : public DialogTest {
protected:
    // The paths come out in stored order, so one EXPECT_EQ checks both which paths are remembered
    // and their sequence.
    std::vector<std::string> remembered() { return toVector(MainDlgProbe::selPaths(dlg())); }
};

// The browser's usual install folder, made for one test when the prefix has
// none, and removed again.
class DefaultFolder {
public:
    // m_made stays false unless this object creates the folder itself, which keeps the destructor
    // away from a folder the machine already had.
    DefaultFolder() : m_made(false)
    {
        // CreateDirectoryA makes one level only, so the parent has to come first. Its result is
        // not looked at: the call simply fails when the parent exists, and the second call decides
        // whether the folder was made.
        if (!fileExists(kPath)) {
            ::CreateDirectoryA("C:\\Program Files", nullptr);
            m_made = ::CreateDirectoryA(kPath, nullptr) != FALSE;
        }
    }
    ~DefaultFolder()
    {
        // RemoveDirectoryA removes an empty folder only, so a test that puts files in here has to
        // delete them before this object goes.
        if (m_made) {
            ::RemoveDirectoryA(kPath);
        }
    }
    // The test compares the folder edit with this text, so it has to be spelled exactly as the
    // dialog's own fallback path.
    static constexpr const char* kPath = "C:\\Program Files\\gikoNavi";

private:
    bool m_made;
};

// The guard below moves folders without reporting a failed move, so tests assert this right after
// building it. Both drives count: a folder left on either one could be picked up as the fallback.
bool defaultFoldersAbsent()
{
    return !fileExists("C:\\Program Files\\gikoNavi") && !fileExists("D:\\Program Files\\gikoNavi");
}

// Keeps the browser's usual install folders out of the way for one test:
// those that the machine has are moved aside and put back afterwards.
class NoDefaultFolders {
public:
    NoDefaultFolders()
    {
        for (const char* path : {"C:\\Program Files\\gikoNavi", "D:\\Program Files\\gikoNavi"}) {
            // The new name stays in the same parent folder. MoveFileA can move a directory only
            // within one volume, so a place on another drive would not do.
            const std::string aside = std::string(path) + ".mirero-test-aside";
            // Only a move that succeeded is remembered. A path that is absent, or whose aside name
            // is already taken, is left out, and the destructor does not touch it.
            if (fileExists(path) && ::MoveFileA(path, aside.c_str())) {
                m_moved.push_back(path);
            }
        }
    }
    // This also runs when a failed ASSERT returns early from the test, so the folders come back
    // either way. The suffix must be the one the constructor used.
    ~NoDefaultFolders()
    {
        for (const std::string& path : m_moved) {
            ::MoveFileA((path + ".mirero-test-aside").c_str(), path.c_str());
        }
    }
    // A copy would hold the same list, and two destructors would then try to move the same folders
    // back.
    NoDefaultFolders(const NoDefaultFolders&) = delete;
    NoDefaultFolders& operator=(const NoDefaultFolders&) = delete;

private:
    // The original paths, not the names they were moved to; the destructor adds the suffix again.
    std::vector<std::string> m_moved;
};

TEST_F(Settings, NoFileAndNoDefaultFolders)
{
    // Has to stand before openDialog, because the dialog looks for a folder while it loads, and
    // has to live until the test ends.
    NoDefaultFolders none;
    ASSERT_TRUE(defaultFoldersAbsent()) << "a default log folder could not be moved aside";
    openDialog();
    EXPECT_EQ(text(IDC_FOLDER), "");
    // Without a folder the user's next step is to choose one, so the focus is on the browse
    // button; with a folder, the tests below expect it on the refresh button.
    EXPECT_EQ(::GetFocus(), item(IDC_BROWSE));
    EXPECT_FALSE(takePostedRefresh());
    EXPECT_EQ(text(IDC_ZIPNAME), "2chlog");
    EXPECT_TRUE(remembered().empty());
    for (int id : {IDC_SELECTALL, IDC_DESELECTALL, IDC_COPY, IDC_ZIPCOPY}) {
        EXPECT_FALSE(enabled(id)) << id;
    }
    // The default archive name is already on the screen here, but a default that is shown is not
    // yet stored.
    EXPECT_FALSE(fileExists(m_iniPath)) << "loading writes nothing";

    // Closing is what creates the file. The empty folder and the zero count are written as keys of
    // their own instead of being left out, and with nothing selected there is no select key
    // between zfname and count.
    closeDialog();
    // Keys in the order they are written.
    EXPECT_EQ(readSettings(), "[default]\r\nfolder=\r\nzfname=2chlog\r\ncount=0\r\n");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Settings, AStoredFolderThatExistsIsShownAndListedAtOnce)
{
    const std::string folder = m_scratch.file("logs");
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    writeSettings("[default]\r\nfolder=" + folder + "\r\n");
    openDialog();
    EXPECT_EQ(text(IDC_FOLDER), folder);
    EXPECT_EQ(::GetFocus(), item(IDC_REFRESH));
    EXPECT_TRUE(takePostedRefresh()) << "the first listing is posted, not run";
}

TEST_F(Settings, AMissingFolderFallsBackToTheBrowsersFolderWhichIsSaved)
{
    // Uses the machine's own folder or makes one for this test; either way the fallback exists
    // before the dialog looks for it.
    DefaultFolder present;
    // The stored path lies in the scratch folder and is never created, so loading has to pass it
    // over.
    writeSettings("[default]\r\nfolder=" + m_scratch.file("gone") + "\r\n");
    openDialog();
    EXPECT_EQ(text(IDC_FOLDER), DefaultFolder::kPath);
    EXPECT_EQ(::GetFocus(), item(IDC_REFRESH));
    EXPECT_TRUE(takePostedRefresh());
    closeDialog();
    // The file now names the fallback and no longer the missing folder, so the next start finds it
    // directly.
    EXPECT_NE(readSettings().find("folder=C:\\Program Files\\gikoNavi\r\n"), std::string::npos);
}

// Only a folder is a log folder: a file of that name is not listed.
TEST_F(Settings, AFileNamedAsTheFolderIsNoFolder)
{
    // With a default folder present, the dialog would fall back to it, and the edit would not be
    // empty even though the plain file had been refused.
    NoDefaultFolders none;
    ASSERT_TRUE(defaultFoldersAbsent()) << "a default log folder could not be moved aside";
    const std::string file = m_scratch.file("plain.txt");
    ASSERT_TRUE(writeFile(file, "x"));
    writeSettings("[default]\r\nfolder=" + file + "\r\n");
    openDialog();
    EXPECT_EQ(text(IDC_FOLDER), "");
    EXPECT_EQ(::GetFocus(), item(IDC_BROWSE));
    EXPECT_FALSE(takePostedRefresh());
}

// Folders whose names end in a kanji whose second byte is a backslash: 表,
// ソ and 能. The runtime's status query takes them for missing under Wine.
TEST_F(Settings, AStoredFolderEndingInATrailByte5CIsShownListedAndSavedAgain)
{
    // In code page 932 the final 0x5C belongs to the kanji. Code that goes through the path byte
    // by byte would take it for a closing separator and cut it off or skip adding a real one.
    for (const char* last : {"\x95\x5c", "\x83\x5c", "\x94\x5c"}) {
        SCOPED_TRACE(last);
        const std::string folder = m_scratch.file(std::string("logs") + last);
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(writeFile(folder + "\\1.dat", "name<>sage<>2002/12/17<> body <>kept folder\n"));
        writeSettings("[default]\r\nfolder=" + folder + "\r\n");

        openDialog();
        EXPECT_EQ(text(IDC_FOLDER), folder);
        EXPECT_EQ(::GetFocus(), item(IDC_REFRESH));
        ASSERT_TRUE(takePostedRefresh());
        click(IDC_REFRESH);
        ASSERT_EQ(MainDlgProbe::threadList(dlg()).GetCount(), 1);
        // The separator must still stand between folder and file name: for the first case the
        // bytes are 95 5C, then 5C, then "1.dat". A listing that saw the kanji's second byte as
        // the separator would lose the real one.
        EXPECT_EQ(toVector(MainDlgProbe::allPaths(dlg())), std::vector<std::string>({folder + "\\1.dat"}));
        closeDialog();
        // The next pass opens a new dialog, which must start from its own file and not from this
        // one's state.
        m_dlg.reset();

        EXPECT_NE(readSettings().find("folder=" + folder + "\r\n"), std::string::npos) << readSettings();
        EXPECT_TRUE(m_boxes.empty());
    }
}

TEST_F(Settings, ArchiveNameAsLoaded)
{
    struct Case {
        const char* stored; // nullptr: no key
        const char* shown;
    };
    // The limit is 8 bytes, not 8 characters. "abcdefghij" is cut to "abcdefgh", and five
    // double-byte characters (10 bytes) become four. In the last case one letter and four
    // double-byte characters make 9 bytes; byte 8 is the first half of the last character, so that
    // half goes too and 7 bytes remain. A missing key and an empty one both give the default name.
    const Case cases[] = {
        {nullptr, "2chlog"},
        {"", "2chlog"},
        {"abc", "abc"},
        {"abcdefgh", "abcdefgh"},
        {"abcdefghij", "abcdefgh"},
        {"\x83\x58\x83\x8c\x88\xea\x97\x97\x95\x5c", "\x83\x58\x83\x8c\x88\xea\x97\x97"},
        // A cut inside a double-byte character keeps the whole characters.
        {"a\x83\x58\x83\x8c\x88\xea\x97\x97", "a\x83\x58\x83\x8c\x88\xea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // A key without a value and no key at all are different files, so the null case writes the
        // section line alone.
        if (c.stored != nullptr) {
            writeSettings(std::string("[default]\r\nzfname=") + c.stored + "\r\n");
        } else {
            writeSettings("[default]\r\n");
        }
        openDialog();
        takePostedRefresh();
        EXPECT_EQ(text(IDC_ZIPNAME), c.shown);
        // The edit's own limit matches the cut made on loading, so the user cannot type a name
        // longer than one that would load.
        EXPECT_EQ(::SendMessageA(item(IDC_ZIPNAME), EM_GETLIMITTEXT, 0, 0), 8);
        closeDialog();
        m_dlg.reset();
    }
}

TEST_F(Settings, RememberedSelectionStopsAtCountOrAtTheFirstGap)
{
    struct Case {
        const char* body;
        std::vector<std::string> expected;
    };
    // Reading ends at whichever comes first, count or a key that yields no text. In the first case
    // count is 3, but select1 is missing, so select2 is not reached and one path remains. An empty
    // select0 ends the reading at once, and a missing, zero or negative count means that no key is
    // read.
    const Case cases[] = {
        {"count=3\r\nselect0=C:\\a.dat\r\nselect2=C:\\c.dat\r\n", {"C:\\a.dat"}},
        {"count=2\r\nselect0=C:\\a.dat\r\nselect1=C:\\b.dat\r\nselect2=C:\\c.dat\r\n",
         {"C:\\a.dat", "C:\\b.dat"}},
        {"count=2\r\nselect0=\r\nselect1=C:\\b.dat\r\n", {}},
        {"count=0\r\nselect0=C:\\a.dat\r\n", {}},
        {"count=-1\r\nselect0=C:\\a.dat\r\n", {}},
        {"select0=C:\\a.dat\r\n", {}},
        // Stored order, not compared with anything.
        {"count=2\r\nselect0=C:\\z.dat\r\nselect1=C:\\a.dat\r\n", {"C:\\z.dat", "C:\\a.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        writeSettings(std::string("[default]\r\n") + c.body);
        openDialog();
        takePostedRefresh();
        EXPECT_EQ(remembered(), c.expected);
        ::DestroyWindow(hwnd());
        // The window is destroyed directly here, without closeDialog, the step the saving tests
        // use to get the file written. The object is then dropped so that the next case starts
        // with a new one.
        m_dlg.reset();
    }
}

// The dialog reads the file once, with the project's own reader; for every
// starting file the remembered selection must come out as the reads per key
// give it.
TEST_F(Settings, RememberedSelectionFromOneReadIsWhatReadsPerKeyGive)
{
    const std::string a = "C:\\logs\\a.dat";
    const std::string b = "C:\\logs\\b.dat";
    const std::string c = "C:\\logs\\c.dat";
    const std::string abc = "select0=" + a + "\r\nselect1=" + b + "\r\nselect2=" + c + "\r\n";
    const std::string kanji = "\x88\xea"; // 一
    const std::string ascii300(300, 'x');
    const std::string b258(258, 'b');
    const std::string b259(259, 'b');
    const std::string utf8Bom = "\xEF\xBB\xBF";
    std::string utf16;
    std::string utf16be;
    for (char ch : std::string("[default]\r\ncount=1\r\nselect0=C:\\a.dat\r\n")) {
        utf16 += ch;
        utf16 += '\0';
        utf16be += '\0';
        utf16be += ch;
    }
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"plain", "[default]\r\ncount=3\r\n" + abc, {a, b, c}},
        {"keys in another letter case",
         "[default]\r\nCOUNT=2\r\nSELECT0=" + a + "\r\nSelect1=" + b + "\r\n",
         {a, b}},
        {"section name in another letter case", "[DEFAULT]\r\ncount=1\r\nselect0=" + a + "\r\n", {a}},
        {"section name with spaces and a note after it",
         "[ default ] ; mine\r\ncount=1\r\nselect0=" + a + "\r\n",
         {a}},
        {"a key given twice: the first wins",
         "[default]\r\ncount=2\r\nselect0=" + a + "\r\nSELECT0=" + c + "\r\nselect1=" + b +
             "\r\nselect1=" + c + "\r\n",
         {a, b}},
        {"count given twice: the first wins", "[default]\r\ncount=1\r\ncount=3\r\n" + abc, {a}},
        {"value in double quotes", "[default]\r\ncount=1\r\nselect0=\"C:\\a b.dat\"\r\n", {"C:\\a b.dat"}},
        {"value in single quotes", "[default]\r\ncount=1\r\nselect0='C:\\a.dat'\r\n", {"C:\\a.dat"}},
        {"quotes of two kinds stay", "[default]\r\ncount=1\r\nselect0=\"C:\\a.dat'\r\n", {"\"C:\\a.dat'"}},
        {"a quote at the start only stays",
         "[default]\r\ncount=1\r\nselect0=\"C:\\a.dat\r\n",
         {"\"C:\\a.dat"}},
        {"a lone quote stays", "[default]\r\ncount=2\r\nselect0=\"\r\nselect1=" + b + "\r\n", {"\"", b}},
        {"empty quotes end the selection",
         "[default]\r\ncount=2\r\nselect0=\"\"\r\nselect1=" + b + "\r\n",
         {}},
        {"spaces and tabs around \"=\"",
         "[default]\r\ncount = 2\r\nselect0 \t=\t " + a + " \t\r\n  select1=" + b + "\r\n",
         {a, b}},
        {"\"=\" inside the value", "[default]\r\ncount=1\r\nselect0=C:\\a=b.dat\r\n", {"C:\\a=b.dat"}},
        {"a value longer than MAX_PATH: 259 bytes taken",
         "[default]\r\ncount=1\r\nselect0=" + ascii300 + "\r\n",
         {ascii300.substr(0, 259)}},
        {"double-byte characters past MAX_PATH: whole characters only",
         "[default]\r\ncount=1\r\nselect0=" + repeated(kanji, 200) + "\r\n",
         {repeated(kanji, 129)}},
        {"double-byte characters filling 259 bytes",
         "[default]\r\ncount=1\r\nselect0=a" + repeated(kanji, 200) + "\r\n",
         {"a" + repeated(kanji, 129)}},
        {"quoted, 258 bytes inside", "[default]\r\ncount=1\r\nselect0=\"" + b258 + "\"\r\n", {b258}},
        {"quoted, 259 bytes inside: the last one goes with the quote",
         "[default]\r\ncount=1\r\nselect0=\"" + b259 + "\"\r\n",
         {b258}},
        {"quoted double-byte characters past MAX_PATH",
         "[default]\r\ncount=1\r\nselect0=\"" + repeated(kanji, 200) + "\"\r\n",
         {repeated(kanji, 129)}},
        {"a missing key in the middle",
         "[default]\r\ncount=3\r\nselect0=" + a + "\r\nselect2=" + c + "\r\n",
         {a}},
        {"an empty key in the middle",
         "[default]\r\ncount=3\r\nselect0=" + a + "\r\nselect1=\r\nselect2=" + c + "\r\n",
         {a}},
        {"a key of spaces in the middle",
         "[default]\r\ncount=3\r\nselect0=" + a + "\r\nselect1=   \r\nselect2=" + c + "\r\n",
         {a}},
        {"a key without \"=\" in the middle",
         "[default]\r\ncount=3\r\nselect0=" + a + "\r\nselect1\r\nselect2=" + c + "\r\n",
         {a}},
        {"a line without \"=\" before the key of its name",
         "[default]\r\ncount=2\r\nselect0\r\nselect0=" + a + "\r\nselect1=" + b + "\r\n",
         {}},
        {"a line without \"=\" that names no key", "[default]\r\ncount=2\r\njust text\r\n" + abc, {a, b}},
        {"count larger than the keys", "[default]\r\ncount=7\r\n" + abc, {a, b, c}},
        {"count smaller than the keys", "[default]\r\ncount=2\r\n" + abc, {a, b}},
        {"count far too large", "[default]\r\ncount=2147483647\r\n" + abc, {a, b, c}},
        {"count 0", "[default]\r\ncount=0\r\n" + abc, {}},
        {"count missing", "[default]\r\n" + abc, {}},
        {"count negative", "[default]\r\ncount=-1\r\n" + abc, {}},
        {"count with a plus sign", "[default]\r\ncount=+2\r\n" + abc, {a, b}},
        {"count with trailing text", "[default]\r\ncount=2abc\r\n" + abc, {a, b}},
        {"count in hexadecimal", "[default]\r\ncount=0x2\r\n" + abc, {a, b}},
        {"count in quotes", "[default]\r\ncount=\"2\"\r\n" + abc, {a, b}},
        {"count past 32 bits wraps", "[default]\r\ncount=4294967298\r\n" + abc, {a, b}},
        {"select keys in another section", "[other]\r\ncount=3\r\n" + abc + "[default]\r\ncount=3\r\n", {}},
        {"select keys before any section", abc + "[default]\r\ncount=3\r\n", {}},
        {"select keys in a second [default] section",
         "[default]\r\ncount=3\r\nselect0=" + a + "\r\n[other]\r\nk=1\r\n[default]\r\nselect1=" + b + "\r\n",
         {a}},
        {"no final newline", "[default]\r\ncount=2\r\nselect0=" + a + "\r\nselect1=" + b, {a, b}},
        {"lines ended by LF alone", "[default]\ncount=2\nselect0=" + a + "\nselect1=" + b + "\n", {a, b}},
        {"lines ended by CR alone", "[default]\rcount=2\rselect0=" + a + "\rselect1=" + b + "\r", {a, b}},
        {"blank lines between the keys",
         "[default]\r\n\r\ncount=2\r\n\r\n\r\nselect0=" + a + "\r\n\r\nselect1=" + b,
         {a, b}},
        {"comment lines",
         "[default]\r\ncount=2\r\n;select0=C:\\x.dat\r\nselect0=" + a + "\r\n  ; note\r\nselect1=" + b,
         {a, b}},
        {"\"#\" begins a name, not a comment",
         "[default]\r\ncount=2\r\n#select0=C:\\x.dat\r\nselect0=" + a + "\r\nselect1=" + b + "\r\n",
         {a, b}},
        {"names that only look like the key",
         "[default]\r\ncount=3\r\nselect0=" + a + "\r\nselect01=" + b + "\r\nselect 1=" + b +
             "\r\nselect+1=" + b + "\r\n",
         {a}},
        {"Shift-JIS paths",
         "[default]\r\ncount=2\r\nselect0=C:\\\x95\x5c\\\x83\x58\x83\x8c.dat\r\nselect1=C:\\\xed\x40.dat",
         {"C:\\\x95\x5c\\\x83\x58\x83\x8c.dat", "C:\\\xfa\x5c.dat"}},
        {"a lead byte without its second byte",
         "[default]\r\ncount=2\r\nselect0=C:\\a\x81\r\nselect1=" + b,
         {"C:\\a\x81\x45", b}},
        {"Ctrl-Z after a value", "[default]\r\ncount=1\r\nselect0=" + a + "\x1a\r\n", {a}},
        {"a NUL byte inside a value",
         "[default]\r\ncount=2\r\nselect0=C:\\a" + std::string(1, '\0') + "b\r\nselect1=" + b,
         {"C:\\a", b}},
        {"trailing spaces after names and values",
         "[default]  \r\ncount  =2  \r\nselect0  =" + a + "  \r\nselect1\t=\t" + b + "\t\r\n",
         {a, b}},
        {"quoted values with spaces after them", "[default]\r\ncount=1\r\nselect0=\"" + a + "\"  \r\n", {a}},
        {"a NUL in a name",
         "[default]\r\ncount=2\r\nselect0\0x="s + a + "\r\nselect0=" + b + "\r\nselect1=" + c,
         {a, c}},
        {"a section name cut by a NUL", "[default\0x]\r\ncount=1\r\nselect0="s + a + "\r\n", {a}},
        {"a section without a name after [default]",
         "[default]\r\ncount=2\r\nselect0=" + a + "\r\n[]\r\nselect1=" + b + "\r\n",
         {a}},
        {"a lead byte that takes a line end along",
         "[default]\r\ncount=2\r\nselect0=C:\\a\x81\r\nselect1=" + b + "\r\n",
         {"C:\\a\x81\x45", b}},
        {"a lead byte that takes \"=\" along", "[default]\r\ncount=1\r\nselect0\x81=" + a + "\r\n", {}},
        // A file in Unicode: its names are compared in Unicode, its values
        // come back through the ANSI code page (where é becomes e).
        {"UTF-8 with its mark, a name that turns into the key",
         utf8Bom + "[default]\r\ncount=1\r\ns\xc3\xa9lect0=C:\\x.dat\r\nselect0=" + a + "\r\n",
         {a}},
        {"UTF-8 with its mark, a path of kanji and of letters the code page lacks",
         utf8Bom +
             "[default]\r\ncount=2\r\nselect0=C:\\\xe8\xa1\xa8\\\xe3\x82\xb9.dat\r\nselect1=C:\\\xc3\xa9.dat\r\n",
         {"C:\\\x95\x5c\\\x83\x58.dat", "C:\\e.dat"}},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16, {"C:\\a.dat"}},
        {"UTF-16 in the other byte order", "\xFE\xFF" + utf16be, {"C:\\a.dat"}},
        {"UTF-16 without its mark is read in the code page", utf16, {}},
    };
    int serial = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A file of its own for each case, so that the profile functions'
        // cache of an earlier file plays no part.
        const std::string ini = m_scratch.file("remembered" + std::to_string(++serial) + ".ini");
        ASSERT_TRUE(writeFile(ini, k.file));
        EXPECT_EQ(paths(readPerKey(ini)), k.expected) << "read per key";

        std::snprintf(g_iniPath, sizeof g_iniPath, "%s", ini.c_str());
        openDialog();
        takePostedRefresh();
        EXPECT_EQ(remembered(), k.expected) << "read by the dialog";
        ::DestroyWindow(hwnd());
        m_dlg.reset();
    }
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s", m_iniPath.c_str());
}

TEST_F(Settings, ANewFileGetsItsKeysInWritingOrder)
{
    const std::string folder = m_scratch.file("logs");
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    openDialog();
    takePostedRefresh();
    ::SetWindowTextA(item(IDC_FOLDER), folder.c_str());
    ::SetWindowTextA(item(IDC_ZIPNAME), "");
    // The paths need not exist: rows are added directly, without listing a folder.
    MainDlgProbe::addRow(dlg(), "one", "C:\\logs\\1.dat");
    MainDlgProbe::addRow(dlg(), "two", "C:\\logs\\2.dat");
    MainDlgProbe::addRow(dlg(), "three", "C:\\logs\\3.dat");
    // Rows 0 and 2 are selected, yet the file gets select0 and select1: the keys number the
    // selected rows, not the list's rows, so that loading meets no gap. The dialog is not told of
    // the change; closing has to read the selection from the list itself.
    MainDlgProbe::threadList(dlg()).SetSel(0, TRUE);
    MainDlgProbe::threadList(dlg()).SetSel(2, TRUE);
    closeDialog();
    EXPECT_EQ(readSettings(), "[default]\r\nfolder=" + folder +
                                  "\r\nzfname=\r\nselect0=C:\\logs\\1.dat\r\n"
                                  "select1=C:\\logs\\3.dat\r\ncount=2\r\n");
}

TEST_F(Settings, AnEmptiedListForgetsTheSelectionButLeavesOldKeys)
{
    // Three paths are stored, but the folder is empty, so no rows are listed for them.
    writeSettings("[default]\r\nfolder=\r\nzfname=abc\r\ncount=3\r\n"
                  "select0=C:\\a.dat\r\nselect1=C:\\b.dat\r\nselect2=C:\\c.dat\r\n");
    openDialog();
    takePostedRefresh();
    EXPECT_EQ(remembered().size(), 3u);
    // What is saved is the selection in the list, which has no rows, and not the three paths
    // remembered from loading.
    closeDialog();
    const std::string saved = readSettings();
    EXPECT_NE(saved.find("count=0\r\n"), std::string::npos) << saved;
    // The old select keys stay in the file. The zero count alone keeps the next start from reading
    // them.
    EXPECT_NE(saved.find("select2=C:\\c.dat\r\n"), std::string::npos) << saved;

    // The next run remembers nothing.
    openDialog();
    takePostedRefresh();
    EXPECT_TRUE(remembered().empty());
}

// Another program can put line breaks into the boxes (WM_SETTEXT). Each
// value is saved as its first line, as a single-line box keeps only the
// first line of what is pasted into it: no box adds a key or a section, and
// the remembered selection comes back.
TEST_F(Settings, ALineBreakInABoxAddsNoKeyAndNoSection)
{
    const std::string folder = m_scratch.file("logs");
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    openDialog();
    takePostedRefresh();
    ::SetWindowTextA(item(IDC_FOLDER), (folder + "\r\nselect0=C:\\forged.dat\r\n[forged]").c_str());
    ::SetWindowTextA(item(IDC_ZIPNAME), "a\r\ncount=0\r\n[other]\r\nkeep=2");
    MainDlgProbe::addRow(dlg(), "one", "C:\\logs\\1.dat");
    MainDlgProbe::threadList(dlg()).SetSel(0, TRUE);
    closeDialog();
    m_dlg.reset();
    EXPECT_EQ(readSettings(),
              "[default]\r\nfolder=" + folder + "\r\nzfname=a\r\nselect0=C:\\logs\\1.dat\r\ncount=1\r\n");

    openDialog();
    takePostedRefresh();
    EXPECT_EQ(text(IDC_FOLDER), folder);
    EXPECT_EQ(text(IDC_ZIPNAME), "a");
    EXPECT_EQ(remembered(), std::vector<std::string>({"C:\\logs\\1.dat"}));
}

TEST_F(Settings, RoundTripOfShiftJisTexts)
{
    const std::string folder = m_scratch.file("logs");
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    openDialog();
    takePostedRefresh();
    ::SetWindowTextA(item(IDC_FOLDER), folder.c_str());
    ::SetWindowTextA(item(IDC_ZIPNAME), "\x88\xea\x97\x97"); // 一覧
    // A kanji whose second byte is a backslash, in a path never looked at.
    const std::string log = "C:\\\x83\x58\x83\x8c\\\x95\x5c.dat"; // C:\スレ\表.dat
    MainDlgProbe::addRow(dlg(), "t", log.c_str());
    MainDlgProbe::threadList(dlg()).SetSel(0, TRUE);
    closeDialog();
    // A new dialog object is needed for the second half, so that the texts checked there can come
    // only from the file.
    m_dlg.reset();
    // Searching for both keys as one piece also checks that select0 follows zfname directly.
    EXPECT_NE(readSettings().find("zfname=\x88\xea\x97\x97\r\nselect0=" + log + "\r\n"), std::string::npos)
        << "the file holds the bytes as they are";

    openDialog();
    EXPECT_EQ(text(IDC_FOLDER), folder);
    EXPECT_EQ(text(IDC_ZIPNAME), "\x88\xea\x97\x97");
    EXPECT_EQ(remembered(), std::vector<std::string>({log}));
    EXPECT_TRUE(takePostedRefresh());
}

} // namespace
} // namespace dialogtest

namespace dialogtest {
namespace {

// One profile write per key, in the order folder, zfname, select0 and on,
// count: the plain way of saving, which the dialog's single write of the
// whole section must match byte for byte.
void writeKeyByKey(const char* ini, const std::string& folder, const std::string& zipName,
                   const std::vector<std::string>& selected)
{
    ::WritePrivateProfileStringA("default", "folder", folder.c_str(), ini);
    ::WritePrivateProfileStringA("default", "zfname", zipName.c_str(), ini);
    // Numbers run from 0 without a gap, as loading expects. The order of the writes matters for a
    // new file, where each key is added after the one before; a key that already exists keeps its
    // place and only its value changes.
    for (size_t n = 0; n < selected.size(); ++n) {
        ::WritePrivateProfileStringA("default", ("select" + std::to_string(n)).c_str(), selected[n].c_str(),
                                     ini);
    }
    ::WritePrivateProfileStringA("default", "count", std::to_string(selected.size()).c_str(), ini);
}

TEST_F(Settings, SavingOnceGivesTheSameFileAsOneWritePerKey)
{
    const std::vector<std::string> three = {"C:\\logs\\1.dat", "C:\\logs\\sub\\2.dat", "C:\\\x95\x5c\\3.dat"};
    // What saving the three paths with this folder and archive name gives for a new file. As a
    // starting file it makes a save that changes nothing. The table keeps pointers into this
    // string, so it has to outlive the table.
    const std::string own3 = "[default]\r\nfolder=C:\\logs\r\nzfname=2chlog\r\nselect0=C:\\logs\\1.dat\r\n"
                             "select1=C:\\logs\\sub\\2.dat\r\nselect2=C:\\\x95\x5c\\3.dat\r\ncount=3\r\n";
    struct Case {
        const char* name;
        // Null and "" are separate cases: with null neither file exists before the save, with ""
        // both exist and are empty.
        const char* start; // nullptr: no file
        std::vector<std::string> selected;
        const char* folder;
    };
    // The table gives no expected contents. Both ways of saving start from the same text, and the
    // file written key by key is the measure, including where it puts new keys, which old ones it
    // keeps and what becomes of blank lines.
    const Case cases[] = {
        {"no file", nullptr, three, "C:\\logs"},
        {"empty file", "", three, "C:\\logs"},
        {"nothing selected, no file", nullptr, {}, ""},
        {"own file with more select keys",
         "[default]\r\nfolder=C:\\logs\r\nzfname=abc\r\nselect0=C:\\a.dat\r\nselect1=C:\\b.dat\r\n"
         "select2=C:\\c.dat\r\nselect3=C:\\d.dat\r\nselect4=C:\\e.dat\r\ncount=5\r\n",
         three, "C:\\logs"},
        {"own file with fewer select keys",
         "[default]\r\nfolder=C:\\old\r\nzfname=abc\r\nselect0=C:\\a.dat\r\ncount=1\r\n", three, "C:\\logs"},
        {"own file with the same keys", own3.c_str(), three, "C:\\logs"},
        {"own file, same keys, other paths",
         "[default]\r\nfolder=C:\\logs\r\nzfname=2chlog\r\nselect0=C:\\x.dat\r\nselect1=C:\\y.dat\r\n"
         "select2=C:\\z.dat\r\ncount=3\r\n",
         three, "C:\\logs"},
        {"everything deselected", own3.c_str(), {}, "C:\\logs"},
        {"stale select keys above count",
         "[default]\r\nfolder=C:\\logs\r\nzfname=2chlog\r\ncount=2\r\nselect0=C:\\a.dat\r\nselect1=C:\\b.dat\r\n"
         "select2=C:\\c.dat\r\nselect3=C:\\d.dat\r\nselect4=C:\\e.dat\r\n",
         three, "C:\\logs"},
        {"other sections before and after",
         "[first]\r\na=1\r\n\r\n[default]\r\nfolder=C:\\x\r\ncount=0\r\n\r\n[last]\r\nb=2\r\nselect0=kept\r\n",
         three, "C:\\logs"},
        {"keys in another letter case",
         "[DEFAULT]\r\nFOLDER=C:\\x\r\nZFName=abc\r\nSELECT0=C:\\a.dat\r\nSelect1=C:\\logs\\sub\\2.dat\r\nCOUNT=2\r\n",
         three, "C:\\logs"},
        {"blank lines inside the section",
         "[default]\r\n\r\nfolder=C:\\x\r\n\r\n\r\nzfname=abc\r\n\r\n[next]\r\nc=3\r\n", three, "C:\\logs"},
        // Comments stay where they are, whatever the save writes around them.
        {"comments inside the section",
         "[default]\r\n; remembered by hand\r\nfolder=C:\\x\r\n;zfname=old\r\nzfname=abc\r\n[next]\r\n;kept\r\nc=3\r\n",
         three, "C:\\logs"},
        {"a comment before the keys", "[default]\r\n;mine\r\nfolder=C:\\x\r\nzfname=abc\r\ncount=0\r\n",
         three, "C:\\logs"},
        {"a comment between the keys",
         "[default]\r\nfolder=C:\\x\r\n; the next one is mine = too\r\nzfname=abc\r\n", three, "C:\\logs"},
        {"a comment after the keys",
         "[default]\r\nfolder=C:\\x\r\nzfname=abc\r\nselect0=C:\\a.dat\r\ncount=1\r\n;end\r\n", three,
         "C:\\logs"},
        {"a comment after white space", "[default]\r\nfolder=C:\\x\r\n \t;indented\r\n", {}, "C:\\logs"},
        {"a comment of one \";\"", "[default]\r\n;\r\nfolder=C:\\x\r\n", three, "C:\\logs"},
        {"a comment in a section named in capitals", "[DEFAULT]\r\n;mine\r\nfolder=C:\\x\r\n", three,
         "C:\\logs"},
        {"a comment in a section named with spaces", "[ default ]\r\n;mine\r\nfolder=C:\\x\r\n", three,
         "C:\\logs"},
        {"a comment in the file's last line", "[default]\r\nfolder=C:\\x\r\n;last", three, "C:\\logs"},
        {"unchanged values and a comment",
         "[default]\r\n;mine\r\nfolder=C:\\logs\r\nzfname=2chlog\r\ncount=0\r\n",
         {},
         "C:\\logs"},
        {"\"#\" lines are entries", "[default]\r\n#mine=1\r\nfolder=C:\\x\r\n", three, "C:\\logs"},
        {"a full-width space before \";\" makes an entry", "[default]\r\n\x81\x40;mine=1\r\nfolder=C:\\x\r\n",
         three, "C:\\logs"},
        {"comments in other sections only",
         "[first]\r\n;one\r\na=1\r\n[default]\r\nfolder=C:\\x\r\n[defaults]\r\n;two\r\n", three, "C:\\logs"},
        {"a section line without its \"]\" is an entry",
         "[first]\r\n[default\r\n;one\r\n[default]\r\nfolder=C:\\x\r\n", three, "C:\\logs"},
        {"a second [default] section",
         "[default]\r\nfolder=C:\\x\r\n[next]\r\nc=3\r\n[default]\r\nmine=1\r\nselect0=C:\\x.dat\r\n", three,
         "C:\\logs"},
        {"a line without a value inside the section",
         "[default]\r\nfolder=C:\\x\r\nnot a key\r\nzfname=abc\r\n", three, "C:\\logs"},
        {"no final newline", "[default]\r\nfolder=C:\\x\r\nzfname=abc", three, "C:\\logs"},
        {"unchanged, blank lines and no final newline",
         "[default]\r\n\r\nfolder=C:\\logs\r\nzfname=2chlog\r\nselect0=C:\\logs\\1.dat\r\n"
         "select1=C:\\logs\\sub\\2.dat\r\nselect2=C:\\\x95\x5c\\3.dat\r\ncount=3",
         three, "C:\\logs"},
        {"values with spaces around them",
         "[default]\r\nfolder =  C:\\logs  \r\nzfname=\"2chlog\"\r\ncount=0\r\n",
         {},
         "C:\\logs"},
        // A value is written without its leading white space, Ctrl-Z (the
        // end of a DOS text file) included: this one changes nothing, and
        // the file keeps its spaces around "=".
        {"an unchanged value after white space and Ctrl-Z",
         "[default]\r\nfolder = C:\\logs\r\nzfname=2chlog\r\ncount=0\r\n",
         {},
         " \t\x1a"
         "C:\\logs"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++serial;
        // Files of their own for each case, so that the profile functions'
        // cache of an earlier file plays no part.
        const std::string reference = m_scratch.file("reference" + std::to_string(serial) + ".ini");
        const std::string saved = m_scratch.file("saved" + std::to_string(serial) + ".ini");
        if (c.start != nullptr) {
            ASSERT_TRUE(writeFile(reference, c.start));
            ASSERT_TRUE(writeFile(saved, c.start));
        }
        // The archive name is the same for all cases and must equal the text put into the edit
        // below, or the files would differ for that reason alone.
        writeKeyByKey(reference.c_str(), c.folder, "2chlog", c.selected);

        std::snprintf(g_iniPath, sizeof g_iniPath, "%s", saved.c_str());
        // The dialog loads the starting file first, so it may already remember other paths and
        // show another folder. The texts and rows set below replace these before the save.
        openDialog();
        takePostedRefresh();
        ::SetWindowTextA(item(IDC_FOLDER), c.folder);
        ::SetWindowTextA(item(IDC_ZIPNAME), "2chlog");
        for (const std::string& path : c.selected) {
            MainDlgProbe::addRow(dlg(), "t", path.c_str());
            CListBox& list = MainDlgProbe::threadList(dlg());
            // The new row is the last one, so its index is the count less one. Selecting every
            // added row makes the saved order that of c.selected.
            list.SetSel(list.GetCount() - 1, TRUE);
        }
        // The save happens here, so the file can be compared only after this call.
        closeDialog();
        m_dlg.reset();

        std::string want, got;
        const bool wantFile = readFile(reference, &want);
        // Whether the files can be read is compared before their contents: a file that was not
        // written would otherwise show up only as an empty text.
        EXPECT_EQ(readFile(saved, &got), wantFile);
        EXPECT_EQ(got, want);
    }
    // Ends the use of the per-case files by pointing the global path at the fixture's file again.
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s", m_iniPath.c_str());
}

} // namespace
} // namespace dialogtest
