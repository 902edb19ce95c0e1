// Copying a page's content from another page; moving, scaling and transforming a page's
// content with its clips, pattern matrices and annotations.
//
// A form is transformed through its own matrix only: its content, and the clips of the
// elements inside it, stay as they are, so a transform applies once whether a walk reaches
// the form through its element or through its content.
#include <docmodel/ContentTransforms.h>

#include <unordered_set>

#include <common/HostErrors.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostError.h>

namespace {

// Matrix entries are 16.16 fixed point, so 0x10000 is 1.0.
constexpr ASFixedMatrix kIdentity{0x10000, 0, 0, 0x10000, 0, 0};

// The lists of a content reached without entering a form: the content itself and the
// contents of its containers and groups, however deep.
void AddListsOutsideForms(PDEContent content, std::unordered_set<PDEContent>& lists) {
  // A list already in the set is not entered again, which also ends the recursion if the nesting
  // ever leads back to a list seen before.
  if (content == nullptr || !lists.insert(content).second) return;
  const ASInt32 count = PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < count; ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    const int type = PDEObjectGetType(element);
    if (type == kPDEContainer) AddListsOutsideForms(PDEContainerGetContent(element), lists);
    if (type == kPDEGroup) AddListsOutsideForms(PDEGroupGetContent(element), lists);
  }
}

// One edit, passed through a walk as its client data. The kind decides which of the other fields
// Apply reads: dx and dy, sx and sy, or the matrix. EditContent fills lists before the walk,
// because EditElementProc changes nothing whose list is absent from it.
struct ElementEdit {
  enum Kind { kTranslate, kScale, kTransform } kind = kTransform;
  ASFixed dx = 0, dy = 0;
  double sx = 1, sy = 1;
  ASFixedMatrix matrix = kIdentity;
  std::unordered_set<PDEContent> lists;

  void Apply(PDEElement element) const {
    CAcrobatElement e(element);
    switch (kind) {
      case kTranslate:
        e.Translate(dx, dy);
        break;
      case kScale:
        e.Scale(sx, sy);
        break;
      case kTransform:
        e.Transform(matrix);
        break;
    }
  }
};

// TranslateElementProc, ScaleElementProc and TransformElementProc in one: an element inside
// a form's content is left to the form's matrix.
bool EditElementProc(CElementLocation& location, PDEElement element, int /*type*/,
                     void* clientData) {
  const auto& edit = *static_cast<const ElementEdit*>(clientData);
  // The test compares content handles, so the set must have been gathered from the same content
  // that is being walked. A form element itself sits in an outside list and is edited, while the
  // elements of its content are not.
  if (edit.lists.count(location.content) != 0) edit.Apply(element);
  return true;
}

// The set is keyed by element, so a clip path shared by several page elements is noted once.
// Editing clips during the walk instead would move a shared path once for each element that uses
// it.
ASBool MarkClipElementProc(PDEElement element, void* clientData) {
  (*static_cast<CClipElementSet*>(clientData))[element] = 1;
  return true;
}

struct ClipCollection {
  CClipElementSet* set = nullptr;
  std::unordered_set<PDEContent> lists;
};

bool CollectClipElementsProc(CElementLocation& location, PDEElement element, int /*type*/,
                             void* clientData) {
  auto& collection = *static_cast<ClipCollection*>(clientData);
  // Clips of elements inside a form belong to the form's own space and follow its matrix, so they
  // are passed over.
  if (collection.lists.count(location.content) == 0) return true;
  PDEClip clip = PDEElementGetClip(element);
  if (clip != nullptr) PDEClipFlattenedEnumElems(clip, MarkClipElementProc, collection.set);
  return true;
}

// The set is emptied first, so the count returned covers this content alone. intoForms only
// chooses the walk; the test on lists drops whatever lies inside forms either way.
int CollectClips(PDEContent content, CClipElementSet& set, bool intoForms) {
  set.clear();
  ClipCollection collection;
  collection.set = &set;
  AddListsOutsideForms(content, collection.lists);
  if (intoForms) {
    WalkContentElements(content, CollectClipElementsProc, &collection, kIdentity);
  } else {
    WalkContentNoForms(content, CollectClipElementsProc, &collection, kIdentity);
  }
  return static_cast<int>(set.size());
}

