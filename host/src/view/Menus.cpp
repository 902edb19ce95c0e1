// The host's menu bar, menus and menu items (AcroView). The menu bar holds the host's own
// menus ("File", "Edit", "View", "Extensions", "Help" with the plug-in help and about menus
// "UsingExtensions" and "AboutExtensions"), made at first use; plug-ins add theirs. Menus
// and items are counted references (host/ViewTypes.h); a lookup by name walks the menu bar
// depth first, in menu order, and answers the first of that name.
#include <cstring>
#include <functional>

#include <host/HostTestHooks.h>

#include "view/ViewModel.h"

namespace qs::host {
namespace view {
namespace {

// Keeps the menu tree and answers the menu calls on it. Ownership runs downward by counted
// references: the bar holds its menus, a menu its items, an item its submenu; the links upward
// (parent, parentItem) hold nothing and are cleared when the owner goes. Calls in impl check the
// handle against the registries first, then change the record, and changes to the shown tree are
// passed to the observers through Changed. State and execute procedures may change the tree while
// it is in use, so code that calls them works on copies, rechecks the registry or holds a
// reference.
struct MenubarState {
  // In display order; the bar holds one reference to each.
  std::vector<AVMenuRec*> menus;
  // True from the first build until ResetMenus, which clears it so that the next use makes the
  // host's menus again.
  bool built = false;
};

MenubarState& Menubar() {
  // Never destroyed: the host quits (and forgets the plug-ins' menus) after statics are gone.
  static auto* state = new MenubarState;
  return *state;
}

// The one menu bar handle: the host has one.
AVMenubar MenubarHandle() { return reinterpret_cast<AVMenubar>(&Menubar()); }

void CheckMenubar(AVMenubar menubar, const char* call) {
  if (menubar != MenubarHandle())
    Raise(kASErrBadParameter, std::string(call) + ": not the menu bar");
}

AVMenuRec& CheckedMenu(AVMenu menu, const char* call) { return Menus().Check(menu, call, "menu"); }
AVMenuItemRec& CheckedItem(AVMenuItem item, const char* call) {
  return MenuItems().Check(item, call, "menu item");
}

// A null or empty name gives ASAtomNull, which marks a menu or item as unnamed; MenuBarRows shows
// such a name as empty text.
ASAtom NameAtom(const char* name) {
  return name != nullptr && *name != '\0' ? impl::ASAtomFromString(name) : ASAtomNull;
}

// Answers the full length of the title even when the copy is cut, so a caller can ask for the
// length with a null buffer. With "&File" and a buffer of 4, the buffer gets "&Fi" and a NUL, and
// the answer is 5.
ASInt32 CopyTitle(const std::string& title, char* buffer, ASInt32 bufferSize) {
  if (buffer != nullptr && bufferSize > 0) {
    const std::size_t n = std::min(title.size(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, title.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<ASInt32>(title.size());
}

void ReleaseItem(AVMenuItemRec* item);

// Drops one reference; the last one takes the menu down. The registry entry goes first, then each
// item loses its link to the menu before the menu's reference to it is dropped, so an item someone
// else still holds lives on without a parent and can be added to another menu.
void ReleaseMenu(AVMenuRec* menu) {
  if (--menu->references > 0) return;
  Menus().Remove(menu);
  for (AVMenuItemRec* item : menu->items) {
    item->parent = nullptr;
    ReleaseItem(item);
  }
  delete menu;
}

// The counterpart of ReleaseMenu: an item's last reference also drops the one it holds on its
// submenu. Together the two take down a whole branch, except for what is still held elsewhere.
void ReleaseItem(AVMenuItemRec* item) {
  if (--item->references > 0) return;
  MenuItems().Remove(item);
  if (item->submenu != nullptr) {
    item->submenu->parentItem = nullptr;
    ReleaseMenu(item->submenu);
  }
  delete item;
}

// The new menu carries one reference, which belongs to the caller; it is in no menu bar or item
// yet.
AVMenuRec* MakeMenu(const char* title, const char* name, ExtensionID owner) {
  auto* menu = new AVMenuRec;
  menu->title = title != nullptr ? title : "";
  menu->name = NameAtom(name);
  menu->owner = owner;
  Menus().Add(menu);
  return menu;
}

AVMenuItemRec* MakeItem(const char* title, const char* name, AVMenuRec* submenu) {
  auto* item = new AVMenuItemRec;
  item->title = title != nullptr ? title : "";
  item->name = NameAtom(name);
  // The item takes a reference of its own, so the caller still has to release the one it had.
  if (submenu != nullptr) {
    ++submenu->references;
    submenu->parentItem = item;
    item->submenu = submenu;
  }
  MenuItems().Add(item);
  return item;
}

// Joins the item to the menu at the position (the menu takes one reference).
void Insert(AVMenuRec& menu, AVMenuItemRec& item, AVMenuIndex position) {
  // A negative position, or one at or past the end, appends. In a menu of three items, position 1
  // puts the item before the second, while 3 and -1 both put it last.
  const auto at = position < 0 || static_cast<std::size_t>(position) >= menu.items.size()
                      ? menu.items.end()
                      : menu.items.begin() + position;
  menu.items.insert(at, &item);
  item.parent = &menu;
  ++item.references;
}

void BuildHostMenus() {
  MenubarState& bar = Menubar();
  if (bar.built) return;
  // Set before the work, so a call that comes back here during the build returns at once and makes
  // no second set of menus.
  bar.built = true;
  InstallViewHooks();
  for (const char* name : {"File", "Edit", "View", "Extensions", "Help"}) {
    AVMenuRec* menu = MakeMenu((std::string("&") + name).c_str(), name, nullptr);
    menu->onMenubar = true;
    // The bar keeps the reference MakeMenu gave, so none is added here; RemoveHostMenu drops it.
    bar.menus.push_back(menu);
  }
  // Relies on "Help" being the last name in the list above.
  AVMenuRec& help = *bar.menus.back();
  const struct {
    const char* name;
    const char* title;
  } helpMenus[] = {{"UsingExtensions", "Plug-in Help"}, {"AboutExtensions", "About Plug-ins"}};
  for (const auto& entry : helpMenus) {
    // The item and its submenu share one name. Lookups do not confuse them, since the menu lookup
    // passes Walk only a menu test and the item lookup only an item test.
    AVMenuRec* submenu = MakeMenu(entry.title, entry.name, nullptr);
    AVMenuItemRec* item = MakeItem(entry.title, entry.name, submenu);
    ReleaseMenu(submenu);  // the item holds it
    Insert(help, *item, kAVMenuAppend);
    ReleaseItem(item);  // the menu holds it
  }
}

// Depth first over the menu bar: every menu and item until `visit` answers true.
bool Walk(const std::function<bool(AVMenuRec&)>& onMenu,
          const std::function<bool(AVMenuItemRec&)>& onItem) {
  // A lookup may be the first use of the menus, so they are made here if need be. An empty
  // callback skips its kind. The live lists are walked, so a callback must not add or remove menus
  // or items.
  BuildHostMenus();
  std::function<bool(AVMenuRec&)> walkMenu = [&](AVMenuRec& menu) {
    if (onMenu && onMenu(menu)) return true;
    for (AVMenuItemRec* item : menu.items) {
      if (onItem && onItem(*item)) return true;
      if (item->submenu != nullptr && walkMenu(*item->submenu)) return true;
    }
    return false;
  };
  for (AVMenuRec* menu : Menubar().menus) {
    if (walkMenu(*menu)) return true;
  }
  return false;
}

// Null stands for the menu bar as a whole. Setters pass the item's parent, so a change to an item
// that is in no menu is reported with null as well.
void Changed(AVMenuRec* menu) {
  Notify([&](ViewObserver& observer) { observer.MenusChanged(menu); });
}

}  // namespace

// Deletes the records directly instead of releasing them, since counts held elsewhere would keep
// some alive. The loops run over copies because Remove changes the registry being read. The bar's
// state object stays, so its handle keeps its value.
void ResetMenus() {
  MenubarState& bar = Menubar();
  // Every menu and item goes, whoever still holds a reference.
  for (AVMenuItemRec* item :
       std::vector<AVMenuItemRec*>(MenuItems().All().begin(), MenuItems().All().end())) {
    MenuItems().Remove(item);
    delete item;
  }
  for (AVMenuRec* menu : std::vector<AVMenuRec*>(Menus().All().begin(), Menus().All().end())) {
    Menus().Remove(menu);
    delete menu;
  }
  bar.menus.clear();
  bar.built = false;
  Changed(nullptr);
}

}  // namespace view

using namespace view;

// Looks only at the menus directly on the bar, whoever added them. A menu that is still held
// elsewhere survives, and with onMenubar cleared it can be added again.
bool RemoveHostMenu(const std::string& name) {
  BuildHostMenus();
  std::vector<AVMenuRec*>& menus = Menubar().menus;
  const ASAtom atom = NameAtom(name.c_str());
  const auto at = std::find_if(menus.begin(), menus.end(),
                               [&](const AVMenuRec* menu) { return menu->name == atom; });
  if (at == menus.end()) return false;
  AVMenuRec* menu = *at;
  menus.erase(at);
  menu->onMenubar = false;
  ReleaseMenu(menu);
  Changed(nullptr);
  return true;
}

MenuRunResult RunMenuItemByName(const std::string& name) {
  AVMenuItem item = impl::AVMenubarAcquireMenuItemByName(impl::AVAppGetMenubar(), name.c_str());
  if (item == nullptr) return MenuRunResult::kNoSuchItem;
  // Drops the acquired reference on every way out, also when the procedure raises. The registry is
  // asked first because the procedure may have reset the menus, which deletes the item whatever
  // its count.
  struct Release {
    AVMenuItem item;
    ~Release() {
      if (MenuItems().Contains(item)) ReleaseItem(item);
    }
  } release{item};
  if (!impl::AVMenuItemIsEnabled(item)) return MenuRunResult::kDisabled;
  impl::AVMenuItemExecute(item);
  return MenuRunResult::kRan;
}

// Flattens the tree into rows: a bar menu's items have depth 1, those of a submenu 2, and so on. A
// submenu gets no row of its own; its items follow the row of the item that opens it. A hidden
// item is left out with everything below it.
std::vector<MenuRowView> MenuBarRows(bool withStates) {
  BuildHostMenus();
  std::vector<MenuRowView> rows;
  std::function<void(const AVMenuRec&, int)> addItems = [&](const AVMenuRec& menu, int depth) {
    // The list may change under a procedure: walk a copy, skipping what went meanwhile.
    for (AVMenuItemRec* item : std::vector<AVMenuItemRec*>(menu.items)) {
      if (!MenuItems().Contains(item) || !impl::AVMenuItemIsVisible(item)) continue;
      MenuRowView row;
      row.depth = depth;
      row.title = item->title;
      row.name = item->name != ASAtomNull ? impl::ASAtomGetString(item->name) : "";
      row.item = item;
      row.submenu = item->submenu != nullptr;
      row.shortcut = item->shortcut;
      row.shortcutModifiers = item->shortcutModifiers;
      // Only with states are the enable and mark procedures called; the visibility procedure is
      // called either way. Without states, marked tells only whether the item can be marked: 0 if
      // it has a mark procedure, -1 if not.
      if (withStates) {
        row.enabled = impl::AVMenuItemIsEnabled(item) != 0;
        if (item->marked != nullptr) row.marked = impl::AVMenuItemIsMarked(item) ? 1 : 0;
      } else {
        row.marked = item->marked != nullptr ? 0 : -1;
      }
      rows.push_back(row);
      if (item->submenu != nullptr && Menus().Contains(item->submenu))
        addItems(*item->submenu, depth + 1);
    }
  };
  for (AVMenuRec* menu : std::vector<AVMenuRec*>(Menubar().menus)) {
    MenuRowView row;
    row.title = menu->title;
    row.name = menu->name != ASAtomNull ? impl::ASAtomGetString(menu->name) : "";
    rows.push_back(row);
    addItems(*menu, 1);
  }
  return rows;
}

// The registry is asked before the item is used, so a row that outlived its item gives
// kNoSuchItem.
MenuRunResult RunMenuItem(AVMenuItem item) {
  if (item == nullptr || !MenuItems().Contains(item)) return MenuRunResult::kNoSuchItem;
  if (!impl::AVMenuItemIsEnabled(item)) return MenuRunResult::kDisabled;
  impl::AVMenuItemExecute(item);
  return MenuRunResult::kRan;
}

namespace impl {

// The menus are made before the handle is given out, as calls such as AVMenubarGetNumMenus read
// the list without building it.
AVMenubar AVAppGetMenubar() {
  BuildHostMenus();
  return MenubarHandle();
}

AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
  CheckMenubar(menubar, "AVMenubarAcquireMenuByName");
  // A name with no atom cannot belong to a menu, and testing first keeps a failed lookup from
  // creating an atom.
  if (name == nullptr || !ASAtomExistsForString(name)) return nullptr;
  const ASAtom atom = ASAtomFromString(name);
  AVMenuRec* found = nullptr;
  // The assignment inside the test is never null; it records the match and ends the walk.
  Walk([&](AVMenuRec& menu) { return menu.name == atom && (found = &menu) != nullptr; }, nullptr);
  if (found != nullptr) ++found->references;
  return found;
}

AVMenuItem AVMenubarAcquireMenuItemByName(AVMenubar menubar, const char* name) {
  CheckMenubar(menubar, "AVMenubarAcquireMenuItemByName");
  if (name == nullptr || !ASAtomExistsForString(name)) return nullptr;
  const ASAtom atom = ASAtomFromString(name);
  AVMenuItemRec* found = nullptr;
  Walk(nullptr,
       [&](AVMenuItemRec& item) { return item.name == atom && (found = &item) != nullptr; });
  if (found != nullptr) ++found->references;
  return found;
}

ASInt32 AVMenubarGetNumMenus(AVMenubar menubar) {
  CheckMenubar(menubar, "AVMenubarGetNumMenus");
  return static_cast<ASInt32>(Menubar().menus.size());
}

AVMenu AVMenubarAcquireMenuByIndex(AVMenubar menubar, AVMenuIndex index) {
  CheckMenubar(menubar, "AVMenubarAcquireMenuByIndex");
  const std::vector<AVMenuRec*>& menus = Menubar().menus;
  if (index < 0 || static_cast<std::size_t>(index) >= menus.size()) return nullptr;
  ++menus[static_cast<std::size_t>(index)]->references;
  return menus[static_cast<std::size_t>(index)];
}

// A menu has one place at most, on the bar or under one item. The bar takes its own reference, so
// the caller still releases the one from AVMenuNew.
void AVMenubarAddMenu(AVMenubar menubar, AVMenu menu, AVMenuIndex position) {
  CheckMenubar(menubar, "AVMenubarAddMenu");
  AVMenuRec& rec = CheckedMenu(menu, "AVMenubarAddMenu");
  if (rec.onMenubar || rec.parentItem != nullptr)
    Raise(kASErrBadParameter, "AVMenubarAddMenu: the menu is already shown elsewhere");
  std::vector<AVMenuRec*>& menus = Menubar().menus;
  const auto at = position < 0 || static_cast<std::size_t>(position) >= menus.size()
                      ? menus.end()
                      : menus.begin() + position;
  menus.insert(at, &rec);
  rec.onMenubar = true;
  ++rec.references;
  Changed(nullptr);
}

AVMenu AVMenuNew(const char* title, const char* name, ExtensionID owner) {
  if (title == nullptr) Raise(kASErrBadParameter, "AVMenuNew: no title");
  return MakeMenu(title, name, owner);
}

AVMenu AVMenuAcquire(AVMenu menu) {
  ++CheckedMenu(menu, "AVMenuAcquire").references;
  return menu;
}

void AVMenuRelease(AVMenu menu) {
  if (menu == nullptr) return;
  ReleaseMenu(&CheckedMenu(menu, "AVMenuRelease"));
}

ASAtom AVMenuGetName(AVMenu menu) { return CheckedMenu(menu, "AVMenuGetName").name; }

ASInt32 AVMenuGetTitle(AVMenu menu, char* buffer, ASInt32 bufferSize) {
  return CopyTitle(CheckedMenu(menu, "AVMenuGetTitle").title, buffer, bufferSize);
}

// Adds no reference, unlike the Acquire calls, so the caller must not release the answer.
AVMenuItem AVMenuGetParentMenuItem(AVMenu menu) {
  return CheckedMenu(menu, "AVMenuGetParentMenuItem").parentItem;
}

ASInt32 AVMenuGetNumMenuItems(AVMenu menu) {
  return static_cast<ASInt32>(CheckedMenu(menu, "AVMenuGetNumMenuItems").items.size());
}

AVMenuItem AVMenuAcquireMenuItemByIndex(AVMenu menu, AVMenuIndex index) {
  AVMenuRec& rec = CheckedMenu(menu, "AVMenuAcquireMenuItemByIndex");
  if (index < 0 || static_cast<std::size_t>(index) >= rec.items.size()) return nullptr;
  AVMenuItemRec* item = rec.items[static_cast<std::size_t>(index)];
  ++item->references;
  return item;
}

// Looks only at the menu's own items; one inside a submenu gives -1.
AVMenuIndex AVMenuGetMenuItemIndex(AVMenu menu, AVMenuItem item) {
  AVMenuRec& rec = CheckedMenu(menu, "AVMenuGetMenuItemIndex");
  CheckedItem(item, "AVMenuGetMenuItemIndex");
  const auto at = std::find(rec.items.begin(), rec.items.end(), item);
  return at == rec.items.end() ? -1 : static_cast<AVMenuIndex>(at - rec.items.begin());
}

void AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, AVMenuIndex position) {
  AVMenuRec& rec = CheckedMenu(menu, "AVMenuAddMenuItem");
  AVMenuItemRec& itemRec = CheckedItem(item, "AVMenuAddMenuItem");
  // To move an item, take it out with AVMenuItemRemove first, holding a reference of your own,
  // since removal drops the menu's.
  if (itemRec.parent != nullptr)
    Raise(kASErrBadParameter, "AVMenuAddMenuItem: the item is already in a menu");
  // An item may not hold, through its submenus, the menu it is added to.
  for (AVMenuRec* up = &rec; up != nullptr;
       up = up->parentItem != nullptr ? up->parentItem->parent : nullptr) {
    // Climbs from the menu through its parent items. If M sits under an item of S, adding an item
    // with submenu S to M compares M, then S, and raises. A loop let in here would make Walk
    // recurse without end and keep the counts from reaching zero.
    if (itemRec.submenu == up)
      Raise(kASErrBadParameter, "AVMenuAddMenuItem: the item's submenu holds the menu");
  }
  Insert(rec, itemRec, position);
  Changed(&rec);
}

AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool longMenusOnly,
                         char shortcut, ASUns32 shortcutModifiers, AVIcon icon, ExtensionID owner) {
  if (title == nullptr) Raise(kASErrBadParameter, "AVMenuItemNew: no title");
  AVMenuRec* sub = nullptr;
  if (submenu != nullptr) {
    sub = &CheckedMenu(submenu, "AVMenuItemNew");
    // parentItem has room for one item only, so a submenu cannot be shared.
    if (sub->parentItem != nullptr || sub->onMenubar)
      Raise(kASErrBadParameter, "AVMenuItemNew: the submenu is already shown elsewhere");
  }
  AVMenuItemRec* item = MakeItem(title, name, sub);
  item->longMenusOnly = longMenusOnly != 0;
  item->shortcut = shortcut;
  item->shortcutModifiers = shortcutModifiers;
  item->icon = icon;
  item->owner = owner;
  return item;
}

AVMenuItem AVMenuItemAcquire(AVMenuItem item) {
  ++CheckedItem(item, "AVMenuItemAcquire").references;
  return item;
}

void AVMenuItemRelease(AVMenuItem item) {
  if (item == nullptr) return;
  ReleaseItem(&CheckedItem(item, "AVMenuItemRelease"));
}

void AVMenuItemRemove(AVMenuItem item) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemRemove");
  AVMenuRec* parent = rec.parent;
  if (parent == nullptr) return;
  // Depends on an item with a parent being in that parent's list; Insert and the release code keep
  // the two in step.
  parent->items.erase(std::find(parent->items.begin(), parent->items.end(), &rec));
  rec.parent = nullptr;
  // May delete the item, so rec is not touched after this; the parent was read beforehand for the
  // notice.
  ReleaseItem(&rec);
  Changed(parent);
}

ASAtom AVMenuItemGetName(AVMenuItem item) { return CheckedItem(item, "AVMenuItemGetName").name; }

ASInt32 AVMenuItemGetTitle(AVMenuItem item, char* buffer, ASInt32 bufferSize) {
  return CopyTitle(CheckedItem(item, "AVMenuItemGetTitle").title, buffer, bufferSize);
}

// The title "-" turns the item into a separator, which is never enabled.
void AVMenuItemSetTitle(AVMenuItem item, const char* title) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemSetTitle");
  if (title == nullptr) Raise(kASErrBadParameter, "AVMenuItemSetTitle: no title");
  rec.title = title;
  Changed(rec.parent);
}

