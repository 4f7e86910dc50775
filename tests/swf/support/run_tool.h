#pragma once
// Runs an external checker without a shell and captures what it prints.
#include <cstdint>
#include <string>
#include <vector>

namespace swftest {

struct ToolResult {
    int exitCode = -1;   // -1 when the program could not be run or did not exit normally
    std::string output;  // standard output and standard error together
};

ToolResult RunTool(const std::vector<std::string>& argv);

// A fresh path in the temporary folder; the file is removed when the holder goes.
class TempFile {
public:
    explicit TempFile(const std::string& stem);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    void Write(const std::vector<uint8_t>& bytes) const;

private:
    std::string path_;
};

}  // namespace swftest
