#include "swf/model/clipping_shape.h"

#include "swf/model/object.h"
#include "swf/tags/swf_exception.h"

void SwfClippingShape::Use() {
    // A second Use must not add a second fill copy and another stroked path.
    if (mTagState != kStateNew) return;
    mTagState = kStateInUse;
    SetFillStyle(SwfSolidFill(255, 0, 0, 255));
    SetLineStyle(0.0f, 0.0f, 0.0f, 1.0f, 0.05f);
}

SwfClippingObject* SwfClippingShape::NewClippingObject() {
    auto* object = SwfGuardAlloc(this, [&] { return new SwfClippingObject(); });
    return static_cast<SwfClippingObject*>(AdoptObject(std::unique_ptr<SwfObject>(object)));
}
