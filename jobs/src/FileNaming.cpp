// The naming records of output files: descriptions, rename rules and cabinet forms.
#include <jobs/FileNaming.h>

#include <algorithm>

#include <common/Escaping.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/MeasureUnits.h>
#include <common/RegularExpression.h>
#include <common/StringUtils.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// A damaged cabinet's counts read no further than this.
constexpr ASInt32 kMaxEntries = 10000;

// Fills a new cabinet and stores it under the key; the fill's answer.
template <typename Fill>
bool PutSubCabinet(ASCab cab, const char* key, Fill fill) {
  // The owner holds the new cabinet until the parent has taken it. If the fill or the put throws,
  // the release is not reached and the owner still has the cabinet to free. Releasing before the
  // put would leak it on an error, and not releasing after it would free a cabinet that the parent
  // now owns.
  CabinetOwner sub(ASCabNew());
  const bool filled = fill(sub.get());
  // The cabinet is stored even when the fill answered false, so a failed save can leave a partly
  // filled entry. Callers learn of it only through the returned value.
  ASCabPutCab(cab, key, sub.get());
  sub.release();
  return filled;
}

// The cabinet under the key, null when there is none (or the entry is no cabinet).
ASConstCab SubCabinet(ASConstCab cab, const char* key) {
  // The type is asked first so that a missing key and an entry of another type both come out as
  // null. The cabinet handed back still belongs to its parent and must not be destroyed by the
  // caller.
  if (ASCabGetType(cab, key) != kASValueCabinet) return nullptr;
  return ASCabGetCab(cab, key);
}

CString Narrow(const CStringW& text) { return qs::platform::Utf16ToUtf8(text); }

// ASFixed is a 16.16 fixed-point number, so a raw 0x00018000 comes out as 1.5. Cabinets and
// descriptions both take coordinates in this form.
double Points(ASFixed value) { return static_cast<double>(ASFixedToFloat(value)); }

}  // namespace

// ---- CFileNamePart ----

CFileNamePart::CFileNamePart() { SearchQuery.UseRegExp = true; }

// Builds the long text from the mode and just those fields the mode uses. Page numbers are kept
// from zero and shown from one, so a PageNumber of 0 reads "page 1".
CString CFileNamePart::GetDescription() const {
  switch (FileConstructionMode) {
    case kNameNumber:
      return FormatText("Add incrementing number from %d (increment by %d)", StartingNumber,
                        IncrementBy);
    case kNameLetter:
      return "Add auto-incrementing letter";
    case kNamePageRange:
      return "Add page range";
    case kNamePageLabel:
      return "Add page label";
    case kNamePageAreaText:
      // The four values appear as left, right, top, bottom, each turned from points into the
      // host's measuring unit and rounded to one decimal. The stored rectangle stays in points.
      return FormatText("Add text from page %d (%3.1f,%3.1f,%3.1f,%3.1f)", PageNumber + 1,
                        ConvertPointsToHostUnit(Points(PageRect.left)),
                        ConvertPointsToHostUnit(Points(PageRect.right)),
                        ConvertPointsToHostUnit(Points(PageRect.top)),
                        ConvertPointsToHostUnit(Points(PageRect.bottom)));
    case kNameSearchText:
      return FormatText("Add text by search: %s (from page %d)",
                        Narrow(SearchQuery.Pattern).c_str(), PageNumber + 1);
    case kNameCustomText:
      return "Custom Text: " + CustomText;
    case kNameOriginalName:
      return "Add original filename";
    case kNameRule:
      return FormatText("Rule: %s (from page %d)", Narrow(SearchQuery.Pattern).c_str(),
                        PageNumber + 1);
    case kNameLookupTable:
      // The size is cast because %d expects an int, while size() gives a wider unsigned type that
      // must not go through a variable argument list unconverted.
      return FormatText("Replace %s using lookup table (%d entries)",
                        Narrow(SearchQuery.Pattern).c_str(), static_cast<int>(LookupTable.size()));
    default:
      return "Unknown";
  }
}

