/*
 * Lets the user choose the text patterns to mark for redaction, the pages to search and how the
 * marks are adjusted. OnInitDialog copies the settings into members, DoDataExchange moves the
 * members to and from the controls, and OnOK copies them back once the input has been accepted.
 * The font, adjustment and excluded word dialogs work on these members, so their results reach the
 * settings only through OnOK. UpdateEnabledStates reads the controls themselves, so it has to run
 * after the controls are filled and after each click that changes what may be used.
 */
#include <dialogs/DlgMarkupTextPattern.h>

#include <cstdio>

#include <common/HostValues.h>
#include <common/MeasureUnits.h>
#include <common/RichEditText.h>
#include <common/StringTable.h>
#include <common/WindowRoutines.h>
#include <dialogs/DlgAdjustPosition.h>
#include <dialogs/DlgFontStyleFilter.h>
#include <dialogs/PropertyPageExcludeWords.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

constexpr std::uint32_t kIdsNotSpecified = 3233;
constexpr std::uint32_t kIdsFontName = 3234;
constexpr std::uint32_t kIdsFontSize = 3235;

// The check boxes: the first seven are the built-in patterns.
enum Check {
  kSsn,
  kPhones,
  kEmails,
  kBrackets,
  kAccounts,
  kDates,
  kAddresses,
  kCustom,
  kMatchCase,
  kWholeWords,
  kDirect,
  kFilterByFont,
  kAdjust,
  kCheckCount
};
// Indexed by Check, so both lists must keep the same order: kCustom is 7, and entry 7 is
// IDC_USE_CUSTOM_PATTERN. m_checks uses the same positions.
constexpr int kChecks[kCheckCount] = {
    IDC_PATTERN_SSN,      IDC_PATTERN_PHONES,      IDC_PATTERN_EMAILS,    IDC_PATTERN_BRACKETS,
    IDC_PATTERN_ACCOUNTS, IDC_PATTERN_DATES,       IDC_PATTERN_ADDRESSES, IDC_USE_CUSTOM_PATTERN,
    IDC_MATCH_CASE,       IDC_PATTERN_WHOLE_WORDS, IDC_DIRECT_REDACTING,  IDC_FILTER_BY_FONT,
    IDC_ADJUST_ANNOTS};
// Equals kCustom, so a loop below this count covers kSsn to kAddresses and stops just before the
// custom pattern.
constexpr int kBuiltInCount = 7;

// The pattern switches of the settings, in the order of kChecks up to kWholeWords.
bool CPatternMatchingSettings::*const kPatternFields[] = {
    &CPatternMatchingSettings::MarkupSSN,
    &CPatternMatchingSettings::MarkupPhones,
    &CPatternMatchingSettings::MarkupEmails,
    &CPatternMatchingSettings::MarkupTextInBrackets,
    &CPatternMatchingSettings::m_bMarkupAccountNumbers12digits,
    &CPatternMatchingSettings::MarkupDates,
    &CPatternMatchingSettings::MarkupAddress,
    &CPatternMatchingSettings::UseCustomPattern,
    &CPatternMatchingSettings::MatchCase,
    &CPatternMatchingSettings::MatchWholeWords,
};

// Asks the control for its present state. m_checks may lag behind it, since clicks reach the
// members only through UpdateData(TRUE).
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Each "%3.1f" of the pattern filled with the next number.
CString FillOneDecimal(CString pattern, std::initializer_list<double> numbers) {
  const CString conversion = "%3.1f";
  size_t at = 0;
  for (double number : numbers) {
    // The search resumes where the last number ended. Numbers beyond the last conversion are
    // dropped, and conversions beyond the last number stay in the text as they are.
    at = pattern.find(conversion, at);
    if (at == CString::npos) break;
    char text[64];
    std::snprintf(text, sizeof text, "%3.1f", number);
    pattern.replace(at, conversion.size(), text);
    // Steps over the inserted text: with "%3.1f, %3.1f" and 12 and 0.5, the first pass writes
    // "12.0" and moves from 0 to 4, and the second gives "12.0, 0.5".
    at += std::char_traits<char>::length(text);
  }
  return pattern;
}

