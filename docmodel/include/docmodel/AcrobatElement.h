#pragma once
// One page-content element of the host (text, path, image, form, container, group, ...)
// and its text specialisation, with boxes, hit tests and the four geometric edits; the
// "fi" and "fl" ligature table of run texts.

#include <host/HostCalls.h>
#include <host/PDETypes.h>

// The type GetType gives without an element.
constexpr int kNoElementType = 18;

class CAcrobatElement {
 public:
  CAcrobatElement();
  // Holds the handle, not owned.
  explicit CAcrobatElement(PDEElement element);
  virtual ~CAcrobatElement();
  CAcrobatElement(const CAcrobatElement&) = delete;
  CAcrobatElement& operator=(const CAcrobatElement&) = delete;

  virtual bool Translate(ASFixed dx, ASFixed dy);
  virtual bool Scale(double sx, double sy);
  virtual bool MoveTo(ASFixed h, ASFixed v);
  virtual bool Transform(const ASFixedMatrix& matrix);

  // An owned element is released with the host; a borrowed one stays held.
  void Release();
  void Attach(PDEElement element);
  // Holds an owned copy made by the host.
  void AttachCopy(PDEElement element);

  int GetType() const;
  // The element's box (a text: the union of its runs' boxes), mapped through `matrix` when
  // one is given and put in normal form; false without an element or a box.
  //
  // These answers decide what is covered, so they fail closed: when the host cannot
  // answer (a damaged element), its error raises through and is never taken for "not
  // covered". The edits below return false on a host error instead (out-of-memory and
  // cancel raise).
  bool GetBBox(ASFixedRect* out, const ASFixedMatrix* matrix = nullptr) const;
  bool GetTextRunsBBox(ASFixedRect* out) const;
  bool IntersectsRect(const ASFixedRect& rect, const ASFixedMatrix* matrix = nullptr) const;
  bool IsAtPoint(const ASFixedPoint& point) const;
  bool IsAtRect(const ASFixedRect& rect) const;
  bool RemoveClip();

  PDEElement Element;
  bool Owned;
};

// A text element: the edits apply to every run.
class CPDEText : public CAcrobatElement {
 public:
  using CAcrobatElement::CAcrobatElement;
  bool Translate(ASFixed dx, ASFixed dy) override;
  bool Scale(double sx, double sy) override;
  bool MoveTo(ASFixed h, ASFixed v) override;
  bool Transform(const ASFixedMatrix& matrix) override;

  int GetNumRuns() const;
  bool RunIntersectsRect(int run, const ASFixedMatrix& matrix, const ASFixedRect& rect) const;

 private:
  template <typename Edit>
  bool EditRuns(Edit edit);
};

// The run's box mapped through the matrix, in normal form, tested against the rectangle.
bool TextRunIntersectsRect(PDEText text, int run, const ASFixedMatrix& matrix,
                           const ASFixedRect& rect);
// The host's box of a run (flags 1) or a character (flags 2).
void GetPDETextBBox(PDEText text, ASUns32 flags, int index, ASFixedRect& out);

// The letters of a ligature code of StandardEncoding or MacRomanEncoding fonts; null (and
// count 0) for any other byte or encoding.
const char* FindLigature(ASAtom encoding, unsigned char byte, int& count);
// Copies `n` bytes into `out` with ligature codes spelled out, zero-terminated; `out`
// holds at least 2n + 1 bytes.
void ExpandLigatures(ASAtom encoding, const unsigned char* bytes, int n, char* out);
// The run's text in the host encoding (UTF-8) in a new buffer (ASfree it); null when the
// run has no characters or no bytes. The count is the number of bytes.
char* GetTextRunHostText(PDEText text, int run, int& count);
