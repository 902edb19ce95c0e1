// Content elements and their edits; the ligature table.
#include <docmodel/AcrobatElement.h>

#include <common/HostErrors.h>

#include <cstring>
#include <string>

#include <docmodel/FixedGeometry.h>
#include <platform/Unicode.h>

namespace {

// Rows: StandardEncoding code, MacRomanEncoding code, third code, PDFDocEncoding code and
// the letters. Only the first two columns are looked up.
struct LigatureEntry {
  unsigned char codes[4];
  // Two letters and the terminator; callers copy count characters and never need to measure the
  // string.
  char letters[5];
  int count;
};

// Rows are tried in order and the first match wins, so StandardEncoding 174 stops at the first
// row, while 175 goes on to "fl".
const LigatureEntry kLigatures[3] = {
    {{174, 222, 0, 147}, "fi", 2},
    {{174, 140, 0, 147}, "fi", 2},
    {{175, 223, 0, 148}, "fl", 2},
};

// Puts the edges in order, left <= right and bottom <= top, each axis on its own: left 10 and
// right 4 become left 4 and right 10.
void Normalise(ASFixedRect& r) {
  if (r.left > r.right) SwapFixed(r.left, r.right);
  if (r.bottom > r.top) SwapFixed(r.bottom, r.top);
}

}  // namespace

CAcrobatElement::CAcrobatElement() : Element(nullptr), Owned(false) {}

// The element is only borrowed: Owned stays false, so the destructor leaves it alone and the
// caller must keep it alive while the wrapper is used.
CAcrobatElement::CAcrobatElement(PDEElement element) : Element(element), Owned(false) {}

CAcrobatElement::~CAcrobatElement() { Release(); }

// Gives back an owned copy and empties the wrapper, so a second call, such as the destructor's,
// does nothing. A borrowed element is neither released nor forgotten here.
void CAcrobatElement::Release() {
  if (!Owned) return;
  if (Element != nullptr) PDERelease(Element);
  Element = nullptr;
  Owned = false;
}

void CAcrobatElement::Attach(PDEElement element) {
  // Any copy held so far goes back first; overwriting the pointer would leak it.
  Release();
  Element = element;
  Owned = false;
}

void CAcrobatElement::AttachCopy(PDEElement element) {
  Release();
  Element = PDEElementCopy(element, 1);
  // Set only once the copy exists. Release has cleared the flag, so if copying throws, the wrapper
  // owns nothing and releases nothing.
  Owned = true;
}

int CAcrobatElement::GetType() const {
  // A host error raised here goes to the caller; the edits below go through IsText, which catches
  // the ones that are not fatal.
  return Element == nullptr ? kNoElementType : PDEObjectGetType(Element);
}

// Unites the boxes of the runs that show something. Returns false and leaves the result untouched
// if no run has characters and a non-empty box.
bool CAcrobatElement::GetTextRunsBBox(ASFixedRect* out) const {
  if (Element == nullptr || out == nullptr) return false;
  bool any = false;
  const int runs = PDETextGetNumRuns(Element);
  for (int r = 0; r < runs; ++r) {
    if (PDETextRunGetNumChars(Element, r) < 1) continue;
    ASFixedRect box{};
    PDETextGetBBox(Element, kPDETextRun, r, &box);
    // An empty box would stretch the union towards a place where nothing is drawn.
    if (FixedRectIsEmpty(box)) continue;
    // The first box is copied, not united, because the result still holds whatever the caller
    // passed in.
    if (any) {
      FixedRectUnion(*out, box, *out);
    } else {
      *out = box;
      any = true;
    }
  }
  return any;
}

bool CAcrobatElement::GetBBox(ASFixedRect* out, const ASFixedMatrix* matrix) const {
  if (Element == nullptr || out == nullptr) return false;
  // Cleared before anything can fail, so a text element with no visible runs returns false with a
  // cleared rectangle rather than an old one.
  FixedRectClear(*out);
  ASFixedRect box{};
  if (PDEObjectGetType(Element) == kPDEText) {
    if (!GetTextRunsBBox(&box)) return false;
  } else {
    PDEElementGetBBox(Element, &box);
  }
  // The box is mapped in place, then its edges are ordered again, since a mirroring or rotating
  // matrix can exchange them and callers compare edges directly.
  if (matrix != nullptr) {
    TransformFixedRect(box, box, *matrix);
    Normalise(box);
  }
  *out = box;
  return FixedRectIsDefined(box);
}

// The matrix must bring the element's box into the space of the rectangle. An element without a
// defined box meets nothing.
bool CAcrobatElement::IntersectsRect(const ASFixedRect& rect, const ASFixedMatrix* matrix) const {
  ASFixedRect box{};
  if (!GetBBox(&box, matrix)) return false;
  return FixedRectsIntersect(box, rect);
}

