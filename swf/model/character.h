#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/model/definition.h"

class SwfAnimation;
class SwfObject;
class SwfShapeFactory;
class SwfTag;

using SwfTagList = std::vector<std::unique_ptr<SwfTag>>;

// A definition that SWF identifies by a character id and that can be placed on the display
// list. Its tags wait in its own list until the movie or a frame collects them.
class SwfCharacter : public SwfDefinition {
public:
  // With a movie the character takes the movie's next character id (SwfException when the
  // 16-bit id space is used up); without one (the stream sound) its id is 0.
  explicit SwfCharacter(SwfAnimation* movie, SwfShapeFactory* factory = nullptr);
  ~SwfCharacter() override;

  // A new display-list object bound to this character, owned by it; flag 1 (off the list)
  // is added and the object is listed in the movie's object list.
  virtual SwfObject* NewObject();

  // Character ids that this character's tags refer to (a bitmap a fill shows, the
  // characters a movie clip places); the movie writes those characters first.
  virtual void AddReferencedIds(std::vector<uint32_t>& ids) const;

  // Called once the tags have been handed over: frees what only served to build them
  // (copied data blocks, outlines), so a long export does not keep every frame's content.
  virtual void ReleaseBuildData();

  // Hands the own tags, in order, to the caller; the state is left as it is.
  SwfTagList TakeTags();
  // Takes one tag out of the own list without deleting it; null when it is not there.
  std::unique_ptr<SwfTag> RemoveTag(const SwfTag* tag);
  // Takes one object out of this character and the movie's list and deletes it.
  void DeleteObject(SwfObject* object);

  uint32_t CharacterId() const { return mCharacterId; }
  SwfAnimation* Movie() const { return mMovie; }
  SwfShapeFactory* Factory() const { return mFactory; }
  const SwfTagList& OwnTags() const { return mTags; }
  const std::vector<std::unique_ptr<SwfObject>>& Objects() const { return mObjects; }

protected:
  // Appends a tag that this character made; returns it for filling.
  SwfTag* AppendTag(std::unique_ptr<SwfTag> tag);
  // Binds a new object to this character (flag 1, both lists); used by NewObject overrides.
  SwfObject* AdoptObject(std::unique_ptr<SwfObject> object);

  std::vector<std::unique_ptr<SwfObject>> mObjects;
  SwfAnimation* mMovie = nullptr;
  SwfShapeFactory* mFactory = nullptr;
  SwfTagList mTags;
  uint32_t mCharacterId = 0;
};
