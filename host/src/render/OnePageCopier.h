#pragma once
// The objects of a one-page copy made for drawing, taken from the document one at a time
// from a list of those still to copy, never by following references down the stack: however
// deep the document's objects nest (20,000 forms, each naming the next), copying them costs
// the stack of the shallowest. qpdf's own foreign copy follows each reference down the stack
// and overflows it there.

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>

namespace qs::host::render {

class OnePageCopier {
 public:
  explicit OnePageCopier(QPDF& to);

  // `value`, of the document, as a value of the copy: each indirect object becomes one
  // object of the copy (once, however often it is named), direct arrays and dictionaries
  // are built anew around their entries (nested at most kMaxDirectDepth deep; deeper ones
  // become null) and scalars are copied. Pages and nodes of the page tree become null
  // wherever they are named: nothing a page draws with is one. Indirect objects get their
  // entries, and streams their data (as stored, with its filters), in Finish.
  QPDFObjectHandle Copy(QPDFObjectHandle value);

  // The document's streams (forms, patterns' cells, glyph procedures) to copy as drawing
  // nothing: no data and no /Resources, so that nothing they name is copied for them.
  void DrawNothing(std::set<QPDFObjGen> streams) { nothing_ = std::move(streams); }

  // Fills the objects Copy made with what they hold, copying what that names in turn,
  // until nothing named is left to copy.
  void Finish();

  static constexpr int kMaxDirectDepth = 64;

 private:
  class RawData;

  QPDFObjectHandle Reserve(QPDFObjectHandle object);
  QPDFObjectHandle CopyDirect(QPDFObjectHandle value, int depth);

  QPDF& to_;
  std::shared_ptr<RawData> data_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;  // by the document's object
  std::set<QPDFObjGen> nothing_;
  // The objects copied whose entries are still to copy: the document's, the copy's.
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> left_;
};

}  // namespace qs::host::render
