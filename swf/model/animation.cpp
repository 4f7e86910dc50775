/*
 * Collects a movie's characters, frames and loose tags and writes them to a stream in stages.
 * Setters and factories fill a tag queue and a list of pending definitions; FlushFrames plans
 * which definitions and frames can go out, moves their tags to the end of the queue, and
 * WriteQueue sends the queue to the file writer. BeginFile has to come before FlushFrames and
 * EndFile, since it creates the writers both need. The set of defined ids, the byte count and the
 * frame count carry over from one flush to the next.
 */
#include "swf/model/animation.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "swf/model/bitmap.h"
#include "swf/model/color_byte.h"
#include "swf/model/button.h"
#include "swf/model/frame.h"
#include "swf/model/model_errors.h"
#include "swf/model/model_tags.h"
#include "swf/model/morph.h"
#include "swf/model/movie_clip.h"
#include "swf/model/sound.h"
#include "swf/tags/bit_writer.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/file_writer.h"
#include "swf/tags/number_formats.h"
#include "swf/tags/small_tags.h"
#include "swf/tags/swf_exception.h"

namespace {

constexpr const char* kMessageIdsExhausted =
    "No SWF character id is left: a movie holds at most 65535 characters.";
constexpr const char* kMessageFileTooLarge =
    "The SWF file would grow beyond 4 GiB, the most its header can count.";
constexpr const char* kMessageNoFile = "The movie has no output file: BeginFile was not called.";

// WriteQueue counts these bytes in advance, so that the End tag still fits after the last flush.
constexpr uint32_t kEndTagSize = 2;

}  // namespace

SwfAnimation::SwfAnimation() : SwfFrameSequence(this) {}

// mClosing is set first so that whatever is destroyed below can ask Closing(). The file writer
// goes before the bit writer it was built on, and the frames go while the movie's own members
// still exist.
SwfAnimation::~SwfAnimation() {
  mClosing = true;
  mFileWriter.reset();
  mBitWriter.reset();
  mDefinitions.clear();
  mTagQueue.clear();
  DestroyFrames();
}

// Ids start at 1, and 0 means "no id" to QueueReadyDefinitions. The test comes before the
// increment, so the counter stops at 65536 and later calls throw as well.
uint32_t SwfAnimation::TakeCharacterId() {
  if (mNextCharacterId > kMaxCharacterId) {
    throw SwfException(swf_model_error::kCharacterIdsExhausted, kMessageIdsExhausted, this);
  }
  return mNextCharacterId++;
}

void SwfAnimation::SetFrameSize(uint32_t width, uint32_t height) {
  // A RECT field holds at most 2^30 - 1 twips; a larger size is not held here but reported
  // by the file writer when the header is made.
  mFrameWidth = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{width} * 20, 0xFFFFFFFFu));
  // 20 twips make a pixel: 400 becomes 8000. The product is taken in 64 bits and clamped, because
  // 214748365 * 20 would wrap to 4 in 32 bits and pass for a valid size.
  mFrameHeight = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{height} * 20, 0xFFFFFFFFu));
}

void SwfAnimation::SetFrameRate(float rate) { mFrameRate = rate; }

void SwfAnimation::SetBackgroundColor(float r, float g, float b) {
  auto tag = MakeModelTag<SetBackgroundColorTag>(9, this);
  tag->SetColor(ColorByte(r), ColorByte(g), ColorByte(b));
  // A flush appends its batch behind the tags already queued, so a tag queued here goes out ahead
  // of the definitions and frames of the next flush.
  SwfGuardAlloc(this, [&] { mTagQueue.push_back(std::move(tag)); });
}

void SwfAnimation::AddJPEGTables(const uint8_t* data, uint32_t size) {
  auto tag = MakeModelTag<JPEGTablesTag>(8, this);
  tag->SetTables(data, size);
  SwfGuardAlloc(this, [&] { mTagQueue.push_back(std::move(tag)); });
}

template <class T, class... Args>
T* SwfAnimation::Make(Args&&... args) {
  return SwfGuardAlloc(this, [&] {
    return AdoptDefinition(std::make_unique<T>(std::forward<Args>(args)...));
  });
}

SwfJPEGBitmap* SwfAnimation::NewJPEGBitmap() { return Make<SwfJPEGBitmap>(this); }
SwfZLibBitmap* SwfAnimation::NewZLibBitmap(uint32_t format) { return Make<SwfZLibBitmap>(this, format); }
SwfZLibBitmap* SwfAnimation::NewColorMappedBitmap() { return NewZLibBitmap(3); }
SwfZLibBitmap* SwfAnimation::NewRGB15Bitmap() { return NewZLibBitmap(4); }
SwfZLibBitmap* SwfAnimation::NewRGB24Bitmap() { return NewZLibBitmap(5); }
SwfEventSound* SwfAnimation::NewEventSound() { return Make<SwfEventSound>(this); }
SwfMovieClip* SwfAnimation::NewMovieClip() { return Make<SwfMovieClip>(this); }
SwfMorph* SwfAnimation::NewMorph() { return Make<SwfMorph>(this); }
SwfMenuButton* SwfAnimation::NewMenuButton() { return Make<SwfMenuButton>(this); }
SwfPushButton* SwfAnimation::NewPushButton() { return Make<SwfPushButton>(this); }

