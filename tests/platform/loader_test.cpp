// The project loader: a project with every feature, and one clear message per bad file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tessary/gp_suites.h"
#include "platform/tessary/model/json_reader.h"
#include "platform/tessary/model/loader.h"
#include "tests/platform/support/media_files.h"

namespace tessary::model {
namespace {


// Every feature the exporter reads, in one project. Paths are relative to the project file.
const char kFullProject[] = R"({
  "project": "Everything",
  "items": [
    {"id": "blue", "type": "solid", "name": "Blue Solid", "width": 100, "height": 50, "color": [0, 0, 1]},
    {"id": "logo", "type": "image", "file": "media/logo.png"},
    {"id": "photo", "type": "image", "name": "Photo", "file": "media/photo.jpg"},
    {"id": "seq", "type": "still_sequence", "files": ["media/f1.png", "media/f2.png"], "frame_rate": 12},
    {"id": "tone", "type": "sound", "file": "media/tone.wav"},
    {"id": "art", "type": "artwork", "file": "media/logo.png", "width": 200, "height": 100, "layers": 3},
    {"id": "inner", "type": "composition", "name": "Inner", "width": 50, "height": 50, "frame_rate": 15,
     "duration": "1/1", "layers": [{"source": "blue"}]},
    {"id": "main", "type": "composition", "name": "Main", "width": 320, "height": 240, "frame_rate": 15,
     "duration": 4, "work_area": {"start": 0.2, "duration": "3"}, "background": "#102030",
     "display_start": 1, "flags": {"motion_blur": true}, "shutter_angle": 90, "motion_blur_samples": 8,
     "layers": [
       {"name": "Title", "type": "text", "in": 0.5, "out": 3,
        "text": {"keys": [{"time": 0, "value": {"text": "Hi", "size": 24, "fill": "#ffffff"}},
                          {"time": 1, "value": "Hello"}]}},
       {"name": "Masked", "source": "photo", "quality": "draft", "transfer_mode": "screen",
        "masks": [
          {"name": "Oval", "mode": "add", "inverted": true,
           "path": {"keys": [{"time": 0, "value": {"vertices": [[0, 0], [10, 0], {"x": 10, "y": 10, "in": [1, 2], "out": [3, 4]}]}},
                             {"time": 1, "value": {"vertices": [[0, 0], [20, 0], [20, 20]]}, "interpolation": "hold"}]},
           "opacity": {"keys": [{"time": 0, "value": 100}, {"time": 2, "value": 50}]},
           "feather": 2, "expansion": 1},
          {"mode": "difference", "path": {"closed": false, "vertices": [[1, 1], [2, 2]]}}]},
       {"source": "logo", "3d": true, "adjustment": true, "motion_blur": true, "video": false, "audio": false,
        "guide": true, "track_matte": "luma", "start": 0.5,
        "effects": [{"match_name": "KRVN Path Text", "name": "Path Text", "params": {"size": 12}},
                    {"match_name": "KRVN Slider Control", "active": false}],
        "markers": [{"time": 2, "comment": "late"}, {"time": 1, "comment": "intro", "url": "http://example.com/",
                     "target": "_self"}],
        "transform": {"anchor": [16, 16], "position": {"keys": [{"time": 0, "value": [0, 0]}, {"time": 2, "value": [100, 50]}]},
                      "scale": [50, 200], "rotation": 90, "opacity": 80}},
       {"source": "seq"}, {"source": "tone"}, {"source": "art"}, {"source": "inner"},
       {"type": "shape", "name": "Shape"}, {"type": "camera"}
     ]},
    {"id": "walk", "type": "artwork", "files": ["media/w1.drafton", "media/absent.drafton"], "frame_rate": 2,
     "width": 10, "height": 10}
  ]
})";

