// The "SWF Settings" dialog, built from the layout script resource, editing a copy of the
// export settings.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/export_settings.h"
#include "platform/mox/layout.h"

namespace MP3 {
class SettingsTable;
}

namespace pelagon {

// 0: index 0, 1, 2 give 11025, 22050, 44100; any other index beeps, gives 22050 and answers 1.
int32_t SampleRateFromIndex(int32_t index, int32_t* rate);

// The encoder's table of allowed bit rates, built on first use.
const MP3::SettingsTable& GetBitRateQueryEncoder();

// The multiples of 8192 bit/s inside the encoder's range for the rate and channels; throws the
// host error code when the index is not a rate or the table reports an error.
std::vector<int32_t> GetAllowedBitRates(int32_t sample_rate_index, int32_t channels_index);

// Runs the dialog on the copy; dialog_accepted := 1 when it closed with OK (the controls read
// into the copy), else the copy is left as it was. Exceptions pass to the caller.
void RunOptionsDialog(ExportSettings* copy);

class SWFExportDialog : public moxlyt::UI_Lyt {
 public:
  SWFExportDialog(ExportSettings* settings, moxui::ui::UI_Node* parent);
  void InitializeControls() override;
  void ReadDialogControls();

 private:
  template <class T>
  T* Control(const char* identifier) const;
  void FillPopup(const char* identifier, std::initializer_list<const char*> keys);
  void SetPopupValue(const char* identifier, int32_t index) const;
  void SetCheckboxValue(const char* identifier, bool on) const;
  void SetHotTextValue(const char* identifier, int32_t value) const;
  // Set bit in *flags when the control is on (a popup: any item but the first); none clears it.
  void SetFlagFromPopup(const char* identifier, uint32_t bit, uint32_t* flags) const;
  void SetFlagFromCheckbox(const char* identifier, uint32_t bit, uint32_t* flags) const;
  void PopulateDialog();
  void ConnectDialogHandlers();
  void EnableAudioControls(bool on);
  void RebuildBitRatePopup(int32_t sample_rate_index, int32_t channels_index);
  void FillBitRatePopup();
  int32_t BitRateToPopupIndex(int32_t bit_rate) const;
  int32_t SelectedBitRate() const;
  uint32_t QualityRange() const;
  uint32_t QualityItems() const;
  int32_t QualityToPopupIndex(int32_t quality) const;
  int32_t PopupIndexToQuality(int32_t index) const;
  void OnJpegQualityChanged(const moxui::controls::UI_InteractiveControlChangedMessage& message);
  void OnExportAudioChanged(const moxui::controls::UI_InteractiveControlChangedMessage& message);
  void OnAudioFormatChanged(const moxui::controls::UI_InteractiveControlChangedMessage& message);

  ExportSettings* settings_;
  std::vector<int32_t> bit_rates_;
  int32_t shown_sample_rate_index_ = 0;
  int32_t shown_channels_index_ = 0;
};

}  // namespace pelagon