// Compares addresses only, so a pointer that is in neither list changes nothing. The pending entry
// goes first, as it is a bare pointer to the object that the second erase deletes.
void SwfAnimation::RemoveDefinition(SwfCharacter* definition) {
  mPending.erase(std::remove(mPending.begin(), mPending.end(), definition), mPending.end());
  auto it = std::find_if(mDefinitions.begin(), mDefinitions.end(),
                         [definition](const std::unique_ptr<SwfCharacter>& d) {
                           return d.get() == definition;
                         });
  if (it != mDefinitions.end()) mDefinitions.erase(it);
}

void SwfAnimation::BeginFile(OSwfByteStream* stream, uint8_t version) {
  mStream = stream;
  if (mProtect != 0) {
    auto tag = MakeModelTag<ProtectTag>(24, this);
    SwfGuardAlloc(this, [&] { mTagQueue.push_back(std::move(tag)); });
  }
  // The old file writer is dropped before the bit writer it points to, and both before new ones
  // are made.
  mFileWriter.reset();
  mBitWriter.reset();
  mBitWriter = SwfGuardAlloc(this, [&] { return std::make_unique<SwfBitWriter>(stream); });
  mFileWriter = SwfGuardAlloc(this, [&] { return std::make_unique<SwfFileWriter>(mBitWriter.get()); });
  mFramesWritten = 0;
  mFlushFailed = false;
  mDefinedIds.reset();
  // Length and frame count are zero until WriteEndAndPatchHeader overwrites them. Frame size and
  // rate are not patched, so they must be set before BeginFile.
  mFileWriter->SetTagsSize(0);
  mFileWriter->SetFrameCount(0);
  mFileWriter->SetFrameSize(mFrameWidth, mFrameHeight);
  mFileWriter->SetFrameRate(mFrameRate);
  mFileWriter->SetVersion(version);
  uint32_t before = mBitWriter->ByteCount();
  mFileWriter->WriteHeader();
  mBytesWritten = mBitWriter->ByteCount() - before;
}

// Movie-level definitions go out at the first flush at which they are ready, each after the
// characters it refers to; one that refers to a character not yet written waits with it.
void SwfAnimation::QueueReadyDefinitions(std::vector<SwfCharacter*>& order, SwfIdSet& defined) {
  std::unordered_map<uint32_t, SwfCharacter*> pendingById;
  for (SwfCharacter* d : mPending) {
    if (d->CharacterId() != 0) pendingById.emplace(d->CharacterId(), d);
  }
  std::unordered_set<const SwfCharacter*> done;
  std::unordered_set<const SwfCharacter*> visiting;
  // Depth-first visit that appends a character after everything it refers to: if 3 refers to 2 and
  // 2 to 1, the order is 1, 2, 3. It returns false when the character has to wait. The visiting
  // set ends cycles, so two characters that refer to each other both wait.
  auto visit = [&](auto& self, SwfCharacter* d) -> bool {
    if (done.count(d) != 0) return true;
    if (d->TagState() != SwfDefinition::kStateReady || visiting.count(d) != 0) return false;
    visiting.insert(d);
    std::vector<uint32_t> refs;
    d->AddReferencedIds(refs);
    bool ready = true;
    for (uint32_t id : refs) {
      // The range check must precede test(), which throws for an id beyond the bitset.
      if (id == 0 || id == d->CharacterId() || (id <= 0xFFFF && defined.test(id))) continue;
      auto it = pendingById.find(id);
      if (it == pendingById.end() || !self(self, it->second)) {
        ready = false;
        break;
      }
    }
    visiting.erase(d);
    if (!ready) return false;
    done.insert(d);
    order.push_back(d);
    if (d->CharacterId() != 0) defined.set(d->CharacterId());
    return true;
  };
  for (SwfCharacter* d : mPending) visit(visit, d);
}

