// The body of a benchmark program, run so that whatever it throws is printed with the program's
// name and ends it with exit code 1, rather than with an uncaught exception.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>

template <class Body>
int RunReportingErrors(const char* program, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
  } catch (int32_t code) {  // the host's and the MP3 encoder's error codes
    std::fprintf(stderr, "%s: failed with error %d\n", program, static_cast<int>(code));
  } catch (...) {
    std::fprintf(stderr, "%s: failed with an exception of an unknown type\n", program);
  }
  return 1;
}
