// Links made and dressed by the toolkit: entries read back through qpdf --json, the look
// read back from the annotation, the comma form both ways, and the stored form in cabinets.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace link_annotations_test {

constexpr ASFixed Fixed(double points) { return static_cast<ASFixed>(points * 65536.0); }

ASFixedRect R(double l, double t, double r, double b) {
  return ASFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

std::string Data(const std::string& path) { return std::string(QS_SOURCE_DIR) + "/" + path; }

// annots.pdf: pages 1 to 4 empty (300 x 400), page 5 with a URI link at 20 20 120 60.
std::string AnnotsPdf() { return Data("docmodel/tests/data/annots.pdf"); }

// The lines of annot_entries.py ("page subtype key=value ...") for the file and keys.
std::vector<std::string> Entries(const std::string& pdf, const std::string& keys) {
  int status = 0;
  const std::string out = qs::test::RunCommand(
      "/usr/bin/python3 " + qs::test::Quote(Data("docmodel/tests/data/annot_entries.py")) + " " +
          qs::test::Quote(pdf) + " " + keys,
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

PDAction NewAction(CosDoc doc, const char* kind, const char* key, const std::string& value) {
  const CosObj dict = CosNewDict(doc, true, 2);
  CosDictPut(dict, ASAtomFromString("S"), CosNewName(doc, false, ASAtomFromString(kind)));
  CosDictPut(dict, ASAtomFromString(key),
             CosNewString(doc, false, value.data(), static_cast<ASTArraySize>(value.size())));
  return PDActionFromCosObj(dict);
}

CLinkProperties Look(int highlight, int style, ASInt32 width, COLORREF color) {
  CLinkProperties look;
  look.SetDefaults();
  look.HighlightMode = highlight;
  look.BorderStyle = style;
  look.BorderWidth = width;
  look.Color.SetFromCOLORREF(color);
  return look;
}

class LinkAnnotationsTest : public qs::test::PlugInTest {};

// Links created on a page with actions and looks: the file passes qpdf and every entry the
// link services write reads back; an existing link covering 96 % blocks a checked create,
// one covering 90 % does not; a removed action leaves no /A.
TEST_F(LinkAnnotationsTest, CreatedLinksCarryActionAndLookInTheFile) {
  qs::test::TempFolder temp;
  const std::string out = temp / "links.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(AnnotsPdf())));
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    const CosDoc cos = PDDocGetCosDoc(doc.HostDoc);

    CLinkAnnot go;
    ASSERT_TRUE(Create(go, page.HostPage, R(10, 110, 110, 10), true));
    EXPECT_TRUE(SetAction(go, NewAction(cos, "GoTo", "D", "chapter")));
    EXPECT_TRUE(ApplyAppearance(go, Look('O', 'D', 2, 0x0000FF)));

    // 96 of 100 points of the width covered: refused; 90: made.
    CLinkAnnot blocked;
    EXPECT_FALSE(Create(blocked, page.HostPage, R(14, 110, 114, 10), true));
    EXPECT_FALSE(blocked.IsValid());
    CLinkAnnot web;
    ASSERT_TRUE(Create(web, page.HostPage, R(20, 110, 120, 10), true));
    EXPECT_TRUE(SetAction(web, NewAction(cos, "URI", "URI", "https://example.org/a")));
    EXPECT_TRUE(ApplyAppearance(web, Look('Q', 'X', 1, 0x00FF00)));
    EXPECT_TRUE(SetTitle(web, "Web"));

    CLinkAnnot bare;
    ASSERT_TRUE(Create(bare, page.HostPage, R(10, 300, 60, 250), false));
    EXPECT_TRUE(SetAction(bare, NewAction(cos, "URI", "URI", "https://example.org/b")));
    EXPECT_TRUE(RemoveAction(bare));
    PDAction none{1, 1};
    EXPECT_TRUE(GetAction(bare, none));
    EXPECT_FALSE(PDActionIsValid(none));
    EXPECT_EQ(GetDocument(bare), doc.HostDoc);
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::vector<std::string> expected{
      "1 /Link Rect=10 10 110 110 A=<</D u:chapter /S /GoTo>> H=/O Border=1 1 2 [5 5] "
      "BS=<</S /D /Type /Border>> C=1 0 0 F=0",
      "1 /Link Rect=20 10 120 110 A=<</S /URI /URI u:https://example.org/a>> H=/N Border=1 1 1 "
      "BS=<</S /U /Type /Border>> C=0 1 0 F=0 T=u:Web",
      "1 /Link Rect=10 250 60 300"};
  std::vector<std::string> entries = Entries(out, "/Rect /A /Dest /H /Border /BS /C /F /T");
  entries.resize(std::min<size_t>(entries.size(), expected.size()));
  EXPECT_EQ(entries, expected);
  // Each created link is dated.
  const std::vector<std::string> dated = Entries(out, "/M");
  for (size_t i = 0; i < 3 && i < dated.size(); ++i)
    EXPECT_NE(dated[i].find(" M=u:D:"), std::string::npos) << dated[i];
}

// The look read back: what was applied, the defaults where the link says nothing, and no
// answer from a link that is not valid.
TEST_F(LinkAnnotationsTest, LookReadsBackWithItsDefaults) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(AnnotsPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  CLinkAnnot link;
  ASSERT_TRUE(Create(link, page.HostPage, R(10, 110, 110, 10), false));
  // Nothing written yet: no "BS" reads as 'S' (the record's own default is 'U'), no "H" as
  // 'I', no colour as black.
  EXPECT_EQ(GetBorderStyle(link), 'S');
  EXPECT_EQ(GetHighlightMode(link), 'I');
  CLinkProperties read;
  ASSERT_TRUE(GetProperties(link, read));
  EXPECT_EQ(read.Color.ToCOLORREF(), 0u);
  EXPECT_EQ(read.BorderStyle, 'S');

  const struct {
    int highlight, style, readHighlight, readStyle;
  } cases[] = {{'N', 'S', 'N', 'S'}, {'I', 'B', 'I', 'B'}, {'O', 'I', 'O', 'I'},
               {'P', 'D', 'P', 'D'}, {'Z', 'U', 'N', 'U'}, {'I', '?', 'I', 'U'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.highlight));
    CLinkProperties look = Look(c.highlight, c.style, 3, 0x00FFFF);
    look.Flags = 4;
    ASSERT_TRUE(ApplyAppearance(link, look));
    ASSERT_TRUE(GetProperties(link, read));
    EXPECT_EQ(read.HighlightMode, c.readHighlight);
    EXPECT_EQ(read.BorderStyle, c.readStyle);
    EXPECT_EQ(read.BorderWidth, 3);
    EXPECT_EQ(read.Flags, 4);
    EXPECT_EQ(read.Color.ToCOLORREF(), 0x00FFFFu);
  }

  CLinkAnnot none;
  CLinkProperties untouched = Look('O', 'D', 7, 0xFF);
  EXPECT_FALSE(GetProperties(none, untouched));
  EXPECT_EQ(untouched.BorderStyle, 'U');  // the defaults
  EXPECT_EQ(untouched.BorderWidth, 1);
  EXPECT_EQ(GetBorderStyle(none), 'S');
  EXPECT_EQ(GetHighlightMode(none), 'I');
  EXPECT_FALSE(ApplyAppearance(none, untouched));
  EXPECT_FALSE(SetAction(none, PDAction{0, 0}));
  EXPECT_FALSE(RemoveAction(none));
  EXPECT_FALSE(SetTitle(none, "x"));
  EXPECT_EQ(GetDocument(none), nullptr);
  CStringW text;
  EXPECT_FALSE(ToString(none, text));
}

// The comma form: written from a link, read into a new link with the same look and place;
// short forms keep the defaults; texts without enough fields or a page are refused.
TEST_F(LinkAnnotationsTest, CommaFormMakesTheSameLinkAgain) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(AnnotsPdf())));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 1));
  CLinkAnnot link;
  ASSERT_TRUE(Create(link, page.HostPage, R(10.5, 110, 110, 10.25), false));
  CLinkProperties look = Look('P', 'B', 2, 0xFF00FF);
  look.Flags = 2;
  ASSERT_TRUE(ApplyAppearance(link, look));
  CStringW text;
  ASSERT_TRUE(ToString(link, text));
  EXPECT_EQ(text, u"P,B,2,2,16711935,10.500000,110.000000,110.000000,10.250000,0,0");

  CLinkAnnot again;
  int pageIndex = -1;
  // Field 0 counts from the first page number: 2 from 0 is page index 1.
  ASSERT_TRUE(CreateFromString(doc.HostDoc, 0, u"  2," + text + u"  ", again, pageIndex));
  EXPECT_EQ(pageIndex, 1);
  CStringW copy;
  ASSERT_TRUE(ToString(again, copy));
  EXPECT_EQ(copy, text);

  // A link with an action carries the action's text after the look, and gets it back.
  CAcrobatAction uri;
  ASSERT_TRUE(uri.CreateURI(doc.HostDoc, CString("https://example.org/a,b?x=1&y=2")));
  ASSERT_TRUE(SetAction(link, uri.HostAction));
  CStringW withAction;
  ASSERT_TRUE(ToString(link, withAction));
  ASSERT_GT(withAction.size(), text.size());
  EXPECT_EQ(withAction.substr(0, text.size() + 1), text + u",");
  CLinkAnnot linked;
  ASSERT_TRUE(CreateFromString(doc.HostDoc, 0, u"1," + withAction, linked, pageIndex));
  PDAction read{0, 0};
  ASSERT_TRUE(GetAction(linked, read));
  CAcrobatAction back(read, doc.HostDoc);
  CStringW address;
  ASSERT_TRUE(back.GetURI(address));
  EXPECT_EQ(address, u"https://example.org/a,b?x=1&y=2");

  // Ten fields: the text colour and its switch keep their defaults; a bad number is 0;
  // pages counted from the first page number given.
  CLinkAnnot shortForm;
  ASSERT_TRUE(CreateFromString(doc.HostDoc, 2, u"2,O,D,w,0,255,1,2,30,4", shortForm, pageIndex));
  EXPECT_EQ(pageIndex, 3);
  ASSERT_TRUE(ToString(shortForm, copy));
  EXPECT_EQ(copy, u"O,D,0,0,255,1.000000,2.000000,30.000000,4.000000,0,0");

  const struct {
    int first;
    const char16_t* text;
  } refused[] = {{1, u""},
                 {0, u"9,O,D,1,0,255,1,2,30,4"},  // page index 8 of 8 pages
                 {1, u"1,O,D,1,0,255,1,2,30"},    // nine fields
                 {1, u"0,O,D,1,0,255,1,2,30,4"},  // page 0
                 {1, u"8,O,D,1,0,255,1,2,30,4"},  // page index 8 again
                 {-1, u"1,O,D,1,0,255,1,2,30,4"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(r.text));
    CLinkAnnot none;
    pageIndex = 5;
    EXPECT_FALSE(CreateFromString(doc.HostDoc, r.first, r.text, none, pageIndex));
    EXPECT_FALSE(none.IsValid());
  }
  EXPECT_EQ(PDPageGetNumAnnots(page.HostPage), 2);
}

