// Hostile and failing input to the page content model: forms that draw themselves, out of
// memory while reading forms and fonts, and marked points whose property list names
// nothing.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <host/HostTestHooks.h>

#include "content/ContentConsumer.h"
#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "content/TreeBuilderConsumer.h"

#include "ContentTestSupport.h"

namespace content_hostile_test {

// Walks every form the interpreter enters, and keeps its warnings.
class FormEnteringConsumer : public qs::host::content::ContentConsumer {
 public:
  bool EntersForms() const override { return true; }
  void Warning(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> warnings;
};

using namespace qs::test::content;
namespace model = qs::host::content;

// The texts of a content and of every form inside it, depth first; `cut` counts the forms
// whose content was given up.
void Texts(PDEContent content, std::vector<std::string>& texts, int& cut, int depth = 0) {
  ASSERT_LT(depth, kPDEMaxFormDepth);
  for (ASInt32 i = 0; i < impl::PDEContentGetNumElems(content); ++i) {
    PDEElement e = impl::PDEContentGetElem(content, i);
    if (impl::PDEObjectGetType(e) == kPDEText) {
      std::string text;
      for (const auto& run : static_cast<PDETextRec*>(e)->runs)
        for (const auto& glyph : static_cast<PDETextRec*>(e)->Glyphs(run))
          text += static_cast<char>(glyph.ch->code);
      texts.push_back(text);
    } else if (impl::PDEObjectGetType(e) == kPDEForm) {
      PDEContent inner = impl::PDEFormGetContent(e);
      if (static_cast<PDEContentRec*>(inner)->cut) {
        EXPECT_EQ(impl::PDEContentGetNumElems(inner), 0);
        ++cut;
      }
      Texts(inner, texts, cut, depth + 1);
      impl::PDERelease(inner);
    }
  }
}

// A form that draws itself, directly or through another form: the form that closes the
// cycle has no content and a warning says so; the interpreter enters each form once.
TEST(ContentHostile, FormsThatDrawThemselvesEndWithAnEmptyForm) {
  struct Case {
    const char* file;
    std::vector<std::string> texts;
  };
  const Case cases[] = {{"form-self.pdf", {"Page text", "Secret in form"}},
                        {"form-cycle.pdf", {"Secret in A", "Secret in B"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Doc doc(ContentFixture(c.file));
    Page page(doc, 0);
    PageContent content(page);
    std::vector<std::string> texts;
    int cut = 0;
    Texts(content, texts, cut);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(cut, 1);
    PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
    auto state = model::DocContent::Of(*p.doc->cos);
    ASSERT_EQ(state->Warnings().size(), 1u);
    EXPECT_NE(state->Warnings()[0].find("is drawn inside itself; its content is read as empty"),
              std::string::npos)
        << state->Warnings()[0];

    FormEnteringConsumer extractor;
    model::ContentInterpreter interpreter(extractor, state->Fonts());
    std::vector<std::string> problems;
    interpreter.Run(model::PageContentData(p.dict, problems), model::PageResources(p.dict));
    EXPECT_EQ(interpreter.Warnings(), 1);
    // The warning says which: a loop, not a depth.
    ASSERT_EQ(extractor.warnings.size(), 1u);
    EXPECT_NE(extractor.warnings[0].find(" is drawn inside itself (a loop); not entered"),
              std::string::npos)
        << extractor.warnings[0];
  }
}

// Text removed from the form around a cycle is gone from the file written: the form that
// closes the cycle is written empty, not as the old form that still draws the text.
TEST(ContentHostile, TextRemovedAroundACycleIsGoneFromTheFile) {
  TempFolder folder;
  for (const char* file : {"form-self.pdf", "form-cycle.pdf"}) {
    SCOPED_TRACE(file);
    Doc doc(ContentFixture(file));
    {
      Page page(doc, 0);
      PageContent content(page);
      const ASInt32 last = impl::PDEContentGetNumElems(content) - 1;
      PDEContent outer = impl::PDEFormGetContent(impl::PDEContentGetElem(content, last));
      std::vector<std::string> texts;
      int cut = 0;
      Texts(outer, texts, cut);              // reads every form's content, the cut one included
      impl::PDEContentRemoveElem(outer, 0);  // the outer form's text
      if (std::string(file) == "form-cycle.pdf") {
        PDEContent inner = impl::PDEFormGetContent(impl::PDEContentGetElem(outer, 0));
        impl::PDEContentRemoveElem(inner, 0);
        impl::PDERelease(inner);
      }
      impl::PDERelease(outer);
      impl::PDPageSetPDEContent(page, nullptr);
    }
    const std::string out = folder / (std::string("out-") + file);
    SaveDoc(doc, out);
    EXPECT_TRUE(PassesQpdfCheck(out));
    int status = 0;
    const std::string text = RunCommand("pdftotext " + Quote(out) + " -", status, false);
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
    EXPECT_EQ(Uncompressed(out).find("Secret"), std::string::npos);
  }
}

// Out of memory while reading a form, a font or a page's content is no damaged stream:
// it propagates, so no text goes missing without a failure.
TEST(ContentHostile, OutOfMemoryWhileReadingStreamsPropagates) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(PDPageRec&, model::DocContent&)> read;
  };
  const auto extract = [](PDPageRec& p, model::DocContent& state) {
    std::vector<std::string> problems;
    const std::string data = model::PageContentData(p.dict, problems);
    FormEnteringConsumer extractor;
    model::ContentInterpreter interpreter(extractor, state.Fonts());
    qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrNoMemory);
    interpreter.Run(data, model::PageResources(p.dict));
  };
  const Case cases[] = {
      {"a form entered by the interpreter", "structure.pdf", extract},
      {"an embedded font program", "cairo.pdf", extract},
      {"a form read into the element tree", "structure.pdf",
       [](PDPageRec& p, model::DocContent& state) {
         PDEContentRec* content = state.PageContent(p.dict);
         qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrNoMemory);
         for (PDEElementRec* e : content->elems)
           if (e->type == kPDEForm) impl::PDERelease(impl::PDEFormGetContent(e));
       }},
      {"a page's content stream", "structure.pdf",
       [](PDPageRec& p, model::DocContent&) {
         std::vector<std::string> problems;
         qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrNoMemory);
         model::PageContentData(p.dict, problems);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc doc(ContentFixture(c.file));
    Page page(doc, 0);
    PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
    auto state = model::DocContent::Of(*p.doc->cos);
    EXPECT_THROW(c.read(p, *state), std::bad_alloc);
    qs::host::ClearHostFault();
  }
}

// A stream that declares more bytes than its whole file holds is damaged: nothing is reserved
// for what it claims, and the page or the form that draws it fails, naming the object. qpdf
// finds its data up to "endstream", but another reader takes the /Length at its word and
// draws what stands after the stream (poppler does, in overlong-content.pdf): what the page
// shows is not known. Streams of the page that are only decoded (an image, a font program)
// and embedded files are read as qpdf finds them; data replaced in memory holds what it
// declares, however long.
TEST(ContentHostile, AStreamLongerThanItsFileIsDamaged) {
  const auto hostile = [](const char* name) { return Fixture(std::string("hostile/") + name); };
  const auto detail = [](const std::function<void()>& read) -> std::string {
    try {
      read();
    } catch (const HostError& e) {
      return (e.Code() == kPDErrDamaged ? "damaged: " : "other: ") + e.Detail();
    }
    return "read";
  };
  const auto forms = [](PDPage page) {
    PageContent content(page);
    for (ASInt32 i = 0; i < impl::PDEContentGetNumElems(content); ++i) {
      PDEElement e = impl::PDEContentGetElem(content, i);
      if (impl::PDEObjectGetType(e) == kPDEForm) impl::PDERelease(impl::PDEFormGetContent(e));
    }
  };
  const std::string size = std::to_string(fs::file_size(hostile("overlong-content.pdf")));
  {
    Doc doc(hostile("overlong-content.pdf"));
    Page page(doc, 0);
    EXPECT_EQ(detail([&] { forms(page); }),
              "damaged: page 3 0: a content stream cannot be read: object 4 0 declares a /Length "
              "of 99999999999 bytes, more than the whole file holds (" +
                  size + " bytes)");
  }
  {
    Doc doc(hostile("overlong-form.pdf"));
    Page page(doc, 0);
    const std::string read = detail([&] { forms(page); });
    EXPECT_EQ(read.rfind("damaged: form /Fm: object 5 0 declares a /Length of 99999999999", 0), 0u)
        << read;
  }
  {
    Doc doc(hostile("overlong-others.pdf"));
    Page page(doc, 0);
    EXPECT_EQ(detail([&] { forms(page); }), "read");
  }
  {
    // Content replaced in memory, longer than the file it came from.
    Doc doc(hostile("page-key-is-tree.pdf"));
    Page page(doc, 0);
    PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
    const std::string longer(4 * fs::file_size(hostile("page-key-is-tree.pdf")), ' ');
    p.dict.getKey("/Contents")
        .replaceStreamData(longer + "0 g 0 0 9 9 re f\n", QPDFObjectHandle::newNull(),
                           QPDFObjectHandle::newNull());
    std::vector<std::string> problems;
    EXPECT_NE(model::PageContentData(p.dict, problems).find("0 g 0 0 9 9 re f"), std::string::npos);
    EXPECT_TRUE(problems.empty());
  }
}

// Marked points: an inline dictionary and a name of a property list in /Properties are
// written back; a name that names nothing or no dictionary leaves a warning and the point
// is written as MP. The file written passes qpdf --check, and its content reads back
// without warnings.
TEST(ContentHostile, MarkedPointsWithoutAPropertyListBecomeMP) {
  TempFolder folder;
  Doc doc(ContentFixture("markpoint.pdf"));
  {
    Page page(doc, 0);
    PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
    auto state = model::DocContent::Of(*p.doc->cos);
    PageContent content(page);
    std::vector<std::string> warnings = state->Warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("DP /P2: no such property list"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("DP /P9: no such property list"), std::string::npos) << warnings[1];
    static_cast<PDEContentRec*>(content.get())->changed = true;
    impl::PDPageSetPDEContent(page, nullptr);
  }
  const std::string out = folder / "markpoint.pdf";
  SaveDoc(doc, out);
  EXPECT_TRUE(PassesQpdfCheck(out));
  Doc again(out);
  Page page(again, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  std::vector<std::string> problems;
  const std::string data = model::PageContentData(p.dict, problems);
  EXPECT_NE(data.find("/Inline <<"), std::string::npos) << data;
  EXPECT_NE(data.find("/Named /P1 DP"), std::string::npos) << data;
  EXPECT_NE(data.find("/NotADict MP"), std::string::npos) << data;
  EXPECT_NE(data.find("/Missing MP"), std::string::npos) << data;
  EXPECT_NE(data.find("/Plain MP"), std::string::npos) << data;
  PageContent content(page);
  EXPECT_TRUE(model::DocContent::Of(*p.doc->cos)->Warnings().empty());
}

}  // namespace content_hostile_test
