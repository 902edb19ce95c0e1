#include "view/AnnotHistory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "cos/CosImpl.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host::view {

namespace {

// A page's annotations written out, compressed: a step of 30,000 marks holds a few MB.
std::string PackAnnotText(const std::string& text) {
  if (text.empty()) return {};
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string packed(sizeof(std::uint64_t) + size, '\0');
  const std::uint64_t length = text.size();
  std::memcpy(packed.data(), &length, sizeof length);
  if (compress2(reinterpret_cast<Bytef*>(packed.data() + sizeof length), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                Z_BEST_SPEED) != Z_OK)
    throw std::bad_alloc();
  packed.resize(sizeof length + size);
  return packed;
}

std::string UnpackAnnotText(const std::string& packed) {
  if (packed.empty()) return {};
  std::uint64_t length = 0;
  std::memcpy(&length, packed.data(), sizeof length);
  std::string text(length, '\0');
  uLongf size = static_cast<uLongf>(length);
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data() + sizeof length),
                 static_cast<uLong>(packed.size() - sizeof length)) != Z_OK ||
      size != length)
    throw std::runtime_error("an undo step could not be read back");
  return text;
}

}  // namespace

// Each page's annotations: the entries of /Annots (the indirect ones as the objects
// themselves) and, packed, each entry's dictionary written out (what it refers to named by
// reference), a line of its length before each.
struct AnnotHistory::State {
  struct Page {
    QPDFObjectHandle page;
    bool hasAnnots = false;
    std::vector<QPDFObjectHandle> objects;
    std::string packed;
    bool operator==(const Page& other) const {
      if (page.getObjGen() != other.page.getObjGen() || hasAnnots != other.hasAnnots ||
          objects.size() != other.objects.size() || packed != other.packed)
        return false;
      for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].isIndirect() != other.objects[i].isIndirect() ||
            (objects[i].isIndirect() && objects[i].getObjGen() != other.objects[i].getObjGen()))
          return false;
      return true;
    }
  };
  std::vector<Page> pages;
  // The annotations whose appearance the host draws again before the document is written:
  // one taken back must not be drawn (and so put back on its page) then.
  std::set<QPDFObjGen> drawn;
};

AnnotHistory::AnnotHistory(PDDoc doc) : doc_(doc) {
  now_ = std::make_unique<State>(Take());
  stamp_ = Changes();
}

// The document's count of changes: while it stays, nothing changed (the annotations are not
// compared, which takes long in a document of many marks).
unsigned long AnnotHistory::Changes() const { return pd::Doc(doc_, "AnnotHistory").cos->changes; }

AnnotHistory::~AnnotHistory() = default;

AnnotHistory::State AnnotHistory::Take() const {
  State state;
  PDDocRec& doc = pd::Doc(doc_, "AnnotHistory");
  state.drawn = doc.drawnAnnots;
  for (QPDFObjectHandle page : pd::Pages(doc)) {
    State::Page taken{page, page.hasKey("/Annots"), {}, {}};
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (annots.isArray()) {
      std::string text;
      for (int i = 0; i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        // An indirect dictionary's entries are written out, not the reference to it.
        const std::string contents =
            annot.isIndirect() && annot.isDictionary()
                ? QPDFObjectHandle::newDictionary(annot.getDictAsMap()).unparse()
                : annot.unparse();
        text += std::to_string(contents.size()) + "\n" + contents;
        taken.objects.push_back(annot);
      }
      taken.packed = PackAnnotText(text);
    }
    state.pages.push_back(std::move(taken));
  }
  return state;
}

void AnnotHistory::Restore(const State& state) {
  PDDocRec& doc = pd::Doc(doc_, "AnnotHistory");
  QPDF* qpdf = doc.cos->qpdf.get();
  for (const State::Page& page : state.pages) {
    QPDFObjectHandle dict = page.page;
    if (!page.hasAnnots) {
      dict.removeKey("/Annots");
      continue;
    }
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    const std::string text = UnpackAnnotText(page.packed);
    std::size_t at = 0;
    for (QPDFObjectHandle object : page.objects) {
      const std::size_t line = text.find('\n', at);
      const std::size_t length = std::stoul(text.substr(at, line - at));
      QPDFObjectHandle contents =
          QPDFObjectHandle::parse(qpdf, text.substr(line + 1, length), "an undo step");
      at = line + 1 + length;
      if (object.isIndirect() && object.isDictionary()) {
        // The same annotation object, its keys as they were.
        for (const std::string& key : object.getKeys()) object.removeKey(key);
        for (const std::string& key : contents.getKeys())
          object.replaceKey(key, contents.getKey(key));
        annots.appendItem(object);
      } else {
        annots.appendItem(contents);
      }
    }
    dict.replaceKey("/Annots", annots);
  }
  doc.drawnAnnots = state.drawn;
  // The appearances are not part of a step (a step taken before a mark was first shown holds
  // none, and a stream drawn here is shared by every step): each mark drawn here is drawn
  // again from its entries as restored when it is next shown, and one taken back is owed
  // nothing.
  doc.cos->undrawn = state.drawn;
  cos::MarkChanged(*doc.cos);
  stamp_ = doc.cos->changes;
}

bool AnnotHistory::Record() {
  if (Changes() == stamp_) return false;
  stamp_ = Changes();
  State state = Take();
  if (state.pages == now_->pages) return false;
  undo_.push_back(std::move(*now_));
  *now_ = std::move(state);
  redo_.clear();
  return true;
}

bool AnnotHistory::Absorb() {
  if (Changes() == stamp_) return false;
  stamp_ = Changes();
  State state = Take();
  if (state.pages == now_->pages) return false;
  *now_ = std::move(state);
  // What was undone cannot be redone over a change made since.
  redo_.clear();
  return true;
}

bool AnnotHistory::CanUndo() const { return !undo_.empty(); }
bool AnnotHistory::CanRedo() const { return !redo_.empty(); }

bool AnnotHistory::Undo() {
  Absorb();
  if (undo_.empty()) return false;
  Restore(undo_.back());
  redo_.push_back(std::move(*now_));
  *now_ = std::move(undo_.back());
  undo_.pop_back();
  return true;
}

bool AnnotHistory::Redo() {
  // Changes since the last step leave nothing to redo.
  Absorb();
  if (redo_.empty()) return false;
  Restore(redo_.back());
  undo_.push_back(std::move(*now_));
  *now_ = std::move(redo_.back());
  redo_.pop_back();
  return true;
}

}  // namespace qs::host::view
