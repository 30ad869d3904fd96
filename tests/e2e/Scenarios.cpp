// The whole program, started for real and used from outside: each scenario
// copies mirero.exe and pieceif.dll into a scratch folder of its own, gives
// them an image of the handheld's flash and, where the scenario needs it, a
// settings file and a folder of thread logs; starts the program with its
// temporary folder pointed into the scratch folder; works the dialog as a
// user would; and checks what the dialog showed, what reached the image and
// what was left behind on the disk.
#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/e2e/Driver.h"
#include "tests/e2e/Flash.h"
#include "tests/e2e/Program.h"
#include "tests/e2e/Scratch.h"

using namespace e2e;

namespace {

// The program's own texts.
const char kBoxCaption[] = "mirero";
const char kAlreadyRunning[] = "『ミレロ』は既に起動しています。";
const char kDeviceFull[] = "容量が一杯でファイルを書き込めません。";
const char kEscDuringPacking[] = "[Esc]キーが押されました。\n圧縮を中断しますか？";
const char kPackingTitle[] = "を圧縮中...";

// Shift-JIS bytes of a text written here in UTF-16.
std::string sjis(const std::wstring& text)
{
    return fromWide(text);
}

// One accepted message line: name, mail, date, body and, on the first line,
// the thread's title.
std::string messageLine(const std::string& body, const std::string& title)
{
    return sjis(L"名無しさん") + "<>sage<>2002/12/17 12:34<>" + body + " <>" + title + "\n";
}

// A thread log with the given title and at least `size` bytes. The later
// messages are drawn from a word list by a fixed generator, so that the log
// is ordinary text that deflate has to work on.
std::string makeLog(const std::string& title, size_t size, unsigned seed)
{
    static const wchar_t* const words[] = {
        L"テスト", L"です",   L"P/ECE", L"ログ", L"スレッド",  L"ありがとう", L"w",   L"。",
        L"2ch",    L"日本語", L"zip",   L"<br>", L"&gt;&gt;1", L"なるほど",   L"abc", L"圧縮",
    };
    static std::vector<std::string> table;
    if (table.empty()) {
        for (const wchar_t* w : words) {
            table.push_back(sjis(w));
        }
    }
    std::string log = messageLine(sjis(L"1ゲット") + " " + std::to_string(seed), title);
    unsigned state = seed * 2654435761u + 1;
    while (log.size() < size) {
        std::string body;
        int n = 5 + static_cast<int>(state % 40);
        for (int i = 0; i < n; ++i) {
            state = state * 1103515245u + 12345u;
            body += table[(state >> 16) % table.size()];
            if ((state >> 8) % 3 == 0) {
                body += std::to_string((state >> 4) % 1000);
            }
        }
        log += messageLine(body, std::string());
    }
    return log;
}

// What the program should call a log on the handheld (the naming rule of a
// plain copy), computed here for the few names the scenarios use.
struct LogSpec {
    std::string file;       // name in the log folder (Shift-JIS)
    std::string title;      // title on its first line (Shift-JIS)
    std::string deviceName; // its name after a plain copy
    size_t size;
};

class E2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string error;
        ASSERT_TRUE(installScratch(info->name(), E2E_PROGRAM, E2E_DEVICE_LIBRARY, &m_scratch, &error))
            << error;
        m_logs = pathIn(m_scratch.root, "logs");
        ASSERT_TRUE(makeFolders(m_logs)) << "cannot make " << m_logs;
        m_trace = pathIn(m_scratch.root, "calls.txt");
    }

    void TearDown() override
    {
        // A program left behind by a failed scenario must not hold the
        // single-instance lock for the next one.
        for (auto* p : {&m_first, &m_second}) {
            p->kill();
        }
    }

    std::string logPath(const std::string& name) const { return pathIn(m_logs, name); }

    void writeLogs(const std::vector<LogSpec>& logs)
    {
        unsigned seed = 1;
        for (const LogSpec& l : logs) {
            std::string bytes = makeLog(l.title, l.size, seed++);
            std::string path = logPath(l.file);
            makeFolders(folderOf(path));
            ASSERT_TRUE(writeFile(path, bytes))
                << "cannot write " << utf8(path) << " (error " << GetLastError() << ")";
            m_contents[l.file] = bytes;
            m_byTitle[l.title] = l;
        }
    }

    // A settings file as an earlier run would have left it.
    void writeSettings(const std::string& folder, const std::string& zipName,
                       const std::vector<std::string>& selected)
    {
        std::string ini = "[default]\r\nfolder=" + folder + "\r\nzfname=" + zipName + "\r\n";
        for (size_t i = 0; i < selected.size(); ++i) {
            ini += "select" + std::to_string(i) + "=" + selected[i] + "\r\n";
        }
        ini += "count=" + std::to_string(selected.size()) + "\r\n";
        ASSERT_TRUE(writeFile(m_scratch.ini, ini));
    }

    std::string setting(const char* key) const
    {
        char buf[1024] = {0};
        GetPrivateProfileStringA("default", key, "<missing>", buf, sizeof buf, m_scratch.ini.c_str());
        return buf;
    }

    // Starts the program and waits for its dialog.
    MainWindow start(Process& p)
    {
        std::string error;
        bool started = p.start(m_scratch.exe, m_scratch.app,
                               {{"TMP", m_scratch.tmp},
                                {"TEMP", m_scratch.tmp},
                                {"PIECEIF_IMAGE", ""},
                                {"PIECEIF_TRACE", windowsPath(m_trace)}},
                               &error);
        EXPECT_TRUE(started) << error;
        if (!started) {
            return MainWindow();
        }
        HWND dlg = waitMainDialog(p.pid(), kStartMs);
        EXPECT_TRUE(dlg) << "no main dialog appeared within " << kStartMs / 1000
                         << " s; windows of the process: " << dialogsOf(p.pid());
        return MainWindow(dlg);
    }

    static std::string dialogsOf(DWORD pid)
    {
        std::string s;
        for (HWND h : topDialogs(pid)) {
            MessageBoxView box;
            s += readMessageBox(h, &box) ? box.describe() : "dialog " + quoted(windowText(h));
            s += "; ";
        }
        return s.empty() ? "none" : s;
    }

    // Waits until the listing that the program starts by itself has ended
    // with `rows` rows.
    bool waitListing(const MainWindow& w, int rows)
    {
        bool ok = waitFor(kCommandMs, [&] { return w.idle() && w.rowCount() == rows; });
        EXPECT_TRUE(ok) << "expected an idle dialog listing " << rows
                        << " threads; the window showed: " << w.describe()
                        << "; boxes: " << dialogsOf(processOf(w));
        return ok;
    }

    static DWORD processOf(const MainWindow& w)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(w.hwnd(), &pid);
        return pid;
    }

    // Presses a button and waits until its command has ended. Message boxes
    // shown meanwhile are recorded and answered with their default button,
    // so that an unexpected box fails the scenario instead of hanging it.
    std::vector<MessageBoxView> press(const MainWindow& w, int id, DWORD ms = kCommandMs)
    {
        std::vector<MessageBoxView> boxes;
        EXPECT_TRUE(w.enabled(id)) << "button " << id
                                   << " should be usable; the window showed: " << w.describe();
        if (!w.enabled(id)) {
            return boxes;
        }
        Click click(w.item(id));
        DWORD startTick = GetTickCount();
        while (!click.wait(50)) {
            MessageBoxView box;
            if (waitMessageBox(processOf(w), w.hwnd(), 0, &box)) {
                boxes.push_back(box);
                answer(box, box.defaultButton ? box.defaultButton : IDOK);
            }
            if (GetTickCount() - startTick > ms) {
                ADD_FAILURE() << "the command of button " << id << " did not end within " << ms / 1000
                              << " s; the window showed: " << w.describe();
                break;
            }
        }
        return boxes;
    }

    static std::string describe(const std::vector<MessageBoxView>& boxes)
    {
        std::string s;
        for (const auto& b : boxes) {
            s += b.describe() + "; ";
        }
        return s.empty() ? "no message box" : s;
    }

    void close(const MainWindow& w, Process& p)
    {
        if (!w.exists()) {
            return;
        }
        press(w, kClose, 20000);
        EXPECT_TRUE(p.waitExit(20000))
            << "the program did not end after Close; the window showed: " << w.describe();
    }

    FlashImage readImage()
    {
        FlashImage img;
        std::string error;
        EXPECT_TRUE(readFlashImage(m_scratch.image, &img, &error)) << error;
        return img;
    }

    std::vector<std::string> titlesOf(const MainWindow& w, const std::vector<int>& rows)
    {
        std::vector<std::string> all = w.rows();
        std::vector<std::string> out;
        for (int r : rows) {
            out.push_back(all[static_cast<size_t>(r)]);
        }
        return out;
    }

    static std::string join(std::vector<std::string> texts)
    {
        std::sort(texts.begin(), texts.end());
        std::string s;
        for (const auto& t : texts) {
            s += (s.empty() ? "" : ", ") + quoted(t);
        }
        return "{" + s + "}";
    }

    std::string trace() const
    {
        std::string t;
        readFile(m_trace, &t);
        return t;
    }

    ScratchInstall m_scratch;
    std::string m_logs, m_trace;
    std::map<std::string, std::string> m_contents; // file -> bytes
    std::map<std::string, LogSpec> m_byTitle;
    Process m_first, m_second;
};

