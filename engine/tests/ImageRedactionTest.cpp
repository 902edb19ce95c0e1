// Image redaction: on a document with one page per kind of image (every filter and colour
// space the host decodes, masks, images drawn rotated, flipped, skewed, in nested forms,
// inline, shared by two pages), the decoded samples of every pixel whose square meets a
// mark's area are the fill and every other sample is unchanged; the pages render alike
// outside the areas; the pixel rule itself over a table of small cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/ImageRedaction.h>
#include <engine/PageRedaction.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace image_redaction_test {

using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

constexpr const char* kImages = QS_ENGINE_TEST_DATA "/image-redaction.pdf";
constexpr int kSharedUnmarkedPage = 14;  // draws the image XObject of page 13 (0-based)
constexpr int kKeysPage = 15;            // stencil mask, metadata, alternates, OPI

constexpr ASFixed Fixed(double value) { return static_cast<ASFixed>(std::lround(value * 65536.0)); }
double D(ASFixed f) { return f / 65536.0; }

ASFixedRect R(double l, double b, double r, double t) {
  return ASFixedRect{Fixed(l), Fixed(t), Fixed(r), Fixed(b)};
}

struct Samples {
  PDEImageAttrs attrs{};
  std::vector<ASUns8> data;
  bool present = false;
};

Samples Read(PDEImage image) {
  Samples s;
  if (image == nullptr) return s;
  s.present = true;
  PDEImageGetAttrs(image, &s.attrs, sizeof s.attrs);
  s.data.resize(static_cast<size_t>(PDEImageGetDataLen(image)));
  if (!s.data.empty()) PDEImageGetData(image, 0, s.data.data());
  return s;
}

struct Shot {
  ASFixedMatrix matrix{};  // unit square to page space
  Samples image, soft, stencil;
  CosObj object{};
  bool isXObject = false;
};

bool ShootProc(CElementLocation& location, PDEElement element, int type, void* data) {
  if (type != kPDEImage) return true;
  auto* shots = static_cast<std::vector<Shot>*>(data);
  Shot shot;
  ASFixedMatrix own{};
  PDEElementGetMatrix(element, &own);
  ASFixedMatrixConcat(&shot.matrix, &location.matrix, &own);
  shot.image = Read(element);
  shot.soft = Read(PDEImageGetSMask(element));
  shot.stencil = Read(PDEImageGetExplicitMask(element));
  shot.isXObject = PDEImageIsCosObj(element) != 0;
  if (shot.isXObject) shot.object = PDEImageGetCosObj(element);
  shots->push_back(std::move(shot));
  return true;
}

std::vector<Shot> ShootPage(CAcrobatDoc& doc, int index) {
  CAcrobatPage page;
  EXPECT_TRUE(doc.AcquirePage(page, index));
  std::vector<Shot> shots;
  EXPECT_TRUE(EnumPageElements(page, ShootProc, &shots));
  return shots;
}

