// Actions made by the toolkit, saved and read back by independent tools (qpdf --json and
// PyMuPDF), and the queries, setters, conversions and copies of the action object.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/LinkAnnotations.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace action_object_test {

constexpr ASFixed Fixed(double points) { return static_cast<ASFixed>(points * 65536.0); }
constexpr ASFixed kUndef = kUndefinedCoordinate;

ASFixedRect R(ASFixed l, ASFixed t, ASFixed r, ASFixed b) { return ASFixedRect{l, t, r, b}; }
ASAtom A(const char* name) { return ASAtomFromString(name); }

std::string Data(const std::string& path) { return std::string(QS_SOURCE_DIR) + "/" + path; }

// annots.pdf: pages 1 to 4 empty (300 x 400), page 5 with a URI link.
std::string AnnotsPdf() { return Data("docmodel/tests/data/annots.pdf"); }

// Two lines per link of the file: the action as qpdf reads it, the link as PyMuPDF does.
std::vector<std::string> LinkLines(const std::string& pdf) {
  int status = 0;
  const std::string out = qs::test::RunCommand(
      "/usr/bin/python3 " + qs::test::Quote(Data("bookmarks/tests/data/action_links.py")) + " " +
          qs::test::Quote(pdf),
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

CosObj Str(CosDoc doc, const std::string& text) {
  return CosNewString(doc, false, text.data(), static_cast<ASTArraySize>(text.size()));
}

// A new action dictionary of the subtype in the document.
CAcrobatAction Raw(PDDoc doc, const char* subtype) {
  const CosDoc cos = PDDocGetCosDoc(doc);
  const CosObj dict = CosNewDict(cos, true, 4);
  CosDictPut(dict, A("S"), CosNewName(cos, false, A(subtype)));
  return CAcrobatAction(PDActionFromCosObj(dict), doc);
}

class ActionObjectTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    std::filesystem::copy_file(AnnotsPdf(), temp_ / "in.pdf");
    ASSERT_TRUE(doc_.Open(CString(temp_ / "in.pdf")));
  }
  // Puts the action on a new link of the first page.
  void Link(const CAcrobatAction& action) {
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, 0));
    const ASFixed x = Fixed(10 + 20 * links_++);
    CLinkAnnot link;
    ASSERT_TRUE(Create(link, page.HostPage, R(x, Fixed(390), x + Fixed(15), Fixed(370)), false));
    ASSERT_TRUE(SetAction(link, action.HostAction));
  }

  qs::test::TempFolder temp_;
  CAcrobatDoc doc_{false};
  int links_ = 0;
};

