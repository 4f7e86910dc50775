// The suites: acquisition by name and version, switching off, the log, and answers from the
// project model.
#include <gtest/gtest.h>

#include "platform/tessary/fx_export_protocol.h"

#include "platform/tessary/fx_suites.h"
#include "platform/tessary/host/host_state.h"
#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_hv.h"
#include "platform/tessary/mod_nvx.h"
#include "platform/tessary/mod_orb.h"
#include "platform/tessary/model/loader.h"

namespace tessary {
namespace {

// Acquires a suite and hands back its function table as Suite. The cast is unchecked, so the
// template argument must be the struct that belongs to this name and version. A successful call
// adds one hold that must be released: the ProjectSuites fixture does so in TearDown, while plain
// tests do it themselves.
template <class Suite>
const Suite* Get(const char* name, int32_t version) {
  const void* s = nullptr;
  // ASSERT cannot be used in a function that returns a value, so a refused acquisition is only
  // recorded and the test runs on with whatever s holds.
  EXPECT_EQ(BasicSuite()->AcquireSuite(name, version, &s), 0) << name;
  return static_cast<const Suite*>(s);
}

TEST(BasicSuite, EverySuiteOfTheExporterIsThereByNameAndVersion) {
  const std::pair<const char*, int32_t> suites[] = {
      {"QXGP Proj Suite", 2},       {"QXGP Item Suite", 3},           {"QXGP Comp Suite", 4},
      {"QXGP Layer Suite", 5},      {"QXGP Footage Suite", 3},        {"QXGP Effect Suite", 1},
      {"QXGP Stream Suite", 7},     {"QXGP Keyframe Suite", 1},       {"QXGP Layer Mask Suite", 2},
      {"QXGP Mask Outline Suite", 2}, {"QXGP Canvas Suite", 9},       {"QXGP Camera Suite", 1},
      {"QXGP QueryXform Suite", 1}, {"QXGP Light Suite", 1},          {"QXGP Composite Suite", 2},
      {"QXGP Utility Suite", 3},    {"QXGP Memory Suite", 1},         {"QXGP Persistent Data Suite", 1},
      {"QXGP Text Layer Suite", 1}, {"EF Path Data Suite", 1},        {"QXGP Command Suite", 1},
      {"QXGP Register Suite", 1},   {"QXFX Text MIV Suite", 1},       {"EF QX Adv App Suite", 1},
      {"EF Param Utils Suite", 1}};
  // The log outlives a single test, so it is emptied first; the count at the end then covers the
  // calls made here alone.
  ClearSuiteLog();
  for (const auto& [name, version] : suites) {
    const void* s = nullptr;
    EXPECT_EQ(BasicSuite()->AcquireSuite(name, version, &s), 0) << name;
    EXPECT_NE(s, nullptr) << name;
  }
  // Holds are kept per name and version, and the 25 pairs all differ, so 25 entries are expected.
  // This also relies on earlier tests having left nothing held.
  EXPECT_EQ(HeldSuites().size(), std::size(suites));
  for (const auto& [name, version] : suites) EXPECT_EQ(BasicSuite()->ReleaseSuite(name, version), 0);
  EXPECT_TRUE(HeldSuites().empty());
  // Acquisitions and releases are both logged: 25 + 25 = 50 entries.
  EXPECT_EQ(SuiteLog().size(), 2 * std::size(suites));
}

TEST(BasicSuite, WrongVersionsSwitchedOffSuitesAndUnbalancedReleasesAreRefusedAndLogged) {
  ClearSuiteLog();
  // Starts as a non-null dummy, so the null check below proves that a refused acquisition clears
  // the output.
  const void* s = reinterpret_cast<const void*>(1);
  // Versions must match exactly: the stream suite exists at 7, and asking for 6 does not fall back
  // to it.
  EXPECT_EQ(BasicSuite()->AcquireSuite("QXGP Stream Suite", 6, &s), QX_ERR_MISSING_SUITE);
  EXPECT_EQ(s, nullptr);
  SetSuiteEnabled("QXGP Text Layer Suite", 1, false);
  EXPECT_EQ(BasicSuite()->AcquireSuite("QXGP Text Layer Suite", 1, &s), QX_ERR_MISSING_SUITE);
  EnableAllSuites();
  EXPECT_EQ(BasicSuite()->AcquireSuite("QXGP Text Layer Suite", 1, &s), 0);
  EXPECT_EQ(BasicSuite()->ReleaseSuite("QXGP Text Layer Suite", 2), QX_ERR_PARAMETER);  // not held at version 2
  EXPECT_EQ(BasicSuite()->ReleaseSuite("QXGP Text Layer Suite", 1), 0);
  EXPECT_EQ(BasicSuite()->ReleaseSuite("QXGP Text Layer Suite", 1), QX_ERR_PARAMETER);  // released twice
  // Refused calls are logged too. In order: [0] stream suite at version 6, refused; [1] text suite
  // while switched off, refused; [2] text suite acquired; [3] release at version 2, refused; [4]
  // released; [5] second release, refused.
  ASSERT_EQ(SuiteLog().size(), 6u);
  EXPECT_TRUE(SuiteLog()[0].acquire);
  EXPECT_EQ(SuiteLog()[0].result, QX_ERR_MISSING_SUITE);
  EXPECT_FALSE(SuiteLog()[3].acquire);
  EXPECT_EQ(SuiteLog()[3].version, 2);
  // Slots this host does not offer answer, rather than crash.
  const auto* items = Get<QXGP_ItemSuite3>(QXGP_ITEM_SUITE, 3);
  EXPECT_EQ(items->reserved2(), QX_ERR_UNSUPPORTED);
  BasicSuite()->ReleaseSuite(QXGP_ITEM_SUITE, 3);
}

// The tests rely on positions and numbers in this text. The composition is items[1], "Moving" is
// layer 0 and the text layer is layer 1. "Moving" starts at 1 s, so its layer time is composition
// time minus one second: its marker at 0.5 lies at 1.5 in the composition. Changing a value here
// changes the results worked out from it below.
const char kProject[] = R"({
  "project": "Suites",
  "items": [
    {"id": "s", "type": "solid", "name": "Teal", "width": 40, "height": 20, "color": [0, 0.5, 0.5]},
    {"id": "c", "type": "composition", "name": "Comp", "width": 320, "height": 240, "frame_rate": 10,
     "duration": 2, "work_area": {"start": 0.5, "duration": 1}, "background": [0.25, 0.5, 0.75],
     "layers": [
       {"name": "Moving", "source": "s", "start": 1, "in": 1, "out": 2,
        "transform": {"anchor": [20, 10], "scale": [200, 100], "rotation": 90,
                      "position": {"keys": [{"time": 0, "value": [100, 100]}, {"time": 1, "value": [200, 100], "interpolation": "hold"},
                                            {"time": 2, "value": [300, 100]}]},
                      "opacity": {"keys": [{"time": 0, "value": 100}, {"time": 1, "value": 50}]}},
        "masks": [{"name": "Tri", "mode": "subtract", "path": {"vertices": [[0, 0], {"x": 10, "y": 0, "in": [-1, 0], "out": [1, 0]}, [5, 8]]},
                   "feather": [1, 2]}],
        "effects": [{"match_name": "KRVN AudWave", "name": "Audio Waveform"}],
        "markers": [{"time": 0.5, "comment": "a"}, {"time": 0.7, "comment": "b"}]},
       {"type": "text", "text": "Label", "3d": true}
     ]}
  ]
})";

