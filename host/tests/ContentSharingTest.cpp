// The content writer's numbers, and what the element tree shares: graphics states shared
// copy-on-write between runs and elements, and references to the tree's objects.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/NumberFormat.h"
#include "content/PDEImpl.h"
#include "content/WriterConsumer.h"

#include "ContentTestSupport.h"

namespace content_sharing_test {

using namespace qs::test::content;
namespace model = qs::host::content;

TEST(ContentNumbers, FixedNotationRoundedAndNeverCut) {
  const std::string huge = "1" + std::string(300, '0');
  const struct {
    double value;
    int decimals;
    std::string text;
  } cases[] = {
      {0, 6, "0"},
      {-0.0, 6, "0"},
      {12, 6, "12"},
      {-12, 6, "-12"},
      {0.5, 6, "0.5"},
      {-0.25, 6, "-0.25"},
      {0.1 + 0.2, 6, "0.3"},
      {123.4567894, 6, "123.456789"},
      {123.4567896, 6, "123.45679"},
      {1.0 / 3.0, 4, "0.3333"},
      {2.0 / 3.0, 3, "0.667"},
      {0.0000006, 6, "0.000001"},
      {-0.0000006, 6, "-0.000001"},
      {0.0000004, 6, "0"},
      {-0.0000004, 6, "0"},  // rounds to zero: no "-0"
      {1e-300, 6, "0"},
      {-1e-300, 6, "0"},
      {1e20, 6, "100000000000000000000"},
      {-1e20, 6, "-100000000000000000000"},
      {1e300, 6, huge},  // the shortest digits that read back, not the binary expansion
      {-1e300, 6, "-" + huge},
      {12345678.5, 0, "12345678"},  // ties go to even
      {9007199254740993.0, 6, "9007199254740992"},
      {std::numeric_limits<double>::quiet_NaN(), 6, "0"},
      {std::numeric_limits<double>::infinity(), 6, "0"},
      {-std::numeric_limits<double>::infinity(), 6, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(model::FormatNumber(c.value, c.decimals), c.text) << c.value;
  // The largest double: every one of its 309 digits, and nothing after a point.
  const std::string max = model::FormatNumber(std::numeric_limits<double>::max(), 6);
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 6), "179769");
  EXPECT_EQ(max.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(std::strtod(max.c_str(), nullptr), std::numeric_limits<double>::max());
}

// The rule spelled out with the C library: the shortest digits when they need no more
// decimals, else printf's rounding of the exact value, trailing zeros and a bare point
// dropped, "0" for any zero.
std::string ReferenceNumber(double value, int decimals) {
  char text[400];
  const auto shortest = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  std::string out(text, shortest.ptr);
  const size_t point = out.find('.');
  if (point != std::string::npos && out.size() - point - 1 > static_cast<size_t>(decimals)) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    out = text;
    if (decimals > 0) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
  }
  if (out == "-0") out = "0";
  return out;
}

// Values of every size and of up to 9 decimals, values next to a rounding's halfway point
// and exact halves print as the rule says.
TEST(ContentNumbers, RoundingAgreesWithTheExactRule) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<double> values = {
      0.0005,    -0.0005,           0.125,   2.675,       1.0005, 1e-7, 999999999.9995,
      0.1 + 0.2, 72.00049999999999, 72.0005, 1e9 - 0.0001};
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, static_cast<int>(random() % 14) - 4);
    values.push_back(unit(random) * scale);
    // A value a few ulps from a halfway point of 3 decimals.
    const double half = (std::round(unit(random) * 1e6) + 0.5) / 1000;
    values.push_back(std::nextafter(half, half + (i % 2 != 0 ? 1 : -1)));
    values.push_back(half);
  }
  for (double v : values)
    for (int decimals : {1, 2, 3, 6, 9})
      ASSERT_EQ(model::FormatNumber(v, decimals), ReferenceNumber(v, decimals))
          << std::hexfloat << v << " " << decimals;
}

// Content in, content out through the writer.
std::string Rewritten(const std::string& content) {
  model::FontCache fonts;
  model::WriterConsumer writer;
  model::ContentInterpreter interpreter(writer, fonts);
  interpreter.Run(content, QPDFObjectHandle::newDictionary());
  writer.Finish();
  return writer.Bytes();
}

// Coordinates far beyond a page and far below a millionth come out whole, without an
// exponent, and the written content reads back to the same content.
TEST(ContentNumbers, WriterKeepsHugeTinyAndNegativeCoordinates) {
  const std::string big = "1" + std::string(70, '0');
  const std::string written =
      Rewritten("0 0 1 rg " + big + ".0 -" + big + ".0 m -0.000000001 0.0000004 l 12.5 -7.25 l f");
  EXPECT_NE(written.find(big + " -" + big + " m"), std::string::npos) << written;
  EXPECT_NE(written.find("\n0 0 l"), std::string::npos) << written;
  EXPECT_NE(written.find("12.5 -7.25 l"), std::string::npos) << written;
  EXPECT_EQ(written.find_first_of("eE"), std::string::npos) << written;
  // Written again, content of ordinary numbers does not change.
  const std::string ordinary = Rewritten("0.5 w -3.25 0.125 m 1 2 l 10.0000004 -0.0000006 l S");
  EXPECT_EQ(Rewritten(ordinary), ordinary);
}

