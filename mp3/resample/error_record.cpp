/*
 * Builds, extends and releases linked lists of error records. A failure creates the head with a
 * formatted message, callers on the way out append records at the tail, and whoever ends the chain
 * frees it whole. When memory runs out, one static record stands in for the head, and the
 * functions compare against its address to leave it alone.
 */
#include "mp3/resample/error_record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "mp3/front/aligned_memory.h"

namespace mp3 {

// The strings are literals behind a const_cast, so they must be neither written nor freed.
ErrorRecord error_out_of_memory_record = {const_cast<char*>("errorhnd"), 0, const_cast<char*>("error()"),
                                          const_cast<char*>("errorhnd: the error handler has run out of memory"),
                                          nullptr};

namespace {

// Only backslashes separate directories here; a path with forward slashes is kept whole.
const char* base_name(const char* file) {
  if (file == nullptr) return nullptr;
  const char* slash = std::strrchr(file, '\\');
  return slash != nullptr ? slash + 1 : file;
}

ErrorRecord* new_record(const char* file, int32_t line, const char* function) {
  auto* record = static_cast<ErrorRecord*>(mem_alloc_zeroed(1, sizeof(ErrorRecord), "", 0));
  if (record == nullptr) return nullptr;
  // A failed copy of the file or function name leaves that field null, and the record is still
  // used.
  record->file = error_strdup(base_name(file));
  record->line = line;
  record->function = error_strdup(function);
  return record;
}

}  // namespace

char* error_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(mem_alloc(n, "", 0));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

ErrorRecord* error(const char* file, int32_t line, const char* function, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 511 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ErrorRecord* record = new_record(file, line, function);
  if (record == nullptr) return &error_out_of_memory_record;
  record->message = error_strdup(text);
  if (record->message == nullptr) {
    error_free(record);
    return &error_out_of_memory_record;
  }
  return record;
}

ErrorRecord* error_chain(const char* file, int32_t line, const char* function, ErrorRecord* record) {
  // A null record means success and stays null, so a caller can wrap a result without testing it
  // first.
  if (record == nullptr) return nullptr;
  // The out-of-memory record is shared by every error made while memory is short: a record
  // attached to it would leak (error_free stops there) and join the chains of later errors.
  if (record == &error_out_of_memory_record) return record;
  ErrorRecord* outer = new_record(file, line, function);
  // Losing the outer entry is better than losing the original error, so the chain is returned as
  // it was.
  if (outer == nullptr) return record;
  ErrorRecord* last = record;
  while (last->next != nullptr) last = last->next;
  last->next = outer;
  return record;
}

void error_free(ErrorRecord* record) {
  while (record != nullptr && record != &error_out_of_memory_record) {
    // The link must be read before the record that holds it is freed.
    ErrorRecord* next = record->next;
    mem_free_if_set(record->file);
    mem_free_if_set(record->function);
    mem_free_if_set(record->message);
    mem_free(record, "", 0);
    record = next;
  }
}

void mem_free_if_set(void* block) {
  if (block != nullptr) mem_free(block, "", 0);
}

}  // namespace mp3
