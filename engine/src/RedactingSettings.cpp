/*
 * Holds the options of a redaction run and acts on them: it saves and loads them in cabinets,
 * selects annotations and areas, finds the dictionary and feeds the run's log. Saving and loading
 * walk the same key tables, so one row serves a plain field both ways; fields with another stored
 * form are handled by hand in both methods. Scripts pass one gate: loading or SetScripts sets
 * whether they may run, and ScriptToRun obeys it. Log lines depend on SaveLogFile, while the
 * failures and warnings for the summary are kept regardless. The hit tests apply the chosen
 * overlap rule to a box and the areas.
 */
#include <engine/RedactingSettings.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/StringUtils.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingArea.h>
#include <platform/Unicode.h>

namespace {

// The stored form of the redacting character: its UTF-8 text (empty for 0).
CString RedactingCharText(char32_t c) {
  CString text;
  if (c != 0) qs::platform::AppendUtf8(text, c);
  return text;
}

// The first character of a stored text (0 when empty).
char32_t FirstCodePoint(const CString& text) {
  const CStringW wide = qs::platform::Utf8ToUtf16(text);
  if (wide.empty()) return 0;
  // A character above U+FFFF takes two UTF-16 units; taking only the first would leave half a
  // character. U+1F600, for example, is D83D DE00 here and is joined again before it is returned.
  if (qs::platform::IsSurrogatePairAt(wide, 0))
    return qs::platform::CombineSurrogates(wide[0], wide[1]);
  return wide[0];
}

// A number in 16.16 fixed point, usable in constant expressions: 5.0 becomes 327680. The cast
// drops what is finer than 1/65536, and the value must lie within the range of ASFixed.
constexpr ASFixed Fixed(double value) { return static_cast<ASFixed>(value * 65536.0); }

// One row ties a cabinet key to a field through a pointer to member, so SaveToCab and LoadFromCab
// need no code for each field. `missing` is read by loading only.
struct BoolKey {
  const char* key;
  bool CRedactingSettings::*field;
  bool missing;
};

struct IntKey {
  const char* key;
  int CRedactingSettings::*field;
  int missing;
};

struct StringKey {
  const char* key;
  CString CRedactingSettings::*field;
  const char* missing;
};

// The stored booleans with their defaults for a missing key.
const BoolKey kBools[] = {
    {"CreateNewDocument", &CRedactingSettings::CreateNewDocument, true},
    {"DeleteMetadata", &CRedactingSettings::DeleteMetadata, true},
    {"DeleteAnnotations", &CRedactingSettings::DeleteAnnotations, true},
    {"DoNotAllowRedactingWithoutExemptionCode",
     &CRedactingSettings::DoNotAllowRedactingWithoutExemptionCode, false},
    {"DoNotAllowOverlappingAnnotations", &CRedactingSettings::DoNotAllowOverlappingAnnotations,
     true},
    {"RemoveAnnotsFormFields", &CRedactingSettings::RemoveAnnotsFormFields, true},
    {"RemoveAnnotsFreeText", &CRedactingSettings::RemoveAnnotsFreeText, true},
    {"RemoveAnnotsMultimedia", &CRedactingSettings::RemoveAnnotsMultimedia, true},
    {"RemoveHighlight", &CRedactingSettings::RemoveHighlight, true},
    {"RemoveCrossout", &CRedactingSettings::RemoveCrossout, true},
    {"RemoveUnderline", &CRedactingSettings::RemoveUnderline, true},
    {"RemoveRectangle", &CRedactingSettings::RemoveRectangle, true},
    {"SaveLogFile", &CRedactingSettings::SaveLogFile, true},
    {"LogTextOfEncryptedDocuments", &CRedactingSettings::LogTextOfEncryptedDocuments, false},
    {"SummarizeAnnotations", &CRedactingSettings::SummarizeAnnotations, false},
    {"CountLineEnds", &CRedactingSettings::CountLineEnds, false},
    {"RedactFormFields", &CRedactingSettings::RedactFormFields, true},
    {"AddExemptionBoxes", &CRedactingSettings::AddExemptionBoxes, true},
    {"StrokeBoxes", &CRedactingSettings::StrokeBoxes, false},
    {"FillBoxes", &CRedactingSettings::FillBoxes, false},
    {"PerformDirectRedacting", &CRedactingSettings::PerformDirectRedacting, false},
    {"ModifyAnnots", &CRedactingSettings::ModifyAnnots, false},
    {"RedactHighlight", &CRedactingSettings::RedactHighlight, true},
    {"RedactCrossout", &CRedactingSettings::RedactCrossout, true},
    {"RedactUnderline", &CRedactingSettings::RedactUnderline, true},
    {"RedactRectangle", &CRedactingSettings::RedactRectangle, true},
    {"ExecuteScriptAfter", &CRedactingSettings::ExecuteScriptAfter, false},
    {"ExecuteScriptBefore", &CRedactingSettings::ExecuteScriptBefore, false},
    {"UseExcludeWords", &CRedactingSettings::UseExcludeWords, false},
};

// The last column applies when a cabinet lacks the key and is separate from SetDefaults: a cabinet
// without OverlapMethod loads 3, while fresh settings have 2. Loaded numbers are not range-checked
// here, so code that switches on them has to cope with any value.
const IntKey kInts[] = {
    {"StartPage", &CRedactingSettings::StartPage, 0},
    {"LastPage", &CRedactingSettings::LastPage, 0},
    {"PageSubset", &CRedactingSettings::PageSubset, 0},
    {"PageSelection", &CRedactingSettings::PageSelection, 0},
    {"SortOrder", &CRedactingSettings::SortOrder, 2},
    {"BorderWidth", &CRedactingSettings::BorderWidth, 1},
    {"ImageFill", &CRedactingSettings::ImageFill, 0},
    {"OverlapMethod", &CRedactingSettings::OverlapMethod, 3},
    {"PDF2ImageDPI", &CRedactingSettings::PDF2ImageDPI, 300},
};

const StringKey kStrings[] = {
    {"AnnotationType", &CRedactingSettings::AnnotationType, "Square"},
    {"AnnotationSubject", &CRedactingSettings::AnnotationSubject, "Redacting"},
    {"AnnotationNote", &CRedactingSettings::AnnotationNote, ""},
    {"DictionaryToUse", &CRedactingSettings::DictionaryToUse, ""},
    {"ExportToTextFilename", &CRedactingSettings::ExportToTextFilename, ""},
};

// Colours have no fallback column: what a missing key gives is left to the colour's own
// LoadFromCabinet.
const std::pair<const char*, CColorValue CRedactingSettings::*> kColors[] = {
    {"Color", &CRedactingSettings::Color},
    {"StrokeBoxesColor", &CRedactingSettings::StrokeBoxesColor},
    {"FillBoxesColor", &CRedactingSettings::FillBoxesColor},
};

// A stored whole number as a fixed value, clamped to the fixed range.
ASFixed IntToFixedClamped(ASInt32 value) {
  // Whole numbers outside -32767 to 32767 become the fixed infinities instead of wrapping round in
  // the 16-bit conversion: 40000 loads as fixedPositiveInfinity, 5 as 5.0.
  if (value < -32767) return fixedNegativeInfinity;
  if (value > 32767) return fixedPositiveInfinity;
  return Int16ToFixed(value);
}

ASInt32 FixedRounded(ASFixed value) {
  // Adding half before the shift rounds to the nearest whole number, with halves going up: 5.5
  // gives 6 and -1.5 gives -1. The sum is made in 64 bits because a value near the top of the
  // fixed range would overflow 32.
  return static_cast<ASInt32>((static_cast<std::int64_t>(value) + 0x8000) >> 16);
}

// The type is checked as well as the key, so a key that holds a number or a text is treated like a
// missing one and is never fetched as a cabinet.
bool IsCabinetAt(ASConstCab cab, const char* key) {
  return ASCabKnown(cab, key) && ASCabGetType(cab, key) == kASValueCabinet;
}

}  // namespace

