// The compiled dialog templates hold every dialog and property page the plug-in shows, with
// the control ids and kinds their code reads and writes; the lookups and dialog units.

#include <resources/DialogTemplates.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace dialog_templates_test {

// These are kinds of control as the dialogs' code cares about them, finer than window classes: one
// class splits by style bits, so "ComboBox" gives four of them. kOther takes every class or style
// combination that KindOf does not recognise. The case table never expects it, so a control that
// falls there fails its check.
enum class Kind {
  kPush,
  kCheck,
  kRadio,
  kGroup,
  kText,
  kIcon,
  kEdit,
  kMultiEdit,
  kRichEdit,
  kMultiRichEdit,
  kDropList,
  kSortedDropList,
  kEditCombo,
  kColourPicker,
  kSortedList,
  kTree,
  kCheckTree,
  kUpDown,
  kGrid,
  kOther,
};

// What a control is, from its class and styles (the platform's values).
Kind KindOf(const DialogControlTemplate& c) {
  // Copied into a std::string so that the == tests below compare characters; on two plain char
  // pointers they would compare addresses.
  const std::string cls = c.className;
  const std::uint32_t s = c.style;
  if (cls == "Button") {
    // The button type is a number in the low four bits, not a set of flags, so it is masked out
    // and compared whole. 0x50010009 gives 9, a radio button; testing bit 0x1 alone would take it
    // for a default push button.
    switch (s & 0xF) {
      case 0x0:  // BS_PUSHBUTTON
      case 0x1:  // BS_DEFPUSHBUTTON
        return Kind::kPush;
      case 0x2:  // BS_CHECKBOX
      case 0x3:  // BS_AUTOCHECKBOX
        return Kind::kCheck;
      case 0x4:  // BS_RADIOBUTTON
      case 0x9:  // BS_AUTORADIOBUTTON
        return Kind::kRadio;
      case 0x7:  // BS_GROUPBOX
        return Kind::kGroup;
      default:
        return Kind::kOther;
    }
  }
  if (cls == "Static") {
    // Static types are also a number, here in the low five bits. Types other than icon and bitmap,
    // such as left, centred or right-aligned text, count as text.
    if ((s & 0x1F) == 0x3) return Kind::kIcon;   // SS_ICON
    if ((s & 0x1F) == 0xE) return Kind::kOther;  // SS_BITMAP
    return Kind::kText;
  }
  // Read before the class is known, but used only for the two edit classes; in other classes the
  // same bit has another meaning or none.
  const bool multiLine = (s & 0x4) != 0;  // ES_MULTILINE
  if (cls == "Edit") return multiLine ? Kind::kMultiEdit : Kind::kEdit;
  if (cls == "RichEdit20A") return multiLine ? Kind::kMultiRichEdit : Kind::kRichEdit;
  if (cls == "ComboBox") {
    const bool sorted = (s & 0x100) != 0;           // CBS_SORT
    // The mask also covers 0x20, the variable-height owner-draw style, which must be clear. A
    // style ending in 0x213 gives 0x210 and, being an unsorted drop-down list, is a colour picker;
    // 0x313 adds sorting and becomes kOther, as a picker's entries must keep the order they were
    // added in.
    const bool ownerDrawn = (s & 0x230) == 0x210;   // CBS_OWNERDRAWFIXED|CBS_HASSTRINGS
    // The low two bits are again a number: 2 is the combo with an edit field, 3 the list without
    // one. The edit combo is settled first, so sorting and owner drawing do not affect it. 0x103
    // passes both tests and ends as a sorted drop list.
    if ((s & 0x3) == 0x2) return Kind::kEditCombo;  // CBS_DROPDOWN
    if ((s & 0x3) != 0x3) return Kind::kOther;      // CBS_DROPDOWNLIST
    if (ownerDrawn) return sorted ? Kind::kOther : Kind::kColourPicker;
    return sorted ? Kind::kSortedDropList : Kind::kDropList;
  }
  // A list box that does not sort is kOther, so a dictionary or code list that lost its sort style
  // fails the test.
  if (cls == "ListBox") return (s & 0x2) != 0 ? Kind::kSortedList : Kind::kOther;  // LBS_SORT
  // In a tree view 0x100 is the check box style, although the same bit means sorting in a combo
  // box; style bits below 0x10000 belong to each class.
  if (cls == "SysTreeView32") return (s & 0x100) != 0 ? Kind::kCheckTree : Kind::kTree;
  if (cls == "msctls_updown32") return Kind::kUpDown;
  if (cls == "MFCGridCtrl") return Kind::kGrid;
  return Kind::kOther;
}

