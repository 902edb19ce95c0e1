/*
 * Builds a table of name and value rows that describes a document, and reads or writes the parts
 * behind it: information entries, attachments, the XFA form and a private dictionary in the
 * catalog. The narrow and the wide table builder each produce the file and information rows
 * themselves, then share one template that hands the remaining rows to a callback. Row order is
 * therefore fixed by the order of the calls. Where a function catches a host error, it first gives
 * it to RethrowIfFatal and only then turns it into a failure result.
 */
#include <doctoolkit/DocumentProperties.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include <common/HostErrors.h>
#include <common/HostPaths.h>
#include <common/HostText.h>
#include <common/HostValues.h>
#include <common/MeasureUnits.h>
#include <common/PdfDate.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosXml.h>
#include <doctoolkit/Attachments.h>
#include <doctoolkit/FormFields.h>
#include <platform/FileNames.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf8ToUtf16;

// These strings serve both as keys of the information entries and as row names, and their order is
// the row order after Location.
const char* const kTextKeys[] = {"Title", "Subject", "Author", "Creator", "Producer", "Keywords"};

// The names are in the order in which the table builders add their rows. A row added, renamed or
// moved in the builders or in AddDocumentRows needs the same change here, or the empty table no
// longer lines up with a filled one.
const char* const kRowNames[] = {"Filename",
                                 "Location",
                                 "Title",
                                 "Subject",
                                 "Author",
                                 "Creator",
                                 "Producer",
                                 "Keywords",
                                 "CreationDate",
                                 "ModDate",
                                 "PDF version",
                                 "Page Count",
                                 "Portfolio",
                                 "Document Level Attachments",
                                 "Form",
                                 "XFA Form",
                                 "Field Count",
                                 "File size",
                                 "File Modified",
                                 "File Created",
                                 "First Page Size",
                                 "Page Rotation",
                                 "Security Restrictions"};