// Gives a test the project above with its composition active and the common suites acquired, then
// checks that the test gave back the references it took.
class ProjectSuites : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProject(model::LoadProjectText(kProject, "suites.json"));
    SetActiveItem(GetProject()->items[1].get());
    items = Get<QXGP_ItemSuite3>(QXGP_ITEM_SUITE, 3);
    comps = Get<QXGP_CompSuite4>(QXGP_COMP_SUITE, 4);
    layers = Get<QXGP_LayerSuite5>(QXGP_LAYER_SUITE, 5);
    streams = Get<QXGP_StreamSuite7>(QXGP_STREAM_SUITE, 7);
    masks = Get<QXGP_LayerMaskSuite2>(QXGP_LAYER_MASK_SUITE, 2);
    outlines = Get<QXGP_MaskOutlineSuite2>(QXGP_MASK_OUTLINE_SUITE, 2);
    effects = Get<QXGP_EffectSuite1>(QXGP_EFFECT_SUITE, 1);
    keys = Get<QXGP_KeyframeSuite1>(QXGP_KEYFRAME_SUITE, 1);
    // Taken last, so that whatever loading and acquiring left alive is part of the baseline and
    // only the test's own objects can show up as a difference.
    before = CurrentLiveCounts();
  }
  void TearDown() override {
    // Compared before the suites are released and the project is dropped, because the baseline was
    // taken with both in place.
    EXPECT_EQ(CurrentLiveCounts(), before);  // every reference given back
    // v is the number of holds on one name and version, so a suite acquired twice is released
    // twice. This also returns suites that a test acquires on its own, such as the footage suite
    // in ItemsAndCompositions.
    for (auto [n, v] : HeldSuites())
      for (int i = 0; i < v; ++i) BasicSuite()->ReleaseSuite(n.first.c_str(), n.second);
    SetProject(nullptr);
  }

  // Goes from the active item to its composition and on to the layer at a zero-based index, so it
  // works only while a composition is the active item. The tests never dispose the layer handle,
  // and the live counts are still expected to balance.
  QXGP_LayerH Layer(int index) {
    QXGP_ItemH item;
    QXGP_CompH comp;
    QXGP_LayerH layer;
    items->GetActiveItem(&item);
    comps->GetCompFromItem(item, &comp);
    EXPECT_EQ(layers->GetCompLayerByIndex(comp, index, &layer), 0);
    return layer;
  }

  const QXGP_ItemSuite3* items;
  const QXGP_CompSuite4* comps;
  const QXGP_LayerSuite5* layers;
  const QXGP_StreamSuite7* streams;
  const QXGP_LayerMaskSuite2* masks;
  const QXGP_MaskOutlineSuite2* outlines;
  const QXGP_EffectSuite1* effects;
  const QXGP_KeyframeSuite1* keys;
  LiveCounts before;
};

