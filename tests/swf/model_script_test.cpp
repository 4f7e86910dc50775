// Frame scripts as the DoAction bodies they become.
#include <gtest/gtest.h>

#include <functional>

#include "support/model_movie_fixture.h"
#include "swf/model/frame.h"
#include "swf/model/script.h"
#include "swf/tags/action_records.h"

using swftest::Hex;

namespace {

// Builds a one-frame movie, lets the callback fill the frame's script and returns the body of the
// resulting DoAction tag. Any other number of DoAction tags gives an empty vector, which matches
// no case because each expected body ends in 00.
std::vector<uint8_t> DoActionBody(const std::function<void(SwfScript*, SwfFrame*)>& build) {
  modeltest::MovieFixture f;
  f.Begin();
  SwfFrame* frame = f.movie.NewFrame(true);
  build(frame->GetScript(), frame);
  modeltest::ReadMovie m = f.Finish();
  std::vector<modeltest::ReadTag> actions = modeltest::TagsOfCode(m.tags, 12);
  return actions.size() == 1 ? actions[0].body : std::vector<uint8_t>{};
}

}  // namespace

TEST(ModelScript, ActionsAsWritten) {
  struct Case {
    const char* what;
    std::function<void(SwfScript*, SwfFrame*)> build;
    const char* body;
  };
  // A GetURL record is 83, a two-byte length and two null-terminated strings, URL then target; the
  // last 00 closes the action list. For "a" and "w" the strings take 61 00 77 00, so the length is
  // 4.
  const Case cases[] = {
      {"GetURL _blank", [](SwfScript* s, SwfFrame*) { s->AddGetURL("a", SwfScript::kWindowBlank); },
       "83 09 00 61 00 5F 62 6C 61 6E 6B 00 00"},
      {"GetURL _self", [](SwfScript* s, SwfFrame*) { s->AddGetURL("a", 0u); },
       "83 08 00 61 00 5F 73 65 6C 66 00 00"},
      {"GetURL _top", [](SwfScript* s, SwfFrame*) { s->AddGetURL("a", 3u); },
       "83 07 00 61 00 5F 74 6F 70 00 00"},
      {"window code 4: empty target", [](SwfScript* s, SwfFrame*) { s->AddGetURL("a", 4u); },
       "83 03 00 61 00 00 00"},
      {"GetURL with a target", [](SwfScript* s, SwfFrame*) { s->AddGetURL("a", "w"); },
       "83 04 00 61 00 77 00 00"},
      {"level 12", [](SwfScript* s, SwfFrame*) { s->AddGetURL("a", SwfScript::Level{12}); },
       "83 0B 00 61 00 5F 6C 65 76 65 6C 31 32 00 00"},
      {"level 70000 held at 65534",
       [](SwfScript* s, SwfFrame*) { s->AddGetURL("", SwfScript::Level{70000}); },
       "83 0D 00 00 5F 6C 65 76 65 6C 36 35 35 33 34 00 00"},
      {"unload level 0", [](SwfScript* s, SwfFrame*) { s->AddUnloadLevel(0); },
       "83 09 00 00 5F 6C 65 76 65 6C 30 00 00"},
      {"unload level 70000 adds nothing", [](SwfScript* s, SwfFrame*) { s->AddUnloadLevel(70000); },
       "00"},
      {"GetURL then Stop",
       [](SwfScript* s, SwfFrame*) {
         s->AddGetURL("a", "w");
         s->AddStop();
       },
       "83 04 00 61 00 77 00 07 00"},
      {"goto this frame and label",
       [](SwfScript* s, SwfFrame* frame) {
         // The frame is the movie's first, so its number is written as 0 in two bytes. The label
         // record carries its text instead.
         s->AddGotoFrame(frame);
         s->AddGoToLabel("x");
       },
       "81 02 00 00 00 8C 02 00 78 00 00"},
      {"single-byte actions",
       [](SwfScript* s, SwfFrame*) {
         // Action codes below 0x80 have no length or data, so each call adds just one byte.
         s->AddNextFrame();
         s->AddPreviousFrame();
         s->AddPlay();
         s->AddStop();
         s->AddToggleQuality();
         s->AddStopSounds();
       },
       "04 05 06 07 08 09 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoActionBody(c.build), Hex(c.body)) << c.what;
}

TEST(ModelScript, TheScriptKeepsItsActionsForTheDoAction) {
  // A script can be filled without a frame or a movie.
  SwfScript script;
  script.AddStop();
  script.AddPlay();
  ASSERT_EQ(script.Actions().size(), 2u);
  // Actions stay in the order they were added: Stop (0x07) comes before Play (0x06).
  EXPECT_EQ(script.Actions()[0]->Code(), 0x07u);
  EXPECT_EQ(script.Actions()[1]->Code(), 0x06u);
}