// One action of each kind the toolkit writes, on links of a saved file: qpdf reads the
// arrays the destinations were made with (null where a coordinate is undefined, a page
// number for another file) and PyMuPDF finds the same targets.
TEST_F(ActionObjectTest, EachKindReadsBackThroughQpdfAndPyMuPDF) {
  PDDoc doc = doc_.HostDoc;
  CAcrobatAction action;
  ASSERT_TRUE(
      action.CreateGoTo(doc, 2, A("FitR"), R(Fixed(10), Fixed(300), Fixed(200), Fixed(50)), 0));
  Link(action);
  ASSERT_TRUE(action.CreateGoTo(doc, 1, A("XYZ"), R(kUndef, Fixed(350), kUndef, kUndef), 0));
  Link(action);
  ASSERT_TRUE(action.CreateGoTo(doc, 3, A("FitH"), R(kUndef, kUndef, kUndef, kUndef), 0));
  Link(action);
  ASSERT_TRUE(action.CreateGoToNamed(doc, "intro"));
  Link(action);
  ASSERT_TRUE(action.CreateGoToRemoteInDocFolder(doc, u"sub//other.pdf", 4, A("FitH"),
                                                 R(0, Fixed(700), 0, 0), 0));
  EXPECT_TRUE(action.SetNewWindow(1));
  Link(action);
  ASSERT_TRUE(action.CreateGoToRemoteByPaths(doc, temp_ / "far/t.pdf", temp_ / "in.pdf", 7,
                                             A("FitV"), R(Fixed(72), 0, 0, 0), 0));
  Link(action);
  ASSERT_TRUE(action.CreateGoToRemoteNamedInDocFolder(doc, u"b\u00e9ta.pdf", u"Kapitel-2"));
  Link(action);
  ASSERT_TRUE(action.CreateLaunch(doc, u"notes/read me.txt"));
  Link(action);
  ASSERT_TRUE(action.CreateURI(doc, CString("https://example.org/a?b=1&c=2")));
  Link(action);
  ASSERT_TRUE(action.CreateNamed(doc, u"NextPage"));
  Link(action);
  ASSERT_TRUE(action.CreateJavaScript(doc, u"app.alert(\"hi\");"));
  Link(action);
  ASSERT_TRUE(action.CreateGoToEmbedded(doc, u"Anhang \u00fc.pdf"));
  Link(action);

  // What is refused makes nothing and says so.
  EXPECT_FALSE(action.CreateGoTo(doc, 99, A("Fit"), R(0, 0, 0, 0), 0));
  EXPECT_FALSE(action.CreateGoTo(nullptr, 0, A("Fit"), R(0, 0, 0, 0), 0));
  EXPECT_FALSE(action.CreateURI(nullptr, CString("https://example.org")));
  EXPECT_FALSE(action.CreateGoToEmbedded(doc, u""));

  const std::string out = temp_ / "out.pdf";
  ASSERT_TRUE(doc_.SaveAs(CString(out)));
  doc_.Close();
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::vector<std::string> expected{
      "A <</D [page:2 /FitR 10 50 200 300] /S /GoTo>>",
      "L goto page=2 file= uri= name=", "A <</D [page:1 /XYZ null 350 0] /S /GoTo>>",
      "L goto page=1 file= uri= name=", "A <</D [page:3 /FitH null] /S /GoTo>>",
      "L goto page=3 file= uri= name=",
      "A <</D u:intro /S /GoTo>>",  // no such destination: PyMuPDF finds no target
      "A <</D [4 /FitH 700] /F <</F u:sub/other.pdf /Type /Filespec /UF u:sub/other.pdf>> "
      "/NewWindow true /S /GoToR>>",
      "L gotor page=4 file=sub/other.pdf uri= name=",
      "A <</D [7 /FitV 72] /F <</F u:far/t.pdf /Type /Filespec /UF u:far/t.pdf>> /S /GoToR>>",
      "L gotor page=7 file=far/t.pdf uri= name=",
      "A <</D u:Kapitel-2 /F <</F u:b\u00e9ta.pdf /Type /Filespec /UF u:b\u00e9ta.pdf>> "
      "/S /GoToR>>",
      "L gotor page= file=b\u00e9ta.pdf uri= name=Kapitel-2",
      "A <</F <</F u:notes/read me.txt /Type /Filespec /UF u:notes/read me.txt>> /S /Launch>>",
      "L launch page= file=notes/read me.txt uri= name=",
      "A <</S /URI /URI u:https://example.org/a?b=1&c=2>>",
      "L uri page= file= uri=https://example.org/a?b=1&c=2 name=", "A <</N /NextPage /S /Named>>",
      "L goto page=1 file= uri= name=",  // the next page of the first
      "A <</JS u:app.alert(\"hi\"); /S /JavaScript>>",
      "A <</S /GoToE /T <</N u:Anhang \u00fc.pdf /R /C>>>>",
      // The link the file had on its fifth page.
      "A <</S /URI /URI u:https://example.org/>>",
      "L uri page= file= uri=https://example.org/ name="};
  std::vector<std::string> lines = LinkLines(out);
  EXPECT_EQ(lines, expected);
}

