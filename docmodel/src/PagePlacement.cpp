// Placing a page onto another as a clipped form element: once, inside a rectangle with
// alignment, rotation, fit and frame, or in a grid with crop marks; the text of Bates
// stamps; lines of text; removal of tagged containers.
#include <docmodel/PagePlacement.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/PathObjects.h>
#include <docmodel/WatermarkSettings.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

constexpr double kCropMarkGap = 9.0;  // points between the grid and its crop marks

double Pt(ASFixed value) { return ASFixedToFloat(value); }
ASFixed Fx(double points) { return ASFloatToFixed(points); }
ASFixed HalfSum(ASFixed a, ASFixed b) {
  return ASFixedDiv(
      static_cast<ASFixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)), Fx(2.0));
}

// A new clip of one rectangle (left, bottom, width, height in page space); the caller
// releases it.
PDEOwner RectClip(ASFixed x, ASFixed y, ASFixed width, ASFixed height) {
  PDEOwner clip(PDEClipCreate());
  PDEOwner path(PDEPathCreate());
  const ASFixed data[5] = {kPDERect, x, y, width, height};
  PDEPathSetData(path.get(), data, sizeof data);
  PDEClipAddElem(clip.get(), kPDEAfterLast, path.get());
  return clip;
}

// The source's content as a form stream and resources in the target's Cos document.
void SourceAsForm(CAcrobatPage& target, CAcrobatPage& source, CosObj& stream, CosObj& resources) {
  source.AcquireContent();
  PDEContentToCosObj(source.Content, kPDEContentToForm, target.GetCosDoc(), &stream, &resources);
}

// A form element of the stream at the matrix, clipped to the rectangle, after the last
// element of the target's content.
void AppendClippedForm(CAcrobatPage& target, const CosObj& stream, const CosObj& resources,
                       const ASFixedMatrix& matrix, ASFixed x, ASFixed y, ASFixed width,
                       ASFixed height) {
  PDEOwner form(PDEFormCreateFromCosObj(&stream, &resources, &matrix));
  PDEOwner clip = RectClip(x, y, width, height);
  PDEElementSetClip(form.get(), clip.get());
  target.AcquireContent();
  PDEContentAddElem(target.Content, kPDEAfterLast, form.get());
}

// Form placement: the source as a form at the matrix, clipped, committed.
bool PlaceClipped(CAcrobatPage& target, CAcrobatPage& source, const ASFixedMatrix& matrix,
                  ASFixed x, ASFixed y, ASFixed width, ASFixed height) {
  if (target.HostPage == nullptr || source.HostPage == nullptr) return false;
  CosObj stream{}, resources{};
  SourceAsForm(target, source, stream, resources);
  AppendClippedForm(target, stream, resources, matrix, x, y, width, height);
  source.ReleaseContent();
  target.CommitContent();
  return true;
}

ASFixedMatrix DefaultMatrix(const CAcrobatPage& page) {
  ASFixedMatrix m{};
  PDPageGetDefaultMatrix(page.HostPage, &m);
  return m;
}

ASFixedRect Bounds(const ASFixedRect& box, const ASFixedMatrix& matrix) {
  ASFixedRect out{};
  TransformFixedRect(box, out, matrix);
  return out;
}

void DrawLines(CAcrobatPage& page, const char* tag,
               const std::vector<std::array<double, 4>>& lines) {
  CPathContainer container;
  container.TagName = tag;
  for (const auto& l : lines) container.Add(std::make_unique<CPathLine>(l[0], l[1], l[2], l[3]));
  page.DrawPath(container);
  container.RemoveAll();
}

}  // namespace

void CImpositionLayout::CopyFrom(const CImpositionLayout& other) {
  Rect = other.Rect;
  Value = other.Value;
  Name = other.Name;
  Description = other.Description;
  Pages.clear();
  Pages.insert(Pages.end(), other.Pages.begin(), other.Pages.end());
}

ASInt32 AlignmentForRotation(ASInt32 kind, ASInt32 rotation) {
  if (rotation == 0 || kind < 2 || kind > 11) return kind;
  const int column = rotation == 90 ? 0 : rotation == 180 ? 1 : rotation == 270 ? 2 : -1;
  if (column < 0) return kind;
  static const ASInt32 kTurned[][3] = {
      {5, 4, 2},  // 3, 9: bottom right
      {2, 3, 5},  // 4, 10: top left
      {4, 2, 3},  // 5: top right
      {7, 6, 7},  // 6: bottom centre
      {6, 7, 6},  // 7: left middle
      {3, 5, 4},  // 2, 8, 11: bottom left
  };
  int row = 5;
  switch (kind) {
    case 3:
    case 9:
      row = 0;
      break;
    case 4:
    case 10:
      row = 1;
      break;
    case 5:
      row = 2;
      break;
    case 6:
      row = 3;
      break;
    case 7:
      row = 4;
      break;
    default:
      break;
  }
  return kTurned[row][column];
}

