// A folder of its own in the system's temporary folder for the fixture files
// of one test, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    TempDir()
    {
        static std::atomic<unsigned> s_serial{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = "mirero-logreader-" + std::to_string(stamp) + "-" +
                                     std::to_string(s_serial.fetch_add(1));
            std::error_code ec;
            if (std::filesystem::create_directory(base / name, ec)) {
                m_path = base / name;
                return;
            }
        }
        ADD_FAILURE() << "no temporary folder could be created in " << base.string();
    }

    ~TempDir()
    {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `bytes` exactly as they are to `name` and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = pathOf(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            ADD_FAILURE() << "cannot create " << path;
            return path;
        }
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        EXPECT_EQ(std::fclose(file), 0);
        return path;
    }

    std::string pathOf(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
