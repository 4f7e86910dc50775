/*
 * Translates the export options into an ordered list of steps on named dialog controls, plus
 * whether OK is pressed at the end. An option that was not given adds no step, so its control
 * stays as the dialog has it. Each step also carries the command-line option it came from. The
 * order matters for the audio controls.
 */
#include "app/dialog_answers.h"

#include "platform/mox/utility.h"

namespace tessary::app {
namespace {

moxlyt::UserStep Step(moxlyt::UserStep::Kind kind, const char* id) {
  moxlyt::UserStep s;
  s.kind = kind;
  s.identifier = id;
  return s;
}

moxlyt::UserStep Popup(const char* id, int32_t index, const char* option) {
  moxlyt::UserStep s = Step(moxlyt::UserStep::kChoosePopupIndex, id);
  s.index = index;
  s.option = option;
  return s;
}

moxlyt::UserStep Check(const char* id, bool on, const char* option) {
  moxlyt::UserStep s = Step(moxlyt::UserStep::kSetCheckbox, id);
  s.on = on;
  s.option = option;
  return s;
}

}  // namespace

moxlyt::UserScript DialogAnswers(const ExportOptions& o) {
  moxlyt::UserScript script;
  auto& steps = script.steps;
  // The popup counts from 0: rasterize is 0, ignore is 1.
  if (o.ignore_unsupported) steps.push_back(Popup("unsupportedFeaturesPopup", *o.ignore_unsupported ? 1 : 0, "--unsupported"));
  if (o.jpeg_quality) {
    moxlyt::UserStep s = Step(moxlyt::UserStep::kTypeNumber, "jpegQualityValue");
    s.number = *o.jpeg_quality;
    s.option = "--jpeg-quality";
    steps.push_back(s);
  }
  // The audio popups can only be changed while audio is on: switch it on first and off last.
  if (o.audio && *o.audio) steps.push_back(Check("exportAudioCheck", true, "--audio"));
  // 11025 is index 0, 22050 is 1, and any other value falls to 2, so the parser must have let
  // through only 44100 besides.
  if (o.sample_rate)
    steps.push_back(Popup("sampleRatePopup", *o.sample_rate == 11025 ? 0 : (*o.sample_rate == 22050 ? 1 : 2), "--sample-rate"));
  if (o.stereo) steps.push_back(Popup("channelsPopup", *o.stereo ? 1 : 0, "--channels"));
  if (o.bit_rate_kbps) {
    // 0 stands for Auto, the popup's first entry.
    if (*o.bit_rate_kbps == 0) {
      steps.push_back(Popup("bitRatePopup", 0, "--bit-rate"));
    } else {
      // Other rates are chosen by the entry's text, not its place: 128 looks for "128 Kbps".
      moxlyt::UserStep s = Step(moxlyt::UserStep::kChoosePopupItem, "bitRatePopup");
      s.item = moxcore::utility::AsciiToUTF16((std::to_string(*o.bit_rate_kbps) + " Kbps").c_str());
      s.option = "--bit-rate";
      steps.push_back(s);
    }
  }
  if (o.audio && !*o.audio) steps.push_back(Check("exportAudioCheck", false, "--no-audio"));
  if (o.loop) steps.push_back(Check("loopContinouslyCheck", *o.loop, *o.loop ? "--loop" : "--no-loop"));
  // These four are plain flags that can only switch a box on; false means not given, never off.
  if (o.prevent_import) steps.push_back(Check("preventImportCheck", true, "--prevent-import"));
  if (o.object_names) steps.push_back(Check("includeObjectNamesCheck", true, "--object-names"));
  if (o.web_links) steps.push_back(Check("includeWebLinksCheck", true, "--web-links"));
  if (o.flatten) steps.push_back(Check("flattenDraftonCheck", true, "--flatten"));
  // The steps are listed even when the dialog is to be cancelled.
  script.press_ok = !o.cancel;
  return script;
}

}  // namespace tessary::app