// Applying a look that changes the text colour recolours the text under the link (read
// back by MuPDF, through the system's Python that carries its module) and leaves the text
// elsewhere alone.
TEST_F(LinkAnnotationsTest, ChangeTextColorRecoloursTheTextUnderTheLink) {
  qs::test::TempFolder temp;
  const std::string out = temp / "recoloured.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("docmodel/tests/data/page-text.pdf"))));
    PageOwner page(PDDocAcquirePage(doc.HostDoc, 0));
    CLinkAnnot link;
    // Over the words "ab cdef" of the first line (user space y 698 to 707).
    ASSERT_TRUE(Create(link, page.get(), R(70, 712, 110, 695), false));
    CLinkProperties look = Look('I', 'U', 1, 0xFF0000);
    look.TextColor.SetRGB(1, 0, 0);
    look.ChangeTextColor = true;
    ASSERT_TRUE(ApplyPropertiesOnPage(link, page.get(), look));
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  int status = 0;
  const std::string colours = qs::test::RunCommand(
      "/usr/bin/python3 -c \"import fitz,sys\n"
      "d = fitz.open(sys.argv[1])\n"
      "for b in d[0].get_text('dict')['blocks']:\n"
      " for l in b.get('lines', []):\n"
      "  for s in l['spans']: print(s['text'].strip(), '%06x' % s['color'])\" " +
          qs::test::Quote(out),
      status, false);
  ASSERT_EQ(status, 0) << colours;
  EXPECT_NE(colours.find("ab cdef ff0000"), std::string::npos) << colours;
  EXPECT_NE(colours.find("next line 000000"), std::string::npos) << colours;
}

