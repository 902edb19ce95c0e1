// Attached files: what is attached agrees with poppler's pdfdetach (names, bytes), keys made
// unique and kept sorted, a document whose permissions forbid changes refused, the records
// read from name-tree entries and annotations, and files written out under clean, unique
// names with the files attached to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <common/ExtractionLimits.h>
#include <common/HostErrors.h>
#include <common/HostPaths.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/Attachments.h>
#include <doctoolkit/Portfolio.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace attachments_test {

namespace fs = std::filesystem;
using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;
using qs::test::NavigationPdf;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

std::string ToolkitData(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

std::string Shell(const std::string& command) {
  int status = 0;
  std::string out = RunCommand(command, status);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

std::string Md5(const std::string& path) { return Shell("md5sum < " + Quote(path)).substr(0, 32); }

// The keys of the root node's "Names" array of the saved file's "EmbeddedFiles" tree.
std::string TreeKeys(const std::string& path) {
  return Shell("/usr/bin/python3 -c " +
               Quote("import pikepdf,sys\n"
                     "n=pikepdf.open(sys.argv[1]).Root.Names.EmbeddedFiles.Names\n"
                     "print('|'.join(bytes(n[i]).decode('latin-1') for i in range(0,len(n),2)))") +
               " " + Quote(path));
}

class AttachmentsTest : public qs::test::PlugInTest {
 protected:
  std::string Source(const std::string& name, const std::string& bytes) {
    return folder.Write("in/" + name, bytes);
  }
  TempFolder folder;
};

// Attached files agree with pdfdetach: names (a repeated name made unique, a name without an
// extension too, a name beyond ASCII) and the bytes, by their MD5 digests.
TEST_F(AttachmentsTest, AttachedFilesAgreeWithPdfdetach) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  struct Case {
    std::string source, bytes, listed;
  };
  const std::vector<Case> cases = {
      {"report.pdf", "first report", "report.pdf"},
      {"report.pdf", "second report", "report (1).pdf"},
      {"report.pdf", "third report", "report (2).pdf"},
      {"README", "read me", "README"},
      {"README", "read me again", "README (1)."},
      {"caf\xc3\xa9.txt", std::string("bytes \0\xff of caf\xc3\xa9", 17), "caf\xc3\xa9.txt"},
  };
  for (const Case& c : cases) {
    const std::string dir = folder.Path() + "/in/" + std::to_string(&c - cases.data());
    fs::create_directories(dir);
    std::ofstream(dir + "/" + c.source, std::ios::binary) << c.bytes;
    ASSERT_TRUE(AttachFileFromPath(doc, CString(dir + "/" + c.source), "described")) << c.listed;
  }
  const std::string saved = folder / "attached.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(saved)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));

  std::istringstream listing(Shell("pdfdetach -list " + Quote(saved)));
  std::string line;
  std::getline(listing, line);
  EXPECT_EQ(line, std::to_string(cases.size()) + " embedded files");
  std::vector<std::string> listed;
  while (std::getline(listing, line)) listed.push_back(line.substr(line.find(": ") + 2));
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.listed);
  // pdfdetach lists in key order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  fs::create_directories(folder / "out");
  Shell("pdfdetach -saveall -o " + Quote(folder / "out") + " " + Quote(saved));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    const std::string dir = folder.Path() + "/in/" + std::to_string(&c - cases.data());
    EXPECT_EQ(Md5(folder / ("out/" + c.listed)), Md5(dir + "/" + c.source));
  }

  // The records read back carry the same names, sizes and digests.
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(GetEmbeddedFiles(doc, files));
  ASSERT_EQ(files.size(), cases.size());
  for (const CEmbeddedFileInfo& info : files) {
    const std::string name = Utf16ToUtf8(info.FileName);
    const auto c =
        std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.listed == name; });
    ASSERT_NE(c, cases.end()) << name;
    EXPECT_EQ(info.Size, c->bytes.size()) << name;
    EXPECT_EQ(info.MD5,
              Md5(folder.Path() + "/in/" + std::to_string(c - cases.begin()) + "/" + c->source))
        << name;
    EXPECT_EQ(Utf16ToUtf8(info.Description), "described");
  }
}

