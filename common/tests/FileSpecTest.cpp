// File specifications read from a fixture PDF (filespecs.pdf, made by
// data/make_filespec_pdf.py): their device-independent paths, the host paths they resolve
// to beside the document, and the Cos collectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <common/FileSpec.h>
#include <common/HostPaths.h>
#include <common/RelativePaths.h>
#include <platform/Unicode.h>

#include "HostPathTestSupport.h"

namespace file_spec_test {

namespace fs = std::filesystem;
using qs::platform::Utf16ToUtf8;

class FileSpecTest : public qs::test::HostPathTest {
 protected:
  void SetUp() override {
    HostPathTest::SetUp();
    fs::create_directories(Path("docs"));
    fs::copy_file(qs::test::CommonFixture("filespecs.pdf"), Path("docs/filespecs.pdf"));
  }

  // The file specifications of the page's link actions, in annotation order.
  static std::vector<HostFileSpec> LinkFileSpecs(PDDoc doc) {
    std::vector<HostFileSpec> specs;
    PDPage page = PDDocAcquirePage(doc, 0);
    const CosObj annots = CosDictGet(PDPageGetCosObj(page), ASAtomFromString("Annots"));
    for (ASTArraySize i = 0; i < CosArrayLength(annots); ++i) {
      const CosObj action = CosDictGet(CosArrayGet(annots, i), ASAtomFromString("A"));
      specs.push_back(FileSpecFromCos(CosDictGet(action, ASAtomFromString("F"))));
    }
    PDPageRelease(page);
    return specs;
  }
};

TEST_F(FileSpecTest, PathsOfTheFixturesFileSpecifications) {
  Write("docs/other.pdf", "%PDF-1.4");
  Write("docs/data/résumé.txt", "text");
  qs::test::HostDoc doc(qs::test::OpenPdf(Path("docs/filespecs.pdf")));
  const std::vector<HostFileSpec> specs = LinkFileSpecs(doc.Get());
  ASSERT_EQ(specs.size(), 6u);

  const struct {
    bool valid;
    const char* diPath;
    std::string resolved;  // the host's text of the path beside the document
    bool exists;
  } cases[] = {
      {true, "other.pdf", Path("docs/other.pdf"), true},
      {true, "data/résumé.txt", Path("docs/data/résumé.txt"), true},  // "UF" before "F"
      {false, "", "", false},                                         // a URL
      {true, "/C/data/test.pdf", "/C/data/test.pdf", false},
      {true, "../up.pdf", Path("up.pdf"), false},
      {false, "", "", false},  // an integer
  };
  for (size_t i = 0; i < specs.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE("link " + std::to_string(i + 1));
    EXPECT_EQ(IsFileSpecValid(specs[i]), c.valid);
    CString diPath = "stale";
    EXPECT_EQ(GetFileSpecDIPath(specs[i], diPath), c.valid);
    EXPECT_EQ(diPath, c.diPath);
    EXPECT_EQ(CanResolveFileSpec(specs[i], doc.Get()), c.exists);

    CStringW name = u"stale";
    EXPECT_EQ(GetFileSpecFileName(specs[i], name, doc.Get()), c.valid);
    if (c.valid) {
      EXPECT_EQ(Utf16ToUtf8(name), c.resolved);
    }
    CHostText text;
    EXPECT_EQ(GetFileSpecFileNameText(specs[i], text, doc.Get()), c.valid);
    EXPECT_EQ(Utf16ToUtf8(HostTextToWide(text.Handle())), c.resolved);

    ASPathName relativeToNothing = AcquireFileSpecPath(specs[i], nullptr);
    EXPECT_EQ(relativeToNothing != nullptr, c.valid);
    if (relativeToNothing != nullptr) {
      CStringW shown;
      EXPECT_TRUE(GetHostPathNameText(relativeToNothing, shown));
      EXPECT_EQ(Utf16ToUtf8(shown), c.diPath);
      ASFileSysReleasePath(nullptr, relativeToNothing);
    }
  }

  // The device-independent path of the fourth link as a Windows path.
  CString diPath;
  ASSERT_TRUE(GetFileSpecDIPath(specs[3], diPath));
  CStringW windows;
  EXPECT_TRUE(DIPathToWindowsPath(qs::platform::Utf8ToUtf16(diPath), windows));
  EXPECT_EQ(windows, u"C:\\data\\test.pdf");

  EXPECT_FALSE(IsFileSpecValid(FileSpecFromCos(CosNewNull())));
  EXPECT_EQ(AcquireFileSpecPathForDoc(FileSpecFromCos(CosNewNull()), doc.Get()), nullptr);
}

TEST_F(FileSpecTest, ADocumentWithoutAFileLeavesRelativePathsRelative) {
  qs::test::HostDoc fresh(PDDocCreate());
  const CosObj spec = CosNewString(fresh.Cos(), false, "sub/x.pdf", 9);
  CStringW name;
  EXPECT_TRUE(GetFileSpecFileName(FileSpecFromCos(spec), name, fresh.Get()));
  EXPECT_EQ(name, u"sub/x.pdf");
  EXPECT_FALSE(CanResolveFileSpec(FileSpecFromCos(spec), fresh.Get()));
}

TEST_F(FileSpecTest, CollectorsGatherTextsAndObjects) {
  qs::test::HostDoc doc(qs::test::OpenPdf(Path("docs/filespecs.pdf")));
  const CosObj array = CosDictGet(CosDocGetRoot(doc.Cos()), ASAtomFromString("QSCollect"));
  ASSERT_EQ(CosObjGetType(array), CosArray);

  CStringArrayW texts;
  CosObjEnum(array, CollectCosStringsProc, &texts);
  // Names and non-empty strings, control characters as blanks; the number and the empty
  // string give no text.
  EXPECT_EQ(texts, (CStringArrayW{u"Alpha", u"Beta Gamma", u"\u0394 x"}));

  std::vector<CosObj> objects;
  CosObjEnum(array, CollectCosObjectsProc, &objects);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(CosObjGetType(objects[2]), CosInteger);

  // Without client data they do nothing and go on.
  EXPECT_TRUE(CollectCosStringsProc(objects[0], CosNewNull(), nullptr));
  EXPECT_TRUE(CollectCosObjectsProc(objects[0], CosNewNull(), nullptr));
}

}  // namespace file_spec_test
