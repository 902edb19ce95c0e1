// The names the system makes from given ones: temporary names within the longest name a file
// may have (cut at a character, never inside one) and numbered names.
#include <gtest/gtest.h>

#include <string>

#include <platform/FileNames.h>

namespace file_names_test {

using qs::platform::CutFileName;
using qs::platform::kMaxFileNameBytes;
using qs::platform::TemporaryPathBeside;
using qs::platform::WithCounter;

std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

TEST(FileNames, CutsAtACharacterBoundary) {
  const std::string cjk = "\xe6\x96\x87";        // three bytes
  const std::string emoji = "\xf0\x9f\x98\x80";  // four bytes
  const struct {
    std::string name;
    size_t bytes;
    std::string cut;
  } cases[] = {
      {"short.pdf", 20, "short.pdf"},
      {"abcdef", 3, "abc"},
      {Repeat(cjk, 3), 8, Repeat(cjk, 2)},  // 8 bytes would split the third character
      {Repeat(cjk, 3), 6, Repeat(cjk, 2)},
      {"a" + emoji, 4, "a"},
      {emoji, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutFileName(c.name, c.bytes), c.cut) << c.bytes;
}

TEST(FileNames, TemporaryNamesStayWithinTheLongestName) {
  EXPECT_EQ(TemporaryPathBeside("out/doc.pdf", ".", ".XXXXXX"), "out/.doc.pdf.XXXXXX");
  EXPECT_EQ(TemporaryPathBeside("doc.pdf", "", ".XXXXXX"), "doc.pdf.XXXXXX");
  // 81 characters of three bytes and ".pdf": 247 bytes, a valid name.
  const std::string longest = Repeat("\xe6\x96\x87", 81) + ".pdf";
  for (const std::string folder : {"", "/a/b/"}) {
    const std::string path = TemporaryPathBeside(folder + longest, ".", ".1234.XXXXXX");
    ASSERT_EQ(path.compare(0, folder.size() + 1, folder + "."), 0) << path;
    const std::string name = path.substr(folder.size());
    EXPECT_LE(name.size(), kMaxFileNameBytes);
    EXPECT_EQ(name.size() - 13, 240u);  // 80 whole characters of the name
    EXPECT_EQ(name.substr(name.size() - 12), ".1234.XXXXXX");
  }
}

TEST(FileNames, NumberedNamesTakeTheCounterBeforeTheExtension) {
  const struct {
    std::string path;
    int n;
    std::string numbered;
  } cases[] = {
      {"out/doc.pdf", 1, "out/doc_1.pdf"},
      {"doc.tar.gz", 2, "doc.tar_2.gz"},
      {"out.d/doc", 3, "out.d/doc_3"},
      {"out/.hidden", 1, "out/.hidden_1"},
      // Names as long as a name may be: the stem gives way, never a character in part.
      {"out/" + Repeat("a", 250) + ".pdf", 1, "out/" + Repeat("a", 249) + "_1.pdf"},
      {Repeat("\xe6\x96\x87", 83) + ".pdf", 10, Repeat("\xe6\x96\x87", 82) + "_10.pdf"},
      {"a." + Repeat("b", 252), 1, "a." + Repeat("b", 251) + "_1"},
  };
  for (const auto& c : cases) {
    const std::string numbered = WithCounter(c.path, c.n);
    EXPECT_EQ(numbered, c.numbered) << c.path;
    EXPECT_LE(numbered.size() - numbered.find_last_of('/') - 1, kMaxFileNameBytes);
  }
}

}  // namespace file_names_test