// Keys stay in byte order whether the entry is written into the root node or inserted by the
// host, and an equal key replaces its entry in place.
TEST_F(AttachmentsTest, KeysAreInsertedInSortedOrder) {
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
    const CosDoc cosDoc = PDDocGetCosDoc(doc.HostDoc);
    for (const char* name : {"m.txt", "b.txt", "x.txt", "B.txt", "c.txt"}) {
      const CosObj stream = CreateEmbeddedFileStreamA(cosDoc, CString(Source(name, name)));
      ASSERT_TRUE(AttachFile(doc, name, nullptr, stream, direct)) << name;
    }
    const std::string saved = folder / "sorted.pdf";
    ASSERT_TRUE(doc.SaveAs(CString(saved)));
    EXPECT_EQ(TreeKeys(saved), "B.txt|b.txt|c.txt|m.txt|x.txt\n");
    EXPECT_EQ(Shell("pdfdetach -list " + Quote(saved)).substr(0, 16), "5 embedded files");
  }
}

// A document whose permissions forbid changes takes no attachment, by either path.
TEST_F(AttachmentsTest, ARefusedPermissionRefuses) {
  const std::string locked = folder / "locked.pdf";
  Shell("qpdf --encrypt '' owner 256 --modify=none -- " + Quote(NavigationPdf()) + " " +
        Quote(locked));
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(locked)));
  ASSERT_NE(doc.RequestDocPermission(PDPermReqOprModify), 0);
  EXPECT_FALSE(AttachFileFromPath(doc, CString(Source("a.txt", "a")), nullptr));
  EXPECT_FALSE(AttachItemFromPath(doc, Utf8ToUtf16(Source("b.txt", "b")), nullptr));
  std::vector<CEmbeddedFileInfo> files;
  EXPECT_TRUE(GetEmbeddedFiles(doc, files));
  EXPECT_TRUE(files.empty());
  EXPECT_FALSE(PDNameTreeIsValid(PDDocGetNameTree(doc.HostDoc, ASAtomFromString("EmbeddedFiles"))));
}

TEST_F(AttachmentsTest, MissingDocumentOrFileAndRemoval) {
  CAcrobatDoc empty(false);
  EXPECT_FALSE(AttachFileFromPath(empty, CString(Source("a.txt", "a")), nullptr));
  std::vector<CEmbeddedFileInfo> files(1);
  EXPECT_FALSE(GetEmbeddedFiles(empty, files));
  EXPECT_TRUE(files.empty());

  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  EXPECT_FALSE(AttachFileFromPath(doc, CString(folder / "missing.txt"), nullptr));
  EXPECT_FALSE(RemoveEmbeddedFile(doc, "a.txt"));  // no tree yet
  ASSERT_TRUE(AttachFileFromPath(doc, CString(Source("a.txt", "a")), nullptr));
  ASSERT_TRUE(AttachFileFromPath(doc, CString(Source("b.txt", "b")), nullptr));
  EXPECT_TRUE(RemoveEmbeddedFile(doc, "a.txt"));
  ASSERT_TRUE(GetEmbeddedFiles(doc, files));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].FileName, u"b.txt");
}

