// Owners of the renderer's Cairo surfaces and contexts, so that every way out of a drawing step
// gives them back.
#pragma once

#include <cairo.h>

namespace tessary::render {

struct Surface {
  cairo_surface_t* s = nullptr;
  explicit Surface(cairo_surface_t* surface = nullptr) : s(surface) {}
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() {
    if (s) cairo_surface_destroy(s);
  }
};

struct Context {
  cairo_t* c;
  explicit Context(cairo_surface_t* target) : c(cairo_create(target)) {}
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() { cairo_destroy(c); }
};

}  // namespace tessary::render
