/*
 * Moves the export options and the hidden preferences between memory and the host's preferences,
 * as decimal text. Every read routine makes a PreferenceReader, which fetches the preference blob
 * once and keeps any error for its later calls. A number or flag offers its present value as the
 * default, so callers must set the variable before reading it. The main options then pass a range
 * check, while the other preferences are handed back as read.
 */
#include "plugin/export_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plugin/localized_strings.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {

ExportSettings gExportSettings;

namespace {

constexpr uint32_t kValueSize = 256;

class PreferenceReader {
 public:
  // A constructor cannot return a code, so a missing suite or a failed blob is kept in err_, and
  // the reads return it before touching the host.
  explicit PreferenceReader(const SuiteTable* suites) : pd_(suites->persistent_data) {
    err_ = pd_ ? pd_->GetApplicationBlob(&blob_) : kErrMissingSuite;
  }
  QXErr error() const { return err_; }

  // Leaves *value as it was when the stored text does not start with a number.
  QXErr ReadNumber(const char* key, int32_t* value) {
    if (err_) return err_;
    char def[kValueSize], text[kValueSize];
    // The present value goes to the host as the default text for a key that is not stored yet.
    if (QXErr e = Q_SubString(def, sizeof def, "^L1", *value)) return e;
    if (QXErr e = pd_->GetString(blob_, kPreferencesSection, key, def, kValueSize, text, nullptr)) return e;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    // Digits followed by other text are accepted: "12ab" gives 12. "ab" and "3000000000" leave
    // *value alone, the second through errno or the range test, depending on the width of long.
    if (end != text && errno == 0 && number >= INT32_MIN && number <= INT32_MAX) *value = static_cast<int32_t>(number);
    return kErrNone;
  }
  QXErr ReadFlag(const char* key, uint8_t* flag) {
    int32_t v = *flag ? 1 : 0;
    const QXErr e = ReadNumber(key, &v);
    // Numbers other than 0 count as on, so a stored "2" gives 1.
    if (!e) *flag = v != 0;
    return e;
  }
  QXErr ReadText(const char* key, const char* def, char text[kValueSize]) {
    if (err_) return err_;
    return pd_->GetString(blob_, kPreferencesSection, key, def, kValueSize, text, nullptr);
  }

 private:
  const QXGP_PersistentDataSuite1* pd_;
  QXGP_PersistentBlobH blob_ = nullptr;
  QXErr err_ = kErrNone;
};

void CorrectOutOfRange(ExportSettings* s) {
  const ExportSettings defaults;
  if (s->jpeg_quality < 0 || s->jpeg_quality > 10) s->jpeg_quality = defaults.jpeg_quality;
  if (s->sample_rate_index < 0 || s->sample_rate_index > 2) s->sample_rate_index = defaults.sample_rate_index;
  if (s->channels_index < 0 || s->channels_index > 1) s->channels_index = defaults.channels_index;
  if (s->bit_rate < 0) s->bit_rate = defaults.bit_rate;
}

}  // namespace

QXErr ReadExportSettings(ExportSettings* s, const SuiteTable* suites) {
  PreferenceReader r(suites);
  int32_t flags = static_cast<int32_t>(s->flags);
  QXErr e = r.ReadNumber("Dialog Options", &flags);
  if (!e) s->flags = static_cast<uint32_t>(flags);
  if (!e) e = r.ReadNumber("Dialog JPEG Quality", &s->jpeg_quality);
  if (!e) e = r.ReadFlag("Dialog Output Audio (Boolean)", &s->export_audio);
  if (!e) e = r.ReadNumber("Dialog Audio Sample Rate", &s->sample_rate_index);
  if (!e) e = r.ReadNumber("Dialog Audio Num Channels", &s->channels_index);
  if (!e) e = r.ReadNumber("Dialog Audio Bit Rate", &s->bit_rate);
  // Runs after a failed read too, so values that came in with the caller are checked as well. A
  // quality of 11 becomes 5 and a bit rate of -1 becomes 0.
  CorrectOutOfRange(s);
  return e;
}

QXErr WriteExportSettings(const ExportSettings* s, const SuiteTable* suites) {
  const QXGP_PersistentDataSuite1* pd = suites->persistent_data;
  if (!pd) return kErrMissingSuite;
  QXGP_PersistentBlobH blob = nullptr;
  if (QXErr e = pd->GetApplicationBlob(&blob)) return e;
  const struct {
    const char* key;
    int32_t value;
  } fields[] = {
      {"Dialog Options", static_cast<int32_t>(s->flags)},
      {"Dialog JPEG Quality", s->jpeg_quality},
      {"Dialog Output Audio (Boolean)", s->export_audio ? 1 : 0},
      {"Dialog Audio Sample Rate", s->sample_rate_index},
      {"Dialog Audio Num Channels", s->channels_index},
      {"Dialog Audio Bit Rate", s->bit_rate},
  };
  // The first failure ends the loop and leaves the keys before it already changed. The keys must
  // match those in ReadExportSettings.
  for (const auto& f : fields) {
    char text[kValueSize];
    if (QXErr e = Q_SubString(text, sizeof text, "^L1", f.value)) return e;
    if (QXErr e = pd->SetString(blob, kPreferencesSection, f.key, text)) return e;
  }
  return kErrNone;
}

QXErr ReadFlattenSettings(const SuiteTable* suites, int32_t* flags, int32_t* threshold, int32_t* clip) {
  // The defaults are set before the first read because ReadNumber offers them to the host; 0x61
  // goes out as "97". After a failure the values not yet read keep them.
  PreferenceReader r(suites);
  *flags = 0x61;
  *threshold = 65535;
  *clip = 0;
  QXErr e = r.ReadNumber("Flatten Flags", flags);
  if (!e) e = r.ReadNumber("Flatten Threshold", threshold);
  if (!e) e = r.ReadNumber("Flatten Clip", clip);
  return e;
}

QXErr ReadInitialAudioStreamValue(const SuiteTable* suites, int32_t* value) {
  PreferenceReader r(suites);
  *value = 0x661;
  return r.ReadNumber("Initial Audio Stream Value", value);
}

namespace {
QXErr ReadBoolean(const SuiteTable* suites, const char* key, bool* on) {
  PreferenceReader r(suites);
  // A failed read leaves this starting value, so *on is true whenever an error is returned.
  uint8_t flag = 1;
  const QXErr e = r.ReadFlag(key, &flag);
  *on = flag != 0;
  return e;
}
}  // namespace

QXErr ReadAddClippingObjects(const SuiteTable* suites, bool* on) {
  return ReadBoolean(suites, "Add Clipping Objects (Boolean)", on);
}

QXErr ReadEmbedSwfInReport(const SuiteTable* suites, bool* on) {
  return ReadBoolean(suites, "Embed SWF In Report (Boolean)", on);
}

QXErr ReadSwfFileCreator(const SuiteTable* suites, uint32_t* creator) {
  PreferenceReader r(suites);
  char text[kValueSize] = {};
  const QXErr e = r.ReadText("SWF File Creator", LStr(63), text);
  if (!e) *creator = StringToFourCharCode(text);
  return e;
}

uint32_t StringToFourCharCode(const char* text) {
  // A shorter text gives zero bytes in the missing places rather than reading past its end.
  char bytes[4] = {};
  for (int i = 0; i < 4 && text[i]; ++i) bytes[i] = text[i];
  uint32_t code;
  // Copying keeps the text order in memory, so the number depends on the machine: "ABCD" is
  // 0x44434241 where the low byte comes first.
  std::memcpy(&code, bytes, sizeof code);
  return code;
}

}  // namespace pelagon