// The entries of a zip archive, read with minizip's reader.
bool readZip(const std::string& path, std::map<std::string, std::string>* entries, std::string* error)
{
    unzFile zf = unzOpen(path.c_str());
    if (!zf) {
        *error = "not a zip archive";
        return false;
    }
    int rc = unzGoToFirstFile(zf);
    while (rc == UNZ_OK) {
        char name[512] = {0};
        unz_file_info info;
        unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        if (info.compression_method != 8) {
            *error = std::string("entry ") + name + " is not deflated";
            unzClose(zf);
            return false;
        }
        std::string data;
        if (unzOpenCurrentFile(zf) != UNZ_OK) {
            *error = std::string("cannot open entry ") + name;
            unzClose(zf);
            return false;
        }
        char buf[16384];
        int got;
        while ((got = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) {
            data.append(buf, static_cast<size_t>(got));
        }
        if (got < 0 || unzCloseCurrentFile(zf) != UNZ_OK) { // also the CRC check
            *error = std::string("entry ") + name + " is damaged";
            unzClose(zf);
            return false;
        }
        if (entries->count(name)) {
            *error = std::string("entry ") + name + " is there twice";
            unzClose(zf);
            return false;
        }
        (*entries)[name] = data;
        rc = unzGoToNextFile(zf);
    }
    unzClose(zf);
    return true;
}

} // namespace

