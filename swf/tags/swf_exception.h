#pragma once
#include <cstdint>
#include <new>
#include <utility>

// The one failure type of the SWF layer. The exporter reads only the code; the message and the
// failing object are there for diagnosis.
struct SwfException {
    int32_t code = 0;
    const char* message = nullptr;  // constant, NUL-terminated, or null
    const void* object = nullptr;   // the writer, tag, record or primitive that failed

    SwfException(int32_t c, const char* m, const void* o) : code(c), message(m), object(o) {}
};

// Codes 1, 4 and 5 are the ones the exporter knows by name; 3 is reserved by its handler.
inline constexpr int32_t kSwfErrorOutOfMemory = 1;
inline constexpr int32_t kSwfErrorOutputFailed = 4;
inline constexpr int32_t kSwfErrorUndefinedCharacter = 5;
// A value does not fit the bit field or length field it must be written in; writing it would
// corrupt the record, so nothing is written.
inline constexpr int32_t kSwfErrorFieldOverflow = 6;
// A tag code that has no tag class in this build.
inline constexpr int32_t kSwfErrorNoTagClass = 7;
// A tag wrote a body whose length differs from the one its header announced.
inline constexpr int32_t kSwfErrorBodyLengthMismatch = 8;
// The tag reader met input that ends inside a header or a tag, or is not an uncompressed SWF file.
inline constexpr int32_t kSwfErrorBadInput = 9;
// Geometry that no outline can be built from (a tolerance that is not positive, coordinates
// that are not finite, a dash pattern that never advances).
inline constexpr int32_t kSwfErrorInvalidGeometry = 10;
// Codes 20 to 22 are the movie model's limits of the format (swf/model/model_errors.h).

inline constexpr const char* kSwfMessageOutputFailed =
    "Attempt to write a byte to the output stream failed.";

[[noreturn]] void ThrowSwfOverflow(const char* message, const void* object);

// Runs an allocating step; the allocator's out-of-memory exception (and only that) becomes
// code 1 carrying the object whose operation allocated.
template <typename F>
decltype(auto) SwfGuardAlloc(const void* object, F&& step) {
    try {
        return std::forward<F>(step)();
    } catch (const std::bad_alloc&) {
        throw SwfException(kSwfErrorOutOfMemory, nullptr, object);
    }
}
