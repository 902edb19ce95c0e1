/*
 * Builds the plug-in's menu tree and tool bar from tables of specs and answers the host when it
 * asks whether a command is enabled. Each spec ties a name, a text and an icon to a command
 * handler; NewItem and NewButton turn it into a host object with callbacks. Menus are filled first
 * and hung on their parent afterwards, and each reference taken on a menu or item is let go once
 * it is in place. The enabling procedures keep no state: they look at the active document anew at
 * each call.
 */
#include <shell/PlugInMenus.h>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/HostViews.h>
#include <common/ResourceImages.h>
#include <common/StringTable.h>
#include <docmodel/AcrobatDoc.h>
#include <platform/Unicode.h>
#include <shell/CommandHandlers.h>
#include <shell/HostCallback.h>
#include <shell/Preferences.h>

#include <climits>

namespace {

// A title or help text: a string of the table by number, or a fixed text.
struct Text {
  std::uint32_t number = 0;
  const char* fixed = nullptr;
  // The fixed text wins over the number: {3095} loads string 3095, while {0, "-"} gives the
  // hyphen. The result is a new string, so a caller has to keep it alive while the host reads its
  // c_str().
  CString Get() const { return fixed != nullptr ? CString(fixed) : LoadStringResource(number); }
};

// A null procedure is not set on the item at all. Separators and items that open a submenu have
// neither procedure; commands that work without a document have no enabling one.
struct ItemSpec {
  const char* name;
  Text title;
  int icon;  // 0: none
  AVExecuteProc execute;
  AVComputeEnabledProc enabled;
};

// The host draws an item with this title as a dividing line.
constexpr const char* kSeparator = "-";

// Makes a menu item as the host wants it: no shortcut, no flags, the plug-in as owner; its
// procedures are callbacks of the plug-in with client data 0.
AVMenuItem NewItem(const ItemSpec& spec, AVMenu submenu = nullptr) {
  const CString title = spec.title.Get();
  AVMenuItem item =
      AVMenuItemNew(title.c_str(), spec.name, submenu, false, 0, 0,
                    spec.icon != 0 ? LoadButtonBitmap(spec.icon) : nullptr, gExtensionID);
  if (spec.execute != nullptr) AVMenuItemSetExecuteProc(item, HostCallback(spec.execute), nullptr);
  if (spec.enabled != nullptr)
    AVMenuItemSetComputeEnabledProc(item, HostCallback(spec.enabled), nullptr);
  // The caller owns the reference to the new item; Append passes it on to the menu and releases
  // it.
  return item;
}

// Appends the item to the menu and lets the plug-in's reference go.
void Append(AVMenu menu, AVMenuItem item) {
  AVMenuAddMenuItem(menu, item, kAVMenuAppend);
  AVMenuItemRelease(item);
}

void AppendItems(AVMenu menu, std::initializer_list<ItemSpec> items) {
  for (const ItemSpec& spec : items) Append(menu, NewItem(spec));
}

// A submenu with its items, hung on the menu by a new item; the plug-in keeps no reference.
void AppendSubmenu(AVMenu menu, const ItemSpec& parent, const char* submenuName,
                   std::initializer_list<ItemSpec> items) {
  const CString title = parent.title.Get();
  // The submenu's reference is held until its items are in and the parent item refers to it, and
  // is released last.
  AVMenu submenu = AVMenuNew(title.c_str(), submenuName, gExtensionID);
  AppendItems(submenu, items);
  Append(menu, NewItem(parent, submenu));
  AVMenuRelease(submenu);
}

// The titles are alike but each separator gets its own name, as the host finds menu items by name.
ItemSpec Separator(const char* name) { return {name, {0, kSeparator}, 0, nullptr, nullptr}; }

// Shared by the menu items and buttons that act on the open document, so they are enabled and
// disabled together.
constexpr AVComputeEnabledProc kDocument = &IsDocumentCommandEnabled;

// Every item goes to the end of the menu, so the order of the calls below is the order the user
// sees. The caller owns the returned menu and must release it.
AVMenu BuildRedactingMenu() {
  AVMenu menu = AVMenuNew(LoadStringResource(3094).c_str(), kRootMenuName, gExtensionID);
  AppendItems(
      menu,
      {
          {"KRVN:QuillshadeHighlight", {3095}, 3007, &OnMarkupFromDictionary, kDocument},
          {"KRVN:QuillshadeHighlightPattern", {3096}, 3053, &OnMarkupTextPattern, kDocument},
          {"KRVN:QuillshadeMarkupAllText", {3097}, 3009, &OnMarkupAllText, kDocument},
          {"KRVN:QuillshadeHighlightImages", {3098}, 3008, &OnMarkupAllImages, kDocument},
          {"KRVN:QuillshadeHighlightTemplate", {3099}, 3048, &OnMarkupWithTemplate, kDocument},
          {"KRVN:QuillshadeToggleComments", {3100}, 3050, &OnToggleComments, kDocument},
          {"KRVN:QuillshadeViewLogFile", {3101}, 3060, &OnViewLogFile, kDocument},
      });
  // The parent item and the submenu it opens have separate names: the first belongs to the item,
  // the second to the menu.
  AppendSubmenu(menu, {"KRVN:QuillshadeAdvancedCommands", {3102}, 0, nullptr, nullptr},
                "KRVN:RedactingAdvanced",
                {
                    {"KRVN:QuillshadeFlattenPages",
                     {0, "&Flatten Form Fields..."},
                     0,
                     &OnFlattenFormFields,
                     kDocument},
                    {"KRVN:QuillshadeSummarize",
                     {0, "&Summarize Annotations..."},
                     0,
                     &OnSummarizeAnnotations,
                     kDocument},
                    {"KRVN:QuillshadeConvertToImage", {3103}, 3062, &OnConvertToImage, kDocument},
                    {"KRVN:QuillshadeClearLog", {3104}, 3061, &OnClearLogFile, kDocument},
                    {"KRVN:QuillshadeExportText", {3105}, 0, &OnExportText, kDocument},
                });
  // OnWorkflow has no enabling procedure, here or on the tool bar, so unlike the commands around
  // it, it doesn't wait for an open document.
  AppendItems(
      menu, {
                Separator("KRVN:QuillshadeSep1"),
                {"KRVN:QuillshadeExecute", {3106}, 3037, &OnRedactMarkedContent, kDocument},
                {"KRVN:QuillshadeWorkflow", {3241}, 3074, &OnWorkflow, nullptr},
                Separator("KRVN:QuillshadeSep0"),
                {"KRVN:QuillshadeSaveTemplate", {3107}, 0, &OnSaveTemplate, kDocument},
                {"KRVN:QuillshadeRemoveAll", {3108}, 3049, &OnRemoveAnnotations, kDocument},
                {"KRVN:QuillshadeRemoveAttachments", {3109}, 3069, &OnRemoveAttachments, kDocument},
            });
  AppendSubmenu(
      menu, {"KRVN:QuillshadeRedactingPages", {3243}, 0, nullptr, nullptr}, "KRVN:RedactingPages",
      {
          {"KRVN:QuillshadePrintRedactedPages", {3242}, 0, &OnPrintRedactedPages, kDocument},
          {"KRVN:QuillshadeBookmarkRedactedPages", {3244}, 0, &OnBookmarkRedactedPages, kDocument},
      });
  AppendItems(menu, {
                        Separator("KRVN:QuillshadeSep2"),
                        {"KRVN:QuillshadePreferences", {3110}, 3036, &OnPreferences, nullptr},
                    });
  // These commands work on the settings, not on a document, so none has an enabling procedure.
  AppendSubmenu(menu, {"KRVN:QuillshadeManage", {3111}, 0, nullptr, nullptr},
                "KRVN:RedactingManage",
                {
                    {"KRVN:QuillshadeSavePreferences", {3112}, 0, &OnSavePreferences, nullptr},
                    {"KRVN:QuillshadeLoadPreferences", {3113}, 0, &OnLoadPreferences, nullptr},
                    {"KRVN:QuillshadeResetPreferences",
                     {0, "Reset Preferences to Defaults"},
                     0,
                     &OnResetPreferencesItem,
                     nullptr},
                });
  AppendItems(menu, {
                        Separator("KRVN:QuillshadeSep3"),
                        {"KRVN:QuillshadeTutorial", {3114}, 0, &OnOpenManual, nullptr},
                    });
  return menu;
}

// Appends one item to the host menu of that name, when the host has it.
void AppendToHostMenu(AVMenubar menubar, const char* menuName, const ItemSpec& spec) {
  // The menu is acquired, so it must be released below; a host without it gets no item, and that
  // is not an error.
  AVMenu menu = AVMenubarAcquireMenuByName(menubar, menuName);
  if (menu == nullptr) return;
  Append(menu, NewItem(spec));
  AVMenuRelease(menu);
}

struct ButtonSpec {
  const char* name;
  int icon;
  AVExecuteProc execute;
  AVComputeEnabledProc enabled;
  std::uint32_t helpText;
};

// The first entry is special: on old hosts it stands alone on the bar and the other twelve go into
// its flyout. Where a button has a matching menu item, both use the same handler, icon and string
// number, so a change to one belongs in the other too.
constexpr ButtonSpec kButtons[] = {
    {"KRVN:QuillshadeButton", 3037, &OnRedactMarkedContent, kDocument, 3106},
    {"KRVN:QuillshadeWorkflow", 3074, &OnWorkflow, nullptr, 3241},
    {"KRVN:QuillshadeHighlight", 3007, &OnMarkupFromDictionary, kDocument, 3095},
    {"KRVN:QuillshadeMarkupByPattern", 3053, &OnMarkupTextPattern, kDocument, 3096},
    {"KRVN:QuillshadeMarkupAllText", 3009, &OnMarkupAllText, kDocument, 3097},
    {"KRVN:QuillshadeMarkImages", 3008, &OnMarkupAllImages, kDocument, 3098},
    {"KRVN:QuillshadeMarkupByTemplateButton", 3048, &OnMarkupWithTemplate, kDocument, 3099},
    {"KRVN:QuillshadeRemoveAllButton", 3049, &OnRemoveAnnotations, kDocument, 3108},
    {"KRVN:QuillshadeShowHideButton", 3050, &OnToggleComments, kDocument, 3100},
    {"KRVN:QuillshadeNextPage", 3067, &OnNextMarkedPage, &IsNextMarkedPageEnabled, 3116},
    {"KRVN:QuillshadePrevPage", 3068, &OnPrevMarkedPage, &IsPrevMarkedPageEnabled, 3117},
    {"KRVN:QuillshadeViewReportButton", 3060, &OnViewLogFile, kDocument, 3101},
    {"KRVN:QuillshadeShowPreferences", 3036, &OnPreferences, nullptr, 3110},
};

AVToolButton NewButton(const ButtonSpec& spec, bool withLabel) {
  AVToolButton button =
      AVToolButtonNew(ASAtomFromString(spec.name), LoadButtonBitmap(spec.icon), true, false);
  AVToolButtonSetExecuteProc(button, HostCallback(spec.execute), nullptr);
  if (spec.enabled != nullptr)
    AVToolButtonSetComputeEnabledProc(button, HostCallback(spec.enabled), nullptr);
  // One string serves twice: as UTF-8 for the help text and, converted to UTF-16, for the label.
  const CString help = LoadStringResource(spec.helpText);
  AVToolButtonSetHelpText(button, help.c_str());
  if (withLabel) {
    CHostText label(qs::platform::Utf8ToUtf16(help));
    SetToolButtonText(button, label.Handle(), 0);
  }
  return button;
}

void RegisterToolBarPosition() {
  AVToolBarPosition position{};
  // The size tells the host which form of the structure it gets; fields not set here stay zero
  // through the braces above.
  position.size = sizeof position;
  position.inDoc = false;
  position.dockPosition = 0;
  position.floatingWindowName = "Quillshade";
  position.stackNum = 1;
  position.offset = INT_MAX;
  position.order = INT_MAX;
  // The name must be the one BuildPlugInToolBar gives to AVToolBarNew, or the position would
  // belong to another bar.
  AVAppRegisterToolBarPosition(kToolBarName, false, &position);
}

// The page view of the active document and its page count; false without either.
bool ActivePageState(ASInt32& current, int& count) {
  AVDoc active = AVAppGetActiveDoc();
  if (active == nullptr) return false;
  AVPageView pageView = AVDocGetPageView(active);
  if (pageView == nullptr) return false;
  CAcrobatDoc doc(true);
  // The host counts pages from 0, so in a document of three pages the last one is 2.
  current = AVPageViewGetPageNum(pageView);
  count = doc.GetPageCount();
  return true;
}

}  // namespace

