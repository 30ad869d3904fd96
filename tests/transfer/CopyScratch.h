// The files of one copy test, in a scratch folder of its own: the logs (in
// "logs"), the handheld's flash image with the real device library working
// on it, the library's call trace, and the temporary folder, at which TMP
// and TEMP point while the test runs so that the compressed copy's working
// file can be watched.
#pragma once

#include "pieceif/image/PfiImage.h"

#include "tests/support/ScratchDir.h"
#include "tests/support/TestFiles.h"

#include <string>
#include <vector>

namespace transfertest {

using testfiles::fileExists;
using testfiles::listFolder;
using testfiles::readFile;
using testfiles::toVector;
using testfiles::writeFile;

// A file made by the build beside the test program. Wine here can read a
// file whose name has Japanese characters but not create one, so such logs
// are made by the build.
std::string besideTest(const std::string& name);
// A log whose first line the reader accepts, titled `title`, then `body`.
std::string logText(const std::string& title, const std::string& body = "");

// One call that the device library saw, from its trace.
struct Call {
    std::string op;   // ismInit, ismPFFSWrite, ismExit
    std::string name; // ismPFFSWrite: the device file name
    std::string path; // ismPFFSWrite: the local path
    int result = 0;
};

class CopyScratch {
public:
    CopyScratch();
    // Puts back TMP and TEMP and forgets the library's settings.
    ~CopyScratch();
    CopyScratch(const CopyScratch&) = delete;
    CopyScratch& operator=(const CopyScratch&) = delete;

    // Makes the folders and a blank 2 MB image, and points the library and
    // the temporary folder at them (a test's SetUp calls it).
    void setUp();

    // The scratch folder's paths.
    std::string file(const std::string& name) const { return m_dir.file(name); }
    const std::string& tempDir() const { return m_tempDir; }
    const std::string& imagePath() const { return m_imagePath; }

    // Replaces the flash image with a blank one of the given size.
    void blankImage(pfi::FlashSize size);
    pfi::Image loadImage() const;
    // A file's bytes on the handheld; false when there is none.
    bool deviceFile(const std::string& name, std::string* bytes) const;

    // Writes a log into "logs" (or a folder below it) and returns its full
    // path.
    std::string addLog(const std::string& relPath, const std::string& bytes);

    std::vector<Call> calls() const;
    // The calls as short words ("ismInit 0", "ismPFFSWrite NAME 0"), for
    // comparing whole sequences; paths are left out.
    std::vector<std::string> callWords() const;
    // Forgets the calls so far.
    void clearCalls();

private:
    testfiles::ScratchDir m_dir{"copy"};
    std::string m_tempDir;
    std::string m_imagePath;
    std::string m_tracePath;
    std::string m_savedTmp;
    std::string m_savedTemp;
};

} // namespace transfertest
