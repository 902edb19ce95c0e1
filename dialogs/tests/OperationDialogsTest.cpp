// The operation dialogs driven as a user would: controls set, buttons pressed, nested dialogs
// and message boxes answered; then the settings, files and messages that result. A dialog
// writes the settings only on an OK that passes its checks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/MeasureUnits.h>
#include <common/RichEditText.h>
#include <dialogs/DlgAdjustPosition.h>
#include <dialogs/DlgFontStyleFilter.h>
#include <dialogs/DlgMarkupSettings.h>
#include <dialogs/DlgMarkupTextPattern.h>
#include <dialogs/DlgRemoveAnnotations.h>
#include <dialogs/DlgSelectPageRange.h>
#include <dialogs/DlgTemplateInfo.h>
#include <dialogs/PageRangeBlock.h>
#include <dialogs/PropertyPageExcludeWords.h>
#include <engine/RedactingDictionary.h>
#include <host/HostTestHooks.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace operation_dialogs_test {

using Step = std::function<void(HWND dialog)>;

// Stands in for the user: each modal dialog shown (nested ones too) gets the next step.
class Driver {
 public:
  // The hook captures this, so a Driver must stay where it was built until it is destroyed.
  // Dialogs are matched to steps purely by the order in which they appear, so a step list has to
  // follow the order in which the buttons open them.
  explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {
    qs::platform::SetDialogDriver([this](HWND dialog) {
      // The counter moves on before the step's body runs. A step that opens a nested dialog is
      // therefore still running, with next_ already at the following entry, when that dialog asks
      // for its own step. A dialog shown after the list is used up gets no step at all.
      if (next_ < steps_.size()) steps_[next_++](dialog);
    });
  }
  // Puts an empty function in place of the hook, which would otherwise keep a pointer to a
  // destroyed Driver and call it for the next dialog.
  ~Driver() { qs::platform::SetDialogDriver({}); }
  // Counts the steps handed out, not the dialogs: one that appears after the last step does not
  // raise it.
  size_t Shown() const { return next_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
// ASSERT_TRUE returns from this helper only. A step that calls it records the failure but goes on
// with its next line, so later checks in that step may fail as a consequence.
void Type(HWND dialog, int id, const std::string& text) {
  ASSERT_TRUE(qs::platform::UserSetText(Item(dialog, id), qs::platform::Utf8ToUtf16(text).c_str()))
      << id;
}
// SendMessageW returns after the button's handler has finished, including any modal dialog that
// the handler opens. Code after a Click can thus read the results straight away.
void Click(HWND dialog, int id) { SendMessageW(Item(dialog, id), BM_CLICK, 0, 0); }
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// Goes through a real click instead of setting the state, so the dialog's own handler runs and
// enables or disables what depends on the box. A box already in the wanted state is not clicked,
// as that would turn it over.
void SetCheck(HWND dialog, int id, bool on) {
  if (IsChecked(dialog, id) != on) Click(dialog, id);
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(Item(dialog, id)) != FALSE; }
std::string TextOf(HWND dialog, int id) {
  HWND control = Item(dialog, id);
  const int length = GetWindowTextLengthW(control);
  // The length leaves out the terminating null, yet GetWindowTextW needs room for it, hence one
  // extra character. The resize then cuts the string to the count really copied, which drops the
  // null again.
  CStringW text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return qs::platform::Utf16ToUtf8(text);
}
// The texts of the combo box's items, in list order.
std::vector<std::string> ComboItems(HWND combo) {
  // The length of each item is asked for first, because CB_GETLBTEXT takes no buffer size and
  // writes the whole text with its null. An empty list gives an empty vector.
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    CStringW text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    items.push_back(qs::platform::Utf16ToUtf8(text));
  }
  return items;
}
// Presses OK; true when the dialog closed.
bool PressOk(HWND dialog) {
  // The result has to be read inside the step, while the handle is still meaningful. After a
  // refused OK the dialog is still open, and the step must end it itself, which the callers do
  // with Cancel.
  Click(dialog, IDOK);
  return qs::platform::DialogHasEnded(dialog);
}

// Every message the user saw since the last call: message boxes, then the host's alerts.
std::vector<std::string> Messages() {
  // Reading also empties both records, so a second call reports only what came after the first.
  // Boxes come before alerts whatever order they appeared in, so a test that mixes the two kinds
  // can't check their order here.
  std::vector<std::string> texts;
  for (const auto& box : qs::platform::TakeMessageBoxes()) texts.push_back(box.text);
  for (const auto& alert : qs::host::RecordedAlerts()) texts.push_back(alert.text);
  qs::host::ClearRecordedAlerts();
  return texts;
}

// The page fixture (4 pages) open in the host's viewer as its active document.
class ActiveDocument {
 public:
  ActiveDocument() {
    const std::string file = std::string(QS_SOURCE_DIR) + "/host/tests/data/pages.pdf";
    ASPathName name = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                              file.c_str(), nullptr);
    doc_ = PDDocOpen(name, ASGetDefaultFileSys(), nullptr, true);
    // The path name is needed only for the open call and is released at once; the object keeps
    // just the document and its view.
    ASFileSysReleasePath(ASGetDefaultFileSys(), name);
    view_ = AVDocOpenFromPDDoc(doc_, nullptr);
  }
  ~ActiveDocument() {
    // The view is closed before the document it shows is released. The true argument closes
    // without saving, so the shared fixture file is not changed by a test.
    AVDocClose(view_, true);
    PDDocRelease(doc_);
  }

 private:
  PDDoc doc_ = nullptr;
  AVDoc view_ = nullptr;
};

// The page settings a dialog can write, to see that a refused or cancelled dialog wrote none.
struct PageFields {
  // Selection is 0 for all pages, 1 for the current page and 2 for a range. Start and last count
  // from 0 while the dialogs show pages from 1, so typing 2 and 3 stores 1 and 2. Subset is 0 for
  // all, 1 for odd and 2 for even pages.
  int selection, start, last, subset;
  bool operator==(const PageFields&) const = default;
};
PageFields PagesOf(const CRedactingSettings& s) {
  return {s.PageSelection, s.StartPage, s.LastPage, s.PageSubset};
}

class OperationDialogs : public qs::test::PlugInTest {
 protected:
  // Messages and scripted file dialogs left by an earlier test in the same process would be taken
  // for this test's own, so they are cleared before anything is shown.
  void SetUp() override {
    PlugInTest::SetUp();
    qs::platform::ResetMessageBoxes();
    qs::platform::ResetCommonDialogs();
    qs::host::ClearRecordedAlerts();
    // Replaces the real preferences sheet: the request is copied for later checks and the answer
    // comes from sheetAnswer_. The function captures the fixture, which is why TearDown has to
    // remove it.
    SetPreferencesSheetRunner([this](PreferencesSheet& sheet, HWND) {
      requests_.push_back(sheet);
      return sheetAnswer_;
    });
  }
  void TearDown() override {
    SetPreferencesSheetRunner({});
    qs::host::ResetAppSettings();
  }

  // These are copies of the sheets, but the settings pointer in a copy still points to the
  // caller's object, so it can be compared by address after the dialog has closed.
  std::vector<PreferencesSheet> requests_;
  // False answers as a cancelled sheet, true as one closed with OK.
  bool sheetAnswer_ = false;
  qs::test::TempFolder temp_;
};

