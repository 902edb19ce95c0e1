// Pages inserted from another document bring the named destinations their links use: the
// copied links lead to the copies of their pages in the saved file, read back by PyMuPDF
// (doctoolkit/tests/data/links.py) after qpdf --check. Fixtures are written at test time by
// host/tests/data/make_named_dest_pdfs.py.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "PdfTestSupport.h"
#include "pd/PDImpl.h"

namespace named_dest_copy_test {

using namespace qs::test::pdf;
using Lines = std::vector<std::string>;

// The fixtures, written into the folder.
void MakeFixtures(const TempFolder& folder) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 " + Quote(Fixture("make_named_dest_pdfs.py")) + " " + Quote(folder / ""),
      status);
  ASSERT_EQ(status, 0) << out;
}

// The file's links as links.py prints them ("page|goto N", pages one-based); a link whose
// destination does not resolve is left out.
Lines Links(const std::string& path) {
  int status = 0;
  const std::string script =
      (fs::path(QS_SOURCE_DIR) / "doctoolkit" / "tests" / "data" / "links.py").string();
  const std::string out =
      RunCommand("/usr/bin/python3 " + Quote(script) + " " + Quote(path), status, false);
  EXPECT_EQ(status, 0) << out;
  Lines lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string SavedChecked(PDDoc doc, const TempFolder& folder, const std::string& name) {
  const std::string path = folder / name;
  SaveDoc(doc, path);
  EXPECT_TRUE(PassesQpdfCheck(path));
  return path;
}

QPDFObjectHandle Root(PDDoc doc) { return qs::host::pd::Root(*doc); }

QPDFObjectHandle PageDict(PDDoc doc, size_t index) { return qs::host::pd::Pages(*doc)[index]; }

// The names of the document's /Dests name tree's root leaf (or of its /Dests dictionary).
Lines Names(PDDoc doc, bool dict) {
  Lines names;
  if (dict) {
    for (const std::string& key : Root(doc).getKey("/Dests").getKeys()) names.push_back(key);
    return names;
  }
  QPDFObjectHandle leaf = Root(doc).getKey("/Names").getKey("/Dests").getKey("/Names");
  for (int i = 0; i < leaf.getArrayNItems(); i += 2)
    names.push_back(leaf.getArrayItem(i).getStringValue());
  return names;
}

TEST(NamedDestCopy, CopiedLinksLeadToTheCopiesOfTheirNamedPages) {
  TempFolder folder;
  MakeFixtures(folder);
  // Target pages after the insertion: Tgt 1, Tgt 2, Src 1, Src 2, Src 3. "far" leads to
  // Src 4, which is not copied, and "missing" to nothing: neither resolves.
  const Lines copied = {"3|goto 4", "3|goto 5", "3|goto 5", "4|goto 4", "5|goto 4"};
  const struct {
    const char* file;
    bool dict;  // the target keeps its names in a /Dests dictionary
    Lines names;
    Lines ownLinks;
  } cases[] = {
      {"tree.pdf", false, {"dictname", "intro", "intro_1", "shared"}, {"1|goto 2"}},
      {"dict.pdf", true, {"/dictname", "/intro", "/intro_1", "/shared"}, {"1|goto 2"}},
      {"none.pdf", false, {"dictname", "intro", "shared"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Doc target(folder / c.file);
    Doc source(folder / "source.pdf");
    impl::PDDocInsertPages(target, PDLastPage, source, 0, 3, 0, nullptr, nullptr, nullptr, nullptr);
    Lines names = Names(target, c.dict);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
    // A name moved into the tree is written as a string there, and the link names it so.
    QPDFObjectHandle third = PageDict(target, 2).getKey("/Annots").getArrayItem(2);
    EXPECT_EQ(third.getKey("/A").getKey("/D").isName(), c.dict);

    Lines expected = c.ownLinks;
    expected.insert(expected.end(), copied.begin(), copied.end());
    EXPECT_EQ(Links(SavedChecked(target, folder, std::string("out-") + c.file)), expected);
    // The source keeps its names and links as they were.
    EXPECT_TRUE(Root(source).getKey("/Dests").hasKey("/dictname"));
    EXPECT_EQ(
        PageDict(source, 0).getKey("/Annots").getArrayItem(0).getKey("/Dest").getStringValue(),
        "intro");
  }
}

TEST(NamedDestCopy, EachInsertionOfTheSamePagesLeadsToItsOwnCopies) {
  TempFolder folder;
  MakeFixtures(folder);
  Doc target(folder / "none.pdf");
  Doc source(folder / "source.pdf");
  // Src 2 and Src 3 twice: both hold the one shared action to "intro" (Src 2).
  for (int k = 0; k < 2; ++k)
    impl::PDDocInsertPages(target, PDLastPage, source, 1, 2, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Names(target, false), (Lines{"intro", "intro_1"}));
  EXPECT_EQ(Links(SavedChecked(target, folder, "twice.pdf")),
            (Lines{"3|goto 3", "4|goto 3", "5|goto 5", "6|goto 5"}));
}

TEST(NamedDestCopy, NamesOfPagesLeftBehindAreNotCarried) {
  TempFolder folder;
  MakeFixtures(folder);
  Doc target(folder / "tree.pdf");
  Doc source(folder / "source.pdf");
  impl::PDDocInsertPages(target, PDLastPage, source, 3, 1, 0, nullptr, nullptr, nullptr, nullptr);
  impl::PDDocInsertPages(target, PDLastPage, source, 0, 1, 0, nullptr, nullptr, nullptr, nullptr);
  // Src 1's names lead to Src 2 and Src 3, not inserted; "far" leads to Src 4, inserted
  // on its own before: no insertion carried a name.
  EXPECT_EQ(Names(target, false), (Lines{"intro"}));
  SavedChecked(target, folder, "behind.pdf");
}

}  // namespace named_dest_copy_test
