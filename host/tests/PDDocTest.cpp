// Documents: opening (repaired, refused with clear errors), reference counts, pages, and
// saving: always a full rewrite without unreferenced objects, through a temporary file,
// leaving the old file alone when it fails.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include "PdfTestSupport.h"

namespace p_d_doc_test {

using namespace qs::test::pdf;

std::string ErrorText(ASErrorCode code) {
  char text[256];
  impl::ASGetErrorString(code, text, sizeof text);
  return text;
}

TEST(PDDocOpen, RefusesWhatItCannotOpenWithClearErrors) {
  const struct {
    std::string path;
    const char* password;
    bool repair;
    ASErrorCode code;
    const char* text;
  } cases[] = {
      {Fixture("no-such-file.pdf"), nullptr, true, kASErrFileNotFound, "does not exist"},
      {Fixture(""), nullptr, true, kASErrFileOpen, "could not be opened"},
      {Fixture("not-a-pdf.pdf"), nullptr, true, kPDErrNotPDF, "not a PDF file"},
      {Fixture("encrypted-password.pdf"), nullptr, true, kPDErrNeedPassword, "password"},
      {Fixture("encrypted-password.pdf"), "wrong", true, kPDErrNeedPassword, "password"},
      {Fixture("damaged.pdf"), nullptr, false, kPDErrDamaged, "damaged"},
      {Fixture("no-page-tree.pdf"), nullptr, true, kPDErrDamaged, "damaged"},
  };
  for (const auto& c : cases) {
    try {
      PDDoc doc = OpenDoc(c.path, c.password, c.repair);
      impl::PDDocClose(doc);
      ADD_FAILURE() << c.path << " opened";
    } catch (const HostError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.path;
      EXPECT_NE(ErrorText(e.Code()).find(c.text), std::string::npos) << ErrorText(e.Code());
    }
  }
}

TEST(PDDocOpen, OpensRepairedAndEncryptedFiles) {
  Doc damaged(Fixture("damaged.pdf"));
  EXPECT_EQ(impl::PDDocGetNumPages(damaged), 4);
  EXPECT_TRUE(impl::PDDocGetFlags(damaged) & PDDocWasRepaired);
  Page page(damaged, 3);
  EXPECT_EQ(impl::PDPageGetRotate(page), 90);

  Doc intact(Fixture("pages.pdf"));
  EXPECT_FALSE(impl::PDDocGetFlags(intact) & (PDDocWasRepaired | PDDocNeedsSave));

  Doc withPassword(Fixture("encrypted-password.pdf"), "user-secret");
  EXPECT_EQ(impl::PDDocGetNumPages(withPassword), 4);
  EXPECT_TRUE(impl::PDDocGetFlags(withPassword) & PDDocIsEncrypted);
}

TEST(PDDocPages, AcquiredPagesAreSharedAndKeepTheirDocument) {
  PDDoc doc = OpenDoc(Fixture("pages.pdf"));
  EXPECT_EQ(ErrorOf([&] { impl::PDDocAcquirePage(doc, 4); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocAcquirePage(doc, -1); }), kASErrBadParameter);
  PDPage first = impl::PDDocAcquirePage(doc, 2);
  PDPage again = impl::PDDocAcquirePage(doc, 2);
  EXPECT_EQ(first, again);
  EXPECT_EQ(impl::PDPageGetNumber(first), 2);
  EXPECT_EQ(impl::PDPageGetDoc(first), doc);
  impl::PDPageRelease(again);
  // Closing the document gives back the opener's reference; the page still holds one.
  impl::PDDocClose(doc);
  EXPECT_EQ(impl::PDPageGetRotate(first), 270);
  EXPECT_EQ(impl::PDPageGetNumber(first), 2);
  impl::PDPageRelease(first);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocGetNumPages(doc); }), kASErrBadParameter);
}