// ---- The page-range block ----

TEST_F(OperationDialogs, TheSubsetListIsSortedAndSelectsTheStoredSubset) {
  // 7 matches no item, and the dialog is expected to fall back to "All pages", whose data is 0.
  for (int subset : {0, 1, 2, 7}) {
    SCOPED_TRACE(subset);
    CRedactingSettings settings;
    settings.PageSubset = subset;
    std::vector<std::string> items;
    int selectedData = -1;
    Driver driver({[&](HWND dialog) {
      HWND combo = Item(dialog, IDC_PAGE_SUBSET);
      items = ComboItems(combo);
      const auto selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
      // The sorted list makes the index differ from the stored value: "Even pages only" stands at
      // index 1 but carries 2, and "Odd pages only" at index 2 carries 1. The item's data is what
      // must be compared with the setting.
      selectedData = static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, selected, 0));
      Click(dialog, IDCANCEL);
    }});
    EXPECT_FALSE(SelectPageRange(settings, "T", "D", true, false));
    EXPECT_EQ(items, (std::vector<std::string>{"All pages", "Even pages only", "Odd pages only"}));
    EXPECT_EQ(selectedData, subset == 7 ? 0 : subset);
  }
}

// What "Select Page Range" starts with and what its OK leaves, over the 4-page document.
TEST_F(OperationDialogs, SelectPageRangeStartsChecksAndCommitsOnlyAGoodRange) {
  // Gives the dialog its page count, which it needs both for the "of 4 pages" label and for
  // limiting a range outside batch. It stays open across all the cases.
  ActiveDocument document;
  // A row reads in the order of events: what is stored, what the dialog shows at start, what the
  // user does, and what remains afterwards. In a refused row the result repeats the stored values,
  // since nothing may be written.
  struct Case {
    const char* what;
    bool batch;
    PageFields stored;
    // What the dialog shows at start.
    int checkedRadio;
    // The boxes hold page numbers from 1, so a stored start of 2 shows as "3". A stored last page
    // of 99 is cut to the document's last index, 3, and shows as "4".
    const char* first;
    const char* last;
    const char* countLabel;
    // What the user then does: -1 leaves the radio as it is.
    int clickRadio;
    const char* typeFirst;  // null: leaves the box
    const char* typeLast;
    const char* subset;  // null: leaves the list
    // The answer.
    bool closes;
    PageFields result;
    // Null has two meanings. With closes true it expects no message at all; with closes false it
    // expects exactly one message but leaves its wording open.
    const char* message;
  };
  // The backwards row types 5 to 3 in a document of 4 pages, which breaks two rules at once; the
  // expected text shows that the order is the one reported. The batch row types 2 to 500 with odd
  // pages and stores 1, 499 and 1, as there is no page count to hold it against.
  const Case cases[] = {
      {"batch current page reads as all pages",
       true,
       {1, 0, 0, 0},
       IDC_ALL_PAGES,
       "1",
       "1",
       "",
       -1,
       nullptr,
       nullptr,
       nullptr,
       true,
       {0, 0, 0, 0},
       nullptr},
      {"a stored range past the end is brought in",
       false,
       {2, 0, 99, 0},
       IDC_PAGES_FROM,
       "1",
       "4",
       "of 4 pages",
       -1,
       nullptr,
       nullptr,
       "Even pages only",
       true,
       {2, 0, 3, 2},
       nullptr},
      {"current page outside batch",
       false,
       {1, 2, 2, 1},
       IDC_CURRENT_PAGE,
       "3",
       "3",
       "of 4 pages",
       -1,
       nullptr,
       nullptr,
       nullptr,
       true,
       {1, 2, 2, 1},
       nullptr},
      {"a backwards range is refused",
       false,
       {0, 0, 0, 0},
       IDC_ALL_PAGES,
       "1",
       "1",
       "of 4 pages",
       IDC_PAGES_FROM,
       "5",
       "3",
       nullptr,
       false,
       {0, 0, 0, 0},
       "Starting page number is greater than ending page number.\nPlease enter a valid page "
       "number."},
      {"a page past the document is refused",
       false,
       {0, 0, 0, 0},
       IDC_ALL_PAGES,
       "1",
       "1",
       "of 4 pages",
       IDC_PAGES_FROM,
       "2",
       "9",
       nullptr,
       false,
       {0, 0, 0, 0},
       nullptr},
      {"in batch any last page passes",
       true,
       {0, 0, 0, 0},
       IDC_ALL_PAGES,
       "1",
       "1",
       "",
       IDC_PAGES_FROM,
       "2",
       "500",
       "Odd pages only",
       true,
       {2, 1, 499, 1},
       nullptr},
      {"a page box that holds no number keeps it open",
       false,
       {0, 0, 0, 0},
       IDC_ALL_PAGES,
       "1",
       "1",
       "of 4 pages",
       IDC_PAGES_FROM,
       "",
       "3",
       nullptr,
       false,
       {0, 0, 0, 0},
       "Please enter an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRedactingSettings settings;
    settings.PageSelection = c.stored.selection;
    settings.StartPage = c.stored.start;
    settings.LastPage = c.stored.last;
    settings.PageSubset = c.stored.subset;
    bool closed = false;
    std::vector<std::string> messages;
    // The Driver is declared after the variables its step refers to, so it is destroyed before
    // them. A new one is needed for each case because its step list is used up by one dialog.
    Driver driver({[&](HWND dialog) {
      for (int radio : {IDC_ALL_PAGES, IDC_CURRENT_PAGE, IDC_PAGES_FROM})
        EXPECT_EQ(IsChecked(dialog, radio), radio == c.checkedRadio) << radio;
      EXPECT_EQ(TextOf(dialog, IDC_FIRST_PAGE), c.first);
      EXPECT_EQ(TextOf(dialog, IDC_LAST_PAGE), c.last);
      EXPECT_EQ(TextOf(dialog, IDC_PAGE_COUNT), c.countLabel);
      // In batch there is no current page to speak of, so that choice is disabled. The page boxes
      // follow the range radio alone and must be disabled for the two other choices.
      EXPECT_EQ(Enabled(dialog, IDC_CURRENT_PAGE), !c.batch);
      EXPECT_EQ(Enabled(dialog, IDC_FIRST_PAGE), c.checkedRadio == IDC_PAGES_FROM);
      if (c.clickRadio >= 0) {
        Click(dialog, c.clickRadio);
        EXPECT_EQ(Enabled(dialog, IDC_FIRST_PAGE), c.clickRadio == IDC_PAGES_FROM);
      }
      if (c.typeFirst != nullptr) Type(dialog, IDC_FIRST_PAGE, c.typeFirst);
      if (c.typeLast != nullptr) Type(dialog, IDC_LAST_PAGE, c.typeLast);
      if (c.subset != nullptr) {
        HWND combo = Item(dialog, IDC_PAGE_SUBSET);
        // The wanted item is looked up by its text because the list is sorted and its indexes do
        // not follow the stored values. Starting at -1 searches from the top. The converted string
        // is a temporary that lives until SendMessageW has returned.
        const auto index =
            SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(qs::platform::Utf8ToUtf16(c.subset).c_str()));
        qs::platform::UserSelectItem(combo, static_cast<int>(index));
      }
      closed = PressOk(dialog);
      // Taken before the Cancel below, so the list holds only what was said up to and including
      // the press of OK.
      messages = Messages();
      if (!closed) Click(dialog, IDCANCEL);
    }});
    const bool answered =
        SelectPageRange(settings, "Redact Document", "Pick pages.", c.batch, false);
    EXPECT_EQ(closed, c.closes);
    // A refused OK is followed by Cancel, so the function's answer must agree with whether OK
    // alone closed the dialog.
    EXPECT_EQ(answered, c.closes);
    EXPECT_EQ(PagesOf(settings), c.result);
    if (c.message != nullptr) {
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    } else if (c.closes) {
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_EQ(messages.size(), 1u);
    }
  }
}