// Shortens only the modes whose long text carries details. The rest, such as page range or custom
// text, fall through to GetDescription, which also supplies "Unknown" for a mode outside the list.
CString CFileNamePart::GetShortDescription() const {
  switch (FileConstructionMode) {
    case kNameNumber:
      return FormatText("Add number from %d", StartingNumber);
    case kNameLetter:
      return "Add letter";
    case kNamePageAreaText:
      return "Add text from page";
    case kNameSearchText:
      return "Add text by search";
    case kNameRule:
      return "Match a Rule";
    case kNameLookupTable:
      return "Replace Text using Lookup Table";
    default:
      return GetDescription();
  }
}

// Writes the flat fields first, then the search query and the children as cabinets of their own.
// Children go through SaveFileNameParts, which calls this method again for each child, so a tree
// of any depth is stored. False means that the cabinet was null, a nested save failed or the host
// raised an error that was not rethrown.
bool CFileNamePart::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabPutInt(cab, "FileConstructionMode", FileConstructionMode);
    ASCabPutDouble(cab, "PageRectLeft", Points(PageRect.left));
    ASCabPutDouble(cab, "PageRectRight", Points(PageRect.right));
    ASCabPutDouble(cab, "PageRectTop", Points(PageRect.top));
    ASCabPutDouble(cab, "PageRectBottom", Points(PageRect.bottom));
    ASCabPutInt(cab, "StartingNumber", StartingNumber);
    ASCabPutInt(cab, "PageNumber", PageNumber);
    ASCabPutInt(cab, "IncrementBy", IncrementBy);
    ASCabPutInt(cab, "NumPadWithZeroes", NumPadWithZeroes);
    ASCabPutBool(cab, "AddSpaceInFront", AddSpaceInFront);
    ASCabPutBool(cab, "ReplaceMissingValues", ReplaceMissingValues);
    CabPutText("MissingValuesText", cab, MissingValuesText);
    CabPutString("CustomText", cab, CustomText.c_str());
    // The table is flattened into one text under "LookupTableText". LoadFromCab takes it apart
    // again with ParseStringMapW, so the two text formats have to change together.
    CStringW table;
    FormatStringMapW(LookupTable, table);
    CabPutText("LookupTableText", cab, table);
    bool saved =
        PutSubCabinet(cab, "SearchQuery", [this](ASCab sub) { return SearchQuery.SaveToCab(sub); });
    // No "Childs" entry is written for a part without children, and LoadFromCab takes its absence
    // as an empty list.
    if (!Children.empty()) {
      // The put stands left of the && so that it runs even if the query failed to save. With the
      // operands swapped, an earlier failure would skip the children.
      saved = PutSubCabinet(cab, "Childs",
                            [this](ASCab sub) { return SaveFileNameParts(Children, sub); }) &&
              saved;
    }
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CFileNamePart::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  // Read into a fresh part, so that a damaged cabinet leaves this one whole.
  CFileNamePart read;
  try {
    read.FileConstructionMode = ASCabGetInt(cab, "FileConstructionMode", 0);
    // A mode above the last known one, as a cabinet with further modes could hold, falls back to
    // plain numbering.
    if (read.FileConstructionMode > kNameLookupTable) read.FileConstructionMode = kNameNumber;
    read.PageRect.left = ASFloatToFixed(ASCabGetDouble(cab, "PageRectLeft", 0.0));
    read.PageRect.right = ASFloatToFixed(ASCabGetDouble(cab, "PageRectRight", 0.0));
    read.PageRect.top = ASFloatToFixed(ASCabGetDouble(cab, "PageRectTop", 0.0));
    read.PageRect.bottom = ASFloatToFixed(ASCabGetDouble(cab, "PageRectBottom", 0.0));
    // A missing start or step counts as 1, which numbers files 1, 2, 3, while a missing page
    // number means the first page, 0.
    read.StartingNumber = ASCabGetInt(cab, "StartingNumber", 1);
    read.PageNumber = ASCabGetInt(cab, "PageNumber", 0);
    read.IncrementBy = ASCabGetInt(cab, "IncrementBy", 1);
    read.NumPadWithZeroes = ASCabGetInt(cab, "NumPadWithZeroes", 0);
    read.AddSpaceInFront = ASCabGetBool(cab, "AddSpaceInFront", false);
    read.ReplaceMissingValues = ASCabGetBool(cab, "ReplaceMissingValues", false);
    CabGetText(read.MissingValuesText, "MissingValuesText", cab, u"");
    CabGetString(read.CustomText, "CustomText", cab, "");
    // Two stored forms are accepted. A "LookupTable" entry is read as a map and wins if both are
    // present; otherwise the flattened text that SaveToCab writes is parsed.
    if (ASCabKnown(cab, "LookupTable")) {
      CabGetTextMap("LookupTable", cab, read.LookupTable);
    } else {
      CStringW table;
      CabGetText(table, "LookupTableText", cab, u"");
      ParseStringMapW(read.LookupTable, table);
    }
    // Without a stored query the part keeps the one its constructor made, with UseRegExp on. A
    // query that is present but unreadable fails the whole load.
    if (ASConstCab query = SubCabinet(cab, "SearchQuery")) {
      if (!read.SearchQuery.LoadFromCab(query)) return false;
    }
    // One unreadable child fails this part too, and through the recursion every part above it, so
    // no tree is accepted with a branch half read.
    if (ASConstCab childs = SubCabinet(cab, "Childs")) {
      if (!LoadFileNameParts(read.Children, childs)) return false;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  *this = std::move(read);
  return true;
}

// Stores the count under "NumChilds" and each part under its index as text: two parts give
// NumChilds 2 and the keys "0" and "1". LoadFileNameParts relies on exactly this layout.
bool SaveFileNameParts(const std::vector<CFileNamePart>& parts, ASCab cab) {
  if (cab == nullptr) return false;
  try {
    ASCabPutInt(cab, "NumChilds", static_cast<ASInt32>(parts.size()));
    bool saved = true;
    for (size_t i = 0; i < parts.size(); ++i) {
      const CString key = FormatText("%u", static_cast<unsigned>(i));
      // Saving goes on after a failed part, so the remaining ones are still written, while the
      // answer stays false from then on.
      saved = PutSubCabinet(cab, key.c_str(), [&](ASCab sub) { return parts[i].SaveToCab(sub); }) &&
              saved;
    }
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool LoadFileNameParts(std::vector<CFileNamePart>& parts, ASConstCab cab) {
  // The old contents go before anything is checked, so a null cabinet leaves an empty list. After
  // a later failure the list holds the parts read up to that point; CFileNamePart::LoadFromCab
  // passes in a scratch part's list for that reason.
  parts.clear();
  if (cab == nullptr) return false;
  try {
    // A stored count of 20000 is cut to 10000, and a negative one makes the loop below run zero
    // times.
    const ASInt32 count = std::min(ASCabGetInt(cab, "NumChilds", 0), kMaxEntries);
    for (ASInt32 i = 0; i < count; ++i) {
      const CString key = FormatText("%d", i);
      ASConstCab sub = SubCabinet(cab, key.c_str());
      // A gap is skipped and the later parts move up: with a count of 3 and no "1", the parts "0"
      // and "2" land at positions 0 and 1.
      if (sub == nullptr) continue;
      CFileNamePart part;
      if (!part.LoadFromCab(sub)) return false;
      parts.push_back(std::move(part));
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// ---- CFileRenameRule ----

void CFileRenameRule::SetPredefined(ASInt32 index) {
  // The index is kept even when it names no predefined rule, since GetDescription works from it
  // alone. Regular expressions are switched on for all indexes and switched off again only for 8.
  RuleIndex = index;
  UseRegex = true;
  switch (index) {
    case 1:
      Search = "\\s+", Replace = "";
      break;
    case 2:
      // The underscore counts as a word character and survives, while spaces, dots and hyphens go:
      // "a-b_c.d" becomes "ab_cd".
      Search = "\\W+", Replace = "";
      break;
    case 3:
      Search = "\\s", Replace = "_";
      break;
    case 4:
      // Without the plus sign each character gets its own underscore, so "a--b" becomes "a__b".
      // Rule 5 after it brings that down to "a_b".
      Search = "\\W", Replace = "_";
      break;
    case 5:
      Search = "_{2,}", Replace = "_";
      break;
    case 6:
      Search = "\\s{2,}", Replace = " ";
      break;
    case 7:
      // The anchor limits this to the start of the name. Unlike \W, the set also covers the
      // underscore, so "_-12a" becomes "12a".
      Search = "^[^a-zA-Z0-9]+", Replace = "";
      break;
    case 8:
      // Search and Replace are left as they are, because this rule is a plain text replacement
      // with the caller's own strings.
      UseRegex = false;
      break;
    default:
      break;
  }
}

// Follows RuleIndex and not the pattern, so changing Search on a rule with index 1 to 7 does not
// change its text. Only 8 and 9 show the strings themselves.
CString CFileRenameRule::GetDescription() const {
  switch (RuleIndex) {
    case 1:
      return "Remove spaces";
    case 2:
      return "Remove non-alphanumeric characters";
    case 3:
      return "Replace spaces with underscores";
    case 4:
      return "Replace non-alphanumerics with underscores";
    case 5:
      return "Remove duplicate underscores";
    case 6:
      return "Remove duplicate spaces";
    case 7:
      return "Remove leading non-alphanumeric characters";
    case 8:
    case 9:
      return "Replace " + Search + " with " + Replace;
    default:
      return "No rule defined";
  }
}

bool CFileRenameRule::Apply(const CString& in, CString& out) const {
  if (UseRegex) {
    CRegularExpression expression;
    // Patterns match without regard to case, whereas the plain replacement further down is
    // case-sensitive.
    if (!expression.CompileNoCase(Search)) {
      out.clear();
      return false;
    }
    // ReplaceAll answers false when nothing matched; the text then stays as it was.
    expression.ReplaceAll(Replace, in, out);
    return true;
  }
  // Working on a copy lets the caller pass the same string as input and output, as
  // ApplyRenameRules does.
  CString result = in;
  // An empty search text is found at every position, so without this test the loop would never
  // end.
  if (!Search.empty()) {
    // The search resumes behind the inserted text, so a replacement containing the search text is
    // not replaced again. Turning "a" into "aa" in "ba" matches at 1, gives "baa", resumes at 3
    // and stops.
    for (size_t pos = result.find(Search); pos != CString::npos;
         pos = result.find(Search, pos + Replace.size())) {
      result.replace(pos, Search.size(), Replace);
    }
  }
  out = std::move(result);
  return true;
}

bool CFileRenameRule::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // The strings are stored beside the index, so a loaded predefined rule runs with its saved
    // pattern and not with the one SetPredefined would set.
    CabPutString("Search", cab, Search.c_str());
    CabPutString("Replace", cab, Replace.c_str());
    ASCabPutBool(cab, "UseRegex", UseRegex);
    ASCabPutInt(cab, "RuleIndex", RuleIndex);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CFileRenameRule::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  CFileRenameRule read;
  try {
    CabGetString(read.Search, "Search", cab, "");
    CabGetString(read.Replace, "Replace", cab, "");
    read.UseRegex = ASCabGetBool(cab, "UseRegex", false);
    read.RuleIndex = ASCabGetInt(cab, "RuleIndex", 0);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  *this = std::move(read);
  return true;
}

// ---- CFileNameSettings ----

CFileNameSettings& CFileNameSettings::operator=(const CFileNameSettings& other) {
  // The fields are copied by hand. LoadFromCab hands over its result through this operator, so a
  // new setting has to be listed here as well or its loaded value is lost.
  if (this == &other) return *this;
  UseInputFolder = other.UseInputFolder;
  OverwriteExistingFiles = other.OverwriteExistingFiles;
  OutPutFolder = other.OutPutFolder;
  BaseFilename = other.BaseFilename;
  FileAutoPrefix = other.FileAutoPrefix;
  CreateFolders = other.CreateFolders;
  UseParentBookmarkTitles = other.UseParentBookmarkTitles;
  UseBookmarkTitlesToNameFiles = other.UseBookmarkTitlesToNameFiles;
  PageNumber = other.PageNumber;
  TextCase = other.TextCase;
  MaxLength = other.MaxLength;
  RemoveNonAlphaNumericChars = other.RemoveNonAlphaNumericChars;
  UseRenamingRules = other.UseRenamingRules;
  RenameRules = other.RenameRules;
  FileSuffixes = other.FileSuffixes;
  return *this;
}

void CFileNameSettings::SetDefaults() {
  UseInputFolder = false;
  OverwriteExistingFiles = true;
  OutPutFolder.clear();
  // These starting values are not the fallbacks of LoadFromCab: a cabinet without "BaseFilename"
  // and "FileAutoPrefix" gives an empty name and 0, not "Doc" and 1.
  BaseFilename = "Doc";
  FileAutoPrefix = 1;
  CreateFolders = false;
  UseParentBookmarkTitles = false;
  UseBookmarkTitlesToNameFiles = true;
  PageNumber = 0;
  TextCase = 0;
  MaxLength = 100;
  RemoveNonAlphaNumericChars = false;
  UseRenamingRules = false;
  RenameRules.clear();
  FileSuffixes.clear();
  Reserved = 0;
}

bool CFileNameSettings::ApplyRenameRules(CString& name) const {
  // Each rule works on the result of the one before, so their order matters: rule 4 then 5 turns
  // "a--b" into "a_b", the reverse into "a__b". UseRenamingRules is not looked at here.
  for (const CFileRenameRule& rule : RenameRules) rule.Apply(name, name);
  return true;
}

bool CFileNameSettings::GetPart(int index, CFileNamePart& part) const {
  // On a bad index the caller's part stays untouched. On success it receives a copy, so changing
  // it does not change the settings.
  if (index < 0 || static_cast<size_t>(index) >= FileSuffixes.size()) return false;
  part = FileSuffixes[static_cast<size_t>(index)];
  return true;
}

bool CFileNameSettings::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    // Old entries must go first. A "SearchQuery" left from the older form would otherwise be read
    // back as a naming part whenever the settings hold no suffixes.
    ASCabMakeEmpty(cab);
    CabPutString("BaseFilename", cab, BaseFilename.c_str());
    CabPutString("OutPutFolder", cab, OutPutFolder.c_str());
    ASCabPutInt(cab, "FileAutoPrefix", FileAutoPrefix);
    ASCabPutBool(cab, "CreateFolders", CreateFolders);
    ASCabPutBool(cab, "UseInputFolder", UseInputFolder);
    ASCabPutBool(cab, "OverwriteExistingFiles", OverwriteExistingFiles);
    ASCabPutBool(cab, "RemoveNonAlphaNumericChars", RemoveNonAlphaNumericChars);
    ASCabPutBool(cab, "UseRenamingRules", UseRenamingRules);
    ASCabPutBool(cab, "UseBookmarkTitlesToNameFiles", UseBookmarkTitlesToNameFiles);
    ASCabPutInt(cab, "PageNumber", PageNumber);
    ASCabPutInt(cab, "TextCase", TextCase);
    ASCabPutInt(cab, "MaxLength", MaxLength);
    ASCabPutBool(cab, "UseParentBookmarkTitles", UseParentBookmarkTitles);
    bool saved = true;
    ASCabPutInt(cab, "NumFileSuffixes", static_cast<ASInt32>(FileSuffixes.size()));
    for (size_t i = 0; i < FileSuffixes.size(); ++i) {
      const CString key = FormatText("FileSuffix%u", static_cast<unsigned>(i));
      saved = PutSubCabinet(cab, key.c_str(),
                            [&](ASCab sub) { return FileSuffixes[i].SaveToCab(sub); }) &&
              saved;
    }
    ASCabPutInt(cab, "NumRenameRules", static_cast<ASInt32>(RenameRules.size()));
    for (size_t i = 0; i < RenameRules.size(); ++i) {
      const CString key = FormatText("Rule%u", static_cast<unsigned>(i));
      saved = PutSubCabinet(cab, key.c_str(),
                            [&](ASCab sub) { return RenameRules[i].SaveToCab(sub); }) &&
              saved;
    }
    return saved;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CFileNameSettings::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  CFileNameSettings read(*this);
  try {
    CabGetString(read.BaseFilename, "BaseFilename", cab, "");
    CabGetString(read.OutPutFolder, "OutPutFolder", cab, "");
    read.FileAutoPrefix = ASCabGetInt(cab, "FileAutoPrefix", 0);
    // Values above 13 are reset to 0, so 13 is kept and 14 becomes 0.
    if (read.FileAutoPrefix > 13) read.FileAutoPrefix = 0;
    read.CreateFolders = ASCabGetBool(cab, "CreateFolders", false);
    read.UseInputFolder = ASCabGetBool(cab, "UseInputFolder", false);
    read.OverwriteExistingFiles = ASCabGetBool(cab, "OverwriteExistingFiles", true);
    read.RemoveNonAlphaNumericChars = ASCabGetBool(cab, "RemoveNonAlphaNumericChars", false);
    read.UseRenamingRules = ASCabGetBool(cab, "UseRenamingRules", false);
    read.UseBookmarkTitlesToNameFiles = ASCabGetBool(cab, "UseBookmarkTitlesToNameFiles", true);
    read.PageNumber = ASCabGetInt(cab, "PageNumber", 0);
    read.TextCase = ASCabGetInt(cab, "TextCase", 0);
    read.MaxLength = ASCabGetInt(cab, "MaxLength", 100);
    read.UseParentBookmarkTitles = ASCabGetBool(cab, "UseParentBookmarkTitles", false);

    // The scratch copy began with this object's suffixes, so without clearing, the loaded ones
    // would be added behind them.
    read.FileSuffixes.clear();
    const ASInt32 suffixes = std::min(ASCabGetInt(cab, "NumFileSuffixes", 0), kMaxEntries);
    if (suffixes < 1) {
      // The older form kept its one naming part in the settings cabinet itself.
      if (ASCabKnown(cab, "SearchQuery")) {
        CFileNamePart part;
        if (!part.LoadFromCab(cab)) return false;
        read.FileSuffixes.push_back(std::move(part));
      }
    } else {
      for (ASInt32 i = 0; i < suffixes; ++i) {
        ASConstCab sub = SubCabinet(cab, FormatText("FileSuffix%d", i).c_str());
        if (sub == nullptr) continue;
        CFileNamePart part;
        if (!part.LoadFromCab(sub)) return false;
        read.FileSuffixes.push_back(std::move(part));
      }
    }

    // The rules are replaced, not added to: reading the same settings again must not apply
    // every rule twice.
    read.RenameRules.clear();
    const ASInt32 rules = std::min(ASCabGetInt(cab, "NumRenameRules", 0), kMaxEntries);
    for (ASInt32 i = 0; i < rules; ++i) {
      ASConstCab sub = SubCabinet(cab, FormatText("Rule%d", i).c_str());
      if (sub == nullptr) continue;
      CFileRenameRule rule;
      // One unreadable rule gives up the whole load. Everything so far went into the scratch copy,
      // so this object still has its former settings.
      if (!rule.LoadFromCab(sub)) return false;
      read.RenameRules.push_back(std::move(rule));
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  *this = read;
  return true;
}
