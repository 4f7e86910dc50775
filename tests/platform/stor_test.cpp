// Files through module STOR: buffered writes, positions, type and creator, names, faults, the
// save dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/tessary/host_control.h"
#include "platform/tessary/mod_legc.h"
#include "platform/tessary/mod_stor.h"
#include "tests/platform/support/media_files.h"

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so a test that
// must tell them apart has to check for existence itself.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a folder of its own and a spec for movie.swf in it. Faults, messages and the
// dialog's answer belong to the process, not to the fixture, so they are set or cleared here to
// keep one test from affecting the next.
class StorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    tessary::ClearFileFaults();
    tessary::ClearMessages();
    // A spec for the folder: through a file in it.
    tessary::SetSaveDialogAnswer({false, dir_ + "/movie.swf"});
    // The path comes from the answer set above; the proposed name "ignored.swf" plays no part in
    // it.
    ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "ignored.swf", "Save File As", &spec_), 0);
    ASSERT_NE(spec_, nullptr);
  }
  void TearDown() override {
    // A test that disposes spec_ itself must reset or replace it, or it would be given back twice
    // here.
    STOR_Dispose(spec_);
    tessary::ClearFileFaults();
  }
  tessary::testing::TempMediaFolder temp_;
  std::string dir_;
  STOR_FileSpecH spec_ = nullptr;
};

TEST_F(StorTest, ByteWritesAndAnEarlierBytePatchedInPlace) {
  ASSERT_EQ(STOR_Create(0, QX_FOUR_CHAR('S', 'W', 'F', 'L'), QX_FOUR_CHAR('S', 'W', 'F', '2'), spec_), 0);
  ASSERT_EQ(STOR_Open(STOR_PERM_WRITE, spec_), 0);
  // Twelve bytes are written one at a time: three letters, the byte 3, four dots and "tail". The
  // position must count them even while they are still buffered.
  for (char c : std::string("FWS\x03....tail")) ASSERT_EQ(STOR_NWrite(spec_, 1, &c), 0);
  uint32_t pos = 0;
  STOR_InqPos(spec_, &pos);
  EXPECT_EQ(pos, 12u);
  // As the movie writer patches the header: a byte at 4, then three more after it.
  ASSERT_EQ(STOR_SetPos(spec_, STOR_POS_FROM_START, 4), 0);
  for (char c : std::string("abcd")) ASSERT_EQ(STOR_NWrite(spec_, 1, &c), 0);
  ASSERT_EQ(STOR_Close(spec_), 0);
  // The literal is split after \x03 because a, b, c and d are hexadecimal digits and would
  // otherwise be read as part of the escape.
  EXPECT_EQ(Contents(dir_ + "/movie.swf"), "FWS\x03" "abcdtail");
  uint32_t type = 0, creator = 0;
  ASSERT_TRUE(tessary::RecordedTypeCreator(dir_ + "/movie.swf", &type, &creator));
  EXPECT_EQ(type, QX_FOUR_CHAR('S', 'W', 'F', 'L'));
  EXPECT_EQ(creator, QX_FOUR_CHAR('S', 'W', 'F', '2'));

  // Read back whole, as the rasteriser reads its JPEG file.
  ASSERT_EQ(STOR_Open(STOR_PERM_READ, spec_), 0);
  uint32_t size = 0;
  STOR_InqSize(spec_, &size);
  // The string is sized first, since the read fills existing memory and does not extend it.
  std::string back(size, '\0');
  ASSERT_EQ(STOR_NRead(spec_, size, back.data()), 0);
  EXPECT_EQ(back, "FWS\x03" "abcdtail");
  EXPECT_EQ(STOR_NRead(spec_, 1, back.data()), QX_ERR_FILE);  // nothing left
  EXPECT_EQ(STOR_NWrite(spec_, 1, "x"), QX_ERR_PARAMETER);      // opened for reading
  STOR_Close(spec_);
}

TEST_F(StorTest, AWriteThatFailsInTheBufferIsReportedNotLost) {
  ASSERT_EQ(STOR_Create(0, 0, 0, spec_), 0);
  ASSERT_EQ(STOR_Open(STOR_PERM_WRITE, spec_), 0);
  // Ten bytes may still reach the disk. The twenty writes below fit the buffer and succeed, so the
  // failure first shows when Close flushes them; a caller that ignores the result of Close would
  // miss it.
  tessary::FailWritesAfter(10);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(STOR_NWrite(spec_, 1, "x"), 0);  // still in the buffer
  EXPECT_EQ(STOR_Close(spec_), QX_ERR_FILE);
  EXPECT_EQ(Contents(dir_ + "/movie.swf"), "xxxxxxxxxx");
}