// Reading entries, files, scripts and chains, and the setters' rules.
TEST_F(ActionObjectTest, QueriesAndSettersFollowTheEntries) {
  PDDoc doc = doc_.HostDoc;
  const CosDoc cos = PDDocGetCosDoc(doc);

  // Kinds both ways.
  EXPECT_STREQ(ActionKindToSubtype(13), "GoTo");
  EXPECT_STREQ(ActionKindToSubtype(14), "GoTo");
  EXPECT_STREQ(ActionKindToSubtype(12), "GoToE");
  EXPECT_EQ(Raw(doc, "ResetForm").GetActionType(), 13u);
  EXPECT_EQ(Raw(doc, "SubmitForm").GetActionType(), 0u);

  // Entry texts by type.
  CAcrobatAction movie = Raw(doc, "Movie");
  const CosObj dict = PDActionGetCosObj(movie.HostAction);
  CosDictPut(dict, A("I"), CosNewInteger(cos, false, -4));
  CosDictPut(dict, A("R"), CosNewFixed(cos, false, Fixed(1.5)));
  CosDictPut(dict, A("B"), CosNewBoolean(cos, false, false));
  CosDictPut(dict, A("T"), Str(cos, "Clip"));
  CosDictPut(dict, A("Arr"), CosNewArray(cos, false, 1));
  const struct {
    const char* key;
    bool found;
    const char* text;
  } entries[] = {{"I", true, "-4"},     {"R", true, "1.500000"}, {"B", true, "No"},
                 {"S", true, "Movie"},  {"T", true, "Clip"},     {"Arr", true, ""},
                 {"Missing", false, ""}};
  for (const auto& entry : entries) {
    CString text = "x";
    EXPECT_EQ(movie.GetEntryText(entry.key, text), entry.found) << entry.key;
    EXPECT_EQ(text, entry.text) << entry.key;
  }

  // A file specification holding only "Unix": read there and written there.
  CAcrobatAction launch = Raw(doc, "Launch");
  const CosObj spec = CosNewDict(cos, false, 1);
  CosDictPut(spec, A("Unix"), Str(cos, "old.txt"));
  CosDictPut(PDActionGetCosObj(launch.HostAction), A("F"), spec);
  CStringW file;
  ASSERT_TRUE(launch.GetFileSpecText(file));
  EXPECT_EQ(file, u"old.txt");
  EXPECT_TRUE(launch.SetFileSpecText(CStringW(u"\u65b0\u3057\u3044.txt")));
  EXPECT_EQ(CosObjGetType(CosDictGet(spec, A("F"))), CosNull);
  ASSERT_TRUE(launch.GetFileSpecText(file));
  EXPECT_EQ(file, u"\u65b0\u3057\u3044.txt");  // every letter comes back
  EXPECT_FALSE(launch.HasAbsoluteFileSpec());
  EXPECT_TRUE(launch.SetFileSpecText(CString("/abs/x.txt")));
  EXPECT_TRUE(launch.HasAbsoluteFileSpec());

  // New-window choices: 0 on an action without the entry changes nothing.
  ASUns32 choice = 9;
  EXPECT_FALSE(launch.GetNewWindow(choice));
  EXPECT_EQ(choice, 0u);
  EXPECT_TRUE(launch.SetNewWindow(0));
  EXPECT_FALSE(launch.SetNewWindow(3));
  EXPECT_TRUE(launch.SetNewWindow(2));
  EXPECT_TRUE(launch.GetNewWindow(choice));
  EXPECT_EQ(choice, 2u);

  // "Next" as an array of three, in order; an empty array gives nothing.
  CAcrobatAction first = Raw(doc, "URI");
  const CosObj next = CosNewArray(cos, false, 3);
  std::vector<PDAction> chained;
  for (const char* kind : {"GoTo", "Named", "JavaScript"}) {
    chained.push_back(Raw(doc, kind).HostAction);
    CosArrayPut(next, CosArrayLength(next), PDActionGetCosObj(chained.back()));
  }
  CosDictPut(PDActionGetCosObj(first.HostAction), A("Next"), next);
  std::vector<PDAction> found;
  EXPECT_TRUE(first.GetNextActions(found));
  EXPECT_EQ(found, chained);
  CosDictPut(PDActionGetCosObj(first.HostAction), A("Next"), CosNewArray(cos, false, 0));
  EXPECT_FALSE(first.GetNextActions(found));

  // A base URI goes in front of relative URIs only.
  const CosObj uriDict = CosNewDict(cos, false, 1);
  CosDictPut(uriDict, A("Base"), Str(cos, "https://example.org/docs/"));
  CosDictPut(CosDocGetRoot(cos), A("URI"), uriDict);
  const struct {
    const char* uri;
    const char16_t* read;
  } uris[] = {{"page.html", u"https://example.org/docs/page.html"},
              {"https://other.example/x", u"https://other.example/x"},
              {"mailto:a@example.org", u"mailto:a@example.org"}};
  for (const auto& entry : uris) {
    CAcrobatAction web;
    ASSERT_TRUE(web.CreateURI(doc, CString(entry.uri)));
    CStringW read;
    EXPECT_TRUE(web.GetURI(read));
    EXPECT_EQ(read, entry.read) << entry.uri;
    ASInt32 page = 5;
    EXPECT_TRUE(web.GetDestinationPage(page));
    EXPECT_EQ(page, -1);
  }

  // Links to files: resolved against a folder unless absolute; web addresses are none.
  const struct {
    const char* uri;
    bool resolved;
    const char16_t* path;
  } files[] = {{"file://docs/a.pdf", true, u"/base/docs/a.pdf"},
               {"FILE:///abs/b.pdf", true, u"/abs/b.pdf"},
               {"https://example.org/c.pdf", false, u""}};
  for (const auto& entry : files) {
    CAcrobatAction link;
    ASSERT_TRUE(link.CreateURI(doc, CString(entry.uri)));
    CStringW resolved;
    EXPECT_EQ(link.ResolveTargetFilePath(resolved, u"/base"), entry.resolved) << entry.uri;
    EXPECT_EQ(resolved, entry.path) << entry.uri;
  }

  // "this.pageNum = 4" gives page 4; reading this.pageNum gives nothing.
  CAcrobatAction script;
  ASSERT_TRUE(script.CreateJavaScript(doc, u"this.pageNum = 4;"));
  ASInt32 page = -1;
  EXPECT_TRUE(script.GetDestinationPage(page));
  EXPECT_EQ(page, 4);
  ASSERT_TRUE(script.CreateJavaScript(doc, u"console.println(this.pageNum);"));
  EXPECT_FALSE(script.GetDestinationPage(page));

  // A "GoToR" to a named destination is not resolved in this document.
  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateGoToRemoteNamed(temp_ / "r.pdf", doc, "sec"));
  CString name;
  EXPECT_TRUE(GetActionNamedDestination(remote.HostAction, name));
  EXPECT_EQ(name, "sec");
  ASAtom fit = ASAtomNull;
  ASFixedRect rect;
  ASFixed zoom = 0;
  EXPECT_FALSE(remote.GetDestination(page, fit, rect, zoom));
  page = 5;
  EXPECT_TRUE(remote.GetDestinationPageAndRect(page, rect));  // named: no page, no failure
  EXPECT_EQ(page, -1);
  CStringW path, message;
  EXPECT_TRUE(remote.GetTargetFilePath(path, message));
  EXPECT_EQ(qs::platform::Utf16ToUtf8(path), temp_ / "r.pdf");
  CAcrobatAction none;
  EXPECT_FALSE(none.GetTargetFilePath(path, message));
  EXPECT_EQ(message, u"No action specified.");
  CAcrobatAction bare = Raw(doc, "Launch");
  EXPECT_FALSE(bare.GetTargetFilePath(path, message));
  EXPECT_EQ(message, u"Destination file is not specified.");

  // A FitR destination with an undefined top: null in its place; read back undefined.
  CAcrobatAction goTo = Raw(doc, "GoTo");
  ASSERT_TRUE(goTo.SetDestination(1, A("FitR"), R(Fixed(5), kUndef, Fixed(50), Fixed(6)), 0));
  const CosObj dest = CosDictGet(PDActionGetCosObj(goTo.HostAction), A("D"));
  ASSERT_EQ(CosArrayLength(dest), 6);
  EXPECT_EQ(CosObjGetType(CosArrayGet(dest, 5)), CosNull);
  ASSERT_TRUE(goTo.GetDestination(page, fit, rect, zoom));
  EXPECT_EQ(page, 1);
  EXPECT_EQ(fit, A("FitR"));
  EXPECT_EQ(rect.left, Fixed(5));
  EXPECT_EQ(rect.bottom, Fixed(6));
  EXPECT_EQ(rect.right, Fixed(50));
  EXPECT_EQ(rect.top, kUndef);
}

