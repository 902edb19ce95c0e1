#pragma once
// The document's named destinations: the "Dests" name tree and, for the tests and for
// removing everything, the older "Dests" dictionary of the catalog.
//
// A name can stand in the tree under three keys, which the tree keeps apart (keys are
// compared byte by byte):
//   - PDF text in PDFDocEncoding (narrow names, mode 0 of AddNamedDestination);
//   - UTF-16BE with its byte-order mark (UTF-16 names, mode 0 of AddNamedDestinationW);
//   - the narrow name's own bytes, UTF-8 (mode 1 of either).
// Tree values are a destination array, or a dictionary holding one under "D"; added arrays
// are wrapped in a new indirect dictionary {"D": array}.
//
// No function raises: host errors give false (or the null object).

#include <vector>

#include <host/HostCalls.h>
#include <host/NavTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The key forms of a name, as bits of RemoveNamedDestinationW's answer.
enum NamedDestinationKeyForm : unsigned {
  kDestKeyPdfDocEncoding = 1,
  kDestKeyUtf16 = 2,
  kDestKeyPlainBytes = 4,
};

// ---- Tests and look-ups ----

bool HasDestsNameTree(PDDoc doc);
// The catalog's "Dests" entry is a dictionary.
bool HasDestsDictionary(PDDoc doc);
// The catalog has a "Dests" entry, or the document has a "Dests" name tree.
bool HasNamedDestinations(PDDoc doc);
// The catalog's "Dests" dictionary; the null object when there is none.
CosObj GetDestsDictionary(PDDoc doc);
// The tree holds the name (PDFDocEncoding key) with a value other than the null object.
bool NamedDestinationExists(PDDoc doc, const CString& name);
// The UTF-16 key, else the narrow name's PDFDocEncoding key.
bool NamedDestinationExistsW(PDDoc doc, const CStringW& name);
// The destination of the name (a PDFDocEncoding key); false when the tree does not hold it.
bool LookupNamedDestination(PDDoc doc, const CString& name, PDViewDest& dest);
// The UTF-16 key first, then LookupNamedDestination of the narrow name.
bool LookupNamedDestinationW(PDDoc doc, const CStringW& name, PDViewDest& dest);
// The destination under the bytes of a key string.
bool LookupNamedDestinationByKey(PDDoc doc, CosObj key, PDViewDest& dest);
// An array, or a dictionary's "D", as a view destination; false otherwise.
bool DestinationFromDestsValue(CosObj value, PDViewDest& dest);
// The value under the UTF-16 key, else under the plain-bytes key, else under the
// PDFDocEncoding key; the null object when none holds it.
CosObj GetNamedDestinationValueW(PDDoc doc, const CStringW& name);
// The zero-based page of the name's destination, resolved in the document.
bool GetNamedDestinationPage(PDDoc doc, const CString& name, ASInt32& page);
bool GetNamedDestinationPageW(PDDoc doc, const CStringW& name, ASInt32& page);
// Same page and fit type, and the numbers the fit type uses are equal ("XYZ": zoom, the top,
// and the left unless the zoom is 0; "FitR": all four; "FitH"/"FitBH": top; "FitV"/"FitBV":
// left; "Fit"/"FitB": nothing more). An undefined zoom counts as 0.
bool ViewDestinationsEqual(PDDoc doc, PDViewDest a, PDViewDest b);
bool NamedDestinationEquals(PDDoc doc, const CString& name, PDViewDest dest);

// ---- Lists ----

// The host calls the procedure with (key, value, data) for each entry; true without a tree.
bool EnumNamedDestinations(PDDoc doc, CosObjEnumProc proc, void* data);
// The text of each key / each key object, in the tree's order.
bool ListNamedDestinations(PDDoc doc, CStringArrayW& names);
bool ListNamedDestinationKeys(PDDoc doc, std::vector<CosObj>& keys);

// ---- Changes ----

// Adds (or replaces) the name's destination; the tree is made when the document has none.
// Mode 1 keys the name's plain bytes, any other mode its PDFDocEncoding form (narrow) or
// UTF-16BE form (UTF-16).
bool AddNamedDestination(PDDoc doc, const CString& name, PDViewDest dest, int mode);
bool AddNamedDestinationW(PDDoc doc, const CStringW& name, PDViewDest dest, int mode);
// Puts the destination under the key (an array wrapped under "D").
bool PutNamedDestinationByKey(PDDoc doc, CosObj key, PDViewDest dest);
// Gives the entry under the key a new view of the same page: the fit, the rectangle (the
// old one with `keepRect`) and the zoom.
bool ChangeNamedDestinationView(PDDoc doc, CosObj key, CosObj value, const char* fitName,
                                const ASFixedRect& rect, ASFixed zoom, bool keepRect);
// Puts the old name's value under the new name (mode as AddNamedDestinationW), then removes
// every key form of the old name. False for equal names or an old name the tree lacks.
bool RenameNamedDestinationW(PDDoc doc, const CStringW& oldName, const CStringW& newName, int mode);
// Removes every key form of the name the tree holds: the answer is the NamedDestinationKeyForm
// bits of the forms removed (a form whose bytes equal another's counts with it), 0 when the
// tree held none.
unsigned RemoveNamedDestinationW(PDDoc doc, const CStringW& name);
// Removes the entry whose key has the bytes of the key string.
bool RemoveNamedDestinationByKey(PDDoc doc, CosObj key);
// Removes the "Dests" entry of the catalog's "Names" dictionary.
bool RemoveDestsNameTree(PDDoc doc);
// Every entry of the tree and the tree itself; without a tree, the catalog's "Dests".
bool RemoveAllNamedDestinations(PDDoc doc);
