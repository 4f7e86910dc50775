// The movie's and the frames' factories for shapes, clipping shapes, texts and fonts. What
// the movie makes it owns and writes at the first flush that finds it ready; what a frame
// makes is written with that frame.
#include "swf/model/animation.h"
#include "swf/model/clipping_shape.h"
#include "swf/model/font.h"
#include "swf/model/frame.h"
#include "swf/model/shape.h"
#include "swf/model/text.h"
#include "swf/tags/swf_exception.h"

// The movie is passed twice, as the source of the character id and as the shape factory. The frame
// versions below pass the frame as the factory instead.
SwfShape* SwfAnimation::NewShape() {
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfShape>(this, this, false)); });
}

SwfClippingShape* SwfAnimation::NewClippingShape() {
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfClippingShape>(this, this)); });
}

SwfText* SwfAnimation::NewText() {
    // The flag is read when the text is made, so changing it later affects only texts made
    // afterwards.
    const bool asShape = (mFlags & kFlagTextAsShape) != 0;
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfText>(this, this, asShape)); });
}

SwfText* SwfAnimation::NewClippingText() {
    // The explicit return type converts the new clipping text to its base pointer inside the
    // lambda, so the result matches what this method declares.
    return SwfGuardAlloc(this, [&]() -> SwfText* {
        return AdoptDefinition(std::make_unique<SwfClippingText>(this, this));
    });
}

SwfFont* SwfAnimation::NewFont() {
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfFont>(this)); });
}

SwfShape* SwfFrame::NewShape() {
    // The test comes before construction, so a refused request uses up no character id. Callers
    // have to expect null here, unlike with the movie's own factory.
    if (!MayDefine()) return nullptr;
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfShape>(Movie(), this, false)); });
}

SwfClippingShape* SwfFrame::NewClippingShape() {
    if (!MayDefine()) return nullptr;
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfClippingShape>(Movie(), this)); });
}

SwfText* SwfFrame::NewText() {
    if (!MayDefine()) return nullptr;
    // The setting belongs to the movie, so its frames follow it too. Without a movie the text is
    // not made as a shape.
    const bool asShape = Movie() && (Movie()->mFlags & SwfAnimation::kFlagTextAsShape) != 0;
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfText>(Movie(), this, asShape)); });
}

SwfText* SwfFrame::NewClippingText() {
    if (!MayDefine()) return nullptr;
    return SwfGuardAlloc(this, [&]() -> SwfText* {
        return AdoptDefinition(std::make_unique<SwfClippingText>(Movie(), this));
    });
}

SwfFont* SwfFrame::NewFont() {
    if (!MayDefine()) return nullptr;
    // A font takes no shape factory, only the movie. Its id comes from the same movie-wide
    // sequence as those of the other characters, whichever frame makes it.
    return SwfGuardAlloc(this, [&] { return AdoptDefinition(std::make_unique<SwfFont>(Movie())); });
}
