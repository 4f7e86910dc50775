// The transcribed proc tables against names and counts copied by hand from the engine
// documentation, one case per naming rule.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engines/generated/clx_tables.h"
#include "engines/generated/core_tables.h"
#include "engines/generated/grv_tables.h"
#include "engines/generated/tl_tables.h"
#include "engines/generated/velin_tables.h"

namespace {

// Searches the five table groups in order and returns the first table with this name, or null when
// no group has it. The result points into the group's own array, so the caller has nothing to
// free.
const MIVTableInfo* Find(const std::string& name) {
  struct Group {
    const MIVTableInfo* infos;
    int32_t count;
  };
  const Group groups[] = {{kCORETableInfos, kCORETableInfoCount},
                          {kGRVTableInfos, kGRVTableInfoCount},
                          {kCLXTableInfos, kCLXTableInfoCount},
                          {kTLTableInfos, kTLTableInfoCount},
                          {kVELINTableInfos, kVELINTableInfoCount}};
  for (const Group& g : groups)
    for (int32_t i = 0; i < g.count; ++i)
      if (name == g.infos[i].name) return &g.infos[i];
  return nullptr;
}

// One expected entry. The position counts from 0 and is checked together with the names, because
// code picks procs out of a loaded table by index: a pair that moved by one place would put a
// different proc behind that index.
struct Golden {
  const char* list;
  int32_t position;
  const char* selector;
  const char* procName;
};

// Joining the list name without its "Interface" ending, the selector and "Proc" gives a first
// guess at a proc name, and many rows break it. TLFontDictInterface with ComponentFontsAdd is
// TLComponentFontsAddProc, without "FontDict"; GetNumFamilies is shortened to GetNumFams;
// SetCursorProc does not get a second "Proc". A name therefore has to be copied, not derived from
// its neighbours.
const Golden kGolden[] = {
    // Versions after "Proc", versions before "Proc", and one proc for two selectors.
    {"MIVErrorInterface", 2, "AddRef", "MIVErrorAddRefProcV2"},
    {"MIVContainerInterface", 0, "NewFullContainer", "MIVNewFullContainerV5Proc"},
    {"MIVContainerInterface", 9, "GetMethod", "MIVGetMethodV3Proc"},
    {"MIVContainerInterface", 15, "GetOffsetToPrimaryInstance", "MIVGetOffsetToPrimaryInstProc"},
    {"MIVCacheInterface", 15, "AddClientPurge", "MIVCacheAddRemoveClientPurgeProcV2"},
    {"MIVCacheInterface", 16, "RemoveClientPurge", "MIVCacheAddRemoveClientPurgeProcV2"},
    {"MIVDataStoreMethods", 0, "GetBlock", "MIVDataStoreGetBlockProcV2"},
    {"MIVPositionableStreamMethods", 2, "Seek", "MIVPositionableStreamSeekProc"},
    // Graphics engine: the interface rule, versions, names without "Proc".
    {"GRVColorSpaceInterface", 6, "GetProfile", "GRVColorSpaceGetProfileProcV2"},
    {"GRVColorSpaceInterface", 33, "GetUniqueID", "GRVColorSpaceGetUniqueID"},
    {"GRVNewRasterPortInterface", 0, "NewImagePort", "GRVRasterPortNewImagePortV3Proc"},
    {"GRVImageInterface", 1, "GetSharedBuffer", "GRVImageGetSharedBuffer"},
    {"GRVImageInterface", 0, "GetColorSpace", "GRVImageGetColorSpaceV3"},
    {"GRVPaintInterface", 9, "GetImageParameters", "GRVPaintGetImageParametersV3Proc"},
    {"GRVFlatSettingsInterface", 8, "SetMinimumStrokePath", "GRVFlatSettingsSetMinStrokePathProc"},
    {"GRVDisplayListPortInterface", 0, "NewPort", "GRVDisplayListPortNewPortProcV7"},
    {"GRVRasterPortInterface", 19, "SetCursorProc", "GRVRasterPortSetCursorProc"},
    {"GRVPortMethods", 3, "PortOptions", "GRVPortOptionsProcV3"},
    {"GRVPortMethods", 49, "Fill", "GRVPortFillProcV2"},
    {"GRVPortMethods", 60, "Clone", "OVBDictionaryCloneProc"},
    {"GRVPortMethods", 61, "CopyEntries", "OVBDictionaryCopyEntriesProc"},
    {"GRVPortMethods", 62, "Get", "OVBDictionaryGetProc"},
    {"GRVPortMethods", 63, "Set", "OVBDictionarySetProc"},
    {"GRVGStatePortMethods", 4, "GetRenderIntent", "GRVPortGetRenderIntentProc"},
    {"GRVGStatePortMethods", 8, "GetGStateColorOptions", "GRVPortGetGStateColorOptionsProc"},
    {"GRVGStatePortMethods", 9, "CurrentGStateLevel", "GRVGStatePortCurrentGStateLevelProc"},
    // Colour engine: "Proc2", seven without the "2".
    {"CLXInterface2", 14, "ProfileFromCode", "CLX_ProfileFromCodeProc2"},
    {"CLXInterface2", 0, "DefaultCallbacks", "CLX_DefaultCallbacksProc2"},
    {"CLXInterface2", 118, "RegisterApplication", "CLX_RegisterApplicationProc"},
    {"CLXInterface2", 124, "GetApplications", "CLX_GetApplicationsProc"},
    {"CLXInterface2", 127, "MakeLinearRGB", "CLX_MakeLinearRGBProc2"},
    {"CLXBitDepthConverterInterface", 0, "NewColorSpaceConverter",
     "CLXNewBitDepthConverterColorSpaceProc"},
    // Font engine: versions, "TL" + selector, names without "Proc".
    {"TLNewTextInterface", 0, "NewText", "TLNewTextProcV3"},
    {"TLFontDictInterface", 58, "NewFont", "TLFontDictNewFontProcV2"},
    {"TLFontDictInterface", 1, "Type3FontInfoNew", "TLType3FontInfoNewProc"},
    {"TLFontDictInterface", 6, "Type3FontInfoGetNthGlyphInfo", "TLType3FontInfoGetNthGlyphInfo"},
    {"TLFontDictInterface", 49, "ComponentFontsAdd", "TLComponentFontsAddProc"},
    {"TLFontDictInterface", 177, "FontValuesSetFullName", "TLFontValuesSetFullNameProc"},
    {"TLFontSetInterface", 0, "NewProc", "TLFontSetNewProc"},
    {"TLFontSetInterface", 3, "AddSystemFontSet", "TLFontSetAddSystemProc"},
    {"TLFamilyListInterface", 2, "GetNumFamilies", "TLFamilyListGetNumFamsProc"},
    {"TLFontInstanceInterface", 8, "GetGlyphIDs", "TLFontInstanceGetGlyphIDsProcV2"},
    {"_t_TLTextInterface", 2, "GetGlyphs", "TLTextGetGlyphsV2"},
    {"_t_TLTextListInterface", 4, "GetTextImage", "TLTextListGetTextImageV2"},
    {"MIVPersistDataStoreInterface", 0, "New", "MIVNewPersistDataStoreProc"},
    // Graphics pipeline.
    {"VelinMgrInterface", 13, "CreateGrayToKSegment", "VelinMgrCreateGrayToKSegmentV2"},
    {"VelinSegmentListInterface", 0, "NewSegmentList", "VelinSegmentListProc"},
    {"NewVelinSegmentInterface", 0, "NewExternalVelinSegment", "NewExternalVelinSegmentProcV3"},
    {"VelinSegmentMethods", 0, "Clone", "VelinSegmentClone"},
};

TEST(ProcTableTranscription, GoldenNamesAtTheirPositions) {
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(std::string(g.list) + " " + g.selector);
    const MIVTableInfo* info = Find(g.list);
    // This has to be an assertion that ends the test, since the next line reads through the
    // pointer.
    ASSERT_NE(info, nullptr);
    // Positions run from 0 to count - 1, so the comparison is strict; for the 16 entries of
    // MIVContainerInterface position 15 is the last one, and it is among the rows above. The check
    // also stops the test before a read outside the pairs.
    ASSERT_LT(g.position, info->count);
    EXPECT_STREQ(info->pairs[g.position].selector, g.selector);
    EXPECT_STREQ(info->pairs[g.position].procName, g.procName);
  }
}