// The account database is asked first, then the USER variable; the result is empty when neither
// gives a name. The names in `entry` point into the local buffer, so the text is copied before the
// function returns. At most 255 bytes are kept.
CString CurrentUserName() {
  char buffer[4096];
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return CString(found->pw_name).substr(0, 255);
  }
  const char* user = std::getenv("USER");
  return user != nullptr ? CString(user).substr(0, 255) : CString();
}

CRedactingSettings::CRedactingSettings()
    : ExpandRedactingAnnots{},
      OffsetRedactingAnnots{},
      Tolerances{},
      CodePos{Fixed(5.0), Fixed(1.0)} {
  // SetDefaults does not touch these six flags, so they get their first values here; a later
  // SetDefaults leaves them as they are.
  RemoveHighlight = RemoveCrossout = RemoveUnderline = RemoveRectangle = true;
  ExecuteScriptAfter = ExecuteScriptBefore = false;
  SetDefaults();
}

CRedactingSettings::~CRedactingSettings() = default;

// Serves as the start state and as the reset when LoadFromCab gets no cabinet. It also drops the
// progress monitor and takes the author from the current user, so a caller's own values for these
// have to be set afterwards.
void CRedactingSettings::SetDefaults() {
  ProgressMonitor = nullptr;
  ProgressClientData = nullptr;
  StartPage = LastPage = PageSubset = PageSelection = 0;
  DeleteAnnotations = DeleteMetadata = true;
  AnnotationType = "Square";
  OverlapMethod = 2;
  PerformDirectRedacting = false;
  // AddMarkupAnnot collects areas instead of making marks only while this is 1 and
  // PerformDirectRedacting is on; after a reset it makes marks.
  DirectRedactingActive = 0;
  Author = CurrentUserName();
  AnnotationSubject = "Redacting";
  AnnotationNote = "???";
  MatchCase = false;
  MatchWholeWords = true;
  CountLineEnds = false;
  DoNotAllowOverlappingAnnotations = RedactFormFields = true;
  RemoveAnnotsFormFields = RemoveAnnotsFreeText = RemoveAnnotsMultimedia = true;
  WatermarkText.SetText(CStringW());
  WatermarkText.FontSize = 7;
  WatermarkText.Angle = 0;
  WatermarkText.RenderMode = 0;
  RedactingChar = ' ';
  BorderWidth = 1;
  SortOrder = 2;
  ImageFill = 0;
  AddExemptionBoxes = true;
  CodePos = {Fixed(5.0), Fixed(1.0)};
  PatternMatchingSettings.SetDefaults();
  StrokeBoxes = false;
  FillBoxes = true;
  Tolerances = {Fixed(10.0), Fixed(5.0), Fixed(10.0), Fixed(5.0)};
  CreateNewDocument = true;
  DoNotAllowRedactingWithoutExemptionCode = false;
  PDF2ImageDPI = 300;
  SaveLogFile = true;
  LogTextOfEncryptedDocuments = false;
  ExportToTextFilename.clear();
  RedactHighlight = RedactCrossout = RedactUnderline = RedactRectangle = true;
  SummarizeAnnotations = ModifyAnnots = false;
  ExpandRedactingAnnots = {0, 0, 0, 0};
  OffsetRedactingAnnots = {0, 0};
  UseExcludeWords = false;
  ExcludeWords.clear();
}