// Conversions between kinds: the URL forms, scripts that open web pages, launch actions
// made only from file paths, and scripts that open a document at a view.
TEST_F(ActionObjectTest, ConversionsKeepLinksAndFilesApart) {
  PDDoc doc = doc_.HostDoc;
  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateGoToRemoteInDocFolder(doc, u"other.pdf", 2, A("Fit"), R(0, 0, 0, 0), 0));
  CStringW url;
  EXPECT_TRUE(remote.ToURL(u"base.pdf", url));
  EXPECT_EQ(url, u"other.pdf#page=3");
  ASSERT_TRUE(remote.ConvertToURI());
  EXPECT_EQ(remote.GetActionType(), static_cast<ASUns32>(kActionURI));
  CString raw;
  ASSERT_TRUE(remote.GetURIRaw(raw));
  EXPECT_EQ(raw, "other.pdf#page=3");

  CAcrobatAction local;
  ASSERT_TRUE(local.CreateGoTo(doc, 1, A("Fit"), R(0, 0, 0, 0), 0));
  EXPECT_TRUE(local.ToURL(u"me.pdf", url));
  EXPECT_EQ(url, u"me.pdf#page=2");
  EXPECT_FALSE(local.ConvertToURI());

  const struct {
    const char* uri;
    bool toScript;
    bool toLaunch;
    const char16_t* file;  // of the launch action
  } cases[] = {
      {"https://example.org/a\"b", true, false, nullptr},
      {"HTTP://EXAMPLE.ORG", true, false, nullptr},
      {"www.example.org", true, false, nullptr},
      {"ftps://example.org/f", true, false, nullptr},
      {"javascript:app.alert(1)", false, false, nullptr},
      {"mailto:a@example.org", true, false, nullptr},
      {"docs/read me.pdf", true, true, u"docs/read me.pdf"},
  };
  for (const auto& c : cases) {
    CAcrobatAction web;
    ASSERT_TRUE(web.CreateURI(doc, CString(c.uri)));
    const PDAction original = web.HostAction;
    EXPECT_EQ(web.ConvertURIToScript(true), c.toScript) << c.uri;
    if (c.toScript) {
      CStringW script;
      ASSERT_TRUE(web.GetScript(script, false));
      CStringW literal;
      for (char16_t ch : qs::platform::Utf8ToUtf16(c.uri)) {
        if (ch == u'"' || ch == u'\\') literal += u'\\';
        literal += ch;
      }
      EXPECT_EQ(script, u"app.launchURL(\"" + literal + u"\", true);") << c.uri;
    }
    web.HostAction = original;
    EXPECT_EQ(web.ConvertURIToLaunch(), c.toLaunch) << c.uri;
    if (c.toLaunch) {
      EXPECT_EQ(web.GetActionType(), static_cast<ASUns32>(kActionLaunch));
      CStringW file;
      ASSERT_TRUE(web.GetFileSpecText(file));
      EXPECT_EQ(file, c.file);
    }
  }

  // A "file:" address in the document's folder: a launch of the file, relative to it.
  CAcrobatAction fileLink;
  ASSERT_TRUE(fileLink.CreateURI(doc, "FILE://" + temp_ / "x.pdf"));
  EXPECT_FALSE(fileLink.ConvertURIToScript(false));
  ASSERT_TRUE(fileLink.ConvertURIToLaunch());
  CStringW launched;
  ASSERT_TRUE(fileLink.GetFileSpecText(launched));
  EXPECT_EQ(launched, u"x.pdf");

  CAcrobatAction openDoc;
  ASSERT_TRUE(openDoc.CreateJavaScript(
      doc, u"var d = app.openDoc(\"next.pdf\"); d.setViewRect(10, 20.5, 300, 400);"));
  ASSERT_TRUE(openDoc.ConvertOpenDocScript());
  EXPECT_EQ(openDoc.GetActionType(), static_cast<ASUns32>(kActionGoToR));
  CStringW file;
  ASSERT_TRUE(openDoc.GetFileSpecText(file));
  EXPECT_EQ(file, u"next.pdf");
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect;
  ASFixed zoom = 0;
  ASSERT_TRUE(openDoc.GetDestination(page, fit, rect, zoom));
  EXPECT_EQ(page, 0);
  EXPECT_EQ(fit, A("FitR"));
  EXPECT_EQ(rect.left, Fixed(10));
  EXPECT_EQ(rect.top, Fixed(20.5));
  EXPECT_EQ(rect.right, Fixed(300));
  EXPECT_EQ(rect.bottom, Fixed(400));
}

