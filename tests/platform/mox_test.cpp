// Layout scripts, controls and the scripted user.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/mox/layout.h"
#include "platform/mox/scripted_user.h"
#include "platform/mox/utility.h"

namespace {

using namespace moxui::controls;

// One script with the forms the parser has to accept: CRLF line ends, a comment, both kinds of
// quotes, escaped quotes, and properties parted by a comma or just a space. Names have the form
// "$$$/key=text".
const char kScript[] =
    "moxlyt_dialog {\r\n"
    "  mox_dialog { name: \"$$$/QX/Dialogs/Test=Test Settings\" identifier: 'TestDialog' placement: place_column\r\n"
    "    // a comment\r\n"
    "    mox_group_box { name: \"$$$/QX/G=Images\" identifier: 'imageGroup' headerType: 'static_text' topFrame: 7\r\n"
    "      mox_row {\r\n"
    "        mox_hot_text_number { identifier: 'quality' minWidth: 20, minValue: 0, maxValue: 10 }\r\n"
    "        mox_popup { identifier: 'level' minWidth: 190 }\r\n"
    "      }\r\n"
    "      mox_static_text { name: \"$$$/QX/T=Say \\\"hi\\\"\" }\r\n"
    "      mox_checkbox { identifier: 'audio' name: \"$$$/QX/A=Export Audio\" }\r\n"
    "    }\r\n"
    "    mox_ok_cancel_row { }\r\n"
    "  }\r\n"
    "}\r\n";

// A dialog whose popup follows its number field, recording each change it is told of so that tests
// can see which ones were announced.
class Dialog : public moxlyt::UI_Lyt {
 public:
  Dialog() : UI_Lyt(u"TestDialog", nullptr, nullptr) {}
  // Runs within ParseLytScript, once the nodes exist and before the scripted user acts. The script
  // must hold "level" as a popup and "quality" as a number, because both pointers are used
  // straight away.
  void InitializeControls() override {
    initialised = true;
    level = dynamic_cast<UI_Popup*>(GetUINodePtr("level"));
    quality = dynamic_cast<UI_HotTextNumber*>(GetUINodePtr("quality"));
    level->SetItems({u"Low", u"Medium", u"High"});
    quality->SetValue(5);  // set by code: no one is told
    GetView()->SetButtons(dynamic_cast<UI_Button*>(GetUINodePtr("okButton")),
                          dynamic_cast<UI_Button*>(GetUINodePtr("cancelButton")));
    // The callback captures this, so the dialog has to outlive the control's use of it. It sets
    // the popup by whole-number division: 9 / 4 gives index 2, "High".
    quality->NotifyWhenChangedInteractively(std::make_shared<UI_InteractiveControlView::ChangeCallback>(
        [this](const UI_InteractiveControlChangedMessage& m) {
          changes.push_back(m.GetChangeMessage());
          level->SetValue(static_cast<int32_t>(quality->GetValue()) / 4);
        }));
  }
  bool initialised = false;
  // Both point into the dialog's own tree of controls and are null until InitializeControls has
  // run.
  UI_Popup* level = nullptr;
  UI_HotTextNumber* quality = nullptr;
  std::vector<int32_t> changes;
};

// Builds the step in which the scripted user types v into the control named id.
moxlyt::UserStep Number(const char* id, double v) {
  moxlyt::UserStep s;
  s.kind = moxlyt::UserStep::kTypeNumber;
  s.identifier = id;
  s.number = v;
  return s;
}

TEST(MoxLayout, BuildsTheTreeFromTheScript) {
  std::istringstream in(kScript);
  auto view = moxlyt::ParseLayoutScript(in);
  EXPECT_EQ(view->identifier(), "TestDialog");
  // The label is the part after the "=" in the name; the key before it is dropped.
  EXPECT_EQ(view->label(), u"Test Settings");
  auto* group = view->FindByIdentifier("imageGroup");
  ASSERT_NE(group, nullptr);
  // Properties are kept as text, whatever their form in the script, hence "7" and not a number.
  EXPECT_EQ(group->properties().at("topFrame"), "7");
  auto* number = dynamic_cast<UI_HotTextNumber*>(view->FindByIdentifier("quality"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->GetMaxValue(), 10);
  // Child 0 of the group is the row, so child 1 is the static text. The escaped quotes come back
  // as plain ones.
  EXPECT_EQ(group->children()[1]->label(), u"Say \"hi\"");
  // The script never names these two identifiers; mox_ok_cancel_row creates both buttons.
  EXPECT_NE(dynamic_cast<UI_Button*>(view->FindByIdentifier("okButton")), nullptr);
  EXPECT_NE(dynamic_cast<UI_Button*>(view->FindByIdentifier("cancelButton")), nullptr);
  EXPECT_EQ(dynamic_cast<UI_Checkbox*>(view->FindByIdentifier("quality")), nullptr);  // the wrong class casts to null
}

TEST(MoxLayout, BadScriptsNameTheirLine) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"moxlyt_dialog {\n mox_dialog {\n mox_slider { }\n }\n}", "line 3: unknown node kind \"mox_slider\""},
      {"moxlyt_dialog {\n mox_dialog {\n name: \"open\n }\n}", "line 3: a text runs past the end of its line"},
      {"moxlyt_dialog {\n mox_dialog {\n", "line 2: the node \"mox_dialog\" is not closed"},
      {"moxlyt_dialog { mox_dialog { } } extra", "line 1: text after the end of the script"},
      {"moxlyt_dialog { mox_row { } }", "the script holds no \"mox_dialog\""},
      {"moxlyt_dialog { mox_dialog { mox_popup { mox_row { } } } }", "the control \"mox_popup\" holds nodes"},
      {"moxlyt_dialog { mox_dialog { name: \"a\" name: \"b\" } }", "the property \"name\" is given twice"},
  };
  // Lines are counted from 1. For an unclosed node the line reported is 2, where the node was
  // opened.
  for (const Case& c : cases) {
    std::istringstream in(c.script);
    try {
      moxlyt::ParseLayoutScript(in);
      ADD_FAILURE() << c.script;
    } catch (const moxlyt::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(MoxScriptedUser, ChangesControlsLikeAPersonAndPressesOk) {
  moxlyt::UserScript script;
  script.steps.push_back(Number("quality", 9));
  // The scripted user is global and must be set before ParseLytScript, which runs the dialog
  // through to its result: 1 for OK, 0 for cancel.
  moxlyt::SetScriptedUser(script);
  Dialog dialog;
  std::istringstream in(kScript);
  dialog.ParseLytScript(in);
  EXPECT_TRUE(dialog.initialised);
  EXPECT_EQ(dialog.GetView()->GetResult(), 1);
  EXPECT_EQ(dialog.quality->GetValue(), 9);
  EXPECT_EQ(dialog.changes, (std::vector<int32_t>{kChangeByUser}));  // only the user's change was told
  // No step touches the popup; its 2 comes from the dialog's callback reacting to the typed 9.
  EXPECT_EQ(dialog.level->GetValue(), 2);
  EXPECT_TRUE(moxlyt::ScriptedUserProblems().empty());
}

TEST(MoxScriptedUser, AStepThatCannotBeDoneCancelsTheDialogAndSaysWhy) {
  struct Case {
    moxlyt::UserStep step;
    const char* problem;
  };
  moxlyt::UserStep item;
  item.kind = moxlyt::UserStep::kChoosePopupItem;
  item.identifier = "level";
  item.item = u"Extreme";
  // When a step carries an option, the problem is reported under that text ("--level: ...") rather
  // than under the control's identifier.
  item.option = "--level";
  moxlyt::UserStep box;
  box.kind = moxlyt::UserStep::kSetCheckbox;
  // Aimed on purpose at a control that exists but is a popup, to reach the message about the wrong
  // kind.
  box.identifier = "level";
  const Case cases[] = {
      {Number("quality", 11), "quality: 11 is outside 0 to 10"},
      {Number("missing", 1), "the dialog has no control \"missing\""},
      {item, "--level: \"Extreme\" is not offered (offered: Low, Medium, High)"},
      {box, "\"level\" is not a checkbox"},
  };
  for (const Case& c : cases) {
    moxlyt::UserScript script;
    script.steps.push_back(c.step);
    moxlyt::SetScriptedUser(script);
    Dialog dialog;
    std::istringstream in(kScript);
    dialog.ParseLytScript(in);
    EXPECT_EQ(dialog.GetView()->GetResult(), 0);
    // Exactly one problem in each round shows that those of the previous round are not carried
    // over.
    ASSERT_EQ(moxlyt::ScriptedUserProblems().size(), 1u);
    EXPECT_NE(moxlyt::ScriptedUserProblems()[0].find(c.problem), std::string::npos) << moxlyt::ScriptedUserProblems()[0];
  }
  // Cancelling by request also gives result 0, but with no problem listed, so the list is what
  // tells a wish to cancel from a failed step.
  moxlyt::UserScript cancel;
  cancel.press_ok = false;
  moxlyt::SetScriptedUser(cancel);
  Dialog dialog;
  std::istringstream in(kScript);
  dialog.ParseLytScript(in);
  EXPECT_EQ(dialog.GetView()->GetResult(), 0);
  EXPECT_TRUE(moxlyt::ScriptedUserProblems().empty());
  // The setting outlasts this test, so it is removed for whatever runs next.
  moxlyt::ClearScriptedUser();
}

TEST(MoxUtility, NumbersReplacementsAndErrors) {
  using moxcore::utility::NumberToString;
  // The second argument is the most decimals and the third the fewest: with 3 and 1, 2.5 stays
  // "2.5" and 2.0 keeps one zero. A tiny negative that rounds to zero loses its minus sign.
  EXPECT_EQ(NumberToString(65536 / 1024.0, 0, 0), u"64");
  EXPECT_EQ(NumberToString(2.5, 3, 1), u"2.5");
  EXPECT_EQ(NumberToString(2.0, 3, 1), u"2.0");
  EXPECT_EQ(NumberToString(-0.0001, 2, 0), u"0");
  // @0 becomes the text "@1", which then stays as it is, while the @1 of the original becomes "x".
  EXPECT_EQ(moxcore::utility::ReplaceInString(u"@0 Kbps (@1)", u"@1", u"x"), u"@1 Kbps (x)");  // replacements not rescanned
  try {
    moxcore::config::ThrowError(1, "$$$/mox/utility/Error/InvalidTypeConversion=Invalid type conversion.", 105, 21,
                                true, {}, {}, {}, {});
    ADD_FAILURE();
  } catch (const moxcore::config::Error& e) {
    EXPECT_EQ(e.level(), 1);
    EXPECT_STREQ(e.what(), "Invalid type conversion. (105/21)");
  }
}

}  // namespace
