#include <shell/DrawAreasTool.h>

#include <common/HostAlerts.h>
#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/HostViews.h>
#include <common/StringTable.h>
#include <dialogs/DlgSelectExemptionCode.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <platform/Unicode.h>
#include <shell/HostCallback.h>
#include <shell/PlugInMenus.h>
#include <shell/Preferences.h>

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kDidInitialize = "AVAppDidInitialize";
constexpr std::uint32_t kIdsDrawAreas = 3231;
constexpr std::uint32_t kIdsDrawAreasMenu = 3232;
constexpr int kDrawAreasBitmap = 3035;
constexpr ASInt32 kCursorEmpty = 3009;
constexpr ASInt32 kCursorOverMark = 3045;
// The button is enabled on documents whose permissions let them be modified.
constexpr std::uintptr_t kModifyPermission = 0x8;
// Below this size in both directions a press is a click; a click box is this wide and high.
constexpr ASFixed kClickLimit = Int16ToFixed(5);
constexpr ASFixed kClickBoxWidth = Int16ToFixed(100);
constexpr ASFixed kClickBoxHeight = Int16ToFixed(32);

struct ToolGlobals {
  AVToolRec record{};
  bool registered = false;
  AVExecuteProc selectCallback = nullptr;
  AVComputeEnabledProc enabledCallback = nullptr;
  AVComputeMarkedProc activeCallback = nullptr;
  AVNotificationProc notificationCallback = nullptr;
  // Kept from init: unload makes no host atoms (a program whose host quits at its exit may
  // have lost the host's atom table by then).
  ASAtom notification = ASAtomNull;
  AVCursor emptyCursor = nullptr;
  AVCursor markCursor = nullptr;
  AVToolButton button = nullptr;
  // The exemption-code palette while the tool is active.
  std::unique_ptr<CDlgSelectExemptionCode> palette;
};

ToolGlobals& Tool() {
  static ToolGlobals globals;
  return globals;
}

ASAtom ToolType() { return ASAtomFromString(kDrawAreasToolType); }

// ---- the tool's procedures ----

// Shows the palette, made anew when there is none or its window went.
void ShowCodePalette() {
  ToolGlobals& tool = Tool();
  if (tool.palette == nullptr || tool.palette->GetSafeHwnd() == nullptr) {
    tool.palette = std::make_unique<CDlgSelectExemptionCode>(nullptr);
    if (!tool.palette->Create()) {
      tool.palette.reset();
      return;
    }
  }
  // The page keeps the keyboard: the palette takes it only when clicked.
  ShowWindow(tool.palette->GetSafeHwnd(), SW_SHOWNOACTIVATE);
}

// The palette's window goes (it stores its position and group) and the palette with it.
void DestroyCodePalette() {
  ToolGlobals& tool = Tool();
  if (tool.palette == nullptr) return;
  // Taken out first: the palette's own Close button may be what brought us here.
  std::unique_ptr<CDlgSelectExemptionCode> palette = std::move(tool.palette);
  if (palette->GetSafeHwnd() != nullptr) {
    ShowWindow(palette->GetSafeHwnd(), SW_HIDE);
    palette->DestroyWindow();
  }
}

void DrawAreasToolActivate(AVTool, ASBool) { ShowCodePalette(); }

void DrawAreasToolDeactivate(AVTool) {
  DestroyCodePalette();
  RedrawAllDocuments();
}

ASAtom GetDrawAreasToolType(AVTool) { return ToolType(); }

ASBool DrawAreasToolIsEnabled(void* clientData) {
  if (AVAppIsBlocked()) return false;
  AVDoc active = AVAppGetActiveDoc();
  if (active == nullptr) return false;
  const auto mask = static_cast<PDPerms>(reinterpret_cast<std::uintptr_t>(clientData));
  if (mask == 0) return true;
  return (PDDocGetPermissions(AVDocGetPDDoc(active)) & mask) != 0;
}

ASBool IsDrawAreasToolActive(void*) {
  AVTool active = AVAppGetActiveTool();
  return active != nullptr && AVToolGetType(active) == ToolType();
}

void ActivateDrawAreasTool(void*) { SelectDrawAreasTool(); }

ASFixedRect Normalized(const ASFixedRect& r) {
  return {std::min(r.left, r.right), std::max(r.top, r.bottom), std::max(r.left, r.right),
          std::min(r.top, r.bottom)};
}

ASFixedRect PointRect(AVPageView pageView, AVDevCoord x, AVDevCoord y) {
  ASFixedPoint point{};
  AVPageViewDevicePointToPage(pageView, x, y, &point);
  return {point.h, point.v, point.h, point.v};
}