// Kept apart from SetDefaults, which sets no colours, so a caller who wants these has to ask for
// them. Components run from 0 to 1, hence the division: 50 / 255.0 is about 0.196.
void CRedactingSettings::SetDefaultColors() {
  Color.SetRGB(255 / 255.0, 50 / 255.0, 50 / 255.0);
  WatermarkText.FillColor.SetRGB(0.0, 0.0, 200 / 255.0);
  StrokeBoxesColor.SetRGB(1.0, 0.0, 0.0);
  FillBoxesColor.SetRGB(200 / 255.0, 200 / 255.0, 200 / 255.0);
}

// Whether the scripts may run is not written, although their texts and switches are: that is for
// whoever loads the cabinet to say. Author is not written either. A key added here needs its
// counterpart in LoadFromCab, with the same stored type.
bool CRedactingSettings::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  for (const BoolKey& b : kBools) ASCabPutBool(cab, b.key, this->*b.field);
  for (const IntKey& i : kInts) ASCabPutInt(cab, i.key, this->*i.field);
  for (const StringKey& s : kStrings) CabPutString(s.key, cab, (this->*s.field).c_str());
  for (const auto& [key, field] : kColors) (this->*field).SaveToCabinet(key, cab);
  // These two are stored as integers, not booleans, and are read back with ASCabGetInt, which is
  // why they are not rows of kBools.
  ASCabPutInt(cab, "MatchCase", MatchCase ? 1 : 0);
  ASCabPutInt(cab, "MatchWholeWords", MatchWholeWords ? 1 : 0);
  CabPutString("RedactingChar", cab, RedactingCharText(RedactingChar).c_str());
  PatternMatchingSettings.SaveToCab("PatternMatchingSettings", cab);
  CabPutRect("ExpandRedactingAnnots", cab, ExpandRedactingAnnots);
  CabPutPoint("OffsetRedactingAnnots", cab, OffsetRedactingAnnots);
  CabPutRect("Tolerances", cab, Tolerances);
  CabPutText("ScriptAfter", cab, ScriptAfter);
  CabPutText("ScriptBefore", cab, ScriptBefore);
  CabPutText("ExcludeWords", cab, ExcludeWords);
  const_cast<CWatermarkSettings&>(WatermarkText).SaveToCab("WatermarkText", cab);
  // The position goes into a cabinet of its own as whole numbers, so a fraction is lost in a round
  // trip: 5.4 comes back as 5.0. The owner frees the cabinet if a put throws; release() then hands
  // it to the parent.
  CabinetOwner position(ASCabNew());
  ASCabPutInt(position.get(), "x", FixedRounded(CodePos.h));
  ASCabPutInt(position.get(), "y", FixedRounded(CodePos.v));
  ASCabPutCab(cab, "CodePos", position.release());
  return true;
}

