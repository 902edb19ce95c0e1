#pragma once
// The host's Cos layer over qpdf: a Cos document owns one QPDF, and a CosObj names one of
// its objects through the document's object table.
//
// A CosObj is (document serial, table index + 1). An indirect object has one table entry
// per object number and generation; a direct object one entry per qpdf object (qpdf
// shares a direct object between the container that holds it and every handle read from
// it), so two reads of the same object give the same CosObj. Every direct null is the
// zero CosObj. The direct scalars the host makes are shared by value (SharedScalar): two new
// direct numbers, booleans, names or short strings of the same value are one CosObj. The table
// holds its handles until the document closes; that keeps the identity of what a caller holds, and
// costs nothing in the files written (a save writes only what the document references).

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <host/CosTypes.h>
#include <host/PDTypes.h>

struct CosDocRec {
  struct Entry {
    QPDFObjectHandle handle;
  };

  ASUns32 serial = 0;
  std::unique_ptr<QPDF> qpdf;
  PDDocRec* pdDoc = nullptr;
  PDDocFlags flags = 0;
  unsigned long changes = 0;  // counts the changes made through the host's calls
  // Counts the changes that may have changed the page list: edits of the catalog, of the
  // page tree's nodes and their /Kids arrays, and of a /Kids entry anywhere (MarkEdited).
  unsigned long pageTreeChanges = 0;
  // The catalog, the page tree's nodes and their /Kids arrays (qpdf's objects, by address)
  // when the page list was last taken (pd::Pages).
  std::unordered_set<const void*> pageTree;
  std::deque<Entry> entries;
  std::map<QPDFObjGen, ASUns32> indirectIndex;
  std::unordered_map<const void*, ASUns32> directIndex;
  // CosStringValue's copies of strings' bytes, by table index (few entries are strings read
  // that way, so the copies are kept apart from the table).
  std::unordered_map<ASUns32, std::string> stringBytes;
  // The name objects that CosObjEnum hands out for dictionary keys, one per key, so that
  // enumerating again adds nothing to the table.
  std::unordered_map<std::string, CosObj> keyNames;
  // The information dictionary the host made for the trailer alone (InfoDictToWrite).
  QPDFObjGen ownInfo;
  // Annotations whose appearance the host is to draw but has not yet: drawn when a caller
  // first reads their appearance (or everything of them, or copies them) and before a save.
  // A document of many marks never holds the appearances of those removed before the save.
  std::set<QPDFObjGen> undrawn;
  // Annotations PDPageCreateAnnot made that no array has held since: none of them can be in
  // a page's /Annots, so adding one to a page needs no look through the page's entries. An
  // annotation leaves the set when it goes into an array (PDPageAddAnnot, CosArrayPut,
  // CosArrayInsert).
  std::set<QPDFObjGen> freshAnnots;
  // The direct scalars the host makes (numbers, booleans, names, short strings), one object
  // per value and kind (SharedScalar). qpdf's scalars are never changed in place and a direct
  // object is written by value wherever it stands, so the containers that hold the same value
  // may hold one object: a mark's coordinates, colour, flags and names are otherwise a few
  // hundred bytes each. Emptied whenever it reaches its size limit.
  std::unordered_map<std::string, QPDFObjectHandle> scalars;
  // The page content model's state of the document (its fonts, the pages' cached content;
  // PageContent.cpp). Declared last, so it goes before the QPDF whose objects it holds.
  std::shared_ptr<void> content;
};

