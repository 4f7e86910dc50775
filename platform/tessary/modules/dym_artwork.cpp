// The Drafton module: artwork footage records, recordings and layer selection, from the project
// model's artwork items and the registered importer.
#include <filesystem>

#include "platform/tessary/host/artwork_importer.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/mod_dym.h"

namespace tessary::host {
namespace {

ArtworkImporter gImporter = nullptr;

const model::Item* Artwork(QXGP_FootageH footage) {
  const model::Item* item = S().items.Find(footage);
  return item && item->kind == model::Item::Kind::kArtwork ? item : nullptr;
}

int32_t BigEndian(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

}  // namespace

void SetArtworkImporter(ArtworkImporter importer) { gImporter = importer; }

}  // namespace tessary::host

using tessary::host::Artwork;
using tessary::host::BigEndian;

QX_API QXErr D_YMp_GetArtworkRecord(QXGP_FootageH footage, D_YMp_ArtworkRecord* record) {
  const tessary::model::Item* item = Artwork(footage);
  if (!record) return QX_ERR_PARAMETER;
  if (!item) return QX_ERR_STRUCT;
  *record = {};
  // The artwork's page: its width and height in its own units, origin at the bottom left.
  const int32_t bounds[4] = {0, 0, item->width, item->height};
  for (int i = 0; i < 4; ++i) record->bounds[i] = BigEndian(bounds[i] * 65536);
  record->layer_count = BigEndian(item->artwork_layers);
  record->whole = item->artwork_layer < 0 ? 1 : 0;
  record->changed = 0;  // a file is read once per export: it does not change while it runs
  return QX_ERR_NONE;
}

QX_API QXErr D_YMp_GetDisplayList(QXGP_FootageH footage, MIVContainerHandle* port) {
  const tessary::model::Item* item = Artwork(footage);
  if (!port) return QX_ERR_PARAMETER;
  *port = nullptr;
  if (!item) return QX_ERR_STRUCT;
  if (!tessary::host::gImporter || item->files.empty()) return QX_ERR_NOT_FOUND;
  return tessary::host::gImporter(item->files[0], port);
}

QX_API QXErr D_YMp_GetLayerSelection(QXGP_FootageH footage, int32_t* selection) {
  const tessary::model::Item* item = Artwork(footage);
  if (!selection) return QX_ERR_PARAMETER;
  if (!item) return QX_ERR_STRUCT;
  *selection = item->artwork_layer;
  return QX_ERR_NONE;
}

QX_API QXErr D_YMp_GetVisIndex(QXGP_FootageH footage, int32_t* index) {
  const tessary::model::Item* item = Artwork(footage);
  if (!index) return QX_ERR_PARAMETER;
  if (!item) return QX_ERR_STRUCT;
  *index = item->artwork_layer;
  return QX_ERR_NONE;
}

QX_API uint8_t KEL_IsMissingSilent(QXGP_FootageH footage) {
  const tessary::model::Item* item = tessary::host::S().items.Find(footage);
  if (!item || item->files.empty()) return 0;
  std::error_code error;
  return std::filesystem::exists(item->files[0], error) ? 0 : 1;
}
