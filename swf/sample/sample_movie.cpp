/*
 * Writes a one-frame movie with a red rectangle on a white background. The header goes out first
 * with a size and frame count of 0 and is patched through the stream once all tags are written.
 * The shape has to be defined before the tag that places it by its id.
 */
#include "swf/sample/sample_movie.h"

#include "swf/tags/action_tags.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/define_shape_tag.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/place_object_tag.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_factory.h"

namespace {

constexpr uint16_t kShapeId = 1;
constexpr int32_t kLeft = 2000, kTop = 2000, kWidth = 7000, kHeight = 4000;  // twips

// A closed axis-aligned rectangle path from the origin, filled with fill style 1.
void DrawRectangle(TagShape& shape, int32_t width, int32_t height) {
    // Edges are relative to the current point, so the negated ones lead back to the start:
    // (7000,0), (7000,4000), (0,4000), (0,0).
    TagChangeRecord* start = shape.NewChangeRecord();
    start->SetMoveTo(0, 0);
    start->SetFillStyle1(1);
    shape.NewStraightEdgeRecord()->SetHorizontal(width);
    shape.NewStraightEdgeRecord()->SetVertical(height);
    shape.NewStraightEdgeRecord()->SetHorizontal(-width);
    shape.NewStraightEdgeRecord()->SetVertical(-height);
    shape.NewEndRecord();
}

}  // namespace

std::unique_ptr<SwfTag> MakeRedRectangleShapeTag(uint16_t characterId) {
    std::unique_ptr<SwfTag> tag = TagFactory(32);
    // The cast is unchecked and relies on code 32, DefineShape3, giving a DefineShapeTag. Its
    // colours carry alpha, hence the fourth colour value.
    auto& shape = static_cast<DefineShapeTag&>(*tag);
    shape.SetCharacterId(characterId);
    shape.SetBounds(0, 0, kWidth, kHeight);
    shape.StylesShape()->NewSolidFill()->SetColor(0xFF, 0x00, 0x00, 0xFF);
    DrawRectangle(shape.Shape(), kWidth, kHeight);
    return tag;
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
    std::unique_ptr<SwfTag> shape = MakeRedRectangleShapeTag(kShapeId);
    WriteSizedTag(file, *shape);

    PlaceObjectTag place;
    place.flags = PlaceObjectTag::kHasCharacter;
    place.depth = 1;
    place.characterId = kShapeId;
    // Takes pixels, so 2000 twips become 100; the rectangle covers 100 to 450 across and 100 to
    // 300 down.
    place.SetTranslate(kLeft / 20.0f, kTop / 20.0f);
    WriteSizedTag(file, place);

    ShowFrameTag show;
    WriteSizedTag(file, show);
    file.WriteEnd();
    // The count of 1 must match the number of ShowFrame tags written above.
    PatchFileHeader(stream, file.Header(), 1);
}
