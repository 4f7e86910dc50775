// Module LEGC: clock, calendar texts, Pascal strings, the event queue, resource files, beep.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/tessary/host/resource_files.h"
#include "platform/tessary/host/user_input.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_legc.h"

namespace {

// Seconds between 1904-01-01 and 1970-01-01.
constexpr int64_t kSeconds1904To1970 = 2082844800;

// The clock is created on the first call of C(), so start, and with it tick zero, is the moment of
// first use.
struct Clock {
  bool fixed = false;
  uint32_t seconds = 0;
  int32_t ticks = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

Clock& C() {
  static Clock clock;
  return clock;
}

// The length is a single byte, so text beyond 255 characters is cut. No terminator is written, and
// out needs room for the length byte plus the text.
void SetPascal(unsigned char* out, const char* text) {
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text, n);
}

bool Civil(uint32_t seconds, struct tm* out) {
  // Dates before 1970 come out negative, hence the signed 64-bit subtraction: 0 gives -2082844800,
  // which is 1904-01-01.
  const time_t t = static_cast<time_t>(static_cast<int64_t>(seconds) - kSeconds1904To1970);
  return gmtime_r(&t, out) != nullptr;  // the legacy count already is local time
}

}  // namespace

namespace tessary {

void FixClock(uint32_t seconds_since_1904, int32_t ticks) {
  C().fixed = true;
  C().seconds = seconds_since_1904;
  C().ticks = ticks;
}

// Ticks go on from the real start time, not from the fixed value, so they may jump either way.
void UnfixClock() { C().fixed = false; }

}  // namespace tessary

QX_API int32_t TickCount(void) {
  if (C().fixed) return C().ticks;
  const auto elapsed = std::chrono::steady_clock::now() - C().start;
  // Sixty ticks make a second: 1500 ms give 1500 * 60 / 1000 = 90. The mask keeps the count from
  // going negative by wrapping it to 0 after 0x7FFFFFFF.
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000 &
                              0x7FFFFFFF);
}

QX_API void GetDateTime(uint32_t* seconds) {
  if (!seconds) return;
  if (C().fixed) {
    *seconds = C().seconds;
    return;
  }
  const time_t now = time(nullptr);
  struct tm local;
  // The local calendar fields are read back by timegm as if they were UTC, so the count carries
  // local time. Civil can then use gmtime_r without shifting the hour again.
  localtime_r(&now, &local);
  *seconds = static_cast<uint32_t>(static_cast<int64_t>(timegm(&local)) + kSeconds1904To1970);
}

QX_API void IUDatePString(uint32_t seconds, int32_t form, unsigned char* text, void*) {
  if (!text) return;
  struct tm t;
  char buf[128] = "";
  // If the conversion fails, buf stays empty and the caller gets a string of length 0. In the C
  // locale, seconds 0 reads "Friday, 01 January 1904" in the long form and "1904-01-01" otherwise.
  if (Civil(seconds, &t)) strftime(buf, sizeof buf, form == LEGC_DATE_LONG ? "%A, %d %B %Y" : "%Y-%m-%d", &t);
  SetPascal(text, buf);
}

QX_API void IUTimePString(uint32_t seconds, int32_t want_seconds, unsigned char* text, void*) {
  if (!text) return;
  struct tm t;
  char buf[32] = "";
  if (Civil(seconds, &t)) strftime(buf, sizeof buf, want_seconds ? "%H:%M:%S" : "%H:%M", &t);
  SetPascal(text, buf);
}

QX_API char* p2cstr(unsigned char* text) {
  if (!text) return nullptr;
  const size_t n = text[0];
  // Converts in place: the text moves down over the length byte, which frees exactly one byte for
  // the terminator. The ranges overlap, so memcpy would not do.
  std::memmove(text, text + 1, n);
  text[n] = 0;
  return reinterpret_cast<char*>(text);
}

QX_API unsigned char* c2pstr(char* text) {
  if (!text) return nullptr;
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  // The text must move up before the length is stored, since text[0] still holds the first
  // character. The length byte takes the room of the terminator, so no larger buffer is needed.
  std::memmove(text + 1, text, n);
  text[0] = static_cast<char>(n);
  return reinterpret_cast<unsigned char*>(text);
}

// The one event ever reported is a pending user abort, presented as Command-period, and only if
// the mask asks for key-down events. A null event just tests for it.
QX_API uint8_t EventAvail(uint16_t mask, LEGC_EventRecord* event) {
  if (!(mask & LEGC_MASK_KEY_DOWN) || !tessary::host::UserAbortPending()) return 0;
  if (event) {
    *event = LEGC_EventRecord{};
    event->what = LEGC_EVENT_KEY_DOWN;
    event->message = '.';
    event->when = static_cast<uint32_t>(TickCount());
    event->modifiers = LEGC_MODIFIER_COMMAND;
  }
  return 1;
}

QX_API int16_t CurResFile(void) { return tessary::host::CurrentResourceFile(); }
QX_API void UseResFile(int16_t ref) { tessary::host::SetCurrentResourceFile(ref); }
QX_API void SysBeep(int16_t) { std::fputc('\a', stderr); }