// Each test gets its own media folder holding the files that kFullProject names, except
// media/absent.drafton, which is deliberately not written so that the loader meets an artwork
// sequence with a missing frame.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    // The folder has to exist before the writers run, since opening an output stream does not
    // create directories. The sizes written below differ between the logo (64 by 32) and the photo
    // (40 by 30), so a test can tell whose header was read.
    std::filesystem::create_directories(dir_ + "/media");
    testing::WritePngHeader(dir_ + "/media/logo.png", 64, 32);
    testing::WriteJpegHeader(dir_ + "/media/photo.jpg", 40, 30);
    testing::WritePngHeader(dir_ + "/media/f1.png", 8, 8);
    testing::WritePngHeader(dir_ + "/media/f2.png", 8, 8);
    // 2205 frames at 22050 a second make a tenth of a second of sound; the test of the full
    // project reads both numbers back.
    testing::WriteWav(dir_ + "/media/tone.wav", 22050, 2, 2205);
    std::ofstream(dir_ + "/media/w1.drafton") << R"({"drafton": 1, "ops": []})";
  }

  // Writes the text beside the media folder, because paths in a project are relative to the
  // project file, then loads it from disk. A LoadError passes through to the caller. A second call
  // in one test overwrites p.json.
  std::unique_ptr<Project> Load(const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the same file.
    std::ofstream(dir_ + "/p.json") << text;
    return LoadProjectFile(dir_ + "/p.json");
  }

  // A member rather than a local of SetUp, so the folder object lasts through the test body and
  // the loads made there.
  tessary::testing::TempMediaFolder temp_;
  std::string dir_;
};