// False means there was no cabinet and the defaults were set. With a cabinet the result is true
// even if keys are missing, since each table row then supplies its fallback. Author keeps the
// value it had.
bool CRedactingSettings::LoadFromCab(ASConstCab cab, bool trustScripts) {
  if (cab == nullptr) {
    SetDefaults();
    return false;
  }
  for (const BoolKey& b : kBools) this->*b.field = ASCabGetBool(cab, b.key, b.missing);
  for (const IntKey& i : kInts) this->*i.field = ASCabGetInt(cab, i.key, i.missing);
  for (const StringKey& s : kStrings) CabGetString(this->*s.field, s.key, cab, s.missing);
  for (const auto& [key, field] : kColors) (this->*field).LoadFromCabinet(key, cab);
  MatchCase = ASCabGetInt(cab, "MatchCase", 0) != 0;
  MatchWholeWords = ASCabGetInt(cab, "MatchWholeWords", 1) != 0;
  CString character;
  // A cabinet without this key gives a hyphen, whereas SetDefaults chooses a space.
  CabGetString(character, "RedactingChar", cab, "-");
  RedactingChar = FirstCodePoint(character);
  PatternMatchingSettings.LoadFromCab("PatternMatchingSettings", cab);
  CabGetRect("ExpandRedactingAnnots", cab, ExpandRedactingAnnots);
  CabGetPoint("OffsetRedactingAnnots", cab, OffsetRedactingAnnots);
  CabGetRect("Tolerances", cab, Tolerances);
  CabGetText(ScriptAfter, "ScriptAfter", cab, u"");
  CabGetText(ScriptBefore, "ScriptBefore", cab, u"");
  CabGetText(ExcludeWords, "ExcludeWords", cab, u"");
  WatermarkText.LoadFromCab("WatermarkText", cab);
  // Without a stored position CodePos keeps its present value; the 5 and 1 below apply only when
  // the inner cabinet exists but lacks a coordinate.
  if (IsCabinetAt(cab, "CodePos")) {
    ASConstCab position = ASCabGetCab(cab, "CodePos");
    CodePos.h = IntToFixedClamped(ASCabGetInt(position, "x", 5));
    CodePos.v = IntToFixedClamped(ASCabGetInt(position, "y", 1));
  }
  // Replaces any earlier permission, including one given by SetScripts: after a load with false,
  // ScriptToRun refuses even a script whose switch was loaded as on.
  m_scriptsArmed = trustScripts;
  return true;
}

bool CRedactingSettings::SaveToCabGroup(const char* group, ASCab parent) const {
  if (parent == nullptr || group == nullptr) return false;
  CabinetOwner cab(ASCabNew());
  SaveToCab(cab.get());
  ASCabPutCab(parent, group, cab.release());
  return true;
}

// A missing group, or a key of that name which is no cabinet, leaves `cab` null, and LoadFromCab
// then sets the defaults and returns false.
bool CRedactingSettings::LoadFromCabGroup(const char* group, ASConstCab parent, bool trustScripts) {
  ASConstCab cab = nullptr;
  if (parent != nullptr && group != nullptr && IsCabinetAt(parent, group)) {
    cab = ASCabGetCab(parent, group);
  }
  return LoadFromCab(cab, trustScripts);
}