bool CAcrobatElement::IsAtPoint(const ASFixedPoint& point) const {
  if (Element == nullptr) return false;
  return PDEElementIsAtPoint(Element, point);
}

bool CAcrobatElement::IsAtRect(const ASFixedRect& rect) const {
  if (Element == nullptr) return false;
  return PDEElementIsAtRect(Element, rect);
}

bool CAcrobatElement::RemoveClip() {
  if (Element == nullptr) return false;
  PDEClip clip = PDEElementGetClip(Element);
  // Empties the clip from index 0 to its end; the clip object itself stays on the element. An
  // element without a clip also counts as done.
  if (clip != nullptr) PDEClipRemoveElems(clip, 0, PDEClipGetNumElems(clip));
  return true;
}

// The edits of elements other than text: the element's matrix changed and set back.
namespace {

// Reads the element's matrix, lets the change alter it and writes it back. Returns false for null,
// text or a host error that is not fatal.
template <typename Change>
bool EditMatrix(PDEElement element, Change change) {
  if (element == nullptr) return false;
  try {
    const int type = PDEObjectGetType(element);
    if (type == kPDEText) return false;  // handled by the caller
    // Containers and groups are left as they are and reported as done, so a caller that wants
    // their contents edited must visit those elements itself.
    if (type == kPDEContainer || type == kPDEGroup) return true;
    ASFixedMatrix m{};
    PDEElementGetMatrix(element, &m);
    change(m);
    PDEElementSetMatrix(element, &m);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Chooses the edit: an element whose type the host cannot tell is edited as a non-text
// element, whose edit then fails.
bool IsText(PDEElement element) {
  try {
    return element != nullptr && PDEObjectGetType(element) == kPDEText;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

bool CAcrobatElement::Translate(ASFixed dx, ASFixed dy) {
  // Text carries a matrix for each run, so it is edited run by run; any other element has a single
  // matrix.
  if (IsText(Element)) return CPDEText(Element).Translate(dx, dy);
  // A large offset holds the element at the edge of the fixed range; it never wraps.
  return EditMatrix(Element, [&](ASFixedMatrix& m) {
    m.h = FixedAddSaturated(m.h, dx);
    m.v = FixedAddSaturated(m.v, dy);
  });
}

bool CAcrobatElement::Scale(double sx, double sy) {
  if (IsText(Element)) return CPDEText(Element).Scale(sx, sy);
  return EditMatrix(Element, [&](ASFixedMatrix& m) { FixedMatrixScale(m, sx, sy); });
}

bool CAcrobatElement::MoveTo(ASFixed h, ASFixed v) {
  if (IsText(Element)) return CPDEText(Element).MoveTo(h, v);
  // Replaces the position and keeps the rest of the matrix, so the scale and rotation of the
  // element survive.
  return EditMatrix(Element, [&](ASFixedMatrix& m) {
    m.h = h;
    m.v = v;
  });
}

bool CAcrobatElement::Transform(const ASFixedMatrix& matrix) {
  if (IsText(Element)) return CPDEText(Element).Transform(matrix);
  // The current matrix is both an operand and the result. The order of the operands matters, as a
  // matrix product changes when they are swapped.
  return EditMatrix(Element, [&](ASFixedMatrix& m) { ConcatFixedMatrix(matrix, m, m); });
}

// Applies the edit to the matrix of each run and writes it back before the next is read. If the
// host fails on the third run, the first two stay edited and the result is false. Text with no
// runs gives true.
template <typename Edit>
bool CPDEText::EditRuns(Edit edit) {
  if (Element == nullptr) return false;
  try {
    const int runs = GetNumRuns();
    for (int r = 0; r < runs; ++r) {
      ASFixedMatrix m{};
      PDETextGetMatrix(Element, kPDETextRun, r, &m);
      edit(m);
      PDETextSetMatrix(Element, kPDETextRun, r, &m);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CPDEText::Translate(ASFixed dx, ASFixed dy) {
  return EditRuns([&](ASFixedMatrix& m) {
    m.h = FixedAddSaturated(m.h, dx);
    m.v = FixedAddSaturated(m.v, dy);
  });
}

bool CPDEText::Scale(double sx, double sy) {
  return EditRuns([&](ASFixedMatrix& m) { FixedMatrixScale(m, sx, sy); });
}

bool CPDEText::MoveTo(ASFixed h, ASFixed v) {
  return EditRuns([&](ASFixedMatrix& m) {
    m.h = h;
    m.v = v;
  });
}

bool CPDEText::Transform(const ASFixedMatrix& matrix) {
  return EditRuns([&](ASFixedMatrix& m) { ConcatFixedMatrix(matrix, m, m); });
}

int CPDEText::GetNumRuns() const { return Element == nullptr ? 0 : PDETextGetNumRuns(Element); }

bool CPDEText::RunIntersectsRect(int run, const ASFixedMatrix& matrix,
                                 const ASFixedRect& rect) const {
  return TextRunIntersectsRect(Element, run, matrix, rect);
}

// Maps the run's box by the matrix before comparing, so the rectangle must be in the space the
// matrix leads to. Neither the text nor the run index is checked here.
bool TextRunIntersectsRect(PDEText text, int run, const ASFixedMatrix& matrix,
                           const ASFixedRect& rect) {
  ASFixedRect box{};
  PDETextGetBBox(text, kPDETextRun, run, &box);
  TransformFixedRect(box, box, matrix);
  Normalise(box);
  return FixedRectsIntersect(box, rect);
}

// The flags decide what the index counts: with kPDETextRun it is a run, with kPDETextChar a
// character of the whole text.
void GetPDETextBBox(PDEText text, ASUns32 flags, int index, ASFixedRect& out) {
  PDETextGetBBox(text, flags, index, &out);
}

// Returns letters that belong to the static table, so the caller must not free them. An unlisted
// byte or another encoding gives null and a count of 0.
const char* FindLigature(ASAtom encoding, unsigned char byte, int& count) {
  // The atoms are looked up once, on the first call; after that, encodings are compared as plain
  // atom values.
  static const ASAtom macRoman = ASAtomFromString("MacRomanEncoding");
  static const ASAtom standard = ASAtomFromString("StandardEncoding");
  count = 0;
  int column = -1;
  if (encoding == macRoman) column = 1;
  if (encoding == standard) column = 0;
  if (column < 0) return nullptr;
  for (const LigatureEntry& row : kLigatures) {
    if (row.codes[column] == byte) {
      count = row.count;
      return row.letters;
    }
  }
  return nullptr;
}

// The output needs room for 2 * n + 1 bytes, since each input byte may become two letters and a
// terminator follows. In StandardEncoding the three bytes 'o', 174, 'x' become "ofix", which takes
// five bytes.
void ExpandLigatures(ASAtom encoding, const unsigned char* bytes, int n, char* out) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    int count = 0;
    const char* letters = FindLigature(encoding, bytes[i], count);
    if (letters != nullptr && count > 0) {
      std::memcpy(out + k, letters, static_cast<size_t>(count));
      k += count;
    } else {
      out[k++] = static_cast<char>(bytes[i]);
    }
  }
  out[k] = '\0';
}

// The host has no separate PDModel font translation: the run's Unicode text (its font's
// ToUnicode, encoding and glyph names) is taken, with the ligature codes of the font's
// encoding spelled out, and written in the host encoding, UTF-8.
char* GetTextRunHostText(PDEText text, int run, int& count) {
  // Stays 0 whenever null is returned; on success it is the number of UTF-8 bytes without the
  // terminator. The text comes from ASmalloc, so the caller frees it with ASfree.
  count = 0;
  if (PDETextRunGetNumChars(text, run) < 0) return nullptr;
  const ASInt32 length = PDETextGetText(text, kPDETextRun, run, nullptr);
  if (length < 1) return nullptr;
  PDEFontAttrs attrs{};
  PDEFontGetAttrs(PDETextGetFont(text, kPDETextRun, run), &attrs, sizeof attrs);
  // Characters are indexed across the whole text element, not within the run: a run at offset 5
  // with 3 characters is read at 5, 6 and 7.
  const ASInt32 first = PDETextRunGetCharOffset(text, run);
  const ASInt32 n = PDETextRunGetNumChars(text, run);
  std::u16string unicode;
  for (ASInt32 i = first; i < first + n; ++i) {
    ASUns8 code[4] = {};
    const ASInt32 bytes = PDETextGetText(text, kPDETextChar, i, code);
    int letters = 0;
    // Only one-byte codes are looked up; the first byte of a longer code could equal a ligature
    // code by chance.
    const char* ligature = bytes == 1 ? FindLigature(attrs.encoding, code[0], letters) : nullptr;
    if (ligature != nullptr) {
      for (int k = 0; k < letters; ++k) unicode.push_back(static_cast<char16_t>(ligature[k]));
      continue;
    }
    // Called twice: without a buffer it gives the number of UTF-16 units, then it fills a string
    // of that size. A character with no units adds nothing.
    const ASInt32 units = PDETextGetUnicode(text, kPDETextChar, i, nullptr, 0);
    std::u16string ch(static_cast<size_t>(units), u'\0');
    PDETextGetUnicode(text, kPDETextChar, i, reinterpret_cast<ASUTF16Val*>(ch.data()), units);
    unicode += ch;
  }
  const std::string utf8 = qs::platform::Utf16ToUtf8(unicode);
  auto* out = static_cast<char*>(ASmalloc(utf8.size() + 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
  count = static_cast<int>(utf8.size());
  return out;
}
