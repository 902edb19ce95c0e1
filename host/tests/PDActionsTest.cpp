// Making actions, view destinations and file specifications; device-independent paths and
// the changed mark of a document.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cos/CosImpl.h"
#include "pd/PDImpl.h"

#include "PdfTestSupport.h"

namespace p_d_actions_test {

using namespace qs::test::pdf;
namespace cos = qs::host::cos;

// The file has no cross-reference table, so opening it relies on the reader finding the objects by
// scanning. The page objects are 3 and 4, which is why page index 0 shows up as "3 0 R" and index
// 1 as "4 0 R" in the expected texts.
const char* const kTwoPages = R"(%PDF-1.7
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj
4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj
trailer << /Root 1 0 R >>
%%EOF
)";

// Marks a coordinate or zoom as not given; it is distinct from 0, which is written as a number.
constexpr ASFixed kUndef = fixedNegativeInfinity;
// Whole points as 16.16 fixed point: F(2) is 131072. The product is an int, so points must stay
// below 32768.
constexpr ASFixed F(int points) { return points * 65536; }

// The folder is declared before the document so that it is destroyed after it: the document goes
// while its file's folder is still there.
class PDActionsTest : public ::testing::Test {
 protected:
  // The document sits one level down, in docs/, so that a relative path can also have to climb out
  // with "../".
  void SetUp() override { doc = std::make_unique<Doc>(folder.Write("docs/a.pdf", kTwoPages)); }
  // Resolves the outer object only: references inside it stay as "4 0 R", which lets the tests see
  // which page is meant.
  std::string Unparse(CosObj obj) { return cos::Handle(obj, "test").unparseResolved(); }
  // The caller owns the path and gives it back with ASFileSysReleasePath.
  ASPathName Path(const std::string& path) { return qs::host::NewPathName(path); }
  TempFolder folder;
  std::unique_ptr<Doc> doc;
};

// Each fit type takes its own numbers; an undefined coordinate or zoom is null; without a
// page the destination names the page by number (a destination in another file).
TEST_F(PDActionsTest, ViewDestinationsWriteNullForUndefinedNumbers) {
  const ASAtom xyz = impl::ASAtomFromString("XYZ");
  PDPage page = impl::PDDocAcquirePage(*doc, 1);
  // The rectangle's order is left, top, right, bottom, while /FitR is written left, bottom, right,
  // top: {1, 4, 3, undefined} gives "1 null 3 4". /XYZ takes left, top and zoom, the FitH kinds
  // only the top, the FitV kinds only the left.
  const struct {
    const char* fit;
    ASFixedRect rect;
    ASFixed zoom;
    const char* array;
  } cases[] = {
      {"XYZ", {F(10), F(20), F(30), F(40)}, F(2), "[ 4 0 R /XYZ 10 20 2 ]"},
      {"XYZ", {kUndef, F(20), kUndef, kUndef}, kUndef, "[ 4 0 R /XYZ null 20 null ]"},
      {"Fit", {F(1), F(2), F(3), F(4)}, 0, "[ 4 0 R /Fit ]"},
      {"FitB", {F(1), F(2), F(3), F(4)}, 0, "[ 4 0 R /FitB ]"},
      {"FitH", {F(1), kUndef, F(3), F(4)}, 0, "[ 4 0 R /FitH null ]"},
      {"FitBH", {F(1), F(2), F(3), F(4)}, 0, "[ 4 0 R /FitBH 2 ]"},
      {"FitV", {F(1), F(2), F(3), F(4)}, 0, "[ 4 0 R /FitV 1 ]"},
      {"FitBV", {kUndef, F(2), F(3), F(4)}, 0, "[ 4 0 R /FitBV null ]"},
      {"FitR", {F(1), F(4), F(3), kUndef}, 0, "[ 4 0 R /FitR 1 null 3 4 ]"},
  };
  for (const auto& c : cases) {
    const PDViewDest dest =
        impl::PDViewDestCreate(*doc, page, impl::ASAtomFromString(c.fit), &c.rect, c.zoom, 0);
    EXPECT_EQ(Unparse(impl::PDViewDestGetCosObj(dest)), c.array) << c.fit;
    ASFixedRect back;
    // Starts at a value no page has, so a number that was not written fails the check. Reference 4
    // 0 R must read back as index 1.
    ASInt32 number = -1;
    impl::PDViewDestGetAttr(dest, &number, nullptr, &back, nullptr);
    EXPECT_EQ(number, 1) << c.fit;
  }
  const ASFixedRect rect{F(1), F(2), F(3), F(4)};
  // With no page the last argument, 7, becomes the first entry. The zoom of 0 stays 0 here, since
  // only the undefined value turns into null.
  const PDViewDest remote = impl::PDViewDestCreate(*doc, nullptr, xyz, &rect, 0, 7);
  EXPECT_EQ(Unparse(impl::PDViewDestGetCosObj(remote)), "[ 7 /XYZ 1 2 0 ]");
  impl::PDViewDestDestroy(remote);

  // Refused are a fit type that is not known, a negative page number where no page is given, and a
  // page that belongs to another document than the one passed.
  EXPECT_EQ(ErrorOf([&] {
              impl::PDViewDestCreate(*doc, page, impl::ASAtomFromString("Zoom"), &rect, 0, 0);
            }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDViewDestCreate(*doc, nullptr, xyz, &rect, 0, -1); }),
            kASErrBadParameter);
  Doc other(folder.Write("b.pdf", kTwoPages));
  EXPECT_EQ(ErrorOf([&] { impl::PDViewDestCreate(other, page, xyz, &rect, 0, 0); }),
            kASErrBadParameter);
  impl::PDPageRelease(page);
}

