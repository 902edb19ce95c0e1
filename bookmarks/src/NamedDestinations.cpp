/*
 * Looks up, compares, lists and edits the named destinations of a PDF, keyed by byte strings in
 * the catalog's "Dests" name tree. A text name can stand in the tree as PDFDocEncoding, as
 * UTF-16BE with a byte order mark or as UTF-8, so a look-up by name turns it into key bytes first
 * and the wide functions try several forms in turn. Entry values go in through DestsValueFor,
 * which wraps an array, and come out through DestinationFromDestsValue, which unwraps it. The
 * older "Dests" dictionary in the catalog is tested for, handed out and removed, but names are not
 * looked up in it.
 */
#include <bookmarks/NamedDestinations.h>

#include <string>

#include <common/FileSpec.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <common/TextEncoding.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

#include "DestinationArrays.h"

namespace {

// The result can be invalid when the document has no such tree, so callers test it with
// PDNameTreeIsValid before they read or write.
PDNameTree DestsTree(PDDoc doc) { return PDDocGetNameTree(doc, Atom("Dests")); }

bool IsNull(CosObj obj) { return CosObjGetType(obj) == CosNull; }

// The catalog of the document; the null object for a null document.
CosObj Catalog(PDDoc doc) {
  if (doc == nullptr) return CosNewNull();
  return CosDocGetRoot(PDDocGetCosDoc(doc));
}

// The key forms of a name, as the bytes of the key strings.
std::string PdfDocKey(const CString& name) {
  // An empty result stands for a failed conversion as well as for no bytes; the look-up and
  // removal code treats an empty key as no key. HostMemory owns the converter's buffer, and the
  // bytes are copied out by their length.
  ASInt32 length = 0;
  const HostMemory<char> bytes(ConvertToPDFDocEncoding(name.c_str(), false, length));
  if (!bytes || length <= 0) return std::string();
  return std::string(bytes.get(), static_cast<size_t>(length));
}
// For "é" the key is FE FF 00 E9, while PDFDocEncoding gives the single byte E9.
std::string Utf16Key(const CStringW& name) { return Utf16BEWithBOM(name); }
// For "é" the key is C3 A9. A name of ASCII letters has the same bytes here as in PDFDocEncoding,
// so two forms can mean one entry.
std::string PlainKey(const CStringW& name) { return qs::platform::Utf16ToUtf8(name); }

// The key goes over with its length, since a UTF-16 key holds zero bytes: "A" is FE FF 00 41.
CosObj TreeGet(PDNameTree tree, const std::string& key) {
  return PDNameTreeGet(tree, key.data(), static_cast<ASInt32>(key.size()));
}

CosObj NewKey(CosDoc doc, const std::string& bytes) {
  return CosNewString(doc, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
}

// The bytes of a key string; false for any other object.
bool KeyBytes(CosObj key, std::string& bytes) {
  if (CosObjGetType(key) != CosString) return false;
  ASTArraySize length = 0;
  const char* data = CosStringValue(key, &length);
  // A null data pointer gives an empty key whatever the length says; the callers then refuse it.
  bytes.assign(data != nullptr ? data : "", data != nullptr ? static_cast<size_t>(length) : 0);
  return true;
}

// The value a tree entry gets for a destination: an array wrapped in {"D": array}.
CosObj DestsValueFor(PDDoc doc, PDViewDest dest) {
  CosObj obj = PDViewDestGetCosObj(dest);
  // Anything but an array is stored as it is. DestinationFromDestsValue accepts both the bare
  // array and the wrapped form, so a stored destination reads back the same way.
  if (CosObjGetType(obj) != CosArray) return obj;
  CosObj wrapper = CosNewDict(PDDocGetCosDoc(doc), true, 1);
  CosDictPut(wrapper, Atom("D"), obj);
  return wrapper;
}

// On false, dest keeps the value it had. An entry that is neither an array nor a dictionary with a
// "D" counts as not found, and so does a host error that RethrowIfFatal lets pass.
bool LookupKey(PDDoc doc, const std::string& key, PDViewDest& dest) {
  try {
    const PDNameTree tree = DestsTree(doc);
    if (key.empty() || !PDNameTreeIsValid(tree)) return false;
    const CosObj value = TreeGet(tree, key);
    return !IsNull(value) && DestinationFromDestsValue(value, dest);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Tests for an entry with a value other than null and does not look at its type, so a key can
// exist here and still fail in LookupKey, for example when its value is a number.
bool KeyExists(PDDoc doc, const std::string& key) {
  try {
    const PDNameTree tree = DestsTree(doc);
    return !key.empty() && PDNameTreeIsValid(tree) && !IsNull(TreeGet(tree, key));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool PageOf(PDDoc doc, PDViewDest dest, ASInt32& page) {
  try {
    const PDViewDest resolved = PDViewDestResolve(dest, doc);
    // This exit leaves page untouched, so callers set it to -1 beforehand; the error path below
    // sets it itself.
    if (!PDViewDestIsValid(resolved)) return false;
    PDViewDestGetAttr(resolved, &page, nullptr, nullptr, nullptr);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    page = -1;
    return false;
  }
}

// Removes each key form of the name that the tree holds, except a key of the bytes of
// `keep`; the bits of the forms removed.
unsigned RemoveKeyForms(PDDoc doc, const CStringW& name, const std::string& keep) {
  // There is no try block here: a host error goes up to the caller, which has to catch it.
  if (name.empty()) return 0;
  const PDNameTree tree = DestsTree(doc);
  if (!PDNameTreeIsValid(tree)) return 0;
  const std::pair<unsigned, std::string> forms[] = {
      {kDestKeyPdfDocEncoding, PdfDocKey(CString(qs::platform::Utf16ToUtf8(name)))},
      {kDestKeyUtf16, Utf16Key(name)},
      {kDestKeyPlainBytes, PlainKey(name)},
  };
  unsigned removed = 0;
  for (const auto& [form, key] : forms) {
    // An empty keep protects nothing, because empty keys are already skipped by the first test.
    if (key.empty() || key == keep) continue;
    if (PDNameTreeRemove(tree, key.data(), static_cast<ASInt32>(key.size()))) {
      // Forms with equal bytes share one entry, and the removal of the first leaves nothing for
      // the second to find. For "Dog" the PDFDocEncoding and UTF-8 keys are both 44 6F 67, so one
      // removal sets both bits.
      for (const auto& [other, otherKey] : forms)
        if (otherKey == key) removed |= other;
    }
  }
  return removed;
}

}  // namespace

// ---- Tests and look-ups ----

bool HasDestsNameTree(PDDoc doc) {
  try {
    return doc != nullptr && PDNameTreeIsValid(DestsTree(doc));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Looks for a dictionary directly in the catalog, the older place for names; an entry of another
// type under the same key gives false.
bool HasDestsDictionary(PDDoc doc) {
  try {
    const CosObj catalog = Catalog(doc);
    return !IsNull(catalog) && CosObjGetType(CosDictGet(catalog, Atom("Dests"))) == CosDict;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool HasNamedDestinations(PDDoc doc) {
  try {
    const CosObj catalog = Catalog(doc);
    if (IsNull(catalog)) return false;
    // Presence of the key is enough here, whatever its type, which is looser than
    // HasDestsDictionary. The name tree is asked only when the key is absent.
    if (CosDictKnown(catalog, Atom("Dests"))) return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return HasDestsNameTree(doc);
}

// A missing dictionary, an entry of the wrong type, a null document and a non-fatal host error all
// come back as the null object.
CosObj GetDestsDictionary(PDDoc doc) {
  try {
    const CosObj catalog = Catalog(doc);
    if (IsNull(catalog)) return CosNewNull();
    const CosObj dests = CosDictGet(catalog, Atom("Dests"));
    return CosObjGetType(dests) == CosDict ? dests : CosNewNull();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return CosNewNull();
  }
}

bool NamedDestinationExists(PDDoc doc, const CString& name) {
  return !name.empty() && KeyExists(doc, PdfDocKey(name));
}

// Tries the UTF-16 key first and then the PDFDocEncoding key. The UTF-8 form is not tried as such,
// though for an ASCII name it equals the second key.
bool NamedDestinationExistsW(PDDoc doc, const CStringW& name) {
  if (name.empty()) return false;
  return KeyExists(doc, Utf16Key(name)) ||
         NamedDestinationExists(doc, CString(qs::platform::Utf16ToUtf8(name)));
}

bool LookupNamedDestination(PDDoc doc, const CString& name, PDViewDest& dest) {
  return !name.empty() && LookupKey(doc, PdfDocKey(name), dest);
}

bool LookupNamedDestinationW(PDDoc doc, const CStringW& name, PDViewDest& dest) {
  if (name.empty()) return false;
  // The second form is tried also when the UTF-16 key has an entry that cannot be read as a
  // destination, not just when it is absent.
  return LookupKey(doc, Utf16Key(name), dest) ||
         LookupNamedDestination(doc, CString(qs::platform::Utf16ToUtf8(name)), dest);
}

bool LookupNamedDestinationByKey(PDDoc doc, CosObj key, PDViewDest& dest) {
  std::string bytes;
  try {
    // Reading the key can raise a host error before LookupKey's own try block begins, hence the
    // separate one here.
    if (!KeyBytes(key, bytes)) return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return LookupKey(doc, bytes, dest);
}

// Writes dest only when it returns true. It checks the outer shape alone, so a caller that needs a
// usable destination must still test PDViewDestIsValid, as ChangeNamedDestinationView does.
bool DestinationFromDestsValue(CosObj value, PDViewDest& dest) {
  const CosType type = CosObjGetType(value);
  if (type == CosArray) {
    dest = PDViewDestFromCosObj(value);
    return true;
  }
  if (type == CosDict) {
    CosObj target = CosDictGet(value, Atom("D"));
    // An absent "D" reads as the null object and is refused here.
    if (CosObjGetType(target) == CosNull) return false;
    dest = PDViewDestFromCosObj(target);
    return true;
  }
  return false;
}

// Returns the entry's raw value with any {"D": ...} wrapper still on, so that
// RenameNamedDestinationW can store the same object under another key.
CosObj GetNamedDestinationValueW(PDDoc doc, const CStringW& name) {
  try {
    const PDNameTree tree = DestsTree(doc);
    if (name.empty() || !PDNameTreeIsValid(tree)) return CosNewNull();
    // The PDFDocEncoding form last, so that a name added from narrow text can be renamed.
    for (const std::string& key :
         {Utf16Key(name), PlainKey(name), PdfDocKey(CString(qs::platform::Utf16ToUtf8(name)))}) {
      // The PDFDocEncoding form is empty when the name could not be converted.
      if (key.empty()) continue;
      const CosObj value = TreeGet(tree, key);
      if (!IsNull(value)) return value;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return CosNewNull();
}

bool GetNamedDestinationPage(PDDoc doc, const CString& name, ASInt32& page) {
  // Set before the look-up, so that a name that is not found leaves -1 and not the caller's old
  // number.
  page = -1;
  PDViewDest dest{0, 0};
  return LookupNamedDestination(doc, name, dest) && PageOf(doc, dest, page);
}

bool GetNamedDestinationPageW(PDDoc doc, const CStringW& name, ASInt32& page) {
  page = -1;
  PDViewDest dest{0, 0};
  return LookupNamedDestinationW(doc, name, dest) && PageOf(doc, dest, page);
}

// Compares two destinations by what they show: the page, the fit type and just those numbers that
// the fit type uses.
bool ViewDestinationsEqual(PDDoc doc, PDViewDest a, PDViewDest b) {
  try {
    const PDViewDest ra = PDViewDestResolve(a, doc);
    const PDViewDest rb = PDViewDestResolve(b, doc);
    // Two destinations that lead nowhere are not equal, even if they are the same object.
    if (!PDViewDestIsValid(ra) || !PDViewDestIsValid(rb)) return false;
    ASInt32 pageA = -1, pageB = -1;
    ASAtom fitA = ASAtomNull, fitB = ASAtomNull;
    ASFixedRect rectA{}, rectB{};
    ASFixed zoomA = 0, zoomB = 0;
    PDViewDestGetAttr(ra, &pageA, &fitA, &rectA, &zoomA);
    PDViewDestGetAttr(rb, &pageB, &fitB, &rectB, &zoomB);
    // An undefined zoom and zoom 0 both mean that the current zoom is kept, so they are made equal
    // before the comparison.
    if (zoomA == kUndefinedCoordinate) zoomA = 0;
    if (zoomB == kUndefinedCoordinate) zoomB = 0;
    if (pageA != pageB || fitA != fitB) return false;
    // With zoom 0 the left edge is ignored: left 10, top 700 equals left 50, top 700. With zoom
    // 1.5 on both sides those two differ.
    if (fitA == Atom("XYZ"))
      return zoomA == zoomB && (zoomA == 0 || rectA.left == rectB.left) && rectA.top == rectB.top;
    if (fitA == Atom("FitR"))
      return rectA.left == rectB.left && rectA.right == rectB.right && rectA.top == rectB.top &&
             rectA.bottom == rectB.bottom;
    if (fitA == Atom("FitH") || fitA == Atom("FitBH")) return rectA.top == rectB.top;
    if (fitA == Atom("FitV") || fitA == Atom("FitBV")) return rectA.left == rectB.left;
    // The fit types left over, such as "Fit" and "FitB", are settled by page and type alone.
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool NamedDestinationEquals(PDDoc doc, const CString& name, PDViewDest dest) {
  PDViewDest named{0, 0};
  return LookupNamedDestination(doc, name, named) && ViewDestinationsEqual(doc, named, dest);
}

// ---- Lists ----

bool EnumNamedDestinations(PDDoc doc, CosObjEnumProc proc, void* data) {
  if (doc == nullptr) return false;
  try {
    const PDNameTree tree = DestsTree(doc);
    // No tree means an empty list, which is a success; false is kept for a null document and for
    // host errors.
    if (!PDNameTreeIsValid(tree)) return true;
    PDNameTreeEnum(tree, proc, data);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool ListNamedDestinations(PDDoc doc, CStringArrayW& names) {
  names.clear();
  // The array travels as an untyped pointer, so the callback and the array type must match;
  // nothing checks the pair.
  return EnumNamedDestinations(doc, CollectCosStringsProc, &names);
}

bool ListNamedDestinationKeys(PDDoc doc, std::vector<CosObj>& keys) {
  keys.clear();
  return EnumNamedDestinations(doc, CollectCosObjectsProc, &keys);
}

// ---- Changes ----

bool AddNamedDestination(PDDoc doc, const CString& name, PDViewDest dest, int mode) {
  if (doc == nullptr) return false;
  try {
    PDNameTree tree = DestsTree(doc);
    // The tree is made on demand here, unlike in PutNamedDestinationByKey, which needs an existing
    // one.
    if (!PDNameTreeIsValid(tree)) tree = PDDocCreateNameTree(doc, Atom("Dests"));
    if (!PDNameTreeIsValid(tree)) return false;
    if (name.empty() || IsNull(PDViewDestGetCosObj(dest))) return false;
    const CosDoc cos = PDDocGetCosDoc(doc);
    const CosObj value = DestsValueFor(doc, dest);
    // Mode 1 stores the bytes of the name unchanged; other modes let NewCosStringFromText build
    // the key string from the text.
    const CosObj key =
        mode == 1 ? NewKey(cos, std::string(name)) : NewCosStringFromText(cos, name, false);
    PDNameTreePut(tree, key, value);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool AddNamedDestinationW(PDDoc doc, const CStringW& name, PDViewDest dest, int mode) {
  if (doc == nullptr) return false;
  try {
    PDNameTree tree = DestsTree(doc);
    if (!PDNameTreeIsValid(tree)) tree = PDDocCreateNameTree(doc, Atom("Dests"));
    if (!PDNameTreeIsValid(tree)) return false;
    if (name.empty() || IsNull(PDViewDestGetCosObj(dest))) return false;
    const CosObj value = DestsValueFor(doc, dest);
    // Mode 1 chooses UTF-8 and other modes UTF-16: "é" is stored as C3 A9 or as FE FF 00 E9.
    const std::string key = mode == 1 ? PlainKey(name) : Utf16Key(name);
    PDNameTreePut(tree, NewKey(PDDocGetCosDoc(doc), key), value);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Stores under the given key object without converting it, so a key taken from
// ListNamedDestinationKeys addresses the same entry again.
bool PutNamedDestinationByKey(PDDoc doc, CosObj key, PDViewDest dest) {
  try {
    if (IsNull(PDViewDestGetCosObj(dest))) return false;
    const PDNameTree tree = DestsTree(doc);
    if (!PDNameTreeIsValid(tree)) return false;
    PDNameTreePut(tree, key, DestsValueFor(doc, dest));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool ChangeNamedDestinationView(PDDoc doc, CosObj key, CosObj value, const char* fitName,
                                const ASFixedRect& rect, ASFixed zoom, bool keepRect) {
  if (fitName == nullptr) return false;
  try {
    const ASAtom fit = Atom(fitName);
    PDViewDest old{0, 0};
    // The order matters: the old value must be decoded and found valid before its page and
    // rectangle are read below.
    if (!IsKnownFitType(fit) || !DestinationFromDestsValue(value, old) || !PDViewDestIsValid(old))
      return false;
    ASInt32 page = -1;
    ASFixedRect oldRect{};
    PDViewDestGetAttr(old, &page, nullptr, &oldRect, nullptr);
    // The page comes from the old destination, while fit and zoom come from the caller; keepRect
    // decides whose rectangle is used.
    const PDViewDest made = NewDestinationArray(doc, page, fit, keepRect ? oldRect : rect, zoom);
    if (IsNull(PDViewDestGetCosObj(made))) return false;
    return PutNamedDestinationByKey(doc, key, made);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool RenameNamedDestinationW(PDDoc doc, const CStringW& oldName, const CStringW& newName,
                             int mode) {
  if (oldName.empty() || newName.empty() || oldName == newName) return false;
  try {
    const PDNameTree tree = DestsTree(doc);
    if (!PDNameTreeIsValid(tree)) return false;
    const CosObj value = GetNamedDestinationValueW(doc, oldName);
    if (IsNull(value)) return false;
    const std::string key = mode == 1 ? PlainKey(newName) : Utf16Key(newName);
    // The new entry is written before the old keys go, so an error in between leaves the
    // destination under both names and does not lose it.
    PDNameTreePut(tree, NewKey(PDDocGetCosDoc(doc), key), value);
    // A key form of the old name can have the new key's bytes (the PDFDocEncoding bytes of
    // one name can be the UTF-8 bytes of another); that entry now holds the renamed
    // destination and stays.
    RemoveKeyForms(doc, oldName, key);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Returns the kDestKey bits of the forms removed; 0 stands both for nothing removed and for a
// non-fatal host error.
unsigned RemoveNamedDestinationW(PDDoc doc, const CStringW& name) {
  try {
    return RemoveKeyForms(doc, name, std::string());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return 0;
  }
}

// Removes the one entry with exactly these bytes; other forms of the same name stay.
bool RemoveNamedDestinationByKey(PDDoc doc, CosObj key) {
  try {
    const PDNameTree tree = DestsTree(doc);
    std::string bytes;
    if (!PDNameTreeIsValid(tree) || !KeyBytes(key, bytes) || bytes.empty()) return false;
    return PDNameTreeRemove(tree, bytes.data(), static_cast<ASInt32>(bytes.size()));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool RemoveDestsNameTree(PDDoc doc) {
  try {
    PDDocRemoveNameTree(doc, Atom("Dests"));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool RemoveAllNamedDestinations(PDDoc doc) {
  if (doc == nullptr) return false;
  try {
    if (!HasNamedDestinations(doc)) return true;
    if (HasDestsNameTree(doc)) {
      // The keys are gathered first so that the tree is not changed while it is being enumerated.
      // A key that cannot be removed does not stop the loop, since the whole tree is removed next.
      std::vector<CosObj> keys;
      ListNamedDestinationKeys(doc, keys);
      for (const CosObj key : keys) RemoveNamedDestinationByKey(doc, key);
      if (!RemoveDestsNameTree(doc)) return false;
    }
    // The older dictionary goes too, also beside a tree: "all" leaves no name behind.
    const CosObj catalog = Catalog(doc);
    if (CosDictKnown(catalog, Atom("Dests"))) CosDictRemove(catalog, Atom("Dests"));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
