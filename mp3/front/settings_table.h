// The bit-rate ranges the encoder accepts, by channel count and sample rate.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <utility>

namespace MP3 {

class SettingsTable {
 public:
  using Range = std::pair<int32_t, int32_t>;  // {minimum, maximum} bits per second, both inclusive
  // Turns a standard exception caught inside Lookup into the code to return; the host's
  // exception report in the plug-in. Without one the code is 1.
  using ExceptionReporter = int32_t (*)(const std::exception&);

  SettingsTable();
  // found := false; when the table has the row, range := {min, max} and found := true.
  // Returns 0, or the code of an exception caught inside (an int32_t thrown is returned as is).
  int32_t Lookup(const int32_t& sample_rate, const int32_t& channels, Range& range, bool& found) const;

  static void SetExceptionReporter(ExceptionReporter reporter);

 private:
  void Insert(int32_t channels, int32_t sample_rate, int32_t minimum, int32_t maximum);
  std::map<int32_t, std::map<int32_t, Range>> rows_;
};

}  // namespace MP3
