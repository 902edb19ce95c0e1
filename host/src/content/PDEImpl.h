#pragma once
// The element tree of the page content model: the host objects behind PDEContent,
// PDEElement and the other PDFEdit handles. Each object counts its references (a handle
// handed to a caller is one of them); inside the host they are held by Ref owners, and a
// content holds one reference on each of its elements.

#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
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

// The runs of text elements stepped over or moved to find or edit characters and runs by
// their index, since the start (HostTextRunSteps).
std::uint64_t& TextRunSteps();

// The edits made to any element tree since the start: each time an element's or a
// content's edit flag is set, the count goes up. Content written when the count stood at N
// has had no edit since while it still stands at N (the page content cache lets go of
// content written and not edited since).
inline std::atomic<std::uint64_t>& EditCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// An edit flag that counts its setting in EditCount.
class EditFlag {
 public:
  EditFlag() = default;
  EditFlag& operator=(bool value) {
    value_ = value;
    if (value) EditCount().fetch_add(1, std::memory_order_relaxed);
    return *this;
  }
  operator bool() const { return value_; }  // NOLINT: reads as the flag

 private:
  bool value_ = false;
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
  qs::host::content::EditFlag edited;  // a write call changed it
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
  bool tooDeep = false;  // cut because it nests too deep: what it shows was never read
  qs::host::content::EditFlag changed;  // elements were added, removed or edited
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
  class RunList;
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
    // Its glyphs: Count() of the element's pool from index `first`. The count of a run in
    // an element's list changes only through the list (RunList::SetCount), which keeps
    // the places of the characters after it; a run not in a list yet gets its glyphs from
    // the element (Place, TakeEnd, Cut).
    uint32_t first = 0;

   private:
    friend struct PDETextRec;
    friend class RunList;
    uint32_t count_ = 0;  // beside `first`, so that a run stays 40 bytes

   public:
    uint32_t Count() const { return count_; }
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
  // The runs of an element in order, with the characters of each counted. A gap buffer:
  // the runs before the gap are held in a deque (which grows without moving what it holds
  // and without holding the old and the new storage at once: content is read into it, the
  // gap at the end), those after it in a stack, the nearest on top; an edit first moves the
  // gap to its place, one run at a time. A pass that edits a long element run by run, front
  // to back or back to front, so moves each run a bounded number of times, where a single
  // array would move all the runs after each edit. The list also keeps the place of the run
  // it found last (its index and the characters before it), so that characters and runs
  // looked up in order cost no walk from the start.
  class RunList {
   public:
    template <bool Const>
    class Iter {
     public:
      using iterator_category = std::random_access_iterator_tag;
      using value_type = Run;
      using difference_type = std::ptrdiff_t;
      using pointer = std::conditional_t<Const, const Run*, Run*>;
      using reference = std::conditional_t<Const, const Run&, Run&>;
      using List = std::conditional_t<Const, const RunList, RunList>;
      Iter() = default;
      Iter(List* list, size_t index) : list_(list), index_(index) {}
      operator Iter<true>() const { return Iter<true>(list_, index_); }  // NOLINT: to const
      reference operator*() const { return (*list_)[index_]; }
      pointer operator->() const { return &(*list_)[index_]; }
      reference operator[](difference_type n) const {
        return (*list_)[static_cast<size_t>(static_cast<difference_type>(index_) + n)];
      }
      Iter& operator++() {
        ++index_;
        return *this;
      }
      Iter operator++(int) { return Iter(list_, index_++); }
      Iter& operator--() {
        --index_;
        return *this;
      }
      Iter operator--(int) { return Iter(list_, index_--); }
      Iter& operator+=(difference_type n) {
        index_ = static_cast<size_t>(static_cast<difference_type>(index_) + n);
        return *this;
      }
      Iter& operator-=(difference_type n) { return *this += -n; }
      friend Iter operator+(Iter it, difference_type n) { return it += n; }
      friend Iter operator+(difference_type n, Iter it) { return it += n; }
      friend Iter operator-(Iter it, difference_type n) { return it -= n; }
      friend difference_type operator-(const Iter& a, const Iter& b) {
        return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
      }
      friend bool operator==(const Iter& a, const Iter& b) { return a.index_ == b.index_; }
      friend auto operator<=>(const Iter& a, const Iter& b) { return a.index_ <=> b.index_; }
      size_t Index() const { return index_; }

     private:
      List* list_ = nullptr;
      size_t index_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    size_t size() const { return before_.size() + after_.size(); }
    bool empty() const { return before_.empty() && after_.empty(); }
    Run& operator[](size_t i) { return i < before_.size() ? before_[i] : after_[size() - 1 - i]; }
    const Run& operator[](size_t i) const {
      return i < before_.size() ? before_[i] : after_[size() - 1 - i];
    }
    Run& front() { return (*this)[0]; }
    const Run& front() const { return (*this)[0]; }
    Run& back() { return (*this)[size() - 1]; }
    const Run& back() const { return (*this)[size() - 1]; }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The characters of all the runs; the runs without characters.
    size_t Chars() const { return chars_; }
    size_t EmptyRuns() const { return empty_; }

