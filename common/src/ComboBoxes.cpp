/*
 * Fills combo boxes and finds or selects their entries by the data value stored with each, working
 * only through window messages. Texts come in as UTF-8 and are widened for the control.
 */
#include <common/ComboBoxes.h>

#include <platform/Unicode.h>

int AddComboItem(HWND combo, const CString& text, LPARAM data) {
  const CStringW wide = qs::platform::Utf8ToUtf16(text);
  const auto index = static_cast<int>(
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
  // The data goes to the index the control returned, since a sorted box may put the entry
  // anywhere. Every negative result is handed on as CB_ERR.
  if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index < 0 ? static_cast<int>(CB_ERR) : index;
}

LPARAM GetComboSelectedData(HWND combo, LPARAM defaultData) {
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return defaultData;
  return SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
}

bool SelectComboItemByData(HWND combo, LPARAM data) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return true;
    }
  }
  // Without a match the first entry is selected, and false tells the caller that the selection is
  // not the one asked for.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  return false;
}

void FillFontNameCombo(HWND combo) {
  static const char* const kNames[] = {
      "Arial",
      "Arial, Bold",
      "Arial, Bold, Italic",
      "Arial Black",
      "Arial Narrow",
      "Calibri",
      "Century",
      "Courier New",
      "Lucida Console",
      "Verdana",
      "Verdana, Bold",
      "Impact",
      "Times New Roman",
      "Tahoma",
      "AdobeArabic-Regular",
      "AdobeHebrew-Regular",
      "Adobe Ming Std L",
      "AdobeThai-Regular",
  };
  // Entries are added to those already in the box, each with data 0, so they are told apart by
  // text alone.
  for (const char* name : kNames) AddComboItem(combo, name, 0);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
}
