#include "MarkSelection.h"
#include "MarkText.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <host/HostError.h>
#include <platform/Unicode.h>

#include "runtime/HostImpl.h"

namespace qs::view {
namespace impl = qs::host::impl;

namespace {

PDPage ShownPage(AVPageView view, ASInt32 page) {
  if (view == nullptr || page < 0 || impl::AVPageViewGetPageNum(view) != page) return nullptr;
  return impl::AVPageViewGetPage(view);
}

// The colour of the outline and handles: GNOME's accent blue.
constexpr std::uint32_t kSelectionColour = 0xff3584e4;
constexpr int kHandle = 7;

// A text string of the file as UTF-8: UTF-16BE after its byte-order mark, UTF-8 after its
// own, otherwise PDFDocEncoding (whose printable ASCII is ASCII; the rest shows as U+FFFD).
std::string ContentsText(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xfe &&
      static_cast<unsigned char>(bytes[1]) == 0xff) {
    std::u16string wide;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      wide += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                    static_cast<unsigned char>(bytes[i + 1]));
    return qs::platform::Utf16ToUtf8(wide);
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xef\xbb\xbf") == 0) return bytes.substr(3);
  std::string out;
  for (const char c : bytes)
    out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string("\xef\xbf\xbd");
  return out;
}

// The mark's contents (its code, or codes joined with commas) as UTF-8.
std::string ContentsOf(PDAnnot annot) {
  const ASInt32 length = std::max<ASInt32>(0, impl::PDTextAnnotGetContents(annot, nullptr, 0));
  std::vector<char> contents(static_cast<std::size_t>(length) + 1);
  impl::PDTextAnnotGetContents(annot, contents.data(), static_cast<ASInt32>(contents.size()));
  return ContentsText(std::string(contents.data(), static_cast<std::size_t>(length)));
}

// The topmost mark under the device point of the page shown (pop-ups and hidden ones left
// out): the last drawn is on top.
bool TopmostAt(AVPageView view, int x, int y, PDAnnot& found) {
  PDPage page = ShownPage(view, impl::AVPageViewGetPageNum(view));
  if (page == nullptr) return false;
  for (ASInt32 i = impl::PDPageGetNumAnnots(page) - 1; i >= 0; --i) {
    const PDAnnot annot = impl::PDPageGetAnnot(page, i);
    const std::string subtype = impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot));
    if (subtype == "Popup" || (impl::PDAnnotGetFlags(annot) & (pdAnnotHidden | pdAnnotNoView)) != 0)
      continue;
    ASFixedRect rect{};
    impl::PDAnnotGetRect(annot, &rect);
    AVDevRect device{};
    impl::AVPageViewRectToDevice(view, &rect, &device);
    if (x >= device.left && x <= device.right && y >= device.top && y <= device.bottom) {
      found = annot;
      return true;
    }
  }
  return false;
}

// Where the handles are drawn: the columns of the left side, the middle and the right side
// (just outside the mark), and the rows of its top, middle and bottom.
struct HandleLines {
  int xs[3];
  int ys[3];
};
HandleLines HandlesOf(const AVDevRect& r) {
  return {{r.left - 1, (r.left + r.right) / 2, r.right + 1},
          {r.top - 1, (r.top + r.bottom) / 2, r.bottom + 1}};
}

// The device rectangle `r` with the given sides moved by (dx, dy), each stopping short of the
// side facing it.
AVDevRect Sized(const AVDevRect& r, int sides, int dx, int dy) {
  constexpr int kMinimum = MarkSelection::kMinimumSize;
  AVDevRect sized = r;
  if ((sides & MarkSelection::kLeft) != 0) sized.left = std::min(r.left + dx, r.right - kMinimum);
  if ((sides & MarkSelection::kRight) != 0) sized.right = std::max(r.right + dx, r.left + kMinimum);
  if ((sides & MarkSelection::kTop) != 0) sized.top = std::min(r.top + dy, r.bottom - kMinimum);
  if ((sides & MarkSelection::kBottom) != 0)
    sized.bottom = std::max(r.bottom + dy, r.top + kMinimum);
  return sized;
}

// Fills a rectangle of the page's pixels with the selection's colour.
void Fill(unsigned char* pixels, int width, int height, int stride, int left, int top, int right,
          int bottom) {
  for (int y = std::max(0, top); y < std::min(height, bottom); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = std::max(0, left); x < std::min(width, right); ++x) row[x] = kSelectionColour;
  }
}

ASFixedRect Normal(const ASFixedRect& r) {
  return {std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right),
          std::min(r.top, r.bottom)};
}