// The records of a fixture's name-tree entries and its file-attachment annotation: names,
// descriptions (Desc of an entry, Contents of an annotation), the size of Params, the digest
// of the decoded bytes, the item fields under the schema's display names.
TEST_F(AttachmentsTest, RecordsOfEntriesAndAnnotations) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("attachments.pdf"))));
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(GetEmbeddedFiles(doc, files));
  std::vector<std::string> names;
  for (const CEmbeddedFileInfo& info : files) names.push_back(Utf16ToUtf8(info.FileName));
  EXPECT_EQ(names, (std::vector<std::string>{".pdf", "a.txt", "a:b.txt", "inner.pdf", "note.txt"}));

  const CEmbeddedFileInfo& a = files[1];
  EXPECT_EQ(a.Size, 10u);  // as Params say
  EXPECT_EQ(a.MD5, Md5(folder.Write("twelve", "twelve bytes")));
  EXPECT_EQ(a.Description, u"Plain text");
  EXPECT_EQ(a.ModDate, "D:20240102030405Z");
  EXPECT_EQ(a.GetProperty(u"Company"), u"Acme");
  EXPECT_EQ(a.GetProperty(u"fld1"), u"");
  EXPECT_EQ(a.GetProperty(u"fld3"), u"Rev 7");
  EXPECT_EQ(a.GetProperty(u"Original Filename"), u"a");
  // A PDF date is shown as a date, not as the stored text.
  const CStringW when = a.GetProperty(u"When");
  EXPECT_FALSE(when.empty());
  EXPECT_EQ(when.find(u"D:"), CStringW::npos);
  EXPECT_NE(Utf16ToUtf8(when).find("2023"), std::string::npos) << Utf16ToUtf8(when);

  const CEmbeddedFileInfo& note = files[4];
  EXPECT_EQ(note.Description, u"Annotation description");
  EXPECT_EQ(note.MD5, Md5(folder.Write("note", "annotation file\n")));

  // Each record reads again by its object number.
  for (const CEmbeddedFileInfo& info : files) {
    CEmbeddedFileInfo again;
    ASSERT_TRUE(ReadEmbeddedFileByObjectNumber(doc, info.ObjectNumber, again));
    EXPECT_EQ(again.FileName, info.FileName);
    EXPECT_EQ(again.MD5, info.MD5);
  }
  CEmbeddedFileInfo none;
  EXPECT_FALSE(ReadEmbeddedFileByObjectNumber(doc, 99999, none));
}

// Files written out: clean names (".pdf" as "Unnamed.pdf", a colon as "_"), a name taken
// already gets "_1", the size written (not the size of Params), and with recurse the file
// attached to an attached PDF among the children, in the same folder.
TEST_F(AttachmentsTest, ExtractionWritesCleanUniqueNamesAndRecurses) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("attachments.pdf"))));
  const std::string out = folder.Path() + "/out/";
  folder.Write("out/a.txt", "already there");
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(out), true, files));
  std::map<std::string, const CEmbeddedFileInfo*> byName;
  for (const CEmbeddedFileInfo& info : files) byName[Utf16ToUtf8(info.WrittenName)] = &info;
  ASSERT_EQ(byName.size(), 5u);
  for (const char* name : {"Unnamed.pdf", "a.txt", "a_b.txt", "inner.pdf", "note.txt"})
    ASSERT_TRUE(byName.count(name)) << name;

  const CEmbeddedFileInfo& a = *byName["a.txt"];
  EXPECT_EQ(Utf16ToUtf8(a.FileName), out + "a_1.txt");
  EXPECT_EQ(folder.Read("out/a.txt"), "already there");
  EXPECT_EQ(folder.Read("out/a_1.txt"), "twelve bytes");
  EXPECT_EQ(a.Size, 12u);
  EXPECT_EQ(a.MD5, Md5(out + "a_1.txt"));
  EXPECT_EQ(folder.Read("out/a_b.txt"), "colon\n");
  EXPECT_EQ(folder.Read("out/Unnamed.pdf"), "only an extension\n");
  EXPECT_EQ(Utf16ToUtf8(byName["note.txt"]->Description), "Annotation description");

  const CEmbeddedFileInfo& inner = *byName["inner.pdf"];
  EXPECT_EQ(inner.GetProperty(u"Number of Pages"), u"1");
  EXPECT_FALSE(inner.DocumentId.empty());
  ASSERT_EQ(inner.Children.size(), 1u);
  EXPECT_EQ(inner.Children[0].WrittenName, u"deep.txt");
  EXPECT_EQ(folder.Read("out/deep.txt"), "deep inside\n");
  // The same records copy with their children.
  CEmbeddedFileInfo copy;
  copy = inner;
  ASSERT_EQ(copy.Children.size(), 1u);
  EXPECT_EQ(copy.Children[0].FileName, inner.Children[0].FileName);

  // Without a trailing separator the folder's last name is fused with each file name.
  std::vector<CEmbeddedFileInfo> fused;
  ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/fused"), false, fused));
  EXPECT_EQ(folder.Read("fusednote.txt"), "annotation file\n");
}

