// Module Q: strings, localised string caches, placeholder substitution, handles and the reports
// that show errors to the user. Texts are UTF-8 (the host's multibyte encoding).
#pragma once

#include "platform/tessary/qx_types.h"

#ifdef __cplusplus
#include <exception>
#endif

// ---- strings ----
// All bounds count bytes including the terminator; results are always zero-terminated when the
// bound is at least 1. A text cut to fit is cut at a character boundary and QX_ERR_BUFFER is
// returned (the cut text is still written).
QX_API QXErr Q_CopyString(const char* source, int32_t bound, char* destination);
QX_API QXErr Q_ConcatString(const char* source, int32_t bound, char* destination);
QX_API int32_t Q_strcmp(const char* a, const char* b);            // like strcmp; null sorts first
QX_API const char* Q_strstr(const char* text, const char* token);  // null when absent or an argument is null

// Kind of the byte at index in a multibyte text.
enum {
  Q_CharKind_INVALID = -1,   // a byte that belongs to no well-formed character
  Q_CharKind_SINGLE = 0,     // a one-byte character
  Q_CharKind_LEAD = 1,       // first byte of a multibyte character
  Q_CharKind_TRAIL = 2,      // a following byte of a multibyte character
  Q_CharKind_END = 3,        // the index is at or past the terminator
};
QX_API int32_t Q_CharByte(const char* text, int32_t index);
// The same for a text in a font's writing script (0 Roman: every byte is one character; any
// other script: a byte from 0x81 to 0xFE leads a two-byte character unless the terminator
// follows it).
QX_API int32_t Q_CharByteFromScript(const char* text, int32_t index, int32_t script);
// Copies the text, leaving out every byte that belongs to no well-formed character; *changed is
// set when a byte was left out (or the text was cut).
QX_API QXErr Q_MakeDBCSSafeStr(const char* source, int32_t bound, char* destination, uint8_t* changed);

// Text conversions. A localisation key text "$$$/...=default" becomes its default text.
QX_API QXErr Q_UTF16ToMBString(const char16_t* text, uint8_t reserved, int32_t bound, char* out);
QX_API QXErr Q_ZStringToMBString(const char* ztext, int32_t bound, char* out);
QX_API QXErr Q_ZStringToUTF16String(const char* ztext, int32_t bound, char16_t* out);

// ---- placeholder substitution ----
// Q_SubString(out, size, text, arguments...): copies text into out, filling
//   ^1 ^2 ^3   the 1st/2nd/3rd argument as text (const char*; null counts as empty),
//   ^L1 ^L2 ^L3 that argument as a signed 32-bit integer in decimal,
//   ^F1@fmt@   that argument as a double; fmt is W.P (W minimum digits before the point, P
//              digits after it, rounded half away from zero), for example ^F1@1.3@.
// "^^" stands for one caret; a caret that starts no placeholder stands for itself. The arguments
// are read in order, each with the type its first
// placeholder gives it; every argument up to the highest number used must be referenced (so
// that its type is known), and all references of one argument must agree on its type.
// Returns 0; QX_ERR_PARAMETER for a malformed number format or inconsistent types (out is then empty);
// QX_ERR_BUFFER when the result was cut to size.
QX_API QXErr Q_SubString(char* out, int32_t size, const char* text, ...);

typedef enum Q_SubArgKind { Q_SubArg_TEXT = 0, Q_SubArg_LONG = 1, Q_SubArg_FLOAT = 2 } Q_SubArgKind;
typedef struct Q_SubArg {
  Q_SubArgKind kind;
  const char* text;
  int32_t number;
  double real;
} Q_SubArg;
// The same with typed arguments; a placeholder whose argument has another kind is an error.
QX_API QXErr Q_SubStringArgs(char* out, int32_t size, const char* text, const Q_SubArg* args, int32_t count);

// ---- localised string caches ----
// A plug-in's string table: entries of "$$$/KEY=English text" in index order, then a terminator
// entry whose text is null.
typedef struct Q_LStrEntry {
  const char* keyed_text;
  int32_t host_fields[3];  // the host's working fields; 0 in the plug-in
} Q_LStrEntry;
typedef struct Q_LStrTable {
  const char* name;        // the table's name, for messages
  int32_t entry_count;     // entries including the terminator
  const Q_LStrEntry* entries;
  int32_t reserved;
} Q_LStrTable;

// Before: *cache_var holds the address of the plug-in's Q_LStrTable, and the plug-in's file is
// the current resource file (STOR_OpenResFile). The host reads resource "LSTR" resource_id of the
// host's language from that file when it has one (a big-endian count, then that many
// zero-terminated texts in index order).
// After: *cache_var holds the host's cache, for Q_ZLookupLStrCache; the table stays the plug-in's.
// QX_ERR_NOT_FOUND when no resource file is current; QX_ERR_PARAMETER for a malformed resource.
QX_API QXErr Q_ZRegisterLStrCache(void** cache_var, int32_t resource_id);
// The text of an entry, in the host's language when the resource has it, else the built-in
// English text: single-caret placeholders, "{{*MSWindows*}}" and "{{*QX_OS_WIN*}}" switches
// resolved to their Windows value, #{ldquo} and #{rdquo} as quotation marks. The text belongs to
// the cache. An index out of range or an unregistered cache gives "" (never null).
QX_API const char* Q_ZLookupLStrCache(void* cache, int32_t index, int32_t reserved1, int32_t reserved2);
// After: *cache_var holds the table's address again. QX_ERR_PARAMETER when it held no cache.
QX_API QXErr Q_ZUnregisterLStrCache(void** cache_var);

// The language the host runs in (a Windows language id, 1033 English by default, set from the
// environment variable TESSARY_LANGUAGE when it holds a number).
QX_API int32_t Q_HostLanguage(void);

// ---- handles ----
// A handle is a movable block with a tag and a name for the host's memory report.
typedef struct Q_HandleOpaque* Q_Handle;
QX_API QXErr Q_AllocateHandle(uint32_t tag, const char* name, size_t size, Q_Handle* handle);
QX_API QXErr Q_AllocateHandleClear(uint32_t tag, const char* name, size_t size, Q_Handle* handle);
QX_API QXErr Q_FreeHandle(Q_Handle handle);                 // null is accepted
QX_API void* Q_HandleData(Q_Handle handle);                 // null for a null handle
QX_API size_t Q_GetHandleSize(Q_Handle handle);
QX_API QXErr Q_SetHandleSize(Q_Handle handle, size_t size); // keeps the contents up to the smaller size

// ---- reports ----
// Each shows one message to the user (here: on the terminal, through the host's message sink).
QX_API QXErr Q_ReportFailedVerification(int32_t flags, int32_t code, int32_t reserved, const char* message);
QX_API QXErr Qp_ReportErrString(int32_t code, int32_t level, const char* message);
QX_API int32_t Q_LongSwap(int32_t value);

#ifdef __cplusplus
// Base of objects a plug-in allocates in the host's tracked heap (counted in the host's memory
// report, host_control.h LiveCounts::tracked_objects).
class __attribute__((visibility("default"))) Q_MemTrackedObject {
 public:
  static void* operator new(size_t size);   // throws std::bad_alloc
  static void operator delete(void* block) noexcept;
};

// Shows a caught standard exception to the user and gives the code to return: 4 for
// std::bad_alloc, 1 for anything else.
QX_API QXErr Q_TranslateAndReportException(const std::exception& error);
#endif
