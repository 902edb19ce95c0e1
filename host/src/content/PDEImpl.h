#pragma once
// The element tree of the page content model: the host objects behind PDEContent,
// PDEElement and the other PDFEdit handles. Each object counts its references (a handle
// handed to a caller is one of them); inside the host they are held by Ref owners, and a
// content holds one reference on each of its elements.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <host/PDETypes.h>

#include "content/ContentConsumer.h"
#include "cos/CosImpl.h"

namespace qs::host::content {
class DocContent;
}

struct PDEObjectRec {
  explicit PDEObjectRec(PDEType t) : type(t) { ++Live(); }
  virtual ~PDEObjectRec() { --Live(); }
  // A copy is a new object with its one reference.
  PDEObjectRec(const PDEObjectRec& other) : type(other.type) { ++Live(); }
  PDEObjectRec& operator=(const PDEObjectRec&) = delete;
  ASInt32 refs = 1;
  PDEType type;
  // The number of objects alive (HostContentObjectCount).
  static std::atomic<ASUns32>& Live() {
    static std::atomic<ASUns32> live{0};
    return live;
  }
};

namespace qs::host::content {

inline void Acquire(PDEObjectRec* object) {
  if (object != nullptr) ++object->refs;
}

inline void Release(PDEObjectRec* object) {
  if (object != nullptr && --object->refs <= 0) delete object;
}

// An owning reference to an object of the tree: a copy takes a reference, destruction
// gives it back.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null converts
  // Takes over a reference already held: a new object's first, or one a caller hands over.
  static Ref Adopt(T* object) {
    Ref ref;
    ref.p_ = object;
    return ref;
  }
  // Takes a reference of its own.
  static Ref Share(T* object) {
    Acquire(object);
    return Adopt(object);
  }
  Ref(const Ref& other) : p_(other.p_) { Acquire(p_); }
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <typename U,
            typename = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  Ref(Ref<U> other) : p_(other.Detach()) {}  // NOLINT: derived to base converts
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ref() { Release(p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  // Borrowed, as a handle is: the owner keeps its reference. Never from a temporary owner,
  // whose reference would go before the pointer is used.
  operator T*() const& { return p_; }  // NOLINT: reads convert
  operator T*() const&& = delete;
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// What an object holds as its own: a copy of the object copies it too.
template <typename T>
struct DeepRef : Ref<T> {
  using Ref<T>::Ref;
  using Ref<T>::operator=;
  DeepRef() = default;
  DeepRef(const DeepRef& other)
      : Ref<T>(other.get() != nullptr ? Ref<T>::Adopt(new T(*other)) : Ref<T>()) {}
  DeepRef(DeepRef&&) noexcept = default;
  DeepRef& operator=(const DeepRef& other) {
    Ref<T>::operator=(DeepRef(other));
    return *this;
  }
  DeepRef& operator=(DeepRef&&) noexcept = default;
  ~DeepRef() = default;
};

template <typename T, typename... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

// What one object makes for itself on demand (the handle of its clip, of a run's font, the
// clip step its text made): a copy of the object starts without it.
template <typename T>
struct NotCopied : T {
  using T::operator=;
  NotCopied() = default;
  NotCopied(const NotCopied&) : T() {}
  NotCopied(NotCopied&&) noexcept = default;
  NotCopied& operator=(const NotCopied&) {
    static_cast<T&>(*this) = T();
    return *this;
  }
  NotCopied& operator=(NotCopied&&) noexcept = default;
  ~NotCopied() = default;
};

// The linear part (a b c d) of a matrix, shared by the copies of it: the text matrices of
// a page's runs mostly differ only in where they start. The identity is held as no part.
class SharedLinear {
 public:
  SharedLinear() = default;
  explicit SharedLinear(const Matrix& m)
      : part_(Identity(m) ? nullptr : new Part{m.a, m.b, m.c, m.d}) {}
  SharedLinear(const SharedLinear& other) : part_(other.part_) {
    if (part_ != nullptr) part_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  SharedLinear(SharedLinear&& other) noexcept : part_(std::exchange(other.part_, nullptr)) {}
  SharedLinear& operator=(SharedLinear other) noexcept {
    std::swap(part_, other.part_);
    return *this;
  }
  ~SharedLinear() {
    if (part_ != nullptr && part_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete part_;
  }
  // Whether `m` has this linear part.
  bool Is(const Matrix& m) const {
    return part_ == nullptr ? Identity(m)
                            : Same(m.a, part_->a) && Same(m.b, part_->b) && Same(m.c, part_->c) &&
                                  Same(m.d, part_->d);
  }
  // The matrix of this linear part and the translation (e, f).
  Matrix With(double e, double f) const {
    return part_ == nullptr ? Matrix{1, 0, 0, 1, e, f}
                            : Matrix{part_->a, part_->b, part_->c, part_->d, e, f};
  }

 private:
  struct Part {
    double a, b, c, d;
    std::atomic<long> refs{1};
  };
  // The same number to the bit (a -0 stays a -0, a NaN is kept as read).
  static bool Same(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  }
  static bool Identity(const Matrix& m) {
    return Same(m.a, 1) && Same(m.b, 0) && Same(m.c, 0) && Same(m.d, 1);
  }
  Part* part_ = nullptr;
};

}  // namespace qs::host::content

struct PDEContentRec;
struct PDEClipRec;

// An element: what it draws with (its full graphics state, clip included). A copy is a
// deep one: forms, containers and groups copy their content.
struct PDEElementRec : PDEObjectRec {
  using PDEObjectRec::PDEObjectRec;
  qs::host::content::SharedState gs;
  // The document it was read from; not owned (the document's state owns the elements).
  std::weak_ptr<qs::host::content::DocContent> doc;
  // Made on demand by PDEElementGetClip.
  qs::host::content::NotCopied<qs::host::content::Ref<PDEClipRec>> clipObject;
  bool edited = false;  // a write call changed it
  // Set on the element that stands for one step of a clip (PDEClipFlattenedEnumElems): an
  // edit of its matrix is made to the step itself, and so to every element it clips.
  qs::host::content::NotCopied<std::shared_ptr<qs::host::content::ClipNode>> clipStep;
  // A deep copy with one reference.
  virtual PDEElementRec* Clone() const = 0;
};

struct PDEContentRec : PDEObjectRec {
  PDEContentRec() : PDEObjectRec(kPDEContent) {}
  // A deep copy: every element cloned.
  PDEContentRec(const PDEContentRec& other);
  std::vector<qs::host::content::Ref<PDEElementRec>> elems;
  QPDFObjectHandle resources = QPDFObjectHandle::newNull();  // the resources it was read with
  QPDFObjectHandle formDict =
      QPDFObjectHandle::newNull();  // the form XObject it was read from (form content)
  // The form XObjects it was read from, outermost first (empty for a page's content).
  std::vector<QPDFObjGen> forms;
  // Read as empty because its form closes a cycle or nests deeper than kPDEMaxFormDepth:
  // what the form draws is given up, and a form rewritten around it draws nothing there.
  bool cut = false;
  bool changed = false;  // elements were added, removed or edited
};

struct PDETextRec : PDEElementRec {
  struct Glyph {
    // The record of the run's font (Font::Char, Font::Keep): the run's state holds the
    // font, and with it the record. A glyph never outlives its run's font.
    const qs::host::content::FontChar* ch = nullptr;
    // Its displacement from the run's text matrix, unscaled text space, along the run's
    // writing direction: x when the run's font writes horizontally, y when vertically.
    // Glyphs, advances and TJ adjustments only ever move a run along that one axis.
    double along = 0;
  };
  // The glyphs of every run, in one pool: a run names its slice of it. Slices are placed
  // in run order as content is read; an edit that grows a run gives it a new slice at the
  // end (what it leaves behind stays unused until the element is dropped).
  using GlyphPool = std::deque<Glyph>;
  // A run's glyphs: a slice of the pool.
  template <typename It>
  struct Slice {
    It first, last;
    It begin() const { return first; }
    It end() const { return last; }
    size_t size() const { return static_cast<size_t>(last - first); }
    bool empty() const { return first == last; }
    auto& operator[](size_t i) const { return first[static_cast<std::ptrdiff_t>(i)]; }
    auto& front() const { return *first; }
    auto& back() const { return last[-1]; }
  };
  struct Run {
    Run() = default;
    Run(const Run&) = default;
    Run& operator=(const Run&) = default;
    // Moved, never copied, when the list of runs grows.
    Run(Run&&) noexcept = default;
    Run& operator=(Run&&) noexcept = default;
    qs::host::content::SharedState gs;  // the text state inside, the ctm shared
    // The text matrix at the run's origin.
    qs::host::content::Matrix Tm() const { return linear_.With(e_, f_); }
    // Sets it; the linear part is shared with `like`'s when it is the same (the runs of a
    // text object mostly have one), so that each run holds only its own translation.
    void SetTm(const qs::host::content::Matrix& m, const Run* like = nullptr) {
      if (like != nullptr && like->linear_.Is(m)) {
        linear_ = like->linear_;
      } else if (!linear_.Is(m)) {
        linear_ = qs::host::content::SharedLinear(m);
      }
      e_ = m.e;
      f_ = m.f;
    }
    // Its glyphs: `count` of the element's pool from index `first`.
    uint32_t first = 0;
    uint32_t count = 0;
    // Whether its glyphs advance along y (a vertical font).
    bool Vertical() const { return gs->text.fontObject && gs->text.fontObject->IsVertical(); }
    // A glyph's displacement from the text matrix, as a point.
    qs::host::content::Point Offset(const Glyph& glyph) const {
      return Vertical() ? qs::host::content::Point{0, glyph.along}
                        : qs::host::content::Point{glyph.along, 0};
    }
    // The distance along the writing direction of a displacement.
    double Along(const qs::host::content::Point& offset) const {
      return Vertical() ? offset.y : offset.x;
    }

   private:
    qs::host::content::SharedLinear linear_;
    double e_ = 0, f_ = 0;
  };
  PDETextRec() : PDEElementRec(kPDEText) {}
  PDEElementRec* Clone() const override { return new PDETextRec(*this); }
  Slice<GlyphPool::iterator> Glyphs(const Run& run) {
    const auto at = glyphs.begin() + run.first;
    return {at, at + run.count};
  }
  Slice<GlyphPool::const_iterator> Glyphs(const Run& run) const {
    const auto at = glyphs.cbegin() + run.first;
    return {at, at + run.count};
  }
  // Gives `run` a new slice at the end of the pool holding `added`, which is never a slice
  // of this pool (its old slice is left unused).
  template <typename Range>
  void Place(Run& run, const Range& added) {
    const size_t at = glyphs.size();
    glyphs.insert(glyphs.end(), added.begin(), added.end());
    run.first = static_cast<uint32_t>(at);
    run.count = static_cast<uint32_t>(glyphs.size() - at);
  }
  // A deque: a page of many runs grows without moving them and without holding the old
  // and the new storage at once.
  std::deque<Run> runs;
  GlyphPool glyphs;
  // The clip step its text object's glyphs in rendering modes 4 to 7 made (shared with
  // the elements drawn after it); null when there is none.
  qs::host::content::NotCopied<std::shared_ptr<qs::host::content::ClipNode>> clipMade;
  // The PDEFonts handed out for its runs, one per font (kept here, not
  // in each run, so that a page of many runs stays small).
  qs::host::content::NotCopied<std::vector<qs::host::content::Ref<PDEObjectRec>>> fonts;
};

struct PDEPathRec : PDEElementRec {
  PDEPathRec() : PDEElementRec(kPDEPath) {}
  PDEElementRec* Clone() const override { return new PDEPathRec(*this); }
  qs::host::content::PathData path;
  std::string paint;  // S s f F f* B B* b b* n
};

struct PDEImageRec : PDEElementRec {
  PDEImageRec() : PDEElementRec(kPDEImage) {}
  PDEElementRec* Clone() const override { return new PDEImageRec(*this); }
  qs::host::content::Resource xobject;  // empty name: inline
  QPDFObjectHandle inlineDict = QPDFObjectHandle::newNull();
  std::string inlineData;
  qs::host::content::Resource inlineColorSpace;
  // A new image made an image XObject (a JPEG's data): until its content is written into a
  // document its dictionary (full keys) and encoded data are held in inlineDict and
  // inlineData; writing makes the XObject in that document's file (`xobject`).
  bool newXObject = false;
  // Made on demand by PDEImageGetSMask.
  qs::host::content::NotCopied<qs::host::content::Ref<PDEObjectRec>> sMaskObject;
  // Made on demand by PDEImageGetExplicitMask.
  qs::host::content::NotCopied<qs::host::content::Ref<PDEObjectRec>> maskObject;
};

struct PDEFormRec : PDEElementRec {
  PDEFormRec() : PDEElementRec(kPDEForm) {}
  PDEElementRec* Clone() const override { return new PDEFormRec(*this); }
  qs::host::content::Resource xobject;
  qs::host::content::Matrix formMatrix;
  qs::host::content::DeepRef<PDEContentRec> content;  // read on first PDEFormGetContent
  // The form XObjects whose content holds this element, outermost first.
  std::vector<QPDFObjGen> within;
};

struct PDEContainerRec : PDEElementRec {
  PDEContainerRec() : PDEElementRec(kPDEContainer) {}
  PDEElementRec* Clone() const override { return new PDEContainerRec(*this); }
  qs::host::content::MarkedEvent marked;
  qs::host::content::DeepRef<PDEContentRec> content;
};

struct PDEGroupRec : PDEElementRec {
  PDEGroupRec() : PDEElementRec(kPDEGroup) {}
  PDEElementRec* Clone() const override { return new PDEGroupRec(*this); }
  qs::host::content::DeepRef<PDEContentRec> content;
};

// sh, a Do of another kind of XObject, MP/DP and operators kept as written.
struct PDEOtherRec : PDEElementRec {
  explicit PDEOtherRec(PDEType t) : PDEElementRec(t) {}
  PDEElementRec* Clone() const override { return new PDEOtherRec(*this); }
  qs::host::content::Resource resource;   // sh, Do
  qs::host::content::MarkedEvent marked;  // MP, DP
  std::string op;
  std::vector<QPDFObjectHandle> operands;  // kept operators
};

// The clip of one element: the steps of its clipping path, outermost first.
struct PDEClipRec : PDEObjectRec {
  PDEClipRec() : PDEObjectRec(kPDEClip) {}
  PDEElementRec* owner = nullptr;
  // A clip made by PDEClipCreate holds its owner: an element that draws nothing, whose
  // clip chain is the clip's steps.
  qs::host::content::Ref<PDEElementRec> ownOwner;
  // The elements of its steps when the owner has no document to keep them in.
  std::map<const qs::host::content::ClipNode*, qs::host::content::Ref<PDEElementRec>> steps;
};

struct PDEFontRec : PDEObjectRec {
  PDEFontRec() : PDEObjectRec(kPDEFont) {}
  std::shared_ptr<const qs::host::content::Font> font;
  QPDFObjectHandle dict = QPDFObjectHandle::newNull();
  CosDocRec* cos = nullptr;
  // Whether it is the PDEFont of text shown in `text`'s font (which stays the same font when
  // writing the page gives its dictionary an indirect copy).
  bool Describes(const qs::host::content::TextState& text) const { return font == text.fontObject; }
};

namespace qs::host::content {

// A handle checked for its kind; raises kASErrBadParameter for null or another kind.
PDEContentRec& ContentOf(PDEObject object, const char* call);
PDEElementRec& ElementOf(PDEObject object, const char* call);
PDETextRec& TextOf(PDEObject object, const char* call);

// The element's box in the user space of its content; invalid when it draws nothing.
Rect ElementBox(PDEElementRec& element);
// The element's matrix: the CTM it draws with (forms: their /Matrix applied first; text
// and containers: the identity).
Matrix ElementMatrix(PDEElementRec& element);
void SetElementMatrix(PDEElementRec& element, const Matrix& m);

// The content an element holds as it is now: a container's or a group's, a form's once it
// was read (null before); null for every other element. Borrowed from the element. Use
// InnerContent (PageContent.h) to read a form's content when it was not read yet.
PDEContentRec* HeldContent(const PDEElementRec& element);

// A glyph of a run laid out again through the one layout routine.
struct PlacedChar {
  const PDETextRec::Run* run;
  const PDETextRec::Glyph* glyph;
  int runIndex;
  size_t glyphIndex;  // within its run
};
Rect GlyphBox(const PDETextRec::Run& run, const PDETextRec::Glyph& glyph);
Rect RunBox(const PDETextRec& text, const PDETextRec::Run& run);
// The run and glyph of an element-wide character index; raises for one out of range.
PlacedChar CharAt(PDETextRec& text, ASInt32 index, const char* call);

// Writes content into a new content stream of `doc` with the resources it uses; forms
// whose content was read are written as new form XObjects (so a form that other pages
// share never changes). Fonts made from system fonts get their objects in `doc` (see
// SysFonts.h).
struct WrittenContent {
  QPDFObjectHandle stream = QPDFObjectHandle::newNull();     // a new indirect stream
  QPDFObjectHandle resources = QPDFObjectHandle::newNull();  // a new direct dictionary
};
WrittenContent WriteContent(PDEContentRec& content, CosDocRec& doc);
// Whether anything in the content (forms, containers and groups included) was edited.
bool ContentEdited(PDEContentRec& content);

}  // namespace qs::host::content