// Links planted in the output folder under the attachments' names (one to a file of the
// user's, one to nothing) take those names: the files go under free names and nothing is
// written through a link. Without unique names a link there refuses the file.
TEST_F(AttachmentsTest, ExtractionNeverWritesThroughALink) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("attachments.pdf"))));
  const std::string victim = folder.Write("victim.txt", "the user's own file");
  fs::create_directories(folder.Path() + "/out");
  fs::create_symlink(victim, folder.Path() + "/out/note.txt");
  fs::create_symlink(folder.Path() + "/planted.txt", folder.Path() + "/out/deep.txt");
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/out/"), true, files));
  EXPECT_EQ(folder.Read("victim.txt"), "the user's own file");
  EXPECT_FALSE(fs::exists(folder.Path() + "/planted.txt"));
  EXPECT_EQ(folder.Read("out/note_1.txt"), "annotation file\n");
  EXPECT_EQ(folder.Read("out/deep_1.txt"), "deep inside\n");
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/out/note.txt"));

  std::vector<CEmbeddedFileInfo> attached;
  GetEmbeddedFiles(doc, attached);
  int refused = 0;
  for (const CEmbeddedFileInfo& info : attached) {
    CEmbeddedFileInfo written;
    if (!ExtractEmbeddedFileByObjectNumber(doc, info.ObjectNumber, CString(folder.Path() + "/out/"),
                                           false, false, written))
      ++refused;
  }
  EXPECT_EQ(refused, 1);  // note.txt
  EXPECT_EQ(folder.Read("victim.txt"), "the user's own file");
}

// Attached files sharing one object, nested: each object is written once in a run (the later
// references reported to the document), nesting stops at the depth limit and the files at
// the total size limit, each checked before the file is read.
TEST_F(AttachmentsTest, ExtractionWritesEachObjectOnceWithinItsLimits) {
  const CExtractionLimits saved = ExtractionLimits();
  const auto count = [](const std::string& folder) {
    size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) n += entry.is_regular_file();
    return n;
  };
  const auto notes = [](const CAcrobatDoc& doc, const std::u16string& piece) {
    size_t n = 0;
    for (const CStringW& message : doc.Messages) n += message.find(piece) != CStringW::npos;
    return n;
  };
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(ToolkitData("attachment-tree.pdf"))));
    std::vector<CEmbeddedFileInfo> files;
    ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/all/"), true, files));
    EXPECT_EQ(count(folder.Path() + "/all"), 4u);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].Children.size(), 1u);
    ASSERT_EQ(files[0].Children[0].Children.size(), 1u);
    ASSERT_EQ(files[0].Children[0].Children[0].Children.size(), 1u);
    EXPECT_EQ(files[0].Children[0].Children[0].Children[0].WrittenName, u"leaf.txt");
    EXPECT_EQ(folder.Read("all/leaf.txt"), "leaf\n");
    EXPECT_EQ(notes(doc, u"the same object as an attached file before it"), 27u);
  }
  {
    ExtractionLimits().MaxDepth = 1;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(ToolkitData("attachment-tree.pdf"))));
    std::vector<CEmbeddedFileInfo> files;
    ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/shallow/"), true, files));
    EXPECT_EQ(count(folder.Path() + "/shallow"), 2u);
    EXPECT_EQ(notes(doc, u"levels"), 1u);
  }
  {
    ExtractionLimits() = saved;
    ExtractionLimits().MaxTotalBytes = 100;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(ToolkitData("attachment-tree.pdf"))));
    std::vector<CEmbeddedFileInfo> files;
    ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/small/"), true, files));
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(fs::exists(folder.Path() + "/small/copy0.pdf"));
    EXPECT_EQ(notes(doc, u"past 100 bytes"), 1u);
  }
  ExtractionLimits() = saved;
}