bool IsBatesForm(PDEElement element) {
  try {
    if (element == nullptr || PDEObjectGetType(element) != kPDEForm) return false;
    const CosObj form = PDEFormGetCosObj(element);
    if (CosObjGetType(form) != CosStream) return false;
    const CosObj piece = CosDictGet(CosStreamDict(form), ASAtomFromString("PieceInfo"));
    if (CosObjGetType(piece) != CosDict) return false;
    const CosObj compound = CosDictGet(piece, ASAtomFromString("ADBE_CompoundType"));
    if (CosObjGetType(compound) != CosDict) return false;
    const CosObj kind = CosDictGet(compound, ASAtomFromString("Private"));
    return CosObjGetType(kind) == CosName &&
           std::strcmp(ASAtomGetString(CosNameValue(kind)), "BatesN") == 0;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool BatesFormTextProc(CElementLocation& /*location*/, PDEElement element, int type,
                       void* clientData) {
  if (type == kPDEForm && IsBatesForm(element))
    GetFormElementText(element, *static_cast<CString*>(clientData));
  return true;
}

bool CAcrobatPage::PlacePageAsForm(CAcrobatPage& source) {
  if (HostPage == nullptr || source.HostPage == nullptr) return false;
  ASFixedRect crop{};
  source.GetCropBox(crop);
  return PlaceClipped(*this, source, DefaultMatrix(source), crop.left, crop.bottom,
                      crop.right - crop.left, crop.top - crop.bottom);
}

bool CAcrobatPage::PlacePageAsFormWithMatrix(CAcrobatPage& source, const ASFixedMatrix& matrix) {
  if (HostPage == nullptr || source.HostPage == nullptr) return false;
  ASFixedMatrix m{};
  ConcatFixedMatrix(matrix, DefaultMatrix(source), m);
  ASFixedRect crop{};
  source.GetCropBox(crop);
  const ASFixedRect clip = Bounds(crop, m);
  return PlaceClipped(*this, source, m, clip.left, clip.bottom, clip.right - clip.left,
                      clip.top - clip.bottom);
}

bool CAcrobatPage::PlacePageAsFormClipped(CAcrobatPage& source, const ASFixedMatrix& matrix,
                                          const ASFixedRect& clip) {
  if (HostPage == nullptr || source.HostPage == nullptr) return false;
  ASFixedMatrix m{};
  ConcatFixedMatrix(matrix, DefaultMatrix(source), m);
  return PlaceClipped(*this, source, m, clip.left, clip.bottom, clip.right - clip.left,
                      clip.top - clip.bottom);
}

bool CAcrobatPage::GetFitScale(const ASFixedRect& target, const ASFixedRect& box, double& sx,
                               double& sy) {
  sx = sy = 1.0;
  if (HostPage == nullptr) return false;
  const double kw = Pt(box.right - box.left), kh = Pt(box.top - box.bottom);
  const double tw = Pt(target.right - target.left), th = Pt(target.top - target.bottom);
  if (kw < 1.0 || kh < 1.0) return false;
  const ASInt32 rotation = GetRotation();
  if (rotation == 0 || rotation == 180) {
    sx = tw / kw;
    sy = th / kh;
  } else if (rotation == 90 || rotation == 270) {
    sx = tw / kh;
    sy = th / kw;
  }
  return true;
}

bool CAcrobatPage::PlacePageInRect(CAcrobatPage& source, const CImpositionPage& placement) {
  if (HostPage == nullptr || source.HostPage == nullptr) return false;
  ASFixedRect b{};
  source.GetCropBox(b);
  ASFixedRect k = b, bleed = b;
  if (placement.UseTrimAndBleed) {
    ASFixedRect trim{};
    if (source.GetTrimBox(trim)) b = k = trim;
    ASFixedRect bleedBox{};
    if (source.GetBleedBox(bleedBox)) bleed = bleedBox;
  }
  const ASFixedMatrix defaultMatrix = DefaultMatrix(source);
  b = Bounds(b, defaultMatrix);
  bleed = Bounds(bleed, defaultMatrix);

  ASFixedRect c{};
  GetCropBox(c);
  const ASFixedRect& t = placement.Target;
  ASFixed xt = t.left, yt = t.bottom, xs = b.left, ys = b.bottom;
  switch (AlignmentForRotation(placement.Alignment, source.GetRotation())) {
    case kAlignCentre:
      xt = HalfSum(t.left, t.right), yt = HalfSum(t.top, t.bottom);
      xs = HalfSum(b.left, b.right), ys = HalfSum(b.top, b.bottom);
      break;
    case kAlignBottomRight:
    case 9:
      xt = t.right, xs = b.right;
      break;
    case kAlignTopLeft:
    case 10:
      yt = t.top, ys = b.top;
      break;
    case kAlignTopRight:
      xt = t.right, yt = t.top, xs = b.right, ys = b.top;
      break;
    case kAlignBottomCentre:
      xt = HalfSum(t.left, t.right), xs = HalfSum(b.left, b.right);
      break;
    case kAlignLeftMiddle:
      yt = HalfSum(t.top, t.bottom), ys = HalfSum(b.top, b.bottom);
      break;
    default:  // bottom left
      break;
  }
  const double dx = Pt(placement.XOffset) - Pt(xs) + Pt(c.left) + Pt(xt);
  const double dy = Pt(placement.YOffset) - Pt(ys) + Pt(c.bottom) + Pt(yt);

  ASFixedMatrix n{};
  FixedMatrixIdentity(n);
  const double bw = Pt(b.right - b.left), bh = Pt(b.top - b.bottom);
  const ASInt32 rotation = placement.Rotation;
  if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270) {
    if (rotation == 90) {
      FixedMatrixRotate(n, 90);
      FixedMatrixTranslate(n, bh, 0);
    } else if (rotation == 180) {
      FixedMatrixRotate(n, 180);
      FixedMatrixTranslate(n, bw, bh);
    } else if (rotation == 270) {
      FixedMatrixRotate(n, 270);
      FixedMatrixTranslate(n, 0, bw);
    }
    FixedMatrixTranslate(n, dx, dy);
  }
  if (placement.Fit) {
    double sx = 1.0, sy = 1.0;
    source.GetFitScale(t, k, sx, sy);
    const double s = std::min(sx, sy);
    FixedMatrixScaleAbout(n, s, s, xt, yt);
  }
  const ASFixedRect clip = placement.UseTrimAndBleed ? Bounds(bleed, n) : t;
  PlacePageAsFormClipped(source, n, clip);

  if (placement.Frame) {
    const double l = Pt(t.left), r = Pt(t.right), top = Pt(t.top), bottom = Pt(t.bottom);
    DrawLines(*this, "PageFrame",
              {{l, bottom, l, top}, {l, top, r, top}, {r, top, r, bottom}, {r, bottom, l, bottom}});
  }
  return false;
}

bool CAcrobatPage::PlacePageGrid(CAcrobatPage& source, double scale, double x0, double y0,
                                 double gapX, double gapY, int rows, int columns, bool cropMarks,
                                 double markLength) {
  if (HostPage == nullptr || source.HostPage == nullptr) return false;
  const bool scaled = std::fabs(scale - 1.0) > 1e-6;
  ASFixedRect b{};
  source.GetCropBox(b);
  if (scaled) FixedRectScale(b, scale, scale);
  CosObj stream{}, resources{};
  SourceAsForm(*this, source, stream, resources);
  ASFixedMatrix m = DefaultMatrix(source);
  if (scaled) FixedMatrixScale(m, scale, scale);

  const ASInt32 sourceRotation = source.GetRotation();
  const double bw = Pt(b.right - b.left), bh = Pt(b.top - b.bottom);
  const bool sourceTurned = sourceRotation == 90 || sourceRotation == 270;
  const double w = sourceTurned ? bh : bw, h = sourceTurned ? bw : bh;
  const ASInt32 targetRotation = GetRotation();
  const bool turned = targetRotation == 90 || targetRotation == 270;
  ASFixedRect media{};
  GetMediaBox(media);
  const double mediaWidth = Pt(media.right - media.left);

  std::vector<double> columnEdges, rowEdges;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const double y = y0 + i * (h + gapY), x = x0 + j * (w + gapX);
      ASFixedMatrix cell = m;
      double ox = x, oy = y;
      if (!turned) {
        FixedMatrixTranslate(cell, x, y);
      } else {
        ASFixedMatrix n{};
        FixedMatrixIdentity(n);
        FixedMatrixRotate(n, 90);
        FixedMatrixTranslate(n, h, 0);
        ox = (mediaWidth - h) - y;
        oy = x;
        FixedMatrixTranslate(n, ox, oy);
        ConcatFixedMatrix(n, m, cell);
      }
      AppendClippedForm(*this, stream, resources, cell, Fx(ox), Fx(oy), Fx(bw), Fx(bh));
      if (i == 0) {
        columnEdges.push_back(ox);
        columnEdges.push_back(ox + bw);
      }
      if (j == 0) {
        rowEdges.push_back(oy);
        rowEdges.push_back(oy + bh);
      }
    }
  }
  source.ReleaseContent();

  if (cropMarks && !columnEdges.empty() && !rowEdges.empty()) {
    const double xmin = Pt(Fx(columnEdges.front())), xmax = Pt(Fx(columnEdges.back()));
    const double ymin = Pt(Fx(rowEdges.front())), ymax = Pt(Fx(rowEdges.back()));
    const double g = kCropMarkGap, l = markLength;
    std::vector<std::array<double, 4>> lines;
    for (const double x : columnEdges) {
      lines.push_back({x, ymax + g, x, ymax + g + l});
      lines.push_back({x, ymin - g, x, ymin - g - l});
    }
    for (const double y : rowEdges) {
      lines.push_back({xmin - g, y, xmin - g - l, y});
      lines.push_back({xmax + g, y, xmax + g + l, y});
    }
    DrawLines(*this, "CropMarks", lines);
  }
  CommitContent();
  return true;
}

