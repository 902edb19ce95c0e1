// The text forms of actions: the one-line form written and read back with "," and TAB,
// the comma form of parsed elements, and the XML form read back into an action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml2.h>

#include <bookmarks/AcrobatAction.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>

namespace action_text_forms_test {

// ASFixed holds 16.16 fixed-point numbers, so points are scaled by 65536: 700 becomes 45875200.
// The cast drops whatever lies below 1/65536 of a point; the values used in these tests, such as
// 700 and 1.5, convert exactly.
constexpr ASFixed Fixed(double points) { return static_cast<ASFixed>(points * 65536.0); }
ASAtom A(const char* name) { return ASAtomFromString(name); }
// Arguments go in the order left, top, right, bottom, so the 700 that the FitH cases pass in
// second place is the top edge.
ASFixedRect R(ASFixed l, ASFixed t, ASFixed r, ASFixed b) { return ASFixedRect{l, t, r, b}; }
std::string U8(const CStringW& text) { return qs::platform::Utf16ToUtf8(text); }

// The path starts at the source folder given by the build, so the tests find their data whatever
// the working folder is.
std::string Data(const std::string& path) { return std::string(QS_SOURCE_DIR) + "/" + path; }

// Texts that break a naive line: separators, "&", a reference written out, other scripts.
const CStringW kHard = u"Teil 1, \u00a72\t& \u0416\u0443\u043a &#44; \u65e5\u672c";

class ActionTextFormsTest : public qs::test::PlugInTest {
 protected:
  // The base class is set up before the document is opened. A failed ASSERT here keeps the test
  // body from running, so the tests can use doc_.HostDoc without checking it.
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc_.Open(CString(Data("docmodel/tests/data/annots.pdf"))));
  }
  // The reader wraps a null action and needs only the document. A failed parse is reported with
  // EXPECT, because ASSERT cannot be used in a function that returns a value; the caller then gets
  // the element as the parser left it.
  CActionParseResult ParseOne(const CStringW& text, char16_t separator) {
    CAcrobatAction reader(PDAction{0, 0}, doc_.HostDoc);
    CActionParseResult element;
    EXPECT_TRUE(reader.ParseText(text, element, separator)) << U8(text);
    return element;
  }
  // googletest builds a new fixture object for each test, so actions made in this document by one
  // test are not seen by the next.
  CAcrobatDoc doc_{false};
};

