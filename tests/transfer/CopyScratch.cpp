/*
 * Gives a test a scratch folder holding logs, a temporary folder and a blank flash image, and
 * reads back what a copy did. The constructor keeps TMP and TEMP, setUp points them and the
 * library's variables into the folder, and the destructor undoes this. Results come from two
 * files, the image for the stored files and the trace for the calls made; both are read anew on
 * each query.
 */
#include "tests/transfer/CopyScratch.h"

#include "pieceif/image/PfiFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <sstream>

namespace transfertest {

std::string besideTest(const std::string& name)
{
    char exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe, n);
    // With no backslash, rfind gives npos, and npos + 1 wraps to 0, so the name is returned alone.
    return path.substr(0, path.rfind('\\') + 1) + name;
}

std::string logText(const std::string& title, const std::string& body)
{
    return "name<>sage<>2002/12/17 12:00<> first message <>" + title + "\n" + body;
}

namespace {

std::string envValue(const char* name)
{
    char buf[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
    // For a value that does not fit, the call returns the size needed, which must not be used as a
    // length into buf.
    return (n == 0 || n >= sizeof buf) ? std::string() : std::string(buf, n);
}

// An empty value stands for a variable that was not set, so it is removed.
void restoreEnv(const char* name, const std::string& value)
{
    ::SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

} // namespace

CopyScratch::CopyScratch() : m_savedTmp(envValue("TMP")), m_savedTemp(envValue("TEMP")) {}

CopyScratch::~CopyScratch()
{
    restoreEnv("TMP", m_savedTmp);
    restoreEnv("TEMP", m_savedTemp);
    for (const char* name : {"PIECEIF_IMAGE", "PIECEIF_TRACE", "PIECEIF_FORCE_WRITE"}) {
        ::SetEnvironmentVariableA(name, nullptr);
    }
}

void CopyScratch::setUp()
{
    ASSERT_TRUE(m_dir.made()) << "no scratch folder: " << m_dir.path();
    ASSERT_TRUE(testfiles::makeFolder(file("logs")));
    m_tempDir = file("tmp");
    ASSERT_TRUE(testfiles::makeFolder(m_tempDir));
    m_imagePath = file("piece.pfi");
    m_tracePath = file("trace.txt");

    ::SetEnvironmentVariableA("TMP", m_tempDir.c_str());
    ::SetEnvironmentVariableA("TEMP", m_tempDir.c_str());
    ::SetEnvironmentVariableA("PIECEIF_IMAGE", m_imagePath.c_str());
    ::SetEnvironmentVariableA("PIECEIF_TRACE", m_tracePath.c_str());
    ::SetEnvironmentVariableA("PIECEIF_FORCE_WRITE", nullptr);
    blankImage(pfi::FLASH_2M);
}

void CopyScratch::blankImage(pfi::FlashSize size)
{
    ASSERT_TRUE(pfi::saveImage(m_imagePath.c_str(), pfi::Image::blank(size)));
}

pfi::Image CopyScratch::loadImage() const
{
    pfi::Image img;
    std::string why;
    EXPECT_TRUE(pfi::loadImage(m_imagePath.c_str(), &img, &why)) << why;
    return img;
}

bool CopyScratch::deviceFile(const std::string& name, std::string* bytes) const
{
    std::vector<std::uint8_t> data;
    // On failure the caller's bytes keep their old value.
    if (!loadImage().readFile(name.c_str(), &data)) {
        return false;
    }
    bytes->assign(data.begin(), data.end());
    return true;
}

std::string CopyScratch::addLog(const std::string& relPath, const std::string& bytes)
{
    const std::string path = file("logs") + "\\" + relPath;
    const size_t slash = relPath.rfind('\\');
    if (slash != std::string::npos) {
        testfiles::makeFolder(file("logs") + "\\" + relPath.substr(0, slash));
    }
    EXPECT_TRUE(writeFile(path, bytes)) << path;
    return path;
}

std::vector<Call> CopyScratch::calls() const
{
    std::vector<Call> out;
    std::string text;
    // No trace file counts as no calls, which is also the state clearCalls leaves.
    if (!readFile(m_tracePath, &text)) {
        return out;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        Call c;
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        c.op = line.substr(0, first);
        c.result = std::atoi(line.substr(last + 1).c_str());
        // The name ends at the second space and the path runs to the last one, so the path may
        // itself hold spaces: "ismPFFSWrite 1.dat C:\a b\1.dat 0" gives "1.dat", "C:\a b\1.dat"
        // and 0. In "ismInit 0" the first and last space are the same, leaving name and path
        // empty.
        if (c.op == "ismPFFSWrite" && first != last) {
            const size_t second = line.find(' ', first + 1);
            c.name = line.substr(first + 1, second - first - 1);
            c.path = line.substr(second + 1, last - second - 1);
        }
        out.push_back(c);
    }
    return out;
}

std::vector<std::string> CopyScratch::callWords() const
{
    std::vector<std::string> out;
    for (const Call& c : calls()) {
        std::string w = c.op;
        if (!c.name.empty()) {
            w += " " + c.name;
        }
        w += " " + std::to_string(c.result);
        out.push_back(w);
    }
    return out;
}

void CopyScratch::clearCalls()
{
    ::DeleteFileA(m_tracePath.c_str());
}

} // namespace transfertest