// Writes `text` through a spec created with STOR_CREATE_REPLACING and closes it; the codes of the
// create, the writes and the close, the first failure first.
QXErr WriteReplacement(STOR_FileSpecH spec, const std::string& text) {
  QXErr e = STOR_Create(STOR_CREATE_REPLACING, QX_FOUR_CHAR('T', 'E', 'X', 'T'), QX_FOUR_CHAR('T', 'Q', 'Z', 'H'), spec);
  if (!e) e = STOR_Open(STOR_PERM_WRITE, spec);
  if (e) return e;
  // Once the file is open it is closed whatever the write returned, so a failed write does not
  // leave the spec open. The write's code wins because it came first.
  e = STOR_NWrite(spec, text.size(), text.data());
  const QXErr closed = STOR_Close(spec);
  return e ? e : closed;
}

// Lists a folder as names and contents, so one comparison checks the data and also shows a
// leftover temporary file. A link is listed by its target, because reading it would show the
// target's bytes and hide that it is a link.
std::map<std::string, std::string> Entries(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    entries[e.path().filename().string()] =
        e.is_symlink() ? "-> " + std::filesystem::read_symlink(e.path()).string() : Contents(e.path().string());
  return entries;
}

TEST_F(StorTest, AReplacementTakesThePlaceOfTheOldFileOnlyAtTheCommit) {
  std::ofstream(dir_ + "/movie.swf") << "older";
  ASSERT_EQ(WriteReplacement(spec_, "newer"), 0);
  // Until the commit, the name holds the old file; the spec still answers with its name.
  EXPECT_EQ(Contents(dir_ + "/movie.swf"), "older");
  // The old file and the finished replacement are both in the folder, the latter under another
  // name.
  EXPECT_EQ(Entries(dir_).size(), 2u);
  char name[STOR_MAX_NAME_SIZE];
  ASSERT_EQ(STOR_InqName(spec_, 0, name), 0);
  EXPECT_STREQ(name, "movie.swf");
  ASSERT_EQ(STOR_CommitFile(spec_), 0);
  // One entry is left: the commit has moved the new file over the old name rather than copied it.
  EXPECT_EQ(Entries(dir_), (std::map<std::string, std::string>{{"movie.swf", "newer"}}));
  uint32_t type = 0, creator = 0;
  ASSERT_TRUE(tessary::RecordedTypeCreator(dir_ + "/movie.swf", &type, &creator));
  EXPECT_EQ(type, QX_FOUR_CHAR('T', 'E', 'X', 'T'));
  EXPECT_EQ(STOR_CommitFile(spec_), 0);  // nothing left to put in place

  // Given back without a commit, or after a failed write: the old file stays, the new one goes.
  ASSERT_EQ(WriteReplacement(spec_, "abandoned"), 0);
  STOR_Dispose(spec_);
  // If an assertion stops the test before a new spec is made, TearDown must not find the disposed
  // one here.
  spec_ = nullptr;
  EXPECT_EQ(Entries(dir_), (std::map<std::string, std::string>{{"movie.swf", "newer"}}));
  tessary::SetSaveDialogAnswer({false, dir_ + "/movie.swf"});
  ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "ignored.swf", "Save File As", &spec_), 0);
  // The list is emptied so that the count of one below belongs to this write. The write, the close
  // and the later commit share a single record.
  tessary::ClearFileFailures();
  tessary::FailWritesAfter(3);
  EXPECT_EQ(WriteReplacement(spec_, "damaged"), QX_ERR_FILE);
  // The fault is lifted before the commit, so its refusal comes from the earlier failed write that
  // the spec remembers, not from a new one.
  tessary::ClearFileFaults();
  EXPECT_EQ(STOR_CommitFile(spec_), QX_ERR_FILE);
  EXPECT_EQ(Entries(dir_), (std::map<std::string, std::string>{{"movie.swf", "newer"}}));
  // The failure is told by the name the caller knows, with the system's reason.
  ASSERT_EQ(tessary::FileFailures().size(), 1u);
  EXPECT_EQ(tessary::FileFailures()[0].path, dir_ + "/movie.swf");
  EXPECT_EQ(tessary::FileFailures()[0].action, "write");
  EXPECT_EQ(tessary::FileFailures()[0].reason, "no space left on device");
}

