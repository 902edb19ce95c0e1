/*
 * Edits how redactions look: the replacement character, overlap rule, image fill, exemption code
 * text and box colours. Check boxes, offsets and the character pass through members and
 * DoDataExchange, while combo boxes and colour pickers are filled and read directly. OnInitDialog
 * loads everything from the settings and OnOK stores it. UpdateEnabledStates greys out controls
 * whose check box makes them pointless, and OnCommand and OnMessage let the colour pickers see
 * messages first.
 */
#include <cmath>
#include <string_view>

#include <common/ComboBoxes.h>
#include <common/StringTable.h>
#include <common/WindowRoutines.h>
#include <dialogs/PropPageRedacting.h>
#include <docmodel/WatermarkSettings.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>

namespace {

// The overlap rules in list order: text number and the rule's value.
constexpr struct {
  std::uint32_t text;
  int method;
} kOverlapMethods[] = {{3148, 2}, {3239, 3}, {3240, 4}, {3149, 1}, {3150, 0}};
// Used by OnOK if no rule is selected. It is a rule's value, not a row: value 1 stands fourth in
// the list.
constexpr int kDefaultOverlapMethod = 1;

// The value travels as item data, so rows can be reordered without changing what is stored.
constexpr struct {
  std::uint32_t text;
  int fill;
} kImageFills[] = {{3146, 0}, {3147, 255}};

// Sizes offered for picking. A typed size may be any whole number between the two limits below.
constexpr int kFontSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16};
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 1000;

// The largest whole number of points a fixed-point coordinate holds.
constexpr int kFixedLimit = 32767;

// Adding a half before floor rounds halves upward on both sides of zero: 2.5 points become 3 and
// -2.5 become -2.
int RoundedPoints(ASFixed value) {
  return static_cast<int>(std::floor(static_cast<double>(value) / fixedOne + 0.5));
}

// A fixed-point value keeps its whole part in the upper 16 bits, so 72 points become 72 * 65536 =
// 4718592. An offset of 40000 would not fit and becomes fixedPositiveInfinity.
ASFixed PointsToFixed(int points) {
  if (points < -kFixedLimit) return fixedNegativeInfinity;
  if (points > kFixedLimit) return fixedPositiveInfinity;
  return Int16ToFixed(points);
}

void CheckInt(HWND button, int& value) {
  value = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

}  // namespace

CPropPageRedacting::CPropPageRedacting() : CPropertyPage(FindDialogTemplate(IDD_PREF_REDACTING)) {}

BOOL CPropPageRedacting::OnInitDialog() {
  const CRedactingSettings& settings = *m_pSettings;
  m_strRedactingChar.clear();
  // A zero character has no text to show, so the edit stays empty and the blank box is checked
  // instead.
  if (settings.RedactingChar != 0)
    qs::platform::AppendUtf8(m_strRedactingChar, settings.RedactingChar);
  m_bUseBlank = settings.RedactingChar == 0 || settings.RedactingChar == U' ';
  m_bRedactFormFields = settings.RedactFormFields;
  m_bAddCodes = settings.AddExemptionBoxes;
  m_nOffsetX = RoundedPoints(settings.CodePos.h);
  m_nOffsetY = RoundedPoints(settings.CodePos.v);
  m_bStrokeBoxes = settings.StrokeBoxes;
  m_bFillBoxes = settings.FillBoxes;

  HWND overlap = GetDlgItem(IDC_OVERLAP_METHOD);
  // Each row carries the rule's value, so the selection below looks for the value and not for a
  // position.
  for (const auto& item : kOverlapMethods)
    AddComboItem(overlap, LoadStringResource(item.text), item.method);
  SelectComboItemByData(overlap, settings.OverlapMethod);
  HWND imageFill = GetDlgItem(IDC_IMAGE_FILL);
  for (const auto& item : kImageFills)
    AddComboItem(imageFill, LoadStringResource(item.text), item.fill);
  SelectComboItemByData(imageFill, settings.ImageFill);

  const CWatermarkSettings& code = settings.WatermarkText;
  HWND font = GetDlgItem(IDC_CODE_FONT);
  for (int i = 0; i < kNumStandardFonts; ++i) AddComboItem(font, GetWatermarkFontDisplayName(i), i);
  SelectComboItemByData(font, code.FontName);
  HWND size = GetDlgItem(IDC_FONT_SIZE);
  // The stored size is added ahead of the usual ones, so a size such as 13 that is not among them
  // can still be picked.
  AddComboItem(size, std::to_string(code.FontSize), code.FontSize);
  for (int each : kFontSizes) AddComboItem(size, std::to_string(each), each);
  SetWindowTextW(size, qs::platform::Utf8ToUtf16(std::to_string(code.FontSize)).c_str());

  for (const auto& [edit, spin] : {std::pair{IDC_CODE_OFFSET_X, IDC_CODE_OFFSET_X_SPIN},
                                   std::pair{IDC_CODE_OFFSET_Y, IDC_CODE_OFFSET_Y_SPIN}}) {
    HWND upDown = GetDlgItem(spin);
    SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(edit)), 0);
    // The range reaches equally far on both sides of zero, since a code can be shifted in either
    // direction.
    SendMessageW(upDown, UDM_SETRANGE32, static_cast<WPARAM>(-kOffsetLimit), kOffsetLimit);
  }

  // Each picker is attached to its control before it is given a colour. From then on OnCommand and
  // OnMessage offer it the messages the page receives.
  m_codeColour.SubclassDlgItem(IDC_CODE_TEXT_COLOR, m_hWnd);
  m_codeColour.ShowColour(code.FillColor);
  m_strokeColour.SubclassDlgItem(IDC_STROKE_COLOR, m_hWnd);
  m_strokeColour.ShowColour(settings.StrokeBoxesColor);
  m_fillColour.SubclassDlgItem(IDC_FILL_COLOR, m_hWnd);
  m_fillColour.ShowColour(settings.FillBoxesColor);

  const BOOL focus = CPropertyPage::OnInitDialog();
  // Reads the check boxes, so it has to wait until the base call has set them.
  UpdateEnabledStates();
  return focus;
}

