#include "MarkSelection.h"

#include <algorithm>
#include <vector>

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
  const ASInt32 pageNum = impl::AVPageViewGetPageNum(view);
  PDPage page = ShownPage(view, pageNum);
  if (page == nullptr) return false;
  // The last drawn is on top.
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
      page_ = pageNum;
      annot_ = annot;
      return true;
    }
  }
  return false;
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
  impl::PDAnnotSetRect(annot_, &shifted);
  impl::AVPageViewInvalidateRect(view, nullptr);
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
      if (std::string(impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot))) == "Popup") continue;
      marks.push_back({p, annot, Description(p, annot)});
    }
  }
  return marks;
}

std::string MarkSelection::Describe(AVPageView view) const {
  PDPage page = ShownPage(view, page_);
  if (page == nullptr || IndexOn(page) < 0) return {};
  return Description(page_, annot_);
}

static std::string Description(ASInt32 pageNum, PDAnnot annot) {
  std::string text = "Page " + std::to_string(pageNum + 1) + ", " +
                     impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot));
  const ASInt32 length = std::max<ASInt32>(0, impl::PDTextAnnotGetContents(annot, nullptr, 0));
  std::vector<char> contents(static_cast<std::size_t>(length) + 1);
  impl::PDTextAnnotGetContents(annot, contents.data(), static_cast<ASInt32>(contents.size()));
  const std::string code =
      ContentsText(std::string(contents.data(), static_cast<std::size_t>(length)));
  if (!code.empty()) text += ", " + code;
  // One line: a code and its description may stand on lines of their own.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

void MarkSelection::DrawHandles(AVPageView view, unsigned char* pixels, int width, int height,
                                int stride) const {
  AVDevRect r{};
  if (!DeviceRect(view, r)) return;
  const auto fill = [&](int left, int top, int right, int bottom) {
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y) {
      auto* row =
          reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = std::max(0, left); x < std::min(width, right); ++x) row[x] = kSelectionColour;
    }
  };
  // The outline just outside the mark, then a handle at each corner and each side's middle.
  fill(r.left - 2, r.top - 2, r.right + 2, r.top);
  fill(r.left - 2, r.bottom, r.right + 2, r.bottom + 2);
  fill(r.left - 2, r.top, r.left, r.bottom);
  fill(r.right, r.top, r.right + 2, r.bottom);
  const int xs[] = {r.left - 1, (r.left + r.right) / 2, r.right + 1};
  const int ys[] = {r.top - 1, (r.top + r.bottom) / 2, r.bottom + 1};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i == 1 && j == 1) continue;
      fill(xs[i] - kHandle / 2, ys[j] - kHandle / 2, xs[i] + kHandle / 2 + 1,
           ys[j] + kHandle / 2 + 1);
    }
  }
}

}  // namespace qs::view
