// The host's file system and streams: files written beside their target and renamed at
// close, failures reported as codes or host errors, never half-written targets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "as/CabinetFormat.h"
#include "as/Files.h"
#include "as/Streams.h"
#include "runtime/HostImpl.h"

namespace impl = qs::host::impl;
namespace fs = std::filesystem;

namespace files_test {

// Exercises the host's files and streams on real files, a named pipe and a device. A write runs in
// a fixed order: open the file, open a stream on it, write, close the stream, close the file; a
// regular target changes only at that last step. Opening and closing a file report by code, while
// stream calls raise HostError, so both ways are checked. The final test needs only memory and
// does without the fixture's folder.
class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qs-files-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Reads through the standard library and not the host, so a fault in the host's reading cannot
  // hide one in its writing. A missing file gives the same empty string as an empty one.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Opens `path` in `mode`; returns the error code.
  static ASErrorCode Open(const std::string& path, ASUns16 mode, ASFile& file) {
    ASPathName name = qs::host::NewPathName(path);
    const ASErrorCode code = impl::ASFileSysOpenFile(nullptr, name, mode, &file);
    impl::ASFileSysReleasePath(nullptr, name);
    return code;
  }

  static void WriteStream(ASFile file, const std::string& data) {
    ASStm stm = impl::ASFileStmWrOpen(file, 0);
    // With items of one byte the count is the number of bytes.
    impl::ASStmWrite(data.data(), 1, static_cast<ASInt32>(data.size()), stm);
    // Closes the stream alone; the file stays open until the caller's ASFileClose, whose code
    // decides whether the target was put in place.
    impl::ASStmClose(stm);
  }

  fs::path dir_;
};

TEST_F(HostFiles, WriteThenReadBack) {
  const std::string path = PathOf("a.bin");
  ASFile file = nullptr;
  ASSERT_EQ(Open(path, kASFileModeWrite | kASFileModeCreate, file), 0u);
  std::string data(200000, '\0');
  // As 7 and 256 share no factor, each run of 256 bytes holds every byte value once, zeros and
  // line ends included.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  WriteStream(file, data);
  EXPECT_FALSE(fs::exists(path)) << "the target appears only when the file is closed";
  ASSERT_EQ(impl::ASFileClose(file), 0u);
  EXPECT_EQ(Slurp(path), data);

  ASSERT_EQ(Open(path, kASFileModeRead, file), 0u);
  ASStm stm = impl::ASFileStmRdOpen(file, 0);
  std::string back(1024, '\0');
  EXPECT_EQ(impl::ASStmRead(back.data(), 1, 1024, stm), 1024);
  EXPECT_EQ(back, data.substr(0, 1024));
  // Reading goes on where the first read stopped, so 198976 of the 200000 bytes are left; the read
  // after it finds the end and returns 0.
  EXPECT_EQ(qs::host::ReadAll(stm), data.substr(1024));
  EXPECT_EQ(impl::ASStmRead(back.data(), 1, 10, stm), 0);
  impl::ASStmClose(stm);
  EXPECT_EQ(impl::ASFileClose(file), 0u);
  EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "a.bin");  // no temporary left
}