// No settings file and no browser folder: nothing to list, Browse has the
// focus, the archive name is the default, and closing writes the settings.
TEST_F(E2E, FirstStartWithoutSettings)
{
    for (const char* folder : {"C:\\Program Files\\gikoNavi", "D:\\Program Files\\gikoNavi"}) {
        ASSERT_FALSE(fileExists(folder))
            << folder << " exists in this Wine prefix; the scenario needs a prefix without it";
    }
    ASSERT_FALSE(fileExists(m_scratch.ini));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(w.waitIdle(kStartMs)) << w.describe();
    // Give a wrongly posted listing the chance to show itself.
    Sleep(500);
    ASSERT_TRUE(w.waitIdle(kStartMs)) << w.describe();

    EXPECT_EQ(w.text(kFolder), "") << w.describe();
    EXPECT_EQ(w.text(kZipName), "2chlog") << w.describe();
    EXPECT_EQ(w.rowCount(), 0) << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kBrowse), kBrowse) << "expected the focus on Browse; " << w.describe();
    for (int id : {kBrowse, kRefresh, kClose}) {
        EXPECT_TRUE(w.enabled(id)) << id << ": " << w.describe();
    }
    for (int id : {kSelectAll, kDeselectAll, kCopy, kZipCopy}) {
        EXPECT_FALSE(w.enabled(id)) << id << ": " << w.describe();
    }
    MessageBoxView box;
    EXPECT_FALSE(waitMessageBox(m_first.pid(), nullptr, 0, &box)) << box.describe();

    close(w, m_first);
    ASSERT_TRUE(fileExists(m_scratch.ini)) << "no settings file was written";
    EXPECT_EQ(setting("folder"), "");
    EXPECT_EQ(setting("zfname"), "2chlog");
    EXPECT_EQ(setting("count"), "0");
}