// The separate declaration carries the attribute that lets the compiler check the arguments
// against the format. The buffer limits a result to 255 characters, which is ample for the numbers
// formatted here but not for free text.
CString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString Format(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The document's file name and path; both empty for a document that has no file yet.
void FileNameAndPath(const CAcrobatDoc& doc, CString& name, CString& path) {
  name.clear();
  path.clear();
  if (PDDocGetFile(doc.HostDoc) == nullptr) return;
  doc.GetFileName(name, true);
  doc.GetFilePath(path);
}

// The stored date string is read raw and then formatted. Nothing is tested in between, so the row
// shows whatever FormatPdfDate leaves in the text.
CString DateRow(const CAcrobatDoc& doc, const char* key) {
  CString date, text;
  doc.GetInfoString(key, date);
  FormatPdfDate(date, text);
  return text;
}

// Gives the time in the local time zone and the date style of the current C locale. A time that is
// not known, cannot be converted or does not fit the buffer becomes "Unknown", so the row always
// has a value.
CString FileTimeText(bool known, const ASTimeRec& record) {
  if (!known) return "Unknown";
  std::int64_t time = 0;
  TimeRecToTime64(record, time);
  const auto seconds = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return "Unknown";
  char buffer[128];
  if (std::strftime(buffer, sizeof buffer, "%c", &local) == 0) return "Unknown";
  return buffer;
}

// The rows after the information entries, narrow; `add` receives each (name, value).
template <typename Add>
void AddDocumentRows(CAcrobatDoc& doc, Add add) {
  int major = 0, minor = 0;
  GetVersion(doc, major, minor);
  add("PDF version", Format("%d.%d", major, minor));
  add("Page Count", Format("%d", doc.GetPageCount()));
  add("Portfolio", HasEmbeddedFilesTree(doc) ? "Yes" : "No");
  add("Document Level Attachments", Format("%d", GetAttachmentCount(doc)));
  // Kept for two rows: a document with an XFA entry counts as having a form even when
  // HasFormFields finds nothing.
  const bool xfa = HasXfaForm(doc);
  add("Form", HasFormFields(doc) || xfa ? "Yes" : "No");
  add("XFA Form", xfa ? "Yes" : "No");
  add("Field Count", Format("%d", GetFormFieldCount(doc)));

  CString name, path;
  FileNameAndPath(doc, name, path);
  // The record states its own size, which has to be set before the host fills it in.
  ASFileSysItemPropsRec props{};
  props.size = sizeof props;
  // With an empty path the host is not asked at all; the size row then shows 0 and both time rows
  // "Unknown".
  const bool haveProps = !path.empty() && GetHostItemProps(path.c_str(), &props);
  // The size in full: a file of 2 GB or more is not shown as a negative number.
  add("File size", Format("%" PRIu64, haveProps ? static_cast<std::uint64_t>(props.fileSize) : 0));
  add("File Modified", FileTimeText(haveProps && props.modDateKnown, props.modDate));
  add("File Created", FileTimeText(haveProps && props.creationDateKnown, props.creationDate));

  CAcrobatPage page;
  ASFixedRect box{};
  // The tests run left to right: a page is acquired only if the document has one, and its crop box
  // is read only once it is acquired. If a step fails, both page rows still appear, as "Unknown".
  if (doc.GetPageCount() > 0 && doc.AcquirePage(page, 0) && page.GetCropBox(box)) {
    const MeasureUnit unit = GetHostUnits();
    // The fixed-point edges are converted before they are subtracted, so the difference is taken
    // in floating point. A box from 0 to 612 points is 8.50 wide when the unit is inches. The
    // page's rotation does not swap width and height.
    const double width =
        ConvertPointsToUnit(FixedToDouble(box.right) - FixedToDouble(box.left), unit);
    const double height =
        ConvertPointsToUnit(FixedToDouble(box.top) - FixedToDouble(box.bottom), unit);
    add("First Page Size", Format("%3.2f x %3.2f", width, height));
    // Brings the angle into 0 to 359, as % keeps the sign of a negative number: -90 gives -90,
    // then 270, and stays 270; 450 gives 90, then 450, then 90.
    const int rotation = ((page.GetRotation() % 360) + 360) % 360;
    add("Page Rotation", Format("%d degrees", rotation));
  } else {
    add("First Page Size", "Unknown");
    add("Page Rotation", "Unknown");
  }
  add("Security Restrictions", GetSecurityRestrictionsText(doc));
}

// Writes the text beside the file and renames it over the file once it is complete.
bool WriteWholeFile(const CString& path, const CString& text) {
  // The temporary file lies in the target's folder so that the rename stays within one file system
  // and replaces the target in a single step. mkostemp fills in the X characters in this string,
  // which is why it must be writable and is used again below.
  std::string temporary = qs::platform::TemporaryPathBeside(path, "", ".XXXXXX");
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from where the last call stopped.
  // An empty text skips the loop and yields an empty file.
  while (ok && done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0)
      ok = false;
    else
      done += static_cast<size_t>(wrote);
  }
  // The process's mask can only be read by setting another one, so it is replaced and put back at
  // once.
  const mode_t mask = umask(0);
  umask(mask);
  // mkostemp creates the file for its owner alone. This gives it the mode of an ordinary new file:
  // with a mask of 022, 0666 becomes 0644.
  ok = fchmod(fd, 0666 & ~mask) == 0 && ok;
  // close stands before the && so that the descriptor is closed even after an earlier failure; its
  // own error counts too, because a late write error may only show up here.
  ok = close(fd) == 0 && ok;
  // The target is touched only when every step before has worked. After a failure the temporary
  // file is removed and the old target is still there.
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

// Carries the output list through the enumeration's untyped client pointer; the list belongs to
// the caller.
struct EnumState {
  std::vector<CEmbeddedFileInfo>* files;
};

// Called for each entry of the name tree. An entry that ReadFilespec cannot read is skipped, and
// true is returned either way so that the enumeration goes on.
ASBool EmbeddedFileEnumProc(CosObj /*key*/, CosObj value, void* clientData) {
  auto& state = *static_cast<EnumState*>(clientData);
  CEmbeddedFileInfo info;
  if (ReadFilespec(value, info)) state.files->push_back(info);
  return true;
}

}  // namespace

