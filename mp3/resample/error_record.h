#pragma once
// Chained error records of the sample-rate converter: the innermost failure makes a record with a
// message, each caller on the way out may append one naming itself. Callers only test for a record.
#include <cstdint>

namespace mp3 {

struct ErrorRecord {
  char* file;        // name after the last backslash (owned)
  int32_t line;
  char* function;    // owned
  char* message;     // owned; none in records made by error_chain
  ErrorRecord* next; // the next, outer record
};

// Stands for an error when no record could be allocated; shared, so it is never chained onto
// (error_chain returns it as it is) and never freed.
extern ErrorRecord error_out_of_memory_record;

ErrorRecord* error(const char* file, int32_t line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
ErrorRecord* error_chain(const char* file, int32_t line, const char* function, ErrorRecord* record);
char* error_strdup(const char* text);
// Releases a chain made by error and error_chain (the static record is left alone).
void error_free(ErrorRecord* record);

void mem_free_if_set(void* block);

}  // namespace mp3