// One control that a dialog must have. The id is unique only within its dialog: 3025 is a radio
// button on page 3019 and a colour picker on page 3033.
struct Expected {
  int id;
  Kind kind;
};

struct DialogCase {
  int id;
  const char* caption;
  // Controls are looked up by id, so their order here is free. A control left out of the list is
  // simply not checked.
  std::vector<Expected> controls;
};

// The platform's own ids for the accepting and cancelling buttons, which its dialog handling also
// sends for Enter and Escape.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// The page-range block four operation dialogs share.
std::vector<Expected> WithPageRange(std::vector<Expected> controls) {
  // The list type is spelled out because nested braces alone give the loop no element type to
  // deduce. The seven controls go after the caller's own, in the caller's copy of the vector.
  for (const Expected& e : std::initializer_list<Expected>{{2009, Kind::kRadio},
                                                           {2010, Kind::kRadio},
                                                           {2011, Kind::kRadio},
                                                           {2012, Kind::kEdit},
                                                           {2013, Kind::kEdit},
                                                           {3000, Kind::kText},
                                                           {2082, Kind::kSortedDropList}}) {
    controls.push_back(e);
  }
  return controls;
}

// The expected content of the whole table, one entry per dialog. A dialog added to the resources
// needs an entry here as well, or the size comparison in the first test fails.
const std::vector<DialogCase>& Cases() {
  using K = Kind;
  // Built on the first call and kept, so the reference handed out stays valid for every test.
  static const std::vector<DialogCase> cases = {
      {3000, "About Quillshade Plug-in", {{1097, K::kText}, {1107, K::kGroup}, {kOk, K::kPush}}},
      {3083, "Protected Mode", {{3158, K::kMultiRichEdit}, {kOk, K::kPush}}},
      {3072,
       "\"Review and Redact\" Workflow",
       {{3114, K::kText},
        {3002, K::kText},
        {3133, K::kText},
        {3134, K::kIcon},
        {3116, K::kPush},
        {kCancel, K::kPush},
        {3118, K::kPush},
        {3124, K::kPush}}},
      {3075,
       "Redacting Workflow Setup",
       {{3119, K::kEdit},
        {3120, K::kPush},
        {3121, K::kEdit},
        {3122, K::kPush},
        {3126, K::kEdit},
        {3128, K::kPush},
        {3094, K::kCheck},
        {3123, K::kDropList},
        {3127, K::kCheck},
        {3125, K::kCheck},
        {3130, K::kCheck},
        {3131, K::kCheck},
        {3129, K::kCheck},
        {3132, K::kCheck},
        {3133, K::kCheck},
        {3124, K::kPush},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3039,
       "Redacting Tool - Exemption Codes",
       {{3057, K::kDropList},
        {3058, K::kDropList},
        {3059, K::kDropList},
        {3061, K::kText},
        {3060, K::kText},
        {3114, K::kText},
        {3094, K::kCheck},
        {3124, K::kPush},
        {3138, K::kPush},
        {3139, K::kPush},
        {3140, K::kPush},
        {3141, K::kPush}}},
      {107, "Exemption Codes", {{3002, K::kText}, {3003, K::kTree}}},
      {3034,
       "General",
       {{3054, K::kCheck},
        {3055, K::kCheck},
        {3072, K::kCheck},
        {3094, K::kCheck},
        {3056, K::kCheck},
        {3096, K::kCheck},
        {3107, K::kCheck},
        {3073, K::kDropList}}},
      {3019,
       "Markup",
       {{3025, K::kRadio},
        {3026, K::kRadio},
        {3027, K::kRadio},
        {3028, K::kRadio},
        {3021, K::kColourPicker},
        {3020, K::kEdit},
        {3044, K::kDropList},
        {3095, K::kCheck},
        {3097, K::kCheck}}},
      {3033,
       "Redacting",
       {{3024, K::kEdit},
        {3023, K::kCheck},
        {3051, K::kDropList},
        {3043, K::kDropList},
        {3106, K::kCheck},
        {3040, K::kCheck},
        {2093, K::kSortedDropList},
        {2094, K::kEditCombo},
        {3021, K::kColourPicker},
        {3049, K::kEdit},
        {3047, K::kUpDown},
        {3050, K::kEdit},
        {3048, K::kUpDown},
        {3041, K::kCheck},
        {3022, K::kColourPicker},
        {3042, K::kCheck},
        {3025, K::kColourPicker}}},
      {3076,
       "Redacting Areas",
       {{3125, K::kCheck}, {3126, K::kCheck}, {3127, K::kCheck}, {3128, K::kCheck}}},
      {3018,
       "Dictionaries",
       {{3015, K::kSortedList}, {3012, K::kPush}, {3011, K::kPush}, {3007, K::kPush}}},
      {3017,
       "Exemption Codes",
       {{3015, K::kSortedList}, {3012, K::kPush}, {3011, K::kPush}, {3013, K::kPush}}},
      {3077,
       "Advanced",
       {{3142, K::kCheck},
        {3143, K::kMultiRichEdit},
        {3144, K::kCheck},
        {3145, K::kMultiRichEdit}}},
      {3014,
       "Edit Exemption Codes",
       {{3004, K::kEdit},
        {3008, K::kEdit},
        {3005, K::kCheckTree},
        {3006, K::kPush},
        {3010, K::kPush},
        {3009, K::kPush},
        {3007, K::kPush},
        {3102, K::kPush},
        {3103, K::kPush},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3016,
       "Exemption Code Details",
       {{3007, K::kEdit}, {3008, K::kMultiEdit}, {kOk, K::kPush}, {kCancel, K::kPush}}},
      {3058, "Exemption Code", {{3093, K::kEdit}, {kOk, K::kPush}, {kCancel, K::kPush}}},
      {3031,
       "Edit Redacting Dictionary",
       {{3029, K::kGrid},
        {3032, K::kEdit},
        {3033, K::kEdit},
        {3034, K::kPush},
        {3090, K::kEdit},
        {3088, K::kPush},
        {3089, K::kPush},
        {3083, K::kCheck},
        {3092, K::kPush},
        {3037, K::kPush},
        {3036, K::kPush},
        {3038, K::kPush},
        {3039, K::kPush},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3079,
       "Exclude Words",
       {{3157, K::kCheck},
        {3158, K::kMultiRichEdit},
        {3163, K::kPush},
        {3162, K::kPush},
        {3141, K::kPush},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3061, "Select Page Range",
       WithPageRange({{3100, K::kText},
                      {3101, K::kText},
                      {3093, K::kEdit},
                      {3099, K::kPush},
                      {kOk, K::kPush},
                      {kCancel, K::kPush}})},
      {3032, "Select Redacting Dictionary",
       WithPageRange({{3015, K::kSortedList},
                      {3124, K::kPush},
                      {3082, K::kCheck},
                      {3087, K::kCheck},
                      {3070, K::kPush},
                      {kOk, K::kPush},
                      {kCancel, K::kPush}})},
      {3063, "Remove Annotations",
       WithPageRange({{3100, K::kText},
                      {3125, K::kCheck},
                      {3126, K::kCheck},
                      {3127, K::kCheck},
                      {3128, K::kCheck},
                      {3104, K::kCheck},
                      {3105, K::kCheck},
                      {3103, K::kCheck},
                      {kOk, K::kPush},
                      {kCancel, K::kPush}})},
      {3046,
       "Redacting Template Info",
       {{3069, K::kText},
        {3008, K::kEdit},
        {3066, K::kEdit},
        {3063, K::kUpDown},
        {3064, K::kEdit},
        {3065, K::kUpDown},
        {3067, K::kText},
        {3068, K::kText},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3070,
       "Font Style Filter",
       {{3094, K::kCheck},
        {3112, K::kEdit},
        {3110, K::kCheck},
        {2094, K::kEditCombo},
        {3008, K::kEdit},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3078,
       "Adjust Size and Position",
       {{3148, K::kEdit},
        {3147, K::kEdit},
        {3149, K::kEdit},
        {3150, K::kEdit},
        {3151, K::kEdit},
        {3152, K::kEdit},
        {3153, K::kDropList},
        {kOk, K::kPush},
        {kCancel, K::kPush}}},
      {3054, "Mark Up Text Patterns",
       WithPageRange(
           {{3154, K::kCheck},  {3243, K::kGroup},    {3074, K::kCheck},    {3075, K::kCheck},
            {3076, K::kCheck},  {3077, K::kCheck},    {3244, K::kCheck},    {3078, K::kCheck},
            {3085, K::kCheck},  {3079, K::kCheck},    {3155, K::kRichEdit}, {3082, K::kCheck},
            {3083, K::kCheck},  {3156, K::kRichEdit}, {3094, K::kCheck},    {3108, K::kPush},
            {3109, K::kText},   {3144, K::kCheck},    {3146, K::kPush},     {3145, K::kText},
            {3242, K::kGroup},  {3070, K::kPush},     {3160, K::kPush},     {kOk, K::kPush},
            {kCancel, K::kPush}})},
  };
  return cases;
}

TEST(DialogTemplates, EveryDialogHasTheControlsItsCodeUses) {
  for (const DialogCase& expected : Cases()) {
    SCOPED_TRACE("dialog " + std::to_string(expected.id));
    const DialogTemplate* dialog = FindDialogTemplate(expected.id);
    // A failed ASSERT leaves the whole test, so later dialogs go unchecked in that run; it must
    // come before the caption is read through the pointer. The trace above names the dialog in the
    // failure message.
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, expected.caption);
    for (const Expected& e : expected.controls) {
      SCOPED_TRACE("control " + std::to_string(e.id));
      const DialogControlTemplate* control = FindDialogControl(*dialog, e.id);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(KindOf(*control), e.kind)
          << control->className << " " << std::hex << control->style;
    }
  }
  // Every case was found above and the case ids are distinct, so equal sizes mean that the table
  // holds these dialogs and no others.
  EXPECT_EQ(DialogTemplates().size(), Cases().size());  // nothing the code does not show
}

TEST(DialogTemplates, WindowKindsFollowHowEachIsShown) {
  constexpr std::uint32_t kChild = 0x40000000, kPopup = 0x80000000, kCaption = 0x00C00000;
  // The seven preferences pages and the code page are children of a property sheet.
  for (int page : {3034, 3019, 3033, 3076, 3018, 3017, 3077, 107}) {
    const DialogTemplate* dialog = FindDialogTemplate(page);
    ASSERT_NE(dialog, nullptr) << page;
    // Both bits are masked and only the child bit may remain: a page that is also a popup fails.
    EXPECT_EQ(dialog->style & (kChild | kPopup), kChild) << page;
    // The caption style is two bits, border and dialog frame, so the result is compared with the
    // full mask; a mere non-zero test would accept a border alone.
    EXPECT_EQ(dialog->style & kCaption, kCaption) << page;  // the tab title
  }
  for (const DialogTemplate& dialog : DialogTemplates()) {
    // Pages are skipped here, so the popup, caption and font rules below bind only the dialogs
    // that stand as windows of their own.
    if (dialog.style & kChild) continue;
    EXPECT_EQ(dialog.style & (kPopup | kCaption), kPopup | kCaption) << dialog.name;
    EXPECT_STREQ(dialog.fontFace, "MS Shell Dlg");
    EXPECT_EQ(dialog.fontPoints, 8);
  }
  // The palette floats beside the document as a tool window.
  EXPECT_NE(FindDialogTemplate(IDD_SELECT_EXEMPTION_CODE)->exStyle & 0x80, 0u);  // TOOLWINDOW
  // The notice only shows its text.
  const DialogControlTemplate* notice = FindDialogControl(*FindDialogTemplate(3083), 3158);
  EXPECT_NE(notice->style & 0x800, 0u);  // ES_READONLY
}

// Index of the first control of the WS_GROUP group that holds the control.
std::size_t GroupStart(const DialogTemplate& dialog, int id) {
  // Controls ahead of any group flag belong to a group that starts at index 0.
  std::size_t start = 0;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    // The flag is looked at before the id, so a control that carries it starts its own group. With
    // flags at indexes 0, 3 and 6, the control at 4 answers 3 and the one at 6 answers 6.
    if (dialog.controls[i].style & 0x00020000) start = i;  // WS_GROUP
    if (dialog.controls[i].id == id) return start;
  }
  // An unknown id answers one past the last index, which no real group start can equal.
  return dialog.controls.size();
}

// The platform moves the selection and clears the other automatic radio buttons within one group,
// which runs from a control with the group flag to the next such control. A stray or missing flag
// would let two choices stand at once or tie unrelated ones together.
TEST(DialogTemplates, RadioButtonsFormTheGroupsTheCodeChecksAmong) {
  struct Group {
    int dialog;
    std::vector<int> radios;
    // Zero means that there is no such control to check.
    int after;  // the control after the group, which must not join it
  };
  const Group groups[] = {{3019, {3025, 3026, 3027, 3028}, 0},
                          {3061, {2009, 2010, 2011}, 2012},
                          {3032, {2009, 2010, 2011}, 2012},
                          {3063, {2009, 2010, 2011}, 2012},
                          {3054, {2009, 2010, 2011}, 2012}};
  for (const Group& group : groups) {
    SCOPED_TRACE(group.dialog);
    const DialogTemplate& dialog = *FindDialogTemplate(group.dialog);
    const std::size_t start = GroupStart(dialog, group.radios.front());
    // If the first radio button were missing, start would be the control count and the counting
    // loop below would find none, so the size comparison would still fail.
    for (int radio : group.radios) EXPECT_EQ(GroupStart(dialog, radio), start) << radio;
    if (group.after != 0) {
      EXPECT_NE(GroupStart(dialog, group.after), start);
    }
    // Exactly the listed radio buttons are in the group.
    std::size_t radios = 0;
    for (std::size_t i = start; i < dialog.controls.size(); ++i) {
      // The first control normally carries the flag itself, so the stop applies only after it;
      // without i > start the count would end at zero.
      if (i > start && (dialog.controls[i].style & 0x00020000)) break;
      if (KindOf(dialog.controls[i]) == Kind::kRadio) ++radios;
    }
    EXPECT_EQ(radios, group.radios.size());
  }
}

// With the auto-buddy style an up-down attaches itself to the window created just before it, and
// with the other style it writes its position there as text. Template order is creation order, so
// a control slipped in between would take the edit's place.
TEST(DialogTemplates, UpDownsFollowTheirBuddyEdits) {
  struct Pair {
    int dialog, edit, upDown;
  };
  for (const Pair& p : {Pair{3033, 3049, 3047}, Pair{3033, 3050, 3048}, Pair{3046, 3066, 3063},
                        Pair{3046, 3064, 3065}}) {
    const DialogTemplate& dialog = *FindDialogTemplate(p.dialog);
    const DialogControlTemplate* upDown = FindDialogControl(dialog, p.upDown);
    ASSERT_NE(upDown, nullptr);
    // Makes sure that an element precedes the up-down before upDown - 1 is read.
    ASSERT_GT(upDown, dialog.controls.data());
    EXPECT_EQ((upDown - 1)->id, p.edit) << p.upDown;
    // Both bits must be set, hence the comparison with the whole mask.
    EXPECT_EQ(upDown->style & 0x12, 0x12u) << p.upDown;  // UDS_AUTOBUDDY|UDS_SETBUDDYINT
  }
}

TEST(DialogTemplates, LookupsAnswerByNumberAndByName) {
  const DialogTemplate* about = FindDialogTemplate("IDD_ABOUT");
  ASSERT_NE(about, nullptr);
  // Compares addresses: the lookups by number and by name must lead to the same table entry.
  EXPECT_EQ(about, FindDialogTemplate(IDD_ABOUT));
  EXPECT_EQ(about->id, 3000);
  // This number lies between the ids 107 and 3000, so the search must miss inside the table's
  // range, not just beyond its ends.
  EXPECT_EQ(FindDialogTemplate(1234), nullptr);
  EXPECT_EQ(FindDialogTemplate("IDD_NONE"), nullptr);
  EXPECT_EQ(FindDialogTemplate(""), nullptr);

  const DialogControlTemplate* version = FindDialogControl(*about, "IDC_VERSION");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->id, IDC_VERSION);
  EXPECT_STREQ(version->text, "Version 1.1");
  EXPECT_EQ(FindDialogControl(*about, "IDC_NONE"), nullptr);
  EXPECT_EQ(FindDialogControl(*about, 4242), nullptr);

  int previous = 0;
  for (const DialogTemplate& dialog : DialogTemplates()) {
    // Strictly less, so duplicate ids fail too; starting from 0 also requires the first id to be
    // positive.
    EXPECT_LT(previous, dialog.id) << "sorted by id";
    previous = dialog.id;
    EXPECT_EQ(FindDialogTemplate(dialog.id), &dialog);
    // Finding each entry's own address by name shows that no two dialogs share a name.
    EXPECT_EQ(FindDialogTemplate(dialog.name), &dialog);
  }
}

TEST(DialogTemplates, DialogUnitsMapWithTheFixedBaseUnits) {
  // Horizontal: units * 6 / 4, vertical: units * 13 / 8, halves away from zero.
  struct Case {
    int units, x, y;
  };
  // 7 units give 10.5 and 11.375, so 11 and 11. The case -7 gives -10.5 and must become -11;
  // rounding by adding a half and flooring would give -10.
  for (const Case& c : {Case{0, 0, 0}, Case{4, 6, 7}, Case{7, 11, 11}, Case{8, 12, 13},
                        Case{14, 21, 23}, Case{50, 75, 81}, Case{-7, -11, -11}}) {
    EXPECT_EQ(DialogUnitsToPixelsX(c.units), c.x) << c.units;
    EXPECT_EQ(DialogUnitsToPixelsY(c.units), c.y) << c.units;
  }
  // Edges map on their own: an OK button at (183, 89) sized 50 x 14.
  const DialogPixelRect ok = DialogUnitsToPixels(183, 89, 50, 14);
  // Each edge is converted from its own position, and the size is what lies between. Bottom is 89
  // + 14 = 103 units, or 167, so the button is 167 - 145 = 22 pixels high, although 14 units
  // converted alone give 23.
  EXPECT_EQ(ok.left, 275);    // 274.5
  EXPECT_EQ(ok.top, 145);     // 144.625
  EXPECT_EQ(ok.right, 350);   // 349.5
  EXPECT_EQ(ok.bottom, 167);  // 167.375
  // Two controls that touch in dialog units touch in pixels.
  EXPECT_EQ(DialogUnitsToPixels(7, 7, 50, 14).right, DialogUnitsToPixels(57, 7, 10, 14).left);
}

}  // namespace dialog_templates_test