// Any valid annotation of the page other than a redacting mark whose rectangle holds the
// point (edges included): the host handles presses on those itself. Presses on marks are the
// tool's (they take the code).
bool IsAnnotAt(PDPage page, const ASFixedRect& point) {
  const ASInt32 count = PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i) {
    PDAnnot annot = PDPageGetAnnot(page, i);
    if (!PDAnnotIsValid(annot) || IsRedactingMarkupAnnot(annot)) continue;
    ASFixedRect rect{};
    PDAnnotGetRect(annot, &rect);
    if (FixedRectsIntersect(Normalized(rect), point)) return true;
  }
  return false;
}

// True when the press belongs to the host: an annotation under the point, Shift not held.
bool LeftToHost(AVPageView pageView, AVDevCoord x, AVDevCoord y, ASUns32 modifiers) {
  if ((modifiers & kAVModifierShift) != 0) return false;
  return IsAnnotAt(AVPageViewGetPage(pageView), PointRect(pageView, x, y));
}

ASBool DrawAreasToolAdjustCursor(AVTool, AVPageView pageView, AVDevCoord x, AVDevCoord y) {
  if (LeftToHost(pageView, x, y, AVSysGetModifiers())) return false;
  PDAnnot mark{};
  const bool overMark =
      FindRedactingMarkAt(AVPageViewGetPage(pageView), PointRect(pageView, x, y), mark);
  AVSysSetCursor(overMark ? Tool().markCursor : Tool().emptyCursor);
  return true;
}

ASBool DrawAreasToolClick(AVTool, AVPageView pageView, AVDevCoord x, AVDevCoord y,
                          ASUns32 modifiers, ASInt32) {
  if (LeftToHost(pageView, x, y, modifiers)) return false;
  return CreateOrModifyArea(pageView, x, y);
}

void RegisterDrawAreasToolRecord(void*) {
  ToolGlobals& tool = Tool();
  if (tool.registered) return;
  tool.record = AVToolRec{};
  tool.record.size = sizeof(AVToolRec);
  tool.record.Activate = HostCallback(&DrawAreasToolActivate);
  tool.record.Deactivate = HostCallback(&DrawAreasToolDeactivate);
  tool.record.GetType = HostCallback(&GetDrawAreasToolType);
  tool.record.ComputeEnabled = tool.enabledCallback;
  tool.record.computeEnabledData = nullptr;
  tool.record.DoClick = HostCallback(&DrawAreasToolClick);
  tool.record.AdjustCursor = HostCallback(&DrawAreasToolAdjustCursor);
  AVAppRegisterTool(&tool.record);
  tool.registered = true;
}

void AddDrawAreasButtonAndMenuItem() {
  ToolGlobals& tool = Tool();
  AVIcon icon = LoadButtonBitmap(kDrawAreasBitmap);
  AVToolBar toolBar = AVAppGetToolBar();
  ASInt16 major = 0;
  ASInt16 minor = 0;
  AVAppGetVersion(&major, &minor);
  const CString help = LoadStringResource(kIdsDrawAreas);
  if (toolBar != nullptr) {
    AVToolButton before =
        AVToolBarGetButtonByName(toolBar, ASAtomFromString("KRVN:QuillshadeHighlight"));
    AVToolButton button =
        AVToolButtonNew(ASAtomFromString(kDrawAreasButtonName), icon, true, false);
    AVToolButtonSetExecuteProc(button, tool.selectCallback, nullptr);
    AVToolButtonSetComputeEnabledProc(button, tool.enabledCallback,
                                      reinterpret_cast<void*>(kModifyPermission));
    AVToolButtonSetComputeMarkedProc(button, tool.activeCallback, nullptr);
    AVToolButtonSetHelpText(button, help.c_str());
    if (major >= 10) {
      CHostText label(qs::platform::Utf8ToUtf16(help));
      SetToolButtonText(button, label.Handle(), 0);
    }
    AVToolBarAddButton(toolBar, button, before != nullptr, before);
    tool.button = button;
  }
  AVMenu menu = AVMenubarAcquireMenuByName(AVAppGetMenubar(), kRootMenuName);
  if (menu == nullptr) return;
  const CString title = LoadStringResource(kIdsDrawAreasMenu);
  AVMenuItem item = AVMenuItemNew(title.c_str(), kDrawAreasMenuItemName, nullptr, false, 0, 0, icon,
                                  gExtensionID);
  AVMenuItemSetExecuteProc(item, tool.selectCallback, nullptr);
  AVMenuItemSetComputeEnabledProc(item, tool.enabledCallback, nullptr);
  AVMenuItemSetComputeMarkedProc(item, tool.activeCallback, nullptr);
  AVMenuAddMenuItem(menu, item, 1);
  AVMenuItemRelease(item);
  AVMenuRelease(menu);
}

}  // namespace