TEST_F(HostFiles, OverwriteKeepsPermissionsAndAnAbandonedWriteKeepsTheOldFile) {
  const std::string path = PathOf("keep.txt");
  std::ofstream(path) << "old";
  // The renamed file is a new one and would get default permissions, so the old ones have to be
  // carried over. Mode 0640 differs from the common defaults 0644 and 0600.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASFile file = nullptr;
  ASSERT_EQ(Open(path, kASFileModeWrite | kASFileModeCreate, file), 0u);
  try {
    WriteStream(file, "half of the new");
    impl::ASRaise(kASErrGeneral);  // the writer gives up
  } catch (const HostError&) {
    // The stream was closed without an error, so only the raise sets this close apart from the
    // successful one further down. It has to report failure and drop the new text.
    EXPECT_NE(impl::ASFileClose(file), 0u);
  }
  EXPECT_EQ(Slurp(path), "old");

  ASSERT_EQ(Open(path, kASFileModeWrite | kASFileModeCreate, file), 0u);
  WriteStream(file, "new");
  ASSERT_EQ(impl::ASFileClose(file), 0u);
  EXPECT_EQ(Slurp(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A single entry shows that neither the abandoned nor the finished write left a temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(HostFiles, OpenFailuresAreCodes) {
  std::ofstream(PathOf("plain")) << "x";
  // A value other than null, so that the check below proves a failed open resets the handle.
  ASFile file = reinterpret_cast<ASFile>(1);
  EXPECT_EQ(Open(PathOf("missing"), kASFileModeRead, file), kASErrFileNotFound);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(Open(PathOf("no/such/folder/f"), kASFileModeWrite | kASFileModeCreate, file),
            kASErrFileNotFound);
  // A plain file where a folder is needed gives another code than a folder that does not exist.
  EXPECT_EQ(Open(PathOf("plain/under-a-file"), kASFileModeWrite | kASFileModeCreate, file),
            kASErrFileOpen);
  // On Linux a read-only open of a folder succeeds by itself, so the refusal has to come from a
  // check in the host.
  EXPECT_EQ(Open(dir_.string(), kASFileModeRead, file), kASErrFileOpen);
  EXPECT_EQ(Open(PathOf("plain"), 0, file), kASErrBadParameter);
}

// A named pipe opened for reading: the open never waits for a writer, and a reader of whole
// files refuses it as it is (a later writer is never waited for either).
TEST_F(HostFiles, AReadOpensAPipeWithoutWaitingAndAWholeFileReaderRefusesIt) {
  const std::string pipe = PathOf("settings.cfs");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Runs on a thread of its own, so an open that blocks cannot hang the test before the time limit
  // is checked.
  std::future<ASErrorCode> opened = std::async(std::launch::async, [&] {
    ASFile file = nullptr;
    const ASErrorCode code = Open(pipe, kASFileModeRead, file);
    if (code != 0) return code;
    ASStm stm = impl::ASFileStmRdOpen(file, 0);
    try {
      impl::ASCabReadFromStream(stm);
      ADD_FAILURE() << "a pipe was read as a cabinet file";
    } catch (const HostError& e) {
      EXPECT_EQ(e.Code(), kASErrFileRead);
      EXPECT_EQ(e.Detail(), "\"" + pipe + "\" is not a regular file");
    }
    impl::ASStmClose(stm);
    impl::ASFileClose(file);
    return code;
  });
  // Noted before the loop below frees a stuck reader. Leaving the test at once would hang instead,
  // because a future from std::async waits for its thread when it is destroyed.
  const bool waited = opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  // A reader stuck on the open is let go by the other end opening.
  while (opened.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    // Without O_NONBLOCK this open would itself wait for a reader. With it the open fails while
    // there is none, and the loop tries again after 50 milliseconds.
    const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  }
  EXPECT_FALSE(waited) << "the open waited for a writer";
  EXPECT_EQ(opened.get(), 0u);
}

TEST_F(HostFiles, WriteFailureRaisesAndIsReportedAtClose) {
  ASFile file = nullptr;
  ASSERT_EQ(Open("/dev/full", kASFileModeWrite, file), 0u);
  ASStm stm = impl::ASFileStmWrOpen(file, 0);
  impl::ASStmWrite("abc", 1, 3, stm);  // buffered
  try {
    // The three bytes reach the device only now, and /dev/full answers each write with "no space
    // left", so the close is where the error shows.
    impl::ASStmClose(stm);
    ADD_FAILURE() << "writing to a full device succeeded";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrFileWrite);
    EXPECT_NE(e.Detail().find("/dev/full"), std::string::npos) << e.Detail();
  }
  // The file remembers the failed write, so a caller that swallowed the stream's error still
  // learns of it here.
  EXPECT_EQ(impl::ASFileClose(file), kASErrFileWrite);
  struct stat info {};
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device must never be replaced";
}

TEST_F(HostFiles, TempPathsAndRemove) {
  ASPathName sibling = qs::host::NewPathName(PathOf("doc.pdf"));
  // The sibling need not exist; it only sets the folder. The name is reserved by creating the
  // file, which is why it exists at once and a second call gives another.
  ASPathName a = impl::ASFileSysGetTempPathName(nullptr, sibling);
  ASPathName b = impl::ASFileSysGetTempPathName(nullptr, sibling);
  EXPECT_NE(a->path, b->path);
  EXPECT_EQ(fs::path(a->path).parent_path(), dir_);
  EXPECT_TRUE(fs::exists(a->path));
  EXPECT_EQ(impl::ASFileSysRemoveFile(nullptr, a), 0u);
  EXPECT_EQ(impl::ASFileSysRemoveFile(nullptr, a), kASErrFileNotFound);
  char* shown = impl::ASFileSysDisplayStringFromPath(nullptr, b);
  EXPECT_EQ(shown, b->path);
  // The display string belongs to the caller and is freed with the host's own ASfree.
  impl::ASfree(shown);
  for (ASPathName p : {a, b, sibling}) impl::ASFileSysReleasePath(nullptr, p);
}

TEST(HostStreams, MemoryStreams) {
  ASStm in = impl::ASMemStmRdOpen("abcdefgh", 8);
  char buffer[8];
  // The result counts items, not bytes: two items of three take "abcdef". The next read asks for
  // eight single bytes and gets the two that are left.
  EXPECT_EQ(impl::ASStmRead(buffer, 3, 2, in), 2);  // items of three bytes
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_EQ(impl::ASStmRead(buffer, 1, 8, in), 2);
  EXPECT_THROW(impl::ASStmWrite("x", 1, 1, in), HostError);
  impl::ASStmClose(in);

  std::string sink;
  // The stream writes into `sink`, which must outlive it; the text is checked only after the
  // close.
  ASStm out = qs::host::NewStringWriteStream(sink);
  impl::ASStmWrite("hello", 1, 5, out);
  EXPECT_THROW(impl::ASStmRead(buffer, 1, 1, out), HostError);
  impl::ASStmClose(out);
  EXPECT_EQ(sink, "hello");
}

}  // namespace files_test
