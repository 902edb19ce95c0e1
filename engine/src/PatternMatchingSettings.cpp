/*
 * Turns a set of switches into one compiled search expression and keeps those switches in a host
 * cabinet. The built-in patterns and the path of their file live in process-wide statics filled
 * through the setters; the shorter BuildPatternExpression reads that store, the longer one takes
 * any map. A custom expression that is switched on and not empty replaces the built-in blocks,
 * otherwise the patterns of the blocks switched on are joined as alternatives. FindPatternMatches
 * then runs the compiled expression over a text.
 */
#include <engine/PatternMatchingSettings.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <platform/Unicode.h>

namespace {

// The map is built on the first call, so code that runs while other statics are still being set up
// finds it ready.
CMapStringToString& PatternStore() {
  static CMapStringToString patterns;
  return patterns;
}

CString& PatternFile() {
  static CString path;
  return path;
}

// "the pattern file", with its path when the start-up gave one.
CString PatternFileText() {
  return PatternFile().empty() ? CString("the pattern file") : "the pattern file " + PatternFile();
}

struct Switch {
  // The name the value is stored under, also quoted in error messages. Renaming a key makes
  // switches stored under the old one load as off.
  const char* key;
  bool CPatternMatchingSettings::*field;
};

// The stored switches, with their keys.
constexpr Switch kSwitches[] = {
    {"MarkupSSN", &CPatternMatchingSettings::MarkupSSN},
    {"MarkupPhones", &CPatternMatchingSettings::MarkupPhones},
    {"MarkupEmails", &CPatternMatchingSettings::MarkupEmails},
    {"MarkupDates", &CPatternMatchingSettings::MarkupDates},
    {"MarkupTextInBrackets", &CPatternMatchingSettings::MarkupTextInBrackets},
    {"MarkupAddress", &CPatternMatchingSettings::MarkupAddress},
    {"MarkupCompanyNames", &CPatternMatchingSettings::MarkupCompanyNames},
    {"UseCustomPattern", &CPatternMatchingSettings::UseCustomPattern},
    {"m_bMarkupAccountNumbers12digits", &CPatternMatchingSettings::m_bMarkupAccountNumbers12digits},
    {"MatchCase", &CPatternMatchingSettings::MatchCase},
    {"MatchWholeWords", &CPatternMatchingSettings::MatchWholeWords},
};

// The built-in blocks in the order of composition: each switch and its pattern names.
struct Block {
  bool CPatternMatchingSettings::*field;
  // The list does not own its names; the array behind it lasts because kBlocks is a static
  // initialised directly from braces.
  std::initializer_list<const char*> names;
};

const Block kBlocks[] = {
    {&CPatternMatchingSettings::MarkupSSN, {"SSN", "EIN"}},
    {&CPatternMatchingSettings::MarkupPhones, {"PHONE"}},
    {&CPatternMatchingSettings::MarkupEmails, {"EMAIL"}},
    {&CPatternMatchingSettings::MarkupCompanyNames, {"COMPANYNAME"}},
    {&CPatternMatchingSettings::MarkupAddress, {"STREETADDRESS", "POBOX", "SUITE", "CITYADDRESS"}},
    {&CPatternMatchingSettings::MarkupTextInBrackets, {"INBRACKETS"}},
    {&CPatternMatchingSettings::MarkupDates, {"DATE1", "DATE2"}},
    {&CPatternMatchingSettings::m_bMarkupAccountNumbers12digits, {"ACCOUNTNUMBER12DIGITS"}},
};

}  // namespace

CPatternMatchingSettings::CPatternMatchingSettings() { SetDefaults(); }

CPatternMatchingSettings::~CPatternMatchingSettings() = default;

void CPatternMatchingSettings::SetDefaults() {
  MarkupSSN = MarkupPhones = MarkupEmails = MarkupTextInBrackets = false;
  UseCustomPattern = MarkupAddress = MarkupCompanyNames = MarkupDates = false;
  m_bMarkupAccountNumbers12digits = false;
  MatchCase = MatchWholeWords = false;
  CustomRegExp.clear();
  FontFilter.SetDefaults();
}

bool CPatternMatchingSettings::SaveToCab(const char* key, ASCab parent) const {
  if (parent == nullptr || key == nullptr) return false;
  CabinetOwner cab(ASCabNew());
  if (!cab) return false;
  for (const Switch& s : kSwitches) ASCabPutBool(cab.get(), s.key, this->*s.field);
  CabPutText("CustomRegExp", cab.get(), CustomRegExp);
  CabPutText("ExemptionCode", cab.get(), ExemptionCode);
  FontFilter.SaveToCab("FontFilter", cab.get());
  // The parent takes over the filled cabinet, so the owner lets go of it here; freeing it as well
  // would destroy it twice. Until this line the parent is unchanged.
  ASCabPutCab(parent, key, cab.release());
  return true;
}