// The count leaves out the empty pair at the end of the array, so it is also the index of that
// pair.
struct Count {
  const char* list;
  int32_t count;
};

// Both tests below walk this table, so a list that is not named here has neither its count nor its
// selectors checked by them. Counts and golden rows must agree: CLXInterface2 has 128 entries, and
// the row for MakeLinearRGB is at 127, its last position.
const Count kCounts[] = {
    {"MIVContainerInterface", 16}, {"MIVErrorInterface", 8}, {"MIVMemoryInterface", 4},
    {"MIVStringInterface", 4}, {"MIVSharedBuffInterface", 6}, {"MIVStreamFactoryInterface", 6},
    {"MIVProgressInterface", 5}, {"MIVCacheInterface", 23}, {"MIVFilterInterface", 17},
    {"GRVNewColorSpaceInterface", 9}, {"GRVColorSpaceInterface", 37},
    {"GRVDisplayListInterface", 1}, {"GRVDisplayListPortInterface", 6},
    {"GRVFlatteningPortInterface", 6}, {"GRVFlatSettingsInterface", 17},
    {"GRVNewImageInterface", 4}, {"GRVImageInterface", 27}, {"GRVNewPaintInterface", 16},
    {"GRVPaintInterface", 27}, {"GRVNewDictionaryInterface", 1},
    {"GRVSharedBezierPathInterface", 5}, {"GRVNewRasterPortInterface", 4},
    {"GRVRasterPortInterface", 35}, {"GRVPortMethods", 66}, {"GRVGStatePortMethods", 22},
    {"OVBDictionaryMethods", 3}, {"OVBDictionarySetMethods", 1}, {"CLXInterface2", 128},
    {"CLXBitDepthConverterInterface", 3}, {"TLGDICacheInterface", 1}, {"TLNewTextInterface", 4},
    {"TLNewTextListInterface", 2}, {"TLNewTextWithCTMListInterface", 2}, {"TLBaseInterface", 2},
    {"TLFontDictInterface", 178}, {"TLCMapInterface", 6}, {"TLEncodingInterface", 15},
    {"TLNewPSEmitterInterface", 1}, {"TLFontSetInterface", 21}, {"TLFamilyInterface", 2},
    {"TLFamilyListInterface", 5}, {"TLPSFontGeneratorInterface", 5},
    {"TLFontInstanceInterface", 15}, {"TLTranslatorInterface", 5}, {"TLUniSupportInterface", 2},
    {"TLUniPropertiesInterface", 12}, {"TLGlyphAccessInterface", 7},
    {"TLRasterWarningInterface", 6}, {"TLFeatureHarvestInterface", 3},
    {"TLCustomKernInterface", 11}, {"MIVPersistDataStoreInterface", 1},
    {"_t_TLTextInterface", 22}, {"_t_TLTextListInterface", 5},
    {"_t_TLTextWithCTMListInterface", 3}, {"_t_TLPSEmitterInterface", 8},
    {"VelinUtilsInterface", 23}, {"NewVelinSegmentInterface", 4}, {"VelinSegmentMethods", 8},
    {"VelinColorConvSegmentMethods", 13}, {"VelinSegmentListInterface", 5},
    {"VelinErrorHandlerInterface", 2}, {"VelinMgrInterface", 33},
    {"VelinInkMgrUtilsInterface", 7},
};

