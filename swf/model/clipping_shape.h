#pragma once
#include "swf/model/shape.h"

class SwfClippingObject;

// A shape used as a mask: it is filled opaque red with a hairline so that players draw it as
// a solid area, and it is placed only through clipping objects.
class SwfClippingShape : public SwfShape {
 public:
    SwfClippingShape(SwfAnimation* movie, SwfShapeFactory* owner) : SwfShape(movie, owner) {}

    // Idempotent: the mask's fill and line style are set only when the shape goes into use.
    void Use() override;
    SwfObject* NewObject() override { return nullptr; }
    SwfClippingObject* NewClippingObject();
};
