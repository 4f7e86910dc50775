// Module LEGC: the host's legacy services: tick count, calendar seconds and their texts,
// Pascal-string helpers, the event queue, the current resource file and the beep.
// The clock can be fixed for tests (host_control.h).
#pragma once

#include "platform/tessary/qx_types.h"

// Ticks (1/60 s) since the host started.
QX_API int32_t TickCount(void);
// Seconds since 1904-01-01 00:00 local time, as the legacy calendar counts.
QX_API void GetDateTime(uint32_t* seconds);
enum { LEGC_DATE_SHORT = 0, LEGC_DATE_LONG = 1 };
// The date of seconds as a length-prefixed text: short "YYYY-MM-DD", long "Saturday, 26 December 2026".
QX_API void IUDatePString(uint32_t seconds, int32_t form, unsigned char* text, void* reserved);
// The time of day as a length-prefixed text "HH:MM", or "HH:MM:SS" when want_seconds is non-zero.
QX_API void IUTimePString(uint32_t seconds, int32_t want_seconds, unsigned char* text, void* reserved);
// In-place conversions between a zero-terminated text (at most 255 bytes) and a length-prefixed one.
QX_API char* p2cstr(unsigned char* text);
QX_API unsigned char* c2pstr(char* text);

// The event queue.
enum { LEGC_EVENT_KEY_DOWN = 3 };
enum { LEGC_MASK_KEY_DOWN = 8 };
enum { LEGC_MODIFIER_COMMAND = 0x100 };
typedef struct LEGC_EventRecord {
  uint16_t what;
  uint32_t message;     // key events: the character in the low byte
  uint32_t when;        // ticks
  int16_t where_v, where_h;
  uint16_t modifiers;
} LEGC_EventRecord;
// True when an event of the mask is pending; it stays in the queue. The stand-in turns an
// interrupt from the terminal (Ctrl-C) into the user's abort key, command and period.
QX_API uint8_t EventAvail(uint16_t mask, LEGC_EventRecord* event);

// The current resource file: 0 for none, else a number STOR_OpenResFile gave.
QX_API int16_t CurResFile(void);
QX_API void UseResFile(int16_t ref);
QX_API void SysBeep(int16_t duration);
