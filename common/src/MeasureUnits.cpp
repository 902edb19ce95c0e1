#include <common/MeasureUnits.h>

#include <common/HostErrors.h>

#include <cmath>

#include <host/HostCalls.h>
#include <platform/Controls.h>

#include <common/ComboBoxes.h>

// Rounds half away from zero by scaling up, adding a half with the value's own sign, cutting and
// scaling back. With one decimal, 1.26 becomes 12.6, then 13.1, then 13, then 1.3.
double RoundToDecimals(double value, int decimals) {
  double scaled = value;
  for (int i = 0; i < decimals; ++i) scaled *= 10;
  scaled += scaled < 0 ? -0.5 : 0.5;
  // Cut toward zero; beyond the 32-bit range in double, where a cast to int would be
  // undefined.
  double whole = std::fabs(scaled) < 2147483648.0 ? static_cast<double>(static_cast<int>(scaled))
                                                  : std::trunc(scaled);
  for (int i = 0; i < decimals; ++i) whole /= 10;
  return whole;
}

// The factors follow from 72 points = 1 inch = 25.4 mm. Rounding makes a round trip inexact: 1
// point gives 0.35 mm, which converts back to 0.99 points.
double ConvertPointsToUnit(double points, MeasureUnit unit) {
  switch (unit) {
    case kUnitMillimetres:
      return RoundToDecimals(points * 0.352777778, 2);
    case kUnitCentimetres:
      return RoundToDecimals(points * 0.0352777778, 2);
    case kUnitInches:
      return RoundToDecimals(points / 72, 4);
    case kUnitPoints:
      return RoundToDecimals(points, 1);
  }
  return 0;
}

double ConvertUnitToPoints(double value, MeasureUnit unit) {
  switch (unit) {
    case kUnitMillimetres:
      return RoundToDecimals(value * 2.83464567, 2);
    case kUnitCentimetres:
      return RoundToDecimals(value * 28.3464567, 2);
    case kUnitInches:
      return RoundToDecimals(value * 72, 2);
    case kUnitPoints:
      return RoundToDecimals(value, 1);
  }
  return 0;
}

// Millimetres and centimetres come back unrounded; only inches and points are rounded.
double ConvertMillimetresToUnit(double millimetres, MeasureUnit unit) {
  switch (unit) {
    case kUnitMillimetres:
      return millimetres;
    case kUnitCentimetres:
      return millimetres * 0.1;
    case kUnitInches:
      return RoundToDecimals(millimetres * 0.0393700787, 4);
    case kUnitPoints:
      return RoundToDecimals(millimetres * 2.83464567, 2);
  }
  return 0;
}

double ConvertPointsToHostUnit(double points) {
  return ConvertPointsToUnit(points, GetHostUnits());
}

double ConvertHostUnitToPoints(double value) { return ConvertUnitToPoints(value, GetHostUnits()); }

double ConvertPointsToWholeMillimetres(double points) {
  return std::trunc(points * 0.352777778 + 0.5);
}

// A host error that is not fatal leaves -1, which ends in the default case, so inches are the
// fallback. Centimetres are never returned.
MeasureUnit GetHostUnits() {
  ASInt32 answer = -1;
  try {
    answer = AVAppGetPreference(avpUnits);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    answer = -1;
  }
  switch (answer) {
    case 0:
      return kUnitPoints;
    case 2:
      return kUnitMillimetres;
    default:
      return kUnitInches;
  }
}

const char* GetUnitName(MeasureUnit unit) {
  switch (unit) {
    case kUnitMillimetres:
      return "mm";
    case kUnitCentimetres:
      return "cm";
    case kUnitInches:
      return "in";
    case kUnitPoints:
      return "pt";
  }
  return "??";
}

// The loop needs the enum values to be contiguous from millimetres to points. The selection is
// found by item data, so it does not depend on the order of the items.
void FillUnitsCombo(HWND combo, MeasureUnit unit) {
  for (int code = kUnitMillimetres; code <= kUnitPoints; ++code)
    AddComboItem(combo, GetUnitName(static_cast<MeasureUnit>(code)), code);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == unit) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

MeasureUnit GetUnitsComboSelection(HWND combo, MeasureUnit defaultUnit) {
  return static_cast<MeasureUnit>(GetComboSelectedData(combo, defaultUnit));
}