// Each kind written with "," and with TAB reads back with every text unchanged, and the
// action built from the line is written as the same line again.
TEST_F(ActionTextFormsTest, OneLineFormRoundTripsHardTexts) {
  PDDoc doc = doc_.HostDoc;
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; they
    // get the action to fill and the document as arguments.
    bool (*make)(CAcrobatAction&, PDDoc);
    ASUns32 kind;
    // Pointer to the member that carries this kind's text, so that one loop can compare NamedDest,
    // File, URL, Script or MenuItem.
    const CStringW CActionParseResult::*field;
  };
  const Case cases[] = {
      {"named GoTo",
       [](CAcrobatAction& a, PDDoc d) {
         // The action is first made with an explicit view and then given the name; && reports a
         // failure of either step to the ASSERT in the loop.
         return a.CreateGoTo(d, 0, A("Fit"), R(0, 0, 0, 0), 0) && a.SetNamedDestination(kHard);
       },
       kActionGoTo, &CActionParseResult::NamedDest},
      {"GoToR",
       [](CAcrobatAction& a, PDDoc d) {
         // Page 4 and the top of 700 are not compared one by one below; they are covered by
         // writing the rebuilt action and comparing the whole line.
         return a.CreateGoToRemoteInDocFolder(d, kHard + u".pdf", 4, A("FitH"),
                                              R(0, Fixed(700), 0, 0), 0);
       },
       kActionGoToR, &CActionParseResult::File},
      {"Launch", [](CAcrobatAction& a, PDDoc d) { return a.CreateLaunch(d, kHard + u".txt"); },
       kActionLaunch, &CActionParseResult::File},
      {"URI",
       [](CAcrobatAction& a, PDDoc d) {
         return a.CreateURI(d, U8(u"https://example.org/?q=" + kHard));
       },
       kActionURI, &CActionParseResult::URL},
      {"JavaScript",
       [](CAcrobatAction& a, PDDoc d) {
         return a.CreateJavaScript(d, u"app.alert(\"" + kHard + u"\");\r\nvar x = 1;\n");
       },
       kActionJavaScript, &CActionParseResult::Script},
      {"Named",
       [](CAcrobatAction& a, PDDoc d) { return a.CreateNamed(d, CString("Next,Page&More")); },
       kActionNamed, &CActionParseResult::MenuItem},
  };
  for (const Case& c : cases) {
    for (char16_t separator : {u',', u'\t'}) {
      SCOPED_TRACE(std::string(c.what) + (separator == u',' ? " comma" : " tab"));
      CAcrobatAction action;
      ASSERT_TRUE(c.make(action, doc));
      CStringW line;
      ASSERT_TRUE(action.ToStringW(line, false, false, separator));
      CString narrow;
      // Both separators are ASCII, so narrowing to char loses nothing, and the narrow form has to
      // equal the wide one converted to UTF-8.
      ASSERT_TRUE(action.ToString(narrow, false, false, static_cast<char>(separator)));
      EXPECT_EQ(narrow, U8(line));
      const CActionParseResult element = ParseOne(line, separator);
      EXPECT_EQ(element.Kind, c.kind) << U8(line);
      // The text as the action holds it.
      CStringW held;
      // The expected text is taken from the action and not from the literals above, so a change
      // made while storing a text would not count against the line form.
      switch (c.kind) {
        case kActionGoTo:
          GetActionNamedDestinationW(action.HostAction, held);
          break;
        case kActionGoToR:
        case kActionLaunch:
          action.GetFileSpecText(held);
          break;
        case kActionURI:
          action.GetURI(held);
          break;
        case kActionJavaScript:
          action.GetScript(held, false);
          break;
        // Only kActionNamed gets here; its expected text is the literal that was given to
        // CreateNamed.
        default:
          held = u"Next,Page&More";
      }
      // The dot binds tighter than ".*", so this reads c.field first and then applies that member
      // pointer to element.
      EXPECT_EQ(U8(element.*c.field), U8(held));
      // Built again from the line and written again: the same line.
      CAcrobatAction rebuilt;
      // The action is built from the written line alone, so any part that the line lost or the
      // builder misread shows up as a difference in the second line.
      ASSERT_TRUE(rebuilt.CreateFromText(doc, line, separator)) << U8(line);
      CStringW again;
      ASSERT_TRUE(rebuilt.ToStringW(again, false, false, separator));
      EXPECT_EQ(U8(again), U8(line));
    }
  }
}