model::SharedState StateWithWidth(double width) {
  model::GraphicsState gs;
  gs.lineWidth = width;
  return gs;
}

// Copies share one state until one of them changes; the change is the changed copy's own.
TEST(ContentSharing, SharedStateCopiesOnWrite) {
  const model::SharedState original = StateWithWidth(2);
  model::SharedState copy = original;
  EXPECT_TRUE(copy.Shares(original));
  copy.Write().lineWidth = 5;
  EXPECT_FALSE(copy.Shares(original));
  EXPECT_EQ(original->lineWidth, 2);
  EXPECT_EQ(copy->lineWidth, 5);
  // The default state is shared too, and never changed through a copy.
  model::SharedState a, b;
  EXPECT_TRUE(a.Shares(b));
  a.Write().lineWidth = 7;
  EXPECT_EQ(b->lineWidth, 1);
  EXPECT_EQ(model::SharedState()->lineWidth, 1);
}

// A text split into one run per character keeps one state for all its runs; a state set
// on one run changes that run only.
TEST(ContentSharing, RunsSplitPerCharacterShareTheirStateUntilOneChanges) {
  Doc doc(ContentFixture("standard14.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEText text = impl::PDEContentGetElem(content, 0);
  auto& rec = model::TextOf(text, "test");
  const ASInt32 n = impl::PDETextRunGetNumChars(text, 0);
  ASSERT_GT(n, 3);
  for (ASInt32 i = 1; i < n; ++i) impl::PDETextSplitRunAt(text, i);
  for (ASInt32 i = 1; i < n; ++i)
    EXPECT_TRUE(rec.runs[static_cast<size_t>(i)].gs.Shares(rec.runs[0].gs)) << i;

  PDEGraphicState gs{};
  impl::PDETextGetGState(text, kPDETextRun, 2, &gs, sizeof gs);
  const ASFixed before = gs.lineWidth;
  gs.lineWidth = before + 3 * 65536;
  impl::PDETextRunSetGState(text, 2, &gs, sizeof gs);
  for (ASInt32 i = 0; i < n; ++i) {
    PDEGraphicState read{};
    impl::PDETextGetGState(text, kPDETextRun, i, &read, sizeof read);
    EXPECT_EQ(read.lineWidth, i == 2 ? before + 3 * 65536 : before) << i;
  }
  EXPECT_FALSE(rec.runs[2].gs.Shares(rec.runs[0].gs));
  EXPECT_TRUE(rec.runs[3].gs.Shares(rec.runs[0].gs));
}

// An element's copy is deep and has its own reference; its content's elements are copies;
// the copy lives on when the original's content lets go of the original.
TEST(ContentSharing, CopiesAreDeepAndOwnTheirReferences) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PageContent content(page);
  PDEContainer container = nullptr;
  for (ASInt32 i = 0; i < impl::PDEContentGetNumElems(content) && !container; ++i) {
    PDEElement e = impl::PDEContentGetElem(content, i);
    if (impl::PDEObjectGetType(e) == kPDEContainer) container = e;
  }
  ASSERT_NE(container, nullptr) << "structure.pdf has marked content";
  auto& original = static_cast<PDEContainerRec&>(*container);
  ASSERT_NE(original.content.get(), nullptr);
  ASSERT_FALSE(original.content->elems.empty());
  PDEElement copy = impl::PDEElementCopy(container, 0);
  auto& copied = static_cast<PDEContainerRec&>(*copy);
  EXPECT_EQ(copy->refs, 1);
  EXPECT_NE(copied.content.get(), original.content.get());
  EXPECT_EQ(copied.content->refs, 1);
  ASSERT_EQ(copied.content->elems.size(), original.content->elems.size());
  for (size_t i = 0; i < copied.content->elems.size(); ++i) {
    EXPECT_NE(copied.content->elems[i].get(), original.content->elems[i].get()) << i;
    EXPECT_EQ(copied.content->elems[i]->refs, 1) << i;
    // The copy draws with the same state, shared.
    EXPECT_TRUE(copied.content->elems[i]->gs.Shares(original.content->elems[i]->gs)) << i;
  }
  // A content added to holds its own reference and gives it back when it lets go.
  PDEContent holder = impl::PDEContentCreate();
  impl::PDEContentAddElem(holder, kPDEAfterLast, copy);
  EXPECT_EQ(copy->refs, 2);
  impl::PDEContentRemoveElem(holder, 0);
  EXPECT_EQ(copy->refs, 1);
  impl::PDERelease(holder);
  impl::PDERelease(copy);
}

}  // namespace content_sharing_test
