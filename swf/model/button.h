#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/model/character.h"
#include "swf/model/script.h"

class DefineButtonTag;

// The script of one button transition (the SWF button condition flags).
class SwfButtonScript : public SwfScript {
public:
  explicit SwfButtonScript(uint32_t condition) : mCondition(condition) {}
  uint32_t mCondition;
};

// A DefineButton2 with up, over, down and hit characters (by id) and transition scripts.
class SwfButton : public SwfCharacter {
public:
  SwfButton(SwfAnimation* movie, bool trackAsMenu);
  ~SwfButton() override;

  void SetUpCharacter(const SwfCharacter* character);
  void SetOverCharacter(const SwfCharacter* character);
  void SetDownCharacter(const SwfCharacter* character);
  void SetHitCharacter(const SwfCharacter* character);

  // The script for a condition, made when there is none; null for a condition that this
  // kind of button does not accept.
  virtual SwfButtonScript* GetScript(uint32_t condition) = 0;
  SwfButtonScript* FindScript(uint32_t condition) const;
  void RemoveScript(uint32_t condition);

  void CreateTags() override;
  void AddReferencedIds(std::vector<uint32_t>& ids) const override;
  void ReleaseBuildData() override;

  uint32_t mUpId = 0;
  uint32_t mOverId = 0;
  uint32_t mDownId = 0;
  uint32_t mHitId = 0;

protected:
  SwfButtonScript* ScriptFor(uint32_t condition, uint32_t acceptedConditions);

private:
  DefineButtonTag* mTag = nullptr;
  std::vector<std::unique_ptr<SwfButtonScript>> mScripts;
};

class SwfPushButton : public SwfButton {
public:
  explicit SwfPushButton(SwfAnimation* movie) : SwfButton(movie, false) {}
  SwfButtonScript* GetScript(uint32_t condition) override;
};

class SwfMenuButton : public SwfButton {
public:
  explicit SwfMenuButton(SwfAnimation* movie) : SwfButton(movie, true) {}
  SwfButtonScript* GetScript(uint32_t condition) override;
};