// A remembered folder and selection: the listing runs right after the
// dialog shows, the remembered logs come back selected, and the buttons
// follow the selection.
TEST_F(E2E, StartWithRememberedFolderAndSelection)
{
    std::vector<LogSpec> logs = {
        {"1000000001.dat", sjis(L"雑談スレ その1"), "", 3000},
        {"1000000002.dat", sjis(L"P/ECE総合スレッド"), "", 5000},
        {"sub\\1000000003.dat", sjis(L"ゲーム製作 &amp; <b>質問</b>"), "", 2000},
    };
    ASSERT_NO_FATAL_FAILURE(writeLogs(logs));
    ASSERT_NO_FATAL_FAILURE(
        writeSettings(m_logs, "mylog", {logPath("1000000002.dat"), logPath("sub\\1000000003.dat")}));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 3));

    std::vector<std::string> expected = {sjis(L"雑談スレ その1"), sjis(L"P/ECE総合スレッド"),
                                         sjis(L"ゲーム製作 & 質問")};
    EXPECT_EQ(join(w.rows()), join(expected)) << w.describe();
    EXPECT_EQ(join(titlesOf(w, w.selectedRows())),
              join({sjis(L"P/ECE総合スレッド"), sjis(L"ゲーム製作 & 質問")}))
        << w.describe();
    EXPECT_EQ(w.text(kFolder), m_logs) << w.describe();
    EXPECT_EQ(w.text(kZipName), "mylog") << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << "expected the focus on the list; " << w.describe();
    for (int id : {kBrowse, kRefresh, kSelectAll, kDeselectAll, kCopy, kZipCopy, kClose}) {
        EXPECT_TRUE(w.enabled(id)) << id << ": " << w.describe();
    }

    std::string error;
    std::string shot = windowsPath(E2E_ARTIFACTS) + "\\main-window.png";
    EXPECT_TRUE(saveWindowPng(w.hwnd(), shot, &error)) << error;

    // Everything selected: only Select all goes out.
    press(w, kSelectAll);
    EXPECT_EQ(w.selectedRows().size(), 3u) << w.describe();
    EXPECT_FALSE(w.enabled(kSelectAll)) << w.describe();
    EXPECT_TRUE(w.enabled(kDeselectAll) && w.enabled(kCopy) && w.enabled(kZipCopy)) << w.describe();
    // Nothing selected: only Select all stays.
    press(w, kDeselectAll);
    EXPECT_TRUE(w.selectedRows().empty()) << w.describe();
    EXPECT_TRUE(w.enabled(kSelectAll)) << w.describe();
    EXPECT_FALSE(w.enabled(kDeselectAll) || w.enabled(kCopy) || w.enabled(kZipCopy)) << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();

    close(w, m_first);
}