TEST_F(OperationDialogs, SelectPageRangeShowsTheCodeOnlyWithTheFlagAndKeepsItUntilOk) {
  // The typed code is the same in both runs; only the closing button differs. With OK the note
  // becomes "b(7)(C)", with Cancel it stays "b(6)", which shows that the box is not written while
  // typing.
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    CRedactingSettings settings;
    settings.AnnotationNote = "b(6)";
    std::string caption;
    std::string description;
    Driver driver({[&](HWND dialog) {
      // The caption belongs to the dialog window itself, which TextOf can't read because it looks
      // up a control by id. The fixed buffer would cut a caption longer than 127 characters.
      char16_t text[128] = {};
      GetWindowTextW(dialog, text, 128);
      caption = qs::platform::Utf16ToUtf8(text);
      description = TextOf(dialog, IDC_DESCRIPTION_TEXT);
      EXPECT_TRUE(IsWindowVisible(Item(dialog, IDC_EXEMPTION_CODE)));
      EXPECT_EQ(TextOf(dialog, IDC_EXEMPTION_CODE), "b(6)");
      Type(dialog, IDC_EXEMPTION_CODE, "b(7)(C)");
      Click(dialog, ok ? IDOK : IDCANCEL);
    }});
    // The two numbers select the caption and the description, which are checked just below. The
    // last argument is the flag that shows the exemption code; the second half of the test passes
    // false and expects both the box and its label hidden.
    EXPECT_EQ(AskPageRange(settings, 3066, 3067, false, true), ok);
    EXPECT_EQ(caption, "Markup All Text");
    EXPECT_EQ(description,
              "Select a range of pages where to markup all text elements. Perform OCR (Paper "
              "Capture) first if the document contains scanned images.");
    EXPECT_EQ(settings.AnnotationNote, ok ? "b(7)(C)" : "b(6)");
  }
  CRedactingSettings settings;
  Driver driver({[&](HWND dialog) {
    EXPECT_FALSE(IsWindowVisible(Item(dialog, IDC_EXEMPTION_CODE)));
    EXPECT_FALSE(IsWindowVisible(Item(dialog, IDC_EXEMPTION_CODE_LABEL)));
    Click(dialog, IDCANCEL);
  }});
  EXPECT_FALSE(AskPageRange(settings, 3064, 3065, true, false));
}

// Each preferences button asks for the sheet on the dialog's own settings with its pages.
TEST_F(OperationDialogs, PreferencesButtonsAskForTheSheetWithTheirPages) {
  // Both helpers below turn the flags into a list compared by position. A page added here must be
  // put at the same place in both, or the comparison would match the wrong flags.
  struct Pages {
    bool general, markup, redacting, dictionaries, codes, areas, advanced;
  };
  const Pages allButLists{true, true, true, false, false, true, true};
  const Pages generalMarkup{true, true, false, false, false, false, false};
  const Pages lists{false, false, false, true, true, false, false};
  const auto pagesOf = [](const PreferencesSheet& s) {
    return std::vector<bool>{s.ShowGeneral,      s.ShowMarkup,         s.ShowRedacting,
                             s.ShowDictionaries, s.ShowExemptionCodes, s.ShowRedactingAreas,
                             s.ShowAdvanced};
  };
  const auto expected = [](const Pages& p) {
    return std::vector<bool>{p.general, p.markup, p.redacting, p.dictionaries,
                             p.codes,   p.areas,  p.advanced};
  };
  CRedactingSettings settings;
  // Builds a step that presses one button and then leaves. The button is captured by value, as the
  // step runs long after press has returned and its parameter is gone.
  const auto press = [](int button) {
    return [button](HWND dialog) {
      Click(dialog, button);
      Click(dialog, IDCANCEL);
    };
  };
  {
    Driver driver({press(IDC_EDIT_PREFERENCES)});
    SelectPageRange(settings, "T", "D", false, false);
  }
  {
    CDlgMarkupSettings dialog;
    dialog.m_pSettings = &settings;
    // Nothing creates this file, so the dialog opens without a dictionary to pick. Both buttons
    // have to work in that state too.
    dialog.m_strDictionaryFile = temp_ / "none.cfs";
    Driver driver({[&](HWND d) {
      // This dialog makes two requests in one showing, first for the general and markup pages and
      // then for the lists. That is why three dialogs give four requests.
      Click(d, IDC_PREFERENCES);
      Click(d, IDC_MANAGE_DICTIONARIES);
      Click(d, IDCANCEL);
    }});
    dialog.DoModal();
  }
  {
    CDlgMarkupTextPattern dialog;
    dialog.m_pSettings = &settings;
    Driver driver({press(IDC_PREFERENCES)});
    dialog.DoModal();
  }
  // An ASSERT, because the loop below uses the request's index in an array of four; a larger count
  // would read past its end.
  ASSERT_EQ(requests_.size(), 4u);
  const Pages* wanted[] = {&allButLists, &generalMarkup, &lists, &allButLists};
  for (size_t i = 0; i < requests_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pagesOf(requests_[i]), expected(*wanted[i]));
    // Compared by address: the sheet must work on the settings object the dialog was given, not on
    // a copy whose changes would be lost.
    EXPECT_EQ(requests_[i].settings, &settings);
  }
}

// ---- "Select Redacting Dictionary" ----

class DictionaryDialog : public OperationDialogs {
 protected:
  // A dictionary file of the page's layout with the named dictionaries.
  std::string WriteDictionaryFile(const std::vector<std::pair<std::string, std::string>>& named) {
    // The file is a cabinet holding one inner cabinet for each dictionary, named "Dict0", "Dict1"
    // and so on, with their number under "NumGroups". Two dictionaries give Dict0, Dict1 and a
    // count of 2.
    CabinetOwner file(ASCabNew());
    int number = 0;
    for (const auto& [name, description] : named) {
      CRedactingDictionary dictionary;
      dictionary.Name = name;
      dictionary.Description = description;
      dictionary.AddEntry(u"word", u"b(6)");
      CabinetOwner cabinet(ASCabNew());
      dictionary.Save(cabinet.get());
      // release() hands the inner cabinet over to the file's cabinet; the local owner must not
      // free it as well when the loop turn ends.
      ASCabPutCab(file.get(), ("Dict" + std::to_string(number++)).c_str(), cabinet.release());
    }
    ASCabPutInt(file.get(), "NumGroups", number);
    // The name is the same on every call, so a second call in one test replaces the file. The test
    // for "Manage..." uses this to change the file behind an open dialog.
    const std::string path = temp_ / "QuillshadeDictLocal.cfs";
    // EXPECT and not ASSERT, since an ASSERT can't be used in a function that returns a value. The
    // path is returned even when saving failed.
    EXPECT_TRUE(SaveDictionaryFile(file.get(), path));
    return path;
  }
  // The list box counterpart of ComboItems: LB_GETTEXT takes no buffer size either, so the length
  // is asked for first and one character is added for the null.
  static std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      CStringW text(static_cast<size_t>(length) + 1, u'\0');
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<size_t>(length));
      items.push_back(qs::platform::Utf16ToUtf8(text));
    }
    return items;
  }
  static std::string Selected(HWND dialog) {
    HWND list = Item(dialog, IDC_DICTIONARY_LIST);
    const auto index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives -1 when nothing is selected, which must not be used as an index. The
    // empty string stands for "no selection" in the cases that compare it.
    if (index < 0) return "";
    return ListItems(list)[static_cast<size_t>(index)];
  }
};