// A file named for removal goes when the document goes (its last reference), not before;
// no file named is a bad parameter.
TEST(PDDocClose, FilesNamedForRemovalGoWithTheDocument) {
  TempFolder temp;
  PDDoc doc = OpenDoc(Fixture("pages.pdf"));
  SaveDoc(doc, temp / "copy.pdf", PDSaveFull | PDSaveCopy);
  ASPathName name = qs::host::NewPathName(temp / "copy.pdf");
  impl::PDDocRemoveFileWhenClosed(doc, name);
  impl::ASFileSysReleasePath(nullptr, name);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocRemoveFileWhenClosed(doc, nullptr); }), kASErrBadParameter);
  PDPage page = impl::PDDocAcquirePage(doc, 0);
  impl::PDDocClose(doc);
  EXPECT_TRUE(fs::exists(temp / "copy.pdf"));  // the page still holds the document
  impl::PDPageRelease(page);
  EXPECT_FALSE(fs::exists(temp / "copy.pdf"));
}

// Gives the page new contents that keep the rectangle and drop the text.
void RemoveTheText(PDDoc doc) {
  Page page(doc, 0);
  CosDoc cos = impl::PDDocGetCosDoc(doc);
  const std::string kept = "0 0 1 rg 72 600 100 50 re f\n";
  ASStm source = qs::host::NewMemoryReadStream(kept);
  CosObj contents = impl::CosNewStream(cos, true, source, 0, false, CosObj{}, CosObj{}, -1);
  impl::ASStmClose(source);
  impl::CosDictPut(impl::PDPageGetCosObj(page), Atom("Contents"), contents);
}

TEST(PDDocSave, RemovedContentIsNotInTheSavedFile) {
  TempFolder temp;
  ASSERT_NE(Uncompressed(Fixture("pages.pdf")).find("SECRET-TEXT-42"), std::string::npos);
  // Incremental, full and linearised saves all write the whole file anew.
  for (const PDSaveFlags flags : {PDSaveFlags{PDSaveIncremental}, PDSaveFlags{PDSaveFull},
                                  PDSaveFlags{PDSaveFull | PDSaveLinearized}}) {
    SCOPED_TRACE(flags);
    const std::string copy = temp / "copy.pdf";
    fs::copy_file(Fixture("pages.pdf"), copy, fs::copy_options::overwrite_existing);
    {
      Doc doc(copy);
      RemoveTheText(doc);
      EXPECT_TRUE(impl::PDDocGetFlags(doc) & PDDocNeedsSave);
      ASSERT_EQ(ErrorOf([&] { impl::PDDocSave(doc, flags, nullptr, nullptr); }), kASErrNone);
      EXPECT_FALSE(impl::PDDocGetFlags(doc) & PDDocNeedsSave);
      // The open document goes on reading after its file was replaced.
      EXPECT_EQ(impl::PDDocGetNumPages(doc), 4);
    }
    EXPECT_TRUE(PassesQpdfCheck(copy));
    EXPECT_EQ(Uncompressed(copy).find("SECRET-TEXT-42"), std::string::npos);
    int status = 0;
    const std::string check = RunCommand("qpdf --check " + Quote(copy), status);
    if (flags & PDSaveLinearized) {
      EXPECT_NE(check.find("File is linearized"), std::string::npos) << check;
    } else {
      EXPECT_NE(check.find("File is not linearized"), std::string::npos) << check;
      const std::string data = Slurp(copy);
      EXPECT_EQ(data.find("%%EOF"), data.rfind("%%EOF")) << "an appended update";
    }
    Doc reopened(copy);
    EXPECT_EQ(impl::PDDocGetNumPages(reopened), 4);
  }
}

