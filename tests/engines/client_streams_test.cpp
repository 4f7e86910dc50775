// Program streams the broker rewinds and positions: a round trip through the broker's stream
// methods and the client wrappers, and the ownership of the object on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engines/core/client_state.h"
#include "engines/core/client_streams.h"
#include "engines/core/miv_error.h"
#include "tests/engines/support/broker_fixture.h"

namespace {

using namespace MIV_T_NMT;

// A stream over a string the test keeps.
class StringStream : public MIVClientPositionableStream {
 public:
  // Holds references only, so the string and the counter must outlive the stream and whatever
  // copies the broker asks it for.
  StringStream(std::string& bytes, int& deleted) : bytes_(bytes), deleted_(deleted) {}
  ~StringStream() override { ++deleted_; }
  // Gives what is left when less than count remains: at position 7 of 12 bytes, a request for 7
  // returns 5. At the end it returns 0.
  int32_t Read(void* buffer, int32_t count) override {
    size_t n = std::min<size_t>(static_cast<size_t>(count), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int32_t>(n);
  }
  // Overwrites from the position on. std::string::replace limits the removed part to what exists,
  // so a write at the end appends.
  void Write(const void* buffer, int32_t count) override {
    bytes_.replace(position_, static_cast<size_t>(count), static_cast<const char*>(buffer),
                   static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
  }
  // The new stream shares the bytes and the counter but starts at position 0, and its own end adds
  // to the counter too.
  MIVContainerHandle CreateIndependentlyRewindableStream() override {
    return MIVNewClientRewindableStream(new StringStream(bytes_, deleted_));
  }
  void Rewind() override { position_ = 0; }
  MIVContainerHandle CreateIndependentlyPositionableStream() override {
    return MIVNewClientPositionableStream(new StringStream(bytes_, deleted_));
  }
  uint64_t Mark() override { return position_; }
  void Seek(uint64_t position) override {
    // The end itself is a valid position. The exception's text reaches the caller again as a
    // CMIVError.
    if (position > bytes_.size()) throw std::out_of_range("seek beyond the end");
    position_ = static_cast<size_t>(position);
  }

 private:
  std::string& bytes_;
  int& deleted_;
  size_t position_ = 0;
};

class ClientStreams : public ConnectedTest {};

TEST_F(ClientStreams, APositionableProgramStreamAnswersThroughTheBrokersMethods) {
  std::string bytes;
  int deleted = 0;
  {
    MIVContainerHandle c = MIVNewClientPositionableStream(new StringStream(bytes, deleted));
    ASSERT_NE(c, nullptr);
    CMIVPositionableStream stream(c);
    // Takes over the reference the factory returned, so that leaving the block lets the object go
    // and the counter reaches 1.
    MIVContainerBaseGeneric factoryReference(c, true);
    stream.Write("hello, world", 12);
    EXPECT_EQ(bytes, "hello, world");
    EXPECT_EQ(stream.Mark(), 12u);
    stream.Seek(7);
    char text[8] = {};
    EXPECT_EQ(stream.Read(text, 7), 5);
    EXPECT_STREQ(text, "world");
    stream.Rewind();
    EXPECT_EQ(stream.Mark(), 0u);
    try {
      stream.Seek(13);
      FAIL();
    } catch (const CMIVError& e) {
      EXPECT_STREQ(e.what(), "seek beyond the end");
    }
  }
  EXPECT_EQ(deleted, 1);
}

TEST_F(ClientStreams, ARewindableProgramStreamHasNoPositionableMethods) {
  std::string bytes = "abc";
  int deleted = 0;
  MIVContainerHandle c = MIVNewClientRewindableStream(new StringStream(bytes, deleted));
  ASSERT_NE(c, nullptr);
  {
    MIVContainerBaseGeneric owned(c, true);
    CMIVRewindableStream stream(c);
    char text[4] = {};
    EXPECT_EQ(stream.Read(text, 3), 3);
    stream.Rewind();
    EXPECT_EQ(stream.Read(text, 1), 1);
    EXPECT_THROW(CMIVPositionableStream{c}, CMIVError);  // "invalid container"
  }
  EXPECT_EQ(deleted, 1);
}

TEST_F(ClientStreams, TheObjectIsDisposedOfOnceOnEveryFailedPath) {
  std::string bytes;
  int deleted = 0;
  // First path: the broker's factory refuses the call.
  MIVBrokerTestFailProc("MIVNewClientPositionableStreamProc", "refused", "TST", 0);
  EXPECT_THROW(MIVNewClientPositionableStream(new StringStream(bytes, deleted)), CMIVError);
  EXPECT_EQ(deleted, 1);  // by the broker, which owned it from the call on
  MIVBrokerTestClearFailures();

  // Second path: there is no factory to call, so the object must be disposed of on the client's
  // side, still once.
  MIVBrokerTestUnregister("MIVStreamFactoryInterface");
  EXPECT_THROW(MIVNewClientRewindableStream(new StringStream(bytes, deleted)), CMIVError);
  EXPECT_EQ(deleted, 2);
  // Third path: an unstarted client returns null without throwing, yet still disposes of the
  // object. The flag is set back before the interface is registered again.
  miv_client::State().started = false;
  EXPECT_EQ(MIVNewClientPositionableStream(new StringStream(bytes, deleted)), nullptr);
  miv_client::State().started = true;
  MIVBrokerTestReregister("MIVStreamFactoryInterface");
  EXPECT_EQ(deleted, 3);
}

}  // namespace
