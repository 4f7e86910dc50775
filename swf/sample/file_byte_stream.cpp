/*
 * Writes bytes to a file through C stdio and counts the position itself, which Tell returns.
 * Failures to create, seek, write or close are thrown with the errno text. Call Close to learn
 * whether buffered data was written out, since the destructor ignores errors.
 */
#include "swf/sample/file_byte_stream.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error FileError(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

FileByteStream::FileByteStream(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        throw FileError("cannot create the output file");
    }
}

FileByteStream::~FileByteStream() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void FileByteStream::WriteByteAt(uint32_t value, uint32_t position) {
    if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
        throw FileError("cannot seek in the output file");
    }
    // Writing continues after the patched byte, not at the old end: a write at 4 leaves the
    // position at 5.
    position_ = position;
    PutByte(value);
}

void FileByteStream::PutByte(uint32_t value) {
    if (file_ == nullptr || std::fputc(static_cast<int>(value & 0xFFu), file_) == EOF) {
        throw FileError("cannot write the output file");
    }
    ++position_;
}

void FileByteStream::Close() {
    std::FILE* f = file_;
    // Cleared first, so neither a second Close nor the destructor closes the file again.
    file_ = nullptr;
    if (f != nullptr && (std::fflush(f) != 0 || std::fclose(f) != 0)) {
        throw FileError("cannot finish the output file");
    }
}
