// A page of 20,000 forms, each drawing the next (made by
// data/hostile/make_nesting_files.py --deep): every walk of the host over what the page
// reaches either goes all the way on a stack of its own or stops with its reason, never
// overflowing the stack (each of these overflowed it).
#include <qpdf/QPDF.hh>

#include "render/PageRender.h"

#include "PdfTestSupport.h"

namespace deep_nesting_test {

using namespace qs::test::pdf;

class DeepNesting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    int status = -1;
    const std::string out =
        RunCommand("/usr/bin/python3 " + Quote(Fixture("hostile/make_nesting_files.py")) +
                       " --deep " + Quote(folder_->Path()),
                   status);
    ASSERT_EQ(status, 0) << out;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Deep() { return *folder_ / "forms-20000.pdf"; }

  // The error a call raises: its code and text.
  template <typename Action>
  static std::string Raised(Action action) {
    try {
      action();
    } catch (const HostError& e) {
      return (e.Code() == kPDErrDamaged ? "damaged: " : "other: ") + e.Detail();
    }
    return "nothing raised";
  }

  static TempFolder* folder_;
};

TempFolder* DeepNesting::folder_ = nullptr;

// A copy into another document, with what it names, takes all 20,000 forms: the last one
// is there, 20,000 steps down, with its text.
TEST_F(DeepNesting, ACopyIntoAnotherDocumentTakesEveryLevel) {
  Doc source(Deep());
  Doc target(impl::PDDocCreate());
  Page page(source, 0);
  const CosObj resources = impl::CosDictGet(impl::PDPageGetCosObj(page), Atom("Resources"));
  CosObj at = impl::CosObjCopy(resources, target.Cos(), true);
  int levels = 0;
  for (;;) {
    const CosObj xobjects = impl::CosDictGet(at, Atom("XObject"));
    if (impl::CosObjGetType(xobjects) != CosDict) break;
    CosObj form{};
    impl::CosObjEnum(
        xobjects,
        [](CosObj, CosObj value, void* found) -> ASBool {
          *static_cast<CosObj*>(found) = value;
          return false;
        },
        &form);
    ASSERT_EQ(impl::CosObjGetType(form), CosStream) << levels;
    ASSERT_EQ(impl::CosObjGetDoc(form), target.Cos());
    ++levels;
    at = impl::CosDictGet(impl::CosStreamDict(form), Atom("Resources"));
    if (levels == 20000) {
      const ASStm stream = impl::CosStreamOpenStm(form, cosOpenFiltered);
      char data[128] = {};
      const ASInt32 read = impl::ASStmRead(data, 1, sizeof data - 1, stream);
      impl::ASStmClose(stream);
      EXPECT_NE(std::string(data, read).find("529-38-1047"), std::string::npos);
    }
  }
  EXPECT_EQ(levels, 20000);
}

// Inserting the page into another document (qpdf's foreign copy, which follows each level
// down the stack) and asking whether it uses transparency fail with their reasons.
TEST_F(DeepNesting, WalksThatStopAtALimitFailWithTheirReason) {
  Doc source(Deep());
  Doc target(impl::PDDocCreate());
  EXPECT_EQ(
      Raised([&] {
        impl::PDDocInsertPages(target, PDBeforeFirstPage, source, 0, 1, 0, nullptr, nullptr,
                               nullptr, nullptr);
      }),
      "damaged: page 1: what it names nests deeper than 10000 levels; it cannot be copied into "
      "another document");
  EXPECT_EQ(impl::PDDocGetNumPages(target), 0);
  Page page(source, 0);
  EXPECT_EQ(Raised([&] { impl::PDPageHasTransparency(page, true); }),
            "damaged: forms, patterns and Type 3 fonts nested deeper than 256; whether the page "
            "uses transparency cannot be told");
}

// The one-page copy made for drawing holds the forms 256 deep and no deeper: the 257th is
// there (it is named) but draws nothing and names nothing.
TEST_F(DeepNesting, TheCopyForDrawingStopsAtTheLimit) {
  Doc source(Deep());
  Page page(source, 0);
  const std::string one = qs::host::render::PageRender::OnePagePdf(page);
  QPDF copy;
  copy.processMemoryFile("one", one.data(), one.size());
  size_t drawing = 0, empty = 0;
  for (QPDFObjectHandle object : copy.getAllObjects()) {
    if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
      continue;
    if (object.getStreamData()->getSize() == 0) {
      ++empty;
      EXPECT_FALSE(object.getDict().hasKey("/Resources"));
    } else {
      ++drawing;
    }
  }
  EXPECT_EQ(drawing, 256u);
  EXPECT_EQ(empty, 1u);
}

}  // namespace deep_nesting_test
