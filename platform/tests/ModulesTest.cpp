// Modules loaded on first use are found by absolute paths from the binary that loads them,
// beside it or in its ../lib, never by a bare name the loader would search for.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <platform/Gdi.h>
#include <platform/Modules.h>
#include <platform/UnicodeModule.h>

namespace modules_test {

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
      {fromPlatform, "libqsgdi.so", ""},  // beside
      {fromTest, "libqsgdi.so", ""},      // in ../lib
      {fromPlatform, "libqsunicode.so", ""},
      {fromTest, "libqsunicode.so", ""},
      {fromPlatform, "libqscompound.so", ""},
      {fromTest, "libqscompound.so", ""},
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

// The Unicode module's table reaches the ICU operation each entry names.
TEST(Modules, TheUnicodeModuleAnswersThroughItsTable) {
  std::string error;
  const qs::platform::UnicodeTable* unicode = qs::platform::LoadUnicodeModule(error);
  ASSERT_NE(unicode, nullptr) << error;
  using qs::platform::UnicodeForm;
  const struct {
    UnicodeForm form;
    std::u16string in, out;
  } forms[] = {
      {UnicodeForm::NFC, u"e\u0301", u"\u00E9"},
      {UnicodeForm::NFC, u"\uFB01", u"\uFB01"},  // compatibility forms stay
      {UnicodeForm::NFKC, u"\uFB01", u"fi"},
      {UnicodeForm::NFKC, u"e\u0301", u"\u00E9"},
  };
  for (const auto& c : forms) {
    std::int32_t status = 0;
    char16_t out[16] = {};
    const std::int32_t n = unicode->normalize(
        c.form, c.in.data(), static_cast<std::int32_t>(c.in.size()), out, 16, &status);
    EXPECT_FALSE(qs::platform::UnicodeFailed(status));
    EXPECT_EQ(std::u16string(out, static_cast<size_t>(std::max(n, 0))), c.out);
  }
  for (const auto& [c, letter] :
       {std::pair{U'a', true}, {U'\u00DF', true}, {U'7', false}, {U'\u0301', false}, {U' ', false}})
    EXPECT_EQ(unicode->isAlphabetic(static_cast<std::int32_t>(c)) != 0, letter)
        << static_cast<std::int32_t>(c);
  // Hebrew stored as shown ("ןהכ") reads "כהן"; the digits and Latin around it keep their
  // order.
  const std::u16string shown = u"ID 42 \u05DF\u05D4\u05DB";
  std::int32_t map[16] = {};
  std::int32_t bidiStatus = 0;
  unicode->bidiOrder(shown.data(), static_cast<std::int32_t>(shown.size()), map, &bidiStatus);
  EXPECT_FALSE(qs::platform::UnicodeFailed(bidiStatus));
  std::u16string read;
  for (size_t k = 0; k < shown.size(); ++k) read += shown[static_cast<size_t>(map[k])];
  EXPECT_EQ(read, u"ID 42 \u05DB\u05D4\u05DF");
  // The Hebrew run's units lie at an odd level, the rest at 0; a bracket's mirror is the
  // other bracket, a letter has none.
  std::uint8_t levels[16] = {};
  unicode->bidiLevels(shown.data(), static_cast<std::int32_t>(shown.size()), levels, &bidiStatus);
  EXPECT_FALSE(qs::platform::UnicodeFailed(bidiStatus));
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[shown.size() - 1] & 1, 1);
  for (const auto& [c, mirror] : {std::pair{U'(', U')'},
                                  {U']', U'['},
                                  {U'\u00AB', U'\u00BB'},
                                  {U'a', U'a'},
                                  {U'\u05D3', U'\u05D3'}})
    EXPECT_EQ(unicode->charMirror(static_cast<std::int32_t>(c)), static_cast<std::int32_t>(mirror));
  // A converter's sizes, its canonical name and a round trip through it.
  std::int32_t status = 0;
  QsUnicodeConverter* latin = unicode->converterOpen("latin1", &status);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(std::string(unicode->converterName(latin, &status)), "ISO-8859-1");
  EXPECT_EQ(unicode->minCharSize(latin), 1);
  EXPECT_EQ(unicode->maxCharSize(latin), 1);
  char bytes[8] = {};
  EXPECT_EQ(unicode->fromUChars(latin, bytes, 8, u"\u00E9t\u00E9", 3, &status), 3);
  EXPECT_EQ(std::string(bytes), "\xE9t\xE9");
  char16_t back[8] = {};
  EXPECT_EQ(unicode->toUChars(latin, back, 8, bytes, 3, &status), 3);
  EXPECT_EQ(std::u16string(back), u"\u00E9t\u00E9");
  EXPECT_FALSE(qs::platform::UnicodeFailed(status));
  unicode->converterClose(latin);
  status = 0;
  EXPECT_EQ(unicode->converterOpen("no-such-encoding", &status), nullptr);
  EXPECT_TRUE(qs::platform::UnicodeFailed(status));
}

}  // namespace modules_test
