// A folder of its own under the system's temporary folder, for the files of
// one test, removed with everything in it when the object goes, however the
// test ends (a failed assertion too). Natively a symbolic link inside it is
// removed as a link; what it names stays.
//
// Under Windows the folder is made and removed through the ANSI calls the
// program itself uses, so its path is in the system's code page; a file in
// it named like a device (aux.dat) goes with it too.
#pragma once

#include <string>

namespace testfiles {

class ScratchDir {
public:
    // The folder is named "mirero-KIND-PROCESS-SERIAL"; one left over from an
    // earlier run of the same name is removed first.
    explicit ScratchDir(const std::string& kind = "test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // False when the folder could not be made.
    bool made() const { return m_made; }
    const std::string& path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const;
    // Makes the folder `name` inside the folder and returns its path, or an
    // empty text when it could not be made.
    std::string folder(const std::string& name) const;
    // Writes `bytes` exactly as they are to `name` and returns its path, or
    // an empty text when the file could not be written.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
    bool m_made = false;
};

} // namespace testfiles
