// The host's toolbars and tool buttons (AcroView). The host has one toolbar of its own, the
// application toolbar "Tools" with the button "Hand" that selects the default tool; plug-ins
// make toolbars of their own and flyouts (toolbars that open from a button). A toolbar lives
// as long as the host; a button belongs to its toolbar once added (host/ViewTypes.h).
#include <cstring>

#include <platform/ImageResources.h>
#include <platform/Unicode.h>

#include "view/ViewModel.h"

namespace qs::host {
namespace view {
namespace {

// Flyouts are never in `named`; they are reached through the button that opens them. `built` goes
// back to false in ResetToolBars, so the next call that needs the host's toolbar makes it anew.
struct ToolBarState {
  std::vector<AVToolBarRec*> named;  // the application toolbar first, then in making order
  bool built = false;
};

ToolBarState& Bars() {
  static auto* state = new ToolBarState;  // never destroyed, as the menu bar
  return *state;
}

AVToolBarRec& CheckedBar(AVToolBar bar, const char* call) {
  return ToolBars().Check(bar, call, "toolbar");
}
// The functions below that take a button handle from a plug-in pass it through here before they
// read the record, as those taking a toolbar handle do with CheckedBar.
AVToolButtonRec& CheckedButton(AVToolButton button, const char* call) {
  return ToolButtons().Check(button, call, "tool button");
}

// `bar` may be null: a reset concerns no single toolbar, and a button that is on no toolbar yet
// has none to report. Observers must accept that.
void BarChanged(AVToolBarRec* bar) {
  Notify([&](ViewObserver& observer) { observer.ToolBarChanged(bar); });
}

// Declared ahead because the two destroy functions call each other: a button takes its flyout with
// it, and a flyout takes its buttons.
void DestroyBar(AVToolBarRec* bar);

// Does not touch the `buttons` list of the toolbar that holds the button; the caller takes it off
// that list first, or is destroying the whole toolbar.
void DestroyButton(AVToolButtonRec* button) {
  ToolButtons().Remove(button);
  if (button->flyout != nullptr) DestroyBar(button->flyout);
  delete button;
}

// Reached only for flyouts, so `named` needs no update. The button that opened the flyout still
// points to it afterwards: the caller must delete that button or overwrite its `flyout` at once.
void DestroyBar(AVToolBarRec* bar) {
  ToolBars().Remove(bar);
  for (AVToolButtonRec* button : bar->buttons) DestroyButton(button);
  delete bar;
}

// Persistent, so the default tool stays active after a press. If it is active already, only its
// persistence changes.
void SelectDefaultTool(void*) { impl::AVAppSetActiveTool(impl::AVAppGetDefaultTool(), true); }
ASBool DefaultToolIsActive(void*) {
  return impl::AVAppGetActiveTool() == impl::AVAppGetDefaultTool();
}

// Enters the toolbar in the table of live handles but not in `named`; callers do that for toolbars
// that are to be found by name. A null name or title becomes an empty string, which is what a
// flyout has.
AVToolBarRec* MakeBar(const char* name, const char* title, bool flyout) {
  auto* bar = new AVToolBarRec;
  bar->name = name != nullptr ? name : "";
  bar->title = title != nullptr ? title : "";
  bar->isFlyout = flyout;
  ToolBars().Add(bar);
  return bar;
}

// Runs at the start of the calls that list, find or make toolbars and buttons, so the host's
// toolbar exists before a plug-in's and stays first in `named`. Later calls return at once until a
// reset.
void BuildHostToolBar() {
  ToolBarState& state = Bars();
  if (state.built) return;
  state.built = true;
  // Ties ResetToolBars to the unloading of the plug-ins, whose procedures the buttons may hold.
  InstallViewHooks();
  AVToolBarRec* bar = MakeBar("Tools", "Tools", false);
  state.named.push_back(bar);
  auto* hand = new AVToolButtonRec;
  hand->name = impl::ASAtomFromString("Hand");
  hand->helpText = "Hand Tool";
  hand->icon = reinterpret_cast<AVIcon>(qs::platform::ImageHandle("hand"));
  hand->execute = &SelectDefaultTool;
  hand->marked = &DefaultToolIsActive;
  // The link is set on both sides by hand, as AVToolBarAddButton would do it, but without
  // BarChanged: a mere query such as ToolBarRows can be what builds the toolbar.
  hand->toolBar = bar;
  ToolButtons().Add(hand);
  bar->buttons.push_back(hand);
}

// Returns the full length without the terminator, whatever was copied, so a caller can ask with a
// null buffer and then allocate one byte more. "Hand Tool" into a buffer of 5 copies 4 bytes,
// "Hand", adds the terminator and returns 9.
ASInt32 CopyText(const std::string& text, char* buffer, ASInt32 bufferSize) {
  if (buffer != nullptr && bufferSize > 0) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<ASInt32>(text.size());
}

}  // namespace

void ResetToolBars() {
  ToolBarState& state = Bars();
  // Goes over a copy, since Remove changes the table being read. Buttons are deleted directly and
  // not through DestroyButton, which would also delete flyouts and inner buttons that these loops
  // still have to visit. Buttons never added to a toolbar go too.
  for (AVToolButtonRec* button :
       std::vector<AVToolButtonRec*>(ToolButtons().All().begin(), ToolButtons().All().end())) {
    ToolButtons().Remove(button);
    delete button;
  }
  for (AVToolBarRec* bar :
       std::vector<AVToolBarRec*>(ToolBars().All().begin(), ToolBars().All().end())) {
    ToolBars().Remove(bar);
    delete bar;
  }
  state.named.clear();
  state.built = false;
  // Comes last, so that an observer that reads the toolbars in answer finds the cleared state and
  // has the host's toolbar built again.
  BarChanged(nullptr);
}

}  // namespace view

using namespace view;

// Flattens the toolbars into rows: a button at depth 0, followed by the buttons of its flyout at
// depth 1. A flyout inside a flyout is flagged on its row but not opened. Inner rows carry the
// name of the outer toolbar, as flyouts have none.
std::vector<ToolRowView> ToolBarRows() {
  BuildHostToolBar();
  std::vector<ToolRowView> rows;
  const auto add = [&](const AVToolButtonRec& button, int depth, const std::string& bar) {
    ToolRowView row;
    row.depth = depth;
    row.toolBar = bar;
    row.name = button.name != ASAtomNull ? impl::ASAtomGetString(button.name) : "";
    row.helpText = button.helpText;
    row.labelText = button.labelText;
    row.iconFile = qs::platform::ImageFileOf(button.icon);
    row.button = const_cast<AVToolButtonRec*>(&button);
    row.separator = button.separator;
    row.flyout = button.flyout != nullptr;
    // The enabled and marked states are asked for now, which may run plug-in procedures; the row
    // keeps the answers and does not follow later changes.
    row.enabled = impl::AVToolButtonIsEnabled(row.button) != 0;
    row.marked = impl::AVToolButtonIsMarked(row.button) != 0;
    rows.push_back(row);
  };
  // The lists are copied because those procedures may add or destroy buttons while the rows are
  // made; the Contains tests pass over entries that are no longer live.
  for (AVToolBarRec* bar : std::vector<AVToolBarRec*>(Bars().named)) {
    if (!ToolBars().Contains(bar)) continue;
    for (AVToolButtonRec* button : std::vector<AVToolButtonRec*>(bar->buttons)) {
      if (!ToolButtons().Contains(button)) continue;
      add(*button, 0, bar->name);
      if (button->flyout == nullptr || !ToolBars().Contains(button->flyout)) continue;
      for (AVToolButtonRec* inner : std::vector<AVToolButtonRec*>(button->flyout->buttons))
        if (ToolButtons().Contains(inner)) add(*inner, 1, bar->name);
    }
  }
  return rows;
}

std::vector<ToolBarView> NamedToolBars() {
  BuildHostToolBar();
  std::vector<ToolBarView> bars;
  for (AVToolBarRec* bar : Bars().named)
    if (ToolBars().Contains(bar)) bars.push_back(ToolBarView{bar, bar->name, bar->title});
  return bars;
}

// A handle that is no longer live gives false here instead of reaching CheckedButton. True means
// the button was enabled: one that has only a flyout counts too, though it has no procedure to
// run.
bool RunToolButton(AVToolButton button) {
  if (button == nullptr || !ToolButtons().Contains(button) || !impl::AVToolButtonIsEnabled(button))
    return false;
  impl::AVToolButtonExecute(button);
  return true;
}

namespace impl {

AVToolBar AVAppGetToolBar() {
  BuildHostToolBar();
  return Bars().named.front();
}

// Finds named toolbars only and compares the name exactly; an unknown name gives null, while a
// null name is an error.
AVToolBar AVAppGetToolBarByName(const char* name) {
  BuildHostToolBar();
  if (name == nullptr) Raise(kASErrBadParameter, "AVAppGetToolBarByName: no name");
  for (AVToolBarRec* bar : Bars().named) {
    if (bar->name == name) return bar;
  }
  return nullptr;
}

AVToolBar AVToolBarNew(const char* name, const char* title) {
  BuildHostToolBar();
  if (name == nullptr || *name == '\0') Raise(kASErrBadParameter, "AVToolBarNew: no name");
  // Keeps names unique, which lookup by name relies on. "Tools" is always taken, because the
  // host's toolbar was built above.
  if (AVAppGetToolBarByName(name) != nullptr)
    Raise(kASErrBadParameter, std::string("AVToolBarNew: a toolbar named ") + name + " exists");
  AVToolBarRec* bar = MakeBar(name, title, false);
  Bars().named.push_back(bar);
  BarChanged(bar);
  return bar;
}

// No observer is told: the flyout shows nowhere until AVToolButtonSetFlyout attaches it to a
// button.
AVToolBar AVToolBarNewFlyout() {
  BuildHostToolBar();
  return MakeBar(nullptr, nullptr, true);
}

void AVAppRegisterToolBarPosition(const char* toolBarName, ASBool external,
                                  const AVToolBarPosition* position) {
  if (toolBarName == nullptr || position == nullptr || position->size < sizeof(AVToolBarPosition))
    Raise(kASErrBadParameter, "AVAppRegisterToolBarPosition: no name or position record");
  AVToolBarRec* bar = AVAppGetToolBarByName(toolBarName);
  if (bar == nullptr)
    Raise(kASErrBadParameter,
          std::string("AVAppRegisterToolBarPosition: no toolbar named ") + toolBarName);
  bar->hasPosition = true;
  bar->positionExternal = external != 0;
  bar->position = *position;
  // The record was copied with the caller's string pointer in it. The text is kept in the
  // toolbar's own string and the pointer turned to that, so the caller's string need not outlive
  // the call. The string must be assigned before its c_str is taken.
  bar->floatingWindowName =
      position->floatingWindowName != nullptr ? position->floatingWindowName : "";
  bar->position.floatingWindowName = bar->floatingWindowName.c_str();
  BarChanged(bar);
}

ASInt32 AVToolBarGetNumButtons(AVToolBar toolBar) {
  return static_cast<ASInt32>(CheckedBar(toolBar, "AVToolBarGetNumButtons").buttons.size());
}

AVToolButton AVToolBarGetButtonByIndex(AVToolBar toolBar, ASInt32 index) {
  AVToolBarRec& bar = CheckedBar(toolBar, "AVToolBarGetButtonByIndex");
  // An index out of range is answered with null, not an error: with 3 buttons, 0 to 2 are valid.
  if (index < 0 || static_cast<std::size_t>(index) >= bar.buttons.size()) return nullptr;
  return bar.buttons[static_cast<std::size_t>(index)];
}

// The button of that name on the toolbar or on a flyout that opens from one of its buttons.
AVToolButton AVToolBarGetButtonByName(AVToolBar toolBar, ASAtom name) {
  AVToolBarRec& bar = CheckedBar(toolBar, "AVToolBarGetButtonByName");
  // The toolbar's own buttons are all tried before any flyout, so a button here wins over one of
  // the same name in the flyout of an earlier button.
  for (AVToolButtonRec* button : bar.buttons) {
    if (button->name == name) return button;
  }
  for (AVToolButtonRec* button : bar.buttons) {
    if (button->flyout == nullptr) continue;
    if (AVToolButton found = AVToolBarGetButtonByName(button->flyout, name)) return found;
  }
  return nullptr;
}

// Adds the button before or after `other`; without `other` a button added before goes
// first and one added after goes last.
void AVToolBarAddButton(AVToolBar toolBar, AVToolButton button, ASBool before, AVToolButton other) {
  AVToolBarRec& bar = CheckedBar(toolBar, "AVToolBarAddButton");
  AVToolButtonRec& rec = CheckedButton(button, "AVToolBarAddButton");
  // A button is on one toolbar at most, so destroying a toolbar deletes each of its buttons once.
  if (rec.toolBar != nullptr)
    Raise(kASErrBadParameter, "AVToolBarAddButton: the button is on a toolbar already");
  // Otherwise DestroyButton and DestroyBar would call each other in a circle.
  if (rec.flyout == &bar)
    Raise(kASErrBadParameter, "AVToolBarAddButton: a button cannot open its own toolbar");
  auto at = before ? bar.buttons.begin() : bar.buttons.end();
  if (other != nullptr) {
    at = std::find(bar.buttons.begin(), bar.buttons.end(), other);
    if (at == bar.buttons.end())
      Raise(kASErrBadParameter, "AVToolBarAddButton: the neighbour is not on the toolbar");
    // insert places the button in front of `at`, so "after" needs one step on. On a toolbar A, B
    // with B as the neighbour, before gives A, X, B and after gives A, B, X.
    if (!before) ++at;
  }
  bar.buttons.insert(at, &rec);
  rec.toolBar = &bar;
  BarChanged(&bar);
}

// The new button is on no toolbar, so there is no change to report yet. Separators need a name as
// well.
AVToolButton AVToolButtonNew(ASAtom name, AVIcon icon, ASBool longOnly, ASBool isSeparator) {
  BuildHostToolBar();
  if (name == ASAtomNull) Raise(kASErrBadParameter, "AVToolButtonNew: no name");
  auto* button = new AVToolButtonRec;
  button->name = name;
  button->icon = icon;
  button->longOnly = longOnly != 0;
  button->separator = isSeparator != 0;
  ToolButtons().Add(button);
  return button;
}

// Takes the button off its toolbar and destroys it with the flyout that opens from it.
void AVToolButtonDestroy(AVToolButton button) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonDestroy");
  // Kept aside because the record is gone by the time observers are told. The button must leave
  // the list before it is deleted, or the toolbar would hold a dangling pointer.
  AVToolBarRec* bar = rec.toolBar;
  if (bar != nullptr) bar->buttons.erase(std::find(bar->buttons.begin(), bar->buttons.end(), &rec));
  DestroyButton(&rec);
  if (bar != nullptr) BarChanged(bar);
}

ASAtom AVToolButtonGetName(AVToolButton button) {
  return CheckedButton(button, "AVToolButtonGetName").name;
}

AVIcon AVToolButtonGetIcon(AVToolButton button) {
  return CheckedButton(button, "AVToolButtonGetIcon").icon;
}

ASBool AVToolButtonIsSeparator(AVToolButton button) {
  return CheckedButton(button, "AVToolButtonIsSeparator").separator;
}

void AVToolButtonSetHelpText(AVToolButton button, const char* text) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonSetHelpText");
  rec.helpText = text != nullptr ? text : "";
  BarChanged(rec.toolBar);
}