// The area of the part of a pixel's square (a parallelogram on the page) inside the area:
// the square's corners clipped against the rectangle's four sides.
double CoveredArea(const ASFixedMatrix& m, int w, int h, int x, int y, const ASFixedRect& area) {
  std::vector<std::array<double, 2>> poly;
  for (const auto& [px, py] : {std::array<int, 2>{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}) {
    const double u = static_cast<double>(px) / w, v = 1.0 - static_cast<double>(py) / h;
    poly.push_back({D(m.a) * u + D(m.c) * v + D(m.h), D(m.b) * u + D(m.d) * v + D(m.v)});
  }
  const double bounds[4] = {D(area.left), D(area.right), D(area.bottom), D(area.top)};
  for (int side = 0; side < 4; ++side) {
    const int axis = side / 2;
    const bool keepAbove = side % 2 == 0;
    const auto inside = [&](const std::array<double, 2>& p) {
      return keepAbove ? p[axis] >= bounds[side] : p[axis] <= bounds[side];
    };
    std::vector<std::array<double, 2>> out;
    for (size_t k = 0; k < poly.size(); ++k) {
      const auto& a = poly[k];
      const auto& b = poly[(k + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) {
        const double t = (bounds[side] - a[axis]) / (b[axis] - a[axis]);
        out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
      }
    }
    poly = out;
    if (poly.empty()) return 0;
  }
  double twice = 0;
  for (size_t k = 0; k < poly.size(); ++k) {
    const auto& a = poly[k];
    const auto& b = poly[(k + 1) % poly.size()];
    twice += a[0] * b[1] - b[0] * a[1];
  }
  return std::fabs(twice) / 2;
}

// A sample's bits (component c of pixel x, y).
unsigned SampleAt(const Samples& s, int x, int y, int c) {
  const int bpc = s.attrs.bitsPerComponent, n = std::max<int>(1, s.attrs.components);
  const size_t row = (static_cast<size_t>(s.attrs.width) * n * bpc + 7) / 8;
  size_t bit = row * 8 * y + static_cast<size_t>(x * n + c) * bpc;
  unsigned v = 0;
  for (int k = 0; k < bpc; ++k, ++bit) v = (v << 1) | ((s.data[bit / 8] >> (7 - bit % 8)) & 1u);
  return v;
}

// Every sample of `after` is `fill` (scaled to its depth) where a pixel's square meets an
// area on the page (more than an edge: the covered part's area in pixel units above 1e-6),
// and the sample of `before` elsewhere. Returns the number of covered pixels.
int ExpectFilled(const Samples& before, const Samples& after, const ASFixedMatrix& matrix,
                 const std::vector<CRedactingArea>& areas, unsigned fill8, const char* what) {
  EXPECT_EQ(after.attrs.width, before.attrs.width) << what;
  EXPECT_EQ(after.attrs.height, before.attrs.height) << what;
  EXPECT_EQ(after.attrs.bitsPerComponent, before.attrs.bitsPerComponent) << what;
  EXPECT_EQ(after.data.size(), before.data.size()) << what;
  if (after.data.size() != before.data.size()) return 0;
  const int w = before.attrs.width, h = before.attrs.height;
  const int bpc = before.attrs.bitsPerComponent;
  const unsigned fill = bpc == 16 ? fill8 * 257 : bpc == 8 ? fill8 : fill8 >> (8 - bpc);
  const double pixelArea = std::fabs(D(matrix.a) * D(matrix.d) - D(matrix.b) * D(matrix.c)) /
                           (static_cast<double>(w) * h);
  int covered = 0, wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool under = false;
      for (const CRedactingArea& a : areas)
        under = under || CoveredArea(matrix, w, h, x, y, a.Rect) > 1e-6 * pixelArea;
      covered += under ? 1 : 0;
      for (int c = 0; c < std::max<int>(1, before.attrs.components); ++c) {
        const unsigned expected = under ? fill : SampleAt(before, x, y, c);
        if (SampleAt(after, x, y, c) != expected && ++wrong <= 3)
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " component " << c
                        << (under ? " under" : " outside") << " the area is "
                        << SampleAt(after, x, y, c) << ", expected " << expected;
      }
    }
  return covered;
}

struct RedactRun {
  CRedactingSettings* settings;
  CAcrobatPage* page;
  std::vector<CRedactingArea>* areas;
  int replaced = 0;
};

bool RedactProc(CElementLocation& location, PDEElement element, int type, void* data) {
  if (type != kPDEImage) return false;
  auto* run = static_cast<RedactRun*>(data);
  const bool replaced =
      RedactImageElement(*run->settings, *run->page, location, element, *run->areas);
  run->replaced += replaced ? 1 : 0;
  return replaced;
}

// Redacts the images of every page under its marks' areas and saves the document.
struct Redacted {
  std::vector<std::vector<CRedactingArea>> areas;
  std::vector<int> replaced;
  PDDocFlags flags = 0;
};

Redacted RedactAllAndSave(const std::string& in, const std::string& out, int fill) {
  Redacted result;
  CAcrobatDoc doc(false);
  EXPECT_TRUE(doc.Open(CString(in)));
  CRedactingSettings settings;
  settings.ImageFill = fill;
  for (int i = 0; i < doc.GetPageCount(); ++i) {
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, i));
    std::vector<CRedactingArea> areas;
    CollectPageRedactingAreas(settings, page, i + 1, areas);
    RedactRun run{&settings, &page, &areas};
    if (EditPageElementsKeepContent(page, RedactProc, &run) || run.replaced > 0)
      page.ContentChanged = true;
    page.ReleaseContent();
    result.areas.push_back(areas);
    result.replaced.push_back(run.replaced);
  }
  result.flags = PDDocGetFlags(doc.HostDoc);
  EXPECT_EQ(settings.Log.ImagesRedacted, 17);
  EXPECT_TRUE(doc.SaveAs(CString(out)));
  return result;
}

