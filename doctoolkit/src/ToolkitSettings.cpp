// The settings records of the toolkit's text operations (see doctoolkit/ToolkitSettings.h).
#include <doctoolkit/ToolkitSettings.h>

#include <common/Filename.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/StringUtils.h>
#include <common/UniqueNames.h>
#include <host/HostError.h>
#include <platform/Strings.h>

namespace {

// Owns a cabinet the function made, destroying it on every way out.
class OwnedCab {
 public:
  // The new cabinet may be null, so callers that fill a whole record test get() before they write.
  OwnedCab() : m_cab(ASCabNew()) {}
  // Takes over a cabinet made elsewhere, such as a loaded one. Null is accepted, and the
  // destructor then does nothing.
  explicit OwnedCab(ASCab cab) : m_cab(cab) {}
  ~OwnedCab() {
    if (m_cab != nullptr) ASCabDestroy(m_cab);
  }
  // A copy would hold the same handle, and the two destructors would destroy one cabinet twice.
  OwnedCab(const OwnedCab&) = delete;
  OwnedCab& operator=(const OwnedCab&) = delete;
  ASCab get() const { return m_cab; }
  // Hands the cabinet over to a new owner.
  ASCab release() {
    // The member is set to null so that the destructor leaves the cabinet alone. This is needed
    // wherever ASCabPutCab makes a parent cabinet the owner.
    ASCab cab = m_cab;
    m_cab = nullptr;
    return cab;
  }