void EditClipElements(const CClipElementSet& set, const ElementEdit& edit) {
  for (const auto& [element, unused] : set) edit.Apply(element);
}

// ConcatCosMatrixProc: a pattern dictionary's matrix followed by the client's.
ASBool ConcatCosMatrixProc(CosObj /*key*/, CosObj value, void* clientData) {
  // Entries that are not plain dictionaries, streams included, are left as they are; returning
  // true lets the enumeration go on to the next pattern.
  if (CosObjGetType(value) != CosDict) return true;
  const auto& matrix = *static_cast<const ASFixedMatrix*>(clientData);
  const ASAtom key = ASAtomFromString("Matrix");
  ASFixedMatrix own = kIdentity;
  if (CosDictKnown(value, key)) {
    const CosObj array = CosDictGet(value, key);
    // A malformed matrix leaves its pattern untouched. A missing one counts as the identity, so
    // the pattern then simply receives the client's matrix.
    if (CosObjGetType(array) != CosArray || CosArrayLength(array) < 6) return true;
    ASFixed v[6];
    for (int i = 0; i < 6; ++i) v[i] = CosFixedValue(CosArrayGet(array, i));
    own = ASFixedMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  }
  ASFixedMatrix out{};
  // The pattern's own matrix applies first. If it doubles and the client's moves by 10 along x, a
  // point at x = 3 goes to 6 and then to 16.
  ConcatFixedMatrix(matrix, own, out);
  const CosDoc doc = CosObjGetDoc(value);
  // A fresh direct array replaces the old one instead of being written into it, so another
  // dictionary that refers to the same array is not changed along with this one.
  const CosObj array = CosNewArray(doc, false, 6);
  const ASFixed v[6] = {out.a, out.b, out.c, out.d, out.h, out.v};
  for (int i = 0; i < 6; ++i) CosArrayPut(array, i, CosNewFixed(doc, false, v[i]));
  CosDictPut(value, key, array);
  return true;
}

// The walk with the edit over a content, then the edit of its clip steps.
template <typename Walk>
bool EditContent(PDEContent content, ElementEdit& edit, Walk walk, bool clipsIntoForms) {
  // This must come before the walk: with an empty set of lists, EditElementProc would pass over
  // every element.
  AddListsOutsideForms(content, edit.lists);
  const bool result = walk(content, edit);
  // Clip elements hang off the page elements and are not reached by the walk itself, so they get
  // the same edit in a second pass. The result reports the walk alone.
  CClipElementSet clips;
  if (CollectClips(content, clips, clipsIntoForms) > 0) EditClipElements(clips, edit);
  return result;
}

// The same over the page's content, acquired for the operation.
bool EditPageContent(CAcrobatPage& page, ElementEdit& edit, bool intoForms) {
  // Here true means that the content could be acquired, not that any element was changed.
  if (!page.AcquireContent()) return false;
  const PDEContent content = page.Content;
  EditContent(
      content, edit,
      [&](PDEContent c, ElementEdit& e) {
        return intoForms ? WalkContentElements(c, EditElementProc, &e, kIdentity)
                         : WalkContentNoForms(c, EditElementProc, &e, kIdentity);
      },
      intoForms);
  page.ReleaseContent();
  return true;
}

}  // namespace

// Forms are not entered, but each form element outside other forms is still visited and moves as a
// whole through its matrix. The content stays with the caller; nothing is acquired or released
// here.
bool TranslateContentElements(PDEContent content, ASFixed dx, ASFixed dy) {
  ElementEdit edit;
  edit.kind = ElementEdit::kTranslate;
  edit.dx = dx;
  edit.dy = dy;
  return EditContent(
      content, edit,
      [](PDEContent c, ElementEdit& e) {
        return WalkContentNoForms(c, EditElementProc, &e, kIdentity);
      },
      false);
}

bool TransformContentOf(const ASFixedMatrix& state, PDEContent content,
                        const ASFixedMatrix& matrix) {
  ElementEdit edit;
  edit.matrix = matrix;
  return EditContent(
      content, edit,
      [&](PDEContent c, ElementEdit& e) {
        return WalkContentElements(c, EditElementProc, &e, state);
      },
      true);
}

