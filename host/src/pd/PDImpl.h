#pragma once
// The host's PDF documents and pages over the Cos layer.

#include <atomic>
#include <map>
#include <memory>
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
  // The page list as last taken (pd::Pages): qpdf's list is valid while the page tree's
  // count of changes (CosDocRec::pageTreeChanges) stays at `pagesStamp`.
  bool pagesTaken = false;
  unsigned long pagesStamp = 0;
  std::map<QPDFObjGen, ASInt32> pageNumbers;  // each page's index in the list
  // The annotations whose appearance the host drew, drawn again before the document is
  // written (annot/AnnotAppearance.cpp).
  std::set<QPDFObjGen> drawnAnnots;
  // Set by the "ReduceFileSize" command: the document is written as small as it can be.
  bool compact = false;
  // The PDF version saves write ("1.7"; PDDocSetVersion); empty: qpdf's choice.
  std::string version;
  // The security saves write once a caller set it (pd/PDSecurity.h); null: the file's own.
  std::shared_ptr<const struct PDNewSecurity> newSecurity;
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

// The document's pages in order. The list is taken again only after a change that may
// have changed it (an edit of the page tree; cos::MarkEdited), so a call is cheap.
const std::vector<QPDFObjectHandle>& Pages(PDDocRec& doc);
// The index of a page in Pages, or -1 when it is no page of the document.
ASInt32 PageNumber(PDDocRec& doc, const QPDFObjectHandle& page);

// True when `path` is one of the files removed when the document goes (a temporary copy's
// file, PDDocRemoveFileWhenClosed).
bool RemovedWhenClosed(const PDDocRec& doc, const std::string& path);

// The catalog of a document.
QPDFObjectHandle Root(PDDocRec& doc);

// A PDF file read by qpdf and not yet a document of the host: what PDDocOpen does before the
// document exists. ParseFile touches no state of the host, so it may run on a thread of its
// own while the host goes on; with `stop`, its file is read through a source that raises
// kASErrCancelled at the next read once `stop->asked` is set, until the file was read (the
// document then reads on as any other; the source keeps `stop`). AdoptParsed makes the
// document (on the host's thread), its opener holding the one reference.
struct OpenStop {
  std::atomic<bool> asked{false};
  std::atomic<bool> read{false};  // the file was read: asking no longer stops anything
};
struct ParsedFile {
  std::unique_ptr<QPDF> qpdf;
  std::string path;
  bool repaired = false;
  bool encrypted = false;
};
ParsedFile ParseFile(const std::string& path, const char* password, bool repair,
                     std::shared_ptr<OpenStop> stop = nullptr);
PDDoc AdoptParsed(ParsedFile parsed);

// The value of a name tree's entry whose key has exactly these bytes; null when the tree
// holds no such key (PDTrees.cpp).
QPDFObjectHandle NameTreeFind(QPDFObjectHandle root, const std::string& key);

// Work that must be done on a document before it is written out (a save, or a copy made
// for rendering): a family to the right of this one installs a hook once, at start-up.
using BeforeWriteHook = void (*)(PDDocRec& doc);
void AddBeforeWriteHook(BeforeWriteHook hook);
void RunBeforeWriteHooks(PDDocRec& doc);

// Work done when a page's last reference goes (letting go of what is kept for the page),
// installed the same way. A hook does not raise.
using PageReleaseHook = void (*)(PDPageRec& page);
void AddPageReleaseHook(PageReleaseHook hook);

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

// How a copy of a document is put in place (SaveCopy). Asked: whether a file already under
// the target's name is kept (the copy then takes the first free name of "NAME_1.EXT" to
// "NAME_999.EXT", each taken atomically) or replaced. Answered: the name written and whether
// a file was replaced.
inline constexpr int kMaxNumberedNames = 999;
struct PlacedCopy {
  bool keepExisting = true;
  std::string path;
  bool replaced = false;
};

// Saves a full copy of the document (as PDDocSave with PDSaveFull | PDSaveCopy), put in place
// as `placed` asks. Raises as PDDocSave.
void SaveCopy(PDDoc doc, const std::string& target, PlacedCopy& placed);

}  // namespace qs::host::pd
