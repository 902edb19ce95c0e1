// Descriptions of actions for people: host actions of each kind, view destinations and
// parsed elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>

namespace action_descriptions_test {

// Fixed numbers have 16 fraction bits, so 1.5 becomes 98304; the cast cuts off what does not fit.
constexpr ASFixed Fixed(double points) { return static_cast<ASFixed>(points * 65536.0); }
ASAtom A(const char* name) { return ASAtomFromString(name); }
// The order is left, top, right, bottom, which differs from the left, bottom, right, top order of
// a PDF rectangle.
ASFixedRect R(ASFixed l, ASFixed t, ASFixed r, ASFixed b) { return ASFixedRect{l, t, r, b}; }
std::string Data(const std::string& path) { return std::string(QS_SOURCE_DIR) + "/" + path; }

class ActionDescriptionsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // A fatal assertion, so the label code below does not run on a document that failed to open.
    ASSERT_TRUE(doc_.Open(CString(Data("docmodel/tests/data/annots.pdf"))));
    // annots.pdf has eight pages; they get lower-case roman labels.
    const CosDoc cos = PDDocGetCosDoc(doc_.HostDoc);
    const CosObj style = CosNewDict(cos, false, 1);
    CosDictPut(style, A("S"), CosNewName(cos, false, A("r")));
    // "Nums" pairs a first page index with a label style. The one pair, 0 and "r", numbers the
    // pages i, ii, iii and so on from the first page to the last.
    const CosObj nums = CosNewArray(cos, false, 2);
    CosArrayPut(nums, 0, CosNewInteger(cos, false, 0));
    CosArrayPut(nums, 1, style);
    const CosObj labels = CosNewDict(cos, false, 1);
    CosDictPut(labels, A("Nums"), nums);
    CosDictPut(CosDocGetRoot(cos), A("PageLabels"), labels);
  }
  CAcrobatDoc doc_{false};
};

TEST_F(ActionDescriptionsTest, HostActionsOfEachKind) {
  PDDoc doc = doc_.HostDoc;
  // The expected values cover the return value apart from the texts, because Describe can return
  // false and still fill in a title and lines, as for the unknown name.
  struct Case {
    const char* what;
    // A plain function pointer is enough since the lambdas capture nothing; the document is passed
    // in.
    bool (*make)(CAcrobatAction&, PDDoc);
    bool described;
    const char* title;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"GoTo FitH",
       [](CAcrobatAction& a, PDDoc d) {
         // Page index 2 is shown by its label and its one-based number, "iii (3 of 8)". "FitH"
         // uses the top alone, so the other sides do not appear.
         return a.CreateGoTo(d, 2, A("FitH"), R(0, Fixed(300), 0, 0), 0);
       },
       true,
       "Go to a page view",
       {"Page: iii (3 of 8)", "Fit Width", "Top: 300.0 pt"}},
      {"GoTo XYZ inherit",
       [](CAcrobatAction& a, PDDoc d) {
         // Zoom 0 in an "XYZ" view means that the reader's zoom is kept, which the text calls
         // "Inherit Zoom".
         return a.CreateGoTo(d, 0, A("XYZ"), R(Fixed(10), Fixed(20), 0, 0), 0);
       },
       true,
       "Go to a page view",
       {"Page: i (1 of 8)", "Inherit Zoom", "Left: 10.0 pt, Top: 20.0 pt"}},
      {"GoTo XYZ 1.5",
       [](CAcrobatAction& a, PDDoc d) {
         // Left and top of 0 are real positions here and are still printed.
         return a.CreateGoTo(d, 0, A("XYZ"), R(0, 0, 0, 0), Fixed(1.5));
       },
       true,
       "Go to a page view",
       {"Page: i (1 of 8)", "Zoom factor: 1.5", "Left: 0.0 pt, Top: 0.0 pt"}},
      {"GoTo FitBV",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateGoTo(d, 4, A("FitBV"), R(0, 0, 0, 0), 0); },
       true,
       "Go to a page view",
       {"Page: v (5 of 8)"}},
      {"GoTo FitR",
       [](CAcrobatAction& a, PDDoc d) {
         // The sides have four different values, so a mix-up of two of them would show in the
         // lines.
         return a.CreateGoTo(d, 1, A("FitR"), R(Fixed(1), Fixed(4), Fixed(3), Fixed(2)), 0);
       },
       true,
       "Go to a page view",
       {"Page: ii (2 of 8)", "Custom Zoom", "Left: 1.0 pt", "Top: 4.0 pt", "Right: 3.0 pt",
        "Bottom: 2.0 pt"}},
      {"GoTo unknown name",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateGoToNamed(d, "nowhere"); },
       false,
       "Go to a page view",
       {"Named destination: nowhere"}},
      {"GoToR same window",
       [](CAcrobatAction& a, PDDoc d) {
         // A remote page is shown as its one-based number alone, index 1 as "Page: 2", without a
         // label or page count. Window setting 2 reads as the same window.
         return a.CreateGoToRemoteInDocFolder(d, u"o.pdf", 1, A("Fit"), R(0, 0, 0, 0), 0) &&
                a.SetNewWindow(2);
       },
       true,
       "Go to a page view in another file",
       {"File: o.pdf", "Page: 2", "Fit type: Fit", "Zoom: 0.0",
        "Open document in the same window"}},
      {"GoToR named",
       [](CAcrobatAction& a, PDDoc d) {
         // With no window setting made, the text names the user preferences.
         return a.CreateGoToRemoteNamedInDocFolder(d, u"o.pdf", u"sec");
       },
       true,
       "Go to a page view in another file",
       {"File: o.pdf", "Named destination: sec",
        "Document is open in a window according to user preferences"}},
      {"Launch",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateLaunch(d, u"n.txt") && a.SetNewWindow(1); },
       true,
       "Open a file",
       {"File: n.txt", "Open file in a new window"}},
      {"URI",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateURI(d, CString(" https://example.org ")); },
       true,
       "Open a web link",
       {"URL: https://example.org"}},
      {"short script",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateJavaScript(d, u"go();"); },
       true,
       "Run a JavaScript",
       {"JavaScript code:", "go();"}},
      {"long script",
       [](CAcrobatAction& a, PDDoc d) {
         // 300 characters exceed the limit of 256, so the expected line has 253 of them and three
         // dots, 256 in total.
         return a.CreateJavaScript(d, qs::platform::Utf8ToUtf16(std::string(300, 'x')));
       },
       true,
       "Run a JavaScript",
       {"JavaScript code (first 256 characters):", std::string(253, 'x') + "..."}},
      {"Named",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateNamed(d, CString("NoSuchItem")); },
       true,
       "Execute a menu item",
       {"Menu: NoSuchItem"}},
      {"GoToE",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateGoToEmbedded(d, u"att.pdf"); },
       true,
       "Go to attachment",
       {"Attachment: att.pdf"}},
      {"Sound",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateOfKind(d, kActionSound); },
       true,
       "Play a sound",
       {"No additional information is available"}},
      {"SubmitForm",
       [](CAcrobatAction& a, PDDoc d) {
         // Made as a "GoTo" first and then given another "S", so Describe meets a type for which
         // it shows the raw name as title and adds no lines.
         return a.CreateOfKind(d, kActionGoTo) &&
                a.SetDictEntry("S", CosNewName(PDDocGetCosDoc(d), false, A("SubmitForm")));
       },
       true,
       "Action type: SubmitForm",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAcrobatAction action;
    // A case that cannot be built ends the test here, since its description would mean nothing.
    ASSERT_TRUE(c.make(action, doc));
    CString title;
    CStringArray lines;
    EXPECT_EQ(action.Describe(title, lines, false), c.described);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(lines, c.lines);
  }
  CAcrobatAction none;
  // Filled beforehand to show that Describe empties the title even when there is no action.
  CString title = "x";
  CStringArray lines;
  EXPECT_FALSE(none.Describe(title, lines, false));
  EXPECT_TRUE(title.empty());
}

