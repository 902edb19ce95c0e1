// Compound files through the libgsf module: a file packed by libgsf's own `gsf createole`
// from a folder tree is listed, read and walked into; misuse and damage give errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>

#include <platform/CompoundFile.h>

namespace compound_file_test {

namespace fs = std::filesystem;
using qs::platform::CompoundEntry;
using qs::platform::CompoundEntryKind;
using qs::platform::CompoundStorage;

// Each test packs a small tree into file.ole in a temporary folder of its own. The tests put their
// extra files in that folder too, so the single removal in TearDown clears them as well.
class CompoundFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string and afterwards
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "qs-compound-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The folders must come first: Write creates none, and a stream opened below a missing folder
    // would drop its bytes without a word.
    fs::create_directories(folder_ / "tree/inner/deeper");
    Write("tree/alpha", "first stream");
    Write("tree/empty", "");
    Write("tree/inner/beta", std::string(5000, 'b'));  // beyond the small-block limit
    Write("tree/inner/deeper/gamma", "g");
    file_ = (folder_ / "file.ole").string();
    // Packing from inside the tree makes alpha, empty and inner the top-level names. file_
    // therefore has to be a path that still holds after the cd.
    const std::string command = "cd '" + (folder_ / "tree").string() + "' && gsf createole '" +
                                file_ + "' alpha empty inner >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // system gives a wait status, not an exit code; a shell that cannot find gsf exits with 127.
    // Skipping here keeps the test body from running, while TearDown still does.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "gsf is not installed";
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // gsf or a test reads the file.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  fs::path folder_;
  std::string file_;
};

TEST_F(CompoundFileTest, ListsReadsAndOpensStorages) {
  int error = 0;
  const auto root = CompoundStorage::Open(file_, error);
  ASSERT_NE(root, nullptr) << qs::platform::CompoundErrorText(error);
  EXPECT_EQ(root->Name(), file_);
  std::vector<CompoundEntry> entries;
  ASSERT_TRUE(root->List(entries, error));
  // The list holds direct children: beta and deeper, which lie below inner, are not counted.
  ASSERT_EQ(entries.size(), 3u);
  // Sorting the entries into a map keeps the checks free of the order in which List returns them.
  std::map<std::string, CompoundEntryKind> kinds;
  for (const CompoundEntry& entry : entries) kinds[entry.name] = entry.kind;
  EXPECT_EQ(kinds["alpha"], CompoundEntryKind::Stream);
  EXPECT_EQ(kinds["empty"], CompoundEntryKind::Stream);
  EXPECT_EQ(kinds["inner"], CompoundEntryKind::Storage);

  // The old content shows that a read replaces the string instead of adding to it; the empty
  // stream below must likewise clear "first stream".
  std::string bytes = "stale";
  ASSERT_TRUE(root->ReadStream("alpha", bytes, error));
  EXPECT_EQ(bytes, "first stream");
  ASSERT_TRUE(root->ReadStream("empty", bytes, error));
  EXPECT_EQ(bytes, "");

  const auto inner = root->OpenStorage("inner", error);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Name(), "inner");
  ASSERT_TRUE(inner->ReadStream("beta", bytes, error));
  EXPECT_EQ(bytes, std::string(5000, 'b'));
  const auto deeper = inner->OpenStorage("deeper", error);
  ASSERT_NE(deeper, nullptr);
  ASSERT_TRUE(deeper->ReadStream("gamma", bytes, error));
  EXPECT_EQ(bytes, "g");

  // Misuse: each with its error, nothing read.
  const struct {
    // Chooses the call: true goes to OpenStorage, false to ReadStream.
    bool storage;
    const char* name;
    int error;
  } misuses[] = {
      {false, "missing", ENOENT},
      {false, "inner", EISDIR},
      {true, "missing", ENOENT},
      {true, "alpha", ENOTDIR},
  };
  for (const auto& c : misuses) {
    SCOPED_TRACE(c.name);
    error = 0;
    if (c.storage) {
      EXPECT_EQ(root->OpenStorage(c.name, error), nullptr);
    } else {
      EXPECT_FALSE(root->ReadStream(c.name, bytes, error));
      // On the first row bytes still holds "g" from gamma, so a failed read has to empty it.
      EXPECT_TRUE(bytes.empty());
    }
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(CompoundFileTest, FilesThatAreNoCompoundFilesAreRefused) {
  Write("text.ole", "plain text, no compound file");
  std::ifstream in(file_, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  // 520 bytes keep the 512-byte header whole but lose nearly all of the data it refers to, so a
  // check of the signature alone would not be enough.
  Write("cut.ole", whole.substr(0, 520));
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {(folder_ / "missing.ole").string(), ENOENT},
      {folder_.string(), EISDIR},
      {(folder_ / "text.ole").string(), qs::platform::kCompoundFileDamaged},
      {(folder_ / "cut.ole").string(), qs::platform::kCompoundFileDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int error = 0;
    EXPECT_EQ(CompoundStorage::Open(c.path, error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(CompoundStorage::Probe((folder_ / "missing.ole").string()), ENOENT);
  // Probe does not judge the content: plain text passes here, though Open refused the same file
  // above.
  EXPECT_EQ(CompoundStorage::Probe((folder_ / "text.ole").string()), 0);
  EXPECT_EQ(qs::platform::CompoundErrorText(qs::platform::kCompoundNotRegularFile),
            "The file is not a regular file (a pipe, a device or a socket).");
  EXPECT_EQ(qs::platform::CompoundErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(qs::platform::CompoundErrorText(qs::platform::kCompoundFileDamaged),
            "The file is not a compound file or is damaged.");
}

// A named pipe or a device in place of a message file is refused as what it is, and never
// opened to wait for a writer.
TEST_F(CompoundFileTest, PipesAndDevicesAreRefusedWithoutWaiting) {
  const std::string pipe = (folder_ / "pipe.msg").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    // The probe runs on a thread of its own so that a blocked open can be timed. The lambda may
    // hold path by reference because the future is finished before the loop moves on.
    std::future<int> probed =
        std::async(std::launch::async, [&] { return CompoundStorage::Probe(path); });
    const bool waited = probed.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    // A probe stuck on the open is let go by the other end opening.
    while (probed.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      // With O_NONBLOCK this open fails at once while no reader is there, and succeeds when the
      // probe is waiting as one. Without it, get() and the future's destructor could block for
      // good.
      const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) close(writer);
    }
    EXPECT_FALSE(waited) << "the probe waited for a writer";
    EXPECT_EQ(probed.get(), qs::platform::kCompoundNotRegularFile);
    int error = 0;
    EXPECT_EQ(CompoundStorage::Open(path, error), nullptr);
    EXPECT_EQ(error, qs::platform::kCompoundNotRegularFile);
  }
}

}  // namespace compound_file_test