int CollectContentClipElements(PDEContent content, CClipElementSet& set) {
  return CollectClips(content, set, true);
}

int CollectTopLevelContentClipElements(PDEContent content, CClipElementSet& set) {
  return CollectClips(content, set, false);
}

int CAcrobatPage::CollectClipElements(CClipElementSet& set) {
  // Cleared before the content is acquired, so a failure does not leave the caller with entries of
  // an earlier page. The 0 returned then looks the same as a page without clips.
  set.clear();
  if (!AcquireContent()) return 0;
  const int n = CollectContentClipElements(Content, set);
  ReleaseContent();
  return n;
}

int CAcrobatPage::CollectTopLevelClipElements(CClipElementSet& set) {
  set.clear();
  if (!AcquireContent()) return 0;
  const int n = CollectTopLevelContentClipElements(Content, set);
  ReleaseContent();
  return n;
}

// Returns false only when there is no host page. A page without resources or patterns has nothing
// to transform and counts as success.
bool CAcrobatPage::TransformPatterns(const ASFixedMatrix& matrix) {
  if (HostPage == nullptr) return false;
  const CosObj page = PDPageGetCosObj(HostPage);
  const CosObj resources = CosDictGet(page, ASAtomFromString("Resources"));
  if (CosObjGetType(resources) != CosDict) return true;
  const CosObj patterns = CosDictGet(resources, ASAtomFromString("Pattern"));
  if (CosObjGetType(patterns) != CosDict) return true;
  ASFixedMatrix m = matrix;
  CosObjEnum(patterns, ConcatCosMatrixProc, &m);
  return true;
}

bool CAcrobatPage::TranslateContent(ASFixed dx, ASFixed dy, const ASFixedRect& /*unusedRect*/,
                                    bool /*unusedFlag*/) {
  ElementEdit edit;
  edit.kind = ElementEdit::kTranslate;
  edit.dx = dx;
  edit.dy = dy;
  const bool result = EditPageContent(*this, edit, false);
  // A pattern's matrix maps to the page's space, not to the element painted with it. Without this
  // step the shapes would move and their shading would stay behind.
  ASFixedMatrix move = kIdentity;
  move.h = dx;
  move.v = dy;
  TransformPatterns(move);
  MoveAnnots(ASFixedToFloat(dx), ASFixedToFloat(dy));
  return result;
}

// Scaling is about the origin of the page space, so positions change along with sizes: with both
// factors 2, a point at 10, 20 goes to 20, 40. Patterns and annotations get the same factors to
// stay aligned with the content.
bool CAcrobatPage::ScaleContent(double sx, double sy) {
  ElementEdit edit;
  edit.kind = ElementEdit::kScale;
  edit.sx = sx;
  edit.sy = sy;
  const bool result = EditPageContent(*this, edit, true);
  ASFixedMatrix scale = kIdentity;
  FixedMatrixScale(scale, sx, sy);
  TransformPatterns(scale);
  ScaleAnnots(sx, sy);
  return result;
}

bool CAcrobatPage::TransformContent(const ASFixedMatrix& matrix) {
  ElementEdit edit;
  edit.matrix = matrix;
  const bool result = EditPageContent(*this, edit, false);
  TransformPatterns(matrix);
  TransformAnnots(matrix);
  return result;
}

