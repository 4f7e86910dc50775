#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SwfFrame;
class TagActionRecord;

// An ordered list of SWF 3 actions of a frame or a button. A frame's DoAction is made from
// copies of these, so the script stays with its frame.
class SwfScript {
public:
  static constexpr uint32_t kWindowSelf = 0;
  static constexpr uint32_t kWindowBlank = 1;
  static constexpr uint32_t kWindowParent = 2;
  static constexpr uint32_t kWindowTop = 3;

  SwfScript();
  virtual ~SwfScript();
  SwfScript(const SwfScript&) = delete;
  SwfScript& operator=(const SwfScript&) = delete;

  void AddGetURL(const char* url, uint32_t windowCode);  // 0 _self .. 3 _top, else none
  void AddGetURL(const char* url, const char* target);
  // A level is its own type so that it never passes for a window code.
  struct Level {
    uint32_t number;
  };
  void AddGetURL(const char* url, Level level);  // "_level<n>", at most 65534
  void AddUnloadLevel(uint32_t level);                   // nothing for 65535 or more
  void AddGotoFrame(const SwfFrame* frame);
  void AddGoToLabel(const char* label);
  void AddPlay();
  void AddStop();
  void AddNextFrame();
  void AddPreviousFrame();
  void AddStopSounds();
  void AddToggleQuality();

  const std::vector<std::unique_ptr<TagActionRecord>>& Actions() const { return mActions; }
  bool Empty() const { return mActions.empty(); }

private:
  void Append(std::unique_ptr<TagActionRecord> action);

  std::vector<std::unique_ptr<TagActionRecord>> mActions;
};