CString TrimmedBlanks(const CString& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text made only of blanks ends here, so the length below is computed from two real positions:
  // for "  ab " they are 2 and 3, giving a length of 2.
  if (first == CString::npos) return CString();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Fills the caller's string and returns that same string. An inactive filter gives the "not
// specified" text; otherwise the font name and the size with its tolerance appear as far as each
// is matched, with a comma only when both are.
CString& DescribeFontStyleFilter(CString& out, const CFontStyleFilter& filter) {
  if (!filter.IsActive()) {
    out = LoadStringResource(kIdsNotSpecified);
    return out;
  }
  out.clear();
  if (filter.MatchFontName) {
    out += LoadStringFilled(kIdsFontName, {filter.FontName});
    if (filter.MatchFontSize) out += ", ";
  }
  if (filter.MatchFontSize)
    out += FillOneDecimal(LoadStringResource(kIdsFontSize),
                          {filter.FontSize, filter.FontSizeTolerance});
  out = TrimmedBlanks(out);
  return out;
}

CDlgMarkupTextPattern::CDlgMarkupTextPattern(HWND parent)
    : CDialog(FindDialogTemplate(IDD_MARKUP_TEXT_PATTERN), parent) {}

CDlgMarkupTextPattern::~CDlgMarkupTextPattern() {
  // WM_SETFONT does not hand the font over to the controls, so the dialog has to delete it itself.
  if (m_boldFont != nullptr) DeleteObject(m_boldFont);
}

BOOL CDlgMarkupTextPattern::OnInitDialog() {
  const CRedactingSettings& settings = *m_pSettings;
  const CPatternMatchingSettings& patterns = settings.PatternMatchingSettings;
  m_range.Start(m_hWnd, settings, m_bBatch, CPageRangeBlock::CountRule::kLabelUnlessBatch);
  for (int i = 0; i <= kWholeWords; ++i) m_checks[i] = patterns.*kPatternFields[i] ? 1 : 0;
  m_checks[kDirect] = settings.PerformDirectRedacting ? 1 : 0;
  m_filter = patterns.FontFilter;
  // This tick has no setting of its own. It is derived from the filter here, and OnOK turns a
  // cleared tick back into a filter that matches neither name nor size.
  m_checks[kFilterByFont] = m_filter.IsActive() ? 1 : 0;
  m_checks[kAdjust] = settings.ModifyAnnots ? 1 : 0;
  m_customPattern = patterns.CustomRegExp;
  m_exemptionCode = patterns.ExemptionCode;
  m_offset = settings.OffsetRedactingAnnots;
  m_expand = settings.ExpandRedactingAnnots;
  m_useExcludeWords = settings.UseExcludeWords;
  m_excludeWords = settings.ExcludeWords;
  DescribeFontStyleFilter(m_filterText, m_filter);
  // The base call shows the members through DoDataExchange, so they must all be filled by now, the
  // filter's description included. The enabled states come after it because they depend on the
  // ticks it sets.
  const BOOL result = CDialog::OnInitDialog();
  UpdateEnabledStates();
  if (CreateBoldFont(m_hWnd, m_boldFont, -2, "Tahoma")) {
    for (int id : {IDC_PAGE_RANGE_GROUP, IDC_PATTERN_GROUP})
      SendMessageW(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont), TRUE);
  }
  return result;
}

void CDlgMarkupTextPattern::DoDataExchange(CDataExchange* dx) {
  for (int i = 0; i < kCheckCount; ++i) DDX_Check(dx, kChecks[i], m_checks[i]);
  const struct {
    int id;
    CStringW* text;
  } edits[] = {{IDC_CUSTOM_PATTERN, &m_customPattern},
               {IDC_PATTERN_EXEMPTION_CODE, &m_exemptionCode}};
  for (const auto& edit : edits) {
    if (dx->m_bSaveAndValidate) {
      GetRichEditText(GetDlgItem(edit.id), *edit.text);
    } else {
      SetRichEditText(GetDlgItem(edit.id), *edit.text);
    }
    NoteExchange(edit.id, qs::platform::Utf16ToUtf8(*edit.text));
  }
  m_range.Exchange(dx);
  // The filter's description is only shown, never read back, so the saving direction leaves it
  // alone.
  if (!dx->m_bSaveAndValidate)
    SetDlgItemTextW(m_hWnd, IDC_FONT_FILTER_LABEL, qs::platform::Utf8ToUtf16(m_filterText).c_str());
}

void CDlgMarkupTextPattern::UpdateEnabledStates() {
  m_range.UpdateEnabledStates(m_hWnd);
  const bool custom = Checked(m_hWnd, IDC_USE_CUSTOM_PATTERN);
  for (int id : {IDC_MATCH_CASE, IDC_PATTERN_WHOLE_WORDS, IDC_CUSTOM_PATTERN})
    EnableWindow(GetDlgItem(id), custom);
  bool anyPattern = custom;
  for (int i = 0; i < kBuiltInCount; ++i) {
    // Custom and built-in patterns exclude each other: ticking the custom one disables the seven
    // others but leaves their ticks, which count again once it is cleared. OK needs the custom
    // pattern or at least one built-in tick.
    EnableWindow(GetDlgItem(kChecks[i]), !custom);
    anyPattern = anyPattern || Checked(m_hWnd, kChecks[i]);
  }
  EnableWindow(GetDlgItem(IDOK), anyPattern);
  EnableWindow(GetDlgItem(IDC_EDIT_FONT_FILTER), Checked(m_hWnd, IDC_FILTER_BY_FONT));
  const bool adjust = Checked(m_hWnd, IDC_ADJUST_ANNOTS);
  EnableWindow(GetDlgItem(IDC_SET_ADJUSTMENT), adjust);
  char label[256] = "";
  if (adjust) {
    // The members hold fixed-point numbers in points; they are converted to the host's unit for
    // this label only.
    const auto unit = [](ASFixed points) { return ConvertPointsToHostUnit(FixedToDouble(points)); };
    std::snprintf(label, sizeof label, "Offset: %3.2f, %3.2f, Expand: %3.2f, %3.2f, %3.2f, %3.2f",
                  unit(m_offset.h), unit(m_offset.v), unit(m_expand.left), unit(m_expand.right),
                  unit(m_expand.top), unit(m_expand.bottom));
  }
  // Without adjustment the label is still empty here, which wipes the numbers shown before.
  SetDlgItemTextW(m_hWnd, IDC_ADJUST_LABEL, qs::platform::Utf8ToUtf16(label).c_str());
}

