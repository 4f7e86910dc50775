/*
 * Runs a program from an argument list and collects its output and exit code, and provides
 * temporary files for such programs to read. RunTool forks, sends the child's output into a pipe,
 * drains it and then waits. A TempFile starts as just a path; Write creates the file and the
 * destructor removes it.
 */
#include "tests/swf/support/run_tool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace swftest {

ToolResult RunTool(const std::vector<std::string>& argv) {
    ToolResult result;
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        // execv returns only on failure, which the parent then sees as exit code 127.
        _exit(127);
    }
    // With this end left open, the read loop would never reach end of file.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        result.output.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

TempFile::TempFile(const std::string& stem) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test programs apart, the counter keeps holders within one
    // apart.
    path_ = (std::filesystem::temp_directory_path() /
             (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".swf"))
                .string();
}

TempFile::~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

void TempFile::Write(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path_);
    }
}

}  // namespace swftest