void CPropPageRedacting::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_REDACTING_CHAR, m_strRedactingChar);
  DDX_Check(dx, IDC_USE_BLANK, m_bUseBlank);
  DDX_Check(dx, IDC_REDACT_FORM_FIELDS, m_bRedactFormFields);
  DDX_Check(dx, IDC_ADD_EXEMPTION_CODES, m_bAddCodes);
  // The offsets take whole numbers only: anything else keeps the page (and the sheet) open.
  DDX_Text(dx, IDC_CODE_OFFSET_X, m_nOffsetX);
  DDX_Text(dx, IDC_CODE_OFFSET_Y, m_nOffsetY);
  DDX_Check(dx, IDC_STROKE_BOXES, m_bStrokeBoxes);
  DDX_Check(dx, IDC_FILL_BOXES, m_bFillBoxes);
}

void CPropPageRedacting::OnOK() {
  CRedactingSettings& settings = *m_pSettings;
  // The typed text, trimmed; empty or with the blank box checked it is a blank.
  const std::string_view typed = m_strRedactingChar;
  const std::size_t first = typed.find_first_not_of(" \t\r\n");
  // The blank box wins over typed text. Without it only the first character after leading white
  // space counts: "  Xy" has first = 2 and stores X.
  if (first == std::string_view::npos || m_bUseBlank != 0) {
    settings.RedactingChar = U' ';
  } else {
    std::size_t pos = first;
    // Decodes a whole code point, so a character that takes several UTF-8 bytes is not cut at its
    // first byte.
    settings.RedactingChar = qs::platform::DecodeUtf8(typed, pos);
  }

  settings.OverlapMethod =
      static_cast<int>(GetComboSelectedData(GetDlgItem(IDC_OVERLAP_METHOD), kDefaultOverlapMethod));
  settings.ImageFill = static_cast<int>(GetComboSelectedData(GetDlgItem(IDC_IMAGE_FILL), 0));
  settings.RedactFormFields = m_bRedactFormFields != 0;
  settings.AddExemptionBoxes = m_bAddCodes != 0;

  CWatermarkSettings& code = settings.WatermarkText;
  code.FontName = static_cast<ASInt32>(GetComboSelectedData(GetDlgItem(IDC_CODE_FONT), 0));
  // A size that is not a number, or out of range, leaves the stored size.
  code.FontSize =
      GetControlIntInRange(GetDlgItem(IDC_FONT_SIZE), kMinFontSize, kMaxFontSize, code.FontSize);
  m_codeColour.WriteColour(code.FillColor);
  // The page works in whole points, so a stored offset of 2.5 was shown as 3 and is stored as 3
  // here.
  settings.CodePos.h = PointsToFixed(m_nOffsetX);
  settings.CodePos.v = PointsToFixed(m_nOffsetY);

  settings.StrokeBoxes = m_bStrokeBoxes != 0;
  m_strokeColour.WriteColour(settings.StrokeBoxesColor);
  settings.FillBoxes = m_bFillBoxes != 0;
  m_fillColour.WriteColour(settings.FillBoxesColor);
}

// Works from the live check boxes because the members lag behind until the next data exchange. It
// changes only which controls are enabled, so the values in greyed controls are still stored by
// OnOK.
void CPropPageRedacting::UpdateEnabledStates() {
  int useBlank = 0, addCodes = 0, stroke = 0, fill = 0;
  CheckInt(GetDlgItem(IDC_USE_BLANK), useBlank);
  CheckInt(GetDlgItem(IDC_ADD_EXEMPTION_CODES), addCodes);
  CheckInt(GetDlgItem(IDC_STROKE_BOXES), stroke);
  CheckInt(GetDlgItem(IDC_FILL_BOXES), fill);
  EnableWindow(GetDlgItem(IDC_REDACTING_CHAR), useBlank == 0);
  for (int id : {IDC_CODE_FONT, IDC_FONT_SIZE, IDC_CODE_TEXT_COLOR, IDC_CODE_OFFSET_X,
                 IDC_CODE_OFFSET_X_SPIN, IDC_CODE_OFFSET_Y, IDC_CODE_OFFSET_Y_SPIN})
    EnableWindow(GetDlgItem(id), addCodes != 0);
  EnableWindow(GetDlgItem(IDC_STROKE_COLOR), stroke != 0);
  EnableWindow(GetDlgItem(IDC_FILL_COLOR), fill != 0);
}

BOOL CPropPageRedacting::OnCommand(WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The pickers come first, and a command one of them handles goes no further. The result is
  // dropped because this method reports only whether the command was handled.
  if (CColourPickerCB::ReflectToAny({&m_codeColour, &m_strokeColour, &m_fillColour}, WM_COMMAND,
                                    wParam, lParam, &result))
    return TRUE;
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == IDC_USE_BLANK || id == IDC_ADD_EXEMPTION_CODES ||
                                       id == IDC_STROKE_BOXES || id == IDC_FILL_BOXES)) {
    UpdateEnabledStates();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPropPageRedacting::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Same order as in OnCommand for the page's other messages, but here the picker's result is
  // passed on to the caller.
  if (CColourPickerCB::ReflectToAny({&m_codeColour, &m_strokeColour, &m_fillColour}, message,
                                    wParam, lParam, result))
    return TRUE;
  return CPropertyPage::OnMessage(message, wParam, lParam, result);
}