void RegisterDrawAreasTool() {
  ToolGlobals& tool = Tool();
  tool.notificationCallback = HostCallback(&RegisterDrawAreasToolRecord);
  tool.notification = ASAtomFromString(kDidInitialize);
  AVAppRegisterNotification(tool.notification, nullptr, tool.notificationCallback, nullptr);
  tool.selectCallback = HostCallback(&ActivateDrawAreasTool);
  tool.enabledCallback = HostCallback(&DrawAreasToolIsEnabled);
  tool.activeCallback = HostCallback(&IsDrawAreasToolActive);
  // The plug-in carries no cursor resources: the host's cursors of the same numbers stand in.
  tool.emptyCursor = AVSysGetStandardCursor(kCursorEmpty);
  tool.markCursor = AVSysGetStandardCursor(kCursorOverMark);
  if (ASGetConfiguration(ASAtomFromString("CanEdit")) != nullptr) AddDrawAreasButtonAndMenuItem();
}

void ReleaseDrawAreasTool() {
  ToolGlobals& tool = Tool();
  if (tool.notificationCallback != nullptr)
    AVAppUnregisterNotification(tool.notification, nullptr, tool.notificationCallback, nullptr);
  if (tool.button != nullptr) {
    try {
      AVToolButtonDestroy(tool.button);
    } catch (const HostError& error) {
      // The host let the button go already.
      RethrowIfFatal(error);
    }
  }
  DestroyCodePalette();
  // The host forgets the tool record at quit; a later init registers it afresh.
  tool = ToolGlobals{};
}

void SelectDrawAreasTool() {
  ToolGlobals& tool = Tool();
  if (AVAppIsBlocked() || !tool.registered) return;
  if (AVAppGetActiveTool() == &tool.record) return;
  AVAppSetActiveTool(&tool.record, true);
  RedrawAllDocuments();
}

bool FindRedactingMarkAt(PDPage page, const ASFixedRect& rect, PDAnnot& found) {
  const ASInt32 count = PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i) {
    PDAnnot annot = PDPageGetAnnot(page, i);
    if (!PDAnnotIsValid(annot) || !IsRedactingMarkupAnnot(annot)) continue;
    ASFixedRect markRect{};
    PDAnnotGetRect(annot, &markRect);
    if (FixedRectsIntersect(Normalized(markRect), Normalized(rect))) {
      found = annot;
      return true;
    }
  }
  return false;
}

bool AddCodeToExistingMark(PDPage page, const ASFixedRect& rect, const CStringW& code) {
  PDAnnot mark{};
  if (!FindRedactingMarkAt(page, rect, mark)) return false;
  const CosObj dict = PDAnnotGetCosObj(mark);
  const ASAtom contentsKey = ASAtomFromString("Contents");
  // The contents are PDF text (marks are written in UTF-16 when they need it): the old text is
  // read as such and the new one written as such, so the code never lands in front of a
  // byte-order mark.
  CStringW contents = code;
  const CosObj old = CosDictGet(dict, contentsKey);
  if (CosObjGetType(old) == CosString) {
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(old, &length);
    if (length > 0) contents += u"," + PDTextToWide(bytes, static_cast<ASInt32>(length));
  }
  ASInt32 length = 0;
  char* text = MakePdfTextCopyW(contents, length);
  const CosDoc cosDoc = PDDocGetCosDoc(PDPageGetDoc(page));
  try {
    CosDictPut(dict, contentsKey, CosNewString(cosDoc, false, text, length));
  } catch (...) {
    ASfree(text);
    throw;
  }
  ASfree(text);
  return true;
}

CDlgSelectExemptionCode* GetCodePalette() { return Tool().palette.get(); }

bool CreateOrModifyArea(AVPageView pageView, AVDevCoord x, AVDevCoord y) {
  // The palette's code and every-page switch; without a palette "?" on this page only.
  CStringW code = u"?";
  bool everyPage = false;
  if (const CDlgSelectExemptionCode* palette = GetCodePalette()) {
    code = qs::platform::Utf8ToUtf16(palette->GetSelectedCode("?"));
    everyPage = palette->IsAddToEveryPage();
  }
  try {
    PDPage page = AVPageViewGetPage(pageView);
    AVDevRect dragged{};
    AVPageViewDragRect(pageView, x, y, &dragged);
    ASFixedRect rect{};
    AVPageViewDeviceRectToPage(pageView, &dragged, &rect);
    rect = Normalized(rect);
    bool changedMark = false;
    if (rect.right - rect.left < kClickLimit && rect.top - rect.bottom < kClickLimit) {
      changedMark = AddCodeToExistingMark(page, rect, code);
      if (changedMark) {
        AVPageViewInvalidateRect(pageView, nullptr);
        AVPageViewDrawNow(pageView);
      } else {
        rect.right += kClickBoxWidth;
        rect.bottom -= kClickBoxHeight;
      }
    }
    if (!changedMark)
      CurrentSettings().AddMarkupToPages(PDPageGetDoc(page), PDPageGetNumber(page), GetSquareAtom(),
                                         code, rect, everyPage);
  } catch (const HostError& error) {
    // Out of memory and cancel are not the user's to read about: they go on.
    RethrowIfFatal(error);
    char text[512] = {};
    ASGetErrorString(error.Code(), text, sizeof text);
    AVAlertNote(text);
  }
  return true;
}
