#pragma once
// Lengths shown to users in millimetres, centimetres, inches or points, converted to and
// from PDF points (1/72 inch) with fixed factors and fixed rounding, and the unit the host
// is set to.

#include <cstdint>

#include <platform/Messages.h>
#include <platform/Strings.h>

enum MeasureUnit : std::int32_t {
  kUnitMillimetres = 0,
  kUnitCentimetres = 1,
  kUnitInches = 2,
  kUnitPoints = 3,
};

// Rounds half away from zero to `decimals` decimal places (scaling by 10 once per place).
double RoundToDecimals(double value, int decimals);

// Points to the unit: millimetres and centimetres with 2 decimals, inches with 4, points
// with 1. Any other code gives 0.
double ConvertPointsToUnit(double points, MeasureUnit unit);
// The unit to points, with 2 decimals (1 for points). Any other code gives 0.
double ConvertUnitToPoints(double value, MeasureUnit unit);
// Millimetres to the unit: millimetres and centimetres unrounded, inches with 4 decimals,
// points with 2. Any other code gives 0.
double ConvertMillimetresToUnit(double millimetres, MeasureUnit unit);
// The same with the host's unit.
double ConvertPointsToHostUnit(double points);
double ConvertHostUnitToPoints(double value);
// Whole millimetres: the integer part of points × 0.352777778 + 0.5.
double ConvertPointsToWholeMillimetres(double points);

// The unit the host shows lengths in: its units preference, points, inches or millimetres;
// inches for any other answer or when the host cannot say.
MeasureUnit GetHostUnits();
// "mm", "cm", "in", "pt", or "??" for any other code.
const char* GetUnitName(MeasureUnit unit);

// Fills a units combo box with the names of codes 0 to 3, each with its code as item data,
// and selects the first item whose data is `unit`; with no such item the selection stays.
void FillUnitsCombo(HWND combo, MeasureUnit unit);
// The code of the selected item, or `defaultUnit` when none is selected.
MeasureUnit GetUnitsComboSelection(HWND combo, MeasureUnit defaultUnit);