 private:
  ASCab m_cab;
};

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// The ends move inward until they meet a character that is not blank. Text of blanks only ends
// with first equal to last and gives an empty string.
CString Trimmed(const CString& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// A missing key reads as false, so a new switch added to a record is off when an older file is
// loaded.
bool GetBool(ASConstCab cab, const char* key) { return ASCabGetBool(cab, key, false) != 0; }

CStringW GetText(ASConstCab cab, const char* key, const char16_t* defaultValue) {
  CStringW out;
  CabGetText(out, key, cab, defaultValue);
  return out;
}

CString GetString(ASConstCab cab, const char* key, const char* defaultValue) {
  CString out;
  CabGetString(out, key, cab, defaultValue);
  return out;
}

// Saves a cabinet the writer fills into the file.
template <typename Writer>
bool SaveCabToFile(const CStringW& path, Writer&& write) {
  // The result is that of CabSaveToFile, or false if no cabinet could be made. Whatever the writer
  // returns is not looked at, so a writer can report failure only by raising an error.
  return GuardedHostCall([&] {
    OwnedCab cab;
    if (cab.get() == nullptr) return false;
    write(cab.get());
    return CabSaveToFile(path, cab.get());
  });
}

// Loads the file into a cabinet and gives it to the reader; false when it cannot be loaded.
template <typename Reader>
bool LoadCabFromFile(const CStringW& path, Reader&& read) {
  // The cabinet is destroyed when this call ends, so the reader must copy what it wants to keep
  // and hold no handle into it.
  return GuardedHostCall([&] {
    OwnedCab cab(CabLoadFromFile(path));
    if (cab.get() == nullptr) return false;
    read(cab.get());
    return true;
  });
}

}  // namespace

// ---- Extracting and deleting by text ----

void CExtractByTextSettings::SaveToCab(ASCab cab) const {
  // Emptying comes first, so that entries from an earlier use of the cabinet do not stay beside
  // the new ones. Key names are the file format: LoadFromCab reads the same twelve, and a renamed
  // key would no longer be found in saved files.
  ASCabMakeEmpty(cab);
  CabPutText("OutputFolder", cab, OutputFolder);
  CabPutText("Prefix", cab, Prefix);
  CabPutText("Suffix", cab, Suffix);
  CabPutText("SearchList", cab, SearchList);
  CabPutText("StubMessage", cab, StubMessage);
  ASCabPutBool(cab, "UseRegex", UseRegex);
  ASCabPutBool(cab, "MatchCase", MatchCase);
  ASCabPutBool(cab, "WholeWords", WholeWords);
  ASCabPutBool(cab, "ReplaceWithStub", ReplaceWithStub);
  ASCabPutBool(cab, "DeleteExtractedPages", DeleteExtractedPages);
  ASCabPutBool(cab, "HighlightWords", HighlightWords);
  ASCabPutBool(cab, "OverwriteExistingFiles", OverwriteExistingFiles);
}

// Overwrites the twelve saved fields, so nothing set before the call survives in them. For keys
// that are not there, switches become false, while the stub message and the prefix have default
// texts of their own.
void CExtractByTextSettings::LoadFromCab(ASConstCab cab) {
  SearchList = GetText(cab, "SearchList", nullptr);
  UseRegex = GetBool(cab, "UseRegex");
  MatchCase = GetBool(cab, "MatchCase");
  WholeWords = GetBool(cab, "WholeWords");
  ReplaceWithStub = GetBool(cab, "ReplaceWithStub");
  DeleteExtractedPages = GetBool(cab, "DeleteExtractedPages");
  HighlightWords = GetBool(cab, "HighlightWords");
  OverwriteExistingFiles = GetBool(cab, "OverwriteExistingFiles");
  StubMessage = GetText(cab, "StubMessage", u"This page has been deleted");
  OutputFolder = GetText(cab, "OutputFolder", nullptr);
  // The trailing space belongs to the default, as the base name is joined straight on: "Report"
  // gives "Extracted from Report.pdf".
  Prefix = GetText(cab, "Prefix", u"Extracted from ");
  Suffix = GetText(cab, "Suffix", nullptr);
}

// Joins folder, prefix, base name, suffix and ".pdf". With folder "C:\Out", prefix "Extracted from
// ", no suffix and base name "Report", the path is "C:\Out\Extracted from Report.pdf". Without a
// folder it returns false and leaves path alone.
bool CExtractByTextSettings::BuildOutputPath(const CStringW& baseName, CStringW& path) {
  if (OutputFolder.empty()) return false;
  // back() needs a string that is not empty, which the test above ensures.
  const char16_t last = OutputFolder.back();
  // The separator is added to the member itself, so the record keeps it, a later save writes it,
  // and the method cannot be const.
  if (last != u'\\' && last != u'/') AppendPathSeparator(OutputFolder);
  path = OutputFolder + Prefix + baseName + Suffix + u".pdf";
  // Only with overwriting off is the path altered to a name not yet taken; otherwise it may name
  // an existing file.
  if (!OverwriteExistingFiles) MakeUniqueFileNameParens(path);
  return true;
}

bool SaveExtractByTextSettingsToFile(const CExtractByTextSettings& settings, const CStringW& path) {
  return SaveCabToFile(path, [&](ASCab cab) { settings.SaveToCab(cab); });
}

bool LoadExtractByTextSettingsFromFile(CExtractByTextSettings& settings, const CStringW& path) {
  // Read into a copy, so that a file that fails halfway leaves the record as it was.
  CExtractByTextSettings read = settings;
  if (!LoadCabFromFile(path, [&](ASCab cab) { read.LoadFromCab(cab); })) return false;
  settings = read;
  return true;
}

// ---- Highlighting ----

void SaveHighlightItem(const CHighlightText& item, ASCab cab, const char* key) {
  OwnedCab sub;
  ASCabPutInt(sub.get(), "PageNum", item.PageNum);
  // The color is stored as a signed integer and cast back on loading. The 32 bits stay the same,
  // even for values with the top bit set, which are negative in the cabinet.
  ASCabPutInt(sub.get(), "Color", static_cast<ASInt32>(item.Color));
  CabPutText("Text", sub.get(), item.Text);
  CabPutText("Note", sub.get(), item.Note);
  // Only the filled cabinet is handed to the parent. If an earlier step raises an error, sub still
  // owns the cabinet and destroys it.
  ASCabPutCab(cab, key, sub.release());
}

// When the key is missing or holds something other than a cabinet, the item keeps the values it
// came with.
void LoadHighlightItem(CHighlightText& item, ASConstCab cab, const char* key) {
  if (ASCabGetType(cab, key) != kASValueCabinet) return;
  // This handle belongs to the parent cabinet, so it is not put in an OwnedCab, which would
  // destroy it.
  const ASConstCab sub = ASCabGetCab(cab, key);
  item.Text = GetText(sub, "Text", nullptr);
  item.Note = GetText(sub, "Note", nullptr);
  item.PageNum = ASCabGetInt(sub, "PageNum", 0);
  item.Color = static_cast<std::uint32_t>(ASCabGetInt(sub, "Color", 255));
}

// Stores the list as a cabinet whose keys are the positions: three items become "0", "1" and "2".
// An empty list is still written, as an empty cabinet.
void SaveHighlightItems(ASCab cab, const char* key, const std::vector<CHighlightText>& items) {
  OwnedCab list;
  for (size_t i = 0; i < items.size(); ++i)
    SaveHighlightItem(items[i], list.get(), std::to_string(i).c_str());
  ASCabPutCab(cab, key, list.release());
}

// Counts up from "0" and stops at the first number that is missing, so the keys must have no gap:
// "0", "1" and "3" would give two items. The list is emptied first, and stays empty if the key
// holds no cabinet.
void LoadHighlightItems(ASConstCab cab, const char* key, std::vector<CHighlightText>& items) {
  items.clear();
  if (ASCabGetType(cab, key) != kASValueCabinet) return;
  const ASConstCab list = ASCabGetCab(cab, key);
  for (int i = 0;; ++i) {
    const std::string name = std::to_string(i);
    if (!ASCabKnown(list, name.c_str())) break;
    // A fresh item per pass keeps values from passing to the next one. An entry that is known but
    // is not a cabinet is still added, with the values of a new item.
    CHighlightText item;
    LoadHighlightItem(item, list, name.c_str());
    items.push_back(item);
  }
}

// Writes the whole record into one cabinet, with the items and the font filter under keys of their
// own. CopyHighlightSettings also depends on it, so a field left out here is lost in copies as
// well as in files.
bool CHighlightSettings::SaveToCab(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "MatchCase", MatchCase);
  ASCabPutBool(cab, "MatchWholeWords", MatchWholeWords);
  ASCabPutBool(cab, "ReportResults", ReportResults);
  ASCabPutBool(cab, "SearchVisiblePagesOnly", SearchVisiblePagesOnly);
  ASCabPutBool(cab, "ShowCommentsPanel", ShowCommentsPanel);
  ASCabPutBool(cab, "AddComments", AddComments);
  ASCabPutBool(cab, "UsePallete", UsePallete);
  ASCabPutBool(cab, "UseRegex", UseRegex);
  ASCabPutBool(cab, "UseProcessingArea", UseProcessingArea);
  CabPutRect("Area", cab, Area);
  FontFilter.SaveToCab("FontFilter", cab);
  SaveHighlightItems(cab, "Items", Items);
  ASCabPutInt(cab, "Color", static_cast<ASInt32>(Color));
  CabPutText("Regex", cab, Regex);
  // The page range gets the cabinet itself and no key, so the names of its entries must not clash
  // with those used here.
  PageRange.WriteToCab(cab);
  return true;
}

