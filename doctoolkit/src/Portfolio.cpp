// Portfolios: creating one with its schema, reading the schema back and naming the fields of
// attachment records by it (see doctoolkit/Portfolio.h).
#include <common/HostValues.h>
#include <doctoolkit/Portfolio.h>

#include <common/HostErrors.h>
#include <common/TextDigest.h>
#include <common/TextEncoding.h>
#include <doctoolkit/Attachments.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Builds and reads PDF portfolios as Cos objects. CreatePortfolio starts a new document, gives it
// a blank page and stores a Collection in the catalog, whose Schema holds a NewSchemaFieldDict
// entry for each usable field name. GetPortfolioSchema goes the other way: it enumerates the
// Schema through AddSchemaFieldProc into a map, and ApplySchemaFieldNames uses that map to give
// attachment properties their display names. The boolean passed to the CosNew calls says whether
// the object is indirect.
CosObj NewFixed(CosDoc cosDoc, int value) { return CosNewInteger(cosDoc, false, value); }

// A blank page of 612 x 828 points behind the last page of the page tree's root.
void AppendBlankPage(CosDoc cosDoc, CosObj catalog) {
  const CosObj pages = CosDictGet(catalog, Atom("Pages"));
  // Without a page tree there is nowhere to add the page; the error ends in the handler of
  // CreatePortfolio.
  if (CosObjGetType(pages) != CosDict) ASRaise(kASErrBadParameter);
  CosObj kids = CosDictGet(pages, Atom("Kids"));
  if (CosObjGetType(kids) != CosArray) {
    kids = CosNewArray(cosDoc, false, 1);
    CosDictPut(pages, Atom("Kids"), kids);
  }
  // The page is indirect because Kids must refer to its pages by reference.
  const CosObj page = CosNewDict(cosDoc, true, 4);
  CosDictPut(page, Atom("Type"), CosNewName(cosDoc, false, Atom("Page")));
  CosDictPut(page, Atom("Parent"), pages);
  const CosObj media = CosNewArray(cosDoc, false, 4);
  const int box[4] = {0, 0, 612, 828};
  for (int k = 0; k < 4; ++k) CosArrayInsert(media, k, NewFixed(cosDoc, box[k]));
  CosDictPut(page, Atom("MediaBox"), media);
  CosDictPut(page, Atom("Resources"), CosNewDict(cosDoc, false, 0));
  const CosObj count = CosDictGet(pages, Atom("Count"));
  // A Count that is missing or no integer is taken as 0, so the first page makes it 1.
  const ASInt32 before = CosObjGetType(count) == CosInteger ? CosIntegerValue(count) : 0;
  CosArrayInsert(kids, CosArrayLength(kids), page);
  CosDictPut(pages, Atom("Count"), CosNewInteger(cosDoc, false, before + 1));
}

}  // namespace

// S declares a text field. N, V and O hold the name, the visibility and the position, the entries
// AddSchemaFieldProc reads back.
CosObj NewSchemaFieldDict(CosDoc cosDoc, const CStringW& name, ASInt32 order) {
  const CosObj field = CosNewDict(cosDoc, true, 4);
  CosDictPut(field, Atom("Subtype"), CosNewName(cosDoc, false, Atom("S")));
  CosDictPut(field, Atom("N"), MakeCosTextString(cosDoc, name));
  CosDictPut(field, Atom("V"), CosNewBoolean(cosDoc, false, true));
  CosDictPut(field, Atom("O"), CosNewInteger(cosDoc, false, order));
  return field;
}

