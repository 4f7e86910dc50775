// The strict walker and yaswfp on files written with the tag layer, and the walker on broken ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/sample/sample_movie.h"
#include "swf/tags/action_tags.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "tests/swf/support/run_tool.h"
#include "tests/swf/support/swf_test_support.h"

using swftest::MemoryByteStream;
using swftest::RunTool;
using swftest::TempFile;
using swftest::ToolResult;

namespace {

const std::string kTools = std::string(PELAGON_SOURCE_DIR) + "/tests/tools/";

ToolResult Walk(const std::string& path) { return RunTool({PELAGON_PYTHON, kTools + "swf_walk.py", path}); }

// The --dump output carries the parsed field values that the tests search for.
ToolResult CrossCheck(const std::string& path) {
    return RunTool({PELAGON_PYTHON, kTools + "swf_crosscheck.py", path, "--dump"});
}

std::vector<uint8_t> SampleBytes() {
    MemoryByteStream stream;
    WriteSampleMovie(stream);
    return stream.Bytes();
}

// Three frames using every tag kind of the base layer.
std::vector<uint8_t> ThreeFrameBytes() {
    MemoryByteStream stream;
    SwfBitWriter writer(&stream);
    SwfFileWriter file(&writer);
    // The header goes out before the tags whose size it states, so it starts from 0 and
    // PatchFileHeader corrects it once the tags are written.
    file.SetTagsSize(0);
    // Frame sizes here are in twips, 20 to a pixel: 11000 by 8000 is 550 by 400 pixels.
    file.SetFrameSize(11000, 8000);
    file.SetFrameRate(12.0f);
    file.SetVersion(3);
    file.WriteHeader();

    ProtectTag protect;
    WriteSizedTag(file, protect);
    SetBackgroundColorTag bg;
    bg.SetColor(0x10, 0x20, 0x30);
    WriteSizedTag(file, bg);
    MysteryTag mystery;
    WriteSizedTag(file, mystery);
    // The shape must come before the placement that uses id 1, as the walker rejects a character
    // used before its definition.
    auto shape = MakeRedRectangleShapeTag(1);
    WriteSizedTag(file, *shape);
    PlaceObjectTag place;
    place.flags = PlaceObjectTag::kHasCharacter;
    place.depth = 1;
    place.characterId = 1;
    // Scale and rotation are both set so that the matrix carries both optional parts; the yaswfp
    // test looks for HasScale=1 and HasRotate=1.
    place.SetScale(0.5, 2.0);
    place.Rotate(0.25);
    // Translation is given in pixels and written in twips, so 100 and 50 are read back as 2000 and
    // 1000.
    place.SetTranslate(100.0f, 50.0f);
    // 256 stands for a factor of 1, so the colours stay as they are and alpha is halved.
    place.SetColorMultiply(256, 256, 256, 128);
    place.SetName("box");
    WriteSizedTag(file, place);
    FrameLabelTag label;
    label.SetLabel("intro");
    WriteSizedTag(file, label);
    ShowFrameTag show1;
    WriteSizedTag(file, show1);

    PlaceObjectTag move;
    // A move without a character changes what is already at depth 1, so it depends on the
    // placement in the first frame.
    move.flags = PlaceObjectTag::kMove;
    move.depth = 1;
    move.SetTranslate(10.0f, -5.0f);
    WriteSizedTag(file, move);
    DoActionTag link;
    auto url = std::make_unique<TagActionGetURL>();
    url->SetURL("http://example.com/");
    url->SetTarget("_blank");
    link.AddAction(std::move(url));
    WriteSizedTag(file, link);
    ShowFrameTag show2;
    WriteSizedTag(file, show2);

    RemoveObjectTag remove;
    remove.characterId = 1;
    remove.depth = 1;
    WriteSizedTag(file, remove);
    DoActionTag stop;
    stop.AddAction(std::make_unique<TagActionStop>());
    WriteSizedTag(file, stop);
    ShowFrameTag show3;
    WriteSizedTag(file, show3);
    file.WriteEnd();
    // The frame count is passed by hand and must equal the number of ShowFrame tags above, because
    // the walker compares the two.
    PatchFileHeader(stream, file.Header(), 3);
    return stream.Bytes();
}

TEST(SwfWalk, SampleMoviePassesWalkerAndYaswfp) {
    TempFile f("sample");
    f.Write(SampleBytes());
    const ToolResult walk = Walk(f.Path());
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    const ToolResult cross = CrossCheck(f.Path());
    ASSERT_EQ(cross.exitCode, 0) << cross.output;
    // The walker checks the structure; these strings show that a second parser also finds the
    // intended values. TranslateX=2000, for instance, is 100 pixels.
    for (const char* expected : {"Version=3", "FrameCount=1", "BackgroundColor=[255, 255, 255]", "tag=25",
                                 "FillStyleType=0, Color=[255, 0, 0, 255]", "DeltaX=7000", "VertLineFlag=1, DeltaY=-4000",
                                 "CharacterId=1", "TranslateX=2000, TranslateY=2000"}) {
        EXPECT_NE(cross.output.find(expected), std::string::npos) << expected << "\n" << cross.output;
    }
}

TEST(SwfWalk, SampleProgramWritesAPassingFile) {
    TempFile f("sample-program");
    const ToolResult run = RunTool({SWF_SAMPLE_PROGRAM, f.Path()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const ToolResult walk = Walk(f.Path());
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    // The exit codes are part of what is tested: 2 for a call without a path, 1 for a path that
    // can't be created.
    const ToolResult noArgs = RunTool({SWF_SAMPLE_PROGRAM});
    EXPECT_EQ(noArgs.exitCode, 2);
    const ToolResult badPath = RunTool({SWF_SAMPLE_PROGRAM, "/nonexistent-dir/x.swf"});
    EXPECT_EQ(badPath.exitCode, 1);
    EXPECT_NE(badPath.output.find("cannot create"), std::string::npos) << badPath.output;
}

TEST(SwfWalk, ThreeFrameMovieAgreesWithYaswfp) {
    TempFile f("three-frames");
    f.Write(ThreeFrameBytes());
    const ToolResult walk = Walk(f.Path());
    EXPECT_EQ(walk.exitCode, 0) << walk.output;
    const ToolResult cross = CrossCheck(f.Path());
    ASSERT_EQ(cross.exitCode, 0) << cross.output;
    for (const char* expected : {"FrameCount=3", "PlaceFlagHasName=1", "PlaceFlagHasColorTransform=1",
                                 "HasScale=1", "HasRotate=1", "Name='box'", "TranslateX=2000, TranslateY=1000",
                                 "PlaceFlagMove=1", "TranslateX=200", "Name='intro'", "RemoveObject(",
                                 "http://example.com/", "_blank", "name=Protect"}) {
        EXPECT_NE(cross.output.find(expected), std::string::npos) << expected << "\n" << cross.output;
    }
}

// One way to damage a good file. make takes the bytes by value, so each case alters its own copy,
// and message is the text that the walker must print for it.
struct Breakage {
    const char* what;
    std::vector<uint8_t> (*make)(std::vector<uint8_t>);
    const char* message;
};

TEST(SwfWalk, RejectsBrokenFiles) {
    // b[4] is the low byte of the file length. Cases that add or drop bytes adjust it as well, or
    // the walker could stop at the size mismatch instead of the fault meant here. The sample is 77
    // bytes long, so these small changes never carry into b[5]. In the "one short" case, 42 02
    // keeps tag code 9 and lowers the length from 3 to 2.
    const Breakage cases[] = {
        {"header length off by one", [](std::vector<uint8_t> b) { b[4]++; return b; }, "differs from the file size"},
        {"missing End", [](std::vector<uint8_t> b) { b.resize(b.size() - 2); b[4] -= 2; return b; }, "missing End"},
        {"bytes after End", [](std::vector<uint8_t> b) { b.push_back(0); b[4]++; return b; }, "after the End tag"},
        {"tag length past the end",
         [](std::vector<uint8_t> b) { b[21] = 0x3F; b[22] = 0x02; b.insert(b.begin() + 23, {0xFF, 0, 0, 0}); b[4] += 4; return b; },
         "runs past the end"},
        {"tag length one short",
         [](std::vector<uint8_t> b) { b[21] = 0x42; return b; }, "SetBackgroundColor body must be 3 bytes"},
        {"frame count mismatch", [](std::vector<uint8_t> b) { b[19] = 2; return b; }, "frame count 2 but 1"},
        {"compressed signature", [](std::vector<uint8_t> b) { b[0] = 'C'; return b; }, "not FWS"},
        {"placement of an undefined character",
         [](std::vector<uint8_t> b) { b[67] = 9; return b; }, "character 9 used before it is defined"},
    };
    const std::vector<uint8_t> good = SampleBytes();
    // Offsets used above: background tag header at 21, frame count at 19, placed id at 67.
    ASSERT_EQ(swftest::ToHex({good[21], good[22]}), "43 02");
    ASSERT_EQ(good[67], 1);
    for (const Breakage& c : cases) {
        TempFile f("broken");
        f.Write(c.make(good));
        const ToolResult walk = Walk(f.Path());
        EXPECT_EQ(walk.exitCode, 1) << c.what << "\n" << walk.output;
        // The exit code alone would also accept a file rejected for a different reason, so the
        // message has to match too.
        EXPECT_NE(walk.output.find(c.message), std::string::npos) << c.what << "\n" << walk.output;
    }
}

// A tag whose body is given as bytes, to build sprites and damaged bodies by hand.
class RawTag : public SwfTag {
public:
    RawTag(uint16_t code, std::vector<uint8_t> body) : SwfTag("Raw", code), body_(std::move(body)) {}
    // The body goes out as given, while WriteSizedTag still puts a fitting header before it.
    // Damage in the bytes therefore stays inside the tag, and the outer tag list remains well
    // formed.
    void Write(SwfBitWriter& w) override { w.PutBytes(body_.data(), static_cast<int64_t>(body_.size())); }

private:
    std::vector<uint8_t> body_;
};

// A one-frame movie: the red rectangle, a sprite with the given body (id 2 first), placed.
std::vector<uint8_t> MovieWithSprite(const std::vector<uint8_t>& spriteBody) {
    MemoryByteStream stream;
    SwfBitWriter writer(&stream);
    SwfFileWriter file(&writer);
    file.SetTagsSize(0);
    file.SetFrameSize(2000, 2000);
    file.SetFrameRate(12.0f);
    file.SetVersion(3);
    file.WriteHeader();
    auto shape = MakeRedRectangleShapeTag(1);
    WriteSizedTag(file, *shape);
    // Code 39 is DefineSprite. It follows the shape because sprite bodies place character 1, which
    // has to be defined by then.
    RawTag sprite(39, spriteBody);
    WriteSizedTag(file, sprite);
    PlaceObjectTag place;
    place.flags = PlaceObjectTag::kHasCharacter;
    place.depth = 1;
    // This matches the id that opens the sprite bodies, 02 00; a body with another id would leave
    // this placement without its character.
    place.characterId = 2;
    WriteSizedTag(file, place);
    ShowFrameTag show;
    WriteSizedTag(file, show);
    file.WriteEnd();
    PatchFileHeader(stream, file.Header(), 1);
    return stream.Bytes();
}

TEST(SwfWalk, SpritesAreWalkedWithTheirOwnFrames) {
    // id 2, one frame: PlaceObject2 of character 1 at depth 1, ShowFrame, End.
    const std::vector<uint8_t> good = swftest::Hex("02 00 01 00  85 06 02 01 00 01 00  40 00  00 00");
    // A null message marks the body that must pass; the others name the text expected from the
    // walker.
    struct Case { const char* what; std::vector<uint8_t> body; const char* message; };
    // Tag headers are little-endian: 85 06 is 0x0685, code 26 with length 5, and 40 00 is
    // ShowFrame with no body. The variants change little: 40 06 is code 25, a definition tag of
    // length 0, and 86 06 raises the placement's length to 6 to cover one extra zero byte.
    const Case cases[] = {
        {"good sprite", good, nullptr},
        {"frame count 2", swftest::Hex("02 00 02 00  85 06 02 01 00 01 00  40 00  00 00"), "sprite frame count 2 but 1"},
        {"no End", swftest::Hex("02 00 01 00  85 06 02 01 00 01 00  40 00"), "missing End tag in DefineSprite"},
        {"bytes after End", swftest::Hex("02 00 01 00  40 00  00 00 00"), "after the sprite's End"},
        {"definition inside", swftest::Hex("02 00 01 00  40 06  40 00  00 00"), "not allowed inside DefineSprite"},
        {"undefined character", swftest::Hex("02 00 01 00  85 06 02 01 00 07 00  40 00  00 00"),
         "character 7 used before it is defined"},
        {"PlaceObject2 body longer than its parts", swftest::Hex("02 00 01 00  86 06 02 01 00 01 00 00  40 00  00 00"),
         "left over"},
    };
    for (const Case& c : cases) {
        TempFile f("sprite");
        f.Write(MovieWithSprite(c.body));
        const ToolResult walk = Walk(f.Path());
        if (c.message == nullptr) {
            EXPECT_EQ(walk.exitCode, 0) << c.what << "\n" << walk.output;
            const ToolResult cross = CrossCheck(f.Path());
            EXPECT_EQ(cross.exitCode, 0) << cross.output;
            // The sprite's own tags must show up as a nested list, which starts with its
            // PlaceObject2, code 26.
            const ToolResult json = RunTool({PELAGON_PYTHON, kTools + "swf_walk.py", f.Path(), "--json"});
            EXPECT_NE(json.output.find("\"tags\": [{\"code\": 26"), std::string::npos) << json.output;
        } else {
            EXPECT_EQ(walk.exitCode, 1) << c.what << "\n" << walk.output;
            EXPECT_NE(walk.output.find(c.message), std::string::npos) << c.what << "\n" << walk.output;
        }
    }
}

TEST(SwfWalk, JsonListsEveryTag) {
    TempFile f("json");
    f.Write(SampleBytes());
    const ToolResult r = RunTool({PELAGON_PYTHON, kTools + "swf_walk.py", f.Path(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Offsets count from the start of the file: the background colour tag follows the 21-byte
    // header, and the two-byte End tag at 75 closes the file at 77. A change to the sample movie's
    // tags moves the second number.
    EXPECT_NE(r.output.find("{\"code\": 9, \"length\": 3, \"offset\": 21"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("{\"code\": 0, \"length\": 0, \"offset\": 75"), std::string::npos) << r.output;
}

}  // namespace