// Two logs packed into one archive: the handheld holds 2chlog.zip whose
// entries are the two logs byte for byte, and no working file is left.
TEST_F(E2E, CompressedCopyOfTwoLogs)
{
    std::vector<LogSpec> logs = {
        {"1000000001.dat", sjis(L"圧縮テスト一"), "", 20000},
        {sjis(L"スレ.dat"), sjis(L"圧縮テスト二"), "", 30000},
    };
    ASSERT_NO_FATAL_FAILURE(writeLogs(logs));
    ASSERT_NO_FATAL_FAILURE(writeSettings(m_logs, "", {}));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 2));
    press(w, kSelectAll);
    ASSERT_EQ(w.selectedRows().size(), 2u) << w.describe();
    DeleteFileA(m_trace.c_str());

    std::vector<MessageBoxView> boxes = press(w, kZipCopy);
    EXPECT_TRUE(boxes.empty()) << "expected a silent copy, got " << describe(boxes);
    EXPECT_TRUE(w.waitIdle(5000)) << w.describe();
    EXPECT_EQ(w.title(), kTitle);
    EXPECT_EQ(w.text(kZipName), "2chlog") << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();

    FlashImage img = readImage();
    ASSERT_EQ(img.files.size(), 1u) << "expected 2chlog.zip alone on the handheld, found " << img.names();
    const FlashFile* zip = img.find("2chlog.zip");
    ASSERT_TRUE(zip) << "expected 2chlog.zip on the handheld, found " << img.names();
    std::string zipPath = pathIn(m_scratch.root, "2chlog.zip");
    ASSERT_TRUE(writeFile(zipPath, zip->data));
    std::map<std::string, std::string> entries;
    std::string error;
    ASSERT_TRUE(readZip(zipPath, &entries, &error)) << error;
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.first);
    }
    EXPECT_EQ(join(names), join({"1000000001.dat", sjis(L"スレ.dat")}));
    for (const auto& e : entries) {
        EXPECT_TRUE(m_contents.count(e.first) && m_contents[e.first] == e.second)
            << "entry " << quoted(e.first) << " (" << e.second.size() << " bytes) is not the log";
    }
    EXPECT_TRUE(listFolder(m_scratch.tmp).empty())
        << "left in the temporary folder: " << join(listFolder(m_scratch.tmp));

    // One connection, one write of the working file, one disconnection.
    std::string calls = trace();
    EXPECT_EQ(calls.find("ismInit 0\nismPFFSWrite 2chlog.zip "), 0u) << calls;
    EXPECT_NE(calls.find("\nismExit"), std::string::npos) << calls;
    // The working file was made in the temporary folder given to the program.
    EXPECT_NE(calls.find("ismPFFSWrite 2chlog.zip " + m_scratch.tmp + "\\"), std::string::npos)
        << "expected the archive to come from " << m_scratch.tmp << ": " << calls;

    close(w, m_first);
    EXPECT_EQ(setting("zfname"), "2chlog");
    EXPECT_EQ(setting("count"), "2");
}

// Three logs copied one by one: each lands under its normalised name,
// byte for byte.
TEST_F(E2E, PlainCopyOfThreeLogs)
{
    std::vector<LogSpec> logs = {
        {"1234567890.dat", sjis(L"コピー一"), "12345678.dat", 6000},
        {"Thread-Log.DAT", sjis(L"コピー二"), "thread_l.dat", 9000},
        {sjis(L"ログ2.dat"), sjis(L"コピー三"), "____2.dat", 4000},
    };
    ASSERT_NO_FATAL_FAILURE(writeLogs(logs));
    ASSERT_NO_FATAL_FAILURE(writeSettings(m_logs, "2chlog", {}));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 3));
    press(w, kSelectAll);
    ASSERT_EQ(w.selectedRows().size(), 3u) << w.describe();
    std::vector<MessageBoxView> boxes = press(w, kCopy);
    EXPECT_TRUE(boxes.empty()) << "expected a silent copy, got " << describe(boxes);
    EXPECT_TRUE(w.waitIdle(5000)) << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();

    FlashImage img = readImage();
    EXPECT_EQ(img.files.size(), 3u) << img.names();
    for (const LogSpec& l : logs) {
        const FlashFile* f = img.find(l.deviceName);
        ASSERT_TRUE(f) << "expected " << l.deviceName << " for " << quoted(l.file)
                       << " on the handheld, found " << img.names();
        EXPECT_TRUE(f->data == m_contents[l.file]) << l.deviceName << " differs from " << quoted(l.file);
    }
    close(w, m_first);
}