ASInt32 AVToolButtonGetHelpText(AVToolButton button, char* buffer, ASInt32 bufferSize) {
  return CopyText(CheckedButton(button, "AVToolButtonGetHelpText").helpText, buffer, bufferSize);
}

void AVToolButtonSetLabelText(AVToolButton button, ASConstText text, ASInt32 priority) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonSetLabelText");
  // Kept as UTF-8, so the length AVToolButtonGetLabelText returns counts bytes, not characters. A
  // null text clears the label, but the priority is still stored.
  rec.labelText = text != nullptr ? qs::platform::Utf16ToUtf8(ASTextGetUnicode(text)) : "";
  rec.labelPriority = priority;
  BarChanged(rec.toolBar);
}

ASInt32 AVToolButtonGetLabelText(AVToolButton button, char* buffer, ASInt32 bufferSize,
                                 ASInt32* priority) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonGetLabelText");
  if (priority != nullptr) *priority = rec.labelPriority;
  return CopyText(rec.labelText, buffer, bufferSize);
}

// Attaches a flyout (AVToolBarNewFlyout) that opens from the button; the button owns it.
void AVToolButtonSetFlyout(AVToolButton button, AVToolBar flyout) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonSetFlyout");
  AVToolBarRec& bar = CheckedBar(flyout, "AVToolButtonSetFlyout");
  // A flyout belongs to one button, since DestroyButton destroys it along with the button.
  // Attaching it again to the button that has it is allowed.
  if (!bar.isFlyout || (bar.flyoutOf != nullptr && bar.flyoutOf != &rec))
    Raise(kASErrBadParameter, "AVToolButtonSetFlyout: not a free flyout");
  if (rec.toolBar == &bar)
    Raise(kASErrBadParameter, "AVToolButtonSetFlyout: a button cannot open its own toolbar");
  // The flyout being replaced is destroyed with its buttons, so handles to them are no longer live
  // afterwards.
  if (rec.flyout != nullptr && rec.flyout != &bar) DestroyBar(rec.flyout);
  rec.flyout = &bar;
  bar.flyoutOf = &rec;
  BarChanged(rec.toolBar);
}