// The written shape of explicit views and chains, and what the reader makes of tokens.
TEST_F(ActionTextFormsTest, ReaderTokens) {
  PDDoc doc = doc_.HostDoc;
  CAcrobatAction goTo;
  ASSERT_TRUE(goTo.CreateGoTo(doc, 2, A("FitH"), R(0, Fixed(700), 0, 0), 0));
  // The expected line below has no window word, so this entry leaves no trace in the written form
  // of an explicit view.
  ASSERT_TRUE(goTo.SetDictEntry("NewWindow", CosNewBoolean(PDDocGetCosDoc(doc), false, true)));
  CAcrobatAction chained;
  ASSERT_TRUE(chained.CreateURI(doc, CString("https://example.org/a,b")));
  // The URI action has to exist before it can be linked here; the writer follows "Next" and puts
  // "next:" between the two actions.
  ASSERT_TRUE(goTo.SetDictEntry("Next", PDActionGetCosObj(chained.HostAction)));
  CStringW line;
  ASSERT_TRUE(goTo.ToStringW(line, false, false, u','));
  // Page index 2 is written as 3. FitH uses only the top, so the other three edges appear as
  // -32768, which reads back as kUndefinedCoordinate. The comma inside the address becomes
  // "&#44;", otherwise the reader would split there.
  EXPECT_EQ(U8(line),
            "3,{FitH;-32768.000000;-32768.000000;700.000000;-32768.000000;0.000000},next:,"
            "uri:https://example.org/a&#44;b");
  CAcrobatAction reader(PDAction{0, 0}, doc);
  CActionParseResultArray elements;
  ASSERT_TRUE(ParseActionText(reader, line, elements, u','));
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].Kind, static_cast<ASUns32>(kActionGoTo));
  EXPECT_EQ(elements[0].Page, 2);
  // A view in braces reads as mode 6, while the word FitWidth gives 2 and no view gives 0.
  EXPECT_EQ(elements[0].ViewMode, 6);
  EXPECT_EQ(elements[0].FitType, A("FitH"));
  EXPECT_EQ(elements[0].Rect.top, Fixed(700));
  EXPECT_EQ(elements[0].Rect.left, kUndefinedCoordinate);
  EXPECT_EQ(elements[1].URL, u"https://example.org/a,b");

  // Expected pages count from 0, with -1 for none, and newWindow is 1 for yes, 2 for no and 0 when
  // not stated. Window words match in any case, and empty tokens are skipped: ",,,7" is page index
  // 6. A file alone is a Launch, but with a page before it a GoToR. "thread:" and ",,," still
  // parse successfully and leave kind 0.
  const struct {
    const char16_t* text;
    ASUns32 kind;
    ASInt32 page;
    int mode;
    ASFixed left;
    ASUns32 newWindow;
  } tokens[] = {
      {u"4,{XYZ;700.5;1;2;3;1}", kActionGoTo, 3, 6, Fixed(700), 0},
      {u"4,{XYZ;NULL;1;2;3;1}", kActionGoTo, 3, 6, kUndefinedCoordinate, 0},
      {u"4,{XYZ;;1;2;3;1}", kActionGoTo, 3, 0, 0, 0},  // five parts: no view
      {u"2,file://x.pdf,newwindowYES,FitWidth", kActionGoToR, 1, 2, 0, 1},
      {u",,,7,,,NewWindowNo", kActionGoTo, 6, 0, 0, 2},
      {u"plabel:3,+1", kActionGoTo, 3, 0, 0, 0},
      {u"thread:", 0, -1, 0, 0, 0},
      {u",,,", 0, -1, 0, 0, 0},
      {u"file://a.pdf", kActionLaunch, -1, 0, 0, 0},
      {u"http://example.org/x", kActionURI, -1, 0, 0, 0},
      {u"menu:Quit", kActionNamed, -1, 0, 0, 0},
  };
  for (const auto& t : tokens) {
    const CActionParseResult element = ParseOne(t.text, u',');
    EXPECT_EQ(element.Kind, t.kind) << U8(t.text);
    EXPECT_EQ(element.Page, t.page) << U8(t.text);
    EXPECT_EQ(element.ViewMode, t.mode) << U8(t.text);
    // Coordinates are read as whole points: 700.5 is expected as Fixed(700), and NULL as the
    // undefined coordinate.
    EXPECT_EQ(element.Rect.left, t.left) << U8(t.text);
    EXPECT_EQ(element.NewWindow, t.newWindow) << U8(t.text);
  }

  // A script, a chain and a page; a tooltip anywhere makes every script a tooltip.
  ASSERT_TRUE(ParseActionText(reader, u"jscript:a(),next:,5", elements, u','));
  // The array still held the two elements of the earlier line, so a size of 2 shows that a parse
  // replaces its content and does not append.
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].Kind, static_cast<ASUns32>(kActionJavaScript));
  EXPECT_EQ(elements[1].Kind, static_cast<ASUns32>(kActionGoTo));
  EXPECT_EQ(elements[1].Page, 4);
  // The same reader parsed the script just before, and its text must not carry over into the page
  // element.
  EXPECT_TRUE(elements[1].Script.empty());
  ASSERT_TRUE(ParseActionText(reader, u"jscript:a(),next:,tooltip:hello", elements, u','));
  EXPECT_EQ(elements[0].Kind, static_cast<ASUns32>(kActionTooltip));
  EXPECT_EQ(elements[1].Kind, static_cast<ASUns32>(kActionTooltip));
  EXPECT_FALSE(ParseActionText(reader, u"   ", elements, u','));

  // The builder refuses what it cannot make.
  CAcrobatAction built;
  // The next two texts passed ParseOne above; with kind 0 there is nothing to build, so the
  // refusal comes from CreateFromText.
  EXPECT_FALSE(built.CreateFromText(doc, u"thread:", u','));
  EXPECT_FALSE(built.CreateFromText(doc, u",,,", u','));
  EXPECT_FALSE(built.CreateFromText(doc, u"99", u','));  // no such page, no name
  ASSERT_TRUE(built.CreateFromText(doc, u"2,FitWidth", u','));
  // Preset to a value that is no page, so that page index 1, read from the "2" in the text, must
  // come from GetDestination.
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect;
  ASFixed zoom = 0;
  ASSERT_TRUE(built.GetDestination(page, fit, rect, zoom));
  EXPECT_EQ(page, 1);
  EXPECT_EQ(fit, A("FitH"));
  EXPECT_EQ(rect.top, Fixed(400));  // the crop box's top
}

