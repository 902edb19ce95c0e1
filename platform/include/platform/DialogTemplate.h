#pragma once
// Dialog templates as plain data, and dialog units.
//
// A template describes a dialog or a property page the way a dialog resource does: its
// caption, size, font and styles, and its controls in creation (tab) order, each with its
// window class, id, text, rectangle and styles. Positions and sizes are in dialog units: a
// horizontal unit is a quarter of the dialog font's average character width, a vertical unit
// an eighth of its height. The plug-in's templates are generated from resources/dialogs.txt
// (resources/gen_dialogs.py); nothing here allocates or depends on a window system.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The id of controls that are never addressed (labels, pictures, frames).
inline constexpr int kDialogStaticId = -1;

struct DialogControlTemplate {
  const char* className;      // window class: "Button", "Static", "Edit", "ComboBox", ...
  const char* name;           // the id's symbol ("IDC_FIRST_PAGE", "IDOK", "IDC_STATIC")
  int id;                     // kDialogStaticId for IDC_STATIC
  const char* text;           // UTF-8; empty for a picture
  std::int16_t x, y, cx, cy;  // dialog units, relative to the dialog's client area
  std::uint32_t style;        // WS_CHILD and WS_VISIBLE included
  std::uint32_t exStyle;
  std::uint16_t image;  // bitmap or icon resource of a picture (SS_BITMAP, SS_ICON); 0 none
};

struct DialogTemplate {
  const char* name;     // the id's symbol ("IDD_ABOUT")
  int id;               // the dialog resource number
  const char* caption;  // UTF-8; a property page's tab title
  std::int16_t cx, cy;  // client area, dialog units
  const char* fontFace;
  int fontPoints;
  std::uint32_t style;
  std::uint32_t exStyle;
  std::span<const DialogControlTemplate> controls;  // creation and tab order
};

// The control of the template with that id (the first one for kDialogStaticId); null when
// there is none.
inline const DialogControlTemplate* FindDialogControl(const DialogTemplate& dialog, int id) {
  for (const DialogControlTemplate& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// The control whose id symbol is `name`; null when there is none.
inline const DialogControlTemplate* FindDialogControl(const DialogTemplate& dialog,
                                                      std::string_view name) {
  for (const DialogControlTemplate& control : dialog.controls) {
    if (name == control.name) return &control;
  }
  return nullptr;
}

// Dialog base units: the average character width and the character height, in pixels at
// 96 dots per inch, of the dialog font every template names (8-point "MS Shell Dlg", drawn
// on Linux with the face fontconfig gives for it). They are fixed, not measured, so that a
// template lays out the same way headless and on screen, and a layout test does not depend
// on the fonts installed.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// value * numerator / denominator rounded half away from zero (the platform's MulDiv
// rounding, which the dialog-unit mapping uses).
constexpr int DialogUnitsMulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

// Dialog units to pixels (MapDialogRect with the fixed base units).
constexpr int DialogUnitsToPixelsX(int units) {
  return DialogUnitsMulDiv(units, kDialogBaseUnitX, 4);
}
constexpr int DialogUnitsToPixelsY(int units) {
  return DialogUnitsMulDiv(units, kDialogBaseUnitY, 8);
}

// A template rectangle in pixels: left, top, right, bottom; each edge is mapped on its own,
// as MapDialogRect does, so adjacent controls stay adjacent.
struct DialogPixelRect {
  int left, top, right, bottom;
};
constexpr DialogPixelRect DialogUnitsToPixels(int x, int y, int cx, int cy) {
  return {DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(x + cx),
          DialogUnitsToPixelsY(y + cy)};
}
