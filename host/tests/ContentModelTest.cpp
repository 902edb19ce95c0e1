// The page content model through the host's calls: the element tree, character geometry
// and its estimated flag, the interpreter's trace, editing text, and the acquire, release
// and set rules with shared content.
#include <algorithm>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "content/ContentInterpreter.h"
#include "content/NumberFormat.h"
#include "content/PageContent.h"
#include "content/TraceConsumer.h"
#include "content/TreeBuilderConsumer.h"
#include "content/WriterConsumer.h"

#include "ContentTestSupport.h"

namespace content_model_test {

using namespace qs::test::content;
namespace model = qs::host::content;
using namespace std::string_literals;

std::string Golden(const std::string& name) { return ContentFixture(name); }

// Compares text with a golden file; QS_UPDATE_GOLDEN=1 rewrites the file instead.
void ExpectGolden(const std::string& actual, const std::string& name) {
  const std::string path = Golden(name);
  if (std::getenv("QS_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(Slurp(path), actual) << "golden file " << path << " (QS_UPDATE_GOLDEN=1 rewrites it)";
}

std::string Trace(const std::string& file, int pageIndex) {
  Doc doc(ContentFixture(file));
  Page page(doc, pageIndex);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  model::TraceConsumer trace;
  model::ContentInterpreter interpreter(trace, model::DocContent::Of(*p.doc->cos)->Fonts());
  std::vector<std::string> problems;
  interpreter.Run(model::PageContentData(p.dict, problems), model::PageResources(p.dict));
  return trace.Output();
}

TEST(ContentTrace, EventsOfTheFixturesMatchTheirGoldenFiles) {
  ExpectGolden(Trace("standard14.pdf", 0), "standard14.trace");
  ExpectGolden(Trace("type3.pdf", 0), "type3.trace");
  ExpectGolden(Trace("structure.pdf", 0), "structure.trace");
}

// Damaged content: every problem is a warning, unknown operators are kept, q/Q and
// BMC/EMC are balanced at the end, and the rest of the stream goes on.
TEST(ContentTrace, DamagedContentBecomesWarnings) {
  model::FontCache fonts;
  model::TraceConsumer trace;
  model::ContentInterpreter interpreter(trace, fonts);
  interpreter.Run(
      "q 1 0 0 1 10 10 cm 5 w /Tag BMC 0 0 m 10 10 l S 1 2 zz ] 3 re f ET Q Q (x) Tj /Missing gs "
      "/X Do",
      QPDFObjectHandle::newDictionary());
  const std::string out = trace.Output();
  EXPECT_NE(out.find("raw zz 1 2"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: unknown operator zz kept as it is"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: re needs 4 operands, has 1"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: content syntax: offset 55: unexpected ]"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: ET without BT"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: Q without q"), std::string::npos) << out;
  EXPECT_NE(out.find("before any Tf"), std::string::npos) << out;
  EXPECT_NE(out.find("/Missing: no such graphics state resource"), std::string::npos) << out;
  EXPECT_NE(out.find("warning: BMC or BDC without EMC"), std::string::npos) << out;
  // The refused re adds nothing: f paints an empty path.
  EXPECT_NE(out.find("path f ctm [1 0 0 1 10 10] segments 0"), std::string::npos) << out;
}

// Hostile nesting: marked content nested beyond the limit is read flat, and an empty
// content stream is no content.
TEST(ContentTrace, DeepMarkedContentIsFlattenedAndEmptyContentIsEmpty) {
  model::FontCache fonts;
  model::TraceConsumer trace;
  model::ContentInterpreter interpreter(trace, fonts);
  std::string data;
  for (int i = 0; i < 1000; ++i) data += "/A BMC ";
  data += "0 0 1 1 re f ";
  for (int i = 0; i < 1000; ++i) data += "EMC ";
  interpreter.Run(data, QPDFObjectHandle::newDictionary());
  const std::string out = trace.Output();
  EXPECT_NE(out.find("nested deeper than 256"), std::string::npos);
  EXPECT_EQ(out.find("EMC without BMC"), std::string::npos);
  model::TraceConsumer empty;
  model::ContentInterpreter nothing(empty, fonts);
  nothing.Run("", QPDFObjectHandle::newDictionary());
  EXPECT_EQ(empty.Output(), "");
}

// Damaged bytes never crash the interpreter, the builder or the writer: each of many
// deterministic mutations of real content is read, replayed and written back, and what the
// writer wrote is valid content: read again it gives no warning but for what the damaged
// input had and is kept as it was (unknown operators, names of resources it lacks).
TEST(ContentTrace, MutatedContentIsReadAndWrittenWithoutFailing) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  std::vector<std::string> problems;
  const std::string original = model::PageContentData(p.dict, problems);
  QPDFObjectHandle resources = model::PageResources(p.dict);
  auto state = model::DocContent::Of(*p.doc->cos);
  unsigned seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  static const char kBytes[] = "()<>[]{}/%\\ \n0123456789.-+BTETqQcmTJTjBIDEIre";
  for (int round = 0; round < 300; ++round) {
    std::string data = original;
    const int edits = 1 + static_cast<int>(next() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = next() % data.size();
      switch (next() % 3) {
        case 0:
          data[at] = kBytes[next() % (sizeof kBytes - 1)];
          break;
        case 1:
          data.erase(at, 1 + next() % 16);
          break;
        default:
          data.insert(at, 1, kBytes[next() % (sizeof kBytes - 1)]);
          break;
      }
      if (data.empty()) data = "q";
    }
    const model::Ref<PDEContentRec> content = state->Parse(data, resources);
    const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
    const std::string bytes = model::StreamBytes(written.stream, "written");
    PDEContentRec reread;
    model::TreeBuilderConsumer builder(reread, state);
    model::ContentInterpreter interpreter(builder, state->Fonts());
    interpreter.Run(bytes, written.resources);
    for (const std::string& w : builder.Warnings())
      if (w.find("unknown operator") == std::string::npos &&
          w.find(": no such ") == std::string::npos)
        ADD_FAILURE() << "round " << round << ": " << w << "\nwritten:\n" << bytes;
  }
}

// Names are written as PDF writes them: a byte that is not a regular character of a name
// (a blank, a delimiter, "#") as a #xx escape, and a stray "#" that was read as one (qpdf's
// reading, kept in the name) as the "#" it was. Written raw, "/F#201" became "/F 1": a name
// and a number, so the text after it was shown in no font at all.
TEST(ContentTrace, NamesThatNeedEscapesAreWrittenWithThem) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /F#201 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
      " /F#23 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >>"
      " /ExtGState << /G#2F1 << /CA 0.5 >> >> /Properties << /P#20#281#29 << /MCID 1 >> >> >>");
  // "/#4#41": a stray "#", then "4" and "A".
  resources.getKey("/Font").replaceKey(
      std::string{'/', '\0', '4', 'A'},
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"));
  const std::string data =
      "BT /F#201 12 Tf 10 10 Td (x) Tj /F#23 10 Tf (y) Tj /#4#41 9 Tf (a) Tj /#1 8 Tf (z) Tj ET"
      " /G#2F1 gs 0 0 1 1 re f /Tag#20A /P#20#281#29 BDC EMC /T#23#5B MP";
  const auto read = [&](const std::string& bytes, QPDFObjectHandle res) {
    model::TraceConsumer trace;
    model::ContentInterpreter interpreter(trace, state->Fonts());
    interpreter.Run(bytes, res);
    return std::make_pair(trace.Output(), interpreter.Warnings());
  };
  const model::Ref<PDEContentRec> content = state->Parse(data, resources);
  const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
  const std::string bytes = model::StreamBytes(written.stream, "written");
  for (const char* name : {"/F#201 12 Tf", "/F#23 10 Tf", "/##34A 9 Tf", "/##31 8 Tf", "/G#2F1 gs",
                           "/Tag#20A /P#20#281#29 BDC", "/T#23#5B MP"})
    EXPECT_NE(bytes.find(name), std::string::npos) << name << " in\n" << bytes;
  // Read back, the content draws what it drew, with the one warning of the font it lacks.
  const auto [was, wasWarnings] = read(data, resources);
  const auto [is, isWarnings] = read(bytes, written.resources);
  EXPECT_EQ(wasWarnings, 1);
  EXPECT_EQ(isWarnings, 1) << bytes;
  EXPECT_EQ(is, was);
}

// A font set through a graphics state has no name of its own; written after text shown
// with no font at all (named "/R", for nothing), it must get another name, still a name:
// "_1" made the content invalid and put a key that is no name into the resources.
TEST(ContentTrace, UnnamedResourcesGetNamesOfTheirOwn) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  const QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /ExtGState << /GS1 << /Font [<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> 10]"
      " >> >> >>");
  const model::Ref<PDEContentRec> content = state->Parse("BT (a) Tj /GS1 gs (b) Tj ET", resources);
  const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
  const std::string bytes = model::StreamBytes(written.stream, "written");
  EXPECT_NE(bytes.find("/R_1 10 Tf"), std::string::npos) << bytes;
  QPDFObjectHandle resourcesWritten = written.resources;
  QPDFObjectHandle fonts = resourcesWritten.getKey("/Font");
  ASSERT_TRUE(fonts.isDictionary()) << bytes;
  EXPECT_EQ(fonts.getKeys(), (std::set<std::string>{"/R_1"}));
  EXPECT_EQ(fonts.getKey("/R_1").getKey("/BaseFont").getName(), "/Helvetica");
}