// Maps each (x, y) pair of a flat array of numbers from the rectangle `from` to `to`,
// stretching along with it.
void MapPairs(CosObj array, const ASFixedRect& from, const ASFixedRect& to) {
  const double fromWidth = impl::ASFixedToFloat(from.right) - impl::ASFixedToFloat(from.left);
  const double fromHeight = impl::ASFixedToFloat(from.top) - impl::ASFixedToFloat(from.bottom);
  const double sx =
      fromWidth > 0 ? (impl::ASFixedToFloat(to.right) - impl::ASFixedToFloat(to.left)) / fromWidth
                    : 1;
  const double sy =
      fromHeight > 0 ? (impl::ASFixedToFloat(to.top) - impl::ASFixedToFloat(to.bottom)) / fromHeight
                     : 1;
  const CosDoc doc = impl::CosObjGetDoc(array);
  const ASTArraySize count = impl::CosArrayLength(array);
  for (ASTArraySize i = 0; i + 1 < count; i += 2) {
    const CosObj x = impl::CosArrayGet(array, i);
    const CosObj y = impl::CosArrayGet(array, i + 1);
    const auto number = [](CosObj n) {
      const CosType type = impl::CosObjGetType(n);
      return type == CosInteger || type == CosReal;
    };
    if (!number(x) || !number(y)) continue;
    const double u =
        impl::ASFixedToFloat(to.left) +
        (impl::ASFixedToFloat(impl::CosFixedValue(x)) - impl::ASFixedToFloat(from.left)) * sx;
    const double v =
        impl::ASFixedToFloat(to.bottom) +
        (impl::ASFixedToFloat(impl::CosFixedValue(y)) - impl::ASFixedToFloat(from.bottom)) * sy;
    impl::CosArrayPut(array, i, impl::CosNewFixed(doc, false, impl::ASFloatToFixed(u)));
    impl::CosArrayPut(array, i + 1, impl::CosNewFixed(doc, false, impl::ASFloatToFixed(v)));
  }
}

// The page's words whose middles lie in one of the areas, in reading order, joined by
// blanks.
std::string WordsIn(PDDoc doc, ASInt32 pageNum, const std::vector<ASFixedRect>& areas) {
  PDWordFinder finder = impl::PDDocCreateWordFinderUCS(doc, pdWordFinderLatestAlgVersion,
                                                       pdWordFinderXYSort, nullptr);
  struct Destroy {
    PDWordFinder finder;
    ~Destroy() { impl::PDWordFinderDestroy(finder); }
  } destroy{finder};
  PDWord* words = nullptr;
  const ASInt32 count = impl::PDWordFinderAcquireWordList(finder, pageNum, &words);
  struct Release {
    PDWordFinder finder;
    ASInt32 page;
    ~Release() { impl::PDWordFinderReleaseWordList(finder, page); }
  } release{finder, pageNum};
  return WordsUnder(words, count, areas);
}

}  // namespace

// "Page 2, Square, (b)(6) ...": the mark's page, kind and code (its contents), on one line.
static std::string Description(ASInt32 pageNum, PDAnnot annot);

ASInt32 MarkSelection::IndexOn(PDPage page) const {
  const ASInt32 count = impl::PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i)
    if (impl::PDAnnotEqual(impl::PDPageGetAnnot(page, i), annot_)) return i;
  return -1;
}

bool MarkSelection::SelectAt(AVPageView view, int x, int y) {
  Clear();
  PDAnnot annot{};
  if (!TopmostAt(view, x, y, annot)) return false;
  page_ = impl::AVPageViewGetPageNum(view);
  annot_ = annot;
  return true;
}

bool MarkSelection::DeviceRect(AVPageView view, AVDevRect& rect) const {
  PDPage page = ShownPage(view, page_);
  if (page == nullptr || IndexOn(page) < 0) return false;
  ASFixedRect box{};
  impl::PDAnnotGetRect(annot_, &box);
  impl::AVPageViewRectToDevice(view, &box, &rect);
  return true;
}

bool MarkSelection::Contains(AVPageView view, int x, int y) const {
  AVDevRect rect{};
  return DeviceRect(view, rect) && x >= rect.left && x <= rect.right && y >= rect.top &&
         y <= rect.bottom;
}

void MarkSelection::Delete(AVPageView view) {
  PDPage page = ShownPage(view, page_);
  const ASInt32 index = page != nullptr ? IndexOn(page) : -1;
  Clear();
  if (index < 0) return;
  impl::PDPageRemoveAnnot(page, index);
  impl::AVPageViewInvalidateRect(view, nullptr);
}