bool CAcrobatPage::RotateContent(double degrees, int pivot) {
  ASFixedRect crop{};
  if (!GetCropBox(crop)) return false;
  double px = 0, py = 0;
  const double l = ASFixedToFloat(crop.left), t = ASFixedToFloat(crop.top);
  const double r = ASFixedToFloat(crop.right), b = ASFixedToFloat(crop.bottom);
  // Pivots 1 to 4 are the corners of the crop box: top left, top right, bottom left and bottom
  // right.
  switch (pivot) {
    case 1:
      px = l, py = t;
      break;
    case 2:
      px = r, py = t;
      break;
    case 3:
      px = l, py = b;
      break;
    case 4:
      px = r, py = b;
      break;
    default:
      px = ASFixedToFloat(FixedRectWidth(crop)) / 2;
      py = ASFixedToFloat(FixedRectHeight(crop)) / 2;
      break;
  }
  try {
    ASFixedMatrix toOrigin = kIdentity, turn = kIdentity, back = kIdentity;
    FixedMatrixTranslate(toOrigin, -px, -py);
    FixedMatrixRotate(turn, degrees);
    FixedMatrixTranslate(back, px, py);
    ASFixedMatrix full{};
    // The first argument applies after the second, so the order is to the origin, turn, and back.
    // Turning 180 degrees about 100, 100 takes the point 150, 100 to 50, 0, then to -50, 0, and
    // finally to 50, 100. The second call has full as both input and output, so ConcatFixedMatrix
    // must allow that.
    ConcatFixedMatrix(turn, toOrigin, full);
    ConcatFixedMatrix(back, full, full);
    TransformContent(full);
    CommitContent();
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatPage::CopyContentsFrom(CAcrobatPage& source) {
  if (HostPage == nullptr || !source.AcquireContent()) return false;
  CosObj stream{}, resources{};
  const CosDoc doc = GetCosDoc();
  // The source content must stay acquired until it has been turned into a stream and resources;
  // only then is it released.
  PDEContentToCosObj(source.Content, kPDEContentToPage, doc, &stream, &resources);
  const CosObj dict = PDPageGetCosObj(HostPage);
  // The last argument asks for indirect objects to be copied too, so that the page's new entries
  // do not point back at the objects they came from.
  CosDictPut(dict, ASAtomFromString("Contents"), CosObjCopy(stream, doc, true));
  CosDictPut(dict, ASAtomFromString("Resources"), CosObjCopy(resources, doc, true));
  AcquireContent();
  ReleaseContent();
  source.ReleaseContent();
  CommitContent();
  return true;
}

bool CAcrobatPage::CopyContentsAndAnnotsFrom(CAcrobatPage& source, const ASFixedRect& area,
                                             bool adjustCropBox) {
  if (HostPage == nullptr || !source.AcquireContent()) return false;
  ASFixedRect m{};
  source.GetMediaBox(m);
  // The shift brings the lower left corner of area to that of the source's media box. With the
  // media box at 0, 0 and area starting at 100, 50, everything moves by -100, -50.
  const ASFixed dx = m.left - area.left, dy = m.bottom - area.bottom;
  CosObj stream{}, resources{};
  const CosDoc doc = GetCosDoc();
  PDEContentToCosObj(source.Content, kPDEContentToPage, doc, &stream, &resources);
  const CosObj dict = PDPageGetCosObj(HostPage);
  CosDictPut(dict, ASAtomFromString("Contents"), CosObjCopy(stream, doc, true));
  CosDictPut(dict, ASAtomFromString("Resources"), CosObjCopy(resources, doc, true));
  AcquireContent();
  ASFixedRect t{};
  GetMediaBox(t);
  if (adjustCropBox) {
    ASFixedRect s{};
    source.GetCropBox(s);
    // Each crop edge keeps the distance it has from the media box in the source. With source edges
    // at 612 and 600 and a media edge here at 500, the crop edge becomes 488.
    SetCropBox(ASFixedRect{t.left - m.left + s.left, t.top - m.top + s.top,
                           t.right - m.right + s.right, t.bottom - m.bottom + s.bottom});
  }
  // This also moves the annotations already on this page, so it has to run before the source's are
  // copied. Those get the offset from CopyAnnotWithOffset and would otherwise be shifted twice.
  TranslateContent(dx, dy, area, false);
  ReleaseContent();
  source.ReleaseContent();
  for (int i = 0; i < source.GetAnnotCount(); ++i) {
    const PDAnnot annot = source.GetAnnot(i);
    if (!PDAnnotIsValid(annot)) continue;
    ASFixedRect r{};
    PDAnnotGetRect(annot, &r);
    // The rectangle is shifted before the test because t is this page's media box; annotations
    // that would land wholly outside it are not copied.
    FixedRectOffset(r, dx, dy);
    if (FixedRectsIntersect(r, t)) CopyAnnotWithOffset(annot, dx, dy);
  }
  CommitContent();
  return true;
}