// Returns the zero-based index of the new row.
int AddPropertyRow(std::vector<CPropertyRow>& rows, const CPropertyRow& row) {
  rows.push_back(row);
  return static_cast<int>(rows.size()) - 1;
}

int AddPropertyRow(std::vector<CPropertyRowW>& rows, const CPropertyRowW& row) {
  rows.push_back(row);
  return static_cast<int>(rows.size()) - 1;
}

// The rows are cleared before the document is tested, so a false result comes with an empty table
// and not with the rows of an earlier document.
bool BuildPropertiesTable(CAcrobatDoc& doc, std::vector<CPropertyRow>& rows) {
  rows.clear();
  if (doc.HostDoc == nullptr) return false;
  auto add = [&rows](const char* name, const CString& value) {
    AddPropertyRow(rows, CPropertyRow{name, value, 0});
  };
  CString text, path;
  FileNameAndPath(doc, text, path);
  add("Filename", text);
  add("Location", path);
  for (const char* key : kTextKeys) {
    doc.GetInfoString(key, text);
    add(key, text);
  }
  add("CreationDate", DateRow(doc, "CreationDate"));
  add("ModDate", DateRow(doc, "ModDate"));
  AddDocumentRows(doc, add);
  return true;
}

// Gives the same rows in the same order as the narrow builder. The text entries are read directly
// as wide strings, while the other values are made narrow and converted from UTF-8.
bool BuildPropertiesTableW(CAcrobatDoc& doc, std::vector<CPropertyRowW>& rows) {
  rows.clear();
  if (doc.HostDoc == nullptr) return false;
  auto addW = [&rows](const char* name, const CStringW& value) {
    AddPropertyRow(rows, CPropertyRowW{name, value, 0});
  };
  // Lets AddDocumentRows, which produces narrow values, fill the wide table unchanged.
  auto add = [&addW](const char* name, const CString& value) { addW(name, Utf8ToUtf16(value)); };
  CString text, path;
  FileNameAndPath(doc, text, path);
  add("Filename", text);
  add("Location", path);
  for (const char* key : kTextKeys) {
    CStringW value;
    GetInfoStringW(doc, key, value);
    addW(key, value);
  }
  add("CreationDate", DateRow(doc, "CreationDate"));
  add("ModDate", DateRow(doc, "ModDate"));
  AddDocumentRows(doc, add);
  return true;
}

// Appends to what the list already holds; it does not clear it as the two builders do.
bool BuildEmptyPropertiesTable(std::vector<CPropertyRow>& rows) {
  for (const char* name : kRowNames) {
    // The names are compared as CString because comparing two char pointers would compare
    // addresses.
    const bool unknown =
        CString(name) == "Page Rotation" || CString(name) == "Security Restrictions";
    AddPropertyRow(rows, CPropertyRow{name, unknown ? "Unknown" : "", 0});
  }
  return true;
}