bool CHighlightSettings::LoadFromCab(ASConstCab cab) {
  LoadHighlightItems(cab, "Items", Items);
  Regex = GetText(cab, "Regex", nullptr);
  // This default serves the record's own color; an item without a color falls back to 255 in
  // LoadHighlightItem instead.
  Color = static_cast<std::uint32_t>(ASCabGetInt(cab, "Color", 0x0000FFFF));
  MatchCase = GetBool(cab, "MatchCase");
  MatchWholeWords = GetBool(cab, "MatchWholeWords");
  ReportResults = GetBool(cab, "ReportResults");
  SearchVisiblePagesOnly = GetBool(cab, "SearchVisiblePagesOnly");
  ShowCommentsPanel = GetBool(cab, "ShowCommentsPanel");
  AddComments = GetBool(cab, "AddComments");
  UseRegex = GetBool(cab, "UseRegex");
  UsePallete = GetBool(cab, "UsePallete");
  PageRange.ReadFromCab(cab);
  CabGetRect("Area", cab, Area);
  UseProcessingArea = GetBool(cab, "UseProcessingArea");
  FontFilter.LoadFromCab("FontFilter", cab);
  return true;
}

bool SaveHighlightSettingsToFile(const CHighlightSettings& settings, const CStringW& path) {
  return SaveCabToFile(path, [&](ASCab cab) { settings.SaveToCab(cab); });
}