TEST_F(StorTest, AReplacementFollowsALinkWritesADeviceInPlaceAndRefusesAFolder) {
  std::ofstream(dir_ + "/real.swf") << "older";
  // The link's target is relative and resolves against the link's own folder. After the commit the
  // link must still be there and real.swf must hold the new bytes; renaming over the link itself
  // would have turned it into a plain file.
  std::filesystem::create_symlink("real.swf", dir_ + "/movie.swf");
  ASSERT_EQ(WriteReplacement(spec_, "newer"), 0);
  ASSERT_EQ(STOR_CommitFile(spec_), 0);
  EXPECT_EQ(Entries(dir_), (std::map<std::string, std::string>{{"movie.swf", "-> real.swf"}, {"real.swf", "newer"}}));

  // A device takes the bytes itself and is never renamed over or removed.
  std::filesystem::remove(dir_ + "/movie.swf");
  std::filesystem::create_symlink("/dev/null", dir_ + "/movie.swf");
  ASSERT_EQ(WriteReplacement(spec_, "gone"), 0);
  EXPECT_EQ(STOR_Delete(spec_), QX_ERR_FILE);
  ASSERT_EQ(WriteReplacement(spec_, "gone"), 0);
  ASSERT_EQ(STOR_CommitFile(spec_), 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // The link and real.swf: writing to the device has left no temporary file in the folder.
  EXPECT_EQ(Entries(dir_).size(), 2u);

  // Removing a link takes away the link alone, not the device it points to.
  std::filesystem::remove(dir_ + "/movie.swf");
  std::filesystem::create_directory(dir_ + "/movie.swf");
  tessary::ClearFileFailures();
  EXPECT_EQ(STOR_Create(STOR_CREATE_REPLACING, 0, 0, spec_), QX_ERR_FILE);
  ASSERT_EQ(tessary::FileFailures().size(), 1u);
  EXPECT_EQ(tessary::FileFailures()[0].reason, "is a directory");
}

TEST_F(StorTest, SiblingsParentsAndNamesThatWouldLeaveTheFolder) {
  STOR_Location loc;
  ASSERT_EQ(STOR_InqLocSpec(spec_, 0, &loc), 0);
  // An array rather than a pointer to a literal, because STOR_CleanFilename edits the name in
  // place.
  char name[] = "movieR.htm";
  ASSERT_EQ(STOR_CleanFilename(name), 0);
  // The name in a location is a Pascal string: a length byte at index 0 and the text from index 1,
  // without a terminator. Changing just the name turns the movie's location into that of a sibling
  // in the same folder.
  std::memcpy(loc.name + 1, name, std::strlen(name));
  loc.name[0] = static_cast<unsigned char>(std::strlen(name));
  STOR_FileSpecH report = nullptr;
  ASSERT_EQ(STOR_New(&loc, 0, &report), 0);
  char inq[STOR_MAX_NAME_SIZE];
  STOR_InqName(report, 0, inq);
  EXPECT_STREQ(inq, "movieR.htm");
  STOR_FileSpecH folder = nullptr, script = nullptr;
  ASSERT_EQ(STOR_ParentDir(report, 0, &folder), 0);
  ASSERT_EQ(STOR_DirInqFileSpecByName(folder, "Plyrix.js", 0, &script), 0);
  ASSERT_EQ(STOR_Create(0, QX_FOUR_CHAR('T', 'E', 'X', 'T'), 0xFFFFFFFFu, script), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/Plyrix.js"));
  STOR_FileSpecH escaped = nullptr;
  // A name looked up in a folder must not lead out of it, and a refused lookup leaves the result
  // null.
  EXPECT_EQ(STOR_DirInqFileSpecByName(folder, "../escape.js", 0, &escaped), QX_ERR_BAD_NAME);
  EXPECT_EQ(escaped, nullptr);
  const char* bad_location_names[] = {"..", "a/b", "."};
  for (const char* bad : bad_location_names) {
    // The length byte is rewritten for each name, so what remains of the longer earlier name
    // behind it is not read.
    loc.name[0] = static_cast<unsigned char>(std::strlen(bad));
    std::memcpy(loc.name + 1, bad, std::strlen(bad));
    EXPECT_EQ(STOR_New(&loc, 0, &escaped), QX_ERR_BAD_NAME) << bad;
  }
  // A control character is replaced by an underscore, while names with a separator, dots alone or
  // nothing at all are refused and left as they were. The percent sign is an ordinary character.
  struct Case {
    const char* in;
    QXErr result;
    const char* out;
  } cases[] = {{"clip.swf", 0, "clip.swf"}, {"tab\there", 0, "tab_here"}, {"..", QX_ERR_BAD_NAME, ".."},
               {"a\\b", QX_ERR_BAD_NAME, "a\\b"}, {"", QX_ERR_BAD_NAME, ""}, {"100%.swf", 0, "100%.swf"}};
  for (const Case& c : cases) {
    char buf[64];
    // The names are literals and must not be modified, so each is copied into a writable buffer
    // first.
    std::strcpy(buf, c.in);
    EXPECT_EQ(STOR_CleanFilename(buf), c.result) << c.in;
    EXPECT_STREQ(buf, c.out);
  }
  STOR_Dispose(script);
  STOR_Dispose(folder);
  STOR_Dispose(report);
}

TEST_F(StorTest, TheSaveDialogAnswersAsTheHostWasTold) {
  // The handle starts as a pointer that is not null, so the check below proves that a cancelled
  // dialog sets it to null.
  STOR_FileSpecH chosen = reinterpret_cast<STOR_FileSpecH>(1);
  tessary::SetSaveDialogAnswer({true, ""});
  ASSERT_EQ(STOR_CreateLocSaveInteractive(0, "Intro.swf", "Save File As", &chosen), 0);
  EXPECT_EQ(chosen, nullptr);  // cancelled: no file, no error
  // The dialog records its title first and the proposed name second.
  EXPECT_EQ(tessary::LastSaveDialog(), std::make_pair(std::string("Save File As"), std::string("Intro.swf")));
  tessary::SetSaveDialogAnswer({false, ""});
  EXPECT_EQ(STOR_CreateLocSaveInteractive(0, "../Intro.swf", "Save File As", &chosen), QX_ERR_BAD_NAME);
  EXPECT_EQ(tessary::Messages().back(), "\"../Intro.swf\" cannot be used as a file name.");
  tessary::SetSaveDialogAnswer({false, dir_ + "/no/such/folder/x.swf"});
  EXPECT_EQ(STOR_CreateLocSaveInteractive(0, "x.swf", "Save File As", &chosen), QX_ERR_NOT_FOUND);
}

TEST(Legc, PascalStringsAndAFixedClock) {
  char text[16] = "hello";
  // The conversion works in place: the five letters move up by one byte to make room for the
  // length, so p points into text. p2cstr moves them back.
  unsigned char* p = c2pstr(text);
  EXPECT_EQ(p[0], 5);
  EXPECT_STREQ(p2cstr(p), "hello");
  // 2026-12-26 07:30:05 as seconds since 1904.
  tessary::FixClock(3881115005u, 1234);
  uint32_t now = 0;
  GetDateTime(&now);
  EXPECT_EQ(now, 3881115005u);
  EXPECT_EQ(TickCount(), 1234);
  // A Pascal string has one length byte and at most 255 characters, so 256 bytes hold any result.
  unsigned char date[256], time[256];
  IUDatePString(now, LEGC_DATE_SHORT, date, nullptr);
  IUTimePString(now, 1, time, nullptr);
  EXPECT_STREQ(p2cstr(date), "2026-12-26");
  EXPECT_STREQ(p2cstr(time), "07:30:05");
  tessary::UnfixClock();
  LEGC_EventRecord event;
  // There is no event until an abort is requested, which is then seen as the key press that
  // cancels: a full stop with the command key. The character is in the low byte of the message.
  EXPECT_EQ(EventAvail(LEGC_MASK_KEY_DOWN, &event), 0);
  tessary::RequestUserAbort();
  ASSERT_EQ(EventAvail(LEGC_MASK_KEY_DOWN, &event), 1);
  EXPECT_EQ(event.what, LEGC_EVENT_KEY_DOWN);
  EXPECT_EQ(event.message & 0xFF, static_cast<uint32_t>('.'));
  EXPECT_TRUE(event.modifiers & LEGC_MODIFIER_COMMAND);
  // The request is process-wide, and later tests would otherwise see a cancelled run.
  tessary::ClearUserAbort();
}

}  // namespace