// Each entry joins a text with the request method and the operation that decide it, so a new
// restriction needs only a new entry. If just the two printing operations are refused, the result
// is "No HiRes Printing,No Printing".
CString GetSecurityRestrictionsText(const CAcrobatDoc& doc) {
  struct Restriction {
    const char* text;
    ASInt32 (CAcrobatDoc::*request)(PDPermReqOpr) const;
    PDPermReqOpr operation;
  };
  static const Restriction kRestrictions[] = {
      {"No Document Editing", &CAcrobatDoc::RequestDocPermission, PDPermReqOprModify},
      {"No Changing Security", &CAcrobatDoc::RequestDocPermission, PDPermReqOprSecure},
      {"No HiRes Printing", &CAcrobatDoc::RequestDocPermission, PDPermReqOprPrintHigh},
      {"No Printing", &CAcrobatDoc::RequestDocPermission, PDPermReqOprPrintLow},
      {"No Bookmark Editing", &CAcrobatDoc::RequestBookmarkPermission, PDPermReqOprModify},
      {"No Page Inserting", &CAcrobatDoc::RequestPagePermission, PDPermReqOprCreate},
      {"No Page Deleting", &CAcrobatDoc::RequestPagePermission, PDPermReqOprDelete},
      {"No Form Editing", &CAcrobatDoc::RequestFormPermission, PDPermReqOprModify},
  };
  CString text;
  auto append = [&text](const char* item) {
    if (!text.empty()) text += ",";
    text += item;
  };
  // Any answer other than granted counts as a restriction.
  for (const Restriction& r : kRestrictions)
    if ((doc.*r.request)(r.operation) != PDPermReqGranted) append(r.text);
  if (doc.HasUsageRights()) append("Enables Extended Features in Acrobat Reader");
  return text;
}

// The outputs are set to 0 first, so a caller that ignores the result, as the table does, shows
// 0.0 and not stray values.
bool GetVersion(const CAcrobatDoc& doc, int& major, int& minor) {
  major = minor = 0;
  if (doc.HostDoc == nullptr) return false;
  ASInt16 hostMajor = 0, hostMinor = 0;
  PDDocGetVersion(doc.HostDoc, &hostMajor, &hostMinor);
  major = hostMajor;
  minor = hostMinor;
  return true;
}

// The result of the collection is not looked at: after a host error this counts the attachments
// read up to then.
int GetAttachmentCount(CAcrobatDoc& doc) {
  std::vector<CEmbeddedFileInfo> files;
  GetDocumentAttachments(doc, files);
  return static_cast<int>(files.size());
}

// Builds the full field list just for its size, so the cost grows with the form.
int GetFormFieldCount(const CAcrobatDoc& doc) {
  std::vector<CFormField> fields;
  GetFormFields(doc, fields);
  return static_cast<int>(fields.size());
}

// Looks for the tree itself, not for entries in it. A host error is not caught here and reaches
// the caller.
bool HasEmbeddedFilesTree(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  return PDNameTreeIsValid(PDDocGetNameTree(doc.HostDoc, ASAtomFromString("EmbeddedFiles")));
}

