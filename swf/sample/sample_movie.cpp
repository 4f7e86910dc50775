#include "swf/sample/sample_movie.h"

#include "swf/tags/action_tags.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/rect.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_factory.h"

namespace {

constexpr uint16_t kShapeId = 1;
constexpr int32_t kLeft = 2000, kTop = 2000, kWidth = 7000, kHeight = 4000;  // twips

// A DefineShape3 of one solid red fill around a rectangle, written straight from the record
// layouts: the shape tag classes live in their own family and this program needs only one shape.
class RedRectangleShapeTag : public SwfDefinitionTag {
public:
    explicit RedRectangleShapeTag(uint16_t id) : SwfDefinitionTag(TagNameForCode(32), 32) { SetCharacterId(id); }

    void Write(SwfBitWriter& w) override {
        w.PutU16(CharacterId());
        SwfRect bounds(RectWidthFor(0, 0, kWidth, kHeight), 0, 0, kWidth, kHeight);
        bounds.Write(w);
        // One RGBA solid fill, no line styles.
        const uint8_t styles[] = {0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00};
        w.PutBytes(styles, sizeof styles);
        w.BeginBits();
        w.PutBits(1, 4);  // fill index bits
        w.PutBits(0, 4);  // line index bits
        // Style change: move to (0, 0) and select fill style 1.
        w.PutBits(0, 1);
        w.PutBits(0x05, 5);
        const uint32_t moveWidth = SignedWidthFor({0, 0});
        w.PutFieldBits(moveWidth, 5, this);
        w.PutSignedFieldBits(0, moveWidth, this);
        w.PutSignedFieldBits(0, moveWidth, this);
        w.PutBits(1, 1);
        PutAxisEdge(w, kWidth, false);
        PutAxisEdge(w, kHeight, true);
        PutAxisEdge(w, -kWidth, false);
        PutAxisEdge(w, -kHeight, true);
        w.PutBits(0, 6);  // end of shape
        w.FlushBits();
    }

private:
    void PutAxisEdge(SwfBitWriter& w, int32_t delta, bool vertical) {
        const uint32_t width = SignedWidthFor({delta});
        w.PutBits(3, 2);  // edge, straight
        w.PutFieldBits(width - 2, 4, this);
        w.PutBits(0, 1);  // not a general line
        w.PutBits(vertical ? 1 : 0, 1);
        w.PutSignedFieldBits(delta, width, this);
    }
};

}  // namespace

std::unique_ptr<SwfTag> MakeRedRectangleShapeTag(uint16_t characterId) {
    return std::make_unique<RedRectangleShapeTag>(characterId);
}

void WriteSampleMovie(OSwfByteStream& stream) {
    SwfBitWriter writer(&stream);
    SwfFileWriter file(&writer);
    file.SetTagsSize(0);
    file.SetFrameCount(0);
    file.SetFrameSize(550 * 20, 400 * 20);
    file.SetFrameRate(12.0f);
    file.SetVersion(3);
    file.WriteHeader();

    SetBackgroundColorTag background;
    background.SetColor(0xFF, 0xFF, 0xFF);
    WriteSizedTag(file, background);

    MysteryTag beforeShape;
    WriteSizedTag(file, beforeShape);
    RedRectangleShapeTag shape(kShapeId);
    WriteSizedTag(file, shape);

    PlaceObjectTag place;
    place.flags = PlaceObjectTag::kHasCharacter;
    place.depth = 1;
    place.characterId = kShapeId;
    place.SetTranslate(kLeft / 20.0f, kTop / 20.0f);
    WriteSizedTag(file, place);

    ShowFrameTag show;
    WriteSizedTag(file, show);
    file.WriteEnd();
    PatchFileHeader(stream, file.Header(), 1);
}
