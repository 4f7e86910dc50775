// The Proj, Item, Comp and Footage suites, answered from the open project.
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/suites/suite_tables.h"

namespace tessary::suites {
namespace {

using host::FindComp;
using host::FindItem;
using host::S;

// The project handle is the project object itself; there is at most one open project.
const model::Project* FindProject(QXGP_ProjectH proj) {
  // Only addresses are compared, so a handle to a closed project is not dereferenced here. With no
  // project open even a null handle is refused, because p is tested first.
  const model::Project* p = S().project.get();
  return p && static_cast<const void*>(p) == static_cast<const void*>(proj) ? p : nullptr;
}

QXErr GetNumProjects(int32_t* num) {
  if (!num) return QX_ERR_PARAMETER;
  *num = S().project ? 1 : 0;
  return QX_ERR_NONE;
}

QXErr GetProjectByIndex(int32_t index, QXGP_ProjectH* proj) {
  // Index 0 is the only valid one, matching the 0 or 1 that GetNumProjects reports.
  if (!proj || index != 0 || !S().project) return QX_ERR_PARAMETER;
  *proj = reinterpret_cast<QXGP_ProjectH>(S().project.get());
  return QX_ERR_NONE;
}

QXErr GetProjectName(QXGP_ProjectH proj, char name[QXGP_MAX_PROJ_NAME_SIZE]) {
  const model::Project* p = FindProject(proj);
  if (!p || !name) return QX_ERR_PARAMETER;
  host::CopyName(p->name, name, QXGP_MAX_PROJ_NAME_SIZE);
  return QX_ERR_NONE;
}

// An empty project is a success with a null item, so callers must check the item as well as the
// error code. The first item is simply the front of the project's own list.
QXErr GetFirstProjItem(QXGP_ProjectH proj, QXGP_ItemH* item) {
  const model::Project* p = FindProject(proj);
  if (!p || !item) return QX_ERR_PARAMETER;
  *item = p->items.empty() ? nullptr : host::ItemHandle(p->items.front().get());
  return QX_ERR_NONE;
}

QXErr GetActiveItem(QXGP_ItemH* item) {
  if (!item) return QX_ERR_PARAMETER;
  *item = host::ItemHandle(S().active);
  return QX_ERR_NONE;
}

// There are just two answers here: a composition is COMP and everything else, solids included, is
// FOOTAGE. A caller finds out whether footage is a solid by calling GetItemSolidColor and looking
// for QX_ERR_STRUCT.
QXErr GetItemType(QXGP_ItemH item, int32_t* type) {
  const model::Item* i = FindItem(item);
  if (!i || !type) return QX_ERR_PARAMETER;
  *type = i->kind == model::Item::Kind::kComposition ? QXGP_ItemType_COMP : QXGP_ItemType_FOOTAGE;
  return QX_ERR_NONE;
}

QXErr GetItemName(QXGP_ItemH item, char name[QXGP_MAX_ITEM_NAME_SIZE]) {
  const model::Item* i = FindItem(item);
  if (!i || !name) return QX_ERR_PARAMETER;
  host::CopyName(i->name, name, QXGP_MAX_ITEM_NAME_SIZE);
  return QX_ERR_NONE;
}

QXErr GetItemDimensions(QXGP_ItemH item, int32_t* width, int32_t* height) {
  const model::Item* i = FindItem(item);
  if (!i || !width || !height) return QX_ERR_PARAMETER;
  *width = i->width;
  *height = i->height;
  return QX_ERR_NONE;
}

// The first component is a fixed 1.0, followed by the item's red, green and blue: a solid of 0.2,
// 0.4, 0.6 gives {1.0, 0.2, 0.4, 0.6}.
QXErr GetItemSolidColor(QXGP_ItemH item, QXGP_ColorVal* color) {
  const model::Item* i = FindItem(item);
  if (!i || !color) return QX_ERR_PARAMETER;
  // The item is valid but of the wrong kind, which is kept distinct from a bad handle or null
  // pointer.
  if (i->kind != model::Item::Kind::kSolid) return QX_ERR_STRUCT;
  *color = {1.0, i->color.red, i->color.green, i->color.blue};
  return QX_ERR_NONE;
}

// An item without a composition is not rejected here: its null comp pointer goes through
// CompHandle and the call still returns QX_ERR_NONE. GetItemFromComp is the way back.
QXErr GetCompFromItem(QXGP_ItemH item, QXGP_CompH* comp) {
  const model::Item* i = FindItem(item);
  if (!i || !comp) return QX_ERR_PARAMETER;
  *comp = host::CompHandle(i->comp.get());
  return QX_ERR_NONE;
}

// Uses the composition's back pointer to its item, so no search through the project is needed.
QXErr GetItemFromComp(QXGP_CompH comp, QXGP_ItemH* item) {
  const model::Composition* c = FindComp(comp);
  if (!c || !item) return QX_ERR_PARAMETER;
  *item = host::ItemHandle(c->item);
  return QX_ERR_NONE;
}

// Laid out like GetItemSolidColor, with a constant 1.0 ahead of red, green and blue.
QXErr GetCompBGColor(QXGP_CompH comp, QXGP_ColorVal* color) {
  const model::Composition* c = FindComp(comp);
  if (!c || !color) return QX_ERR_PARAMETER;
  *color = {1.0, c->background.red, c->background.green, c->background.blue};
  return QX_ERR_NONE;
}

QXErr GetCompFlags(QXGP_CompH comp, int32_t* flags) {
  const model::Composition* c = FindComp(comp);
  if (!c || !flags) return QX_ERR_PARAMETER;
  *flags = c->flags;
  return QX_ERR_NONE;
}

QXErr GetCompFramerate(QXGP_CompH comp, double* fps) {
  const model::Composition* c = FindComp(comp);
  if (!c || !fps) return QX_ERR_PARAMETER;
  *fps = c->frame_rate;
  return QX_ERR_NONE;
}

QXErr GetCompWorkAreaStart(QXGP_CompH comp, Z_Time* start) {
  const model::Composition* c = FindComp(comp);
  if (!c || !start) return QX_ERR_PARAMETER;
  *start = c->work_start;
  return QX_ERR_NONE;
}

// The work area is stored as a start and a length, so its end is the start from
// GetCompWorkAreaStart plus this duration.
QXErr GetCompWorkAreaDuration(QXGP_CompH comp, Z_Time* duration) {
  const model::Composition* c = FindComp(comp);
  if (!c || !duration) return QX_ERR_PARAMETER;
  *duration = c->work_duration;
  return QX_ERR_NONE;
}

// The footage of an item is the item itself: this host keeps no proxies.
QXErr GetMainFootageFromItem(QXGP_ItemH item, QXGP_FootageH* footage) {
  const model::Item* i = FindItem(item);
  if (!i || !footage) return QX_ERR_PARAMETER;
  // An item that holds a composition has no footage of its own. The const_cast after this check is
  // needed because the handle type is not const; GetFootageFileType only reads through it.
  if (i->comp) return QX_ERR_STRUCT;
  *footage = reinterpret_cast<QXGP_FootageH>(const_cast<model::Item*>(i));
  return QX_ERR_NONE;
}

QXErr GetFootageFileType(QXGP_FootageH footage, uint32_t* file_type) {
  // A footage handle is the item's address, so it is looked up among the live items. The comp test
  // is repeated because that lookup alone does not rule out a composition's item.
  const model::Item* i = S().items.Find(footage);
  if (!i || i->comp || !file_type) return QX_ERR_PARAMETER;
  *file_type = i->file_type();
  return QX_ERR_NONE;
}

}  // namespace

const QXGP_ProjSuite2* ProjSuite() {
  static const QXGP_ProjSuite2 suite = [] {
    // The filler has to run before the assignments, since it writes every slot. A slot not named
    // below keeps answering through Unsupported.
    auto s = FilledWithUnsupported<QXGP_ProjSuite2>();
    s.GetNumProjects = &GetNumProjects;
    s.GetProjectByIndex = &GetProjectByIndex;
    s.GetProjectName = &GetProjectName;
    return s;
  }();
  return &suite;
}

const QXGP_ItemSuite3* ItemSuite() {
  // The lambda runs once, on the first call; later calls return the same table, so its address
  // stays valid for as long as the program runs.
  static const QXGP_ItemSuite3 suite = [] {
    auto s = FilledWithUnsupported<QXGP_ItemSuite3>();
    s.GetFirstProjItem = &GetFirstProjItem;
    s.GetActiveItem = &GetActiveItem;
    s.GetItemType = &GetItemType;
    s.GetItemName = &GetItemName;
    s.GetItemDimensions = &GetItemDimensions;
    s.GetItemSolidColor = &GetItemSolidColor;
    return s;
  }();
  return &suite;
}

const QXGP_CompSuite4* CompSuite() {
  static const QXGP_CompSuite4 suite = [] {
    // Slots are set by name, so their order here need not follow the suite's declaration, and a
    // new function only needs its own line after the filler.
    auto s = FilledWithUnsupported<QXGP_CompSuite4>();
    s.GetCompFromItem = &GetCompFromItem;
    s.GetItemFromComp = &GetItemFromComp;
    s.GetCompBGColor = &GetCompBGColor;
    s.GetCompFlags = &GetCompFlags;
    s.GetCompFramerate = &GetCompFramerate;
    s.GetCompWorkAreaStart = &GetCompWorkAreaStart;
    s.GetCompWorkAreaDuration = &GetCompWorkAreaDuration;
    return s;
  }();
  return &suite;
}

const QXGP_FootageSuite3* FootageSuite() {
  static const QXGP_FootageSuite3 suite = [] {
    // GetMainFootageFromItem produces the handles that GetFootageFileType accepts, so the two must
    // keep agreeing on what a footage handle points to.
    auto s = FilledWithUnsupported<QXGP_FootageSuite3>();
    s.GetMainFootageFromItem = &GetMainFootageFromItem;
    s.GetFootageFileType = &GetFootageFileType;
    return s;
  }();
  return &suite;
}

}  // namespace tessary::suites