void MarkSelection::MoveBy(AVPageView view, int dx, int dy) {
  AVDevRect rect{};
  if (!DeviceRect(view, rect)) return;
  const AVDevRect moved{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  // The page rectangle moves by the page distance of the drag, its size kept.
  ASFixedRect before{};
  ASFixedRect after{};
  impl::AVPageViewDeviceRectToPage(view, &rect, &before);
  impl::AVPageViewDeviceRectToPage(view, &moved, &after);
  ASFixedRect box{};
  impl::PDAnnotGetRect(annot_, &box);
  const ASFixed h = after.left - before.left;
  const ASFixed v = after.top - before.top;
  const ASFixedRect shifted{box.left + h, box.top + v, box.right + h, box.bottom + v};
  Reshape(box, shifted);
  impl::AVPageViewInvalidateRect(view, nullptr);
}

int MarkSelection::HandleAt(AVPageView view, int x, int y) const {
  AVDevRect r{};
  if (!DeviceRect(view, r)) return 0;
  const HandleLines lines = HandlesOf(r);
  const int sidesX[] = {kLeft, 0, kRight};
  const int sidesY[] = {kTop, 0, kBottom};
  // Corners first: on a small mark they overlap the handles of the sides.
  int found = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int sides = sidesX[i] | sidesY[j];
      if (sides == 0 || std::abs(x - lines.xs[i]) > kHandle / 2 ||
          std::abs(y - lines.ys[j]) > kHandle / 2)
        continue;
      if (found == 0 || (sidesX[i] != 0 && sidesY[j] != 0)) found = sides;
    }
  }
  return found;
}

const char* MarkSelection::HandleCursor(int sides) {
  switch (sides) {
    case kLeft | kTop:
    case kRight | kBottom:
      return "nwse-resize";
    case kRight | kTop:
    case kLeft | kBottom:
      return "nesw-resize";
    case kTop:
    case kBottom:
      return "ns-resize";
    case kLeft:
    case kRight:
      return "ew-resize";
    default:
      return "default";
  }
}

void MarkSelection::ResizeBy(AVPageView view, int sides, int dx, int dy) {
  AVDevRect rect{};
  if (sides == 0 || !DeviceRect(view, rect)) return;
  const AVDevRect sized = Sized(rect, sides, dx, dy);
  // Each side of the page rectangle moves by the page distance its device side moved, so the
  // sides not dragged stay exactly where they were.
  ASFixedRect before{};
  ASFixedRect after{};
  impl::AVPageViewDeviceRectToPage(view, &rect, &before);
  impl::AVPageViewDeviceRectToPage(view, &sized, &after);
  before = Normal(before);
  after = Normal(after);
  ASFixedRect box{};
  impl::PDAnnotGetRect(annot_, &box);
  box = Normal(box);
  const ASFixedRect resized{
      box.left + (after.left - before.left), box.top + (after.top - before.top),
      box.right + (after.right - before.right), box.bottom + (after.bottom - before.bottom)};
  Reshape(box, resized);
  impl::AVPageViewInvalidateRect(view, nullptr);
}

bool MarkSelection::DragPreview(AVPageView view, int x, int y, int endX, int endY,
                                AVDevRect& rect) const {
  AVDevRect mark{};
  if (!DeviceRect(view, mark)) return false;
  if (const int sides = HandleAt(view, x, y); sides != 0) {
    rect = Sized(mark, sides, endX - x, endY - y);
    return true;
  }
  if (x < mark.left || x > mark.right || y < mark.top || y > mark.bottom) return false;
  rect = {mark.left + endX - x, mark.top + endY - y, mark.right + endX - x, mark.bottom + endY - y};
  return true;
}

void MarkSelection::Reshape(const ASFixedRect& before, const ASFixedRect& after) const {
  // Redacting reads a mark's QuadPoints before its rectangle: they go along, as do the
  // points other kinds are drawn from.
  const CosObj dict = impl::PDAnnotGetCosObj(annot_);
  for (const char* key : {"QuadPoints", "Vertices", "L"}) {
    const CosObj points = impl::CosDictGet(dict, impl::ASAtomFromString(key));
    if (impl::CosObjGetType(points) == CosArray) MapPairs(points, before, after);
  }
  const CosObj ink = impl::CosDictGet(dict, impl::ASAtomFromString("InkList"));
  if (impl::CosObjGetType(ink) == CosArray) {
    for (ASTArraySize i = 0; i < impl::CosArrayLength(ink); ++i) {
      const CosObj stroke = impl::CosArrayGet(ink, i);
      if (impl::CosObjGetType(stroke) == CosArray) MapPairs(stroke, before, after);
    }
  }
  // Last, so that the host draws the mark again from its new points.
  impl::PDAnnotSetRect(annot_, &after);
}