TEST_F(ProjectSuites, ItemsAndCompositions) {
  QXGP_ItemH item;
  ASSERT_EQ(items->GetActiveItem(&item), 0);
  int32_t type, w, h;
  items->GetItemType(item, &type);
  EXPECT_EQ(type, QXGP_ItemType_COMP);
  items->GetItemDimensions(item, &w, &h);
  // Checks both sizes in one comparison: 320 * 1000 + 240 = 320240.
  EXPECT_EQ(w * 1000 + h, 320240);
  QXGP_CompH comp;
  comps->GetCompFromItem(item, &comp);
  QXGP_ColorVal bg;
  comps->GetCompBGColor(comp, &bg);
  EXPECT_EQ(bg.blue, 0.75);
  Z_Time start;
  comps->GetCompWorkAreaStart(comp, &start);
  // The work area starts at 0.5 s, whatever scale the host picks: 1/2 gives 1 * 10 / 2 = 5.
  // Multiplying first keeps the integer division from dropping the half.
  EXPECT_EQ(start.value * 10 / static_cast<int32_t>(start.scale), 5);
  QXGP_ItemH source;
  layers->GetLayerSourceItem(Layer(0), &source);
  QXGP_ColorVal color;
  ASSERT_EQ(items->GetItemSolidColor(source, &color), 0);
  EXPECT_EQ(color.green, 0.5);
  // A valid item of the wrong kind, here the composition, answers QX_ERR_STRUCT; a pointer that is
  // no item at all answers QX_ERR_PARAMETER below.
  EXPECT_EQ(items->GetItemSolidColor(item, &color), QX_ERR_STRUCT);
  int local;
  EXPECT_EQ(items->GetItemType(reinterpret_cast<QXGP_ItemH>(&local), &type), QX_ERR_PARAMETER);  // not an item of the project
  const auto* footage_suite = Get<QXGP_FootageSuite3>(QXGP_FOOTAGE_SUITE, 3);
  QXGP_FootageH footage;
  ASSERT_EQ(footage_suite->GetMainFootageFromItem(source, &footage), 0);
  uint32_t file_type;
  footage_suite->GetFootageFileType(footage, &file_type);
  EXPECT_EQ(file_type, QXGP_FileType_SOLID);
}