BOOL CDlgMarkupTextPattern::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_PATTERN_SSN:
    case IDC_PATTERN_PHONES:
    case IDC_PATTERN_EMAILS:
    case IDC_PATTERN_BRACKETS:
    case IDC_PATTERN_ACCOUNTS:
    case IDC_PATTERN_DATES:
    case IDC_PATTERN_ADDRESSES:
    case IDC_USE_CUSTOM_PATTERN:
    case IDC_FILTER_BY_FONT:
    case IDC_ADJUST_ANNOTS:
    case IDC_ALL_PAGES:
    case IDC_CURRENT_PAGE:
    case IDC_PAGES_FROM:
      UpdateEnabledStates();
      return TRUE;
    case IDC_EDIT_FONT_FILTER:
      EditFontFilter();
      return TRUE;
    case IDC_SET_ADJUSTMENT:
      SetAdjustment();
      return TRUE;
    case IDC_EXCLUDE_WORDS_BUTTON:
      EditExcludeWords();
      return TRUE;
    case IDC_PREFERENCES:
      ShowPreferencesPages(*m_pSettings, PreferencesPages::kAllButLists, m_hWnd);
      return TRUE;
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CDlgMarkupTextPattern::EditFontFilter() {
  // What was typed is kept: the controls are shown again from the values read here.
  if (!UpdateData(TRUE)) return;
  CDlgFontStyleFilter dialog(m_hWnd);
  dialog.m_filter = m_filter;
  if (dialog.DoModal() != IDOK) return;
  m_filter = dialog.m_filter;
  DescribeFontStyleFilter(m_filterText, m_filter);
  UpdateData(FALSE);
  UpdateEnabledStates();
}

// Needs no exchange, unlike EditFontFilter: the numbers appear only in the label that
// UpdateEnabledStates writes, so whatever was typed elsewhere stays in its control.
void CDlgMarkupTextPattern::SetAdjustment() {
  CDlgAdjustPosition dialog(m_hWnd);
  dialog.m_offset = m_offset;
  dialog.m_expand = m_expand;
  if (dialog.DoModal() != IDOK) return;
  m_offset = dialog.m_offset;
  m_expand = dialog.m_expand;
  UpdateEnabledStates();
}

// The dialog shows neither the words nor their switch, so there is nothing to refresh after the
// members change.
void CDlgMarkupTextPattern::EditExcludeWords() {
  CPropertyPageExcludeWords dialog(m_hWnd);
  dialog.m_strExcludeWords = m_excludeWords;
  dialog.m_bUseExcludeWords = m_useExcludeWords;
  if (dialog.DoModal() != IDOK) return;
  m_excludeWords = dialog.m_strExcludeWords;
  m_useExcludeWords = dialog.m_bUseExcludeWords;
}

void CDlgMarkupTextPattern::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Both the exchange and the range must be accepted before the first setting is written, so a
  // refusal leaves the dialog open and the settings unchanged.
  if (!m_range.Read(m_hWnd)) return;
  CRedactingSettings& settings = *m_pSettings;
  CPatternMatchingSettings& patterns = settings.PatternMatchingSettings;
  m_range.Commit(settings);
  settings.PerformDirectRedacting = m_checks[kDirect] != 0;
  patterns.CustomRegExp = m_customPattern;
  patterns.ExemptionCode = m_exemptionCode;
  for (int i = 0; i <= kWholeWords; ++i) patterns.*kPatternFields[i] = m_checks[i] != 0;
  patterns.FontFilter = m_filter;
  // Clearing the tick drops only the two match switches; the font name and size are still stored.
  if (m_checks[kFilterByFont] == 0) {
    patterns.FontFilter.MatchFontName = false;
    patterns.FontFilter.MatchFontSize = false;
  }
  settings.ModifyAnnots = m_checks[kAdjust] != 0;
  // Stored even when adjustment is off, so the numbers are there again when it is next ticked.
  settings.OffsetRedactingAnnots = m_offset;
  settings.ExpandRedactingAnnots = m_expand;
  settings.UseExcludeWords = m_useExcludeWords;
  settings.ExcludeWords = m_excludeWords;
  EndDialog(IDOK);
}
