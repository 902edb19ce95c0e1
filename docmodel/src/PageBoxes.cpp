// Page boxes, display duration and transition, orientation and the page's content box.
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/FixedGeometry.h>

namespace {

bool GetNamedBox(PDPage page, const char* name, ASFixedRect& box) {
  if (page == nullptr) return false;
  return PDPageGetBox(page, ASAtomFromString(name), &box);
}

bool SetNamedBox(PDPage page, const char* name, const ASFixedRect& box) {
  if (page == nullptr) return false;
  PDPageSetBox(page, ASAtomFromString(name), box);
  return true;
}

struct BoxUnion {
  ASFixedRect box{};
  bool found = false;
  void Add(const ASFixedRect& r) {
    if (found) {
      FixedRectUnion(box, r, box);
    } else {
      box = r;
      found = true;
    }
  }
};

bool UnionElementBBoxProc(CElementLocation& location, PDEElement element, int type,
                          void* clientData) {
  if (type == kPDEForm) return true;
  ASFixedRect box{};
  if (CAcrobatElement(element).GetBBox(&box, &location.matrix))
    static_cast<BoxUnion*>(clientData)->Add(box);
  return true;
}

}  // namespace

bool CAcrobatPage::GetArtBox(ASFixedRect& box) const {
  return GetNamedBox(HostPage, "ArtBox", box);
}
bool CAcrobatPage::GetBleedBox(ASFixedRect& box) const {
  return GetNamedBox(HostPage, "BleedBox", box);
}
bool CAcrobatPage::GetTrimBox(ASFixedRect& box) const {
  return GetNamedBox(HostPage, "TrimBox", box);
}
bool CAcrobatPage::SetArtBox(const ASFixedRect& box) const {
  return SetNamedBox(HostPage, "ArtBox", box);
}
bool CAcrobatPage::SetBleedBox(const ASFixedRect& box) const {
  return SetNamedBox(HostPage, "BleedBox", box);
}
bool CAcrobatPage::SetTrimBox(const ASFixedRect& box) const {
  return SetNamedBox(HostPage, "TrimBox", box);
}

bool CAcrobatPage::SetMediaBox(const ASFixedRect& box) const {
  if (HostPage == nullptr) return false;
  PDPageSetMediaBox(HostPage, box);
  return true;
}

bool CAcrobatPage::SetCropBox(const ASFixedRect& box) const {
  if (HostPage == nullptr) return false;
  PDPageSetCropBox(HostPage, box);
  return true;
}

bool CAcrobatPage::SetAllBoxes(const ASFixedRect& box) const {
  if (HostPage == nullptr) return false;
  SetMediaBox(box);
  SetCropBox(box);
  SetTrimBox(box);
  SetArtBox(box);
  SetBleedBox(box);
  return true;
}

bool CAcrobatPage::GetBBox(ASFixedRect& box) const {
  if (HostPage == nullptr) return false;
  PDPageGetBBox(HostPage, &box);
  return true;
}

ASFixed CAcrobatPage::GetDuration() const {
  return HostPage != nullptr ? PDPageGetDuration(HostPage) : 0;
}

bool CAcrobatPage::SetDuration(ASFixed seconds) const {
  if (HostPage == nullptr) return false;
  PDPageSetDuration(HostPage, seconds);
  return true;
}

PDTrans CAcrobatPage::GetTransition() const {
  return HostPage != nullptr ? PDPageGetTransition(HostPage) : PDTransNull();
}

bool CAcrobatPage::SetTransition(PDTrans transition) const {
  if (HostPage == nullptr) return false;
  PDPageSetTransition(HostPage, transition);
  return true;
}

bool CAcrobatPage::IsLandscape() const {
  ASFixedRect crop{};
  if (!GetCropBox(crop)) return false;
  const ASFixed w = FixedRectWidth(crop), h = FixedRectHeight(crop);
  const int r = GetRotation();
  const bool quarter = r == 90 || r == 270;
  return h >= w ? quarter : !quarter;
}

bool CAcrobatPage::UserPointToViewPoint(const ASFixedPoint& user, ASFixedPoint& view) const {
  ASFixedRect c{};
  if (!GetCropBox(c)) return false;
  const ASFixed x = user.h, y = user.v;
  switch (GetRotation()) {
    case 90:
      view = ASFixedPoint{y - c.bottom, x - c.left};
      break;
    case 180:
      view = ASFixedPoint{c.right - x, y - c.bottom};
      break;
    case 270:
      view = ASFixedPoint{c.top - y, c.right - x};
      break;
    default:
      view = ASFixedPoint{x - c.left, c.top - y};
      break;
  }
  return true;
}

bool CAcrobatPage::GetContentBBox(ASFixedRect& box, bool includeAnnots) {
  BoxUnion all;
  EnumPageElements(*this, UnionElementBBoxProc, &all);
  if (includeAnnots && HostPage != nullptr) {
    for (int i = 0; i < GetAnnotCount(); ++i) {
      const PDAnnot annot = GetAnnot(i);
      if (!PDAnnotIsValid(annot)) continue;
      ASFixedRect r{};
      PDAnnotGetRect(annot, &r);
      all.Add(r);
    }
  }
  if (all.found) box = all.box;
  return all.found;
}
