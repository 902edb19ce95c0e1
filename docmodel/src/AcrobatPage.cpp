// The page object: ownership of the host page, its getters and setters, and the mapping
// between user space and view coordinates.
#include <docmodel/AcrobatPage.h>

#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// Fixed additions and subtractions wrap as 32-bit integers.
ASFixed Add(ASFixed a, ASFixed b) {
  // Worked out in unsigned arithmetic, because overflow of signed integers is undefined in C++.
  return static_cast<ASFixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
ASFixed Sub(ASFixed a, ASFixed b) {
  return static_cast<ASFixed>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

CAcrobatPage::CAcrobatPage()
    : HostPage(nullptr),
      Content(nullptr),
      ContentAcquired(false),
      Borrowed(false),
      ContentChanged(false),
      LastCreatedAnnot{0, 0},
      AreaFilter{0, 0, 0, 0},
      AreaFilterOn(false) {}

CAcrobatPage::~CAcrobatPage() { Close(); }

// Takes over the page: Close releases it later. The page held before is closed first, with its
// changed content written back.
void CAcrobatPage::AttachPage(PDPage page) {
  Close();
  HostPage = page;
}

void CAcrobatPage::AttachPageUnowned(PDPage page) {
  Close();
  HostPage = page;
  // Set after Close, which clears it. Close still returns acquired content of a borrowed page, but
  // not the page itself.
  Borrowed = true;
}

// Lets go of the page without any host call: changed content is not written, and neither content
// nor page is released. Whoever calls this takes over both duties.
void CAcrobatPage::Detach() {
  HostPage = nullptr;
  ContentAcquired = false;
  Borrowed = false;
  ContentChanged = false;
}

// Stops every HostError, so the destructor can call it. Content goes back before the page, because
// releasing it still needs the page.
void CAcrobatPage::Close() {
  if (HostPage != nullptr) {
    try {
      if (ContentAcquired) ReleaseContent();
    } catch (const HostError&) {
      // Writing the content failed: the content and the page still go back.
      if (ContentAcquired) {
        // The flag is still set only if writing the content threw. ReleaseContent clears it before
        // its own release call, so content is not released twice.
        ContentAcquired = false;
        try {
          PDPageReleasePDEContent(HostPage, gExtensionID);
        } catch (const HostError&) {
        }
      }
    }
    try {
      if (!Borrowed) PDPageRelease(HostPage);
    } catch (const HostError&) {
    }
  }
  HostPage = nullptr;
  ContentAcquired = false;
  Borrowed = false;
  ContentChanged = false;
}

// Repeated calls acquire the content once, so a single ReleaseContent balances them. The flag is
// set after the host call, so a failed acquire leaves nothing to release.
bool CAcrobatPage::AcquireContent() {
  if (HostPage == nullptr) return false;
  if (ContentAcquired) return true;
  Content = PDPageAcquirePDEContent(HostPage, gExtensionID);
  ContentAcquired = true;
  return true;
}

bool CAcrobatPage::ReleaseContent() {
  if (HostPage == nullptr || !ContentAcquired) return false;
  // Edits reach the page only if the code that made them set ContentChanged; otherwise the content
  // is released without being written.
  if (ContentChanged) {
    PDPageSetPDEContent(HostPage, gExtensionID);
    PDPageNotifyContentsDidChange(HostPage);
  }
  // Released before the host call, so that a host error cannot release it twice.
  ContentAcquired = false;
  ContentChanged = false;
  PDPageReleasePDEContent(HostPage, gExtensionID);
  return true;
}

// Writes the content whether or not ContentChanged is set, acquiring it first if need be.
// Afterwards it is no longer held, so Content must not be used until AcquireContent has run again.
bool CAcrobatPage::CommitContent() {
  if (!AcquireContent()) return false;
  PDPageSetPDEContent(HostPage, gExtensionID);
  PDPageNotifyContentsDidChange(HostPage);
  ContentChanged = false;  // written: the release has nothing more to write
  ReleaseContent();
  return true;
}

bool CAcrobatPage::GetCropBox(ASFixedRect& box) const {
  if (HostPage == nullptr) return false;
  PDPageGetCropBox(HostPage, &box);
  return true;
}

bool CAcrobatPage::GetMediaBox(ASFixedRect& box) const {
  if (HostPage == nullptr) return false;
  PDPageGetMediaBox(HostPage, &box);
  return true;
}

// There is no test for a missing page here. The coordinate mappings call GetCropBox first and
// leave if it fails, so they get here only with a page.
ASInt16 CAcrobatPage::GetRotation() const {
  return static_cast<ASInt16>(PDPageGetRotate(HostPage));
}

void CAcrobatPage::SetRotation(ASInt32 degrees) const { PDPageSetRotate(HostPage, degrees); }

int CAcrobatPage::GetPageNumber() const {
  // -1 cannot be mistaken for a page, since the host numbers pages from 0.
  return HostPage != nullptr ? PDPageGetNumber(HostPage) : -1;
}

PDDoc CAcrobatPage::GetDocument() const {
  return HostPage != nullptr ? PDPageGetDoc(HostPage) : nullptr;
}

CosDoc CAcrobatPage::GetCosDoc() const {
  return HostPage != nullptr ? CosObjGetDoc(PDPageGetCosObj(HostPage)) : nullptr;
}

int CAcrobatPage::GetAnnotCount() const {
  // With -1, loops over the annotations run zero times in either direction, so they need no test
  // of their own.
  return HostPage != nullptr ? PDPageGetNumAnnots(HostPage) : -1;
}

PDAnnot CAcrobatPage::GetAnnot(int index) const { return PDPageGetAnnot(HostPage, index); }

bool CAcrobatPage::AddAnnot(PDAnnot annot) const {
  if (HostPage == nullptr) return false;
  // Added at the end, so the indexes of the existing annotations stay valid.
  PDPageAddAnnot(HostPage, PDAnnotAddLast, annot);
  return true;
}

bool CAcrobatPage::RemoveAnnot(int index) const {
  if (HostPage == nullptr) return false;
  // Later annotations move down by one index, which is why loops that remove go from the last to
  // the first.
  PDPageRemoveAnnot(HostPage, index);
  return true;
}

// True means that the annotation names a popup; popupIndex is then whatever index the host finds
// for it on this page. On false it is -1.
bool CAcrobatPage::GetPopupAnnotIndex(int index, int& popupIndex) const {
  popupIndex = -1;
  if (HostPage == nullptr) return false;
  PDAnnot annot = PDPageGetAnnot(HostPage, index);
  if (!PDAnnotIsValid(annot)) return false;
  CosObj dict = PDAnnotGetCosObj(annot);
  const ASAtom popupKey = ASAtomFromString("Popup");
  if (!CosDictKnown(dict, popupKey)) return false;
  PDAnnot popup = PDAnnotFromCosObj(CosDictGet(dict, popupKey));
  popupIndex = PDPageGetAnnotIndex(HostPage, popup);
  return true;
}

// View coordinates start at the top left of the crop box as displayed and grow downwards. With a
// crop box of 612 by 792 at the origin and no rotation, left 100, top 700, right 200, bottom 650
// becomes left 100, top 92, right 200, bottom 142.
bool CAcrobatPage::UserRectToViewRect(const ASFixedRect& u, ASFixedRect& view) const {
  ASFixedRect crop{};
  if (!GetCropBox(crop)) return false;
  const ASFixed L = crop.left, T = crop.top, R = crop.right, B = crop.bottom;
  ASFixedRect v{};
  switch (GetRotation()) {
    case 90:
      // The bottom left corner of the crop box becomes the view origin and the axes trade places:
      // the rectangle of the example above gives left 650, top 100, right 700, bottom 200.
      v = ASFixedRect{Sub(u.bottom, B), Sub(u.left, L), Sub(u.top, B), Sub(u.right, L)};
      break;
    case 180:
      v = ASFixedRect{Sub(R, u.right), Sub(u.bottom, B), Sub(R, u.left), Sub(u.top, B)};
      break;
    case 270:
      // The origin is now the top right corner, so both axes are measured back from T and R: the
      // same rectangle gives left 92, top 412, right 142, bottom 512.
      v = ASFixedRect{Sub(T, u.top), Sub(R, u.right), Sub(T, u.bottom), Sub(R, u.left)};
      break;
    default:
      v = ASFixedRect{Sub(u.left, L), Sub(T, u.top), Sub(u.right, L), Sub(T, u.bottom)};
      break;
  }
  view = v;
  return true;
}

// Undoes UserRectToViewRect case by case, so a change to one must be mirrored in the other and in
// ViewPointToUserPoint. At 90 degrees, left 650, top 100, right 700, bottom 200 leads back to left
// 100, top 700, right 200, bottom 650.
bool CAcrobatPage::ViewRectToUserRect(const ASFixedRect& v, ASFixedRect& user) const {
  ASFixedRect crop{};
  if (!GetCropBox(crop)) return false;
  const ASFixed L = crop.left, T = crop.top, R = crop.right, B = crop.bottom;
  ASFixedRect u{};
  switch (GetRotation()) {
    case 90:
      u = ASFixedRect{Add(v.top, L), Add(v.right, B), Add(v.bottom, L), Add(v.left, B)};
      break;
    case 180:
      u = ASFixedRect{Sub(R, v.right), Add(v.bottom, B), Sub(R, v.left), Add(v.top, B)};
      break;
    case 270:
      u = ASFixedRect{Sub(R, v.bottom), Sub(T, v.left), Sub(R, v.top), Sub(T, v.right)};
      break;
    default:
      u = ASFixedRect{Add(v.left, L), Sub(T, v.top), Add(v.right, L), Sub(T, v.bottom)};
      break;
  }
  user = u;
  return true;
}

bool CAcrobatPage::ViewPointToUserPoint(const ASFixedPoint& view, ASFixedPoint& user) const {
  ASFixedRect crop{};
  if (!GetCropBox(crop)) return false;
  const ASFixed L = crop.left, T = crop.top, R = crop.right, B = crop.bottom;
  // Copied first, so the same point may be passed as source and result.
  const ASFixed h = view.h, v = view.v;
  switch (GetRotation()) {
    case 90:
      user = ASFixedPoint{Add(v, L), Add(h, B)};
      break;
    case 180:
      user = ASFixedPoint{Sub(R, h), Add(v, B)};
      break;
    case 270:
      user = ASFixedPoint{Sub(R, v), Sub(T, h)};
      break;
    default:
      user = ASFixedPoint{Add(h, L), Sub(T, v)};
      break;
  }
  return true;
}

bool CAcrobatPage::HasTransition() const {
  if (HostPage == nullptr) return false;
  // A page without a transition gives the host's null transition, so the two are compared with
  // PDTransEqual.
  return !PDTransEqual(PDPageGetTransition(HostPage), PDTransNull());
}