// Items are checked by index, in the order of the "items" array: 0 blue, 1 logo, 2 photo, 3 seq, 4
// tone, 5 art, 6 inner, 7 main, 8 walk. Inserting an item in kFullProject shifts the numbers used
// here.
TEST_F(LoaderTest, AProjectWithEveryFeatureLoads) {
  const auto p = Load(kFullProject);
  // An assertion rather than an expectation, since the lines below index up to item 8 and a
  // shorter list would be read past its end.
  ASSERT_EQ(p->items.size(), 9u);
  EXPECT_EQ(p->name, "Everything");
  // The logo gives no "name", so it is called after its file, without the folder. Its width of 64
  // is not in the project either and comes from the PNG header that SetUp wrote.
  EXPECT_EQ(p->items[1]->name, "logo.png");
  EXPECT_EQ(p->items[1]->width, 64);
  EXPECT_EQ(p->items[1]->file_type(), QXGP_FileType_PNG);
  EXPECT_EQ(p->items[2]->file_type(), QXGP_FileType_JPEG);
  EXPECT_EQ(p->items[2]->height, 30);
  EXPECT_EQ(p->items[3]->files.size(), 2u);
  EXPECT_EQ(p->items[4]->sound.sample_rate, 22050);
  EXPECT_EQ(p->items[4]->sound.frames, 2205);
  // The file behind this artwork is logo.png, yet the type is DRAFTON: for an artwork the item's
  // own type decides, not the extension or the contents of the file.
  EXPECT_EQ(p->items[5]->file_type(), QXGP_FileType_DRAFTON);
  EXPECT_EQ(p->items[5]->artwork_layers, 3);
  EXPECT_FALSE(p->items[5]->artwork_sequence);
  // An artwork sequence may name a file that is not there: that frame is missing footage.
  const Item& walk = *p->items[8];
  EXPECT_TRUE(walk.artwork_sequence);
  EXPECT_EQ(walk.file_type(), QXGP_FileType_DRAFTON);
  EXPECT_EQ(walk.name, "w1.drafton");
  ASSERT_EQ(walk.files.size(), 2u);
  // The path is resolved against the project's folder even though no such file exists, so the
  // missing frame keeps its place in the sequence and the later frames would keep their numbers.
  EXPECT_EQ(walk.files[1], dir_ + "/media/absent.drafton");
  EXPECT_EQ(walk.SequenceFrameAt({1, 2}), 1u);  // 0.5 s at 2 frames a second
  // A third of a second at 2 frames a second is 0.67 of a frame, which rounds down to frame 0.
  // Nine seconds would be frame 18, past the end, so the next line gets the last index, 1.
  EXPECT_EQ(walk.SequenceFrameAt({1, 3}), 0u);
  EXPECT_EQ(walk.SequenceFrameAt({9, 1}), 1u);  // the last frame holds

  // FindComposition goes by the "name" of the composition, here "Main", and not by its id, "main".
  // The pointer belongs to the project, so p has to stay alive while it and the references taken
  // from it are used.
  const Item* main = p->FindComposition("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(p->FindComposition(""), p->items[6].get());  // the first composition
  const Composition& c = *main->comp;
  EXPECT_EQ(c.work_start.value, 1);
  EXPECT_EQ(c.work_start.scale, 5u);  // 0.2 s held exactly
  EXPECT_EQ(c.flags, QXGP_CompFlag_ENABLE_MOTION_BLUR);
  EXPECT_EQ(c.shutter_angle, 90);
  EXPECT_EQ(c.shutter_phase, -90);  // the host's default
  EXPECT_EQ(c.motion_blur_samples, 8);
  const Composition& inner = *p->items[6]->comp;
  // The inner composition gives neither a shutter angle nor a sample count, so these are the
  // loader's defaults, while the outer one shows that given values replace them.
  EXPECT_EQ(inner.shutter_angle, 180);
  EXPECT_EQ(inner.motion_blur_samples, 16);
  // The background "#102030" is read as two hex digits a channel: green is 0x20, that is 32 of 255
  // or about 0.125. Comparing with a tolerance leaves room for rounding in the division.
  EXPECT_NEAR(c.background.green, 0x20 / 255.0, 1e-12);
  ASSERT_EQ(c.layers.size(), 9u);

  const Layer& text = *c.layers[0];
  EXPECT_EQ(text.object_type, QXGP_ObjectType_TEXT);
  // The two keys are written in both permitted forms, an object with size and fill at time 0 and a
  // bare string at time 1. Half way between them the first document is still returned whole, as
  // text is not blended.
  EXPECT_EQ(text.text.At({1, 2}).text, "Hi");  // documents hold until the next key
  EXPECT_EQ(text.text.At({1, 1}).text, "Hello");

  const Layer& masked = *c.layers[1];
  EXPECT_EQ(masked.quality, QXGP_Quality_DRAFT);
  EXPECT_EQ(masked.transfer_mode, QXGP_Xfer_SCREEN);
  ASSERT_EQ(masked.masks.size(), 2u);
  EXPECT_TRUE(masked.masks[0].inverted);
  // The second vertex moves from x 10 at time 0 to x 20 at time 1, so at half a second it is 15.
  // The "hold" on the second key affects what follows that key and not the stretch before it.
  EXPECT_EQ(masked.masks[0].path.At({1, 2}).vertices[1].x, 15);   // linear half way
  EXPECT_EQ(masked.masks[0].path.At({3, 2}).vertices[1].x, 20);   // held after the last key
  // The third vertex is given as an object with tangents, unlike its neighbours, which are bare
  // pairs. Its "out" is [3, 4], so out_y is 4 when read exactly on the first key.
  EXPECT_EQ(masked.masks[0].path.At({0, 1}).vertices[2].out_y, 4);
  // Opacity falls from 100 at time 0 to 50 at time 2, so one second in it is half way, at 75.
  EXPECT_EQ(masked.masks[0].opacity.At({1, 1}), 75);
  // The file gives feather as the single number 2, which is spread over both axes; the second axis
  // is checked because it is the one a scalar could leave unset.
  EXPECT_EQ(masked.masks[0].feather.At({0, 1})[1], 2);
  // This mask has no name in the file and is named by its position, counted from 1.
  EXPECT_EQ(masked.masks[1].name, "Mask 2");
  EXPECT_EQ(masked.masks[1].mode, QXGP_MaskMode_DIFFERENCE);
  EXPECT_FALSE(masked.masks[1].path.At({0, 1}).closed);

  const Layer& logo = *c.layers[2];
  EXPECT_TRUE(logo.three_d && logo.adjustment && logo.motion_blur && logo.guide && logo.track_matte);
  EXPECT_FALSE(logo.video || logo.audio);
  // The layer sets no transfer mode of its own. "track_matte": "luma" is expressed in two fields,
  // the track_matte flag checked above and this transfer mode.
  EXPECT_EQ(logo.transfer_mode, QXGP_Xfer_LUMA_MATTE);
  ASSERT_EQ(logo.effects.size(), 2u);
  // Effect parameters are kept as JSON text and not interpreted here. The text is written out
  // again without spaces, so {"size": 12} in the file becomes {"size":12}.
  EXPECT_EQ(logo.effects[0].params_json, R"({"size":12})");
  // The second effect says "active": false, which leaves no flag set.
  EXPECT_EQ(logo.effects[1].flags, 0);
  ASSERT_EQ(logo.markers.size(), 2u);
  // The file lists the marker at 2 s ("late") before the one at 1 s ("intro"), so finding "intro"
  // at index 0 shows the order was changed on loading.
  EXPECT_EQ(logo.markers[0].comment, u"intro");  // sorted by time
  EXPECT_EQ(logo.markers[0].target, u"_self");
  // Position runs from [0, 0] at time 0 to [100, 50] at time 2, so x is 50 after one second.
  EXPECT_EQ(logo.position.At({1, 1})[0], 50);
  EXPECT_EQ(logo.out_point.value, 4);  // the composition's end by default
  // A layer's source is a pointer to the project's own item, not a copy. Layer 6 names "inner",
  // which is item 6 of the project.
  EXPECT_EQ(c.layers[6]->source, p->items[6].get());
  EXPECT_EQ(c.layers[7]->object_type, QXGP_ObjectType_SHAPE);
}

TEST_F(LoaderTest, EveryBadFileGivesOneMessageNamingThePlace) {
  struct Case {
    std::string text, place, what;
  } cases[] = {
      {R"({"project": "P", "items": [}")", "line 1, column 28", "not valid JSON"},
      {R"([])", "/", "a project file holds one object"},
      // Refused while parsing, before the text's end is even read.
      {R"({"project": "P", "items": [0, )" + std::string(200, '['), "/items/1" + [] {
         // The root object is level 1 and the items array level 2, so /items/1 opens level 3.
         // Another 98 steps of "/0" lead to level 101, the first one beyond the limit of 100.
         std::string p;
         for (int i = 0; i < 98; ++i) p += "/0";
         return p;
       }(), "arrays and objects nest more than 100 levels deep here"},
      {R"({"project": 77777e7777})", "/", "number overflow"},
      {R"({"items": []})", "/", "the required key \"project\" is missing"},
      {R"({"project": "P", "items": [], "extra": 1})", "/", "unknown key \"extra\""},
      {R"({"project": "P", "items": []})", "/items", "a project needs at least one item"},
      {R"({"project": "P", "items": [{"id": "s", "type": "solid", "width": 0, "height": 1, "color": "#000000"}]})",
       "/items/0/width", "0 is out of range (1 to 30000)"},
      {R"({"project": "P", "items": [{"id": "s", "type": "solid", "width": 1, "height": 1, "color": "red"}]})",
       "/items/0/color", "expected a colour"},
      {R"({"project": "P", "items": [{"id": "s", "type": "solid", "width": 1, "height": 1, "color": "#000000"}]})",
       "/items", "a project needs at least one composition"},
      {R"({"project": "P", "items": [{"id": "x", "type": "hologram"}]})", "/items/0/type", "unknown item type"},
      {R"({"project": "P", "items": [{"id": "i", "type": "image", "file": "nope.png"}]})", "/items/0/file", "does not exist"},
      {R"({"project": "P", "items": [{"id": "i", "type": "image", "file": "media/tone.wav"}]})", "/items/0/file",
       "is not a PNG or JPEG image"},
      {R"({"project": "P", "items": [{"id": "i", "type": "sound", "file": "media/logo.png"}]})", "/items/0/file",
       "is not a readable sound file"},
      {R"({"project": "P", "items": [{"id": "a", "type": "artwork", "file": "media/logo.png", "files": ["x"],
           "width": 1, "height": 1}]})", "/items/0/file", "an artwork has a \"file\" or a sequence of \"files\""},
      {R"({"project": "P", "items": [{"id": "a", "type": "artwork", "files": [], "width": 1, "height": 1}]})",
       "/items/0/files", "an artwork sequence needs at least one file"},
      {R"({"project": "P", "items": [{"id": "a", "type": "artwork", "file": "media/logo.png", "frame_rate": 5,
           "width": 1, "height": 1}]})", "/items/0/frame_rate", "only an artwork sequence"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"source": "ghost"}]}]})", "/items/0/layers/0/source", "no item has the id \"ghost\""},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"source": "c"}]}]})", "/items/0/layers/0/source", "a composition cannot hold itself"},
      {R"({"project": "P", "items": [
           {"id": "a", "type": "composition", "width": 1, "height": 1, "frame_rate": 10, "duration": 1, "layers": [{"source": "b"}]},
           {"id": "b", "type": "composition", "width": 1, "height": 1, "frame_rate": 10, "duration": 1, "layers": [{"source": "a"}]}]})",
       "/items/0", "contains itself through its layers"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"type": "text", "text": "t", "transform": {"opacity": {"keys": [
           {"time": 1, "value": 50}, {"time": 1, "value": 60}]}}}]}]})",
       "/items/0/layers/0/transform/opacity/keys/1/time", "key times must increase"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"type": "text", "text": "t", "masks": [{"path": {"vertices": []}}]}]}]})",
       "/items/0/layers/0/masks/0/path/vertices", "a mask path needs at least one vertex"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "work_area": {"start": 0.5, "duration": 1}, "layers": []}]})", "/items/0/work_area",
       "the work area ends after the composition"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": "1/0", "layers": []}]})", "/items/0/duration", "expected a time"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"type": "text"}]}]})", "/items/0/layers/0", "a \"text\" layer needs a \"text\""},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"type": "text", "text": "t", "in": 1, "out": 0.5}]}]})", "/items/0/layers/0",
       "the layer's out point is not after its in point"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "layers": [{"type": "text", "text": "t", "postion": [1, 2]}]}]})", "/items/0/layers/0",
       "unknown key \"postion\""},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "motion_blur_samples": 1, "layers": []}]})", "/items/0/motion_blur_samples",
       "1 is out of range (2 to 64)"},
      {R"({"project": "P", "items": [{"id": "c", "type": "composition", "width": 1, "height": 1, "frame_rate": 10,
           "duration": 1, "shutter_angle": 721, "layers": []}]})", "/items/0/shutter_angle", "out of range"},
  };
  // A case that loads without an error is recorded as a failure and the loop goes on, so one run
  // reports all such cases. An exception of another type is not caught here and ends the test.
  for (const Case& c : cases) {
    try {
      Load(c.text);
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const LoadError& e) {
      const std::string m = e.what();
      // Searching backwards from position 0 can match at the start alone, so this checks that the
      // message begins with the file and place. The text of the fault may stand anywhere in the
      // message.
      EXPECT_EQ(m.rfind(dir_ + "/p.json: at " + c.place + ": ", 0), 0u) << m;
      EXPECT_NE(m.find(c.what), std::string::npos) << m;
    }
  }
}