// Scripts given through this call may run, whatever an earlier load decided. It sets one
// permission for both scripts, so both texts are replaced together.
void CRedactingSettings::SetScripts(bool before, const CStringW& scriptBefore, bool after,
                                    const CStringW& scriptAfter) {
  ExecuteScriptBefore = before;
  ScriptBefore = scriptBefore;
  ExecuteScriptAfter = after;
  ScriptAfter = scriptAfter;
  m_scriptsArmed = true;
}

// Hands the script out but does not run it; that is the caller's part after true. On false
// `script` is empty, also when the switch is on but there is no text, a case that is passed over
// without a warning.
bool CRedactingSettings::ScriptToRun(bool before, CStringW& script) {
  script.clear();
  const bool on = before ? ExecuteScriptBefore : ExecuteScriptAfter;
  const CStringW& text = before ? ScriptBefore : ScriptAfter;
  if (!on || text.empty()) return false;
  const CString when = before ? "before" : "after";
  if (!m_scriptsArmed) {
    // Said in the summary too: the person who switched the script on learns it did not run.
    LogWarning("the script to run " + when + " redacting was not run: it came with " +
               m_unarmedScriptsSource +
               ", whose scripts are never run (a script runs when chosen in the preferences)");
    return false;
  }
  script = text;
  // Goes straight to the log, so the line is recorded whatever SaveLogFile says.
  Log.AddLine("Running script " + when + " redacting: " + qs::platform::Utf16ToUtf8(text));
  return true;
}

void CRedactingSettings::LogLine(const CString& text) {
  if (SaveLogFile) Log.AddLine(text);
}

// Text found in the document has to be logged through here: QuotedFoundText puts a placeholder in
// its place when the log withholds texts, which a plain LogLine would not do.
void CRedactingSettings::LogFoundText(const CString& lead, const CString& found) {
  LogLine(lead + Log.QuotedFoundText(found));
}

void CRedactingSettings::LogFailure(const CString& text) {
  Log.AddFailure(text);
  LogLine(text);
}

// Only `warning` reaches the summary, which keeps equal texts once; `detail` goes to the log line
// alone. The same warning with details for pages 3 and 9 thus gives one notice and two log lines.
void CRedactingSettings::LogWarning(const CString& warning, const CString& detail) {
  Log.AddWarning(warning);
  LogLine("Warning: " + warning + detail);
}

// `page` counts from 0, so 0 is reported as "Page 1". A cancellation is no fault of a page and is
// logged without its number, so repeated ones are equal texts and count as one failure.
void CRedactingSettings::LogPageFailure(long long page, const CString& what,
                                        const HostError& error) {
  if (error.Code() == ProcessingCanceledError()) {
    LogFailure(HostErrorText(error));
  } else {
    LogFailure("Page " + std::to_string(page + 1) + ": " + what + ": " + HostErrorText(error));
  }
}

void CRedactingSettings::SetProgressMonitor(ASProgressMonitor monitor, void* clientData) {
  ProgressMonitor = monitor;
  ProgressClientData = clientData;
}

bool CRedactingSettings::LoadDictionaryToUse(const CString& dictionaryFile) {
  CString problem;
  return LoadDictionaryToUse(dictionaryFile, problem);
}

// On false `problem` holds a full sentence for the user. The file is read before the setting is
// checked, so that even the message about an empty DictionaryToUse can list the names to choose
// from.
bool CRedactingSettings::LoadDictionaryToUse(const CString& dictionaryFile, CString& problem) {
  problem.clear();
  CString why;
  CabinetOwner file(CabLoadFromFileA(dictionaryFile.c_str(), why));
  if (!file) {
    problem = "The dictionary file " + dictionaryFile + " " + why + ".";
    return false;
  }
  std::vector<CDictionaryInfo> list;
  try {
    ListDictionaries(file.get(), list);
  } catch (const HostError& e) {
    // Fatal errors go on to the caller; only the others are turned into a message.
    RethrowIfFatal(e);
    problem =
        "The dictionary file " + dictionaryFile + " cannot be read: " + HostErrorText(e) + ".";
    return false;
  }
  CString names;
  for (const CDictionaryInfo& info : list)
    names += (names.empty() ? "\"" : ", \"") + info.Name + "\"";
  const CString available =
      list.empty() ? " holds no dictionaries" : " holds the dictionaries " + names;
  if (DictionaryToUse.empty()) {
    problem =
        "No dictionary is chosen: the setting DictionaryToUse is empty, as it is by "
        "default (" +
        dictionaryFile + available + ").";
    return false;
  }
  // Names are compared without regard to case, through UTF-16. The first match decides: if it
  // cannot be loaded, the search ends there and a later dictionary of the same name is not tried.
  CStringW wanted = qs::platform::Utf8ToUtf16(DictionaryToUse);
  MakeLowerInvariant(wanted);
  for (const CDictionaryInfo& info : list) {
    CStringW candidate = qs::platform::Utf8ToUtf16(info.Name);
    MakeLowerInvariant(candidate);
    if (candidate != wanted) continue;
    if (Dictionary.Load(info.Cabinet, why)) return true;
    problem = "The dictionary \"" + info.Name + "\" in " + dictionaryFile +
              " cannot be read: " + why + ".";
    return false;
  }
  problem = "There is no dictionary named \"" + DictionaryToUse +
            "\" (the setting DictionaryToUse): " + dictionaryFile + available + ".";
  return false;
}