TEST_F(ProjectSuites, LayersTimesAndTransforms) {
  const QXGP_LayerH moving = Layer(0), text = Layer(1);
  char name[QXGP_MAX_LAYER_NAME_SIZE], source[QXGP_MAX_LAYER_NAME_SIZE];
  // The text layer has no "name" in the project, so its own name is empty and its text is answered
  // as the source name.
  layers->GetLayerName(text, name, source);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(source, "Label");
  uint8_t is_2d;
  layers->IsLayer2D(text, &is_2d);
  EXPECT_EQ(is_2d, 0);
  int32_t flags;
  layers->GetLayerFlags(moving, &flags);
  // Compares the whole value instead of testing single bits, so an unexpected extra flag fails as
  // well.
  EXPECT_EQ(flags, QXGP_LayerFlag_VIDEO_ACTIVE | QXGP_LayerFlag_AUDIO_ACTIVE | QXGP_LayerFlag_EFFECTS_ACTIVE);
  // 1.5 s in the composition, which is 0.5 s in the layer; the transform and opacity checks below
  // reuse it.
  const Z_Time comp_time{3, 2};
  Z_Time layer_time;
  layers->ConvertCompToLayerTime(moving, &comp_time, &layer_time);
  EXPECT_EQ(layer_time.value * 2, static_cast<int32_t>(layer_time.scale));  // 1.5 - 1 = 0.5
  uint8_t active;
  // 0.5 s, before the layer's in point at 1 s.
  const Z_Time before_in{1, 2};
  ORB_LayerActive(moving, &before_in, 0, &active, nullptr, nullptr);
  EXPECT_EQ(active, 0);
  ORB_LayerActive(moving, &comp_time, 0, &active, nullptr, nullptr);
  EXPECT_EQ(active, 1);

  // At layer time 0.5: position half way, (150, 100); anchor (20, 10) scaled by (2, 1) is
  // (40, 10), turned 90 degrees clockwise to (-10, 40), so the layer's (0, 0) lands at (160, 60).
  QXGP_Matrix4 m;
  // Points are row vectors: rows 0 and 1 hold the images of the x and y axes, row 3 the
  // translation. As a check, the anchor (20, 10) must land on the position: x = 10 * -1 + 160 =
  // 150 and y = 20 * 2 + 60 = 100.
  ASSERT_EQ(layers->GetLayerToWorldXform(moving, &comp_time, &m), 0);
  EXPECT_NEAR(m.mat[3][0], 160, 1e-9);
  EXPECT_NEAR(m.mat[3][1], 60, 1e-9);
  EXPECT_NEAR(m.mat[0][1], 2, 1e-9);   // x goes down the screen, doubled
  EXPECT_NEAR(m.mat[1][0], -1, 1e-9);  // y goes to the left
  // 2.5 s is past the layer's out point at 2 s, yet the transform is still answered. Only the
  // position differs from before: 200 + 10 = 210.
  const Z_Time held{5, 2};             // layer time 1.5: the hold key keeps (200, 100)
  layers->GetLayerToWorldXform(moving, &held, &m);
  EXPECT_NEAR(m.mat[3][0], 210, 1e-9);

  QXGP_StreamRefH opacity;
  ASSERT_EQ(streams->GetNewLayerStream(1, moving, QXGP_LayerStream_OPACITY, &opacity), 0);
  QXGP_StreamValue value;
  // The time is given in composition time, so the host takes off the layer's start: 1.5 becomes
  // 0.5, half way between the keys 100 and 50, which gives 75.
  ASSERT_EQ(streams->GetNewStreamValue(1, opacity, QXGP_LTimeMode_CompTime, &comp_time, 0, &value), 0);
  EXPECT_EQ(value.val.one_d, 75);
  // Values and streams are separate references, so each needs its own dispose call for the balance
  // in TearDown.
  streams->DisposeStreamValue(&value);
  int32_t n;
  keys->GetStreamNumKFs(opacity, &n);
  EXPECT_EQ(n, 2);
  streams->DisposeStream(opacity);
  QXGP_StreamRefH markers;
  streams->GetNewLayerStream(1, moving, QXGP_LayerStream_MARKER, &markers);
  // Markers are counted as keyframes of the marker stream, one for each of the two markers.
  keys->GetStreamNumKFs(markers, &n);
  EXPECT_EQ(n, 2);
  streams->DisposeStream(markers);
}