std::string MarkSelection::TipAt(AVPageView view, int x, int y) const {
  PDAnnot annot{};
  if (!TopmostAt(view, x, y, annot)) return {};
  const std::string code = ContentsOf(annot);
  std::string tip = code.empty() ? "No exemption code" : "Code: " + code;
  const CosObj overlay =
      impl::CosDictGet(impl::PDAnnotGetCosObj(annot), impl::ASAtomFromString("OverlayText"));
  if (impl::CosObjGetType(overlay) == CosString) {
    ASTArraySize length = 0;
    const char* bytes = impl::CosStringValue(overlay, &length);
    if (length > 0) tip += "\nOverlay text: " + ContentsText(std::string(bytes, length));
  }
  // GTK asks again at each move of the pointer: the words are found once for a place.
  const PDDoc doc = impl::AVDocGetPDDoc(impl::AVPageViewGetAVDoc(view));
  const ASInt32 pageNum = impl::AVPageViewGetPageNum(view);
  std::vector<ASFixedRect> areas = MarkAreas(annot);
  const auto same = [](const ASFixedRect& a, const ASFixedRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  if (found_.doc != doc || found_.page != pageNum ||
      !std::equal(areas.begin(), areas.end(), found_.areas.begin(), found_.areas.end(), same)) {
    // A page whose text cannot be read shows the code alone (asked again at each move, an
    // error would repeat itself in the status line).
    try {
      found_.text = WordsIn(doc, pageNum, areas);
    } catch (const HostError& e) {
      if (IsOutOfMemoryOrCancel(e.Code())) throw;
      found_.text.clear();
    }
    found_.doc = doc;
    found_.page = pageNum;
    found_.areas = std::move(areas);
  }
  std::string text = found_.text;
  // A long text is cut at a character's start, with an ellipsis.
  constexpr std::size_t kLongest = 200;
  if (text.size() > kLongest) {
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    text = text.substr(0, cut) + "\xe2\x80\xa6";
  }
  if (!text.empty()) tip += "\nText: " + text;
  return tip;
}

// The kinds of annotation a redaction can take as its areas: the marks. Links, notes, form
// fields and the other annotations of a document are not marks.
static bool IsRedactingKind(const std::string& subtype) {
  return subtype == "Highlight" || subtype == "StrikeOut" || subtype == "Underline" ||
         subtype == "Square";
}

std::vector<MarkSelection::Listed> MarkSelection::ListAll(PDDoc doc) {
  std::vector<Listed> marks;
  const ASInt32 count = impl::PDDocGetNumPages(doc);
  for (ASInt32 p = 0; p < count; ++p) {
    PDPage page = impl::PDDocAcquirePage(doc, p);
    struct Release {
      PDPage page;
      ~Release() { impl::PDPageRelease(page); }
    } release{page};
    for (ASInt32 i = 0; i < impl::PDPageGetNumAnnots(page); ++i) {
      const PDAnnot annot = impl::PDPageGetAnnot(page, i);
      if (!IsRedactingKind(impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot)))) continue;
      marks.push_back({p, annot, Description(p, annot)});
    }
  }
  return marks;
}

bool MarkSelection::Is(const Listed& listed) const {
  return page_ >= 0 && listed.page == page_ && impl::PDAnnotEqual(listed.annot, annot_);
}

std::string MarkSelection::Describe(AVPageView view) const {
  PDPage page = ShownPage(view, page_);
  if (page == nullptr || IndexOn(page) < 0) return {};
  return Description(page_, annot_);
}

static std::string Description(ASInt32 pageNum, PDAnnot annot) {
  std::string text = "Page " + std::to_string(pageNum + 1) + ", " +
                     impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot));
  const std::string code = ContentsOf(annot);
  if (!code.empty()) text += ", " + code;
  // One line: a code and its description may stand on lines of their own.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void MarkSelection::DrawOutline(const AVDevRect& r, unsigned char* pixels, int width, int height,
                                int stride) {
  // Just outside the rectangle, two pixels wide.
  Fill(pixels, width, height, stride, r.left - 2, r.top - 2, r.right + 2, r.top);
  Fill(pixels, width, height, stride, r.left - 2, r.bottom, r.right + 2, r.bottom + 2);
  Fill(pixels, width, height, stride, r.left - 2, r.top, r.left, r.bottom);
  Fill(pixels, width, height, stride, r.right, r.top, r.right + 2, r.bottom);
}

void MarkSelection::DrawHandles(AVPageView view, unsigned char* pixels, int width, int height,
                                int stride) const {
  AVDevRect r{};
  if (!DeviceRect(view, r)) return;
  // The outline, then a handle at each corner and each side's middle.
  DrawOutline(r, pixels, width, height, stride);
  const HandleLines lines = HandlesOf(r);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == 1 && j == 1) continue;
      Fill(pixels, width, height, stride, lines.xs[i] - kHandle / 2, lines.ys[j] - kHandle / 2,
           lines.xs[i] + kHandle / 2 + 1, lines.ys[j] + kHandle / 2 + 1);
    }
  }
}

}  // namespace qs::view