// Esc while big logs are being packed, answered Yes: the packing stops,
// nothing reaches the handheld and the working file is gone.
TEST_F(E2E, EscDuringLongCompressedCopy)
{
    std::vector<LogSpec> logs;
    for (int i = 0; i < 6; ++i) {
        logs.push_back({"200000000" + std::to_string(i) + ".dat", sjis(L"大きなスレ ") + std::to_string(i),
                        "", 6u << 20});
    }
    ASSERT_NO_FATAL_FAILURE(writeLogs(logs));
    ASSERT_NO_FATAL_FAILURE(writeSettings(m_logs, "2chlog", {}));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 6));
    press(w, kSelectAll);
    ASSERT_EQ(w.selectedRows().size(), 6u) << w.describe();
    DeleteFileA(m_trace.c_str());

    Click click(w.item(kZipCopy));
    ASSERT_TRUE(waitFor(kCommandMs, [&] {
        return w.title().find(kPackingTitle) != std::string::npos || click.finished();
    })) << w.describe();
    ASSERT_FALSE(click.finished()) << "the copy ended before Esc could be pressed; " << w.describe();
    // Busy: the progress names the log being packed, and every command
    // button is out of use.
    std::string progress = w.title();
    bool named = false;
    for (const LogSpec& l : logs) {
        named = named || progress == "[Esc]で中断：『" + l.title + "』を圧縮中...";
    }
    EXPECT_TRUE(named) << "unexpected progress title " << quoted(progress);
    for (int id : {kBrowse, kRefresh, kSelectAll, kDeselectAll, kCopy, kZipCopy, kClose}) {
        EXPECT_FALSE(w.enabled(id)) << "button " << id << " is usable while packing";
    }
    // The user presses Esc on the busy window itself. The key's messages
    // wait in the program's queue meanwhile; the question must still come
    // up and wait for an answer (Wine's Yes/No box would take a queued Esc
    // as Cancel).
    ASSERT_EQ(GetForegroundWindow(), w.hwnd()) << "the dialog is not in front; " << w.describe();
    pressKey(VK_ESCAPE);

    MessageBoxView box;
    bool asked = false;
    waitFor(kCommandMs, [&] {
        asked = waitMessageBox(m_first.pid(), w.hwnd(), 0, &box);
        return asked || click.finished();
    });
    ASSERT_TRUE(asked) << "expected the question " << quoted(kEscDuringPacking)
                       << " after Esc; the copy ended without it; " << w.describe();
    EXPECT_EQ(box.text, kEscDuringPacking) << box.describe();
    EXPECT_EQ(box.caption, kBoxCaption) << box.describe();
    EXPECT_TRUE(box.hasButton(IDYES) && box.hasButton(IDNO)) << box.describe();
    EXPECT_EQ(box.defaultButton, IDYES) << box.describe();
    EXPECT_TRUE(answer(box, IDYES)) << box.describe();

    ASSERT_TRUE(click.wait(kCommandMs)) << w.describe();
    EXPECT_TRUE(w.exists()) << "the dialog closed after the Esc question";
    EXPECT_TRUE(w.waitIdle(5000)) << w.describe();
    MessageBoxView other;
    EXPECT_FALSE(waitMessageBox(m_first.pid(), nullptr, 300, &other)) << other.describe();

    FlashImage img = readImage();
    EXPECT_TRUE(img.files.empty()) << "expected nothing on the handheld, found " << img.names();
    EXPECT_TRUE(listFolder(m_scratch.tmp).empty())
        << "left in the temporary folder: " << join(listFolder(m_scratch.tmp));
    std::string calls = trace();
    EXPECT_EQ(calls.find("ismInit"), std::string::npos) << "no connection was expected: " << calls;
    EXPECT_EQ(calls, "ismExit 0\n") << calls;
    EXPECT_EQ(w.text(kZipName), "2chlog") << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();
    close(w, m_first);
}