TEST_F(ProjectSuites, MasksAndTheirOutlines) {
  const QXGP_LayerH moving = Layer(0);
  int32_t n;
  masks->GetLayerNumMasks(moving, &n);
  ASSERT_EQ(n, 1);
  QXGP_MaskRefH mask;
  ASSERT_EQ(masks->GetLayerMaskByIndex(moving, 0, &mask), 0);
  int32_t mode;
  masks->GetMaskMode(mask, &mode);
  EXPECT_EQ(mode, QXGP_MaskMode_SUBTRACT);
  char name[QXGP_MAX_MASK_NAME_SIZE];
  masks->GetMaskName(mask, name);
  EXPECT_STREQ(name, "Tri");
  QXGP_StreamRefH outline_stream, feather_stream;
  ASSERT_EQ(streams->GetNewMaskStream(1, mask, QXGP_MaskStream_OUTLINE, &outline_stream), 0);
  const Z_Time t{0, 1};
  QXGP_StreamValue outline;
  ASSERT_EQ(streams->GetNewStreamValue(1, outline_stream, QXGP_LTimeMode_LayerTime, &t, 0, &outline), 0);
  uint8_t open;
  outlines->IsMaskOutlineOpen(outline.val.mask, &open);
  EXPECT_EQ(open, 0);
  outlines->GetMaskOutlineNumSegments(outline.val.mask, &n);
  // A closed path has as many segments as vertices, since the last one leads back to the first:
  // three for the triangle.
  EXPECT_EQ(n, 3);
  QXGP_MaskVertex v;
  outlines->GetMaskOutlineVertexInfo(outline.val.mask, 1, &v);
  // Tangents are offsets from their vertex, not positions: the vertex at x = 10 answers -1, not 9.
  EXPECT_EQ(v.tan_in_x, -1);
  EXPECT_EQ(v.tan_out_x, 1);
  // Index n answers the first vertex again, which closes the outline; n + 1 is out of range.
  outlines->GetMaskOutlineVertexInfo(outline.val.mask, 3, &v);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(outlines->GetMaskOutlineVertexInfo(outline.val.mask, 4, &v), QX_ERR_PARAMETER);
  streams->DisposeStreamValue(&outline);
  streams->GetNewMaskStream(1, mask, QXGP_MaskStream_FEATHER, &feather_stream);
  QXGP_StreamValue feather;
  streams->GetNewStreamValue(1, feather_stream, QXGP_LTimeMode_LayerTime, &t, 0, &feather);
  EXPECT_EQ(feather.val.two_d[1], 2);
  streams->DisposeStreamValue(&feather);
  streams->DisposeStream(feather_stream);
  streams->DisposeStream(outline_stream);
  EXPECT_EQ(streams->DisposeStream(outline_stream), QX_ERR_PARAMETER);  // a second time: refused
  masks->DisposeMask(mask);
}

