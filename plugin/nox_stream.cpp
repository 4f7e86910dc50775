/*
 * Wraps a host file reference as an output stream and throws host error codes, which the guards
 * can turn back into return values. The stream owns the reference from construction on.
 */
#include "plugin/nox_stream.h"

#include "plugin/export_settings.h"
#include "plugin/localized_strings.h"

namespace pelagon {

namespace {
void Check(QXErr err) {
  if (err != 0) throw err;
}
}  // namespace

ONoxStream::ONoxStream(STOR_FileSpecH file, uint32_t creator) : file_(file) {
  const QXErr err = STOR_Create(STOR_CREATE_REPLACING, StringToFourCharCode(LStr(62)), creator, file_);
  if (err) {
    // The stream is not made, so nothing else would give the reference back.
    STOR_Dispose(file_);
    throw err;
  }
}

ONoxStream::~ONoxStream() { STOR_Dispose(file_); }

void ONoxStream::Open() { Check(STOR_Open(STOR_PERM_WRITE, file_)); }

void ONoxStream::Close() { Check(STOR_Close(file_)); }

void ONoxStream::Commit() { Check(STOR_CommitFile(file_)); }

uint32_t ONoxStream::Tell() {
  uint32_t position = 0;
  Check(STOR_InqPos(file_, &position));
  return position;
}

// The position is not put back afterwards, so the next PutByte writes right behind this byte.
void ONoxStream::WriteByteAt(uint32_t value, uint32_t position) {
  Check(STOR_SetPos(file_, STOR_POS_FROM_START, position));
  PutByte(value);
}

void ONoxStream::PutByte(uint32_t value) {
  // Only the low eight bits are written: 0x1FF gives 0xFF.
  const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
  Check(STOR_NWrite(file_, 1, &byte));
}

}  // namespace pelagon