// The settings use other words than the PDF subtypes: StrikeOut answers to RedactCrossout and
// Square to RedactRectangle. An annotation of any other subtype is not selected.
bool CRedactingSettings::IsSelectedRedactingAnnot(PDAnnot annot) const {
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  return (subtype == ASAtomFromString("Highlight") && RedactHighlight) ||
         (subtype == ASAtomFromString("StrikeOut") && RedactCrossout) ||
         (subtype == ASAtomFromString("Underline") && RedactUnderline) ||
         (subtype == ASAtomFromString("Square") && RedactRectangle);
}

// Tests one area under the overlap rule. When codes are required, an area without one hits
// nothing, however much it covers. Only the area's rectangle is normalised here; `box` is used as
// given.
bool CRedactingSettings::HitsArea(const ASFixedRect& box, const CRedactingArea& area) const {
  if (DoNotAllowRedactingWithoutExemptionCode && area.Code.empty()) return false;
  const ASFixedRect rect = NormalizedRect(area.Rect);
  switch (OverlapMethod) {
    case 1:
      return FixedRectIsInside(box, rect);
    case 2:
    case 3:
    case 4:
      // Methods 2, 3 and 4 ask for an overlap ratio of at least 0.25, 0.5 and 0.75: method 3 gives
      // 0.25 * 2. Method 1 wants the whole box inside, and any other number, 0 included, is
      // content with an intersection.
      return FixedRectOverlapRatio(box, rect) >= 0.25 * (OverlapMethod - 1);
    default:
      return FixedRectsIntersect(box, rect);
  }
}

bool CRedactingSettings::IsUnderRedactingArea(const ASFixedRect* pageBox, const ASFixedRect& box,
                                              std::vector<CRedactingArea>& areas,
                                              int* hitArea) const {
  return IsUnderRedactingArea(pageBox, box, areas, nullptr, hitArea);
}

bool CRedactingSettings::IsUnderRedactingArea(const ASFixedRect* pageBox, const ASFixedRect& box,
                                              std::vector<CRedactingArea>& areas,
                                              const CRectGrid* grid, int* hitArea) const {
  // A box wholly off the page counts as under an area though none was hit, so the result can be
  // true with *hitArea still -1. Callers have to check for that before using it as an index.
  if (hitArea != nullptr) *hitArea = -1;
  if (pageBox != nullptr && !FixedRectsIntersect(box, NormalizedRect(*pageBox))) return true;
  // Every rule takes a box that meets the area, edges included: the grid's candidates hold
  // every area that can be hit, in the areas' order, so the first hit is the same.
  size_t found = areas.size();
  // The grid must hold the areas in the same order, since its candidates are used as indices into
  // them. If the sizes differ, as after an area was added to the list alone, the plain scan is
  // used instead.
  if (grid != nullptr && grid->Size() == areas.size()) {
    std::vector<std::uint32_t> candidates;
    grid->Candidates(box, candidates);
    for (const std::uint32_t i : candidates) {
      if (HitsArea(box, areas[i])) {
        found = i;
        break;
      }
    }
  } else {
    for (size_t i = 0; i < areas.size(); ++i) {
      if (HitsArea(box, areas[i])) {
        found = i;
        break;
      }
    }
  }
  if (found == areas.size()) return false;
  // A caller who asks for the index gets it and the area's use is not counted; without `hitArea`
  // the use is counted here, which is why `areas` is not const.
  if (hitArea != nullptr)
    *hitArea = static_cast<int>(found);
  else
    areas[found].AddUse();
  return true;
}
