#pragma once
// The page-range block that the operation dialogs share (the group "Processing Page Range":
// all pages, the current page or a typed range, with an odd or even subset), the routines
// that ask for a page range before a pass, and the preferences sheet as these dialogs open
// it.
//
// The block keeps the typed numbers and the choices while its dialog is open and writes the
// settings only when its dialog's OK passes every check: a dialog that stays open after a
// refused OK, or that is cancelled, leaves the settings as they were.

#include <functional>

#include <dialogs/PreferencesSheet.h>
#include <engine/RedactingSettings.h>
#include <platform/AfxDialog.h>

// Fills a subset list: "All pages" (0), "Odd pages only" (1), "Even pages only" (2), each with
// its value as item data, and selects the item of `subset` (the first item when none has it).
void FillPageSubsetCombo(HWND combo, int subset);

// Shows "Select Page Range" over the settings with the title and description taken from the
// string table; true when the user chose OK (the settings then hold the answers).
bool AskPageRange(CRedactingSettings& settings, std::uint32_t titleId, std::uint32_t descriptionId,
                  bool batch, bool showCode);
bool SelectPageRange(CRedactingSettings& settings, const CString& title, const CString& description,
                     bool batch, bool showCode);

class CPageRangeBlock {
 public:
  // How the block starts in its dialog.
  enum class CountRule {
    // Batch: an empty count label and "Current page" read as all pages. Otherwise the label
    // counts the active document's pages and the typed numbers are brought into its range.
    kBringIntoRange,
    // The label counts the pages only when there is an active document; numbers as stored.
    kLabelWithDocument,
    // Batch: an empty label; otherwise the count (0 without a document); numbers as stored.
    kLabelUnlessBatch,
  };

  // Fills the controls from the settings; call from OnInitDialog.
  void Start(HWND dialog, const CRedactingSettings& settings, bool batch, CountRule rule);
  // For a dialog whose first control is "All pages in the document": gives that button the
  // focus without picking it, so that the focus the dialog gives its first control after
  // OnInitDialog does not change the choice (a radio button given the focus is picked).
  // Call at the end of OnInitDialog.
  void FocusChoice(HWND dialog) const;
  // The page edits only while "Pages from" is checked; "Current page" off in batch mode.
  void UpdateEnabledStates(HWND dialog) const;
  // True for a click on one of the three radio buttons.
  static bool IsRadioClick(WPARAM wParam);
  // The two page numbers, in the dialog's DoDataExchange.
  void Exchange(CDataExchange* dx);
  // After the dialog's exchange: reads the choices and checks a typed range (its message is
  // shown when it fails). False: the dialog stays open and nothing may be written.
  bool Read(HWND dialog);
  // Writes the range into the settings (after Read answered true).
  void Commit(CRedactingSettings& settings) const;

  int FirstPage = 0;  // typed, from 1
  int LastPage = 0;
  int Selection = 0;  // 0 all, 1 current, 2 typed range
  int Subset = 0;
  bool Batch = false;
};

// The preferences sheet as the operation dialogs open it. Tests put a stand-in here to see
// which pages a button asks for (empty: the sheet itself).
using PreferencesSheetRunner = std::function<bool(PreferencesSheet& sheet, HWND parent)>;
void SetPreferencesSheetRunner(PreferencesSheetRunner runner);

// The sheet on the settings with the pages given; true when it was closed with OK.
enum class PreferencesPages {
  kAllButLists,    // every page but "Dictionaries" and "Exemption Codes"
  kGeneralMarkup,  // "General" and "Markup"
  kListsOnly,      // "Dictionaries" and "Exemption Codes"
};
bool ShowPreferencesPages(CRedactingSettings& settings, PreferencesPages pages, HWND parent);
