// The host's output files: the target changes only at the commit, whole; an output dropped
// or failed leaves the target as it was and nothing beside it. (What is written in place and
// what is refused: qshost's render tests, QshostRenderOutputTest.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <testsupport/TestFiles.h>

#include "as/OutputFile.h"
#include "runtime/HostImpl.h"

namespace output_file_test {

namespace fs = std::filesystem;
using qs::host::OutputFile;
using qs::test::Slurp;
using qs::test::TempFolder;

size_t Entries(const std::string& folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, TheTargetChangesOnlyAtTheCommit) {
  TempFolder temp;
  const std::string target = temp.Write("out.png", "old");
  chmod(target.c_str(), 0640);
  const std::string big(200000, 'x');  // more than is buffered
  {
    OutputFile out(target);
    EXPECT_FALSE(out.InPlace());
    out.Write(big.data(), big.size());
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Entries(temp.Path()), 2u);  // the target and the hidden file beside it
  }                                       // dropped: discarded
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Entries(temp.Path()), 1u);

  OutputFile out(target);
  out.Write(big.data(), big.size());
  out.Write("end", 3);
  out.Commit();
  EXPECT_EQ(Slurp(target), big + "end");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(temp.Path()), 1u);
  try {
    out.Write("more", 4);
    ADD_FAILURE() << "a committed output takes no more";
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), kASErrFileWrite);
  }
}

}  // namespace output_file_test