bool CAcrobatPage::GetBatesNumberText(CString& text) {
  text.clear();
  EnumElements(BatesFormTextProc, &text);
  try {
    if (text.empty() && HostPage != nullptr) {
      const ASAtom bates = ASAtomFromString("BatesN");
      for (int i = 0; i < GetAnnotCount(); ++i) {
        const PDAnnot annot = GetAnnot(i);
        if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != bates) continue;
        const CosObj dict = PDAnnotGetCosObj(annot);
        const CosObj ap = CosDictGet(dict, ASAtomFromString("AP"));
        if (CosObjGetType(ap) == CosDict) {
          const CosObj normal = CosDictGet(ap, ASAtomFromString("N"));
          if (CosObjGetType(normal) == CosStream) {
            const CosObj resources =
                CosDictGet(CosStreamDict(normal), ASAtomFromString("Resources"));
            const ASFixedMatrix identity = {fixedOne, 0, 0, fixedOne, 0, 0};
            PDEOwner form(PDEFormCreateFromCosObj(&normal, &resources, &identity));
            GetFormElementText(form.get(), text);
          }
        }
        break;  // only the first one
      }
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return !text.empty();
}

namespace {

// Text lines are drawn unturned, filled and stroked, in the fourth font, with a hairline.
CWatermarkSettings TextLineSettings() {
  CWatermarkSettings settings(12);
  settings.Angle = 0;
  settings.RenderMode = 2;
  settings.FontName = 4;
  settings.StrokeLineWidth = 0;
  settings.StrokeOpacity = 1.0;
  return settings;
}

}  // namespace

bool CAcrobatPage::AddTextLines(ASFixed x, ASFixed y, const CStringArray& lines) {
  if (!AcquireContent()) return false;
  CWatermarkSettings settings = TextLineSettings();
  const bool drawn = settings.AddTextLines(GetDocument(), HostPage, Content, x, y, Fx(12), lines);
  CommitContent();
  return drawn;
}

bool CAcrobatPage::AddTextLinesW(ASFixed x, ASFixed y, const CStringArrayW& lines) {
  if (!AcquireContent()) return false;
  CWatermarkSettings settings = TextLineSettings();
  const bool drawn = settings.AddTextLinesW(GetDocument(), HostPage, Content, x, y, Fx(12), lines);
  CommitContent();
  return drawn;
}

CTextLineMeter CAcrobatPage::TextLineMeter() { return CTextLineMeter(TextLineSettings()); }

bool CAcrobatPage::RemoveContainersByTag(const CString& tag) {
  if (tag.empty()) return false;
  if (!AcquireContent()) return true;
  bool removed = false;
  for (ASInt32 i = PDEContentGetNumElems(Content) - 1; i >= 0; --i) {
    const PDEElement element = PDEContentGetElem(Content, i);
    if (PDEObjectGetType(element) != kPDEContainer) continue;
    if (tag != ASAtomGetString(PDEContainerGetMCTag(element))) continue;
    PDEContentRemoveElem(Content, i);
    removed = true;
  }
  if (removed) {
    CommitContent();
  } else {
    ReleaseContent();
  }
  return true;
}