// A handheld with room for two logs out of three: the third write is
// refused with the device's message, and what was there and what was
// written before stays.
TEST_F(E2E, FullDevice)
{
    std::string error;
    FlashImage blank = readImage();
    const int spare = 2;
    std::string filler(static_cast<size_t>(blank.fileSectors - spare) * kFlashSector, 'f');
    ASSERT_TRUE(writeFlashImage(m_scratch.image, {{"filler.bin", filler}}, &error)) << error;

    std::vector<LogSpec> logs = {
        {"3000000001.dat", sjis(L"満杯一"), "30000000.dat", 3000},
        {"3100000001.dat", sjis(L"満杯二"), "31000000.dat", 3000},
        {"3200000001.dat", sjis(L"満杯三"), "32000000.dat", 3000},
    };
    ASSERT_NO_FATAL_FAILURE(writeLogs(logs));
    ASSERT_NO_FATAL_FAILURE(writeSettings(m_logs, "2chlog", {}));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 3));
    std::vector<std::string> order = w.rows();
    press(w, kSelectAll);
    ASSERT_EQ(w.selectedRows().size(), 3u) << w.describe();
    std::vector<MessageBoxView> boxes = press(w, kCopy);
    ASSERT_EQ(boxes.size(), 1u) << "expected one message, got " << describe(boxes);
    EXPECT_EQ(boxes[0].text, kDeviceFull) << boxes[0].describe();
    EXPECT_EQ(boxes[0].caption, kBoxCaption) << boxes[0].describe();
    EXPECT_TRUE(boxes[0].hasButton(IDOK) && boxes[0].buttons.size() == 1) << boxes[0].describe();
    EXPECT_TRUE(w.waitIdle(5000)) << w.describe();
    EXPECT_EQ(w.focusSettlingOn(kList), kList) << w.describe();

    // The rows are copied in list order: the first two fit, the third not.
    FlashImage img = readImage();
    const FlashFile* kept = img.find("filler.bin");
    EXPECT_TRUE(kept && kept->data == filler) << "the file already on the handheld changed: " << img.names();
    ASSERT_EQ(order.size(), 3u);
    for (size_t i = 0; i < order.size(); ++i) {
        const LogSpec& l = m_byTitle[order[i]];
        const FlashFile* f = img.find(l.deviceName);
        if (i < 2) {
            EXPECT_TRUE(f && f->data == m_contents[l.file])
                << "row " << i << " " << quoted(order[i]) << " should be on the handheld as " << l.deviceName
                << "; found " << img.names();
        } else {
            EXPECT_FALSE(f) << "row " << i << " cannot fit; found " << img.names();
        }
    }
    EXPECT_EQ(img.freeSectors, 0) << img.names();
    close(w, m_first);
}

