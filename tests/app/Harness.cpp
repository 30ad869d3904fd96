#include "Harness.h"

#include <cstdio>

namespace apptest {

std::vector<std::string> toVector(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        out.emplace_back(static_cast<const char*>(list.GetNext(pos)));
    }
    return out;
}

ScratchDir::ScratchDir()
{
    static int s_serial = 0;
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%smirero-app-%lu-%d", temp,
                  static_cast<unsigned long>(::GetCurrentProcessId()), ++s_serial);
    m_path = name;
    removeTree(m_path);
    ::CreateDirectoryA(m_path.c_str(), nullptr);
}

ScratchDir::~ScratchDir()
{
    removeTree(m_path);
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool readFile(const std::string& path, std::string* bytes)
{
    bytes->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes->append(buf, n);
    }
    std::fclose(f);
    return true;
}

bool fileExists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void removeTree(const std::string& path)
{
    const DWORD attr = ::GetFileAttributesA(path.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if ((attr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = fd.cFileName;
            if (name != "." && name != "..") {
                removeTree(path + "\\" + name);
            }
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(path.c_str());
}

void DialogTest::SetUp()
{
    m_iniPath = m_scratch.file("mirero.ini");
    ASSERT_LT(m_iniPath.size(), sizeof g_iniPath);
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s", m_iniPath.c_str());
    AfxSetMessageBoxHook([this](const char* text, UINT type) {
        m_boxes.push_back(Box{text, type});
        return m_boxAnswer;
    });
}

void DialogTest::TearDown()
{
    if (isOpen()) {
        closeDialog();
    }
    m_dlg.reset();
    pumpMessages();
    AfxSetMessageBoxHook(nullptr);
}

void DialogTest::writeSettings(const std::string& bytes)
{
    ASSERT_TRUE(writeFile(m_iniPath, bytes));
}

std::string DialogTest::readSettings() const
{
    std::string bytes;
    readFile(m_iniPath, &bytes);
    return bytes;
}

void DialogTest::openDialog()
{
    m_dlg = std::make_unique<CMainDlg>();
    ASSERT_TRUE(m_dlg->Create(IDD_MAIN));
    ASSERT_TRUE(::IsWindow(hwnd()));
}

void DialogTest::closeDialog()
{
    ::DestroyWindow(hwnd());
}

bool DialogTest::isOpen() const
{
    return m_dlg && m_dlg->m_hWnd != nullptr && ::IsWindow(m_dlg->m_hWnd);
}

bool DialogTest::takePostedRefresh()
{
    MSG msg;
    bool found = false;
    while (::PeekMessageA(&msg, hwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        if (msg.wParam == MAKEWPARAM(IDC_REFRESH, 0) && msg.lParam == 0) {
            found = true;
        } else {
            ::DispatchMessageA(&msg);
        }
    }
    return found;
}

void DialogTest::pumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

std::string DialogTest::windowText(HWND w) const
{
    char buf[1024];
    const int n = ::GetWindowTextA(w, buf, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::string DialogTest::text(int id) const
{
    return windowText(item(id));
}

void DialogTest::click(int id)
{
    ::SendMessageA(hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(item(id)));
}

} // namespace apptest
