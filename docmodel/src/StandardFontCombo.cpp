/*
 * Lists the standard fonts in index order, passing each index with its name, and selects the
 * first.
 */
#include <docmodel/StandardFontCombo.h>

#include <common/ComboBoxes.h>
#include <docmodel/WatermarkSettings.h>

void FillStandardFontCombo(HWND combo) {
  for (int index = 0; index < kNumStandardFonts; ++index)
    AddComboItem(combo, GetWatermarkFontDisplayName(index), index);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
}