TEST_F(ProjectSuites, EffectsAnswerTheirNamesAndTheExportProtocolHandshake) {
  const QXGP_LayerH moving = Layer(0);
  QXGP_EffectRefH effect;
  ASSERT_EQ(effects->GetLayerEffectByIndex(1, moving, 0, &effect), 0);
  // The names are asked for by the key of the installed effect, not by the reference to the effect
  // on the layer, so the key has to be fetched first.
  QXGP_InstalledEffectKey key;
  effects->GetInstalledKeyFromLayerEffect(effect, &key);
  char match[QXGP_MAX_EFFECT_MATCH_NAME_SIZE], shown[QXGP_MAX_EFFECT_NAME_SIZE];
  effects->GetEffectMatchName(key, match);
  effects->GetEffectName(key, shown);
  EXPECT_STREQ(match, "KRVN AudWave");
  EXPECT_STREQ(shown, "Audio Waveform");
  // One record carries the command in and the answer out, so the test passes its address and reads
  // the answer from the same object.
  EffectDrawCommand record{kEffectDrawHandshake, nullptr, nullptr, 0};
  const Z_Time t{0, 100};
  EXPECT_EQ(effects->EffectCallGeneric(1, effect, &t, &record), 0);
  EXPECT_EQ(record.answer, 1);
  record.command = 7;  // not a command of the waveform effect
  EXPECT_EQ(effects->EffectCallGeneric(1, effect, &t, &record), QX_ERR_PARAMETER);
  effects->DisposeEffect(effect);
}

TEST_F(ProjectSuites, MarkersThroughTheHostsMarkerStream) {
  const int32_t id = NVX_StreamID(ORB_StreamName_MARKER);
  NVX_StreamPath path;
  ASSERT_EQ(NVX_StreamIDPath(1, &id, &path), 0);
  NVX_Stream stream;
  ASSERT_EQ(ORB_GetStream(Layer(0), path, &stream), 0);
  ASSERT_EQ(NVX_NumKeys(stream), 2);
  Z_Time t, comp_time;
  // Key times are in layer time. Index 1 is the marker at 0.7 s, so composition time is 1.7 s;
  // comparing value * 10 with 17 * scale avoids a division and holds for whichever scale comes
  // back.
  ASSERT_EQ(NVX_IndexToTime(stream, 1, &t), 0);
  ORB_LayerToCompTime(Layer(0), &t, &comp_time);  // the layer starts at 1 s
  EXPECT_EQ(comp_time.value * 10, 17 * static_cast<int32_t>(comp_time.scale));
  ORB_MarkerValue* value = nullptr;
  ASSERT_EQ(NVX_GetKey(stream, 0, &value), 0);
  EXPECT_EQ(std::u16string(value->GetComment()), u"a");
  // The project gives this marker no URL, and that reads as an empty string.
  EXPECT_EQ(std::u16string(value->GetURL()), u"");
  // NVX_GetKey hands the marker value over to the caller, who has to delete it.
  delete value;
  // There are two markers, so index 2 is the first one out of range.
  EXPECT_EQ(NVX_GetKey(stream, 2, &value), QX_ERR_PARAMETER);
  NVX_DisposeStreamIDPath(path);
  EXPECT_EQ(NVX_StreamID("no such stream"), -1);
}

