/*
 * Keeps the settings of one text search and moves them between memory and a host cabinet.
 * LoadTextSearchRule and SaveTextSearchRule place a rule as a sub-cabinet under a key and leave
 * the fields to ReadFromCab and WriteToCab, whose keys must match. A setting is therefore handled
 * in several places that have to agree: Reset, the assignment, the writing and the reading.
 * Results and Expression belong to a running search and are not stored. PrepareForDocument comes
 * before a search, and IsCompiled tells whether the rule can take part in it.
 */
#include <common/HostValues.h>
#include <doctoolkit/TextSearchRule.h>

#include <cstdio>

#include <common/Escaping.h>
#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/MeasureUnits.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>

// Reset runs last and sets the plain values again along with the font filter's defaults, so its
// values are the ones that count.
CTextSearchRule::CTextSearchRule()
    : MatchCase(false),
      WholeWords(false),
      CountLineEnds(false),
      UseRegExp(true),
      UserData(0),
      Area{0, 0, 0, 0},
      UseArea(false),
      ExecuteCode(false),
      StopSearchOnMatch(false),
      CopyFile(false) {
  Reset();
}

// Starts from a default rule, so the assignment writes into members that already have defined
// values.
CTextSearchRule::CTextSearchRule(const CTextSearchRule& other) : CTextSearchRule() {
  *this = other;
}

// Members are copied by hand, so a new setting has to be added here too. The copy also takes over
// the matches in Results and the expression.
CTextSearchRule& CTextSearchRule::operator=(const CTextSearchRule& other) {
  if (this == &other) return *this;
  MatchCase = other.MatchCase;
  WholeWords = other.WholeWords;
  CountLineEnds = other.CountLineEnds;
  UseRegExp = other.UseRegExp;
  PageRange = other.PageRange;
  RegExp = other.RegExp;
  Format = other.Format;
  UserData = other.UserData;
  Description = other.Description;
  FontFilter = other.FontFilter;
  Area = other.Area;
  UseArea = other.UseArea;
  ActionCode = other.ActionCode;
  ExecuteCode = other.ExecuteCode;
  StopSearchOnMatch = other.StopSearchOnMatch;
  CopyFile = other.CopyFile;
  CopyFolder = other.CopyFolder;
  Suffix = other.Suffix;
  Prefix = other.Prefix;
  Results = other.Results;
  Expression = other.Expression;
  return *this;
}

// Restores the settings but leaves Results and Expression alone, so matches found earlier survive
// a reset.
void CTextSearchRule::Reset() {
  MatchCase = false;
  WholeWords = false;
  CountLineEnds = false;
  UseRegExp = true;
  PageRange = CPageRangeSelection();
  RegExp.clear();
  Format.clear();
  Description.clear();
  ActionCode.clear();
  CopyFolder.clear();
  Suffix.clear();
  Prefix.clear();
  UserData = 0;
  FontFilter.SetDefaults();
  Area = ASFixedRect{0, 0, 0, 0};
  UseArea = false;
  ExecuteCode = false;
  CopyFile = false;
  StopSearchOnMatch = false;
  TextList.clear();
  TextMap.clear();
}

namespace {

// Replaces one character by one, so the length stays the same. XML 1.0 does not allow the vertical
// tab.
void VerticalTabsToBlanks(CStringW& text) {
  for (char16_t& c : text)
    if (c == u'\v') c = u' ';
}

bool ReadBool(ASConstCab cab, const char* key, bool defaultValue) {
  return ASCabGetBool(cab, key, defaultValue) != 0;
}

}  // namespace

// Empties the cabinet first, so no old key remains. After a host error it may be partly filled;
// SaveTextSearchRule then discards it.
bool CTextSearchRule::WriteToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabMakeEmpty(cab);
    ASCabPutBool(cab, "ExecuteCode", ExecuteCode);
    ASCabPutBool(cab, "UseRegExp", UseRegExp);
    ASCabPutBool(cab, "MatchCase", MatchCase);
    ASCabPutBool(cab, "WholeWords", WholeWords);
    ASCabPutBool(cab, "CountLineEnds", CountLineEnds);
    PageRange.WriteToCabKey(cab, "PageRange");
    CabPutText("RegExp", cab, RegExp);
    CabPutText("Format", cab, Format);
    // The escaping is done on a copy, since the rule itself keeps the plain code.
    CStringW code = ActionCode;
    VerticalTabsToBlanks(code);
    EscapeXmlW(code);
    CabPutText("ActionCode", cab, code);
    ASCabPutInt(cab, "UserData", UserData);
    CabPutText("Description", cab, Description);
    FontFilter.SaveToCab("FontFilter", cab);
    CabPutRect("Area", cab, Area);
    ASCabPutBool(cab, "UseArea", UseArea);
    ASCabPutBool(cab, "CopyFile", CopyFile);
    CabPutText("CopyFolder", cab, CopyFolder);
    CabPutText("Suffix", cab, Suffix);
    CabPutText("Prefix", cab, Prefix);
    ASCabPutBool(cab, "StopSearchOnMatch", StopSearchOnMatch);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// The defaults for absent flags are those of Reset, with UseRegExp true and the others false. A
