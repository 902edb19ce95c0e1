// Modules loaded on first use are found by absolute paths from the binary that loads them,
// beside it or in its ../lib, never by a bare name the loader would search for.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include <platform/Gdi.h>
#include <platform/Modules.h>

namespace {

namespace fs = std::filesystem;

void InTheTestBinary() {}

TEST(Modules, BinariesAreNamedByTheirAbsolutePaths) {
  EXPECT_EQ(qs::platform::BinaryPathOf(reinterpret_cast<const void*>(&InTheTestBinary)),
            fs::read_symlink("/proc/self/exe").string());
  const std::string platform = qs::platform::BinaryPathOf(reinterpret_cast<const void*>(&GetDC));
  EXPECT_EQ(fs::path(platform).filename(), "libqsplatform.so");
  EXPECT_TRUE(fs::path(platform).is_absolute()) << platform;
  int onTheStack = 0;
  EXPECT_EQ(qs::platform::BinaryPathOf(&onTheStack), "");
}

TEST(Modules, AreLoadedFromBesideTheLoaderOrItsLib) {
  const void* fromPlatform = reinterpret_cast<const void*>(&GetDC);
  const void* fromTest = reinterpret_cast<const void*>(&InTheTestBinary);
  const std::string lib = fs::path(qs::platform::BinaryPathOf(fromPlatform)).parent_path();
  const std::string bin = fs::read_symlink("/proc/self/exe").parent_path();
  const struct {
    const void* loader;
    const char* file;
    std::string refusal;  // empty: loaded
  } cases[] = {
      {fromPlatform, "libqsgdi.so", ""},                             // beside
      {fromTest, "libqsgdi.so", ""},                                 // in ../lib
      {fromPlatform, "libm.so.6", lib + "/libm.so.6: cannot open"},  // no search path
      {fromTest, "libqsnothing.so", bin + "/libqsnothing.so: cannot open"},
  };
  for (const auto& c : cases) {
    std::string error;
    void* handle = qs::platform::LoadModuleBeside(c.loader, c.file, error);
    EXPECT_EQ(handle != nullptr, c.refusal.empty()) << c.file << ": " << error;
    if (!c.refusal.empty()) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}

}  // namespace
