#pragma once
#include <cstdio>
#include <string>

#include "swf/tags/byte_stream.h"

// An output file as an OSwfByteStream. Write failures throw std::runtime_error.
class FileByteStream : public OSwfByteStream {
public:
    explicit FileByteStream(const std::string& path);
    ~FileByteStream() override;
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;

    uint32_t Tell() override { return position_; }
    void WriteByteAt(uint32_t value, uint32_t position) override;
    void PutByte(uint32_t value) override;

    // Flushes and closes; throws when the data did not reach the file.
    void Close();

private:
    std::FILE* file_ = nullptr;
    uint32_t position_ = 0;
};