bool HasXfaForm(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  try {
    if (!IsPDDocAcroForm(doc.HostDoc)) return false;
    const CosObj catalog = doc.GetCatalog();
    // The type is tested before each dictionary access, since the Cos dictionary calls raise an
    // error on an object of another type.
    if (CosObjGetType(catalog) != CosDict) return false;
    const CosObj form = CosDictGet(catalog, ASAtomFromString("AcroForm"));
    return CosObjGetType(form) == CosDict && CosDictKnown(form, ASAtomFromString("XFA"));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// HasXfaForm has already shown that the catalog and its AcroForm entry are dictionaries, so they
// are read here without tests. Host errors from these reads go to the caller; SaveXfaAsXml calls
// this inside its try block for that reason.
CosObj GetXfaObject(const CAcrobatDoc& doc) {
  if (!HasXfaForm(doc)) return CosNewNull();
  const CosObj form = CosDictGet(doc.GetCatalog(), ASAtomFromString("AcroForm"));
  return CosDictGet(form, ASAtomFromString("XFA"));
}

bool SaveXfaAsXml(const CAcrobatDoc& doc, const CString& path) {
  if (!HasXfaForm(doc)) return false;
  // The whole XML is built in memory before the file is touched, so a failed dump leaves an
  // existing file as it was.
  CString xml;
  try {
    if (!DumpCosObjectToXml(GetXfaObject(doc), xml, true, nullptr)) return false;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return WriteWholeFile(path, xml);
}

// False means an error, no document or simply an empty value; callers cannot tell these apart by
// the result.
bool GetInfoStringW(const CAcrobatDoc& doc, const char* key, CStringW& value) {
  value.clear();
  if (doc.HostDoc == nullptr) return false;
  try {
    CHostText text;
    PDDocGetInfoASText(doc.HostDoc, key, text.Handle());
    HostTextToWide(value, text.Handle());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    value.clear();
    return false;
  }
  return !value.empty();
}

bool SetInfoStringW(const CAcrobatDoc& doc, const char* key, const CStringW& value) {
  if (doc.HostDoc == nullptr) return false;
  try {
    const CHostText text(value);
    PDDocSetInfoAsASText(doc.HostDoc, key, text.Handle());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Takes the key from the string table; a string that loads empty is refused, so nothing is written
// under an empty key.
bool SetInfoStringW(const CAcrobatDoc& doc, std::uint32_t keyString, const CStringW& value) {
  const CString key = LoadStringResource(keyString);
  if (key.empty()) return false;
  return SetInfoStringW(doc, key.c_str(), value);
}

// All four fields are passed on, empty ones included, so the record must be filled in completely.
void SetDocInfo(const CAcrobatDoc& doc, const CDocInfoRecord& info) {
  if (doc.HostDoc == nullptr) return;
  doc.SetInfoString("Title", info.Title);
  doc.SetInfoString("Author", info.Author);
  doc.SetInfoString("Subject", info.Subject);
  doc.SetInfoString("Keywords", info.Keywords);
}

// Entries are gathered in a local list and handed over at the end. After a host error the result
// is false, but the entries read before it are still delivered. A document without the tree is a
// success with an empty list.
bool GetDocumentAttachments(CAcrobatDoc& doc, std::vector<CEmbeddedFileInfo>& files) {
  files.clear();
  if (doc.HostDoc == nullptr) return false;
  std::vector<CEmbeddedFileInfo> collected;
  EnumState state{&collected};
  bool ok = true;
  try {
    const PDNameTree tree = PDDocGetNameTree(doc.HostDoc, ASAtomFromString("EmbeddedFiles"));
    if (PDNameTreeIsValid(tree)) PDNameTreeEnum(tree, EmbeddedFileEnumProc, &state);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    ok = false;
  }
  files = collected;
  return ok;
}

// Gives the null object when there is no document, catalog dictionary or entry, so callers test
// the type before using the result.
CosObj GetPrivateData(const CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return CosNewNull();
  const CosObj catalog = doc.GetCatalog();
  if (CosObjGetType(catalog) != CosDict) return CosNewNull();
  return CosDictGet(catalog, ASAtomFromString("Korvane"));
}

bool SetPrivateData(const CAcrobatDoc& doc, ASAtom key, CosObj value) {
  if (doc.HostDoc == nullptr) return false;
  try {
    const CosObj catalog = doc.GetCatalog();
    const ASAtom privateKey = ASAtomFromString("Korvane");
    CosObj data = CosDictGet(catalog, privateKey);
    // The dictionary is created at the first write. An entry of any other type under this key is
    // replaced by a new dictionary.
    if (CosObjGetType(data) != CosDict) {
      data = CosNewDict(PDDocGetCosDoc(doc.HostDoc), true, 1);
      CosDictPut(catalog, privateKey, data);
    }
    CosDictPut(data, key, value);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// The map holds owning raw pointers, so the value is deleted before its entry is erased; erasing
// alone would leak it. Pointers to the value kept elsewhere are invalid afterwards.
bool RemoveStringMapEntry(COwnedStringMap& map, const CString& key) {
  const auto found = map.find(key);
  if (found == map.end()) return false;
  delete found->second;
  map.erase(found);
  return true;
}