char AVMenuItemGetShortcut(AVMenuItem item, ASUns32* modifiers) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemGetShortcut");
  if (modifiers != nullptr) *modifiers = rec.shortcutModifiers;
  return rec.shortcut;
}

AVIcon AVMenuItemGetIcon(AVMenuItem item) { return CheckedItem(item, "AVMenuItemGetIcon").icon; }

AVMenu AVMenuItemGetParentMenu(AVMenuItem item) {
  return CheckedItem(item, "AVMenuItemGetParentMenu").parent;
}

AVMenu AVMenuItemAcquireSubmenu(AVMenuItem item) {
  AVMenuRec* submenu = CheckedItem(item, "AVMenuItemAcquireSubmenu").submenu;
  if (submenu != nullptr) ++submenu->references;
  return submenu;
}

// clientData is stored as a bare pointer and handed back at each run, so it must stay valid as
// long as the procedure is set. Observers are told because, without an enable procedure, setting
// or clearing this one can change whether the item is enabled.
void AVMenuItemSetExecuteProc(AVMenuItem item, AVExecuteProc proc, void* clientData) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemSetExecuteProc");
  rec.execute = proc;
  rec.executeData = clientData;
  Changed(rec.parent);
}

// The answer is not kept: the procedure is asked again at each AVMenuItemIsEnabled, including the
// one inside AVMenuItemExecute.
void AVMenuItemSetComputeEnabledProc(AVMenuItem item, AVComputeEnabledProc proc, void* clientData) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemSetComputeEnabledProc");
  rec.enabled = proc;
  rec.enabledData = clientData;
  Changed(rec.parent);
}