// A code cut short in a font of two-byte codes (a one-byte string) is one character; written
// in one string with the next code, the two bytes read as one code: each cut code ends its
// string as it did.
TEST(ContentTrace, CodesCutShortStayAtTheEndOfTheirStrings) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  const QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /F4 << /Type /Font /Subtype /Type0 /BaseFont /Courier /Encoding /Identity-H"
      " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Courier"
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>] >> >> >>");
  const std::string data = "BT /F4 9 Tf [<1><0>] TJ <0041> Tj <00> Tj <0042> Tj ET";
  const auto read = [&](const std::string& bytes, QPDFObjectHandle res) {
    model::TraceConsumer trace;
    model::ContentInterpreter interpreter(trace, state->Fonts());
    interpreter.Run(bytes, res);
    return trace.Output();
  };
  const model::Ref<PDEContentRec> content = state->Parse(data, resources);
  const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
  const std::string bytes = model::StreamBytes(written.stream, "written");
  const std::string was = read(data, resources);
  const std::string is = read(bytes, written.resources);
  const auto glyphs = [](const std::string& trace) {
    size_t n = 0;
    for (size_t at = trace.find("glyph "); at != std::string::npos;
         at = trace.find("glyph ", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(glyphs(was), 5u) << was;
  EXPECT_EQ(glyphs(is), glyphs(was)) << bytes << "\n" << is;
}

// A line cap, line join or rendering mode far beyond the integers is read as the nearest
// integer, not converted out of range (undefined, and on x86 the most negative integer, so
// that a huge rendering mode drew the text); the rendering mode is then out of range, read
// as 0 (RenderingModesOutOfRangeAreReadAndWrittenAsFill).
TEST(ContentTrace, IntegerOperandsBeyondTheRangeAreReadAtItsEnds) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  const QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
  const std::string data =
      "99999999999 J -99999999999 j 0 0 m 1 1 l S BT /F1 12 Tf 99999999999 Tr (x) Tj ET";
  model::TraceConsumer trace;
  model::ContentInterpreter interpreter(trace, state->Fonts());
  interpreter.Run(data, resources);
  EXPECT_NE(trace.Output().find(" Tr 0 "), std::string::npos) << trace.Output();
  EXPECT_NE(trace.Output().find("Tr 2147483647: no such rendering mode"), std::string::npos)
      << trace.Output();
  const model::Ref<PDEContentRec> content = state->Parse(data, resources);
  const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
  const std::string bytes = model::StreamBytes(written.stream, "written");
  EXPECT_NE(bytes.find("2147483647 J"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("-2147483648 j"), std::string::npos) << bytes;
}

// A rendering mode outside 0 to 7 is read as 0 (fill), with a warning: viewers disagree on
// such modes (poppler draws the mode's low bits, MuPDF nothing), so the text counts as drawn,
// to be found and redacted, and a rewrite keeps it drawn. Written as its low bits, 47 became
// 3: text the page reported as drawn turned invisible.
TEST(ContentTrace, RenderingModesOutOfRangeAreReadAndWrittenAsFill) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  const QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
  const auto read = [&](const std::string& bytes, QPDFObjectHandle res) {
    model::TraceConsumer trace;
    model::ContentInterpreter interpreter(trace, state->Fonts());
    interpreter.Run(bytes, res);
    return trace.Output();
  };
  for (const char* mode : {"47", "44", "8", "-1"}) {
    SCOPED_TRACE(mode);
    const std::string data = "BT /F1 12 Tf 72 700 Td 3 Tr " + std::string(mode) + " Tr (p) Tj ET";
    const std::string was = read(data, resources);
    EXPECT_NE(was.find(" Tr 0 "), std::string::npos) << was;
    EXPECT_NE(was.find("no such rendering mode; read as 0"), std::string::npos) << was;
    const model::Ref<PDEContentRec> content = state->Parse(data, resources);
    const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
    const std::string bytes = model::StreamBytes(written.stream, "written");
    const std::string is = read(bytes, written.resources);
    EXPECT_NE(is.find(" Tr 0 "), std::string::npos) << bytes << "\n" << is;
    EXPECT_EQ(is.find(" Tr 3 "), std::string::npos) << bytes << "\n" << is;
  }
}

// Inline images read back from a rewrite as they were read: the writer ends each image with
// a newline and EI, and the reader ends it there again, so no content after the image goes
// into its data. (qpdf's search for EI, which ended images without a size, passed over an EI
// that the writer put before operators it does not know, and the rewritten page lost the
// text up to a later EI.)
TEST(ContentTrace, InlineImagesReadBackAsTheyWereRead) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  const QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
      " /ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS4 [/DeviceN [/A /B /C /D]"
      " /DeviceCMYK null] >> >>");
  // The glyphs (code and text) and the data of each inline image, in order.
  const auto read = [&](const std::string& bytes, QPDFObjectHandle res) {
    model::TraceConsumer trace;
    model::ContentInterpreter interpreter(trace, state->Fonts());
    interpreter.Run(bytes, res);
    std::string out;
    std::istringstream lines(trace.Output());
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("  glyph ", 0) == 0) out += line.substr(0, line.find(" box ")) + "\n";
    model::ContentTokenizer tokenizer(bytes, res);
    model::ContentOp op;
    while (tokenizer.Next(op))
      if (op.name == "BI") out += "image " + op.imageData + "\n";
    return out;
  };
  const std::string cases[] = {
      // Without a size: the first EI ends it, the zero byte after it and the unknown operators
      // are content.
      "BT\nBI ID  EI\0I// f 0 0 d :<0>Tj \x01 ET\nEI"s,
      "BT(EI)Tj\nBI ID  EI \xff",
      "BT /F1 9 Tf 9 9 Td BI /CS /G ID xxEIx (t) Tj EI (u) Tj ET",
      // Filters and colour spaces by their resource names.
      "BI /W 1 /H 1 /CS /G /BPC 8 /F /AHx ID 80> EI 0 6 \xd1 BT /F1 12 Tf 20 20 Td (secret) Tj "
      "ET EI",
      "BI /W 1 /H 1 /CS /CS1 /BPC 8 ID \x80 EI 0 6 \xd1 BT /F1 12 Tf 20 20 Td (secret) Tj ET EI",
      "BI /W 1 /H 1 /CS /CS4 /BPC 8 ID EIEI EI 0 6 \xd1 BT /F1 12 Tf (secret) Tj ET EI",
      "BI /W 8 /H 1 /IM true /F /CCF ID \x01\x00"
      "EIx EI BT /F1 9 Tf (ccitt) Tj ET"s,
      "BI /W 2 /H 1 /CS /G /BPC 8 ID a\x00"
      "EI BT /F1 9 Tf (after) Tj ET"s,
  };
  for (const std::string& data : cases) {
    SCOPED_TRACE(data);
    const std::string was = read(data, resources);
    const model::Ref<PDEContentRec> content = state->Parse(data, resources);
    const model::WrittenContent written = model::WriteContent(*content, *p.doc->cos);
    const std::string bytes = model::StreamBytes(written.stream, "written");
    EXPECT_EQ(read(bytes, written.resources), was) << bytes;
  }
}