namespace qs::host::cos {

// A new Cos document over `qpdf`, registered under a new serial number.
CosDocRec* NewDoc(std::unique_ptr<QPDF> qpdf, PDDocRec* pdDoc);
// The open document over `qpdf`, or null.
CosDocRec* DocOfQpdf(const QPDF* qpdf);
// Unregisters and destroys the document; CosObj values of it raise from then on.
void DestroyDoc(CosDocRec* doc);

// True while the document with this serial number is open.
bool IsOpen(ASUns32 serial);

// The document behind a CosDoc handle; raises for null or a closed document.
CosDocRec& Doc(CosDoc doc, const char* call);
// The document of an object; raises for the null object and for a closed document.
CosDocRec& DocOf(CosObj obj, const char* call);
// The document of an object, or null for the null object; raises for a closed document.
CosDocRec* FindDocOf(CosObj obj, const char* call);

// The qpdf handle of an object (a new null for the null object).
QPDFObjectHandle Handle(CosObj obj, const char* call);
// The CosObj of a handle of `doc`.
CosObj Wrap(CosDocRec& doc, const QPDFObjectHandle& handle);

// Records that an object of the document changed, one that is no part of the page tree
// (a page's own entries, an annotation, new content): the page list stays as it was.
void MarkChanged(CosDocRec& doc);
// Records that `container` (a dictionary, with the `key` set or removed, or an array) changed
// through the Cos calls: a change of the catalog, of a node of the page tree or its /Kids, or
// of a /Kids entry anywhere (a page could become a node), has the page list taken again.
void MarkEdited(CosDocRec& doc, QPDFObjectHandle container, const std::string& key = {});

// The information dictionary that writes go to: an indirect object that only the trailer
// holds. The file's own /Info may be any object (the catalog, a page) that others also
// refer to, so the first time one is asked for, a new object with the same entries takes
// its place in the trailer and the file's object is left as it was; a document without
// one gets an empty one.
QPDFObjectHandle InfoDictToWrite(CosDocRec& doc);

// Raises kASErrBadParameter: "<call>: <what>".
[[noreturn]] void BadParameter(const char* call, const std::string& what);

// The handle of `obj` when it has type `type` (a stream counts as a dictionary where
// `streamAsDict`, and its dictionary is returned); raises otherwise.
QPDFObjectHandle Expect(CosObj obj, CosType type, const char* call, bool streamAsDict = false);

// The Cos type of a handle.
CosType TypeOf(QPDFObjectHandle handle);

// A value put into a container of `doc`: the null object, or an object of `doc`.
QPDFObjectHandle ValueFor(CosDocRec& doc, CosObj value, const char* call);

// "/Name" for an atom.
std::string NameKey(ASAtom atom);

// A number as a fixed value, clamped to the fixed range.
ASFixed NumberToFixed(QPDFObjectHandle number);
// A fixed value as a PDF number: an integer when it is whole.
QPDFObjectHandle FixedToNumber(ASFixed value);

// The document's one direct object of a scalar value (CosDocRec::scalars); made by `make`
// the first time. `kind` tells values of different types or writings apart. A string longer
// than a few dozen bytes is not shared: `make` makes a new one each time.
QPDFObjectHandle SharedScalar(CosDocRec& doc, char kind, std::string_view bytes,
                              QPDFObjectHandle (*make)(std::string_view bytes));
// FixedToNumber's value, shared.
QPDFObjectHandle SharedNumber(CosDocRec& doc, ASFixed value);
QPDFObjectHandle SharedInteger(CosDocRec& doc, long long value);
// A name ("/Name"), shared.
QPDFObjectHandle SharedName(CosDocRec& doc, const std::string& name);
// A string of these bytes, shared when short.
QPDFObjectHandle SharedString(CosDocRec& doc, std::string_view bytes);

// What draws an annotation of `undrawn` (set by the annotation family) and takes it out.
using DrawUndrawnProc = void (*)(CosDocRec& doc, QPDFObjectHandle annot);
void SetDrawUndrawnProc(DrawUndrawnProc proc);
// Draws the annotation now when its drawing is still owed: before a caller reads its
// appearance entries, enumerates it or copies it.
void DrawIfUndrawn(CosDocRec& doc, const QPDFObjectHandle& object);
// Draws every annotation of the document whose drawing is owed: before code works on the
// document's objects below the Cos calls (copies into another document, flattening).
void DrawAllUndrawn(CosDocRec& doc);
// Draws the owed annotations that `object` reaches (through any entry, page links too):
// before it is copied into another document, which takes only what it reaches.
void DrawReachableUndrawn(CosDocRec& doc, QPDFObjectHandle object);

// Every object of the document's own creation passes through here: made indirect when
// asked, then wrapped.
CosObj NewObject(CosDocRec& doc, QPDFObjectHandle handle, bool indirect);

// An indirect object of another document copied into `to`, with everything it reaches
// (qpdf's foreign copy, which copies a graph once per pair of documents). A node of the
// page tree (/Type /Pages) is no value another document can hold: qpdf leaves such nodes
// out of what it copies, references to them becoming null, and so is one given at the top
// (the null object), which qpdf would answer with an empty handle. qpdf's copy follows each
// reference down the stack: an object whose references nest deeper than that can bear
// (some 10,000 arrays and dictionaries inside one another) raises kPDErrDamaged instead.
QPDFObjectHandle CopyForeign(QPDF& to, QPDFObjectHandle object);

}  // namespace qs::host::cos
