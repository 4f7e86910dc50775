#include <iterator>

#include "plugin/export_command.h"
#include "plugin/localized_strings.h"
#include "plugin/plugin_entry.h"
#include "platform/tessary/mod_q.h"
#include "swf/model/model_errors.h"

namespace pelagon {
namespace {

struct SwfErrorText {
  int32_t code;
  int32_t text;  // LStr index; -1: the failure was reported where it happened
};

// Every code the SWF writer raises has its own text, so that the user learns which limit of the
// format the composition met and, where there is one, what to change.
const SwfErrorText kSwfErrorTexts[] = {
    {kSwfErrorOutOfMemory, 38},
    {3, -1},
    {kSwfErrorOutputFailed, -1},
    {kSwfErrorUndefinedCharacter, 39},
    {kSwfErrorFieldOverflow, 191},
    {kSwfErrorNoTagClass, 193},
    {kSwfErrorBodyLengthMismatch, 194},
    {kSwfErrorBadInput, 195},
    {kSwfErrorInvalidGeometry, 192},
    {swf_model_error::kCharacterIdsExhausted, 188},
    {swf_model_error::kTooManyFrames, 189},
    {swf_model_error::kFileTooLarge, 190},
};

}  // namespace

QXErr ReportSwfException(int32_t site, const QXGP_UtilitySuite3* utility, const SwfException& error,
                         const char* layer) {
  int32_t text = 40;
  for (const SwfErrorText& t : kSwfErrorTexts)
    if (t.code == error.code) text = t.text;
  const QXErr result = error.code == kSwfErrorOutOfMemory ? kErrOutOfMemory : kErrGeneric;
  if (text >= 0 && utility) {
    // The writer's own description says which field overflowed; it is the one text that the
    // writer, knowing nothing of the host, cannot give in the host's language.
    char message[640];
    const char* detail = error.message ? error.message : "";
    const QXErr e = text == 191 ? Q_SubString(message, sizeof message, LStr(text), site, detail)
                                : Q_SubString(message, sizeof message, LStr(text), site);
    if (e && e != QX_ERR_BUFFER) return result;
    char named[800];
    if (layer && layer[0]) {
      const QXErr n = Q_SubString(named, sizeof named, LStr(205), layer, message);
      if (!n || n == QX_ERR_BUFFER) {
        utility->ReportError(gPluginId, named);
        return result;
      }
    }
    utility->ReportError(gPluginId, message);
  }
  return result;
}

}  // namespace pelagon
