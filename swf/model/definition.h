#pragma once

#include <cstdint>

// Anything of the movie model that produces tags of its own. The tag state lets the movie
// write frames incrementally and notice a definition that was never finished.
class SwfDefinition {
public:
  static constexpr uint32_t kStateNew = 0;    // nothing to write yet
  static constexpr uint32_t kStateInUse = 1;  // being filled by its maker
  static constexpr uint32_t kStateReady = 2;  // tags made, waiting to be collected

  SwfDefinition() = default;
  virtual ~SwfDefinition() = default;
  SwfDefinition(const SwfDefinition&) = delete;
  SwfDefinition& operator=(const SwfDefinition&) = delete;

  // The maker calls Use right after construction, before filling the definition.
  virtual void Use();
  // Kinds override this to make their tags, only in state 1; the base makes none.
  virtual void CreateTags();

  uint32_t TagState() const { return mTagState; }

  uint32_t mTagState = kStateNew;
};