TEST(PDDocSave, SavingToAnotherFileMovesTheDocumentUnlessACopy) {
  TempFolder temp;
  Doc doc(Fixture("pages.pdf"));
  SaveDoc(doc, temp / "copy.pdf", PDSaveFull | PDSaveCopy);
  EXPECT_TRUE(PassesQpdfCheck(temp / "copy.pdf"));
  ASPathName name = qs::host::NewPathName(temp / "moved.pdf");
  impl::PDDocSave(doc, PDSaveFull, name, nullptr);
  impl::ASFileSysReleasePath(nullptr, name);
  // A save without a path now goes to the new file.
  impl::PDDocSetInfo(doc, "Title", "Moved", -1);
  impl::PDDocSave(doc, PDSaveFull, nullptr, nullptr);
  Doc moved(temp / "moved.pdf");
  char title[16] = {};
  impl::PDDocGetInfo(moved, "Title", title, sizeof title);
  EXPECT_STREQ(title, "Moved");
  Doc copy(temp / "copy.pdf");
  EXPECT_EQ(impl::PDDocGetInfo(copy, "Title", nullptr, 0), 0);
  EXPECT_TRUE(PassesQpdfCheck(temp / "moved.pdf"));

  Doc fresh(impl::PDDocCreate());
  EXPECT_EQ(ErrorOf([&] { impl::PDDocSave(fresh, PDSaveFull, nullptr, nullptr); }),
            kASErrBadParameter);
  EXPECT_EQ(impl::PDDocGetFile(fresh), nullptr);
  ASFile file = impl::PDDocGetFile(moved);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path, temp / "moved.pdf");
}

// A damaged file whose trailer qpdf rebuilds without /Size (it has none to find) still saves
// to a valid file: qpdf writes /Size only when the trailer holds one.
TEST(PDDocSave, ARepairedTrailerWithoutSizeSavesWithOne) {
  TempFolder temp;
  const std::string damaged =
      temp.Write("damaged.pdf",
                 "%PDF-\n1 0 obj<</Pages 2 0 R\n2 0 obj<</Kids[3 0 R]>>\n3 0 obj<<>>\n"
                 "trailer<</Root 1 0 R>>>>[<\n");
  Doc doc(damaged);
  ASSERT_TRUE(impl::PDDocGetFlags(doc) & PDDocWasRepaired);
  SaveDoc(doc, temp / "saved.pdf", PDSaveFull | PDSaveCopy);
  EXPECT_TRUE(PassesQpdfCheck(temp / "saved.pdf"));
  EXPECT_NE(Slurp(temp / "saved.pdf").find("/Size "), std::string::npos);
  Doc saved(OpenDoc(temp / "saved.pdf", nullptr, false));
  EXPECT_FALSE(impl::PDDocGetFlags(saved) & PDDocWasRepaired);
}

TEST(PDDocSave, AFailedSaveLeavesTheOldFileAlone) {
  TempFolder temp;
  const std::string target = temp / "target.pdf";
  fs::copy_file(Fixture("structure.pdf"), target);
  const std::string before = Slurp(target);
  Doc doc(Fixture("pages.pdf"));

  // A path through a regular file: no temporary file can be made beside the target.
  EXPECT_EQ(ErrorOf([&] { SaveDoc(doc, target + "/inside.pdf"); }), kASErrFileWrite);
  // A device that is full.
  EXPECT_EQ(ErrorOf([&] { SaveDoc(doc, "/dev/full"); }), kASErrFileWrite);

  // A write that fails half-way: the file-size limit stops it after a few bytes.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit small{64, limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  const ASErrorCode code = ErrorOf([&] { SaveDoc(doc, target); });
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(code, kASErrFileWrite);

  EXPECT_EQ(Slurp(target), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.Path())) ++files;
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

TEST(PDDocSave, EncryptedDocumentsStayEncrypted) {
  TempFolder temp;
  {
    Doc doc(Fixture("encrypted-password.pdf"), "user-secret");
    impl::PDDocSetInfo(doc, "Title", "Still secret", -1);
    SaveDoc(doc, temp / "saved.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "saved.pdf", "user-secret"));
  EXPECT_EQ(ErrorOf([&] { Doc again(temp / "saved.pdf"); }), kPDErrNeedPassword);
  Doc reopened(temp / "saved.pdf", "user-secret");
  char title[32] = {};
  impl::PDDocGetInfo(reopened, "Title", title, sizeof title);
  EXPECT_STREQ(title, "Still secret");
}

}  // namespace p_d_doc_test