bool LoadHighlightSettingsFromFile(CHighlightSettings& settings, const CStringW& path) {
  // As with the extraction settings, the target changes only after the whole load has succeeded.
  CHighlightSettings read = settings;
  if (!LoadCabFromFile(path, [&](ASCab cab) { read.LoadFromCab(cab); })) return false;
  settings = read;
  return true;
}

// Copies by saving to a cabinet in memory and loading from it again. Only what SaveToCab writes
// and LoadFromCab reads is carried over, so a new field must be added to both.
bool CopyHighlightSettings(CHighlightSettings& target, const CHighlightSettings& source) {
  return GuardedHostCall([&] {
    OwnedCab cab;
    if (cab.get() == nullptr) return false;
    source.SaveToCab(cab.get());
    target.LoadFromCab(cab.get());
    return true;
  });
}

// ---- E-mail numbering ----

CEmailNumberingSettings& CEmailNumberingSettings::operator=(const CEmailNumberingSettings& other) {
  // Without this test, assigning a record to itself would empty NameParts below before its own
  // names were read back.
  if (this == &other) return *this;
  AutoNumberEmails = other.AutoNumberEmails;
  AutoNumberAttachments = other.AutoNumberAttachments;
  StartingNumber = other.StartingNumber;
  PrefixForEmails = other.PrefixForEmails;
  PrefixForAttachments = other.PrefixForAttachments;
  FieldSeparator = other.FieldSeparator;
  RenameFiles = other.RenameFiles;
  RenameAttachments = other.RenameAttachments;
  // Members are copied one by one here, so a field added to the class needs its own line in this
  // operator.
  NameParts.clear();
  NameParts.insert(NameParts.end(), other.NameParts.begin(), other.NameParts.end());
  DateFormat = other.DateFormat;
  return *this;
}

bool CEmailNumberingSettings::SaveToCab(ASCab cab) const {
  ASCabMakeEmpty(cab);
  ASCabPutBool(cab, "AutoNumberEmails", AutoNumberEmails);
  ASCabPutBool(cab, "AutoNumberAttachments", AutoNumberAttachments);
  ASCabPutInt(cab, "StartingNumber", StartingNumber);
  CabPutString("FieldSeparator", cab, FieldSeparator.c_str());
  CabPutString("PrefixForEmails", cab, PrefixForEmails.c_str());
  CabPutString("PrefixForAttachments", cab, PrefixForAttachments.c_str());
  ASCabPutBool(cab, "RenameFiles", RenameFiles);
  ASCabPutBool(cab, "RenameAttachments", RenameAttachments);
  CabPutStringArray("NameParts", cab, NameParts);
  ASCabPutInt(cab, "DateFormat", DateFormat);
  return true;
}

// Missing numbers and separator get defaults: the starting number and the date format become 1,
// the separator "_". Switches become false.
bool CEmailNumberingSettings::LoadFromCab(ASConstCab cab) {
  AutoNumberEmails = GetBool(cab, "AutoNumberEmails");
  AutoNumberAttachments = GetBool(cab, "AutoNumberAttachments");
  StartingNumber = ASCabGetInt(cab, "StartingNumber", 1);
  PrefixForEmails = GetString(cab, "PrefixForEmails", nullptr);
  PrefixForAttachments = GetString(cab, "PrefixForAttachments", nullptr);
  FieldSeparator = GetString(cab, "FieldSeparator", "_");
  RenameFiles = GetBool(cab, "RenameFiles");
  RenameAttachments = GetBool(cab, "RenameAttachments");
  // Emptied before reading, so that names from an earlier load cannot stay with the stored ones.
  NameParts.clear();
  CabGetStringArray("NameParts", cab, NameParts);
  DateFormat = ASCabGetInt(cab, "DateFormat", 1);
  return true;
}

// Stores the record as a cabinet inside the parent, so its keys cannot clash with those of the
// parent. The parent gets the cabinet only once it is filled; an error before that leaves the key
// as it was.
bool CEmailNumberingSettings::SaveToCabKey(const char* key, ASCab parent) const {
  return GuardedHostCall([&] {
    OwnedCab cab;
    if (cab.get() == nullptr) return false;
    SaveToCab(cab.get());
    ASCabPutCab(parent, key, cab.release());
    return true;
  });
}