// Content far larger than one piece of the writer's output is written whole and in order:
// the new stream holds every path once, where it was, and reads back to the same content.
TEST(ContentTrace, LargeContentIsWrittenWholeAndInOrder) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  constexpr int kPaths = 30000;
  std::string data;
  for (int i = 0; i < kPaths; ++i)
    data += std::to_string(i) + " 0 m " + std::to_string(i) + " 1 l S\n";
  const auto write = [&](const std::string& content) {
    const model::Ref<PDEContentRec> tree = state->Parse(content, QPDFObjectHandle::newDictionary());
    EXPECT_EQ(tree->elems.size(), static_cast<size_t>(kPaths));
    return model::StreamBytes(model::WriteContent(*tree, *p.doc->cos).stream, "written");
  };
  const std::string bytes = write(data);
  ASSERT_GT(bytes.size(), 3 * model::WriterConsumer::kChunk);
  const std::string lines = "\n" + bytes;
  size_t at = 0;
  for (int i = 0; i < kPaths; ++i) {
    const size_t found = lines.find("\n" + std::to_string(i) + " 0 m", at);
    ASSERT_NE(found, std::string::npos) << "path " << i << " missing or out of order";
    at = found + 1;
  }
  EXPECT_EQ(write(bytes), bytes);
}

// Runs keep their own text matrices exactly, whether they share a linear part with the run
// before them or not, and after an edit that sets one.
TEST(ContentElements, RunsKeepTheirTextMatrices) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  const std::vector<model::Matrix> matrices = {{1, 0, 0, 1, 10, 10}, {2, 0, 0, 2, 20, 20},
                                               {2, 0, 0, 2, 30, 31}, {0, 1, -1, 0, 40, 40},
                                               {1, 0, 0, 1, 50, 50}, {1, 0, 0, 1, 60, 60},
                                               {2, 0, 0, 2, 70, 70}, {1e-7, 3, -3, 1e-7, -5, 0.25}};
  std::string data = "BT /F1 12 Tf\n";
  for (const model::Matrix& m : matrices) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) data += model::FormatNumber(v, 10) + " ";
    data += "Tm (A) Tj\n";
  }
  data += "ET\n";
  const model::Ref<PDEContentRec> tree = state->Parse(data, QPDFObjectHandle::newDictionary());
  ASSERT_EQ(tree->elems.size(), 1u);
  auto& text = static_cast<PDETextRec&>(*tree->elems[0]);
  ASSERT_EQ(text.runs.size(), matrices.size());
  for (size_t i = 0; i < matrices.size(); ++i)
    EXPECT_EQ(text.runs[i].Tm(), matrices[i]) << "run " << i;
  // Setting one run's matrix leaves the runs that shared its linear part as they were.
  text.runs[1].SetTm(model::Matrix{3, 0, 0, 3, 1, 2});
  EXPECT_EQ(text.runs[1].Tm(), (model::Matrix{3, 0, 0, 3, 1, 2}));
  EXPECT_EQ(text.runs[2].Tm(), matrices[2]);
  text.runs[2].SetTm(model::Matrix{1, 0, 0, 1, 5, 6}, &text.runs[0]);
  EXPECT_EQ(text.runs[2].Tm(), (model::Matrix{1, 0, 0, 1, 5, 6}));
  EXPECT_EQ(text.runs[0].Tm(), matrices[0]);
}

struct ElementShape {
  PDEType type;
  std::vector<ElementShape> children;  // containers, groups and forms
};

void ExpectShape(PDEContent content, const std::vector<ElementShape>& shape,
                 const std::string& where) {
  ASSERT_EQ(impl::PDEContentGetNumElems(content), static_cast<ASInt32>(shape.size())) << where;
  for (size_t i = 0; i < shape.size(); ++i) {
    PDEElement e = impl::PDEContentGetElem(content, static_cast<ASInt32>(i));
    const std::string at = where + "/" + std::to_string(i);
    ASSERT_EQ(impl::PDEObjectGetType(e), shape[i].type) << at;
    if (shape[i].type == kPDEContainer)
      ExpectShape(impl::PDEContainerGetContent(e), shape[i].children, at);
    if (shape[i].type == kPDEForm) {
      PDEContent inner = impl::PDEFormGetContent(e);
      ExpectShape(inner, shape[i].children, at);
      impl::PDERelease(inner);
    }
  }
}