TEST_F(DictionaryDialog, ListsTheFilesDictionariesAndSelectsTheOneInUse) {
  const std::string file =
      WriteDictionaryFile({{"Staff", "Names of staff"}, {"Agencies", "Other agencies"}});
  struct Case {
    const char* inUse;
    const char* selected;
  };
  // The stored "staff" finds "Staff", so the name is matched without regard to case, and OK then
  // writes the spelling from the file. "Nobody" is in no dictionary, so nothing is selected and
  // the stored name stays.
  for (const Case& c : {Case{"staff", "Staff (Names of staff)"}, Case{"Nobody", ""}}) {
    SCOPED_TRACE(c.inUse);
    CRedactingSettings settings;
    settings.DictionaryToUse = c.inUse;
    CDlgMarkupSettings dialog;
    dialog.m_pSettings = &settings;
    dialog.m_strDictionaryFile = file;
    bool closed = true;
    Driver driver({[&](HWND d) {
      // The file holds Staff first; the list is expected sorted, and each item joins the name with
      // the description in brackets.
      EXPECT_EQ(ListItems(Item(d, IDC_DICTIONARY_LIST)),
                (std::vector<std::string>{"Agencies (Other agencies)", "Staff (Names of staff)"}));
      EXPECT_EQ(Selected(d), c.selected);
      // OK is enabled only with a selection. A click on a disabled button would do nothing, so the
      // command is then sent to the dialog itself to reach its own check.
      EXPECT_EQ(Enabled(d, IDOK), *c.selected != '\0');
      // Enter on a dialog without a selection is refused with the message.
      SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      closed = qs::platform::DialogHasEnded(d);
      if (!closed) Click(d, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(closed, *c.selected != '\0');
    if (!closed) {
      EXPECT_EQ(Messages(), std::vector<std::string>{
                                "Please select a redacting dictionary. Go to \"Redacting > "
                                "Preferences...\" to create and edit dictionaries."});
    }
    // OK writes the dictionary's own name.
    EXPECT_EQ(settings.DictionaryToUse, closed ? "Staff" : c.inUse);
  }
}

TEST_F(DictionaryDialog, APickedDictionaryAndItsOptionsAreWrittenOnlyByOk) {
  const std::string file = WriteDictionaryFile({{"Staff", "Names"}, {"Agencies", "Others"}});
  for (int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    CRedactingSettings settings;
    settings.DictionaryToUse = "Staff";
    // The options start opposite to what the step sets, one false and one true. Each of them must
    // change on OK and keep its value on Cancel, so a control bound to the wrong setting would
    // show.
    settings.MatchCase = false;
    settings.MatchWholeWords = true;
    settings.PageSelection = 1;
    CDlgMarkupSettings dialog;
    dialog.m_pSettings = &settings;
    dialog.m_strDictionaryFile = file;
    // Batch disables the current-page choice here but leaves it checked as stored. SelectPageRange
    // behaves differently: it turns the same stored choice into all pages.
    dialog.m_bBatch = true;
    Driver driver({[&](HWND d) {
      EXPECT_FALSE(Enabled(d, IDC_CURRENT_PAGE));
      EXPECT_TRUE(IsChecked(d, IDC_CURRENT_PAGE));  // as stored, though it cannot be picked
      // Index 0 is Agencies, because the list is sorted, although Staff was written to the file
      // first.
      qs::platform::UserSelectItem(Item(d, IDC_DICTIONARY_LIST), 0);
      SetCheck(d, IDC_MATCH_CASE, true);
      SetCheck(d, IDC_MATCH_WHOLE_WORDS, false);
      Click(d, IDC_PAGES_FROM);
      Type(d, IDC_FIRST_PAGE, "3");
      Type(d, IDC_LAST_PAGE, "40");
      Click(d, answer);
    }});
    EXPECT_EQ(dialog.DoModal(), answer);
    const bool ok = answer == IDOK;
    EXPECT_EQ(settings.DictionaryToUse, ok ? "Agencies" : "Staff");
    EXPECT_EQ(settings.MatchCase, ok);
    EXPECT_EQ(settings.MatchWholeWords, !ok);
    // Pages 3 to 40 are stored as 2 to 39. A last page of 40 passes because batch has no document
    // to limit it.
    EXPECT_EQ(PagesOf(settings), (ok ? PageFields{2, 2, 39, 0} : PageFields{1, 0, 0, 0}));
  }
}

// A dictionary file that is there but cannot be read (cut short, not a cabinet, a pipe): the
// dialog says so once, with the reason, lists nothing and leaves the file as it is.
TEST_F(DictionaryDialog, AnUnreadableFileIsSaidSoWithItsReason) {
  const std::string file = WriteDictionaryFile({{"Staff", "Names"}});
  // Read before the loop, since each case replaces the file and the first one needs half of the
  // original bytes.
  const std::string whole = qs::test::Slurp(file);
  const struct {
    const char* name;
    // A std::string, because the binary row contains null bytes at which a C string would end; its
    // length of 10 is given for the same reason.
    std::string text;
    // Only the start of the reason. The check compares the beginning of the message, so whatever
    // detail follows may vary.
    const char* reason;
  } cases[] = {
      {"cut short", whole.substr(0, whole.size() / 2), "cannot be read: "},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "cannot be read: line 1: "},
      {"empty", "", "cannot be read: "},
      {"a pipe", "", "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // mkfifo fails when the path already exists, so the previous case's file has to go first.
    std::filesystem::remove(file);
    if (std::string(c.name) == "a pipe") {
      // A plain open for reading on a pipe waits until someone opens it for writing, and nobody
      // does here. The dialog has to find out what kind of file it is first, or the test would
      // hang.
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    } else {
      temp_.Write("QuillshadeDictLocal.cfs", c.text);
    }
    CRedactingSettings settings;
    CDlgMarkupSettings dialog;
    dialog.m_pSettings = &settings;
    dialog.m_strDictionaryFile = file;
    std::vector<std::string> messages;
    Driver driver({[&](HWND d) {
      EXPECT_TRUE(ListItems(Item(d, IDC_DICTIONARY_LIST)).empty());
      EXPECT_FALSE(Enabled(d, IDOK));
      // Taken before the user does anything, so the message must have come while the dialog was
      // being opened.
      messages = Messages();
      Click(d, IDCANCEL);
    }});
    dialog.DoModal();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the very start, which makes this a prefix check on
    // the file name and the reason together.
    EXPECT_EQ(messages[0].rfind("The dictionary file " + file + " " + c.reason, 0), 0u)
        << messages[0];
    // The pipe is left out because reading it back would wait for a writer in the same way.
    if (std::string(c.name) != "a pipe") {
      EXPECT_EQ(qs::test::Slurp(file), c.text);
    }
  }
}

// "Manage..." closed with OK reads the file again: a dictionary made there is listed, and
// the one picked stays picked.
TEST_F(DictionaryDialog, ManageClosedWithOkReadsTheListAgain) {
  const std::string file = WriteDictionaryFile({{"Staff", "Names"}});
  CRedactingSettings settings;
  CDlgMarkupSettings dialog;
  dialog.m_pSettings = &settings;
  dialog.m_strDictionaryFile = file;
  std::vector<std::string> after;
  std::vector<std::string> afterCancel;
  Driver driver({[&](HWND d) {
    qs::platform::UserSelectItem(Item(d, IDC_DICTIONARY_LIST), 0);
    // The sheet adds a dictionary to the file but is cancelled: the list stays.
    SetPreferencesSheetRunner([&](PreferencesSheet&, HWND) {
      WriteDictionaryFile({{"Staff", "Names"}, {"Vendors", "Suppliers"}});
      return false;
    });
    Click(d, IDC_MANAGE_DICTIONARIES);
    afterCancel = ListItems(Item(d, IDC_DICTIONARY_LIST));
    // This sheet changes nothing itself. Vendors is already in the file from the cancelled one, so
    // its appearance now comes from the answer true alone.
    SetPreferencesSheetRunner([](PreferencesSheet&, HWND) { return true; });
    Click(d, IDC_MANAGE_DICTIONARIES);
    after = ListItems(Item(d, IDC_DICTIONARY_LIST));
    EXPECT_EQ(Selected(d), "Staff (Names)");
    EXPECT_TRUE(Enabled(d, IDOK));
    Click(d, IDOK);
  }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(afterCancel, std::vector<std::string>{"Staff (Names)"});
  EXPECT_EQ(after, (std::vector<std::string>{"Staff (Names)", "Vendors (Suppliers)"}));
  EXPECT_EQ(settings.DictionaryToUse, "Staff");
}

// ---- "Remove Annotations" ----

TEST_F(OperationDialogs, RemoveAnnotationsWritesItsSwitchesOnlyOnOk) {
  // The order must be the same as in switches below, because the step compares box i with value i.
  const int boxes[] = {IDC_REMOVE_HIGHLIGHT,  IDC_REMOVE_CROSSOUT,  IDC_REMOVE_UNDERLINE,
                       IDC_REMOVE_RECTANGLE,  IDC_REMOVE_FREE_TEXT, IDC_REMOVE_MULTIMEDIA,
                       IDC_REMOVE_FORM_FIELDS};
  const auto switches = [](const CRedactingSettings& s) {
    return std::vector<bool>{s.RemoveHighlight,       s.RemoveCrossout,
                             s.RemoveUnderline,       s.RemoveRectangle,
                             s.RemoveAnnotsFreeText,  s.RemoveAnnotsMultimedia,
                             s.RemoveAnnotsFormFields};
  };
  for (int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    CRedactingSettings settings;
    settings.RemoveHighlight = true;
    settings.RemoveAnnotsFormFields = false;
    settings.PageSelection = 1;
    // Most switches keep whatever value new settings have; recording them all here lets the test
    // turn each one over without depending on those defaults.
    const std::vector<bool> before = switches(settings);
    CDlgRemoveAnnotations dialog;
    dialog.m_pSettings = &settings;
    dialog.m_bBatch = true;
    Driver driver({[&](HWND d) {
      EXPECT_TRUE(IsChecked(d, IDC_ALL_PAGES));  // current page means nothing in a batch
      EXPECT_EQ(TextOf(d, IDC_PAGE_COUNT), "");
      for (size_t i = 0; i < std::size(boxes); ++i)
        EXPECT_EQ(IsChecked(d, boxes[i]), before[i]) << boxes[i];
      // One click on each box gives the exact opposite of the recorded values, so a box that
      // writes to another box's setting is noticed when the two started differently.
      for (int box : boxes) Click(d, box);  // every switch turned over
      Click(d, answer);
    }});
    EXPECT_EQ(dialog.DoModal(), answer);
    std::vector<bool> flipped;
    for (bool b : before) flipped.push_back(!b);
    EXPECT_EQ(switches(settings), answer == IDOK ? flipped : before);
    // The stored current page was shown as all pages, so OK writes 0 even though the user never
    // touched the page choice. Cancel leaves the 1.
    EXPECT_EQ(settings.PageSelection, answer == IDOK ? 0 : 1);
  }
}

// ---- "Redacting Template Info" ----

TEST_F(OperationDialogs, TemplateInfoShowsTheHeaderAndTakesOnlyWholeNumbersFromOne) {
  struct Case {
    const char* what;
    bool readOnly;
    const char* pages;  // null: left as shown
    // Null leaves the box alone, as with pages, but a row that closes must give a number here: the
    // check after OK passes it to std::stoi.
    const char* repeat;
    bool closes;
    const char* message;
  };
  const Case cases[] = {
      {"editable", false, "3", "2", true, nullptr},
      {"a repeat of 0", false, nullptr, "0", false,
       "Invalid parameters. Number of pages should be greater or equal to 1."},
      {"an empty page count", false, "", nullptr, false, "Please enter an integer."},
      {"read-only keeps the repeat editable", true, nullptr, "5", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgTemplateInfo dialog;
    dialog.m_info.Author = "J. Doe";
    dialog.m_info.SourceDocument = "/work/in.pdf";
    dialog.m_info.Description = "Letters";
    dialog.m_info.PageCount = 2;
    dialog.m_info.Repeat = 1;
    // A negative count stands for boxes not counted yet and is shown as "To be computed"; 7 is
    // shown as it is.
    dialog.m_info.BoxCount = c.readOnly ? 7 : -1;
    dialog.m_bReadOnly = c.readOnly;
    bool closed = false;
    Driver driver({[&](HWND d) {
      EXPECT_EQ(TextOf(d, IDC_TEMPLATE_AUTHOR), "J. Doe");
      EXPECT_EQ(TextOf(d, IDC_TEMPLATE_SOURCE), "/work/in.pdf");
      EXPECT_EQ(TextOf(d, IDC_TEMPLATE_PAGES), "2");
      EXPECT_EQ(TextOf(d, IDC_TEMPLATE_BOX_COUNT),
                c.readOnly ? "Number of redacting boxes in this template: 7"
                           : "Number of redacting boxes in this template: To be computed");
      // Read-only locks what describes the template itself, including the spin control beside the
      // page count. Repeat stays open to change.
      for (int id : {IDC_DESCRIPTION, IDC_TEMPLATE_PAGES, IDC_TEMPLATE_PAGES_SPIN})
        EXPECT_EQ(Enabled(d, id), !c.readOnly) << id;
      EXPECT_TRUE(Enabled(d, IDC_TEMPLATE_REPEAT));
      if (!c.readOnly) Type(d, IDC_DESCRIPTION, "Letters, first pages");
      if (c.pages != nullptr) Type(d, IDC_TEMPLATE_PAGES, c.pages);
      if (c.repeat != nullptr) Type(d, IDC_TEMPLATE_REPEAT, c.repeat);
      closed = PressOk(d);
      if (!closed) Click(d, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(closed, c.closes);
    const std::vector<std::string> messages = Messages();
    if (c.message != nullptr) {
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(messages.empty());
    }
    if (c.closes) {
      EXPECT_EQ(dialog.m_info.PageCount, c.pages != nullptr ? std::stoi(c.pages) : 2);
      EXPECT_EQ(dialog.m_info.Repeat, std::stoi(c.repeat));
      EXPECT_EQ(dialog.m_info.Description, c.readOnly ? "Letters" : "Letters, first pages");
    } else {
      // The description typed before the refused OK was acceptable by itself, yet it must not be
      // written either: one bad number holds back all the fields.
      EXPECT_EQ(dialog.m_info.PageCount, 2);
      EXPECT_EQ(dialog.m_info.Repeat, 1);
      EXPECT_EQ(dialog.m_info.Description, "Letters");
    }
  }
}

// ---- "Font Style Filter" ----

TEST_F(OperationDialogs, FontStyleFilterReadsItsBoxesAndRefusesNumbersThatAreNot) {
  struct Case {
    const char* what;
    bool matchName;
    const char* name;
    bool matchSize;
    const char* size;
    const char* tolerance;
    bool closes;
    const char* message;
    // Differs from matchName when the name is blank: the box is checked, but after trimming
    // nothing is left to match, so matching is stored as off.
    bool nameMatched;
    const char* storedName;
    // A refused row keeps the default 10.0. With size matching off, "abc" is stored as 0.0 without
    // a message, and a matched 0.5 is raised to 1.0.
    double storedSize;
  };
  const Case cases[] = {
      {"both", true, "  Arial Bold ", true, "12.5", "0.25", true, nullptr, true, "Arial Bold",
       12.5},
      {"a name of blanks turns name matching off", true, "   ", false, "10.0", "0.5", true, nullptr,
       false, "", 10.0},
      {"a size below 1 becomes 1", false, "", true, "0.5", "0.5", true, nullptr, false, "", 1.0},
      {"a size that is no number keeps it open", false, "", true, "abc", "0.5", false,
       "Please enter a number.", false, "", 10.0},
      {"a size not matched reads as 0", false, "", false, "abc", "0.5", true, nullptr, false, "",
       0.0},
      {"a tolerance that is no number keeps it open", false, "", true, "9", "x", false,
       "Please enter a number.", false, "", 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgFontStyleFilter dialog;
    dialog.m_filter.SetDefaults();
    bool closed = false;
    Driver driver({[&](HWND d) {
      EXPECT_EQ(TextOf(d, IDC_FONT_SIZE), "10.0");
      EXPECT_EQ(ComboItems(Item(d, IDC_FONT_SIZE)).size(), 9u);
      EXPECT_FALSE(Enabled(d, IDC_FONT_NAME));
      EXPECT_FALSE(Enabled(d, IDC_SIZE_TOLERANCE));
      // Typed while the boxes are on, then the checks as the case has them.
      SetCheck(d, IDC_MATCH_FONT_NAME, true);
      SetCheck(d, IDC_MATCH_FONT_SIZE, true);
      Type(d, IDC_FONT_NAME, c.name);
      Type(d, IDC_FONT_SIZE, c.size);
      Type(d, IDC_SIZE_TOLERANCE, c.tolerance);
      // Turning a box off after typing disables its fields but leaves the text in them, so OK
      // still meets the name or size typed earlier.
      SetCheck(d, IDC_MATCH_FONT_NAME, c.matchName);
      SetCheck(d, IDC_MATCH_FONT_SIZE, c.matchSize);
      EXPECT_EQ(Enabled(d, IDC_FONT_NAME), c.matchName);
      EXPECT_EQ(Enabled(d, IDC_FONT_SIZE), c.matchSize);
      EXPECT_EQ(Enabled(d, IDC_SIZE_TOLERANCE), c.matchSize);
      closed = PressOk(d);
      if (!closed) Click(d, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(closed, c.closes);
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(messages, c.message != nullptr ? std::vector<std::string>{c.message}
                                             : std::vector<std::string>{});
    const CFontStyleFilter& f = dialog.m_filter;
    EXPECT_EQ(f.MatchFontName, c.nameMatched);
    // Size matching starts off, so a refused row must leave it off even though the user had
    // checked the box.
    EXPECT_EQ(f.MatchFontSize, c.closes && c.matchSize);
    EXPECT_EQ(f.FontName, c.storedName);
    EXPECT_DOUBLE_EQ(f.FontSize, c.storedSize);
    // Limited to rows that closed: one refused row has "x" as its tolerance, on which std::stod
    // would throw.
    if (c.closes) {
      EXPECT_DOUBLE_EQ(f.FontSizeTolerance, std::stod(c.tolerance));
    }
  }
}

// ---- "Adjust Size and Position" ----

TEST_F(OperationDialogs, AdjustPositionReadsTheNumbersInTheUnitSelectedAtOk) {
  // The unit first selected comes from the host, so it is fixed here to make "pt" and the plain
  // numbers certain.
  qs::host::SetHostUnits(qs::host::kHostUnitsPoints);
  for (bool good : {true, false}) {
    SCOPED_TRACE(good);
    CDlgAdjustPosition dialog;
    dialog.m_offset = {ASFloatToFixed(2.0), ASFloatToFixed(-1.0)};
    // The order is left, top, right, bottom, so the 3.0 is the top value the step reads back.
    dialog.m_expand = {ASFloatToFixed(1.0), ASFloatToFixed(3.0), ASFloatToFixed(0.5), 0};
    const ASFixedPoint offset = dialog.m_offset;
    bool closed = false;
    Driver driver({[&](HWND d) {
      EXPECT_EQ(TextOf(d, IDC_UNITS), "pt");
      EXPECT_EQ(TextOf(d, IDC_MOVE_HORIZONTAL), "2");
      EXPECT_EQ(TextOf(d, IDC_MOVE_VERTICAL), "-1");
      EXPECT_EQ(TextOf(d, IDC_EXPAND_TOP), "3");
      // The numbers shown are not converted when another unit is chosen.
      qs::platform::UserSelectItem(Item(d, IDC_UNITS), kUnitMillimetres);
      EXPECT_EQ(TextOf(d, IDC_MOVE_HORIZONTAL), "2");
      Type(d, IDC_MOVE_HORIZONTAL, "1.5");
      // The bad text goes into a box other than the one just changed. The valid 1.5 must then be
      // dropped too, not written before the error is found.
      if (!good) Type(d, IDC_EXPAND_RIGHT, "wide");
      closed = PressOk(d);
      if (!closed) Click(d, IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(closed, good);
    if (good) {
      EXPECT_TRUE(Messages().empty());
      // A millimetre is 72 / 25.4 points, so 1.5 gives 4.252, kept as 4.25. The boxes nobody
      // touched are read in the new unit as well: -1 becomes -2.83 and 3 becomes 8.50, all to two
      // decimals.
      EXPECT_EQ(dialog.m_offset.h, ASFloatToFixed(4.25));  // 1.5 mm
      EXPECT_EQ(dialog.m_offset.v, ASFloatToFixed(-2.83));
      EXPECT_EQ(dialog.m_expand.top, ASFloatToFixed(8.5));
    } else {
      EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number."});
      EXPECT_EQ(dialog.m_offset.h, offset.h);
      EXPECT_EQ(dialog.m_offset.v, offset.v);
    }
  }
}

// ---- "Exclude Words" ----

TEST_F(OperationDialogs, ExcludeWordsLoadsSavesAndWritesOnlyOnOk) {
  // A UTF-16 file with blanks, blank lines and CR LF ends.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"  Acme Corp \r\n\r\n\r\nJohn\r\n   \r\nNew York")) {
    // Low byte first, as the FF FE mark at the start announces: the letter A (0x41) is written as
    // 41 00.
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  const std::string words = temp_.Write("words.txt", utf16);
  const std::string saved = temp_ / "saved.txt";
  CPropertyPageExcludeWords dialog;
  dialog.m_strExcludeWords = u"alpha";
  dialog.m_bUseExcludeWords = false;
  const auto answer = [](qs::platform::CommonDialogKind kind, const std::string& path) {
    qs::platform::CommonDialogAnswer chosen;
    chosen.path = qs::platform::Utf8ToUtf16(path);
    qs::platform::ScriptCommonDialog(kind, chosen);
  };
  using qs::platform::CommonDialogKind;
  // Answers wait in a queue for each kind of dialog and are taken in this order: the first load
  // and the first save succeed, the second of each meets a path that does not work.
  answer(CommonDialogKind::kOpenFile, words);
  answer(CommonDialogKind::kOpenFile, temp_ / "missing.txt");
  answer(CommonDialogKind::kSaveFile, saved);
  answer(CommonDialogKind::kSaveFile, temp_ / "no/such/folder/x.txt");
  CStringW shown;
  Driver driver({[&](HWND d) {
    EXPECT_FALSE(Enabled(d, IDC_EXCLUDE_WORDS));
    Click(d, IDC_USE_EXCLUDE_WORDS);
    EXPECT_TRUE(Enabled(d, IDC_EXCLUDE_WORDS));
    Click(d, IDC_LOAD_WORDS);
    GetRichEditText(Item(d, IDC_EXCLUDE_WORDS), shown);
    // Each call also empties the record, so every check below covers just the one click before it.
    EXPECT_TRUE(Messages().empty());
    Click(d, IDC_LOAD_WORDS);  // a file that is not there
    EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open input file."});
    Click(d, IDC_SAVE_WORDS);
    EXPECT_TRUE(Messages().empty());
    Click(d, IDC_SAVE_WORDS);  // a folder that is not there
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't create output file. Please specify a "
                                                   "different file name or folder."});
    Click(d, IDOK);
  }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Loading adds to the text already there instead of replacing it. The blanks around a word and
  // the blank lines are dropped, the blank inside "Acme Corp" stays, and the lines are joined by a
  // single CR.
  EXPECT_EQ(shown, u"alpha\rAcme Corp\rJohn\rNew York");
  // The file is written as UTF-8 with its byte order mark and keeps the bare CR between words. The
  // literal is split because the "a" of "alpha" is a hex digit and would otherwise be read as part
  // of the last escape.
  EXPECT_EQ(temp_.Read("saved.txt"),
            "\xEF\xBB\xBF"
            "alpha\rAcme Corp\rJohn\rNew York");
  // The text was read before the failed load and the two saves, so this also shows that none of
  // them changed it.
  EXPECT_EQ(dialog.m_strExcludeWords, shown);
  EXPECT_TRUE(dialog.m_bUseExcludeWords);

  // "Clear All" then Cancel: nothing changes.
  CPropertyPageExcludeWords cancelled;
  cancelled.m_strExcludeWords = u"alpha\rbeta";
  // Its hook takes over from the first driver's, which is still in scope but has no steps left.
  // The two are destroyed in reverse order.
  Driver again({[&](HWND d) {
    Click(d, IDC_CLEAR_ALL);
    Click(d, IDC_USE_EXCLUDE_WORDS);
    CStringW text;
    GetRichEditText(Item(d, IDC_EXCLUDE_WORDS), text);
    EXPECT_EQ(text, u"");
    Click(d, IDCANCEL);
  }});
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.m_strExcludeWords, u"alpha\rbeta");
  EXPECT_FALSE(cancelled.m_bUseExcludeWords);
}

// ---- "Mark Up Text Patterns" ----

TEST_F(OperationDialogs, DescribeFontStyleFilterNamesWhatTheFilterMatches) {
  struct Case {
    bool name, size;
    const char* text;
  };
  const Case cases[] = {{false, false, "Not specified"},
                        {true, false, "Font name: \"Arial\""},
                        {false, true, "Font size: 12.0 \xC2\xB1 0.5 pt"},
                        {true, true, "Font name: \"Arial\", Font size: 12.0 \xC2\xB1 0.5 pt"}};
  for (const Case& c : cases) {
    CFontStyleFilter filter;
    // Name, size and tolerance are set in every case, and only the two match flags vary. A value
    // whose flag is off must not appear in the text.
    filter.FontName = "Arial";
    filter.FontSize = 12.0;
    filter.FontSizeTolerance = 0.5;
    filter.MatchFontName = c.name;
    filter.MatchFontSize = c.size;
    CString out;
    EXPECT_EQ(DescribeFontStyleFilter(out, filter), c.text);
  }
}

TEST_F(OperationDialogs, PatternDialogEnablesByItsChecksAndWritesThemOnOk) {
  CRedactingSettings settings;
  // A reference into the settings themselves, so after DoModal it shows what OK has written.
  CPatternMatchingSettings& p = settings.PatternMatchingSettings;
  p.MarkupSSN = true;
  p.MarkupDates = true;
  p.MarkupCompanyNames = true;
  // Matching by name alone is enough for the dialog to show the font filter as on, with its label
  // naming just the font.
  p.FontFilter.MatchFontName = true;
  p.FontFilter.FontName = "Courier";
  p.FontFilter.FontSize = 9.0;
  p.ExemptionCode = u"b(6)";
  CDlgMarkupTextPattern dialog;
  dialog.m_pSettings = &settings;
  dialog.m_bBatch = true;
  const int builtIns[] = {IDC_PATTERN_SSN,      IDC_PATTERN_PHONES,   IDC_PATTERN_EMAILS,
                          IDC_PATTERN_BRACKETS, IDC_PATTERN_ACCOUNTS, IDC_PATTERN_DATES,
                          IDC_PATTERN_ADDRESSES};
  Driver driver({[&](HWND d) {
    EXPECT_FALSE(Enabled(d, IDC_CURRENT_PAGE));
    EXPECT_EQ(TextOf(d, IDC_PAGE_COUNT), "");
    EXPECT_TRUE(IsChecked(d, IDC_FILTER_BY_FONT));
    EXPECT_EQ(TextOf(d, IDC_FONT_FILTER_LABEL), "Font name: \"Courier\"");
    EXPECT_TRUE(Enabled(d, IDC_EDIT_FONT_FILTER));
    // The adjustment is off in these settings, so its button is disabled and its label is empty
    // instead of showing zeros.
    EXPECT_FALSE(Enabled(d, IDC_SET_ADJUSTMENT));
    EXPECT_EQ(TextOf(d, IDC_ADJUST_LABEL), "");
    EXPECT_FALSE(Enabled(d, IDC_CUSTOM_PATTERN));
    EXPECT_TRUE(Enabled(d, IDOK));
    // Every pattern off: OK is off.
    Click(d, IDC_PATTERN_SSN);
    Click(d, IDC_PATTERN_DATES);
    // MarkupCompanyNames is still true at this point, but it has no box in the dialog and does not
    // count as a chosen pattern.
    EXPECT_FALSE(Enabled(d, IDOK));
    // Turned on again before the custom pattern takes over, so that the later checks can tell a
    // kept state (SSN on, dates off) from one that was reset.
    Click(d, IDC_PATTERN_SSN);
    // The custom pattern disables the built-ins, which keep their states.
    Click(d, IDC_USE_CUSTOM_PATTERN);
    for (int id : builtIns) EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_TRUE(IsChecked(d, IDC_PATTERN_SSN));
    EXPECT_TRUE(Enabled(d, IDC_CUSTOM_PATTERN));
    EXPECT_TRUE(Enabled(d, IDC_MATCH_CASE));
    SetRichEditText(Item(d, IDC_CUSTOM_PATTERN), u"\\bX-\\d+\\b");
    SetRichEditText(Item(d, IDC_PATTERN_EXEMPTION_CODE), u"b(7)(C)");
    Click(d, IDC_MATCH_CASE);
    Click(d, IDC_DIRECT_REDACTING);
    // The filter turned off keeps its name and size.
    Click(d, IDC_FILTER_BY_FONT);
    EXPECT_FALSE(Enabled(d, IDC_EDIT_FONT_FILTER));
    Click(d, IDC_PAGES_FROM);
    Type(d, IDC_FIRST_PAGE, "2");
    Type(d, IDC_LAST_PAGE, "3");
    Click(d, IDOK);
  }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(p.UseCustomPattern);
  EXPECT_EQ(p.CustomRegExp, u"\\bX-\\d+\\b");
  EXPECT_EQ(p.ExemptionCode, u"b(7)(C)");
  EXPECT_TRUE(p.MatchCase);
  EXPECT_TRUE(p.MarkupSSN);
  EXPECT_FALSE(p.MarkupDates);
  EXPECT_TRUE(p.MarkupCompanyNames);  // no control: kept
  EXPECT_TRUE(settings.PerformDirectRedacting);
  EXPECT_FALSE(p.FontFilter.MatchFontName);
  // One box in this dialog stands for both matches, so turning it off clears both flags.
  EXPECT_FALSE(p.FontFilter.MatchFontSize);
  EXPECT_EQ(p.FontFilter.FontName, "Courier");
  EXPECT_DOUBLE_EQ(p.FontFilter.FontSize, 9.0);
  EXPECT_EQ(PagesOf(settings), (PageFields{2, 1, 2, 0}));
}

// The nested dialogs' answers show at once and are written with the pattern dialog's OK;
// its Cancel leaves the settings as they were.
TEST_F(OperationDialogs, PatternDialogKeepsNestedAnswersUntilItsOk) {
  // With points as the unit, the 2 and 1.5 typed into the nested dialog are stored without
  // conversion.
  qs::host::SetHostUnits(qs::host::kHostUnitsPoints);
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    CRedactingSettings settings;
    settings.PatternMatchingSettings.MarkupEmails = true;
    settings.ExcludeWords = u"old";
    settings.PageSelection = 2;
    CDlgMarkupTextPattern dialog;
    dialog.m_pSettings = &settings;
    std::string adjustLabel;
    std::string filterLabel;
    // The first step keeps running while the nested dialogs take the other three, so these must
    // stand in the order of its clicks: adjustment, font filter, exclude words.
    Driver driver({
        [&](HWND d) {
          // No document is open in this test, so the count is 0. The stored range does not stop OK
          // all the same.
          EXPECT_EQ(TextOf(d, IDC_PAGE_COUNT), "of 0 pages");
          EXPECT_TRUE(IsChecked(d, IDC_PAGES_FROM));
          EXPECT_TRUE(Enabled(d, IDC_FIRST_PAGE));
          // Checking the box fills the label with the current values at once; the nested dialog
          // opens only with the separate button below.
          Click(d, IDC_ADJUST_ANNOTS);
          EXPECT_EQ(TextOf(d, IDC_ADJUST_LABEL),
                    "Offset: 0.00, 0.00, Expand: 0.00, 0.00, 0.00, 0.00");
          Click(d, IDC_SET_ADJUSTMENT);
          adjustLabel = TextOf(d, IDC_ADJUST_LABEL);
          Click(d, IDC_FILTER_BY_FONT);
          Click(d, IDC_EDIT_FONT_FILTER);
          filterLabel = TextOf(d, IDC_FONT_FILTER_LABEL);
          Click(d, IDC_EXCLUDE_WORDS_BUTTON);
          Click(d, answer);
        },
        [](HWND adjust) {  // "Adjust Size and Position"
          Type(adjust, IDC_MOVE_HORIZONTAL, "2");
          Type(adjust, IDC_EXPAND_BOTTOM, "1.5");
          Click(adjust, IDOK);
        },
        [](HWND filter) {  // "Font Style Filter"
          SetCheck(filter, IDC_MATCH_FONT_SIZE, true);
          Type(filter, IDC_FONT_SIZE, "11");
          Click(filter, IDOK);
        },
        [](HWND words) {  // "Exclude Words"
          Click(words, IDC_USE_EXCLUDE_WORDS);
          SetRichEditText(Item(words, IDC_EXCLUDE_WORDS), u"Acme\rJohn");
          Click(words, IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(), answer);
    // One step for the pattern dialog and three for the nested ones. A button that opened nothing
    // would shift the later steps to the wrong dialogs, and this count would show it.
    EXPECT_EQ(driver.Shown(), 4u);
    // The label was read before the pattern dialog closed, so it must show the new values in both
    // runs. In the expand part the bottom value comes last.
    EXPECT_EQ(adjustLabel, "Offset: 2.00, 0.00, Expand: 0.00, 0.00, 0.00, 1.50");
    EXPECT_EQ(filterLabel, "Font size: 11.0 \xC2\xB1 0.5 pt");
    const bool ok = answer == IDOK;
    EXPECT_EQ(settings.ModifyAnnots, ok);
    // Cancel must leave zeros although the nested dialog itself was closed with OK: its answer
    // belongs to the pattern dialog until that one is accepted.
    EXPECT_EQ(settings.OffsetRedactingAnnots.h, ok ? ASFloatToFixed(2.0) : 0);
    EXPECT_EQ(settings.ExpandRedactingAnnots.bottom, ok ? ASFloatToFixed(1.5) : 0);
    EXPECT_EQ(settings.PatternMatchingSettings.FontFilter.MatchFontSize, ok);
    EXPECT_EQ(settings.UseExcludeWords, ok);
    EXPECT_EQ(settings.ExcludeWords, ok ? u"Acme\rJohn" : u"old");
  }
}

}  // namespace operation_dialogs_test
