// Writes a movie of many frames, each with a new JPEG bitmap (image, tables and alpha plane),
// a shape filled with it (an outline of a few hundred edges), its placement, a label and a
// stream sound block, flushing after every fourth frame as the exporter does,
// and records the heap in use after each flush. What was written must not stay in memory:
// the program fails when the heap grows by more than a small bookkeeping amount per frame.
//
//   swf-flush-memory [FRAMES]    prints one line per 1000 frames; exit 1 when the bound fails or
//                                the writer gives up (beyond 32,767 frames its character ids run out).
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/report_errors.h"
#include "swf/model/animation.h"
#include "swf/model/bitmap.h"
#include "swf/model/fill_style.h"
#include "swf/model/frame.h"
#include "swf/model/object.h"
#include "swf/model/shape.h"
#include "swf/model/sound.h"
#include "swf/tags/byte_stream.h"
#include "swf/tags/swf_exception.h"

namespace {

std::atomic<int64_t> gLiveBytes{0};
uint32_t gFrame = 0;  // the frame being made, for the message when the writer gives up

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  gLiveBytes += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  std::size_t a = static_cast<std::size_t>(align);
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  gLiveBytes += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  gLiveBytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

// Counts the bytes; keeps none of them.
class CountingStream : public OSwfByteStream {
public:
  uint32_t Tell() override { return position_; }
  void WriteByteAt(uint32_t, uint32_t position) override { position_ = position + 1; }
  void PutByte(uint32_t) override {
    ++position_;
    ++total_;
  }
  uint64_t Total() const { return total_; }

private:
  uint32_t position_ = 0;
  uint64_t total_ = 0;
};

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

static int Run(int argc, char** argv) {
  const uint32_t frames = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 10000;
  // What stays per frame is the bookkeeping that later frames may still address: the frame,
  // its bitmap and shape characters (ids, bounds, fill) and the shape's object, about 1.2 KiB;
  // the data, outline and records (about 8 KiB a frame here) are released at each flush.
  const int64_t kAllowedPerFrame = 1536;

  std::vector<uint8_t> image(6000, 0x5A), tables(300, 0x11), alpha(800, 0x22), block(417, 0x33);
  CountingStream stream;
  int64_t baseline = 0;
  int64_t worst = 0;
  {
    SwfAnimation movie;
    movie.SetFrameSize(640, 480);
    movie.SetFrameRate(25.0f);
    movie.SetBackgroundColor(1, 1, 1);
    SwfStreamSound* sound = movie.GetStreamSound();
    sound->mFormat = {2, 2, 1, 0, 882, 0};
    movie.BeginFile(&stream, 3);
    SwfObject* shown = nullptr;
    for (uint32_t i = 0; i < frames; ++i) {
      gFrame = i + 1;
      SwfFrame* frame = movie.NewFrame(true);
      SwfJPEGBitmap* bitmap = frame->NewJPEGBitmap();
      bitmap->Use();
      bitmap->SetImageData(image.data(), static_cast<uint32_t>(image.size()));
      bitmap->SetTableData(tables.data(), static_cast<uint32_t>(tables.size()));
      bitmap->SetAlphaData(alpha.data(), static_cast<uint32_t>(alpha.size()));
      bitmap->CreateTags();
      SwfShape* shape = frame->NewShape();
      shape->Use();
      shape->SetFillStyle(SwfBitmapFill(*bitmap, 0));
      shape->MoveTo(0.0f, 0.0f);
      for (int k = 1; k <= 300; ++k) shape->LineTo(static_cast<float>(k), static_cast<float>(k % 7));
      shape->ClosePath();
      shape->CreateTags();
      if (shown != nullptr) frame->RemoveObject(shown);
      shown = shape->NewObject();
      shown->SetDepth(1);
      frame->PlaceObject(shown);
      frame->AddFrameLabel("frame");
      frame->AddSoundStreamBlock(882, 0, block.data(), static_cast<uint32_t>(block.size()));
      if ((i + 1) % 4 == 0 && i + 1 != frames) {
        movie.FlushFrames();
        int64_t live = gLiveBytes.load();
        if (i + 1 == 4) baseline = live;
        int64_t allowed = baseline + kAllowedPerFrame * static_cast<int64_t>(i + 1);
        if (live - allowed > worst) worst = live - allowed;
        if ((i + 1) % 1000 == 0) {
          std::printf("frame %6u  heap %9lld bytes  written %10llu bytes\n", i + 1,
                      static_cast<long long>(live), static_cast<unsigned long long>(stream.Total()));
        }
      }
    }
    movie.FlushFrames();
    movie.EndFile();
    int64_t live = gLiveBytes.load();
    std::printf("end          heap %9lld bytes  written %10llu bytes\n", static_cast<long long>(live),
                static_cast<unsigned long long>(stream.Total()));
    std::printf("growth after the first flush: %.1f bytes per frame (bound %lld)\n",
                frames > 4 ? double(live - baseline) / double(frames - 4) : 0.0,
                static_cast<long long>(kAllowedPerFrame));
  }
  if (worst > 0) {
    std::printf("FAILED: the heap grew beyond the bound by %lld bytes\n", static_cast<long long>(worst));
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  return RunReportingErrors("swf-flush-memory", [&] {
    try {
      return Run(argc, argv);
    } catch (const SwfException& e) {
      // Every frame here defines two characters, so the 16-bit ids run out after 32,767 frames.
      std::fprintf(stderr, "swf-flush-memory: the SWF writer stopped at frame %u: %s (code %d)\n", gFrame,
                   e.message ? e.message : "no description", static_cast<int>(e.code));
      return 1;
    }
  });
}