TEST_F(ActionDescriptionsTest, ParsedElementsAndViews) {
  CStringArray lines;
  // No document is passed, so page index 9 gives plain "Page: 10" without a label. 72.25 lies
  // halfway between two tenths and is expected as 72.2.
  EXPECT_TRUE(DescribeViewDestination(9, R(0, Fixed(72.25), 0, 0), A("FitBH"), 0, lines));
  EXPECT_EQ(lines, (CStringArray{"Page: 10", "Fit Width - Visible", "Top: 72.2 pt"}));

  const struct {
    ASUns32 kind;
    // With -1 there is no page, and the description of a "GoToR" falls back to the destination's
    // name.
    ASInt32 page;
    bool described;
    const char16_t* title;
    const char16_t* detail;
    // The narrow texts are listed apart because they can differ: the script title has no article,
    // and a tooltip is "Unknown" with no line. Details that the wide form joins with a comma stand
    // here in one string with a line break.
    const char* narrowTitle;
    const char* line;  // null: no line
  } cases[] = {
      {kActionGoTo, 4, true, u"Go to a page view", u"Page: 5", "Go to a page view", "Page: 5"},
      {kActionGoToR, -1, true, u"Go to a page in another file",
       u"Go to named destination: n\u00e4me, File: f.pdf", "Go to a page in another file",
       "Go to named destination: n\u00e4me\nFile: f.pdf"},
      {kActionGoToE, 1, true, u"Go to a page in attachment", u"Page: 2, Attachment: a.pdf",
       "Go to a page in attachment", "Page: 2\nAttachment: a.pdf"},
      {kActionJavaScript, -1, true, u"Execute a JavaScript", u"s();", "Execute JavaScript", "s();"},
      {kActionTooltip, -1, true, u"Show a tooltip", u"s();", "Unknown", nullptr},
      {kActionThread, -1, false, u"Unknown", u"Undefined", "Unknown", nullptr},
  };
  for (const auto& c : cases) {
    // The fields are filled alike for each kind, so the expected texts also show which of them a
    // kind uses and which it leaves out.
    CActionParseResult element;
    element.Kind = c.kind;
    element.Page = c.page;
    element.NamedDest = u"n\u00e4me";
    element.File = u"f.pdf";
    element.Attachment = u"a.pdf";
    element.Script = u"s();";
    CStringW title, detail;
    EXPECT_EQ(element.DescribeShort(title, detail), c.described) << c.kind;
    EXPECT_EQ(title, c.title) << c.kind;
    EXPECT_EQ(detail, c.detail) << c.kind;
    CString narrowTitle;
    CStringArray narrowLines;
    element.DescribeShort(narrowTitle, narrowLines);
    EXPECT_EQ(narrowTitle, c.narrowTitle) << c.kind;
    // A null line expects an empty array, not an array with one empty string.
    EXPECT_EQ(narrowLines, c.line != nullptr ? CStringArray{c.line} : CStringArray{}) << c.kind;
  }
}

}  // namespace action_descriptions_test