// A second start while the first runs: a warning, the second process ends,
// and the first is unchanged.
TEST_F(E2E, SecondStartWhileRunning)
{
    ASSERT_NO_FATAL_FAILURE(writeLogs(
        {{"1000000001.dat", sjis(L"一つ目"), "", 2000}, {"1000000002.dat", sjis(L"二つ目"), "", 2000}}));
    ASSERT_NO_FATAL_FAILURE(writeSettings(m_logs, "2chlog", {logPath("1000000002.dat")}));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 2));
    std::string before = w.describe();

    std::string error;
    ASSERT_TRUE(m_second.start(m_scratch.exe, m_scratch.app,
                               {{"TMP", m_scratch.tmp}, {"TEMP", m_scratch.tmp}}, &error))
        << error;
    MessageBoxView box;
    ASSERT_TRUE(waitMessageBox(m_second.pid(), nullptr, kStartMs, &box))
        << "expected a warning from the second copy; its windows: " << dialogsOf(m_second.pid());
    EXPECT_EQ(box.text, kAlreadyRunning) << box.describe();
    EXPECT_EQ(box.caption, kBoxCaption) << box.describe();
    EXPECT_TRUE(box.hasButton(IDOK) && box.buttons.size() == 1) << box.describe();
    EXPECT_TRUE(findMainDialog(m_second.pid()) == nullptr) << "the second copy shows a dialog";
    EXPECT_TRUE(answer(box, IDOK)) << box.describe();
    EXPECT_TRUE(m_second.waitExit(10000)) << "the second copy did not end after the warning";

    EXPECT_TRUE(w.waitIdle(5000)) << w.describe();
    EXPECT_EQ(w.describe(), before);
    close(w, m_first);
}

// Close and start again: the folder, the archive name and the selection
// made by hand come back.
TEST_F(E2E, CloseAndRestart)
{
    ASSERT_NO_FATAL_FAILURE(writeLogs({{"1000000001.dat", sjis(L"再起動一"), "", 2000},
                                       {"1000000002.dat", sjis(L"再起動二"), "", 2000},
                                       {"1000000003.dat", sjis(L"再起動三"), "", 2000}}));
    ASSERT_NO_FATAL_FAILURE(writeSettings(m_logs, "", {}));

    std::vector<std::string> picked;
    {
        MainWindow w = start(m_first);
        ASSERT_TRUE(w.exists());
        ASSERT_TRUE(waitListing(w, 3));
        EXPECT_TRUE(w.selectedRows().empty()) << w.describe();
        EXPECT_FALSE(w.enabled(kCopy)) << w.describe();
        ASSERT_TRUE(w.clickRow(0) && w.clickRow(2));
        ASSERT_TRUE(waitFor(5000, [&] {
            return w.selectedRows() == std::vector<int>{0, 2};
        })) << w.describe();
        EXPECT_TRUE(waitFor(5000, [&] { return w.enabled(kCopy) && w.enabled(kSelectAll); }))
            << "the buttons did not follow the clicks; " << w.describe();
        picked = titlesOf(w, {0, 2});

        // Type a new archive name into the box.
        HWND edit = w.item(kZipName);
        PostMessageA(edit, EM_SETSEL, 0, -1);
        for (char c : std::string("mine")) {
            PostMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
        }
        ASSERT_TRUE(waitFor(5000, [&] { return w.text(kZipName) == "mine"; })) << w.describe();
        close(w, m_first);
    }
    EXPECT_EQ(setting("folder"), m_logs);
    EXPECT_EQ(setting("zfname"), "mine");
    EXPECT_EQ(setting("count"), "2");
    std::vector<std::string> stored = {setting("select0"), setting("select1")};
    std::vector<std::string> expectedPaths;
    for (const auto& t : picked) {
        expectedPaths.push_back(logPath(m_byTitle[t].file));
    }
    EXPECT_EQ(join(stored), join(expectedPaths));

    MainWindow w = start(m_first);
    ASSERT_TRUE(w.exists());
    ASSERT_TRUE(waitListing(w, 3));
    EXPECT_EQ(w.text(kFolder), m_logs) << w.describe();
    EXPECT_EQ(w.text(kZipName), "mine") << w.describe();
    EXPECT_EQ(join(titlesOf(w, w.selectedRows())), join(picked)) << w.describe();
    close(w, m_first);
}