TEST_F(ProjectSuites, OutlinesCompareByShape) {
  QXGP_MaskRefH mask;
  masks->GetLayerMaskByIndex(Layer(0), 0, &mask);
  QXGP_StreamRefH stream;
  streams->GetNewMaskStream(1, mask, QXGP_MaskStream_OUTLINE, &stream);
  const Z_Time t0{0, 1}, t1{1, 1};
  QXGP_StreamValue a, b;
  streams->GetNewStreamValue(1, stream, QXGP_LTimeMode_LayerTime, &t0, 0, &a);
  streams->GetNewStreamValue(1, stream, QXGP_LTimeMode_LayerTime, &t1, 0, &b);
  // Starts at 0, so the 1 expected below can only come from the comparison.
  uint8_t equal = 0;
  ASSERT_EQ(HV_ShapeCompare(a.val.mask, b.val.mask, &equal), 0);
  EXPECT_EQ(equal, 1);  // a mask path that does not change
  // Only b is disposed here; a stays alive, so the refusal that follows can be due to b alone.
  streams->DisposeStreamValue(&b);
  EXPECT_EQ(HV_ShapeCompare(a.val.mask, b.val.mask, &equal), QX_ERR_PARAMETER);  // b is gone
  streams->DisposeStreamValue(&a);
  streams->DisposeStream(stream);
  masks->DisposeMask(mask);
}

// The host switches a track matte's video off: it shows only through the layer below it.
TEST(LayerVideo, ATrackMatteReadsAsVideoOffAndInactive) {
  SetProject(model::LoadProjectText(R"({"project": "M", "items": [
    {"id": "s", "type": "solid", "width": 8, "height": 8, "color": "#ffffff"},
    {"id": "c", "type": "composition", "name": "C", "width": 16, "height": 16, "frame_rate": 10, "duration": 1,
     "layers": [{"name": "Matte", "source": "s"}, {"name": "Matted", "source": "s", "track_matte": "alpha"},
                {"name": "Plain", "source": "s"}, {"name": "Off", "source": "s", "video": false}]}]})",
                                    "matte.json"));
  const auto* layers = Get<QXGP_LayerSuite5>(QXGP_LAYER_SUITE, 5);
  const auto* comps = Get<QXGP_CompSuite4>(QXGP_COMP_SUITE, 4);
  QXGP_CompH comp = nullptr;
  // Makes the handle straight from the model item, so no active item has to be set.
  comps->GetCompFromItem(host::ItemHandle(GetProject()->items[1].get()), &comp);
  // By layer index: "Matte" is off because "Matted" below it uses it as its track matte, "Matted"
  // and "Plain" are on, and "Off" has its video switched off in the project.
  const uint8_t expected[4] = {0, 1, 1, 0};
  for (int32_t i = 0; i < 4; ++i) {
    QXGP_LayerH layer = nullptr;
    ASSERT_EQ(layers->GetCompLayerByIndex(comp, i, &layer), 0);
    // 2 is neither on nor off, so a call that leaves its output unwritten fails the comparison.
    uint8_t video = 2, active = 2;
    int32_t flags = 0;
    EXPECT_EQ(layers->IsVideoActive(layer, &video), 0);
    EXPECT_EQ(layers->GetLayerFlags(layer, &flags), 0);
    // 0.5 s lies inside the 1 s composition, so time is not what makes a layer inactive here.
    const Z_Time t{1, 2};
    EXPECT_EQ(ORB_LayerActive(layer, &t, 0, &active, nullptr, nullptr), 0);
    EXPECT_EQ(video, expected[i]) << i;
    EXPECT_EQ((flags & QXGP_LayerFlag_VIDEO_ACTIVE) != 0, expected[i] != 0) << i;
    EXPECT_EQ(active, expected[i]) << i;
  }
  BasicSuite()->ReleaseSuite(QXGP_LAYER_SUITE, 5);
  BasicSuite()->ReleaseSuite(QXGP_COMP_SUITE, 4);
  SetProject(nullptr);
}

}  // namespace
}  // namespace tessary
