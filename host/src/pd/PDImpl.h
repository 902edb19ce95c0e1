#pragma once
// The host's PDF documents and pages over the Cos layer.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cos/CosImpl.h"

struct PDDocRec {
  ASUns32 refs = 1;
  CosDocRec* cos = nullptr;
  std::string path;       // the file it was opened from or last saved to; empty when new
  ASFile file = nullptr;  // PDDocGetFile's read handle on `path`, opened on demand
  std::map<QPDFObjGen, PDPageRec*> pages;  // the pages acquired, each once
  unsigned long pagesStamp = 0;            // `changes` when the page list was last taken
  // The annotations whose appearance the host drew, drawn again before the document is
  // written (annot/AnnotAppearance.cpp).
  std::set<QPDFObjGen> drawnAnnots;
};

struct PDPageRec {
  ASUns32 refs = 1;
  PDDocRec* doc = nullptr;  // holds one reference on the document
  QPDFObjectHandle dict;
};

namespace qs::host::pd {

// The document or page behind a handle; raises for null and for one already released.
PDDocRec& Doc(PDDoc doc, const char* call);
PDPageRec& Page(PDPage page, const char* call);

// The document's pages in order (the page list is taken again after a change).
const std::vector<QPDFObjectHandle>& Pages(PDDocRec& doc);

// The catalog of a document.
QPDFObjectHandle Root(PDDocRec& doc);

// Work that must be done on a document before it is written out (a save, or a copy made
// for rendering): a family to the right of this one installs a hook once, at start-up.
using BeforeWriteHook = void (*)(PDDocRec& doc);
void AddBeforeWriteHook(BeforeWriteHook hook);
void RunBeforeWriteHooks(PDDocRec& doc);

// A value that names a part of a document by its object (PDAnnot, PDAction, ...), made
// from and read back as the CosObj of that object.
template <typename Value>
Value FromCos(CosObj obj) {
  return Value{obj.docWord, obj.objWord};
}
template <typename Value>
CosObj ToCos(Value value) {
  return CosObj{value.docWord, value.objWord};
}

}  // namespace qs::host::pd
