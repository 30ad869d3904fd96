// Starts the pfitool under test by its path, with no shell between: its
// words go to it as they are, whatever they hold.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace pfitooltest {

// The tool's path as the system names it, in UTF-8: an ordinary literal
// would be turned into code page 932, the execution character set.
const char kToolPath[] = u8"" PFITOOL_PATH;

// pfitool started with `args` and the standard streams of `streams`; -1
// when it could not be started.
inline pid_t spawnTool(const std::vector<std::string>& args, const posix_spawn_file_actions_t* streams)
{
    std::vector<std::string> words = {kToolPath};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(&w[0]);
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, kToolPath, streams, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

} // namespace pfitooltest