// The stored form: a save and load give the record back; missing keys read as their
// defaults; an entry of the wrong kind fails the load and leaves the record alone.
TEST_F(LinkAnnotationsTest, PropertiesRoundTripThroughCabinets) {
  CabinetOwner parent(ASCabNew());
  CLinkProperties saved = Look('O', 'D', 4, 0x336699);
  saved.Flags = 3;
  saved.TextColor.SetCMYK(0.5, 0.25, 0, 1);
  saved.ChangeTextColor = true;
  ASSERT_TRUE(SaveToSubCabinet(saved, "Link", parent.get()));
  CLinkProperties loaded;
  ASSERT_TRUE(LoadFromSubCabinet(loaded, "Link", parent.get()));
  EXPECT_EQ(loaded.HighlightMode, 'O');
  EXPECT_EQ(loaded.BorderStyle, 'D');
  EXPECT_EQ(loaded.BorderWidth, 4);
  EXPECT_EQ(loaded.Flags, 3);
  EXPECT_TRUE(loaded.Color.IsEqual(saved.Color));
  EXPECT_TRUE(loaded.TextColor.IsEqual(saved.TextColor));
  EXPECT_TRUE(loaded.ChangeTextColor);

  // An empty cabinet: the stored defaults, which differ from SetDefaults in style and width.
  CabinetOwner empty(ASCabNew());
  CLinkProperties fromEmpty = saved;
  ASSERT_TRUE(LoadFromCabinet(fromEmpty, empty.get()));
  EXPECT_EQ(fromEmpty.HighlightMode, 'I');
  EXPECT_EQ(fromEmpty.BorderStyle, 'S');
  EXPECT_EQ(fromEmpty.BorderWidth, 0);
  EXPECT_EQ(fromEmpty.Flags, 0);
  EXPECT_TRUE(fromEmpty.Color.IsEqual(CColorValue()));
  EXPECT_FALSE(fromEmpty.ChangeTextColor);

  // Damaged: a width stored as a real number.
  ASCabPutDouble(ASCabGetCab(parent.get(), "Link"), "BorderWidth", 2.5);
  CLinkProperties kept = Look('P', 'B', 9, 0xFF);
  EXPECT_FALSE(LoadFromSubCabinet(kept, "Link", parent.get()));
  EXPECT_EQ(kept.HighlightMode, 'P');
  EXPECT_EQ(kept.BorderWidth, 9);

  EXPECT_FALSE(LoadFromSubCabinet(kept, "Missing", parent.get()));
  EXPECT_FALSE(LoadFromCabinet(kept, nullptr));
  EXPECT_FALSE(SaveToCabinet(saved, nullptr));
  EXPECT_FALSE(SaveToSubCabinet(saved, "Link", nullptr));
}