// A name far past the file system's 255 bytes is shortened at a character boundary, keeping
// its extension; a file that cannot be written fails the call, saying why.
TEST_F(AttachmentsTest, LongNamesAreShortenedAndAFailedFileFailsTheCall) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("long-names.pdf"))));
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/out/"), false, files));
  ASSERT_EQ(files.size(), 1u);
  const std::string written = Utf16ToUtf8(files[0].FileName);
  EXPECT_EQ(fs::path(written).parent_path(), folder.Path() + "/out");
  const std::string name = fs::path(written).filename().string();
  EXPECT_LE(name.size(), 200u);
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_EQ(name.rfind("\u5831\u544a\u66f8", 0), 0u);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(name)), name);  // whole characters
  EXPECT_EQ(folder.Read("out/" + name), "long\n");

  // A folder below a regular file cannot be made.
  folder.Write("blocked", "a file");
  files.clear();
  doc.Messages.clear();
  EXPECT_FALSE(
      ExtractAllEmbeddedFiles(doc, CString(folder.Path() + "/blocked/out/"), false, files));
  EXPECT_TRUE(files.empty());
  ASSERT_EQ(doc.Messages.size(), 1u);
  EXPECT_NE(Utf16ToUtf8(doc.Messages[0]).find("could not be written"), std::string::npos);
  EXPECT_NE(Utf16ToUtf8(doc.Messages[0]).find("Not a directory"), std::string::npos);
}

// The small document queries: the file's size as its file system says, the top-level
// bookmarks (compared with pikepdf's outline), nothing without a document.
TEST_F(AttachmentsTest, FileSizeFlagsAndTopLevelBookmarks) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(NavigationPdf())));
  EXPECT_EQ(GetDocFileSize(doc), static_cast<std::int64_t>(fs::file_size(NavigationPdf())));
  std::vector<PDBookmark> top;
  ASSERT_TRUE(GetTopLevelBookmarks(doc, top));
  std::string titles;
  for (const PDBookmark& b : top) {
    char title[64] = {};
    PDBookmarkGetTitle(b, title, sizeof title - 1);
    titles += std::string(title) + "|";
  }
  EXPECT_EQ(titles + "\n", Shell("/usr/bin/python3 -c " +
                                 Quote("import pikepdf,sys\n"
                                       "with pikepdf.open(sys.argv[1]).open_outline() as o:\n"
                                       "  print(''.join(i.title+'|' for i in o.root))") +
                                 " " + Quote(NavigationPdf())));
  CAcrobatDoc empty(false);
  EXPECT_EQ(GetDocFileSize(empty), 0);
  EXPECT_EQ(GetDocFlags(empty), 0);
  EXPECT_TRUE(GetTopLevelBookmarks(empty, top));
  EXPECT_TRUE(top.empty());
}

TEST_F(AttachmentsTest, RemovingLinkAndAttachmentAnnotations) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(ToolkitData("attachments.pdf"))));
  ASSERT_TRUE(RemoveLinkAndFileAttachmentAnnots(doc));
  std::vector<CEmbeddedFileInfo> files;
  ASSERT_TRUE(GetEmbeddedFiles(doc, files));
  EXPECT_EQ(files.size(), 4u);  // the tree's entries stay
}

}  // namespace attachments_test