TEST(ContentElements, TreeHoldsContainersFormsImagesPathsAndShadings) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  const ElementShape form{kPDEForm, {{kPDEText, {}}, {kPDEForm, {{kPDEText, {}}, {kPDEPath, {}}}}}};
  ExpectShape(content,
              {{kPDEContainer, {{kPDEText, {}}}},
               {kPDEContainer, {{kPDEPath, {}}}},
               {kPDEContainer, {{kPDEText, {}}}},  // marked content inside BT splits the text
               {kPDEText, {}},
               form,
               form,
               {kPDEImage, {}},
               {kPDEPath, {}},
               {kPDEShading, {}},
               {kPDEPath, {}}},
              "page");
  // The tags and the properties.
  EXPECT_STREQ(
      impl::ASAtomGetString(impl::PDEContainerGetMCTag(impl::PDEContentGetElem(content, 0))),
      "Span");
  CosObj props{};
  ASBool isInline = false;
  ASSERT_TRUE(impl::PDEContainerGetDict(impl::PDEContentGetElem(content, 2), &props, &isInline));
  EXPECT_FALSE(isInline);
  EXPECT_EQ(impl::CosIntegerValue(impl::CosDictGet(props, Atom("MCID"))), 1);

  // A form's matrix: its /Matrix, then the CTM at its Do; an inner form's is relative to
  // the outer form's space.
  ASFixedMatrix m{};
  impl::PDEElementGetMatrix(impl::PDEContentGetElem(content, 4), &m);
  EXPECT_EQ(std::vector<double>({ToDouble(m.a), ToDouble(m.d), ToDouble(m.h), ToDouble(m.v)}),
            std::vector<double>({2, 2, 110, 310}));
  PDEContent outer = impl::PDEFormGetContent(impl::PDEContentGetElem(content, 4));
  impl::PDEElementGetMatrix(impl::PDEContentGetElem(outer, 1), &m);
  EXPECT_EQ(std::vector<double>({ToDouble(m.a), ToDouble(m.d), ToDouble(m.h), ToDouble(m.v)}),
            std::vector<double>({0.5, 0.5, 20, 40}));
  impl::PDERelease(outer);

  // The inline image: its attributes and decoded samples.
  PDEImage image = impl::PDEContentGetElem(content, 6);
  EXPECT_FALSE(impl::PDEImageIsCosObj(image));
  PDEImageAttrs attrs{};
  impl::PDEImageGetAttrs(image, &attrs, sizeof attrs);
  EXPECT_EQ(attrs.width, 4);
  EXPECT_EQ(attrs.height, 2);
  EXPECT_EQ(attrs.bitsPerComponent, 8);
  EXPECT_EQ(attrs.components, 1);
  ASSERT_EQ(impl::PDEImageGetDataLen(image), 8);
  std::string samples(8, '\0');
  impl::PDEImageGetData(image, 0, reinterpret_cast<ASUns8*>(samples.data()));
  EXPECT_EQ(samples, std::string("\x00\x40\x80\xff\xff\x80\x40\x00", 8));
  ASFixedRect box{};
  impl::PDEElementGetBBox(image, &box);
  EXPECT_EQ(std::vector<double>(
                {ToDouble(box.left), ToDouble(box.bottom), ToDouble(box.right), ToDouble(box.top)}),
            std::vector<double>({400, 600, 440, 620}));
  // The clipped path carries its clip; the stroke's box reaches half the line width out.
  EXPECT_NE(impl::PDEElementGetClip(impl::PDEContentGetElem(content, 7)), nullptr);
  EXPECT_EQ(impl::PDEElementGetClip(impl::PDEContentGetElem(content, 9)), nullptr);
  impl::PDEElementGetBBox(impl::PDEContentGetElem(content, 9), &box);
  EXPECT_EQ(std::vector<double>(
                {ToDouble(box.left), ToDouble(box.bottom), ToDouble(box.right), ToDouble(box.top)}),
            std::vector<double>({70, 448, 274, 452}));
}

