#pragma once
// The colour picker of the preferences pages: an owner-drawn drop-down list (fixed-height
// items with strings) of twelve named colours and a "Custom..." entry that opens the colour
// dialog. Each item shows a swatch and the colour's name; its item data is the colour as a
// COLORREF (0x00BBGGRR).
//
// The picker works on a combo box of a dialog page: the page attaches it to its control at
// start (SubclassDlgItem) and hands it the owner-draw and selection messages it receives
// for that control (Reflect), as the framework reflects them to the control.

#include <initializer_list>

#include <docmodel/ColorValue.h>
#include <platform/Controls.h>
#include <platform/Gdi.h>
#include <platform/Strings.h>

// One entry of the named-colour table.
struct NamedColour {
  COLORREF colour;
  const char* name;
};

inline constexpr int kNamedColourCount = 12;
// The table, in the order the pickers list it: Black, White, Grey, Red, Orange, Yellow,
// Green, Dark Green, Lime, Cyan, Blue, Magenta.
extern const NamedColour g_NamedColours[kNamedColourCount];

// The entry that opens the colour dialog, and the entry SelectColour adds for a colour
// that is not in the list.
inline constexpr const char* kCustomColourName = "Custom...";
inline constexpr const char* kCurrentColourName = "Current";

class CColourPickerCB {
 public:
  CColourPickerCB() = default;
  CColourPickerCB(const CColourPickerCB&) = delete;
  CColourPickerCB& operator=(const CColourPickerCB&) = delete;

  // Attaches the picker to the dialog's combo box `id` and sets it up (PreSubclassWindow);
  // false when the dialog has no such control.
  bool SubclassDlgItem(int id, HWND dialog);
  // The attaching: the selection field as high as the control's font plus twice the border,
  // the items as high as the font; then the list is filled.
  void PreSubclassWindow();

  // The twelve named colours in table order, then "Custom..." (white); the first selected.
  void FillColours();
  // Adds the name with the colour as its data; the new index (CB_ERR when refused).
  int AddColour(const CString& name, COLORREF colour);
  // Selects the first item of that colour; when none has it, appends "Current" with it
  // and selects that.
  void SelectColour(COLORREF colour);
  // The colour of the selected item (black when nothing is selected).
  COLORREF GetColour() const;

  // Selects the record's colour (SelectColour of its COLORREF) and remembers what was shown;
  // WriteColour sets the record from the picked colour only when the user picked another,
  // so that a colour that does not convert exactly (a grey or CMYK one, or an RGB one between
  // the 256 steps) stays as it was when it was only looked at.
  void ShowColour(const CColorValue& colour);
  void WriteColour(CColorValue& colour) const;

  // The owner-draw requests: an item's height (the menu bar's height plus 4) and drawing
  // one item (or the selection field) into the context the request gives.
  void MeasureItem(MEASUREITEMSTRUCT* measure) const;
  void DrawItem(const DRAWITEMSTRUCT* draw) const;
  // The selection changed: on "Custom..." the colour dialog opens (no preset colour); its
  // answer becomes the item's colour, a cancel leaves it.
  void OnSelChange();

  // A message the page received: WM_MEASUREITEM and WM_DRAWITEM for this control and
  // WM_COMMAND with CBN_SELCHANGE from it are handled here (TRUE, *result set).
  BOOL Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The same for several pickers: the first that handles the message.
  static BOOL ReflectToAny(std::initializer_list<CColourPickerCB*> pickers, UINT message,
                           WPARAM wParam, LPARAM lParam, LRESULT* result);

  HWND GetSafeHwnd() const { return m_hWnd; }
  int GetDlgCtrlID() const { return m_id; }

  // The system metrics and colours the drawing uses (the standard light scheme at 96 DPI).
  static constexpr int kMenuBarHeight = 19;
  static constexpr int kBorderHeight = 1;
  static constexpr COLORREF kHighlightColour = RGB(0, 120, 215);
  static constexpr COLORREF kWindowColour = RGB(255, 255, 255);
  static constexpr COLORREF kWindowTextColour = RGB(0, 0, 0);
  static constexpr COLORREF kInactiveCaptionTextColour = RGB(128, 128, 128);

 private:
  HWND m_hWnd = nullptr;
  int m_id = 0;
  COLORREF m_shown = CLR_INVALID;
};