TEST(ProcTableTranscription, CountsPerInterface) {
  for (const Count& c : kCounts) {
    const MIVTableInfo* info = Find(c.list);
    ASSERT_NE(info, nullptr) << c.list;
    // A wrong count is reported without ending the test, so one run can show several tables that
    // differ; a missing table does end it.
    EXPECT_EQ(info->count, c.count) << c.list;
    // Every pair array ends with the empty pair the loaders never read.
    EXPECT_STREQ(info->pairs[info->count].selector, "") << c.list;
  }
}

TEST(ProcTableTranscription, SelectorsAreUniqueAndNamesComplete) {
  // The size of the array over the size of one row gives the number of rows, and so the address
  // just past the last one, where the loop stops.
  const Count* end = kCounts + sizeof(kCounts) / sizeof(kCounts[0]);
  for (const Count* c = kCounts; c != end; ++c) {
    const MIVTableInfo* info = Find(c->list);
    // The set is new for each table, since a selector may turn up in several: Clone is in both
    // GRVPortMethods and VelinSegmentMethods.
    std::set<std::string> selectors;
    for (int32_t i = 0; i < info->count; ++i) {
      // The second member of insert's result is false when the selector is already in the set.
      // Proc names get no such check, because two selectors may share one, as AddClientPurge and
      // RemoveClientPurge do.
      EXPECT_TRUE(selectors.insert(info->pairs[i].selector).second) << c->list;
      // More than three characters rules out an empty name and one that consists of a three-letter
      // prefix such as CLX or GRV alone.
      EXPECT_GT(std::string(info->pairs[i].procName).size(), 3u) << c->list;
    }
  }
}

}  // namespace