struct Raster {
  int width = 0, height = 0;
  std::vector<ASUns8> rgb;
};

// The pages rendered by MuPDF at 72 dpi (binary PPM, one per page). Poppler reads the
// opacity of a JPEG 2000 image's own data as a fourth colour, so it can't judge that page.
std::vector<Raster> Render(const std::string& pdf, const TempFolder& folder, const char* stem) {
  int status = 0;
  const std::string prefix = folder / stem;
  RunCommand("mutool draw -q -r 72 -o " + Quote(prefix + "-%d.ppm") + " " + Quote(pdf), status);
  EXPECT_EQ(status, 0);
  std::vector<Raster> pages;
  for (int i = 1;; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "-%d.ppm", i);
    const std::string bytes = qs::test::Slurp(prefix + name);
    if (bytes.empty()) break;
    Raster r;
    int maxValue = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxValue, &consumed) < 3)
      break;
    r.rgb.assign(bytes.begin() + consumed + 1, bytes.end());
    pages.push_back(std::move(r));
  }
  return pages;
}

class ImageRedactionTest : public qs::test::PlugInTest {};

TEST_F(ImageRedactionTest, CoveredSamplesTakeTheFillAndTheRestStay) {
  TempFolder folder;
  const std::string out = folder / "redacted.pdf";
  const Redacted run = RedactAllAndSave(kImages, out, 0);
  EXPECT_TRUE(PassesQpdfCheck(out));
  // An incremental update would keep the old samples in the file.
  EXPECT_NE(run.flags & PDDocRequiresFullSave, 0u);

  CAcrobatDoc before(false), after(false);
  ASSERT_TRUE(before.Open(CString(kImages)));
  ASSERT_TRUE(after.Open(CString(out)));
  ASSERT_EQ(after.GetPageCount(), before.GetPageCount());
  int maskedChecked = 0;
  for (int i = 0; i < before.GetPageCount(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const std::vector<Shot> old = ShootPage(before, i), now = ShootPage(after, i);
    ASSERT_EQ(now.size(), old.size());
    const std::vector<CRedactingArea>& areas = run.areas[static_cast<size_t>(i)];
    EXPECT_EQ(run.replaced[static_cast<size_t>(i)],
              areas.empty() ? 0 : static_cast<int>(old.size()));
    for (const CRedactingArea& a : areas) EXPECT_GE(a.UseCount, 1u);
    for (size_t k = 0; k < old.size(); ++k) {
      EXPECT_GT(ExpectFilled(old[k].image, now[k].image, old[k].matrix, areas, 0, "image"),
                areas.empty() ? -1 : 0);
      EXPECT_EQ(now[k].soft.present, old[k].soft.present || i == 7);
      if (old[k].soft.present) {
        ExpectFilled(old[k].soft, now[k].soft, old[k].matrix, areas, 255, "soft mask");
        ++maskedChecked;
      }
      EXPECT_EQ(now[k].stencil.present, old[k].stencil.present);
      if (old[k].stencil.present) {
        // Painted (0) under the area, so the stencil's shape is gone there.
        ExpectFilled(old[k].stencil, now[k].stencil, old[k].matrix, areas, 0, "stencil mask");
        ++maskedChecked;
      }
      // The opacity a JPEG 2000 image carried in its data is now a soft mask of its own.
      if (i == 7) {
        ASSERT_TRUE(now[k].soft.present);
        int covered = 0;
        for (int y = 0; y < now[k].soft.attrs.height; ++y)
          for (int x = 0; x < now[k].soft.attrs.width; ++x)
            covered += SampleAt(now[k].soft, x, y, 0) == 255 ? 1 : 0;
        EXPECT_GT(covered, 0);
        ++maskedChecked;
      }
    }
  }
  EXPECT_EQ(maskedChecked, 3);

  // The page without a mark still draws the very XObject it drew; the marked page draws a
  // new one.
  const std::vector<Shot> shared = ShootPage(after, kSharedUnmarkedPage);
  const std::vector<Shot> marked = ShootPage(after, kSharedUnmarkedPage - 1);
  ASSERT_EQ(shared.size(), 1u);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_FALSE(CosObjEqual(shared[0].object, marked[0].object));
  // The replacement carries no other version of the old picture.
  const std::vector<Shot> keys = ShootPage(after, kKeysPage);
  ASSERT_EQ(keys.size(), 1u);
  ASSERT_TRUE(keys[0].isXObject);
  for (const char* key : {"Metadata", "Alternates", "OPI"})
    EXPECT_FALSE(CosDictKnown(keys[0].object, ASAtomFromString(key))) << key;
  EXPECT_TRUE(CosDictKnown(keys[0].object, ASAtomFromString("Mask")));
}

TEST_F(ImageRedactionTest, PagesRenderFilledUnderTheAreasAndAlikeElsewhere) {
  TempFolder folder;
  const std::string out = folder / "redacted.pdf";
  const Redacted run = RedactAllAndSave(kImages, out, 255);
  const std::vector<Raster> old = Render(kImages, folder, "old"), now = Render(out, folder, "new");
  ASSERT_EQ(old.size(), now.size());
  ASSERT_EQ(old.size(), run.areas.size());
  for (size_t i = 0; i < old.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    ASSERT_EQ(old[i].rgb.size(), now[i].rgb.size());
    const int w = old[i].width, h = old[i].height;
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Pixel centres in page space (72 dpi: one pixel a point; rows from the top). A
        // covered image pixel reaches past the area by up to its own size (10 points for
        // the coarsest soft mask here).
        const double px = x + 0.5, py = h - y - 0.5;
        constexpr double kReach = 11;
        bool near = false;
        for (const CRedactingArea& a : run.areas[i])
          near = near || (px > D(a.Rect.left) - kReach && px < D(a.Rect.right) + kReach &&
                          py > D(a.Rect.bottom) - kReach && py < D(a.Rect.top) + kReach);
        const size_t at = (static_cast<size_t>(y) * w + x) * 3;
        int diff = 0;
        for (int c = 0; c < 3; ++c)
          diff = std::max(diff, std::abs(old[i].rgb[at + c] - now[i].rgb[at + c]));
        // A JPEG decoded by poppler and by the host may differ by a few levels.
        if (!near && diff > 6) ++changedOutside;
        if (near && diff > 6) ++changedInside;
      }
    // The JPEG 2000 pages (7 and 8) are drawn from the renderer's own decoding before and
    // from the host's after, which differ in colour handling; their samples are compared
    // exactly above.
    if (i != 6 && i != 7) {
      EXPECT_EQ(changedOutside, 0);
    }
    EXPECT_EQ(changedInside > 0, !run.areas[i].empty());
  }
  // The upright images lie wholly under their marks' areas: the picture is one colour there.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15}) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Raster& r = now[static_cast<size_t>(i)];
    ASSERT_EQ(run.areas[static_cast<size_t>(i)].size(), 1u);
    const ASFixedRect& a = run.areas[static_cast<size_t>(i)][0].Rect;
    std::vector<int> seen;
    for (int y = r.height - static_cast<int>(D(a.top)) + 2; y < r.height - D(a.bottom) - 2; ++y)
      for (int x = static_cast<int>(D(a.left)) + 2; x < D(a.right) - 2; ++x) {
        const size_t at = (static_cast<size_t>(y) * r.width + x) * 3;
        seen.push_back(r.rgb[at] << 16 | r.rgb[at + 1] << 8 | r.rgb[at + 2]);
      }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[0]), static_cast<long>(seen.size()));
  }
}

