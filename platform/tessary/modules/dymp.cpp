// Module D_YMp: artwork footage read into the graphics engine once per item and kept until the
// project is closed (ForgetArtworkImports).
#include <map>
#include <string>

#include "platform/broker/miv_broker.h"
#include "platform/broker/miv_core_procs.h"
#include "platform/tessary/artwork/artwork.h"
#include "platform/tessary/artwork/artwork_import.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_dymp.h"

namespace {

using tessary::model::Item;

struct Import {
  MIVContainerHandle port = nullptr;  // one reference held
  bool tried = false;
};

std::map<const Item*, Import>& Imports() {
  static auto* imports = new std::map<const Item*, Import>();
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

Import& Imported(const Item* item) {
  Import& entry = Imports()[item];
  if (entry.tried) return entry;
  entry.tried = true;
  std::string error;
  try {
    if (item->files.empty()) throw std::runtime_error("the artwork has no file");
    const tessary::artwork::Artwork art = tessary::artwork::ReadArtwork(item->files[0]);
    entry.port = tessary::artwork::ImportArtwork(art, &error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (entry.port == nullptr)
    tessary::host::ShowMessage("The artwork \"" + item->name + "\" cannot be read: " + error);
  return entry;
}

}  // namespace

namespace tessary {

void ForgetArtworkImports() {
  auto release = reinterpret_cast<MIVContainerReleaseProc>(
      MIVBrokerGetProc("MIVContainerInterface", "Release", "MIVReleaseContainerProc"));
  for (auto& [item, entry] : Imports())
    if (entry.port && release) release(entry.port);
  Imports().clear();
}

}  // namespace tessary

QXErr D_YMp_GetFootageRecord(QXGP_FootageH footage, D_YMp_FootageRecord* record) {
  QXErr error = QX_ERR_NONE;
  const Item* item = ArtworkItem(footage, &error);
  if (item == nullptr) return error;
  if (record == nullptr) return QX_ERR_PARAMETER;
  record->display_list = Imported(item).port;
  record->bounds[0] = record->bounds[1] = 0;
  record->bounds[2] = Fixed(item->width);
  record->bounds[3] = Fixed(item->height);
  record->layer_count = BigEndian(static_cast<uint32_t>(item->artwork_layers));
  record->flags = item->artwork_merged ? 1 : 0;
  return QX_ERR_NONE;
}

QXErr D_YMp_IsMissing(QXGP_FootageH footage, uint8_t* missing) {
  QXErr error = QX_ERR_NONE;
  const Item* item = ArtworkItem(footage, &error);
  if (item == nullptr) return error;
  if (missing == nullptr) return QX_ERR_PARAMETER;
  *missing = Imported(item).port == nullptr ? 1 : 0;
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

QXErr D_YMp_ReloadPurged(QXGP_FootageH footage) {
  QXErr error = QX_ERR_NONE;
  const Item* item = ArtworkItem(footage, &error);
  if (item == nullptr) return error;
  Imported(item);
  return QX_ERR_NONE;
}