// host error part of the way answers false with the fields read so far already replaced.
bool CTextSearchRule::ReadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    ExecuteCode = ReadBool(cab, "ExecuteCode", false);
    UseRegExp = ReadBool(cab, "UseRegExp", true);
    MatchCase = ReadBool(cab, "MatchCase", false);
    WholeWords = ReadBool(cab, "WholeWords", false);
    CountLineEnds = ReadBool(cab, "CountLineEnds", false);
    if (!PageRange.ReadFromCabKey(cab, "PageRange")) PageRange = CPageRangeSelection();
    CabGetText(RegExp, "RegExp", cab, nullptr);
    CabGetText(Format, "Format", cab, nullptr);
    CabGetText(ActionCode, "ActionCode", cab, nullptr);
    // The order matters. Numeric entities come first, so a vertical tab stored as &#11; still
    // becomes a blank. Decoding them last would also turn code that contains a literal &#65;,
    // stored as &amp;#65;, into the letter A.
    DecodeNumericEntitiesW(ActionCode);
    VerticalTabsToBlanks(ActionCode);
    UnescapeXmlW(ActionCode);
    UserData = ASCabGetInt(cab, "UserData", 0);
    CabGetText(Description, "Description", cab, nullptr);
    FontFilter.LoadFromCab("FontFilter", cab);  // its defaults without the sub-cabinet
    // Cleared first, so that no earlier area remains when the cabinet holds none.
    Area = ASFixedRect{0, 0, 0, 0};
    CabGetRect("Area", cab, Area);
    UseArea = ReadBool(cab, "UseArea", false);
    CopyFile = ReadBool(cab, "CopyFile", false);
    CabGetText(CopyFolder, "CopyFolder", cab, nullptr);
    CabGetText(Suffix, "Suffix", cab, nullptr);
    CabGetText(Prefix, "Prefix", cab, nullptr);
    StopSearchOnMatch = ReadBool(cab, "StopSearchOnMatch", false);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// False means either that the key holds no cabinet, and the rule was reset, or that reading it
// failed. A host error that is not fatal during the lookup counts as no cabinet.
bool LoadTextSearchRule(CTextSearchRule& rule, const char* key, ASConstCab cab) {
  ASConstCab sub = nullptr;
  try {
    if (cab != nullptr && ASCabGetType(cab, key) == kASValueCabinet) sub = ASCabGetCab(cab, key);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  if (sub == nullptr) {
    rule.Reset();
    return false;
  }
  return rule.ReadFromCab(sub);
}

bool SaveTextSearchRule(const CTextSearchRule& rule, const char* key, ASCab cab) {
  if (cab == nullptr) return false;
  try {
    ASCab sub = ASCabNew();
    if (sub == nullptr) return false;
    // The sub-cabinet is filled before it is attached, so a failed write leaves the key in the
    // outer cabinet untouched. Until it is attached it belongs to this function, which must
    // destroy it.
    if (!rule.WriteToCab(sub)) {
      ASCabDestroy(sub);
      return false;
    }
    ASCabPutCab(cab, key, sub);  // the host takes it over
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Changes the rule itself and must run before pages are tested against PageRange. Selecting all
// pages swaps in a fresh selection, which drops whatever else the old one held.
void CTextSearchRule::PrepareForDocument(CAcrobatDoc& doc) {
  if (PageRange.PageSelection == CPageRangeSelection::kSelectAll) PageRange = CPageRangeSelection();
  PageRange.ResolveExpressions(doc.HostDoc);
}

// An area without width or height is described like no area at all.
void CTextSearchRule::DescribeArea(CString& out) const {
  if (!UseArea || Area.left == Area.right || Area.top == Area.bottom) {
    out = "Search Whole Page For Text";
    return;
  }
  const MeasureUnit unit = GetHostUnits();
  // The edges are fixed-point values in points: with inches as the unit, 72 points are shown as
  // 1.0.
  auto edge = [unit](ASFixed value) { return ConvertPointsToUnit(FixedToDouble(value), unit); };
  char text[256];
  std::snprintf(text, sizeof text, "Left: %4.1f, Right: %4.1f, Top: %4.1f, Bottom: %4.1f %s",
                edge(Area.left), edge(Area.right), edge(Area.top), edge(Area.bottom),
                GetUnitName(unit));
  out = text;
}

void CTextSearchRule::DescribeFontFilter(CString& out) const { FontFilter.Describe(out); }

// An empty search text counts as not compiled, whatever state the expression is in, so a blank
// rule is not run.
bool CTextSearchRule::IsCompiled() const { return !RegExp.empty() && Expression.IsCompiled(); }
