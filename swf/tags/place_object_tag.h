#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "swf/geometry/matrix.h"
#include "swf/tags/cxform.h"
#include "swf/tags/swf_string.h"
#include "swf/tags/swf_tag.h"
#include "swf/tags/tag_matrix.h"

// PlaceObject2 (code 26; the factory gives the same class for 4): places, moves or recolours
// what stands at a depth. Only the parts whose flag is set are written.
class PlaceObjectTag : public SwfControlTag {
public:
    static constexpr uint8_t kMove = 1;
    static constexpr uint8_t kHasCharacter = 2;
    static constexpr uint8_t kHasMatrix = 4;
    static constexpr uint8_t kHasColorTransform = 8;
    static constexpr uint8_t kHasRatio = 16;
    static constexpr uint8_t kHasName = 32;
    static constexpr uint8_t kHasClipDepth = 64;

    PlaceObjectTag(const char* name, uint16_t code) : SwfControlTag(name, code) {}
    PlaceObjectTag();
    PlaceObjectTag(const PlaceObjectTag& other);

    void SetColorMultiply(int16_t red, int16_t green, int16_t blue, int16_t alpha);
    void SetColorAdd(int16_t red, int16_t green, int16_t blue, int16_t alpha);
    void SetName(const std::string& name);
    // 0 is ignored: no flag.
    void SetRatio(uint16_t ratio);
    // Pixels; truncated toward zero to whole twips.
    void SetTranslate(float x, float y);
    void Rotate(double angle);
    void SetScale(double sx, double sy);
    void SetSkew(double a, double b);
    // Nine floats, translation in twips; replaces the tag's matrix.
    void SetMatrix(const SwfMatrix& matrix);
    void SetMatrix(const float (&elements)[9]) { SetMatrix(SwfMatrix(elements)); }

    void Write(SwfBitWriter& writer) override;

    // Set directly by the frame: kMove, kHasCharacter and kHasClipDepth.
    uint8_t flags = 0;
    uint16_t depth = 0;
    uint16_t characterId = 0;
    uint16_t clipDepth = 0;

    const TagMatrix* Matrix() const { return matrix_.get(); }
    const SwfCXForm* ColorTransform() const { return cxform_.get(); }
    uint16_t Ratio() const { return ratio_; }
    const SwfString& ObjectName() const { return name_; }

private:
    TagMatrix& EnsureMatrix();
    SwfCXForm& EnsureColorTransform();

    std::unique_ptr<TagMatrix> matrix_;
    std::unique_ptr<SwfCXForm> cxform_;
    uint16_t ratio_ = 0;
    SwfString name_;
};