// Copies are deep: changing the copy's destination or chained action leaves the original
// alone; a copy into another document names the page by its number.
TEST_F(ActionObjectTest, CopiesAreDeep) {
  PDDoc doc = doc_.HostDoc;
  CAcrobatAction action;
  ASSERT_TRUE(action.CreateGoTo(doc, 3, A("XYZ"), R(Fixed(1), Fixed(2), 0, 0), 0));
  CAcrobatAction chained;
  ASSERT_TRUE(chained.CreateURI(doc, CString("https://example.org/next")));
  ASSERT_TRUE(action.SetDictEntry("Next", PDActionGetCosObj(chained.HostAction)));

  CAcrobatAction copy(CopyActionToDocument(PDDocGetCosDoc(doc), action.HostAction), doc);
  ASSERT_TRUE(copy.IsValid());
  ASSERT_TRUE(copy.SetDestination(0, A("Fit"), R(0, 0, 0, 0), 0));
  std::vector<PDAction> next;
  ASSERT_TRUE(copy.GetNextActions(next));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NE(next[0], chained.HostAction);
  EXPECT_TRUE(CAcrobatAction(next[0], doc).SetURI("https://example.org/changed"));
  ASInt32 page = -1;
  EXPECT_TRUE(action.GetDestinationPage(page));
  EXPECT_EQ(page, 3);
  CString uri;
  EXPECT_TRUE(chained.GetURIRaw(uri));
  EXPECT_EQ(uri, "https://example.org/next");

  CAcrobatDoc other(false);
  ASSERT_TRUE(other.CreateNew());
  const CosObj moved =
      PDActionGetCosObj(CopyActionToDocument(PDDocGetCosDoc(other.HostDoc), action.HostAction));
  EXPECT_EQ(CosObjGetDoc(moved), PDDocGetCosDoc(other.HostDoc));
  const CosObj dest = CosDictGet(moved, A("D"));
  ASSERT_EQ(CosObjGetType(CosArrayGet(dest, 0)), CosInteger);
  EXPECT_EQ(CosIntegerValue(CosArrayGet(dest, 0)), 3);
  const CosObj movedNext = CosDictGet(moved, A("Next"));
  EXPECT_EQ(CosObjGetDoc(movedNext), PDDocGetCosDoc(other.HostDoc));

  // A duplicate in the same document is a new dictionary.
  const PDAction duplicate = DuplicateAction(action.HostAction, false);
  EXPECT_TRUE(PDActionIsValid(duplicate));
  EXPECT_NE(duplicate, action.HostAction);
}

