// The HTML export report written beside the SWF file: project and composition, date, the
// embedded page that plays the movie, the settings used and the unsupported features met.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "plugin/export_settings.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_stor.h"

namespace pelagon {

// Lives in the host's tracked heap, so that the host counts a report left behind.
class ExportReport : public Q_MemTrackedObject {
 public:
  ExportReport() = default;
  // The report and the player script file that were not committed are removed here.
  ~ExportReport();
  ExportReport(const ExportReport&) = delete;
  ExportReport& operator=(const ExportReport&) = delete;

  QXErr Open(STOR_FileSpecH swf_file);
  QXErr GetFileName(char name[STOR_MAX_NAME_SIZE]) const;
  QXErr Close();
  bool IsOpen() const { return file_ != nullptr; }
  // Once the export has succeeded and the report is closed: the report, and the player script
  // file when it was written whole, take the places of the files at their names; their specs are
  // given back.
  QXErr CommitFiles();

  QXErr WriteHeader();
  QXErr WriteProjectTable(const char* project, const char* composition);
  QXErr WriteEmbeddedPage(const char* swf_name, int32_t width, int32_t height, uint8_t loop);
  QXErr WriteSettingsTable(const ExportSettings& settings, int32_t bit_rate);
  QXErr ResetUnsupportedTable();
  QXErr SetRowTime(const char* time_text);
  QXErr AddUnsupportedFeature(const char* text);
  QXErr AddLayerUnsupportedFeature(const char* text);
  QXErr EndRow();
  QXErr SetLayerName(const char* name);
  QXErr ClearLayerName();
  QXErr CloseUnsupportedTable();
  QXErr WriteFooter();

 private:
  QXErr Write(const char* text) const;
  QXErr WriteAll(std::initializer_list<const char*> pieces) const;
  QXErr OpenUnsupportedTable();
  QXErr BeginFeatureCell();
  QXErr WriteEntry(const char* text);
  void WritePlayerScriptFile();

  STOR_FileSpecH file_ = nullptr;
  STOR_FileSpecH closed_file_ = nullptr;   // the report after Close, until committed or removed
  STOR_FileSpecH script_file_ = nullptr;   // the player script file, closed, until committed or removed
  uint8_t layer_name_set_ = 0;
  char layer_name_[32] = {};
  uint8_t table_open_ = 0;
  uint8_t entry_open_ = 0;
  uint8_t row_open_ = 0;
  char time_text_[1024] = {};
};

// The current date (short form) and time (with seconds) as texts of at most 255 bytes.
QXErr GetDateTimeStrings(char date[256], char time[256]);

}  // namespace pelagon