// Images whose numbers don't add up (data/hostile-images.pdf, one under a mark on each
// page: a fax row of more bits than an int counts, JPEG samples of another colour space or
// a depth no image has, a soft mask of an impossible depth, fax images of 128 GB and of a
// negative height) fail their page alone: the page is refused with the image named as what
// could not be redacted and why, its mark stays, nothing is counted, and the process goes on to
// redact the sound image of the last page.
TEST_F(ImageRedactionTest, ImagesWhoseNumbersDoNotAddUpFailTheirPageAlone) {
  CRedactingSettings settings;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(QS_ENGINE_TEST_DATA "/hostile-images.pdf")));
  ASSERT_EQ(doc.GetPageCount(), 7);
  for (int i = 0; i < doc.GetPageCount(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const bool sound = i == 6;
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, i));
    std::vector<CRedactingArea> areas;
    ASSERT_EQ(CollectPageRedactingAreas(settings, page, i + 1, areas), 1);
    EXPECT_EQ(RedactPage(settings, page, areas), sound);
    EXPECT_EQ(areas[0].FailCount, sound ? 0u : 1u);
    EXPECT_EQ(areas[0].UseCount, sound ? 1u : 0u);
    const CStringArray& failures = settings.Log.GetFailures();
    // Each says why: the numbers that do not add up, or the size past the host's limits.
    const char* const why[] = {"the image is too wide (175000000 samples",
                               "do not fit its size of 16 x 16 pixels of 1 component of 8 bits",
                               "of 1 component of 24 bits",
                               "the samples of a mask (256 bytes) do not fit",
                               "the image is too wide (1048576 samples",
                               "cannot be decoded",
                               ""};
    const std::string lead = "Page " + std::to_string(i + 1) +
                             ": An image under a redacting area could not be redacted (";
    const std::string end = "); its mark stays.";
    const auto named = std::count_if(failures.begin(), failures.end(), [&](const CString& f) {
      return f.size() > lead.size() + end.size() && f.rfind(lead, 0) == 0 &&
             f.compare(f.size() - end.size(), end.size(), end) == 0 &&
             f.find(why[i]) != CString::npos;
    });
    EXPECT_EQ(named, sound ? 0 : 1) << (failures.empty() ? "" : failures.back());
  }
  EXPECT_EQ(settings.Log.GetFailures().size(), 6u);
  EXPECT_EQ(settings.Log.ImagesRedacted, 1);
}