// The comma form: its fields escaped, its view and window words, kinds without a form.
TEST_F(ActionTextFormsTest, CommaForm) {
  CActionParseResult element;
  element.Kind = kActionGoToR;
  element.Page = 4;
  element.File = u"a,b&c \u00e9.pdf";
  element.NewWindow = 1;
  element.ViewMode = 2;
  CStringW text;
  ASSERT_TRUE(element.ToCommaText(text));
  // The order is page, file, window, view, with page index 4 written as 5. The "&" is escaped as
  // well as the comma, so a text that itself contains "&#44;" stays distinct from an escaped
  // comma; the accented letter is left as it is.
  EXPECT_EQ(U8(text), "5,file://a&#44;b&#38;c \u00e9.pdf,NewWindowYes,FitWidth");
  const CActionParseResult read = ParseOne(text, u',');
  EXPECT_EQ(read.Kind, static_cast<ASUns32>(kActionGoToR));
  EXPECT_EQ(read.Page, 4);
  EXPECT_EQ(read.File, element.File);
  EXPECT_EQ(read.NewWindow, 1u);
  EXPECT_EQ(read.ViewMode, 2);

  // A null "written" means that only the round trip is checked. A page of -1 keeps the page out of
  // the text.
  const struct {
    ASUns32 kind;
    ASInt32 page;
    CStringW CActionParseResult::*field;
    CStringW value;
    const char* written;
  } cases[] = {
      {kActionGoTo, -1, &CActionParseResult::NamedDest, u"a,b", "@a&#44;b"},
      {kActionGoToR, -1, &CActionParseResult::NamedDest, u"a,b", "@a&#44;b,file://f.pdf"},
      {kActionJavaScript, -1, &CActionParseResult::Script, u"a(1,2);\r\n\tb();",
       "jscript:a(1&#44;2);&#13;&#10;&#09;b();"},
      {kActionTooltip, -1, &CActionParseResult::Script, u"Tip & trick", "tooltip:Tip &#38; trick"},
      {kActionNamed, -1, &CActionParseResult::MenuItem, u"Go,Back", "menu:Go&#44;Back"},
      {kActionURI, -1, &CActionParseResult::URL, kHard, nullptr},
      {kActionGoToE, 0, &CActionParseResult::Attachment, kHard, nullptr},
  };
  for (const auto& c : cases) {
    CActionParseResult e;
    e.Kind = c.kind;
    e.Page = c.page;
    // Set for each kind, but only the GoToR row expects it in the text: the GoTo row with the same
    // name is written without a file.
    e.File = u"f.pdf";
    e.*c.field = c.value;
    CStringW comma;
    ASSERT_TRUE(e.ToCommaText(comma)) << c.kind;
    if (c.written != nullptr) {
      EXPECT_EQ(U8(comma), c.written);
    }
    const CActionParseResult back = ParseOne(comma, u',');
    EXPECT_EQ(back.Kind, c.kind) << U8(comma);
    EXPECT_EQ(U8(back.*c.field), U8(c.value)) << U8(comma);
  }
  CActionParseResult thread;
  thread.Kind = kActionThread;
  CStringW untouched = u"keep";
  // A kind without a comma form returns false and must leave the caller's string alone.
  EXPECT_FALSE(thread.ToCommaText(untouched));
  EXPECT_EQ(untouched, u"keep");
}

