/*
 * Gathers a font's name, flags and glyph outlines into a DefineFont and a DefineFontInfo tag. The
 * constructor makes both tags, NewGlyph adds a shape to the first while the font is in use, and
 * CreateTags finishes the glyphs and fills the second. A glyph's position ties these together:
 * entry i of mGlyphs, of the tag's shapes and of the code table belong to one character, so none
 * of them may be reordered alone.
 */
#include "swf/model/font.h"

#include <algorithm>

#include "swf/model/animation.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/swf_exception.h"
#include "swf/tags/tag_factory.h"

namespace {

template <typename T>
T* Expect(SwfTag* tag, const void* owner) {
    // A null tag and a tag of another class both cast to null and throw here, so the font never
    // starts out with a missing tag.
    auto* typed = dynamic_cast<T*>(tag);
    if (!typed) throw SwfException(kSwfErrorNoTagClass, "No font tag class.", owner);
    return typed;
}

}  // namespace

// The bits are renumbered, not copied: model 33 (32 + 1) becomes 1 + 4 = 5. Model bits 64 and 128
// are dropped.
uint8_t FontInfoFlags(uint8_t model) {
    uint8_t flags = 0;
    if (model & 1) flags |= 4;
    if (model & 2) flags |= 2;
    if (model & 4) flags |= 32;
    if (model & 8) flags |= 8;
    if (model & 16) flags |= 16;
    if (model & 32) flags |= 1;
    return flags;
}

SwfFont::SwfFont(SwfAnimation* movie) : SwfCharacter(movie) {
    if (movie) mCurveTolerance = movie->mCurveTolerance;
    // The order of these two lines is the order in the tag list, with the font ahead of the info
    // that refers to it. Both carry the font's id, since DefineFontInfo names its font that way.
    mFontTag = Expect<DefineFontTag>(AppendTag(TagFactory(10)), this);
    mInfoTag = Expect<DefineFontInfoTag>(AppendTag(TagFactory(13)), this);
    mFontTag->SetCharacterId(static_cast<uint16_t>(CharacterId()));
    mInfoTag->SetCharacterId(static_cast<uint16_t>(CharacterId()));
}

SwfFont::~SwfFont() = default;

void SwfFont::SetName(const uint8_t* bytes, uint32_t length) {
    const uint32_t kept = std::min(length, kMaxNameLength);
    SwfGuardAlloc(this, [&] { mName.assign(bytes, bytes + kept); });
}

SwfGlyph* SwfFont::NewGlyph(uint32_t code) {
    if (mTagState != kStateInUse || !mFontTag) return nullptr;
    TagShape* records = mFontTag->NewGlyphShape();
    return SwfGuardAlloc(this, [&] {
        // The glyph takes the tolerance the font has now, so a later change applies only to glyphs
        // made after it. Codes are not checked for duplicates.
        mGlyphs.push_back(std::make_unique<SwfGlyph>(code, records, mCurveTolerance));
        mGlyphs.back()->Use();
        return mGlyphs.back().get();
    });
}

// Of several glyphs with the same code the first is found. The -1 for an unknown code passes
// through GlyphByCode to GlyphByIndex, which turns it into null.
int32_t SwfFont::GlyphIndex(uint32_t code) const {
    for (size_t i = 0; i < mGlyphs.size(); ++i) {
        if (mGlyphs[i]->Code() == code) return static_cast<int32_t>(i);
    }
    return -1;
}

SwfGlyph* SwfFont::GlyphByCode(uint32_t code) const { return GlyphByIndex(GlyphIndex(code)); }

SwfGlyph* SwfFont::GlyphByIndex(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= mGlyphs.size()) return nullptr;
    return mGlyphs[static_cast<size_t>(index)].get();
}

void SwfFont::CreateTags() {
    if (mTagState != kStateInUse) return;
    if (mGlyphs.empty()) {
        // A font without glyphs is not a valid DefineFont; it writes nothing at all.
        RemoveTag(mFontTag);
        RemoveTag(mInfoTag);
        // The discarded results of RemoveTag have just deleted both tags, so the pointers must not
        // survive them. NewGlyph tests mFontTag for this.
        mFontTag = nullptr;
        mInfoTag = nullptr;
        mTagState = kStateReady;
        return;
    }
    // A glyph whose records were never made would leave its shape without an end record and
    // the whole font unreadable, so unfinished glyphs are finished here.
    for (auto& glyph : mGlyphs) glyph->CreateTags();
    mInfoTag->SetName(mName.data(), static_cast<uint32_t>(mName.size()));
    mInfoTag->mFlags = FontInfoFlags(mFlags);
    mInfoTag->SetFont(mFontTag);
    // The check has to precede the cast below, where 65536 glyphs would turn into a count of 0.
    if (mGlyphs.size() > 0xFFFF) ThrowSwfOverflow("A font holds at most 65535 glyphs.", this);
    FontCodeTable* codes =
        mInfoTag->NewCodeTable(static_cast<uint16_t>(mGlyphs.size()), (mFlags & kFlagWideCodes) != 0);
    for (const auto& glyph : mGlyphs) codes->Append(glyph->Code());
    mTagState = kStateReady;
}