// The pixel rule on an 8-bit grey 4 × 4 image drawn over (0,0)-(40,40), each pixel 10
// points square, and a 1-bit image of 10 × 2 drawn over (0,0)-(100,20).
TEST(ImageRedactionPixels, EveryPixelWhoseSquareMeetsTheAreaAndNoOther) {
  struct Case {
    const char* name;
    int width, height, bpc;
    ASFixedMatrix matrix;
    ASFixedRect area;
    std::vector<std::string> expected;  // rows, '#' filled
  } cases[] = {
      {"a sliver of a pixel fills it",
       4,
       4,
       8,
       {Fixed(40), 0, 0, Fixed(40), 0, 0},
       R(19.5, 25, 20.5, 29),
       {"....", ".##.", "....", "...."}},
      {"an area on pixel edges fills no neighbour",
       4,
       4,
       8,
       {Fixed(40), 0, 0, Fixed(40), 0, 0},
       R(10, 10, 30, 30),
       {"....", ".##.", ".##.", "...."}},
      {"sharing only an edge fills nothing",
       4,
       4,
       8,
       {Fixed(40), 0, 0, Fixed(40), 0, 0},
       R(40, 0, 50, 40),
       {"....", "....", "....", "...."}},
      {"drawn upside down",
       4,
       4,
       8,
       {Fixed(40), 0, 0, Fixed(-40), 0, Fixed(40)},
       R(0, 31, 5, 40),
       {"....", "....", "....", "#..."}},
      {"one bit: only the covered bits",
       10,
       2,
       1,
       {Fixed(100), 0, 0, Fixed(20), 0, 0},
       R(35, 0, 45, 9),
       {"..........", "...##....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PDEImageAttrs attrs{};
    attrs.width = c.width;
    attrs.height = c.height;
    attrs.bitsPerComponent = c.bpc;
    attrs.components = 1;
    const ASInt32 rowBytes = (c.width * c.bpc + 7) / 8;
    std::vector<ASUns8> buffer(static_cast<size_t>(rowBytes * c.height), 0x00);
    ASInt32 filled = -1;
    ASSERT_TRUE(FillImageArea(attrs, buffer.data(), static_cast<ASInt32>(buffer.size()), rowBytes,
                              c.bpc, c.area, c.matrix, 0xFF, &filled));
    std::vector<std::string> got;
    int count = 0;
    for (int y = 0; y < c.height; ++y) {
      std::string row;
      for (int x = 0; x < c.width; ++x) {
        const size_t bit = static_cast<size_t>(rowBytes) * 8 * y + static_cast<size_t>(x) * c.bpc;
        const bool set = ((buffer[bit / 8] >> (7 - bit % 8)) & 1) != 0;
        row += set ? '#' : '.';
        count += set ? 1 : 0;
      }
      got.push_back(row);
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(filled, count);
  }
  // Invalid arguments: nothing is written.
  PDEImageAttrs attrs{};
  attrs.width = attrs.height = 2;
  attrs.bitsPerComponent = 8;
  attrs.components = 1;
  std::vector<ASUns8> buffer(4, 7);
  const ASFixedMatrix m{Fixed(10), 0, 0, Fixed(10), 0, 0};
  EXPECT_FALSE(FillImageArea(attrs, nullptr, 4, 2, 8, R(0, 0, 10, 10), m, 0));
  EXPECT_FALSE(FillImageArea(attrs, buffer.data(), 3, 2, 8, R(0, 0, 10, 10), m, 0));
  EXPECT_FALSE(FillImageArea(attrs, buffer.data(), 4, 2, 8, R(0, 0, 10, 10), ASFixedMatrix{}, 0));
  EXPECT_EQ(buffer, std::vector<ASUns8>(4, 7));
  // A depth no sample has, or pixels that are not whole components (rows of 6 bytes, room
  // for all of them): nothing is written, where filling whole components of up to 16 bits
  // would leave the rest of each pixel as it was.
  for (const auto& [bpc, bitsPerPixel] : {std::pair{24, 24}, {3, 24}, {8, 20}, {16, 8}}) {
    SCOPED_TRACE(std::to_string(bpc) + " bits a component, " + std::to_string(bitsPerPixel) +
                 " a pixel");
    PDEImageAttrs odd = attrs;
    odd.bitsPerComponent = bpc;
    std::vector<ASUns8> rows(12, 7);
    EXPECT_FALSE(FillImageArea(odd, rows.data(), 12, 6, bitsPerPixel, R(0, 0, 20, 20), m, 0));
    EXPECT_EQ(rows, std::vector<ASUns8>(12, 7));
  }
}

}  // namespace image_redaction_test