    void push_back(Run run) {
      const size_t at = size();
      MoveGap(at);
      const uint32_t n = run.count_;
      before_.push_back(std::move(run));
      Added(at, n);
    }
    template <typename It>
    iterator insert(const_iterator pos, It first, It last) {
      const size_t at = pos.Index();
      MoveGap(at);
      for (size_t k = at; first != last; ++first, ++k) {
        Run run = *first;  // moved when `first` moves
        const uint32_t n = run.count_;
        before_.push_back(std::move(run));
        Added(k, n);
      }
      return iterator(this, at);
    }
    iterator insert(const_iterator pos, Run run) {
      Run* one = &run;
      return insert(pos, std::make_move_iterator(one), std::make_move_iterator(one + 1));
    }
    iterator erase(const_iterator first, const_iterator last) {
      const size_t from = first.Index(), to = last.Index();
      MoveGap(from);
      size_t n = 0, beforeAt = 0;  // the characters going, and those of them before at_
      for (size_t i = from; i < to; ++i) {
        const uint32_t count = (*this)[i].count_;
        n += count;
        if (i < at_) beforeAt += count;
        if (count == 0) --empty_;
      }
      after_.erase(after_.end() - static_cast<std::ptrdiff_t>(to - from), after_.end());
      chars_ -= n;
      if (to <= at_) {
        at_ -= to - from;
        atChar_ -= n;
      } else if (from < at_) {
        at_ = from;
        atChar_ -= beforeAt;
      }
      return iterator(this, from);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

    // Sets the character count of run `i`; the characters after it keep their places.
    void SetCount(size_t i, uint32_t count) {
      Run& run = (*this)[i];
      chars_ = chars_ - run.count_ + count;
      empty_ = empty_ - (run.count_ == 0) + (count == 0);
      if (i < at_) atChar_ = atChar_ - run.count_ + count;
      run.count_ = count;
    }
    // The index of the first character of run `i` (i <= size()).
    size_t FirstChar(size_t i) const {
      Seek(i);
      return atChar_;
    }
    // The run of character `index` and the index of the character within it; false when
    // there is no such character.
    bool Find(size_t index, size_t& run, size_t& within) const {
      if (index >= chars_) return false;
      // Back to a run that starts at or before the character, then on to the one holding it.
      while (atChar_ > index) Step(-1);
      while (atChar_ + (*this)[at_].count_ <= index) Step(1);
      run = at_;
      within = index - atChar_;
      return true;
    }

   private:
    // Moves the found place to run `i`.
    void Seek(size_t i) const {
      while (at_ > i) Step(-1);
      while (at_ < i) Step(1);
    }
    void Step(int by) const {
      ++qs::host::content::TextRunSteps();
      if (by > 0) {
        atChar_ += (*this)[at_].count_;
        ++at_;
      } else {
        --at_;
        atChar_ -= (*this)[at_].count_;
      }
    }
    // Moves the gap before run `at`.
    void MoveGap(size_t at) {
      while (before_.size() > at) {
        ++qs::host::content::TextRunSteps();
        after_.push_back(std::move(before_.back()));
        before_.pop_back();
      }
      while (before_.size() < at) {
        ++qs::host::content::TextRunSteps();
        before_.push_back(std::move(after_.back()));
        after_.pop_back();
      }
    }
    // A run of `n` characters was put before run `at`.
    void Added(size_t at, uint32_t n) {
      chars_ += n;
      if (n == 0) ++empty_;
      if (at <= at_) {
        ++at_;
        atChar_ += n;
      }
    }

    std::deque<Run> before_;
    std::vector<Run> after_;  // after_.back() is the run at index before_.size()
    size_t chars_ = 0, empty_ = 0;
    // The place found last: run at_ (at most size()) starts at character atChar_.
    mutable size_t at_ = 0, atChar_ = 0;
  };

  PDETextRec() : PDEElementRec(kPDEText) {}
  PDEElementRec* Clone() const override { return new PDETextRec(*this); }
  Slice<GlyphPool::iterator> Glyphs(const Run& run) {
    const auto at = glyphs.begin() + run.first;
    return {at, at + run.count_};
  }
  Slice<GlyphPool::const_iterator> Glyphs(const Run& run) const {
    const auto at = glyphs.cbegin() + run.first;
    return {at, at + run.count_};
  }
  // Gives `run`, which is not in the list yet, a slice at the end of the pool holding
  // `added` (never a slice of this pool).
  template <typename Range>
  void Place(Run& run, const Range& added) {
    const size_t at = glyphs.size();
    glyphs.insert(glyphs.end(), added.begin(), added.end());
    TakeEnd(run, at);
  }
  // Gives run `r` of the list a new slice holding `added` (its old slice is left unused).
  template <typename Range>
  void Replace(size_t r, const Range& added) {
    const size_t at = glyphs.size();
    glyphs.insert(glyphs.end(), added.begin(), added.end());
    runs[r].first = static_cast<uint32_t>(at);
    runs.SetCount(r, static_cast<uint32_t>(glyphs.size() - at));
  }
  // Gives `run`, which is not in the list yet, the glyphs of the pool from index `from` to
  // its end (just added there).
  void TakeEnd(Run& run, size_t from) {
    run.first = static_cast<uint32_t>(from);
    run.count_ = static_cast<uint32_t>(glyphs.size() - from);
  }
  // Cuts run `r` of the list after its first `k` characters: the rest of its slice becomes
  // `tail`, a run not in the list yet.
  void Cut(size_t r, size_t k, Run& tail) {
    Run& run = runs[r];
    tail.first = run.first + static_cast<uint32_t>(k);
    tail.count_ = run.count_ - static_cast<uint32_t>(k);
    runs.SetCount(r, static_cast<uint32_t>(k));
  }
  RunList runs;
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
