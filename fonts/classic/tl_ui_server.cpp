// The font-menu server: families and font-set synchronisation behind 9 virtual operations.
#include "fonts/classic/tl_font_calls.h"
#include "fonts/classic/tl_servers.h"
#include "fonts/classic/zeb_server_base.h"

namespace {

// Each operation passes its arguments to the matching classic call together with the one font set
// given at construction. The class is final because Release in the base deletes the object as this
// exact type, there being no virtual destructor.
class TLUIServer_API final : public tl_classic::ZebServerBase<TLUIServer, TLUIServer_API> {
 public:
  explicit TLUIServer_API(MIVContainerHandle fontSet) noexcept : fontSet_(fontSet) {}

  int32_t GetNumFamilies(const char* groupingKey) override {
    return TLGetNumFamilies(fontSet_, groupingKey);
  }
  MIVContainerHandle GetNthFamilyName(const char* groupingKey, int32_t index,
                                      const char** name) override {
    return TLGetNthFamilyName(fontSet_, groupingKey, index, name);
  }
  MIVContainerHandle GetFamilyIndex(const char* groupingKey, const char* name,
                                    int32_t* index) override {
    return TLGetFamilyIndex(fontSet_, groupingKey, name, index);
  }
  int32_t GetNumFontsInFamily(MIVContainerHandle family) override {
    return TLGetNumFontsInFamily(fontSet_, family);
  }
  MIVContainerHandle GetNthFontInFamily(MIVContainerHandle family, int32_t index) override {
    return TLGetNthFontInFamily(fontSet_, family, index);
  }
  int32_t SyncFontSet(uintptr_t unused, uint32_t flag) override {
    return TLSyncFontSet(fontSet_, unused, flag);
  }

 private:
  // Borrowed: it is neither retained here nor released on destruction, so the font set must stay
  // alive until the last Release.
  MIVContainerHandle fontSet_;
};

}  // namespace

TLUIServer* NewTLUIServer(MIVContainerHandle fontSet) noexcept {
  // The class's operator new throws when broker memory runs out; the exception must end here,
  // since the function is noexcept.
  try {
    return new TLUIServer_API(fontSet);
  } catch (...) {
    return nullptr;
  }
}