bool CEmailNumberingSettings::LoadFromCabKey(const char* key, ASConstCab parent) {
  return GuardedHostCall([&] {
    // Tested before the cabinet is fetched: a missing key, or one of another type, gives false and
    // leaves the record unchanged.
    if (ASCabGetType(parent, key) != kASValueCabinet) return false;
    return LoadFromCab(ASCabGetCab(parent, key));
  });
}

// ---- HTML page template ----

bool SaveHtmlTemplateSettings(const CStringW& path, const CStringW& css, const CStringW& header,
                              const CStringW& footer, const CStringW& bookmark) {
  return SaveCabToFile(path, [&](ASCab cab) {
    // The version is written with the texts, but LoadHtmlTemplateSettings does not read it.
    ASCabPutInt(cab, "Version", 1);
    CabPutText("CSS", cab, css);
    CabPutText("Header", cab, header);
    CabPutText("Footer", cab, footer);
    CabPutText("Bookmark", cab, bookmark);
  });
}

bool LoadHtmlTemplateSettings(const CStringW& path, CStringW& css, CStringW& header,
                              CStringW& footer, CStringW& bookmark) {
  // The four texts are emptied before the file is opened, so a failed load leaves them empty. This
  // differs from the settings loaders above, which keep the old values.
  css.clear();
  header.clear();
  footer.clear();
  bookmark.clear();
  return LoadCabFromFile(path, [&](ASCab cab) {
    css = GetText(cab, "CSS", nullptr);
    header = GetText(cab, "Header", nullptr);
    footer = GetText(cab, "Footer", nullptr);
    bookmark = GetText(cab, "Bookmark", nullptr);
  });
}

// ---- Page-reference lists ----

bool IsPageReferenceText(const CString& text) {
  if (text.empty()) return false;
  // Only the start of the text is compared, and case matters: "last" and "b:Intro" pass, "Last"
  // does not. What follows the keyword is not checked here. Other text must be digits only, as in
  // "12".
  for (const char* keyword : {"last", "b:", "d:", "l:"}) {
    if (text.starts_with(keyword)) return true;
  }
  return IsAllDigits(text);
}

// Reads "3-7" as First "3" and Last "7", and "5" as First "5" with Last empty, which is how a
// caller tells a single page from a range. Blanks around the parts are dropped. A blank text gives
// false and leaves the pair untouched; a bad one gives false with both parts empty.
bool ParsePageReferencePair(const CString& text, CPageReferencePair& pair) {
  const CString trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  pair.First.clear();
  pair.Last.clear();
  CStringArray pieces;
  // The text is split at dashes before keywords are looked at, so a name after "b:" cannot hold
  // one: "b:Part-One" splits into "b:Part" and "One", and "One" is refused.
  TokenizeToArray(trimmed, "-", pieces);
  if (pieces.size() >= 2) {
    const CString first = Trimmed(pieces[0]);
    // Only the first two pieces are read, and both must be page references before either is
    // stored.
    const CString last = Trimmed(pieces[1]);
    if (!IsPageReferenceText(first) || !IsPageReferenceText(last)) return false;
    pair.First = first;
    pair.Last = last;
    return true;
  }
  // The whole trimmed text is tested, not the piece, so a stray dash beside a number fails the
  // digit test.
  if (!IsPageReferenceText(trimmed)) return false;
  pair.First = trimmed;
  return true;
}

// Splits at commas and leaves the trimming of pieces to ParsePageReferencePair: "1-3, 8, last"
// gives three pairs, the last two with an empty Last. Empty or blank text is valid and gives no
// pairs. On false, the list holds the pairs read before the bad piece.
bool ParsePageReferenceList(const CString& text, std::vector<CPageReferencePair>& pairs) {
  const CString trimmed = Trimmed(text);
  pairs.clear();
  if (trimmed.empty()) return true;
  CStringArray pieces;
  TokenizeToArray(trimmed, ",", pieces);
  for (const CString& piece : pieces) {
    CPageReferencePair pair;
    if (!ParsePageReferencePair(piece, pair)) return false;
    pairs.push_back(pair);
  }
  return true;
}