AVToolBar AVToolButtonGetFlyout(AVToolButton button) {
  return CheckedButton(button, "AVToolButtonGetFlyout").flyout;
}

void AVToolButtonSetExecuteProc(AVToolButton button, AVExecuteProc proc, void* clientData) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonSetExecuteProc");
  // A null procedure is accepted; without an enable procedure the button then counts as enabled
  // only if it has a flyout.
  rec.execute = proc;
  rec.executeData = clientData;
  BarChanged(rec.toolBar);
}

void AVToolButtonSetComputeEnabledProc(AVToolButton button, AVComputeEnabledProc proc,
                                       void* clientData) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonSetComputeEnabledProc");
  rec.enabled = proc;
  rec.enabledData = clientData;
  BarChanged(rec.toolBar);
}

void AVToolButtonSetComputeMarkedProc(AVToolButton button, AVComputeMarkedProc proc,
                                      void* clientData) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonSetComputeMarkedProc");
  rec.marked = proc;
  rec.markedData = clientData;
  BarChanged(rec.toolBar);
}

// Without an enable procedure a button is enabled when it does something: it has an execute
// procedure or a flyout. A separator never is.
ASBool AVToolButtonIsEnabled(AVToolButton button) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonIsEnabled");
  if (rec.separator) return false;
  // The enable procedure has the last word: a button without an execute procedure or flyout is
  // enabled if it says so, and AVToolButtonExecute then does nothing.
  if (rec.enabled != nullptr) return rec.enabled(rec.enabledData) != 0;
  return rec.execute != nullptr || rec.flyout != nullptr;
}

ASBool AVToolButtonIsMarked(AVToolButton button) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonIsMarked");
  return rec.marked != nullptr && rec.marked(rec.markedData) != 0;
}

// Runs the execute procedure of an enabled button; a disabled one does nothing.
void AVToolButtonExecute(AVToolButton button) {
  AVToolButtonRec& rec = CheckedButton(button, "AVToolButtonExecute");
  if (rec.execute == nullptr || !AVToolButtonIsEnabled(button)) return;
  // Must stay the last step: the procedure may destroy its own button, after which `rec` is no
  // longer valid.
  rec.execute(rec.executeData);
}

}  // namespace impl
}  // namespace qs::host