// Specifications relative to the document's file read back as the same native path; the
// device-independent path text comes whole or cut to the buffer.
TEST_F(PDActionsTest, FileSpecificationsHoldRelativePaths) {
  ASPathName base = Path(folder / "docs/a.pdf");
  // Relative paths start from the folder holding the base file, not from the file itself, so
  // docs/a.pdf against itself is "a.pdf". The last case is given no base and keeps its absolute
  // path.
  const struct {
    std::string path;
    bool relative;
    std::string diPath;
  } cases[] = {{folder / "docs/sub/b.pdf", true, "sub/b.pdf"},
               {folder / "other/c \u00e9.pdf", true, "../other/c \u00e9.pdf"},
               {folder / "docs/a.pdf", true, "a.pdf"},
               {folder / "x/y.pdf", false, folder / "x/y.pdf"}};
  for (const auto& c : cases) {
    ASPathName path = Path(c.path);
    const PDFileSpec spec =
        impl::PDFileSpecNewFromASPath(*doc, nullptr, path, c.relative ? base : nullptr);
    EXPECT_TRUE(impl::PDFileSpecIsValid(spec));
    // Without a buffer the call only measures: the length is in bytes, without the terminator, so
    // the accented letter counts as two.
    const ASInt32 length = impl::PDFileSpecGetDIPath(spec, nullptr, 0);
    EXPECT_EQ(length, static_cast<ASInt32>(c.diPath.size())) << c.path;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(impl::PDFileSpecGetDIPath(spec, text.data(), length + 1)));
    EXPECT_EQ(text, c.diPath);
    // Room for three bytes and the terminator: "sub/b.pdf" is cut to "sub", and the result is the
    // count written, not the full length.
    char cut[4];
    EXPECT_EQ(impl::PDFileSpecGetDIPath(spec, cut, sizeof cut), 3);
    EXPECT_EQ(std::string(cut), c.diPath.substr(0, 3));
    // The base is passed for the absolute specification too, and must not alter its path.
    ASPathName back = impl::PDFileSpecAcquireASPath(spec, nullptr, base);
    EXPECT_EQ(back->path, c.path);
    impl::ASFileSysReleasePath(nullptr, back);
    // The text is allocated for the caller, who frees it with ASfree.
    char* di = impl::ASFileSysDIPathFromPath(nullptr, path, c.relative ? base : nullptr);
    EXPECT_EQ(std::string(di), c.diPath);
    impl::ASfree(di);
    impl::ASFileSysReleasePath(nullptr, path);
  }
  EXPECT_FALSE(impl::PDFileSpecIsValid(PDFileSpec{0, 0}));
  // A dictionary that names no file is not a valid specification, and asking for its path raises
  // instead of giving an empty one.
  const CosObj empty = impl::CosNewDict(doc->Cos(), false, 1);
  EXPECT_FALSE(impl::PDFileSpecIsValid(impl::PDFileSpecFromCosObj(empty)));
  EXPECT_EQ(ErrorOf([&] {
              impl::PDFileSpecAcquireASPath(impl::PDFileSpecFromCosObj(empty), nullptr, base);
            }),
            kASErrBadParameter);
  impl::ASFileSysReleasePath(nullptr, base);
}

