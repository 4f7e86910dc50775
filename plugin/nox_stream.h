// The SWF writer's output byte stream on a host file. Every host file failure is thrown as the
// host error code (QXErr); the SWF writer turns a failure inside its writes into its own
// exception.
#pragma once

#include <cstdint>

#include "platform/tessary/mod_stor.h"
#include "swf/tags/byte_stream.h"

namespace pelagon {

class ONoxStream : public OSwfByteStream {
 public:
  // Takes over the file reference and creates the file (type from "SWFL", the given creator). A
  // file already at that name stays as it is until Commit.
  ONoxStream(STOR_FileSpecH file, uint32_t creator);
  // Gives the file reference back to the host; the file is closed by Close, not here.
  ~ONoxStream() override;
  ONoxStream(const ONoxStream&) = delete;
  ONoxStream& operator=(const ONoxStream&) = delete;

  STOR_FileSpecH file() const { return file_; }
  void Open();
  void Close();
  // Puts the closed movie in place of the file at its name; without it, the movie is removed when
  // the stream goes.
  void Commit();

  uint32_t Tell() override;
  void WriteByteAt(uint32_t value, uint32_t position) override;
  void PutByte(uint32_t value) override;

 private:
  STOR_FileSpecH file_;
};

}  // namespace pelagon