void SwfAnimation::FlushFrames() {
  if (!mFileWriter) {
    throw SwfException(swf_model_error::kOutputFailed, kMessageNoFile, this);
  }
  // Set before the work and cleared after the last write, so a throw anywhere between leaves it
  // true and EndFile does not flush again.
  mFlushFailed = true;
  SwfGuardAlloc(this, [&] {
    if (mStreamSound) {
      // Room in both lists is made first: if the second push_back could throw, mPending would keep
      // a pointer to a sound already deleted.
      mDefinitions.reserve(mDefinitions.size() + 1);
      mPending.reserve(mPending.size() + 1);
      std::unique_ptr<SwfStreamSound> sound = ReleaseStreamSound();
      sound->Use();
      sound->CreateTags();
      mPending.push_back(sound.get());
      mDefinitions.push_back(std::move(sound));
    }

    // Plan everything first: a failure leaves the movie and the file as they were.
    SwfIdSet defined = mDefinedIds;
    std::vector<SwfCharacter*> movieOrder;
    QueueReadyDefinitions(movieOrder, defined);
    // Frames are planned after the movie-level pass, so they can count on the ids it added to the
    // working copy; mDefinedIds itself is replaced only once the tags have been taken.
    std::vector<FramePlan> plans = PlanUnflushed(defined, true);

    SwfTagList batch;
    for (SwfCharacter* d : movieOrder) {
      SwfTagList tags = d->TakeTags();
      for (auto& tag : tags) batch.push_back(std::move(tag));
      d->ReleaseBuildData();
    }
    // Written characters leave the pending list only; mDefinitions still owns them, so pointers
    // from the factories stay valid.
    std::unordered_set<const SwfCharacter*> taken(movieOrder.begin(), movieOrder.end());
    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                                  [&](SwfCharacter* d) { return taken.count(d) != 0; }),
                   mPending.end());
    TakePlanned(plans, batch);
    ClearUnflushed();
    mDefinedIds = defined;

    // With the room reserved, the moves below cannot fail halfway and split the batch.
    mTagQueue.reserve(mTagQueue.size() + batch.size());
    for (auto& tag : batch) mTagQueue.push_back(std::move(tag));
  });
  WriteQueue();
  mFlushFailed = false;
}

void SwfAnimation::WriteQueue() {
  // The first pass fixes each body length and adds up the file in 64 bits before a byte is
  // written. With 100 bytes written and one tag of 2 + 10 bytes, the total is 100 + 2 + 12 = 114.
  // A total equal to the limit passes.
  uint64_t total = mBytesWritten + kEndTagSize;
  for (auto& tag : mTagQueue) {
    tag->SetBodyLength(TagBodySize(*tag));
    total += TagHeaderSize(*tag) + uint64_t{tag->BodyLength()};
  }
  if (total > mMaxFileLength) {
    throw SwfException(swf_model_error::kFileTooLarge, kMessageFileTooLarge, this);
  }
  size_t next = 0;
  try {
    for (; next < mTagQueue.size(); ++next) {
      SwfTag& tag = *mTagQueue[next];
      mFileWriter->WriteTag(tag);
      mBytesWritten += TagHeaderSize(tag) + uint64_t{tag.BodyLength()};
      if (tag.Code() == 1) ++mFramesWritten;
      // Each tag is freed once written, so memory shrinks as the file grows.
      mTagQueue[next].reset();
    }
  } catch (...) {
    // The file is cut inside this tag; what follows it could only be written out of place.
    SwfTagList().swap(mTagQueue);
    throw;
  }
  SwfTagList().swap(mTagQueue);
}

// Flushes the remaining frames unless the last flush failed. Success drops the writers, so a
// second call without BeginFile throws.
void SwfAnimation::EndFile() {
  if (!mFileWriter || mStream == nullptr) {
    throw SwfException(swf_model_error::kOutputFailed, kMessageNoFile, this);
  }
  std::exception_ptr failure;
  if (!mFlushFailed && !UnflushedFrames().empty()) {
    try {
      FlushFrames();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    // The file still ends consistently with the frames that reached it; the flush's error is
    // the one the caller hears.
    try {
      WriteEndAndPatchHeader();
    } catch (...) {
    }
    std::rethrow_exception(failure);
  }
  WriteEndAndPatchHeader();
}

void SwfAnimation::WriteEndAndPatchHeader() {
  mFileWriter->WriteEnd();
  mBytesWritten += kEndTagSize;
  // Only frames that reached the file count: after a failure the header still matches it.
  uint32_t count = mFramesWritten;
  // Read after the End tag, so the length includes it.
  uint32_t length = mStream->Tell();
  uint32_t countPosition = mFileWriter->Header().frameCountPosition;
  // Low byte first, each PutByte following on from the patched position: 0x00012345 is stored as
  // 45 23 01 00. The frame count below takes two bytes, so 300 becomes 2C 01.
  mStream->WriteByteAt(length, 4);
  mStream->PutByte(length >> 8);
  mStream->PutByte(length >> 16);
  mStream->PutByte(length >> 24);
  mStream->WriteByteAt(count, countPosition);
  mStream->PutByte(count >> 8);
  mFileWriter.reset();
  mBitWriter.reset();
}