// Actions of a type, to a destination and over a file; a destroyed action is no longer
// valid; the changed mark follows CosDocSetDirty.
TEST_F(PDActionsTest, ActionsAndTheChangedMark) {
  // Clears the mark first, so that finding it set below shows that making an action sets it.
  impl::CosDocSetDirty(doc->Cos(), false);
  EXPECT_EQ(impl::PDDocGetFlags(*doc) & PDDocNeedsSave, 0u);
  const PDAction uri = impl::PDActionNew(*doc, impl::ASAtomFromString("URI"));
  EXPECT_EQ(Unparse(impl::PDActionGetCosObj(uri)), "<< /S /URI >>");
  EXPECT_NE(impl::PDDocGetFlags(*doc) & PDDocNeedsSave, 0u);
  // An action without a file gives an invalid specification; it does not raise.
  EXPECT_FALSE(impl::PDFileSpecIsValid(impl::PDActionGetFileSpec(uri)));

  PDPage page = impl::PDDocAcquirePage(*doc, 0);
  // /Fit takes no numbers, so the rectangle may be null.
  const PDViewDest dest =
      impl::PDViewDestCreate(*doc, page, impl::ASAtomFromString("Fit"), nullptr, 0, 0);
  // The destination refers to the page's object, so it outlives the acquired page.
  impl::PDPageRelease(page);
  const PDAction goTo = impl::PDActionNewFromDest(*doc, dest, *doc);
  EXPECT_EQ(Unparse(impl::PDActionGetCosObj(goTo)), "<< /D [ 3 0 R /Fit ] /S /GoTo >>");

  ASPathName path = Path(folder / "docs/t.pdf");
  const PDFileSpec spec = impl::PDFileSpecNewFromASPath(*doc, nullptr, path, path);
  impl::ASFileSysReleasePath(nullptr, path);
  const PDAction launch =
      impl::PDActionNewFromFileSpec(*doc, impl::ASAtomFromString("Launch"), spec);
  // Compares the Cos objects themselves: the action must hold the very specification it was given,
  // not an equal copy.
  EXPECT_EQ(impl::PDFileSpecGetCosObj(impl::PDActionGetFileSpec(launch)),
            impl::PDFileSpecGetCosObj(spec));

  // Making the objects above set the mark again; it is cleared so that only the destruction can
  // account for it afterwards.
  impl::CosDocSetDirty(doc->Cos(), false);
  impl::PDActionDestroy(launch);
  EXPECT_FALSE(impl::PDActionIsValid(launch));
  EXPECT_NE(impl::PDDocGetFlags(*doc) & PDDocNeedsSave, 0u);
  EXPECT_EQ(ErrorOf([&] { impl::PDActionNew(*doc, ASAtomNull); }), kASErrBadParameter);
}

}  // namespace p_d_actions_test
