#include "view/AnnotHistory.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cos/CosImpl.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host::view {
namespace {

// A copy of a direct object down to the indirect objects it refers to (which stay shared):
// later edits of the original in place leave the copy as it was.
QPDFObjectHandle CopyDirect(QPDFObjectHandle object) {
  if (object.isIndirect()) return object;
  if (object.isArray()) {
    QPDFObjectHandle copy = QPDFObjectHandle::newArray();
    for (int i = 0; i < object.getArrayNItems(); ++i)
      copy.appendItem(CopyDirect(object.getArrayItem(i)));
    return copy;
  }
  if (object.isDictionary() && !object.isStream()) {
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (const std::string& key : object.getKeys())
      copy.replaceKey(key, CopyDirect(object.getKey(key)));
    return copy;
  }
  return object;
}

}  // namespace

// Each page's annotations: the entries of /Annots (indirect ones by reference) and the
// contents of each annotation dictionary, with a text that tells two states apart.
struct AnnotHistory::State {
  struct Annot {
    QPDFObjectHandle object;    // the entry of /Annots
    QPDFObjectHandle contents;  // a copy of its dictionary
  };
  struct Page {
    QPDFObjectHandle page;
    bool hasAnnots = false;
    std::vector<Annot> annots;
  };
  std::vector<Page> pages;
  // The annotations whose appearance the host draws again before the document is written:
  // one taken back must not be drawn (and so put back on its page) then.
  std::set<QPDFObjGen> drawn;
  std::string text;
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
    State::Page taken{page, page.hasKey("/Annots"), {}};
    QPDFObjectHandle annots = page.getKey("/Annots");
    state.text += "P";
    if (annots.isArray()) {
      for (int i = 0; i < annots.getArrayNItems(); ++i) {
        QPDFObjectHandle annot = annots.getArrayItem(i);
        QPDFObjectHandle contents =
            CopyDirect(annot.isIndirect() && annot.isDictionary()
                           ? QPDFObjectHandle::newDictionary(annot.getDictAsMap())
                           : annot);
        state.text += annot.isIndirect() ? annot.getObjGen().unparse(' ') : std::string("d");
        state.text += contents.unparse();
        taken.annots.push_back({annot, contents});
      }
    }
    state.pages.push_back(std::move(taken));
  }
  return state;
}

void AnnotHistory::Restore(const State& state) {
  PDDocRec& doc = pd::Doc(doc_, "AnnotHistory");
  for (const State::Page& page : state.pages) {
    QPDFObjectHandle dict = page.page;
    if (!page.hasAnnots) {
      dict.removeKey("/Annots");
      continue;
    }
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    for (const State::Annot& annot : page.annots) {
      QPDFObjectHandle object = annot.object;
      if (object.isIndirect() && object.isDictionary()) {
        // The same annotation object, its keys as they were.
        for (const std::string& key : object.getKeys()) object.removeKey(key);
        QPDFObjectHandle contents = CopyDirect(annot.contents);
        for (const std::string& key : contents.getKeys())
          object.replaceKey(key, contents.getKey(key));
        annots.appendItem(object);
      } else {
        annots.appendItem(CopyDirect(annot.contents));
      }
    }
    dict.replaceKey("/Annots", annots);
  }
  doc.drawnAnnots = state.drawn;
  cos::MarkChanged(*doc.cos);
  stamp_ = doc.cos->changes;
}

bool AnnotHistory::Record() {
  if (Changes() == stamp_) return false;
  stamp_ = Changes();
  State state = Take();
  if (state.text == now_->text) return false;
  undo_.push_back(std::move(*now_));
  *now_ = std::move(state);
  redo_.clear();
  return true;
}

bool AnnotHistory::Absorb() {
  if (Changes() == stamp_) return false;
  stamp_ = Changes();
  State state = Take();
  if (state.text == now_->text) return false;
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
