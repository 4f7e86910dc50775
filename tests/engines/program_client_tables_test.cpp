// The tables of the program-made graphics engine objects against the names and sizes given for
// them: the creating procs' versioned names, the method lists' selectors in slot order.
#include <gtest/gtest.h>

#include <string>

#include "engines/generated/grv_tables.h"

namespace {

// Names are compared by content. The result points into the static table and must not be freed;
// null means that no list has that name.
const MIVTableInfo* Find(const std::string& name) {
  for (int32_t i = 0; i < kGRVTableInfoCount; ++i)
    if (name == kGRVTableInfos[i].name) return &kGRVTableInfos[i];
  return nullptr;
}

TEST(ProgramClientTables, SizesAndNamesAsGiven) {
  // One row checks one slot of one list. The count is that of the whole list and the position is
  // the slot counted from 0, so a count of 11 with position 10 is the last slot.
  struct Row {
    const char* list;
    // Tells a list of container methods from an interface's list of procs.
    bool methods;
    int32_t count;
    int32_t position;
    const char* selector;
    const char* procName;  // 0: only the selector is fixed
  };
  const Row rows[] = {
      {"GRVNewEPSClientInterface", false, 1, 0, "NewEPSClient", "GRVNewEPSClientProcV4"},
      {"GRVNewPrintPSResInfoInterface", false, 1, 0, "NewPrintPSResInfoClient",
       "GRVNewPrintPSResInfoClientProc"},
      {"GRVNewVirtualImageInterface", false, 3, 0, "NewVirtualImageProducer",
       "GRVNewVirtualImageProducerProcV2"},
      {"GRVNewVirtualImageInterface", false, 3, 1, "NewVirtualImageIterator",
       "GRVNewVirtualImageIteratorProc"},
      {"GRVNewVirtualImageInterface", false, 3, 2, "NewVirtualImageTile",
       "GRVNewVirtualImageTileProcV2"},
      {"GRVFlatSettingsInterface", false, 17, 6, "SetFlattenerEventsHandler20",
       "GRVFlatSettingsSetFlattenerEventsHandler20Proc"},
      {"GRVEPSContainerMethods", true, 8, 0, "GetType", nullptr},
      {"GRVEPSContainerMethods", true, 8, 7, "PlayEPS", nullptr},
      {"GRVPrintPSResInfoMethods", true, 11, 4, "Ink", nullptr},
      {"GRVPrintPSResInfoMethods", true, 11, 10, "GetClient", nullptr},
      {"GRVVirtualImageIteratorMethods", true, 2, 1, "GetTileImage", nullptr},
      {"GRVVirtualImageMethods", true, 4, 3, "GetByteWidth", nullptr},
  };
  for (const Row& r : rows) {
    // Names the list and selector in a failure message, since all rows share the same checks.
    SCOPED_TRACE(std::string(r.list) + " " + r.selector);
    const MIVTableInfo* info = Find(r.list);
    // This must stop the test, because info is dereferenced next.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->methods, r.methods);
    // This is fatal too: a shorter list could put the position past its end. Every row's position
    // is below its count.
    ASSERT_EQ(info->count, r.count);
    EXPECT_STREQ(info->pairs[r.position].selector, r.selector);
    // Rows for method lists give no proc name, and a null pointer must not reach the string
    // comparison.
    if (r.procName) {
      EXPECT_STREQ(info->pairs[r.position].procName, r.procName);
    }
  }
}

}  // namespace
