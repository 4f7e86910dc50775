// Module D_YMp: artwork files read into the graphics engine once each and kept until the project
// is closed (ForgetArtworkImports). Footage of one file and the frames of an artwork sequence
// share the imports: a file shown by several frames is read once. The engine keeps the artwork
// in page units, y up from the bottom of a page as high as the footage (artwork_import.h).
#include <map>
#include <string>
#include <utility>

#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"
#include "platform/tessary/artwork/artwork.h"
#include "platform/tessary/artwork/artwork_import.h"
#include "platform/tessary/host/footage_specs.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_dymp.h"

namespace {

using tessary::model::Item;

struct Import {
  MIVContainerHandle port = nullptr;  // one reference held
  bool tried = false;
};

// By the file's absolute path and the height of the page it is drawn on: footage items of other
// sizes may show one file.
using ImportKey = std::pair<std::string, int32_t>;
std::map<ImportKey, Import>& Imports() {
  static auto* imports = new std::map<ImportKey, Import>();
  return *imports;
}

const Item* ArtworkItem(QXGP_FootageH footage, QXErr* error) {
  const Item* item = tessary::host::S().items.Find(footage);
  *error = item == nullptr ? QX_ERR_PARAMETER
           : item->kind != Item::Kind::kArtwork ? QX_ERR_STRUCT : QX_ERR_NONE;
  return *error == QX_ERR_NONE ? item : nullptr;
}

uint32_t BigEndian(uint32_t v) {
  return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

int32_t Fixed(int32_t pixels) {
  return static_cast<int32_t>(BigEndian(static_cast<uint32_t>(pixels) << 16));
}

// name: the footage's, for the message when the file cannot be read.
Import& Imported(const std::string& file, int32_t page_height, const std::string& name) {
  Import& entry = Imports()[ImportKey(file, page_height)];
  if (entry.tried) return entry;
  entry.tried = true;
  std::string error;
  try {
    const tessary::artwork::Artwork art = tessary::artwork::ReadArtwork(file);
    entry.port = tessary::artwork::ImportArtwork(art, static_cast<float>(page_height), &error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (entry.port == nullptr) tessary::host::ShowMessage("The artwork \"" + name + "\" cannot be read: " + error);
  return entry;
}

// The spec's one file; null with *error for a still sequence or an unknown spec.
const KEL_SeqSpecOpaque* OneFileSpec(KEL_SeqSpecH spec, QXErr* error) {
  const KEL_SeqSpecOpaque* s = tessary::host::FindSeqSpec(spec);
  *error = !s ? QX_ERR_PARAMETER : s->sequence || s->files.size() != 1 ? QX_ERR_STRUCT : QX_ERR_NONE;
  return *error == QX_ERR_NONE ? s : nullptr;
}

}  // namespace

namespace tessary {

void ForgetArtworkImports() {
  auto release = reinterpret_cast<MIVContainerReleaseProc>(
      MIVBrokerGetProc("MIVContainerInterface", "Release", "MIVReleaseContainerProc"));
  for (auto& [key, entry] : Imports())
    if (entry.port && release) release(entry.port);
  Imports().clear();
  host::ForgetFootageSpecs();
}

}  // namespace tessary

QXErr D_YMp_GetFootageRecord(QXGP_FootageH footage, D_YMp_FootageRecord* record) {
  QXErr error = QX_ERR_NONE;
  const Item* item = ArtworkItem(footage, &error);
  if (item == nullptr) return error;
  if (record == nullptr) return QX_ERR_PARAMETER;
  KEL_SeqSpecOpaque* spec = tessary::host::OwnFootageSpec(item);
  record->spec = spec;
  record->display_list = spec->sequence ? nullptr : Imported(item->files.at(0), item->height, item->name).port;
  // The page: left, bottom, right, top.
  record->bounds[0] = record->bounds[1] = 0;
  record->bounds[2] = Fixed(item->width);
  record->bounds[3] = Fixed(item->height);
  record->layer_count = BigEndian(static_cast<uint32_t>(item->artwork_layers));
  record->flags = item->artwork_merged ? 1 : 0;
  record->changed = spec->sequence && spec->changed ? 1 : 0;
  return QX_ERR_NONE;
}

QXErr D_YMp_IsMissing(QXGP_FootageH footage, uint8_t* missing) {
  QXErr error = QX_ERR_NONE;
  const Item* item = ArtworkItem(footage, &error);
  if (item == nullptr) return error;
  if (missing == nullptr) return QX_ERR_PARAMETER;
  if (item->artwork_sequence) return KEL_IsMissingSilent(tessary::host::OwnFootageSpec(item), missing);
  *missing = Imported(item->files.at(0), item->height, item->name).port == nullptr ? 1 : 0;
  return QX_ERR_NONE;
}

QXErr D_YMp_GetVisIndex(QXGP_FootageH footage, int32_t* index) {
  QXErr error = QX_ERR_NONE;
  const Item* item = ArtworkItem(footage, &error);
  if (item == nullptr) return error;
  if (index == nullptr) return QX_ERR_PARAMETER;
  *index = item->artwork_layer;
  return QX_ERR_NONE;
}

QXErr D_YMp_ReloadPurged(KEL_SeqSpecH spec) {
  QXErr error = QX_ERR_NONE;
  const KEL_SeqSpecOpaque* s = OneFileSpec(spec, &error);
  if (s == nullptr) return error;
  Imported(s->files[0], s->page_height, s->name);
  return QX_ERR_NONE;
}

QXErr D_YMp_GetDisplayList(KEL_SeqSpecH spec, MIVContainerHandle* list) {
  if (list) *list = nullptr;
  QXErr error = QX_ERR_NONE;
  const KEL_SeqSpecOpaque* s = OneFileSpec(spec, &error);
  if (s == nullptr) return error;
  if (list == nullptr) return QX_ERR_PARAMETER;
  *list = Imported(s->files[0], s->page_height, s->name).port;
  return QX_ERR_NONE;
}