// Closes whatever doc had open before anything else, so that document is gone even when the answer
// is false.
bool CreatePortfolio(CAcrobatDoc& doc, const std::vector<CStringW>& fieldNames) {
  doc.Close();
  if (!doc.CreateNew()) return false;
  try {
    const CosDoc cosDoc = PDDocGetCosDoc(doc.HostDoc);
    const CosObj catalog = doc.GetCatalog();
    AppendBlankPage(cosDoc, catalog);
    // Confirms that the page tree edited by hand is read back as exactly one page.
    if (doc.GetPageCount() != 1) return false;
    const CosObj collection = CosNewDict(cosDoc, true, 20);
    CosDictPut(collection, Atom("Type"), CosNewName(cosDoc, false, Atom("Collection")));
    // D asks the viewer for the details view, a list with the schema fields as columns.
    CosDictPut(collection, Atom("View"), CosNewName(cosDoc, false, Atom("D")));
    CosDictPut(collection, Atom("D"), CosNewString(cosDoc, false, "Doc", 3));
    const CosObj schema =
        CosNewDict(cosDoc, true, static_cast<ASTArraySize>(fieldNames.size() + 1));
    ASInt32 order = 1;
    for (const CStringW& name : fieldNames) {
      // The key is the name in UTF-8, so equal names share one entry and the later one wins: "A",
      // "A" leaves a single field with order 2. For "A", "" and "C" the orders are 1 and 3.
      const CString key = qs::platform::Utf16ToUtf8(name);
      // An empty name is no key a dictionary can hold; the field keeps its place in the order.
      if (!key.empty())
        CosDictPut(schema, Atom(key.c_str()), NewSchemaFieldDict(cosDoc, name, order));
      ++order;
    }
    CosDictPut(collection, Atom("Schema"), schema);
    const CosObj sort = CosNewDict(cosDoc, false, 1);
    if (!fieldNames.empty())
      CosDictPut(sort, Atom("S"), MakeCosTextString(cosDoc, fieldNames.front()));
    CosDictPut(collection, Atom("Sort"), sort);
    // Linked to the catalog last, so an error further up leaves a document without a half-built
    // collection.
    CosDictPut(catalog, Atom("Collection"), collection);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// A field already stored under the key is replaced.
void SetSchemaField(CPortfolioSchema& schema, const CString& key,
                    const CPortfolioSchemaField& field) {
  schema[key] = field;
}

// A key that is not found leaves field untouched.
bool LookupSchemaField(const CPortfolioSchema& schema, const CString& key,
                       CPortfolioSchemaField& field) {
  const auto found = schema.find(key);
  if (found == schema.end()) return false;
  field = found->second;
  return true;
}

// Called by CosObjEnum for each schema entry, with the map as clientData. It returns true even
// after a host error it absorbed, because false would end the enumeration and lose the remaining
// fields.
ASBool AddSchemaFieldProc(CosObj key, CosObj value, void* clientData) {
  auto* schema = static_cast<CPortfolioSchema*>(clientData);
  if (schema == nullptr) return true;
  try {
    CPortfolioSchemaField field;
    // A value that is no dictionary, or an entry of the wrong type, leaves the defaults of
    // CPortfolioSchemaField in place; the key is stored all the same.
    if (CosObjGetType(value) == CosDict) {
      const CosObj n = CosDictGet(value, Atom("N"));
      if (CosObjGetType(n) == CosString) GetCosStringText(n, field.DisplayName);
      const CosObj v = CosDictGet(value, Atom("V"));
      if (CosObjGetType(v) == CosBoolean) field.Visible = CosBooleanValue(v) != 0;
      const CosObj o = CosDictGet(value, Atom("O"));
      if (CosObjGetType(o) == CosInteger) field.Order = CosIntegerValue(o);
    }
    SetSchemaField(*schema, GetCosNameOrStringText(key), field);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}

bool GetPortfolioSchema(const CAcrobatDoc& doc, CPortfolioSchema& schema) {
  schema.clear();
  // A document not marked Owned is refused like a missing one, and schema stays empty.
  if (doc.HostDoc == nullptr || !doc.Owned) return false;
  try {
    const CosObj catalog = doc.GetCatalog();
    const CosObj collection = CosDictGet(catalog, Atom("Collection"));
    if (CosObjGetType(collection) != CosDict) return false;
    const CosObj fields = CosDictGet(collection, Atom("Schema"));
    if (CosObjGetType(fields) != CosDict) return false;
    CosObjEnum(fields, AddSchemaFieldProc, &schema);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool ApplySchemaFieldNames(const CAcrobatDoc& doc, std::vector<CEmbeddedFileInfo>& files) {
  CPortfolioSchema schema;
  if (!GetPortfolioSchema(doc, schema)) return false;
  for (CEmbeddedFileInfo& info : files) {
    // The renamed entries go to a second map, since changing keys in the map being walked would
    // disturb the loop.
    CMapStringToStringW renamed;
    for (const auto& [key, value] : info.Properties) {
      CPortfolioSchemaField field;
      if (LookupSchemaField(schema, qs::platform::Utf16ToUtf8(key), field)) {
        // Two keys with the same display name fall together, and the one visited later supplies
        // the value.
        renamed[field.DisplayName] = value;
      } else {
        renamed[key] = value;
      }
    }
    info.Properties = renamed;
  }
  return true;
}