// Compositions nested 100000 deep in a chain, and 60 deep where each holds the next twice (2^60
// paths), load at once; a cycle at the far end of a chain is still found.
TEST_F(LoaderTest, DeepAndSharedNestingIsCheckedQuickly) {
  // Gives the JSON of one composition; layers is the finished text between the brackets of its
  // layer list.
  auto comp = [](const std::string& id, const std::string& layers) {
    return R"({"id": ")" + id + R"(", "type": "composition", "width": 1, "height": 1, "frame_rate": 1, "duration": 1, "layers": [)" +
           layers + "]}";
  };
  // The solid "s" is always item 0, then come c0, c1 and so on, each holding the next, with the
  // last one holding the item named by last. After them come d0, d1 and so on, each holding the
  // next twice and the last holding "s". With a chain, composition cN is therefore item N + 1.
  auto project = [&](int chain, int shared, const std::string& last) {
    std::string items = R"({"id": "s", "type": "solid", "width": 1, "height": 1, "color": "#000000"})";
    for (int i = 0; i < chain; ++i)
      items += "," + comp("c" + std::to_string(i), R"({"source": ")" + (i + 1 < chain ? "c" + std::to_string(i + 1) : last) + R"("})");
    // Two layers a level double the number of paths: 32 levels give 2^32 of them. A check that
    // followed each path separately, instead of remembering compositions already examined, would
    // not finish in a reasonable time.
    for (int i = 0; i < shared; ++i) {
      const std::string next = i + 1 < shared ? "d" + std::to_string(i + 1) : "s";
      items += "," + comp("d" + std::to_string(i), R"({"source": ")" + next + R"("}, {"source": ")" + next + R"("})");
    }
    return R"({"project": "P", "items": [)" + items + "]}";
  };
  // As deep as compositions may nest, each level holding the next twice: loaded.
  EXPECT_EQ(Load(project(0, 32, "s"))->items.size(), 33u);
  // A chain of 100000 is refused at the first 33 levels the walk finds, with their chain.
  try {
    Load(project(100000, 0, "s"));
    ADD_FAILURE() << "a chain of 100000 compositions was loaded";
  } catch (const LoadError& e) {
    // The innermost composition is c99999, and counting outwards from it c99967 is the 33rd level,
    // one more than may be nested. The solid at index 0 makes it item 99968. The depth is thus
    // measured from the inner end, not from c0.
    EXPECT_EQ(e.place(), "/items/99968");
    EXPECT_NE(std::string(e.what()).find("the composition \"c99967\" holds compositions 33 levels deep (\"c99967\" > "
                                         "\"c99968\" > "),
              std::string::npos)
        << e.what();
  }
  try {
    // The last composition, c999, holds c0 again. The loop is far longer than the depth limit, yet
    // it has to be reported as a cycle and not as deep nesting, at c0, which is item 1.
    Load(project(1000, 0, "c0"));
    ADD_FAILURE() << "a cycle was loaded";
  } catch (const LoadError& e) {
    EXPECT_EQ(e.place(), "/items/1");
    EXPECT_NE(std::string(e.what()).find("the composition \"c0\" contains itself through its layers"), std::string::npos);
  }
}

TEST(JsonTimes, SecondsBecomeTheSimplestExactFraction) {
  struct Case {
    double seconds;
    int32_t value;
    uint32_t scale;
  } cases[] = {{0.2, 1, 5}, {1.0 / 15, 1, 15}, {0.0666666667, 1, 15}, {2.5, 5, 2}, {-0.75, -3, 4}, {0, 0, 1}};
  // The conversion accepts small rounding in the input: 0.0666666667 is not exactly 1/15 but gives
  // 1 over 15. The scale is unsigned, so the sign goes into the value (-0.75 is -3 over 4), and
  // zero is 0 over 1.
  for (const Case& c : cases) {
    Z_Time t;
    ASSERT_TRUE(SecondsToTime(c.seconds, &t)) << c.seconds;
    EXPECT_EQ(t.value, c.value) << c.seconds;
    EXPECT_EQ(t.scale, c.scale) << c.seconds;
  }
  Z_Time t;
  // Even at a scale of 1 the value would be 1e12, far above the 2147483647 an int32_t can hold, so
  // the conversion reports failure instead of a wrapped number.
  EXPECT_FALSE(SecondsToTime(1e12, &t));
}

}  // namespace
}  // namespace tessary::model
