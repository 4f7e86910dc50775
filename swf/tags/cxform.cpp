/*
 * Holds multiply and add terms and writes them as one bit-packed record. Each setter recomputes
 * the single field width that all terms share, so Write can rely on width_ being current.
 */
#include "swf/tags/cxform.h"

#include "swf/tags/bit_writer.h"
#include "swf/tags/bits_needed.h"

SwfCXForm::SwfCXForm() { UpdateWidth(); }

void SwfCXForm::SetMultiply(int16_t red, int16_t green, int16_t blue, int16_t alpha) {
    multiply_[0] = red;
    multiply_[1] = green;
    multiply_[2] = blue;
    multiply_[3] = alpha;
    hasMultiply_ = true;
    hasAlpha_ = true;
    UpdateWidth();
}

void SwfCXForm::SetAdd(int16_t red, int16_t green, int16_t blue, int16_t alpha) {
    add_[0] = red;
    add_[1] = green;
    add_[2] = blue;
    add_[3] = alpha;
    hasAdd_ = true;
    hasAlpha_ = true;
    UpdateWidth();
}

void SwfCXForm::UpdateWidth() {
    // Every term counts, set or not, so the width matches what the original files carry.
    width_ = static_cast<uint8_t>(SignedWidthFor({multiply_[0], multiply_[1], multiply_[2], multiply_[3],
                                                  add_[0], add_[1], add_[2], add_[3]}));
}

void SwfCXForm::Write(SwfBitWriter& writer) {
    writer.BeginBits();
    writer.PutBits(hasAdd_ ? 1 : 0, 1);
    writer.PutBits(hasMultiply_ ? 1 : 0, 1);
    // The width must itself fit 4 bits, so 15 is the limit: a term of 256 gives width 10, while
    // 16384 gives 16 and raises the overflow.
    writer.PutFieldBits(width_, 4, this);
    const int terms = hasAlpha_ ? 4 : 3;
    // Multiply terms go before add terms, although the add flag is put first. Either setter turns
    // on alpha for both groups.
    if (hasMultiply_) {
        for (int i = 0; i < terms; ++i) {
            writer.PutSignedFieldBits(multiply_[i], width_, this);
        }
    }
    if (hasAdd_) {
        for (int i = 0; i < terms; ++i) {
            writer.PutSignedFieldBits(add_[i], width_, this);
        }
    }
    writer.FlushBits();
}