// Relative file paths: the path of a file in the document's folder, the file name for the
// document's own path, and remapping a link's file through a table of moved files.
TEST_F(ActionObjectTest, FilePathsRelativeToTheDocument) {
  PDDoc doc = doc_.HostDoc;
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner base(ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"),
                                                   (temp_ / "in.pdf").c_str(), nullptr),
                           fileSys);
  const struct {
    std::string path;
    const char16_t* relative;
  } cases[] = {{temp_ / "sub/a.pdf", u"sub/a.pdf"},
               {temp_.Path() + "/../x.pdf", u"../x.pdf"},
               {temp_ / "in.pdf", u"in.pdf"}};
  for (const auto& c : cases) {
    CStringW out;
    EXPECT_TRUE(MakeRelativeDIPath(qs::platform::Utf8ToUtf16(c.path), base.get(), out)) << c.path;
    EXPECT_EQ(out, c.relative) << c.path;
  }

  CAcrobatAction launch;
  ASSERT_TRUE(launch.CreateLaunch(doc, qs::platform::Utf8ToUtf16(temp_ / "old/a.pdf")));
  CStringW file;
  ASSERT_TRUE(launch.GetFileSpecText(file));
  EXPECT_EQ(file, u"old/a.pdf");
  // The table maps each file's new path to its old one: the document came from orig/, where
  // its link named orig/old/a.pdf, and that file is now sub/a.pdf.
  const CStringW docPath = qs::platform::Utf8ToUtf16(temp_ / "in.pdf");
  const CMapStringToStringW moved{{docPath, qs::platform::Utf8ToUtf16(temp_ / "orig/in.pdf")},
                                  {qs::platform::Utf8ToUtf16(temp_ / "sub/a.pdf"),
                                   qs::platform::Utf8ToUtf16(temp_ / "orig/old/a.pdf")}};
  EXPECT_TRUE(launch.RemapFileByTable(moved));
  ASSERT_TRUE(launch.GetFileSpecText(file));
  EXPECT_EQ(file, u"sub/a.pdf");
  // A document the table does not know: nothing found.
  EXPECT_FALSE(launch.RemapFileByTable(CMapStringToStringW{}));
}

}  // namespace action_object_test
