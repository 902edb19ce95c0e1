// Catalog entries, usage-rights permissions and document information copied between
// documents.
#include <doctoolkit/CatalogEntries.h>

#include <common/HostErrors.h>
#include <host/HostError.h>

namespace {

// Handled as text, one key at a time; an empty value in the source leaves the target's own value
// alone.
constexpr const char* kInfoKeys[] = {"Title",   "Author",   "Subject",     "Keywords",
                                     "Creator", "Producer", "CreationDate"};
// "Perms" is not in this list: usage rights are copied by CopyPermsFromFile alone.
constexpr const char* kCatalogKeys[] = {
    "URI",        "Lang",     "AA",         "OutputIntents",     "OpenAction", "PageMode",
    "PageLayout", "MarkInfo", "SpiderInfo", "ViewerPreferences", "Metadata"};

// The catalog's entry of `key` copied into the target document's catalog.
bool CopyEntry(const CAcrobatDoc& target, CosObj sourceCatalog, const char* key) {
  const ASAtom atom = ASAtomFromString(key);
  // The type is tested first because CosDictKnown needs a dictionary.
  if (CosObjGetType(sourceCatalog) != CosDict || !CosDictKnown(sourceCatalog, atom)) return false;
  CosObj value = CosDictGet(sourceCatalog, atom);
  if (CosObjGetType(value) == CosNull) return false;
  CosObj targetCatalog = target.GetCatalog();
  if (CosObjGetType(targetCatalog) != CosDict) return false;
  // A Cos object belongs to its document, so the value is copied into the target's, together with
  // the indirect objects it refers to. Putting it replaces an entry already there.
  CosObj copy = CosObjCopy(value, CosObjGetDoc(targetCatalog), true);
  CosDictPut(targetCatalog, atom, copy);
  return true;
}

}  // namespace

// False covers an absent entry as well as a failed copy, so it need not mean an error. Fatal host
// errors are raised again.
bool CopyCatalogEntry(CAcrobatDoc& target, const CAcrobatDoc& source, const char* key) {
  if (target.HostDoc == nullptr || source.HostDoc == nullptr || key == nullptr) return false;
  try {
    return CopyEntry(target, source.GetCatalog(), key);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CopyDocumentActions(CAcrobatDoc& target, const CAcrobatDoc& source) {
  return CopyCatalogEntry(target, source, "AA");
}

bool CopyCatalogMetadata(CAcrobatDoc& target, const CAcrobatDoc& source) {
  return CopyCatalogEntry(target, source, "Metadata");
}

// Opens the file for the length of the call. A file without "Perms" counts as success and leaves
// the document and its flags unchanged.
bool CopyPermsFromFile(CAcrobatDoc& doc, const char* path) {
  if (path == nullptr || doc.HostDoc == nullptr) return false;
  CAcrobatDoc source(false);
  if (!source.Open(CString(path))) return false;
  try {
    CosObj catalog = source.GetCatalog();
    if (CosObjGetType(catalog) == CosDict && CosDictKnown(catalog, ASAtomFromString("Perms"))) {
      if (!CopyEntry(doc, catalog, "Perms")) return false;
      // Marks the document as changed and asks for a full save in place of an incremental one.
      PDDocSetFlags(doc.HostDoc, PDDocNeedsSave | PDDocRequiresFullSave);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// A best-effort copy: once the target is open the result is true, even if single entries could not
// be copied. A closed source counts as nothing to copy.
bool CopyDocumentProperties(CAcrobatDoc& target, const CAcrobatDoc& source) {
  if (target.HostDoc == nullptr) return false;
  if (source.HostDoc == nullptr) return true;
  for (const char* key : kInfoKeys) {
    CString value;
    // The try block sits inside the loop so that one failing key does not stop the others.
    try {
      if (source.GetInfoString(key, value) && !value.empty()) target.SetInfoString(key, value);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
  }
  for (const char* key : kCatalogKeys) CopyCatalogEntry(target, source, key);
  return true;
}
