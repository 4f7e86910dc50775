/*
 * Keeps one file spec for each footage item and tells live specs from unknown pointers. The map
 * owns the specs of footage, while a set beside it holds their addresses for the lookup of
 * handles; built frame specs have a set of their own that owns nothing.
 */
#include "platform/tessary/host/footage_specs.h"

#include <map>
#include <memory>

namespace tessary::host {
namespace {

std::map<const model::Item*, std::unique_ptr<KEL_SeqSpecOpaque>>& OwnSpecs() {
  static auto* specs = new std::map<const model::Item*, std::unique_ptr<KEL_SeqSpecOpaque>>();
  return *specs;
}

LiveSet<KEL_SeqSpecOpaque>& OwnSpecSet() {
  static LiveSet<KEL_SeqSpecOpaque> set;
  return set;
}

}  // namespace

KEL_SeqSpecOpaque* OwnFootageSpec(const model::Item* footage) {
  if (!footage) return nullptr;
  // Indexing inserts an empty pointer for new footage, which the next test fills.
  std::unique_ptr<KEL_SeqSpecOpaque>& spec = OwnSpecs()[footage];
  if (!spec) {
    spec = std::make_unique<KEL_SeqSpecOpaque>();
    spec->footage = footage;
    spec->name = footage->name;
    spec->files = footage->files;
    spec->page_height = footage->height;
    spec->sequence = footage->artwork_sequence;
    OwnSpecSet().Add(spec.get());
  }
  return spec.get();
}

KEL_SeqSpecOpaque* FindSeqSpec(KEL_SeqSpecH spec) {
  if (KEL_SeqSpecOpaque* own = OwnSpecSet().Find(spec)) return own;
  return BuiltSeqSpecs().Find(spec);
}

LiveSet<KEL_SeqSpecOpaque>& BuiltSeqSpecs() {
  static LiveSet<KEL_SeqSpecOpaque> set;
  return set;
}

void ForgetFootageSpecs() {
  // Addresses leave the set while the specs still exist; otherwise FindSeqSpec would go on
  // accepting freed ones.
  for (auto& [item, spec] : OwnSpecs()) OwnSpecSet().Remove(spec.get());
  OwnSpecs().clear();
}

}  // namespace tessary::host
