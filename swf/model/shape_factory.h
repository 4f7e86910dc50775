#pragma once

class SwfShape;
class SwfClippingShape;

// Whoever makes shapes: the movie, each of its frames and a morph. Whichever factory made a
// character owns it, so a shape drawn for a frame is written with that frame.
class SwfShapeFactory {
public:
  SwfShapeFactory() = default;
  virtual ~SwfShapeFactory() = default;
  SwfShapeFactory(const SwfShapeFactory&) = delete;
  SwfShapeFactory& operator=(const SwfShapeFactory&) = delete;

  // A factory that cannot define characters (a movie clip's frame) answers null.
  virtual SwfShape* NewShape() { return nullptr; }
  virtual SwfClippingShape* NewClippingShape() { return nullptr; }
};