// The XML form read back: the subtype from the entry keyed "S", the entries, the
// destination and a named destination.
TEST_F(ActionTextFormsTest, XmlFormReadsBack) {
  PDDoc doc = doc_.HostDoc;
  CAcrobatAction uri;
  // The address holds "&", "<" and ">", which must be escaped in the XML or the parse further down
  // would fail.
  ASSERT_TRUE(uri.CreateURI(doc, CString("https://example.org/?a=1&b=<2>")));
  CString xml;
  ASSERT_TRUE(uri.ToXml(xml));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(xml.rfind("<action><element", 0), 0u) << xml;
  EXPECT_NE(xml.find("key=\"S\""), std::string::npos);
  EXPECT_NE(xml.find("key=\"URI\""), std::string::npos);
  EXPECT_EQ(xml.find("<destination"), std::string::npos);

  CAcrobatAction goTo;
  ASSERT_TRUE(goTo.CreateGoTo(doc, 0, A("XYZ"), R(Fixed(10), Fixed(380), 0, 0), Fixed(1.5)));
  CString goToXml;
  ASSERT_TRUE(goTo.ToXml(goToXml));
  // The page in the XML counts from 0, unlike the one-line form, where the first page is 1.
  EXPECT_NE(goToXml.find("<destination page=\"0\" fitType=\"XYZ\" zoom=\"1.500000\""),
            std::string::npos)
      << goToXml;

  CAcrobatAction remote;
  ASSERT_TRUE(remote.CreateGoToRemoteNamedInDocFolder(doc, u"r.pdf", kHard));
  CString remoteXml;
  ASSERT_TRUE(remote.ToXml(remoteXml));

  // Comparing the XML written again with the first one covers the entries and the destination
  // without naming them one by one.
  for (const CString* text : {&xml, &goToXml, &remoteXml}) {
    tinyxml2::XMLDocument parsed;
    ASSERT_EQ(parsed.Parse(text->c_str()), tinyxml2::XML_SUCCESS) << *text;
    CAcrobatAction back;
    // The root element belongs to "parsed", which therefore has to outlive this call.
    ASSERT_TRUE(back.CreateFromXmlElement(doc, parsed.RootElement())) << *text;
    CString again;
    ASSERT_TRUE(back.ToXml(again));
    EXPECT_EQ(again, *text);
  }
  CAcrobatAction none;
  tinyxml2::XMLDocument empty;
  empty.Parse("<action></action>");
  // The root element exists but has no entries, so there is no subtype to build from and the call
  // must fail.
  EXPECT_FALSE(none.CreateFromXmlElement(doc, empty.RootElement()));
}

}  // namespace action_text_forms_test