TEST(LinkGeometry, DistancesAndSegmentCrossings) {
  EXPECT_DOUBLE_EQ(PointDistance({1, 2}, {4, 6}), 5.0);
  EXPECT_DOUBLE_EQ(PointDistance({-3, 0}, {-3, 0}), 0.0);
  const struct {
    CDoublePoint a1, a2, b1, b2;
    int result;
    CDoublePoint at;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}},  // an X
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1, {5, 0}},    // a +
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, 1, {10, 0}},  // touching at an end
      {{0, 0}, {10, 0}, {3, 1}, {7, 4}, 0, {}},         // B wholly above A
      {{0, 0}, {4, 4}, {6, 0}, {6, 10}, 0, {}},         // A's line crosses B, A ends short
      {{0, 0}, {10, 0}, {0, 0}, {5, 0}, 2, {}},         // on one line
      {{0, 0}, {10, 10}, {2, 2}, {12, 12}, 2, {}},
  };
  for (const auto& c : cases) {
    CDoublePoint at{-99, -99};
    EXPECT_EQ(IntersectSegments(c.a1, c.a2, c.b1, c.b2, at), c.result);
    if (c.result == 1) {
      EXPECT_NEAR(at.x, c.at.x, 1e-9);
      EXPECT_NEAR(at.y, c.at.y, 1e-9);
    }
  }
}

}  // namespace link_annotations_test