// Character boxes from the standard-14 metrics with Tc, Tw, Tz, TJ and Ts.
// Each colour space object is its own space: an ICC CMYK space read after an ICC RGB one
// has four components, not the first one's three; device spaces keep theirs.
TEST(ContentElements, ColourSpacesAreTheirObjects) {
  Doc doc(ContentFixture("iccspaces.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  ASSERT_EQ(impl::PDEContentGetNumElems(content), 2);
  const int expected[] = {3, 4};
  for (ASInt32 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    PDEGraphicState gs{};
    impl::PDEElementGetGState(impl::PDEContentGetElem(content, i), &gs, sizeof gs);
    EXPECT_STREQ(impl::ASAtomGetString(impl::PDEColorSpaceGetName(gs.fillColorSpec.space)),
                 "ICCBased");
    EXPECT_EQ(impl::PDEColorSpaceGetNumComps(gs.fillColorSpec.space), expected[i]);
    EXPECT_EQ(gs.fillColorSpec.value.count, expected[i]);
    EXPECT_EQ(impl::PDEColorSpaceGetNumComps(gs.strokeColorSpec.space), 1);  // DeviceGray
  }
}

TEST(ContentElements, CharacterBoxesFollowTheTextState) {
  Doc doc(ContentFixture("standard14.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEText text = impl::PDEContentGetElem(content, 0);
  const auto left = [&](ASInt32 index) {
    ASFixedRect box{};
    impl::PDETextGetBBox(text, kPDETextChar, index, &box);
    return std::round(ToDouble(box.left) * 1000) / 1000;
  };
  const auto charAt = [&](ASInt32 index) {
    ASUTF16Val unit = 0;
    impl::PDETextGetUnicode(text, kPDETextChar, index, &unit, 1);
    return static_cast<char>(unit);
  };
  // Run 0 "Plain Helvetica text" at 72: P 667, l 222 (thousandths of 12 pt).
  EXPECT_EQ(charAt(1), 'l');
  EXPECT_DOUBLE_EQ(left(1), 80.004);
  // Run 1 "Char spacing" with Tc 2: h starts after C (8.664) and 2 points.
  const ASInt32 run1 = impl::PDETextRunGetCharOffset(text, 1);
  EXPECT_EQ(charAt(run1 + 1), 'h');
  EXPECT_DOUBLE_EQ(left(run1 + 1), 82.664);
  // Run 2 "Word spacing here" with Tw 8: the letter after the space moves by 8 more.
  const ASInt32 run2 = impl::PDETextRunGetCharOffset(text, 2);
  EXPECT_EQ(charAt(run2 + 5), 's');
  EXPECT_DOUBLE_EQ(left(run2 + 5), 112.004);
  // Run 3 "Wide scale" with Tz 150: i starts after W (11.328 × 1.5).
  const ASInt32 run3 = impl::PDETextRunGetCharOffset(text, 3);
  EXPECT_DOUBLE_EQ(left(run3 + 1), 88.992);
  // Run 4 [(Ke) 120 (rn) -300 (ed)]: r is 1.44 to the left of where it would be.
  const ASInt32 run4 = impl::PDETextRunGetCharOffset(text, 4);
  EXPECT_EQ(charAt(run4 + 2), 'r');
  EXPECT_DOUBLE_EQ(left(run4 + 2), 72 + 8.004 + 6.672 - 1.44);
  // Run 5 with Ts 5: the box is raised by 5.
  ASFixedRect raised{}, plain{};
  impl::PDETextGetBBox(text, kPDETextRun, 5, &raised);
  impl::PDETextGetBBox(text, kPDETextRun, 4, &plain);
  EXPECT_NEAR(ToDouble(raised.bottom) - (ToDouble(plain.bottom) - 20), 5, 0.001);
  // A run's matrix includes the font size.
  ASFixedMatrix m{};
  impl::PDETextGetMatrix(text, kPDETextRun, 0, &m);
  EXPECT_EQ(ToDouble(m.a), 12);
  EXPECT_EQ(ToDouble(m.d), 12);
  EXPECT_FALSE(impl::PDETextIsGeometryEstimated(text, kPDETextRun, 0));
}

// Vertical writing: each glyph hangs below its vertical origin (/DW2, or its /W2 entry) and
// the next one follows by its vertical displacement w1.
TEST(ContentElements, VerticalWritingPlacesGlyphsDownwards) {
  Doc doc(ContentFixture("vertical.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEText text = impl::PDEContentGetElem(content, 0);
  ASSERT_EQ(impl::PDETextGetNumChars(text), 4);
  // Font size 20, ascent 928 and descent -236, vertical origin 880 above the baseline;
  // widths 684 686 698 770; w1 -1000 but for B (-1200).
  const double tops[] = {700.96, 680.96, 656.96, 636.96};
  const double halfWidths[] = {6.84, 6.86, 6.98, 7.7};
  for (ASInt32 i = 0; i < 4; ++i) {
    ASFixedRect box{};
    impl::PDETextGetBBox(text, kPDETextChar, i, &box);
    EXPECT_NEAR(ToDouble(box.top), tops[i], 0.001) << i;
    EXPECT_NEAR(ToDouble(box.top) - ToDouble(box.bottom), 23.28, 0.001) << i;
    EXPECT_NEAR(ToDouble(box.left), 300 - halfWidths[i], 0.001) << i;
    EXPECT_NEAR(ToDouble(box.right), 300 + halfWidths[i], 0.001) << i;
  }
  ASUTF16Val units[4] = {};
  ASSERT_EQ(impl::PDETextGetUnicode(text, kPDETextRun, 0, units, 4), 4);
  EXPECT_EQ(std::u16string(units, units + 4), u"ABCD");
  EXPECT_FALSE(impl::PDETextIsGeometryEstimated(text, kPDETextRun, 0));
}

// A font whose metrics cannot be read says so on every character it measures. A font the
// page does not have is read as MuPDF reads it, Times-Roman with its own widths: nothing
// of it is a guess.
TEST(ContentElements, GuessedMetricsAreFlagged) {
  Doc doc(ContentFixture("fallbacks.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEText text = impl::PDEContentGetElem(content, 0);
  ASSERT_EQ(impl::PDETextGetNumRuns(text), 3);
  EXPECT_TRUE(impl::PDETextIsGeometryEstimated(text, kPDETextRun, 0));   // no /Widths, no program
  EXPECT_FALSE(impl::PDETextIsGeometryEstimated(text, kPDETextRun, 1));  // no such font resource
  EXPECT_FALSE(impl::PDETextIsGeometryEstimated(text, kPDETextRun, 2));
  // "Missing" at 12 points: M 889, i 278, s 389, s 389, i 278, n 500, g 500 thousandths.
  ASFixedRect missing{};
  impl::PDETextGetBBox(text, kPDETextRun, 1, &missing);
  EXPECT_NEAR(ToDouble(missing.right) - ToDouble(missing.left), 38.676, 0.01);
  PDEFontAttrs attrs{};
  impl::PDEFontGetAttrs(impl::PDETextGetFont(text, kPDETextRun, 0), &attrs, sizeof attrs);
  EXPECT_EQ(attrs.estimated, 1);
  EXPECT_STREQ(impl::ASAtomGetString(attrs.name), "SomeUnknownFont");
  impl::PDEFontGetAttrs(impl::PDETextGetFont(text, kPDETextRun, 2), &attrs, sizeof attrs);
  EXPECT_EQ(attrs.estimated, 0);
  EXPECT_STREQ(impl::ASAtomGetString(attrs.encoding), "StandardEncoding");
}

// The page text of a saved file as pdftotext reads it, one page.
std::string PageText(const std::string& path, int page) {
  int status = 0;
  return RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                        " " + Quote(path) + " -",
                    status, false);
}

// Splitting a run into one run per character and removing or replacing characters keeps
// every other character where it was.
TEST(ContentEdit, RemovedAndReplacedCharactersLeaveTheOthersInPlace) {
  TempFolder folder;
  const std::string out = folder / "edited.pdf";
  std::vector<ASFixedRect> before;
  {
    Doc doc(ContentFixture("standard14.pdf"));
    Page page(doc, 0);
    PageContent content(page);
    PDEText text = impl::PDEContentGetElem(content, 0);
    const ASInt32 n = impl::PDETextRunGetNumChars(text, 0);  // "Plain Helvetica text"
    for (ASInt32 i = 0; i < n; ++i) {
      ASFixedRect box{};
      impl::PDETextGetBBox(text, kPDETextChar, i, &box);
      before.push_back(box);
    }
    for (ASInt32 i = 1; i < n; ++i) impl::PDETextSplitRunAt(text, i);
    EXPECT_EQ(impl::PDETextGetNumRuns(text), 10 + n - 1);
    // "Helvetica" is characters 6 to 14: remove it, then star out "text" (16 to 19).
    for (ASInt32 i = 14; i >= 6; --i) impl::PDETextRemoveChars(text, kPDETextChar, i, 1);
    const ASUns8 star = '*';
    for (ASInt32 i = 7; i <= 10; ++i) impl::PDETextReplaceChars(text, kPDETextChar, i, &star, 1);
    const std::vector<ASInt32> kept = {0, 1, 2, 3, 4, 5, 15, 16, 17, 18, 19};
    for (size_t k = 0; k < kept.size(); ++k) {
      ASFixedRect box{};
      impl::PDETextGetBBox(text, kPDETextChar, static_cast<ASInt32>(k), &box);
      EXPECT_EQ(box.left, before[static_cast<size_t>(kept[k])].left) << k;
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string text = PageText(out, 1);
  EXPECT_EQ(text.find("Helvetica"), std::string::npos) << text;
  EXPECT_NE(text.find("Plain"), std::string::npos) << text;
  // The stars are narrower than the letters they replace and keep the letters' places.
  const std::string firstLine = text.substr(0, text.find('\n'));
  EXPECT_EQ(std::count(firstLine.begin(), firstLine.end(), '*'), 4) << text;
  // Read back, the stars sit where "text" was.
  Doc doc(out);
  Page page(doc, 0);
  PageContent content(page);
  PDEText text0 = impl::PDEContentGetElem(content, 0);
  ASFixedRect box{};
  impl::PDETextGetBBox(text0, kPDETextChar, 7, &box);
  EXPECT_NEAR(ToDouble(box.left), ToDouble(before[16].left), 0.001);
}

// Written back after an edit, each line of text is one show operator again: the line that
// lost a word is one TJ whose number is the word's width (Helvetica's "Helvetica": 4112
// thousandths), whether its run was left whole or split into one run per character first
// (as a redaction may leave it); the other lines keep one show operator each. Read back,
// every kept character is where it was.
TEST(ContentEdit, EditedLinesAreWrittenAsOneShowWithTheGapAsANumber) {
  struct Case {
    const char* name;
    bool splitEveryCharacter;
  };
  for (const Case& c : {Case{"the run left whole", false}, Case{"one run per character", true}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string out = folder / "edited.pdf";
    std::vector<ASFixedRect> before;
    {
      Doc doc(ContentFixture("standard14.pdf"));
      Page page(doc, 0);
      PageContent content(page);
      PDEText text = impl::PDEContentGetElem(content, 0);
      const ASInt32 n = impl::PDETextGetNumChars(text);
      for (ASInt32 i = 0; i < n; ++i) {
        ASFixedRect box{};
        impl::PDETextGetBBox(text, kPDETextChar, i, &box);
        before.push_back(box);
      }
      if (c.splitEveryCharacter)
        for (ASInt32 i = n - 1; i > 0; --i) impl::PDETextSplitRunAt(text, i);
      impl::PDETextRemoveChars(text, kPDETextChar, 6, 9);  // "Plain Helvetica text"
      impl::PDPageSetPDEContent(page, nullptr);
      SaveDoc(doc, out);
    }
    EXPECT_TRUE(PassesQpdfCheck(out));
    QPDF qpdf;
    qpdf.processFile(out.c_str());
    std::string written;
    for (QPDFObjectHandle stream :
         QPDFPageDocumentHelper(qpdf).getAllPages()[0].getPageContents()) {
      const auto data = stream.getStreamData();
      written.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    EXPECT_NE(written.find("[(Plain ) -4112 ( text)] TJ"), std::string::npos) << written;
    // The fixture's page shows its text with 14 operators, one a line.
    const std::regex show(R"((\)|>|\])\s*(Tj|TJ|'|")\s)");
    EXPECT_EQ(std::distance(std::sregex_iterator(written.begin(), written.end(), show),
                            std::sregex_iterator()),
              14)
        << written;

    Doc doc(out);
    Page page(doc, 0);
    PageContent content(page);
    PDEText text = impl::PDEContentGetElem(content, 0);
    ASSERT_EQ(impl::PDETextGetNumChars(text), static_cast<ASInt32>(before.size()) - 9);
    for (ASInt32 k = 0; k < impl::PDETextGetNumChars(text); ++k) {
      const ASFixedRect& was = before[static_cast<size_t>(k < 6 ? k : k + 9)];
      ASFixedRect box{};
      impl::PDETextGetBBox(text, kPDETextChar, k, &box);
      constexpr double kFixedStep = 2.0 / 65536;
      EXPECT_NEAR(ToDouble(box.left), ToDouble(was.left), kFixedStep) << k;
      EXPECT_NEAR(ToDouble(box.right), ToDouble(was.right), kFixedStep) << k;
      EXPECT_NEAR(ToDouble(box.bottom), ToDouble(was.bottom), kFixedStep) << k;
      EXPECT_NEAR(ToDouble(box.top), ToDouble(was.top), kFixedStep) << k;
    }
  }
}

// Edits inside a run of many characters, one after another on the same run: a replaced
// character, a removed one and a split each leave the run's other characters, their codes
// and their places, as they were, and a copy of the element holds the same.
TEST(ContentEdit, EditsWithinOneRunKeepItsOtherCharacters) {
  Doc doc(ContentFixture("standard14.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEText text = impl::PDEContentGetElem(content, 0);
  const ASInt32 runs = impl::PDETextGetNumRuns(text);
  const auto runText = [](PDEText t, ASInt32 run) {
    std::string bytes(static_cast<size_t>(impl::PDETextGetText(t, kPDETextRun, run, nullptr)),
                      '\0');
    impl::PDETextGetText(t, kPDETextRun, run, reinterpret_cast<ASUns8*>(bytes.data()));
    return bytes;
  };
  const auto left = [](PDEText t, ASInt32 index) {
    ASFixedRect box{};
    impl::PDETextGetBBox(t, kPDETextChar, index, &box);
    return box.left;
  };
  ASSERT_EQ(runText(text, 0), "Plain Helvetica text");
  const ASFixed plainL = left(text, 3), textT = left(text, 16);
  const ASUns8 star = '*';
  impl::PDETextReplaceChars(text, kPDETextChar, 1, &star, 1);  // P*ain
  impl::PDETextRemoveChars(text, kPDETextChar, 0, 1);          // *ain
  impl::PDETextSplitRunAt(text, 15);                           // before "text"
  impl::PDETextRemoveChars(text, kPDETextChar, 4, 1);          // the space after "*ain"
  EXPECT_EQ(impl::PDETextGetNumRuns(text), runs + 1);
  EXPECT_EQ(runText(text, 0), "*ainHelvetica ");
  EXPECT_EQ(runText(text, 1), "text");
  EXPECT_EQ(left(text, 2), plainL);  // the "i" of "*ain"
  EXPECT_EQ(left(text, 14), textT);  // the "t" of "text"
  PDEText copy = impl::PDEElementCopy(text, 0);
  EXPECT_EQ(runText(copy, 0), "*ainHelvetica ");
  EXPECT_EQ(runText(copy, 1), "text");
  EXPECT_EQ(left(copy, 14), textT);
  impl::PDERelease(copy);
}

// Edits in any order over an element of many runs, each followed by look-ups of characters
// and runs anywhere in it: every index stays where a plain count of the runs' characters
// puts it (the element finds characters from where it found the last one, and keeps that
// place through its edits). Characters are told apart by their Unicode text.
TEST(ContentEdit, EditsInAnyOrderKeepEveryIndexWhereAPlainCountPutsIt) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  auto state = model::DocContent::Of(*p.doc->cos);
  std::mt19937 random(34);
  const auto below = [&](size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(random);
  };
  // The model: each run's characters.
  std::vector<std::u16string> runs;
  std::string data = "BT /F1 10 Tf\n";
  for (int r = 0; r < 400; ++r) {
    std::u16string run;
    for (size_t k = 0, n = 1 + below(4); k < n; ++k) run += static_cast<char16_t>(u'A' + below(26));
    data += "1 0 0 1 " + std::to_string(10 + r % 20 * 30) + " " +
            std::to_string(700 - r / 20 * 12) + " Tm (" + std::string(run.begin(), run.end()) +
            ") Tj\n";
    runs.push_back(run);
  }
  data += "ET\n";
  const model::Ref<PDEContentRec> tree = state->Parse(
      data, QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont "
                                    "/Helvetica /Encoding /WinAnsiEncoding >> >> >>"));
  ASSERT_EQ(tree->elems.size(), 1u);
  PDEText text = tree->elems[0].get();
  PDEFont helvetica = impl::PDETextGetFont(text, kPDETextRun, 0);
  impl::PDEAcquire(helvetica);

  const auto chars = [&] {
    size_t n = 0;
    for (const auto& run : runs) n += run.size();
    return n;
  };
  const auto firstChar = [&](size_t r) {
    size_t n = 0;
    for (size_t i = 0; i < r; ++i) n += runs[i].size();
    return static_cast<ASInt32>(n);
  };
  // The run and index within it of a character of the model.
  const auto place = [&](size_t index) {
    size_t r = 0;
    while (index >= runs[r].size()) index -= runs[r++].size();
    return std::pair{r, index};
  };
  const auto unicode = [&](PDETextFlags flags, size_t index) {
    const auto i = static_cast<ASInt32>(index);
    std::u16string out(static_cast<size_t>(impl::PDETextGetUnicode(text, flags, i, nullptr, 0)),
                       u'\0');
    impl::PDETextGetUnicode(text, flags, i, reinterpret_cast<ASUTF16Val*>(out.data()),
                            static_cast<ASInt32>(out.size()));
    return out;
  };
  const auto expectChar = [&](size_t index) {
    const auto [r, k] = place(index);
    ASSERT_EQ(unicode(kPDETextChar, index), runs[r].substr(k, 1)) << "character " << index;
    ASSERT_EQ(impl::PDETextGetRunForChar(text, static_cast<ASInt32>(index)),
              static_cast<ASInt32>(r));
  };
  const auto expectAll = [&] {
    ASSERT_EQ(impl::PDETextGetNumRuns(text), static_cast<ASInt32>(runs.size()));
    ASSERT_EQ(impl::PDETextGetNumChars(text), static_cast<ASInt32>(chars()));
    // Runs from the end, characters from the start.
    for (size_t r = runs.size(), first = chars(); r-- > 0;) {
      first -= runs[r].size();
      ASSERT_EQ(impl::PDETextRunGetCharOffset(text, static_cast<ASInt32>(r)),
                static_cast<ASInt32>(first))
          << "run " << r;
      ASSERT_EQ(unicode(kPDETextRun, r), runs[r]) << "run " << r;
    }
    for (size_t i = 0; i < chars(); ++i) expectChar(i);
  };

  for (int step = 0; step < 3000 && chars() > 20; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const size_t c = below(chars());
    const auto [r, k] = place(c);
    // The element looks up from the place of its last look-up: put that place just before,
    // at or after the edit.
    const size_t nearRun = std::min(runs.size() - 1, r + below(4) - std::min<size_t>(r, 1));
    ASSERT_EQ(impl::PDETextRunGetCharOffset(text, static_cast<ASInt32>(nearRun)),
              firstChar(nearRun));
    // Characters are replaced only in Helvetica: a run whose character went to another font
    // (its own run then) shows more characters in that font.
    const bool helveticaRun =
        impl::PDETextGetFont(text, kPDETextRun, static_cast<ASInt32>(r)) == helvetica;
    switch (const size_t op = below(8); helveticaRun || (op != 3 && op != 4) ? op : 7) {
      case 0:  // a split
        impl::PDETextSplitRunAt(text, static_cast<ASInt32>(c));
        if (k > 0) {
          runs.insert(runs.begin() + static_cast<long>(r) + 1, runs[r].substr(k));
          runs[r].resize(k);
        }
        break;
      case 1: {  // characters from one run or more
        const size_t n = std::min(1 + below(4), chars() - c);
        impl::PDETextRemoveChars(text, kPDETextChar, static_cast<ASInt32>(c),
                                 static_cast<ASInt32>(n));
        for (size_t left = n; left > 0; --left) {
          const auto [rr, kk] = place(c + left - 1);
          runs[rr].erase(kk, 1);
          if (runs[rr].empty()) runs.erase(runs.begin() + static_cast<long>(rr));
        }
        break;
      }
      case 2: {  // whole runs
        const size_t n = std::min(1 + below(2), runs.size() - r);
        impl::PDETextRemoveChars(text, kPDETextRun, static_cast<ASInt32>(r),
                                 static_cast<ASInt32>(n));
        runs.erase(runs.begin() + static_cast<long>(r), runs.begin() + static_cast<long>(r + n));
        break;
      }
      case 3: {  // one character for one, in the run's font or in another (its own run then)
        const bool other = below(4) == 0;
        const std::string bytes = other ? std::string("\xFE\xFF\x25\x88", 4) : std::string("*");
        impl::PDETextReplaceChars(text, kPDETextChar, static_cast<ASInt32>(c),
                                  reinterpret_cast<const ASUns8*>(bytes.data()),
                                  static_cast<ASInt32>(bytes.size()));
        if (other) {
          std::u16string& run = runs[r];
          const std::u16string after = run.substr(k + 1);
          run.resize(k);
          size_t at = r;
          if (k > 0)
            ++at;
          else
            runs.erase(runs.begin() + static_cast<long>(r));
          runs.insert(runs.begin() + static_cast<long>(at), u"\u2588");
          if (!after.empty()) runs.insert(runs.begin() + static_cast<long>(at) + 1, after);
        } else {
          runs[r][k] = u'*';
        }
        break;
      }
      case 4: {  // two characters for one: the run grows
        const ASUns8 two[] = {'+', '+'};
        impl::PDETextReplaceChars(text, kPDETextChar, static_cast<ASInt32>(c), two, 2);
        runs[r].replace(k, 1, u"++");
        break;
      }
      case 5: {  // a new run after a run
        const std::string letters = std::string("abcdef").substr(0, 1 + below(6));
        const ASFixedMatrix m{0x10000, 0, 0, 0x10000, 0, 0};
        impl::PDETextAdd(text, kPDETextRun, static_cast<ASInt32>(r),
                         reinterpret_cast<const ASUns8*>(letters.data()),
                         static_cast<ASInt32>(letters.size()), helvetica, nullptr, 0, nullptr, 0,
                         &m, nullptr);
        runs.insert(runs.begin() + static_cast<long>(r) + 1,
                    std::u16string(letters.begin(), letters.end()));
        break;
      }
      default:  // look-ups, near the last or anywhere
        expectChar(c);
        expectChar(std::min(c + below(3), chars() - 1));
        ASSERT_EQ(impl::PDETextRunGetCharOffset(text, static_cast<ASInt32>(r)),
                  static_cast<ASInt32>(c - k));
        break;
    }
    if (step % 100 == 0) expectAll();
  }
  expectAll();
  // A copy holds the same.
  PDEText copy = impl::PDEElementCopy(text, 0);
  std::swap(text, copy);
  expectAll();
  std::swap(text, copy);
  impl::PDERelease(copy);
  impl::PDERelease(helvetica);
}

// One cached content per page: edits survive a release without a set; a set writes new
// /Contents and /Resources; replacing /Contents through Cos makes the next acquire read
// the page anew.
TEST(ContentPage, AcquireReleaseAndSetRules) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PDEContent first = impl::PDPageAcquirePDEContent(page, nullptr);
  PDEContent second = impl::PDPageAcquirePDEContent(page, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(impl::PDPageReleasePDEContent(page, nullptr), 1);
  impl::PDEContentRemoveElem(first, 0);
  EXPECT_EQ(impl::PDPageReleasePDEContent(page, nullptr), 0);
  {
    PageContent again(page);
    EXPECT_EQ(impl::PDEContentGetNumElems(again), 9) << "the removal survives the release";
  }
  const CosObj pageObj = impl::PDPageGetCosObj(page);
  const CosObj oldContents = impl::CosDictGet(pageObj, Atom("Contents"));
  impl::PDPageSetPDEContent(page, nullptr);
  const CosObj newContents = impl::CosDictGet(pageObj, Atom("Contents"));
  EXPECT_NE(oldContents, newContents);
  {
    PageContent again(page);
    EXPECT_EQ(impl::PDEContentGetNumElems(again), 9) << "a set keeps the cached content";
  }
  // Put the old stream back through Cos: the next acquire reads it anew.
  impl::CosDictPut(pageObj, Atom("Contents"), oldContents);
  PageContent fresh(page);
  EXPECT_EQ(impl::PDEContentGetNumElems(fresh), 10);
}

// A page that names no resources (its own or the page tree's) gives the content it gave
// before while a caller holds it, as any page does: a second reader of the page (the word
// finder, while the redaction holds the content) once got a new reading in its place, and
// the edits made to the first were never written.
TEST(ContentPage, APageWithoutResourcesKeepsTheContentItsHolderEdits) {
  TempFolder folder;
  const std::string in = folder / "no-resources.pdf", out = folder / "edited.pdf";
  {
    QPDF qpdf;
    qpdf.emptyPDF();
    QPDFObjectHandle page = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    page.replaceKey("/Contents", qpdf.newStream("BT /F1 12 Tf 72 720 Td (Kept Gone) Tj ET"));
    qpdf.addPage(page, false);
    QPDFWriter writer(qpdf, in.c_str());
    writer.write();
  }
  {
    Doc doc(in);
    Page page(doc, 0);
    PDEContent held = impl::PDPageAcquirePDEContent(page, nullptr);
    {
      PageContent again(page);
      EXPECT_EQ(again.get(), held);
    }
    impl::PDETextRemoveChars(impl::PDEContentGetElem(held, 0), kPDETextChar, 4, 5);  // " Gone"
    {
      PageContent again(page);
      EXPECT_EQ(again.get(), held);
    }
    impl::PDPageSetPDEContent(page, nullptr);
    impl::PDPageReleasePDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string written = Shell("qpdf --qdf --object-streams=disable " + Quote(out) + " -");
  EXPECT_NE(written.find("(Kept)"), std::string::npos) << written;
  EXPECT_EQ(written.find("Gone"), std::string::npos) << written;
}

// A form whose content was read but not edited keeps its XObject when the page is set; an
// edited one gets a new XObject, so the old one (which other pages may draw) stays as it was.
TEST(ContentPage, OnlyEditedFormsGetNewXObjects) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  const auto outerId = [&](int which) {
    PageContent content(page);
    return impl::CosObjGetID(impl::PDEFormGetCosObj(impl::PDEContentGetElem(content, which)));
  };
  const ASUns32 before = outerId(4);
  // The edited form carries data about its old content: that doesn't follow into the new one.
  const CosObj innerForm = [&] {
    PageContent content(page);
    PDEContent outer = impl::PDEFormGetContent(impl::PDEContentGetElem(content, 5));
    const CosObj obj = impl::PDEFormGetCosObj(impl::PDEContentGetElem(content, 5));
    impl::PDERelease(outer);
    return obj;
  }();
  const CosDoc cos = impl::PDDocGetCosDoc(doc);
  for (const char* key : {"PieceInfo", "Metadata", "OPI"})
    impl::CosDictPut(innerForm, Atom(key), impl::CosNewString(cos, false, "old", 3));
  {
    PageContent content(page);
    PDEContent inner = impl::PDEFormGetContent(impl::PDEContentGetElem(content, 4));
    impl::PDERelease(inner);
    inner = impl::PDEFormGetContent(impl::PDEContentGetElem(content, 5));
    impl::PDETextRemoveChars(impl::PDEContentGetElem(inner, 0), kPDETextChar, 0, 1);
    impl::PDERelease(inner);
  }
  impl::PDPageSetPDEContent(page, nullptr);
  const CosObj xobjects = impl::CosDictGet(
      impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Resources")), Atom("XObject"));
  std::set<ASUns32> ids;
  impl::CosObjEnum(
      xobjects,
      [](CosObj, CosObj value, void* client) {
        static_cast<std::set<ASUns32>*>(client)->insert(impl::CosObjGetID(value));
        return ASBool(true);
      },
      &ids);
  EXPECT_EQ(ids.size(), 2u) << "the unedited form and the edited one's new XObject";
  EXPECT_EQ(ids.count(before), 1u);
  // The old form (drawn unedited too) keeps its keys; the new one keeps its box only.
  struct Seen {
    ASUns32 before;
    int checked = 0;
  } seen{before};
  impl::CosObjEnum(
      xobjects,
      [](CosObj, CosObj value, void* client) {
        auto& s = *static_cast<Seen*>(client);
        const bool isNew = impl::CosObjGetID(value) != s.before;
        s.checked += isNew;
        EXPECT_TRUE(impl::CosDictKnown(value, impl::ASAtomFromString("BBox")));
        for (const char* key : {"PieceInfo", "Metadata", "OPI"})
          EXPECT_EQ(impl::CosDictKnown(value, impl::ASAtomFromString(key)), !isNew) << key;
        return ASBool(true);
      },
      &seen);
  EXPECT_EQ(seen.checked, 1);
}

// Two pages share one content stream: editing one leaves the other as it was.
TEST(ContentPage, SharedContentIsCopiedBeforeItChanges) {
  TempFolder folder;
  const std::string out = folder / "shared.pdf";
  {
    Doc doc(ContentFixture("shared.pdf"));
    Page page(doc, 0);
    {
      PageContent content(page);
      impl::PDETextRemoveChars(impl::PDEContentGetElem(content, 0), kPDETextChar, 0,
                               7);  // "Shared "
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  EXPECT_EQ(PageText(out, 1).find("Shared"), std::string::npos);
  EXPECT_NE(PageText(out, 1).find("content"), std::string::npos);
  EXPECT_NE(PageText(out, 2).find("Shared content"), std::string::npos);
}

// A form's content edited and rebuilt into a new form keeps the old form's box and matrix,
// so nothing the form clipped comes to light, and draws the same when nothing changed.
TEST(ContentPage, FormRebuiltFromItsContentDrawsTheSame) {
  TempFolder folder;
  const std::string out = folder / "rebuilt.pdf";
  {
    Doc doc(ContentFixture("structure.pdf"));
    Page page(doc, 0);
    {
      PageContent content(page);
      PDEForm form = impl::PDEContentGetElem(content, 5);
      PDEContent inner = impl::PDEFormGetContent(form);
      CosObj stream{}, resources{};
      impl::PDEContentToCosObj(inner, kPDEContentToForm, doc.Cos(), &stream, &resources);
      impl::PDERelease(inner);
      ASFixedMatrix m{};
      impl::PDEElementGetMatrix(form, &m);
      PDEForm rebuilt = impl::PDEFormCreateFromCosObj(&stream, &resources, &m);
      impl::PDEContentAddElem(content, 5, rebuilt);
      impl::PDERelease(rebuilt);
      impl::PDEContentRemoveElem(content, 5);
      EXPECT_EQ(impl::ASAtomGetString(impl::CosNameValue(
                    impl::CosDictGet(impl::CosStreamDict(stream), Atom("Subtype")))),
                std::string("Form"));
      EXPECT_EQ(impl::CosArrayLength(impl::CosDictGet(impl::CosStreamDict(stream), Atom("BBox"))),
                4);
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  if (std::getenv("QS_KEEP"))
    fs::copy_file(out, "/tmp/rebuilt.pdf", fs::copy_options::overwrite_existing);
  const auto before = RenderPages(ContentFixture("structure.pdf"));
  const auto after = RenderPages(out);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_LE(PixelDifference(before[0], after[0]), 0.0005);
}

// An image XObject replaced by a copy with new samples keeps its attributes, soft mask,
// matrix and graphics state; the new samples are what is read back.
TEST(ContentPage, ImageWithNewSamplesReplacesTheOld) {
  TempFolder folder;
  const std::string out = folder / "image.pdf";
  std::string inverted;
  {
    Doc doc(ContentFixture("image.pdf"));
    Page page(doc, 0);
    {
      PageContent content(page);
      PDEImage image = impl::PDEContentGetElem(content, 0);
      ASSERT_TRUE(impl::PDEImageIsCosObj(image));
      PDEImageAttrs attrs{};
      impl::PDEImageGetAttrs(image, &attrs, sizeof attrs);
      EXPECT_EQ(attrs.components, 3);
      EXPECT_TRUE(attrs.flags & kPDEImageHasSMask);
      const ASInt32 length = impl::PDEImageGetDataLen(image);
      ASSERT_EQ(length, 24);
      inverted.resize(static_cast<size_t>(length));
      impl::PDEImageGetData(image, 0, reinterpret_cast<ASUns8*>(inverted.data()));
      for (char& c : inverted) c = static_cast<char>(255 - static_cast<unsigned char>(c));
      EXPECT_THROW(
          impl::PDEImageCreateFromImage(image, reinterpret_cast<const ASUns8*>(inverted.data()), 5),
          HostError);
      PDEImage replaced = impl::PDEImageCreateFromImage(
          image, reinterpret_cast<const ASUns8*>(inverted.data()), length);
      impl::PDEContentAddElem(content, 0, replaced);
      impl::PDERelease(replaced);
      impl::PDEContentRemoveElem(content, 0);
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  Doc doc(out);
  Page page(doc, 0);
  PageContent content(page);
  ASSERT_EQ(impl::PDEContentGetNumElems(content), 1);
  PDEImage image = impl::PDEContentGetElem(content, 0);
  std::string samples(24, '\0');
  impl::PDEImageGetData(image, 0, reinterpret_cast<ASUns8*>(samples.data()));
  EXPECT_EQ(samples, inverted);
  PDEImageAttrs attrs{};
  impl::PDEImageGetAttrs(image, &attrs, sizeof attrs);
  EXPECT_TRUE(attrs.flags & kPDEImageHasSMask);
  ASFixedMatrix m{};
  impl::PDEElementGetMatrix(image, &m);
  EXPECT_EQ(std::vector<double>({ToDouble(m.a), ToDouble(m.b), ToDouble(m.c), ToDouble(m.d),
                                 ToDouble(m.h), ToDouble(m.v)}),
            std::vector<double>({0, 100, -200, 0, 300, 400}));
}

}  // namespace content_model_test