AVIcon LoadButtonBitmap(int resourceId) { return LoadBitmapResource(resourceId); }

void BuildPlugInMenus() {
  AVMenubar menubar = AVAppGetMenubar();
  if (menubar == nullptr) return;
  AVMenu extensions = AVMenubarAcquireMenuByName(menubar, "Extensions");
  if (extensions != nullptr) {
    // The root item joins "Extensions" last, so the whole menu appears at once.
    AVMenu menu = BuildRedactingMenu();
    // The item bears the same name as the menu it opens. Once it is in place, the menu and the
    // acquired "Extensions" are both released.
    Append(extensions, NewItem({kRootMenuName, {3094}, 3037, nullptr, nullptr}, menu));
    AVMenuRelease(menu);
    AVMenuRelease(extensions);
  }
  AppendToHostMenu(menubar, "UsingExtensions",
                   {"KRVN:QuillshadeMainHelp", {3115}, 0, &OnMainHelp, nullptr});
  AppendToHostMenu(menubar, "AboutExtensions",
                   {"KRVN:AboutQuillshade", {0, "Quillshade Plug-in..."}, 0, &OnAbout, nullptr});
}

void BuildPlugInToolBar() {
  try {
    AVToolBar toolBar = AVToolBarNew(kToolBarName, "Quillshade");
    RegisterToolBarPosition();
    ASInt16 major = 0;
    ASInt16 minor = 0;
    AVAppGetVersion(&major, &minor);
    // Gives three layouts: up to version 8 a flyout without labels, at 9 all buttons on the bar
    // without labels, from 10 all on the bar with labels.
    const bool oldHost = major < 9;
    const bool withLabels = major > 9;
    AVToolButton first = NewButton(kButtons[0], withLabels);
    AVToolBarAddButton(toolBar, first, false, nullptr);
    AVToolBar target = oldHost ? AVToolBarNewFlyout() : toolBar;
    // Starts at 1 because the first button is already on the bar, whichever target the others go
    // to.
    for (std::size_t i = 1; i < std::size(kButtons); ++i)
      AVToolBarAddButton(target, NewButton(kButtons[i], withLabels), false, nullptr);
    // The flyout is attached when it is full; without this step the other buttons could not be
    // reached on an old host.
    if (oldHost) AVToolButtonSetFlyout(first, target);
  } catch (const HostError& error) {
    // What was built stays; init goes on (unless memory ran out or the user cancelled).
    RethrowIfFatal(error);
  }
}

ASBool IsDocumentCommandEnabled(void*) {
  // A blocked host disables the commands even when a document is open.
  if (AVAppIsBlocked()) return false;
  return AVAppGetActiveDoc() != nullptr;
}

ASBool IsNextMarkedPageEnabled(void*) {
  ASInt32 current = 0;
  int count = 0;
  // Compares positions only: with three pages it holds on pages 0 and 1 and fails on 2. An empty
  // document gives 0 < -1, which is false.
  return ActivePageState(current, count) && current < count - 1;
}

ASBool IsPrevMarkedPageEnabled(void*) {
  ASInt32 current = 0;
  int count = 0;
  // Page 0 has nothing before it; without an active page view ActivePageState has already answered
  // false.
  return ActivePageState(current, count) && current > 0;
}
