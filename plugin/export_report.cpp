/*
 * Builds the HTML report as a stream of small text pieces, each written straight to the open file.
 * Open creates the file beside the movie, the Write methods append to it in call order, Close sets
 * it aside and CommitFiles puts it and the player script in place. The table of unsupported
 * features is written on demand: three flags for table, row and entry record which tags are
 * already out, so frames with nothing to tell leave no trace. SetRowTime and EndRow must bracket
 * each frame for those flags to hold.
 */
#include "plugin/export_report.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "plugin/file_helpers.h"
#include "plugin/html_escape.h"
#include "plugin/localized_strings.h"
#include "plugin/text_resource.h"
#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_q.h"
#include "platform/tessary/mod_tesshost.h"

namespace pelagon {

namespace {

const char kCrLf[] = "\r\n";
// Host texts are UTF-8; a translation's own character-set line replaces this one.
const char kCharsetLine[] = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">";

// Puts a1 where the format has ^1: "<TH ^1>" with "align=right" gives "<TH align=right>". The
// result is limited to the 1024-byte buffer.
std::string Sub(const char* format, const char* a1) {
  char out[1024];
  Q_SubString(out, sizeof out, format, a1);
  return out;
}

std::string Sub2(const char* format, const char* a1, const char* a2) {
  char out[1024];
  Q_SubString(out, sizeof out, format, a1, a2);
  return out;
}

// A copy of the text escaped into a 1024-byte buffer.
struct Escaped {
  char text[1024] = {};
  QXErr error = 0;
  // A source too long for the buffer is cut and not treated as a failure, so QX_ERR_BUFFER is
  // cleared. Escaping then works in place on the copy. Callers look at error to learn whether the
  // escaping itself failed.
  Escaped(const char* source, bool url_mode) {
    error = Q_CopyString(source, sizeof text, text);
    if (error == QX_ERR_BUFFER) error = 0;
    if (!error) error = EscapeHtml(text, 1023, url_mode);
  }
};

bool EndsWithSwf(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = name.substr(name.size() - 4);
  // Setting bit 0x20 folds ASCII capitals to small letters ('S' 0x53 becomes 0x73), so ".SWF"
  // matches too. The dot is compared as it is.
  return tail[0] == '.' && (tail[1] | 0x20) == 's' && (tail[2] | 0x20) == 'w' && (tail[3] | 0x20) == 'f';
}

}  // namespace

QXErr ExportReport::Write(const char* text) const { return WriteFileString(file_, text); }

// Stops at the first piece that fails; the pieces before it are already in the file.
QXErr ExportReport::WriteAll(std::initializer_list<const char*> pieces) const {
  for (const char* p : pieces)
    if (QXErr e = Write(p)) return e;
  return 0;
}

// The report's name is the movie's without its suffix, joined with LStr(66), in the same folder.
// file_ is set only after both create and open succeed, so after a failure the spec is disposed
// and the object has no new file.
QXErr ExportReport::Open(STOR_FileSpecH swf_file) {
  char name[260] = {};
  if (QXErr e = StripFileSuffix(swf_file, LStr(10), name)) return e;
  if (QXErr e = Q_ConcatString(LStr(66), sizeof name, name)) return e;
  STOR_FileSpecH spec = nullptr;
  if (QXErr e = MakeSiblingFileSpec(swf_file, name, &spec)) return e;
  uint32_t type = 0, creator = 0;
  QXErr e = GetDefaultHTMLTypeAndCreator(&type, &creator);
  // A report already there stays as it is until the export has succeeded.
  if (!e) e = STOR_Create(STOR_CREATE_REPLACING, type, creator, spec);
  if (!e) e = STOR_Open(STOR_PERM_WRITE, spec);
  if (e) {
    STOR_Dispose(spec);
    return e;
  }
  file_ = spec;
  return 0;
}

QXErr ExportReport::GetFileName(char name[STOR_MAX_NAME_SIZE]) const {
  // With no open file the name is empty and the result is still success.
  name[0] = 0;
  return file_ ? STOR_InqName(file_, 0, name) : 0;
}

// A second call finds file_ null and does nothing. No Write method may be used afterwards until
// Open is called again.
QXErr ExportReport::Close() {
  if (!file_) return 0;
  // The spec is kept for the commit also when the close fails (a buffered write that failed); the
  // host then refuses to put the damaged file in place.
  const QXErr closed = STOR_Close(file_);
  STOR_Dispose(closed_file_);  // a report opened again gives up what it kept of the last one
  closed_file_ = file_;
  file_ = nullptr;
  return closed;
}

// Must follow Close, because a file still held in file_ is not committed. Both specs are given up
// even when the commit fails, so a repeated call has nothing left to do.
QXErr ExportReport::CommitFiles() {
  // The script file's failures never fail the export: the page then names whatever script file
  // was there before.
  if (script_file_) STOR_CommitFile(script_file_);
  const QXErr committed = closed_file_ ? STOR_CommitFile(closed_file_) : 0;
  STOR_Dispose(script_file_);
  STOR_Dispose(closed_file_);
  script_file_ = closed_file_ = nullptr;
  return committed;
}

// Specs that were never committed are only disposed here; none is put in place.
ExportReport::~ExportReport() {
  STOR_Dispose(file_);
  STOR_Dispose(closed_file_);
  STOR_Dispose(script_file_);
}

QXErr ExportReport::WriteHeader() {
  const char* charset = LStr(134)[0] ? LStr(134) : kCharsetLine;
  char body[160];
  std::snprintf(body, sizeof body, "<BODY BGCOLOR=\"#%s\" LINK=\"#%s\" VLINK=\"#%s\" ALINK=\"#%s\">", "ffffff", "0033cc",
                "800080", "ff0000");
  const std::string comment = Sub("<!-- ^1 -->", LStr(67));
  // The script named here is the one WritePlayerScriptFile puts beside the report, so the two
  // names must stay the same.
  return WriteAll({"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 3.0//EN\">", "<HTML>", kCrLf, "<HEAD>", kCrLf, kCrLf,
                   charset, kCrLf, comment.c_str(), kCrLf, "<TITLE>", LStr(68), "</TITLE>", kCrLf, kCrLf,
                   "<script language=\"javascript\">Plyrun = 0;</script>",
                   "<script src=\"Plyrix.js\" language=\"javascript\"></script>", "</HEAD>", kCrLf, kCrLf, body, kCrLf,
                   kCrLf, "<CENTER>", kCrLf, kCrLf, "<H1>", LStr(126), "</H1>", kCrLf});
}

QXErr ExportReport::WriteFooter() {
  return WriteAll({kCrLf, kCrLf, "</CENTER>", kCrLf, kCrLf, "</BODY>", kCrLf, kCrLf, "</HTML>", kCrLf});
}

// Both texts come from one reading of the clock, so they cannot fall on different sides of
// midnight. The system calls fill in Pascal strings with a leading length byte, and p2cstr turns
// each into a C string in place.
QXErr GetDateTimeStrings(char date[256], char time[256]) {
  uint32_t seconds = 0;
  GetDateTime(&seconds);
  IUDatePString(seconds, LEGC_DATE_SHORT, reinterpret_cast<unsigned char*>(date), nullptr);
  p2cstr(reinterpret_cast<unsigned char*>(date));
  IUTimePString(seconds, 1, reinterpret_cast<unsigned char*>(time), nullptr);
  p2cstr(reinterpret_cast<unsigned char*>(time));
  return 0;
}

QXErr ExportReport::WriteProjectTable(const char* project, const char* composition) {
  char table[64];
  std::snprintf(table, sizeof table, "<TABLE CELLPADDING=%d %s>", 2, "");
  const std::string th = Sub("<TH ^1>", "align=right"), td = Sub("<TD ^1>", "align=left");
  // Both names are escaped and checked before the first write, so a failure here leaves no
  // half-written table.
  const Escaped p(project, false), c(composition, false);
  if (p.error) return p.error;
  if (c.error) return c.error;
  if (QXErr e = WriteAll({kCrLf, table, kCrLf, "<TR>", th.c_str(), LStr(128), "</TH>", td.c_str(), p.text, "</TD>",
                          "<TD>", "</TD>", th.c_str(), LStr(129), "</TH>", td.c_str(), c.text, "</TD>", "</TR>", kCrLf,
                          "</TABLE>", kCrLf, kCrLf}))
    return e;
  char date[256], time[256];
  GetDateTimeStrings(date, time);
  const std::string line = Sub2(LStr(127), date, time);
  return WriteAll({line.c_str(), kCrLf, kCrLf, "<BR>"});
}

// Needs the report open, as the script goes into the parent folder of file_. Nothing is returned:
// script_file_ is set as the last step, so after any exception it stays null and CommitFiles
// passes over it.
void ExportReport::WritePlayerScriptFile() {
  STOR_Dispose(script_file_);  // a page written twice keeps the last script file only
  script_file_ = nullptr;
  try {
    FileSpecHolder folder, script;
    if (QXErr e = STOR_ParentDir(file_, 0, folder.out())) throw e;
    if (QXErr e = STOR_DirInqFileSpecByName(folder.get(), "Plyrix.js", 0, script.out())) throw e;
    if (QXErr e = STOR_Create(STOR_CREATE_REPLACING, QX_FOUR_CHAR('T', 'E', 'X', 'T'), 0xFFFFFFFFu, script.get()))
      throw e;
    {
      // The inner block ends this scope, and with it the writing, before the spec is kept for the
      // commit.
      ResourceFileScope scope(STOR_PERM_WRITE, script.get());
      TextResource player("Plyrix");
      int32_t count = static_cast<int32_t>(player.text().size());
      STOR_Write(script.get(), &count, player.text().data());
    }
    // Kept, closed, for the commit at the end of a successful export.
    script_file_ = script.release();
  } catch (QXErr) {
    // The page is written anyway; it names a script file that may be missing.
  } catch (const std::exception& error) {
    Q_TranslateAndReportException(error);
  }
}

// Writes the player script, then the page part made from the template, then a plain link to the
// movie. The template's placeholders are replaced in memory first, so the page part goes out in
// one write.
QXErr ExportReport::WriteEmbeddedPage(const char* swf_name, int32_t width, int32_t height, uint8_t loop) {
  WritePlayerScriptFile();
  if (QXErr e = WriteAll({"<BR>", kCrLf, "<HR>", kCrLf})) return e;
  QXErr result = 0;
  try {
    TextResource templ("html_template");
    std::string page = templ.text();
    ReplaceAllInString(page, "REPLACE_WIDTH", std::to_string(width));
    ReplaceAllInString(page, "REPLACE_HEIGHT", std::to_string(height));
    ReplaceAllInString(page, "REPLACE_LOOP", loop ? "true" : "false");
    const Escaped url(swf_name, true);
    // An error from escaping is held back until the page part has been written, and is then
    // returned before the link.
    const QXErr pending = url.error;
    std::string stem = url.text;
    if (stem.size() > 258) stem.resize(258);
    // Only a name that ends with ".swf" loses its suffix; any other name is its own stem.
    if (EndsWithSwf(stem)) stem.resize(stem.size() - 4);
    ReplaceAllInString(page, "REPLACE_SRC_NO_EXT_FILENAME", stem);
    ReplaceAllInString(page, "REPLACE_SRC_FILENAME", url.text);
    // The movie's address as the page's script and markup ask for it: the whole name, whatever
    // its extension, in a form no quote, space or non-ASCII byte can change.
    ReplaceAllInString(page, "REPLACE_SRC_URL", PercentEncodeUrl(swf_name));
    if (QXErr e = Write(page.c_str())) throw e;
    result = pending;
  } catch (QXErr e) {
    result = e;
  } catch (const std::exception& error) {
    result = Q_TranslateAndReportException(error);
  }
  if (result) return result;
  // The address is the name percent-encoded and the text the name escaped, so that no character
  // of a file name can end the attribute or open a tag, and a UTF-8 name still finds its file.
  const Escaped text(swf_name, false);
  if (text.error) return text.error;
  const std::string href = PercentEncodeUrl(swf_name);
  // Percent-encoding can make three bytes of one, as a space becomes %20, so this buffer is far
  // larger than the name alone would need.
  char link[3200];
  std::snprintf(link, sizeof link, "<A TARGET=\"%s\" HREF=\"%s\">", "_blank", href.c_str());
  return WriteAll({kCrLf, "<BR>", kCrLf, link, text.text, "</A>", kCrLf, "<HR>"});
}

QXErr ExportReport::WriteSettingsTable(const ExportSettings& s, int32_t bit_rate) {
  char table[64];
  std::snprintf(table, sizeof table, "<TABLE CELLPADDING=%d %s>", 3, "");
  if (QXErr e = WriteAll({kCrLf, kCrLf, "<BR>", kCrLf, kCrLf, table})) return e;
  const std::string th = Sub("<TH ^1>", "align=right");
  const auto on_off = [&s](uint32_t bit) { return LStr((s.flags & bit) ? 36 : 37); };
  char quality[16], rate[128] = {};
  std::snprintf(quality, sizeof quality, "%d", s.jpeg_quality);
  // Bits per second become thousands: 192000 is passed on as 192.0.
  Q_SubString(rate, sizeof rate, LStr(35), bit_rate / 1000.0);
  struct Row {
    const char* label;
    const char* value;
  };
  // Eight rows are the most: seven fixed ones and the bit rate, which appears only when sound is
  // exported. Another row needs a larger array. The rows hold pointers only, so quality and rate
  // must live until the loop below is done.
  Row rows[8];
  int n = 0;
  rows[n++] = {LStr(56), LStr((s.flags & kOptionIgnoreUnsupported) ? 57 : 58)};
  rows[n++] = {LStr(123), quality};
  if (s.export_audio) rows[n++] = {LStr(124), rate};
  rows[n++] = {LStr(24), on_off(kOptionLoop)};
  rows[n++] = {LStr(25), on_off(kOptionPreventImport)};
  rows[n++] = {LStr(26), on_off(kOptionObjectNames)};
  rows[n++] = {LStr(27), on_off(kOptionWebLinks)};
  rows[n++] = {LStr(41), on_off(kOptionFlattenArtwork)};
  for (int i = 0; i < n; ++i)
    if (QXErr e = WriteAll({kCrLf, "<TR>", th.c_str(), rows[i].label, "</TH>", "<TD>", rows[i].value, "</TD>", "</TR>"}))
      return e;
  return WriteAll({kCrLf, "</TABLE>"});
}

// Writes nothing. Clearing the flag before the frame loop makes the first unsupported feature open
// a new table.
QXErr ExportReport::ResetUnsupportedTable() {
  table_open_ = 0;
  return 0;
}

// Starts a frame's row in memory only. The text reaches the file when the first entry of the frame
// is written, so a frame without entries gets no row.
QXErr ExportReport::SetRowTime(const char* time_text) {
  row_open_ = 0;
  entry_open_ = 0;
  return Q_CopyString(time_text, 1023, time_text_);
}

// Called for every entry, but writes the table's start once. The flag is set only after the whole
// heading went out.
QXErr ExportReport::OpenUnsupportedTable() {
  if (table_open_) return 0;
  char attributes[1024];
  std::snprintf(attributes, sizeof attributes, "BORDERCOLOR=\"#%s\"", "000000");
  Q_ConcatString("BORDER", sizeof attributes, attributes);
  char table[1100];
  std::snprintf(table, sizeof table, "<TABLE CELLPADDING=%d %s>", 3, attributes);
  const std::string th = Sub("<TH ^1>", "align=left BGCOLOR=\"#a0a0a0\"");
  // The heading uses the same LStr(71) pattern that joins layer name and feature in the entries,
  // so the column title has the shape of what stands below it.
  const std::string name_column = Sub2(LStr(71), LStr(118), LStr(119));
  if (QXErr e = WriteAll({kCrLf, kCrLf, "<BR>", "<BR>", kCrLf, kCrLf, table, kCrLf, "<TR>", th.c_str(), LStr(117),
                          "</TH>", th.c_str(), name_column.c_str(), "</TH>", "</TR>"}))
    return e;
  table_open_ = 1;
  return 0;
}

// Makes sure that table and row are open. The time cell is written for the first entry of a frame;
// later entries find row_open_ set and share the row.
QXErr ExportReport::BeginFeatureCell() {
  if (QXErr e = OpenUnsupportedTable()) return e;
  if (row_open_) return 0;
  const std::string th = Sub("<TH ^1>", "");
  if (QXErr e = WriteAll({kCrLf, "<TR>", kCrLf, th.c_str(), time_text_, "</TH>"})) return e;
  row_open_ = 1;
  return 0;
}

// The first entry of a row opens the cell and later ones follow after a <BR>, so two features give
// one cell with two lines. No end tag is written for the cell, which HTML allows. Escaping happens
// here, so callers must pass plain text or it would be escaped twice.
QXErr ExportReport::WriteEntry(const char* text) {
  if (QXErr e = BeginFeatureCell()) return e;
  if (QXErr e = Write(kCrLf)) return e;
  QXErr e = Write(entry_open_ ? "<BR>" : "<TD>");
  entry_open_ = 1;
  if (e) return e;
  const Escaped escaped(text, false);
  if (escaped.error) return escaped.error;
  return Write(escaped.text);
}

QXErr ExportReport::AddUnsupportedFeature(const char* text) { return WriteEntry(text); }

// With a layer name set, name and feature are joined before WriteEntry escapes them, so special
// characters in a layer name are covered as well.
QXErr ExportReport::AddLayerUnsupportedFeature(const char* text) {
  if (!layer_name_set_) return WriteEntry(text);
  char entry[1024];
  Q_SubString(entry, 1023, LStr(71), layer_name_, text);
  return WriteEntry(entry);
}

// Writes nothing when the frame had no entry. entry_open_ is left alone here; the next SetRowTime
// clears it, and without that call the next row would start with <BR> in place of <TD>.
QXErr ExportReport::EndRow() {
  QXErr e = 0;
  if (row_open_) e = Write("</TR>");
  row_open_ = 0;
  return e;
}

QXErr ExportReport::SetLayerName(const char* name) {
  layer_name_set_ = 1;
  const QXErr e = Q_CopyString(name, sizeof layer_name_, layer_name_);
  // A name too long for the buffer is no failure; a shortened one is good enough for the report.
  return e == QX_ERR_BUFFER ? 0 : e;
}

// After this, features are entered without a layer until the next SetLayerName.
QXErr ExportReport::ClearLayerName() {
  layer_name_set_ = 0;
  layer_name_[0] = 0;
  return 0;
}

QXErr ExportReport::CloseUnsupportedTable() {
  // No table was opened when nothing unsupported was met. After a failed frame EndRow was skipped,
  // and the end of the table then also ends the open row, as HTML permits.
  if (!table_open_) return 0;
  if (QXErr e = WriteAll({kCrLf, "</TABLE>"})) return e;
  table_open_ = 0;
  return 0;
}

}  // namespace pelagon