// The defaults go in first, so a missing entry, or one that is not a cabinet, returns false with
// every switch off and no custom expression.
bool CPatternMatchingSettings::LoadFromCab(const char* key, ASConstCab parent) {
  SetDefaults();
  if (parent == nullptr || key == nullptr || !ASCabKnown(parent, key) ||
      ASCabGetType(parent, key) != kASValueCabinet) {
    return false;
  }
  ASConstCab cab = ASCabGetCab(parent, key);
  // A key the cabinet lacks counts as off, so settings stored before a switch was added still
  // load.
  for (const Switch& s : kSwitches) this->*s.field = ASCabGetBool(cab, s.key, false);
  CabGetText(CustomRegExp, "CustomRegExp", cab, u"");
  CabGetText(ExemptionCode, "ExemptionCode", cab, u"?");
  FontFilter.LoadFromCab("FontFilter", cab);
  return true;
}

const CMapStringToString& BuiltInPatterns() { return PatternStore(); }

void SetBuiltInPatterns(const CMapStringToString& patterns) { PatternStore() = patterns; }

void SetBuiltInPatternsFile(const CString& path) { PatternFile() = path; }

CString BuiltInPatternsFile() { return PatternFile(); }

// Collected once from kBlocks, in block order and whatever the switches say, so a name added to
// the table appears here too.
const CStringArray& BuiltInPatternNames() {
  static const CStringArray names = [] {
    CStringArray all;
    for (const Block& block : kBlocks)
      all.insert(all.end(), block.names.begin(), block.names.end());
    return all;
  }();
  return names;
}

// With MarkupSSN and MarkupPhones on, and patterns a, b and c stored for SSN, EIN and PHONE, the
// expression compiled is (a)|(b)|(c). With no block on, the compile gets an empty text and its
// answer is the result. On failure, error says which pattern or setting is the cause where that
// can be told.
bool BuildPatternExpression(const CPatternMatchingSettings& settings,
                            const CMapStringToString& patterns, CRegularExpression& regex,
                            CString& error) {
  error.clear();
  // A custom pattern that is switched on but empty does not fail; the built-in blocks are used.
  if (settings.UseCustomPattern && !settings.CustomRegExp.empty()) {
    // Whole words bound every alternative of the expression (the compile groups it).
    if (regex.CompileSearchTextW(settings.CustomRegExp, true, settings.MatchCase,
                                 settings.MatchWholeWords)) {
      return true;
    }
    // The expression itself is the user's search and is not repeated here.
    error =
        "The custom pattern (PatternMatchingSettings/CustomRegExp) is not a valid "
        "expression: " +
        regex.GetErrorText();
    return false;
  }
  CStringW expression;
  for (const Block& block : kBlocks) {
    if (!(settings.*block.field)) continue;
    for (const char* name : block.names) {
      // A missing or empty pattern stops the build instead of being skipped, because skipping it
      // would quietly leave out something the user switched on.
      const auto found = patterns.find(name);
      if (found == patterns.end() || found->second.empty()) {
        // Drops what the caller's object held before, so an earlier expression is not searched
        // with after this failure.
        regex.Free();
        CString setting;
        for (const Switch& s : kSwitches)
          if (s.field == block.field) setting = s.key;
        CString file = PatternFileText();
        // Both forms of the text begin with "the", so changing the first letter gives the capital
        // that starts the sentence.
        file[0] = 'T';
        error = file + " has no expression named \"" + name + "\" (PatternMatchingSettings/" +
                setting + " needs it).";
        return false;
      }
      if (!expression.empty()) expression += u'|';
      expression += u'(';
      expression += qs::platform::Utf8ToUtf16(found->second);
      expression += u')';
    }
  }
  // The flags are fixed here: MatchCase and MatchWholeWords of the settings act on the custom
  // expression only.
  if (regex.CompileSearchTextW(expression, true, true, false)) return true;
  // This text stays as the answer when each pattern compiles alone and only the joined expression
  // fails.
  error = regex.GetErrorText();
  // The expression that does not compile alone names the damage.
  for (const Block& block : kBlocks) {
    if (!(settings.*block.field)) continue;
    for (const char* name : block.names) {
      CRegularExpression alone;
      // The lookup cannot miss, since the loop above returned early unless every pattern of the
      // blocks switched on was there. The flags are those of the joined compile, so the verdicts
      // compare.
      if (alone.CompileSearchTextW(qs::platform::Utf8ToUtf16(patterns.at(name)), true, true, false))
        continue;
      CString file = PatternFileText();
      file[0] = 'T';
      error = file + " is damaged: its expression \"" + name +
              "\" is not a valid expression: " + alone.GetErrorText();
      return false;
    }
  }
  return false;
}

bool BuildPatternExpression(const CPatternMatchingSettings& settings, CRegularExpression& regex,
                            CString& error) {
  return BuildPatternExpression(settings, BuiltInPatterns(), regex, error);
}

std::vector<CPatternMatch> FindPatternMatches(const CRegularExpression& regex,
                                              const CStringW& text) {
  CRegexpMatchArrayW matches;
  regex.FindAllMatchesW(text, matches);
  std::vector<CPatternMatch> out;
  out.reserve(matches.size());
  for (CRegexpMatchW& match : matches) {
    out.push_back(CPatternMatch{match.Start, match.Length, std::move(match.Text)});
  }
  return out;
}
