// Name trees keyed by raw bytes: the three forms a name can take (PDFDocEncoding, UTF-8
// bytes, UTF-16BE with its byte-order mark) stay apart through look-up, insertion and
// removal, in a tree of three levels; keys go in sorted and the /Limits follow, checked in
// the saved file by an independent reader (pikepdf) and qpdf --check.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PdfTestSupport.h"

namespace p_d_name_tree_test {

using namespace qs::test::pdf;

const std::string kPdfDoc = "Caf\xE9";
const std::string kUtf8 = "Caf\xC3\xA9";
const std::string kUtf16("\xFE\xFF\0C\0a\0f\0\xE9", 10);

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// name_tree_report.py's lines: "hex target" per key in walk order, "error: ..." per fault.
std::vector<std::string> Report(const std::string& pdf, const char* tree) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 " + Quote(Fixture("name_tree_report.py")) + " " + Quote(pdf) + " " + tree,
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The page a tree value leads to (an array, or a dictionary's /D); -2 for no value.
ASInt32 PageOf(CosObj value) {
  if (impl::CosObjGetType(value) == CosNull) return -2;
  if (impl::CosObjGetType(value) == CosDict) value = impl::CosDictGet(value, Atom("D"));
  ASInt32 page = -1;
  impl::PDViewDestGetAttr(impl::PDViewDestFromCosObj(value), &page, nullptr, nullptr, nullptr);
  return page;
}

ASInt32 Lookup(PDNameTree tree, const std::string& key) {
  return PageOf(impl::PDNameTreeGet(tree, key.data(), static_cast<ASInt32>(key.size())));
}

CosObj String(CosDoc doc, const std::string& bytes) {
  return impl::CosNewString(doc, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
}

CosObj FitDest(PDDoc doc, ASInt32 page) {
  const CosDoc cos = impl::PDDocGetCosDoc(doc);
  CosObj array = impl::CosNewArray(cos, false, 2);
  impl::CosArrayPut(array, 0, impl::PDPageGetCosObj(Page(doc, page)));
  impl::CosArrayPut(array, 1, impl::CosNewName(cos, false, Atom("Fit")));
  return array;
}

// Each key form finds its own page, in the tree and through a destination that names it;
// a key of other bytes for the same text finds nothing.
TEST(PDNameTree, KeyFormsStayApartInANestedTree) {
  Doc doc(Fixture("destinations.pdf"));
  const PDNameTree tree = impl::PDDocGetNameTree(doc, Atom("Dests"));
  ASSERT_TRUE(impl::PDNameTreeIsValid(tree));
  const struct {
    std::string key;
    ASInt32 page;
  } cases[] = {
      {"Alpha", 0}, {"Beta", 1},   {kUtf8, 1},
      {kPdfDoc, 2}, {"Zulu", 2},   {kUtf16, 3},
      {"Cafe", -2}, {"alpha", -2}, {std::string("\xFE\xFF\0C", 4), -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.key));
    EXPECT_EQ(Lookup(tree, c.key), c.page);
    const PDViewDest named = impl::PDViewDestFromCosObj(String(doc.Cos(), c.key));
    const PDViewDest resolved = impl::PDViewDestResolve(named, doc);
    if (c.page < 0) {
      EXPECT_EQ(impl::PDViewDestGetCosObj(resolved), CosObj{});
    } else {
      ASInt32 page = -1;
      impl::PDViewDestGetAttr(resolved, &page, nullptr, nullptr, nullptr);
      EXPECT_EQ(page, c.page);
    }
  }
}

// New keys land in the right leaves at their sorted places, a put under existing bytes
// replaces only that entry, and removing one form leaves the other two.
TEST(PDNameTree, PutAndRemoveKeepFormsOrderAndLimits) {
  TempFolder temp;
  {
    Doc doc(Fixture("destinations.pdf"));
    const PDNameTree tree = impl::PDDocGetNameTree(doc, Atom("Dests"));
    const CosDoc cos = doc.Cos();
    // Below the first key, between the leaves, after the last PDFDocEncoding key, and a
    // second UTF-16 key that sorts after every narrow one.
    for (const auto& [key, page] : std::vector<std::pair<std::string, ASInt32>>{
             {"Aardvark", 3}, {"Bz", 0}, {"Caf\xE9s", 1}, {std::string("\xFE\xFF\0Z", 4), 2}})
      impl::PDNameTreePut(tree, String(cos, key), FitDest(doc, page));
    impl::PDNameTreePut(tree, String(cos, kUtf8), FitDest(doc, 3));  // replaces the value
    EXPECT_TRUE(impl::PDNameTreeRemove(tree, kPdfDoc.data(), 4));
    EXPECT_FALSE(impl::PDNameTreeRemove(tree, kPdfDoc.data(), 4));
    EXPECT_FALSE(impl::PDNameTreeRemove(tree, "Cafe", 4));
    EXPECT_EQ(Lookup(tree, kUtf8), 3);
    EXPECT_EQ(Lookup(tree, kUtf16), 3);
    EXPECT_EQ(Lookup(tree, kPdfDoc), -2);
    SaveDoc(doc, temp / "changed.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "changed.pdf"));
  EXPECT_EQ(Report(temp / "changed.pdf", "Dests"), (std::vector<std::string>{
                                                       Hex("Aardvark") + " 3",
                                                       Hex("Alpha") + " 0",
                                                       Hex("Beta") + " 1",
                                                       Hex("Bz") + " 0",
                                                       Hex(kUtf8) + " 3",
                                                       Hex("Caf\xE9s") + " 1",
                                                       Hex("Zulu") + " 2",
                                                       Hex(kUtf16) + " 3",
                                                       Hex(std::string("\xFE\xFF\0Z", 4)) + " 2",
                                                   }));
}

// A tree grown from empty by keys in shuffled order splits its leaves and inner nodes and
// stays sorted with right limits; removing the keys again, in another order, empties it
// cleanly, and every key is found until it is removed.
TEST(PDNameTree, GrowsAndShrinksThroughSplits) {
  TempFolder temp;
  std::vector<std::string> keys;
  for (int i = 0; i < 1200; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%04d", i);
    keys.push_back(i % 3 == 0 ? std::string("\xFE\xFF\0k", 4) + key : key);
  }
  std::vector<std::string> shuffled = keys;
  std::mt19937 random(41);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  {
    Doc doc(Fixture("pages.pdf"));
    const PDNameTree tree = impl::PDDocCreateNameTree(doc, Atom("Dests"));
    for (const std::string& key : shuffled)
      impl::PDNameTreePut(tree, String(doc.Cos(), key), FitDest(doc, 0));
    for (const std::string& key : keys) ASSERT_EQ(Lookup(tree, key), 0) << key;
    // Split: the root holds kids, and so do they (1,200 keys do not fit in 32 leaves).
    const CosObj root = impl::PDNameTreeGetCosObj(tree);
    ASSERT_FALSE(impl::CosDictKnown(root, Atom("Names")));
    const CosObj kids = impl::CosDictGet(root, Atom("Kids"));
    ASSERT_EQ(impl::CosObjGetType(kids), CosArray);
    EXPECT_TRUE(impl::CosDictKnown(impl::CosArrayGet(kids, 0), Atom("Kids")));
    SaveDoc(doc, temp / "grown.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "grown.pdf"));
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> expected;
  for (const std::string& key : sorted) expected.push_back(Hex(key) + " 0");
  EXPECT_EQ(Report(temp / "grown.pdf", "Dests"), expected);

  {
    Doc doc(temp / "grown.pdf");
    const PDNameTree tree = impl::PDDocGetNameTree(doc, Atom("Dests"));
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const size_t half = shuffled.size() / 2;
    for (size_t i = 0; i < half; ++i)
      ASSERT_TRUE(impl::PDNameTreeRemove(tree, shuffled[i].data(),
                                         static_cast<ASInt32>(shuffled[i].size())));
    for (size_t i = 0; i < shuffled.size(); ++i)
      ASSERT_EQ(Lookup(tree, shuffled[i]), i < half ? -2 : 0) << i;
    SaveDoc(doc, temp / "half.pdf");
    for (size_t i = half; i < shuffled.size(); ++i)
      ASSERT_TRUE(impl::PDNameTreeRemove(tree, shuffled[i].data(),
                                         static_cast<ASInt32>(shuffled[i].size())));
    SaveDoc(doc, temp / "empty.pdf");
  }
  std::vector<std::string> left(shuffled.begin() + static_cast<long>(shuffled.size() / 2),
                                shuffled.end());
  std::sort(left.begin(), left.end());
  expected.clear();
  for (const std::string& key : left) expected.push_back(Hex(key) + " 0");
  EXPECT_EQ(Report(temp / "half.pdf", "Dests"), expected);
  EXPECT_TRUE(Report(temp / "empty.pdf", "Dests").empty());
  EXPECT_TRUE(PassesQpdfCheck(temp / "empty.pdf"));
}

}  // namespace p_d_name_tree_test
