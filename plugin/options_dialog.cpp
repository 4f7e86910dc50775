/*
 * Shows the export settings in a dialog and, when it closes with OK, reads the controls back into
 * the same ExportSettings. RunOptionsDialog makes the dialog from the layout script;
 * InitializeControls fills the popups, loads the settings and connects the handlers. While the
 * dialog is open, the handlers keep the quality popup in step with the quality number, and the bit
 * rate popup with the sample rate and channels. bit_rates_ holds the rates behind the bit rate
 * popup's items, so the two must change together.
 */
#include "plugin/options_dialog.h"

#include <functional>
#include <memory>

#include "mp3/front/settings_table.h"
#include "plugin/text_resource.h"
#include "platform/mox/utility.h"
#include "platform/mox/workspace.h"
#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_q.h"

namespace pelagon {

namespace {

using moxui::controls::UI_Button;
using moxui::controls::UI_Checkbox;
using moxui::controls::UI_HotTextNumber;
using moxui::controls::UI_InteractiveControlChangedMessage;
using moxui::controls::UI_InteractiveControlView;
using moxui::controls::UI_Popup;

#define P "$$$/QX/SWFExporter/OptionDlg/"
const char kAutoItem[] = P "OptionsGroup/Channels/Auto=Auto";
const char kBitRateFormat[] = "$$$/QX/Nox/OptionsDlg/BitRatePopupItemFormatter=@0 Kbps";

std::u16string KeyToText(const char* key) {
  char16_t text[512] = {};
  Q_ZStringToUTF16String(key, 512, text);
  return text;
}

// Entry i here belongs to entry i of kOptionBits, and PopulateDialog and ReadDialogControls both
// walk the pair with a fixed count of 5. A new check box needs an entry in both arrays and a new
// count in both loops.
const char* const kOptionChecks[] = {"loopContinouslyCheck", "preventImportCheck", "includeObjectNamesCheck",
                                     "includeWebLinksCheck", "flattenDraftonCheck"};
const uint32_t kOptionBits[] = {kOptionLoop, kOptionPreventImport, kOptionObjectNames, kOptionWebLinks,
                                kOptionFlattenArtwork};

}  // namespace

int32_t SampleRateFromIndex(int32_t index, int32_t* rate) {
  switch (index) {
    case 0: *rate = 11025; return 0;
    case 1: *rate = 22050; return 0;
    case 2: *rate = 44100; return 0;
    default:
      SysBeep(3);
      *rate = 22050;
      return 1;
  }
}

const MP3::SettingsTable& GetBitRateQueryEncoder() {
  // The static's initializer sets the reporter before the table is built, and runs once; if it
  // throws, the next call runs it again.
  static const MP3::SettingsTable table = [] {
    MP3::SettingsTable::SetExceptionReporter(&Q_TranslateAndReportException);
    return MP3::SettingsTable();
  }();
  return table;
}

std::vector<int32_t> GetAllowedBitRates(int32_t sample_rate_index, int32_t channels_index) {
  int32_t rate = 0;
  if (SampleRateFromIndex(sample_rate_index, &rate) != 0) throw static_cast<QXErr>(1);
  const int32_t channels = channels_index + 1;
  MP3::SettingsTable::Range range{0, 0};
  bool found = false;
  if (QXErr e = GetBitRateQueryEncoder().Lookup(rate, channels, range, found)) throw e;
  std::vector<int32_t> rates;
  if (!found) return rates;
  // The first multiple is rounded up and the last one down, both inclusive. A range of 32000 to
  // 160000 runs from (31999 / 8192 + 1) * 8192 = 32768 to 19 * 8192 = 155648, which makes 16
  // rates. A lower bound of 0 still starts at 8192, so 0 stays free to mean Auto.
  for (int32_t r = ((range.first - 1) / 8192 + 1) * 8192; r <= (range.second / 8192) * 8192; r += 8192)
    rates.push_back(r);
  return rates;
}

// Keeps the pointer, not a copy: the settings must outlive the dialog, which reads them in
// PopulateDialog and writes them in ReadDialogControls.
SWFExportDialog::SWFExportDialog(ExportSettings* settings, moxui::ui::UI_Node* parent)
    : UI_Lyt(moxcore::utility::AsciiToUTF16("SWFExportOptions"),
             moxworkspace::workspace::Workspace::Main().GetDrawSupplier(), parent),
      settings_(settings) {}

// A missing node gives null, which FillPopup accepts; the value and flag helpers use the result at
// once, so their identifiers must exist in the layout script.
template <class T>
T* SWFExportDialog::Control(const char* identifier) const {
  moxui::ui::UI_Node* node = GetUINodePtr(identifier);
  if (!node) return nullptr;
  T* control = dynamic_cast<T*>(node);
  if (!control)
    moxcore::config::ThrowError(1, "$$$/mox/utility/Error/InvalidTypeConversion=Invalid type conversion.", 105, 21,
                                true, {}, {}, {}, {});
  return control;
}

void SWFExportDialog::FillPopup(const char* identifier, std::initializer_list<const char*> keys) {
  std::vector<std::u16string> items;
  for (const char* k : keys) items.push_back(KeyToText(k));
  if (UI_Popup* popup = Control<UI_Popup>(identifier)) popup->SetItems(items);
}

void SWFExportDialog::SetPopupValue(const char* identifier, int32_t index) const {
  Control<UI_Popup>(identifier)->SetValue(index);
}

void SWFExportDialog::SetCheckboxValue(const char* identifier, bool on) const {
  Control<UI_Checkbox>(identifier)->SetValue(on);
}

void SWFExportDialog::SetHotTextValue(const char* identifier, int32_t value) const {
  Control<UI_HotTextNumber>(identifier)->SetValue(value);
}

void SWFExportDialog::SetFlagFromPopup(const char* identifier, uint32_t bit, uint32_t* flags) const {
  if (Control<UI_Popup>(identifier)->GetValue() != 0) *flags |= bit;
}

void SWFExportDialog::SetFlagFromCheckbox(const char* identifier, uint32_t bit, uint32_t* flags) const {
  if (Control<UI_Checkbox>(identifier)->GetValue()) *flags |= bit;
}

// The popups are filled first because PopulateDialog selects items by index and
// QualityToPopupIndex counts the quality items. The handlers are connected last, after the stored
// values are in place.
void SWFExportDialog::InitializeControls() {
  FillPopup("jpegQualityPopup",
            {"$$$/QX/FyrelExporter/OptionDlg/OptionsGroup/JPEGQuality/Low=Low (Smaller File)",
             "$$$/QX/FyrelExporter/OptionDlg/OptionsGroup/JPEGQuality/Medium=Medium",
             "$$$/QX/FyrelExporter/OptionDlg/OptionsGroup/JPEGQualityHigh=High",
             "$$$/QX/FyrelExporter/OptionDlg/OptionsGroup/JPEGQuality/Maximum=Maximum (Larger File)"});
  FillPopup("unsupportedFeaturesPopup",
            {P "OptionsGroup/UnsupportedFeatures/Rasterize=Rasterize", P "OptionsGroup/UnsupportedFeatures/Ignore=Ignore"});
  // The order must match SampleRateFromIndex, since the selected index is stored as
  // sample_rate_index and turned into a rate there.
  FillPopup("sampleRatePopup", {P "OptionsGroup/SampleRate/11000=11,025 kHz", P "OptionsGroup/SampleRate/22050=22,050 kHz",
                                P "OptionsGroup/SampleRate/44100=44,100 kHz"});
  FillPopup("channelsPopup", {P "OptionsGroup/Channels/Mono=Mono", P "OptionsGroup/Channels/Stereo=Stereo"});
  FillPopup("bitRatePopup", {kAutoItem});
  GetView()->SetButtons(Control<UI_Button>("okButton"), Control<UI_Button>("cancelButton"));
  PopulateDialog();
  ConnectDialogHandlers();
}

uint32_t SWFExportDialog::QualityRange() const {
  const UI_HotTextNumber* number = Control<UI_HotTextNumber>("jpegQualityValue");
  return static_cast<uint32_t>(static_cast<int32_t>(number->GetMaxValue() - number->GetMinValue()));
}

uint32_t SWFExportDialog::QualityItems() const {
  return static_cast<uint32_t>(Control<UI_Popup>("jpegQualityPopup")->GetItems().size());
}

// Scales a quality to an item index, rounding down. With a range of 100 and the four items, 80
// gives 3 * 80 / 100 = 2. An empty range or list gives 0 instead of dividing by zero or wrapping n
// - 1.
int32_t SWFExportDialog::QualityToPopupIndex(int32_t quality) const {
  const uint32_t range = QualityRange(), n = QualityItems();
  if (range == 0 || n == 0) return 0;
  return static_cast<int32_t>(((n - 1) * static_cast<uint32_t>(quality)) / range);
}

// The opposite scaling, also rounded down: with a range of 100 and four items, index 2 gives 200 /
// 3 = 66. Fewer than two items would make the divisor zero or wrap it, so they give 0.
int32_t SWFExportDialog::PopupIndexToQuality(int32_t index) const {
  const uint32_t range = QualityRange(), n = QualityItems();
  if (n < 2) return 0;
  return static_cast<int32_t>((range * static_cast<uint32_t>(index)) / (n - 1));
}

void SWFExportDialog::PopulateDialog() {
  ExportSettings& s = *settings_;
  SetPopupValue("unsupportedFeaturesPopup", (s.flags & kOptionIgnoreUnsupported) ? 1 : 0);
  SetPopupValue("jpegQualityPopup", QualityToPopupIndex(s.jpeg_quality));
  SetHotTextValue("jpegQualityValue", s.jpeg_quality);
  EnableAudioControls(s.export_audio != 0);
  SetCheckboxValue("exportAudioCheck", s.export_audio != 0);
  SetPopupValue("sampleRatePopup", s.sample_rate_index);
  SetPopupValue("channelsPopup", s.channels_index);
  // The list must be rebuilt before the rate is selected, because BitRateToPopupIndex searches
  // bit_rates_.
  RebuildBitRatePopup(s.sample_rate_index, s.channels_index);
  SetPopupValue("bitRatePopup", BitRateToPopupIndex(s.bit_rate));
  for (int i = 0; i < 5; ++i) SetCheckboxValue(kOptionChecks[i], (s.flags & kOptionBits[i]) != 0);
}

void SWFExportDialog::ReadDialogControls() {
  ExportSettings& s = *settings_;
  // The SetFlag helpers can just add bits, so the word starts from zero; a bit without a control
  // here does not survive.
  s.flags = 0;
  s.jpeg_quality = static_cast<int32_t>(Control<UI_HotTextNumber>("jpegQualityValue")->GetValue());
  SetFlagFromPopup("unsupportedFeaturesPopup", kOptionIgnoreUnsupported, &s.flags);
  s.export_audio = Control<UI_Checkbox>("exportAudioCheck")->GetValue() ? 1 : 0;
  s.sample_rate_index = Control<UI_Popup>("sampleRatePopup")->GetValue();
  s.channels_index = Control<UI_Popup>("channelsPopup")->GetValue();
  s.bit_rate = SelectedBitRate();
  for (int i = 0; i < 5; ++i) SetFlagFromCheckbox(kOptionChecks[i], kOptionBits[i], &s.flags);
}

// Turns the selected item back into a rate. Index 0 is Auto and 1 is the item after it, so both
// give 0; index 4 gives bit_rates_[2]. An index past the list gives 0 as well.
int32_t SWFExportDialog::SelectedBitRate() const {
  const int32_t index = Control<UI_Popup>("bitRatePopup")->GetValue();
  if (index < 2 || static_cast<size_t>(index - 2) >= bit_rates_.size()) return 0;
  return bit_rates_[static_cast<size_t>(index - 2)];
}

void SWFExportDialog::ConnectDialogHandlers() {
  using Callback = UI_InteractiveControlView::ChangeCallback;
  // Each callback holds a bare this, so the dialog must be alive whenever a control notifies.
  const auto bind = [this](void (SWFExportDialog::*handler)(const UI_InteractiveControlChangedMessage&)) {
    return std::make_shared<Callback>(std::bind(handler, this, std::placeholders::_1));
  };
  Control<UI_Popup>("jpegQualityPopup")->NotifyWhenChangedInteractively(bind(&SWFExportDialog::OnJpegQualityChanged));
  Control<UI_HotTextNumber>("jpegQualityValue")
      ->NotifyWhenChangedInteractively(bind(&SWFExportDialog::OnJpegQualityChanged));
  Control<UI_Checkbox>("exportAudioCheck")->NotifyWhenChangedInteractively(bind(&SWFExportDialog::OnExportAudioChanged));
  Control<UI_Popup>("sampleRatePopup")->NotifyWhenChangedInteractively(bind(&SWFExportDialog::OnAudioFormatChanged));
  Control<UI_Popup>("channelsPopup")->NotifyWhenChangedInteractively(bind(&SWFExportDialog::OnAudioFormatChanged));
}

void SWFExportDialog::EnableAudioControls(bool on) {
  Control<UI_Checkbox>("exportAudioCheck")->SetValue(on);
  for (const char* id : {"sampleRatePopup", "channelsPopup", "bitRatePopup"}) Control<UI_Popup>(id)->SetDisabled(!on);
}

// Remembers the pair the list was made for, which lets OnAudioFormatChanged skip a rebuild when
// neither index changed.
void SWFExportDialog::RebuildBitRatePopup(int32_t sample_rate_index, int32_t channels_index) {
  shown_sample_rate_index_ = sample_rate_index;
  shown_channels_index_ = channels_index;
  bit_rates_ = GetAllowedBitRates(sample_rate_index, channels_index);
  FillBitRatePopup();
}

void SWFExportDialog::FillBitRatePopup() {
  UI_Popup* popup = Control<UI_Popup>("bitRatePopup");
  popup->SetItems({});
  FillPopup("bitRatePopup", {kAutoItem});
  std::vector<std::u16string> items = popup->GetItems();
  // This extra item takes index 1, which is why rate k sits at index k + 2 in BitRateToPopupIndex
  // and SelectedBitRate.
  items.emplace_back();
  const std::u16string format = KeyToText(kBitRateFormat);
  // The factor is 1/1024 and the rates are multiples of 8192, so the numbers shown are whole:
  // 131072 becomes 128.
  for (int32_t rate : bit_rates_)
    items.push_back(moxcore::utility::ReplaceInString(format, moxcore::utility::NumberToString(rate * 0.0009765625, 0, 0)));
  popup->SetItems(items);
}

// A rate missing from the list selects the last item, the highest rate: with 16 rates that is
// index 17. With no rates it is index 1, which SelectedBitRate reads as 0.
int32_t SWFExportDialog::BitRateToPopupIndex(int32_t bit_rate) const {
  if (bit_rate == 0) return 0;
  for (size_t k = 0; k < bit_rates_.size(); ++k)
    if (bit_rates_[k] == bit_rate) return static_cast<int32_t>(k + 2);
  return static_cast<int32_t>(bit_rates_.size() + 1);
}

// One handler serves both quality controls; the sender's type tells which one changed, and the
// other is set from it.
void SWFExportDialog::OnJpegQualityChanged(const UI_InteractiveControlChangedMessage& message) {
  moxui::controls::UI_ControlView* sender = message.GetControl();
  if (auto* popup = dynamic_cast<UI_Popup*>(sender)) {
    Control<UI_HotTextNumber>("jpegQualityValue")->SetValue(PopupIndexToQuality(popup->GetValue()));
  } else if (auto* number = dynamic_cast<UI_HotTextNumber*>(sender)) {
    Control<UI_Popup>("jpegQualityPopup")->SetValue(QualityToPopupIndex(static_cast<int32_t>(number->GetValue())));
  }
}

void SWFExportDialog::OnExportAudioChanged(const UI_InteractiveControlChangedMessage& message) {
  if (auto* box = dynamic_cast<UI_Checkbox*>(message.GetControl())) EnableAudioControls(box->GetValue());
}

void SWFExportDialog::OnAudioFormatChanged(const UI_InteractiveControlChangedMessage& message) {
  if (message.GetChangeMessage() != moxui::controls::kChangeByUser) return;
  const int32_t rate_index = Control<UI_Popup>("sampleRatePopup")->GetValue();
  const int32_t channels_index = Control<UI_Popup>("channelsPopup")->GetValue();
  if (rate_index == shown_sample_rate_index_ && channels_index == shown_channels_index_) return;
  // The rate is read before the rebuild, since the same index can stand for another rate in the
  // new list. It stays selected if the new format allows it, else the highest allowed rate is
  // taken; Auto stays Auto.
  const int32_t current = SelectedBitRate();
  RebuildBitRatePopup(rate_index, channels_index);
  Control<UI_Popup>("bitRatePopup")->SetValue(BitRateToPopupIndex(current));
}

void RunOptionsDialog(ExportSettings* copy) {
  TextResource script("options_dialog_script");
  // Cleared before the dialog is made, so an exception from it leaves the settings marked as not
  // accepted.
  copy->dialog_accepted = 0;
  moxui::ui::UI_Node* parent = moxworkspace::workspace::Workspace::Main().GetMainTopLevelWindow();
  SWFExportDialog dialog(copy, parent);
  dialog.ParseLytScript(script.stream());
  if (dialog.GetView() && dialog.GetView()->GetResult() == 1) {
    dialog.ReadDialogControls();
    copy->dialog_accepted = 1;
  }
}

}  // namespace pelagon