void AVMenuItemSetComputeMarkedProc(AVMenuItem item, AVComputeMarkedProc proc, void* clientData) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemSetComputeMarkedProc");
  rec.marked = proc;
  rec.markedData = clientData;
  Changed(rec.parent);
}

void AVMenuItemSetComputeVisibleProc(AVMenuItem item, AVComputeVisibleProc proc, void* clientData) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemSetComputeVisibleProc");
  rec.visible = proc;
  rec.visibleData = clientData;
  Changed(rec.parent);
}

// Without an enable procedure an item is enabled when it does something: it has an execute
// procedure or a submenu. A separator never is.
ASBool AVMenuItemIsEnabled(AVMenuItem item) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemIsEnabled");
  // Tested first, so a separator's enable procedure is not even called.
  if (rec.title == "-") return false;
  if (rec.enabled != nullptr) return rec.enabled(rec.enabledData) != 0;
  return rec.execute != nullptr || rec.submenu != nullptr;
}

ASBool AVMenuItemIsMarked(AVMenuItem item) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemIsMarked");
  return rec.marked != nullptr && rec.marked(rec.markedData) != 0;
}

// Without a procedure an item is visible, whereas AVMenuItemIsMarked takes a missing procedure as
// unmarked.
ASBool AVMenuItemIsVisible(AVMenuItem item) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemIsVisible");
  return rec.visible == nullptr || rec.visible(rec.visibleData) != 0;
}

// Runs the item's execute procedure when the item is enabled; a disabled item does nothing.
void AVMenuItemExecute(AVMenuItem item) {
  AVMenuItemRec& rec = CheckedItem(item, "AVMenuItemExecute");
  // An item with only a submenu counts as enabled but has nothing to run, hence the separate test
  // for the procedure.
  if (rec.execute == nullptr || !AVMenuItemIsEnabled(item)) return;
  // Held while it runs: the procedure may remove and release the item.
  ++rec.references;
  // Releases the hold also when the procedure raises. An item held only by its menu goes from 1 to
  // 2 here; if the procedure removes it, the count is back at 1 and this release deletes it. After
  // a ResetMenus inside the procedure the item is already gone, which the registry test catches.
  struct Hold {
    AVMenuItemRec* rec;
    ~Hold() {
      if (MenuItems().Contains(rec)) ReleaseItem(rec);
    }
  } hold{&rec};
  rec.execute(rec.executeData);
}

}  // namespace impl
}  // namespace qs::host
