// Tree views: items in a hierarchy with text, images, state (selection, expansion, the
// check box as state image 1 or 2) and item data; selection and expansion with their
// notifications; a fixed row layout for hit testing.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

#include "../WindowInternal.h"
#include "ControlInternal.h"

namespace qs::platform::controls {

using qs::platform::detail::CopyWide;

namespace {

// Used both for the check box or state image and for the item's icon; LabelStart and HitTest must
// agree on it.
constexpr int kIconWidth = 16;
constexpr int kCharWidth = 7;  // a label's width, for hit testing, per character

// The links run both ways: a node's id stands in its parent's `children`, or in `roots` when
// `parent` is 0. Insert and DeleteNode update both sides.
struct Node {
  std::uintptr_t parent = 0;  // 0: the top level
  std::vector<std::uintptr_t> children;
  std::u16string text;
  UINT state = 0;
  int image = 0;
  int selectedImage = 0;
  int childrenFlag = -1;  // TVIF_CHILDREN as set; -1: from the children
  LPARAM data = 0;
};

// Items refer to each other by id, with 0 for none. Every id in `roots` or in a `children` list
// needs its entry in `nodes`, since looking up a missing id with [] would quietly create an empty
// node.
struct TreeState {
  std::map<std::uintptr_t, Node> nodes;
  std::vector<std::uintptr_t> roots;
  // Kept in step with the TVIS_SELECTED bit by Select; other code should not set that bit itself.
  std::uintptr_t selected = 0;
  std::uintptr_t top = 0;  // 0: the first item
  std::uintptr_t drop = 0;
  int indent = 19;
  int itemHeight = 16;
  LPARAM normalImages = 0;
  LPARAM stateImages = 0;
  HFONT font = nullptr;
};

// Item handles are never reused, in any tree.
std::atomic<std::uintptr_t> gNextItem{1};

// A handle is the id number in pointer form and not an address. It must never be dereferenced,
// only looked up in `nodes`.
HTREEITEM Handle(std::uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }
std::uintptr_t Id(HTREEITEM item) { return reinterpret_cast<std::uintptr_t>(item); }

// Null for a handle that is unknown or already deleted. The pointer holds while other items come
// and go, because std::map does not move its elements, but not once this item is erased.
Node* NodeOf(TreeState& tree, HTREEITEM item) {
  const auto found = tree.nodes.find(Id(item));
  return found == tree.nodes.end() ? nullptr : &found->second;
}

// Returns the live list, so changes through the reference change the tree. `parent` must be 0 or
// an existing id.
std::vector<std::uintptr_t>& SiblingsOf(TreeState& tree, std::uintptr_t parent) {
  return parent == 0 ? tree.roots : tree.nodes[parent].children;
}

// Counts the ancestors: 0 for a top-level item, 2 for a grandchild of one.
int Depth(TreeState& tree, std::uintptr_t id) {
  int depth = 0;
  for (std::uintptr_t at = tree.nodes[id].parent; at != 0; at = tree.nodes[at].parent) ++depth;
  return depth;
}

// Lists each item before its children and descends only into expanded ones. A collapsed item is
// listed itself, but nothing below it is.
void AddVisible(TreeState& tree, const std::vector<std::uintptr_t>& level,
                std::vector<std::uintptr_t>& out) {
  for (std::uintptr_t id : level) {
    out.push_back(id);
    const Node& node = tree.nodes[id];
    if ((node.state & TVIS_EXPANDED) != 0) AddVisible(tree, node.children, out);
  }
}

// Built anew on each call, in display order, so it always reflects the current expansion at the
// price of a walk over the visible items.
std::vector<std::uintptr_t> VisibleItems(TreeState& tree) {
  std::vector<std::uintptr_t> out;
  AddVisible(tree, tree.roots, out);
  return out;
}

// Id 0 gives a record with a null handle and zero fields, which is how Select reports that nothing
// was or will be selected. Any other id must exist.
TVITEMW Describe(TreeState& tree, std::uintptr_t id) {
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  item.hItem = Handle(id);
  if (id != 0) {
    const Node& node = tree.nodes[id];
    item.state = node.state;
    item.lParam = node.data;
  }
  return item;
}

LRESULT NotifyTree(HWND window, NMTREEVIEWW& notice, UINT code) {
  return NotifyParent(window, notice.hdr, code);
}

// Sets the item's state bits under `mask`, telling the parent before (a non-zero answer
// refuses) and after.
bool ChangeState(HWND window, TreeState& tree, std::uintptr_t id, UINT state, UINT mask) {
  Node* node = &tree.nodes[id];
  const UINT old = node->state;
  const UINT wanted = (old & ~mask) | (state & mask);
  // No notifications are sent when the masked bits already have the wanted values.
  if (wanted == old) return true;
  NMTVITEMCHANGE change{};
  change.uChanged = TVIF_STATE;
  change.hItem = Handle(id);
  change.uStateNew = wanted;
  change.uStateOld = old;
  change.lParam = node->data;
  if (NotifyParent(window, change.hdr, TVN_ITEMCHANGINGW) != 0) return false;
  // The parent's handler may have deleted the item or destroyed the window, so `tree` and `node`
  // may no longer be valid. The state is fetched again and the id looked up anew; the other
  // notifying functions here follow the same pattern.
  TreeState* now = StateOf<TreeState>(window);
  if (now == nullptr || now->nodes.count(id) == 0) return false;
  now->nodes[id].state = wanted;
  InvalidateRect(window, nullptr, false);
  // Set again because the handler of the first notification had access to the record and may have
  // written to it.
  change.uStateNew = wanted;
  NotifyParent(window, change.hdr, TVN_ITEMCHANGEDW);
  return true;
}

// A flag set by the application wins over the real list. With the flag at 1 and no children yet,
// the item can still be expanded, which lets the parent add the children during
// TVN_ITEMEXPANDINGW.
bool HasChildren(const Node& node) {
  return node.childrenFlag >= 0 ? node.childrenFlag != 0 : !node.children.empty();
}

// Expands or collapses; `user` (a click or key) always notifies, a message only the first
// time an item is expanded.
bool Expand(HWND window, TreeState& tree, std::uintptr_t id, UINT action, bool user);

// Declared early because the calls form a circle: Expand can delete children, DeleteNode can move
// the selection, and Select expands ancestors through EnsureVisible.
void DeleteNode(HWND window, std::uintptr_t id);

bool Expand(HWND window, TreeState& tree, std::uintptr_t id, UINT action, bool user) {
  if (tree.nodes.count(id) == 0) return false;
  Node& node = tree.nodes[id];
  const bool expanded = (node.state & TVIS_EXPANDED) != 0;
  // The low two bits hold the basic action; TVE_COLLAPSERESET is a higher bit and is tested on
  // `action` itself. A toggle is resolved here, so the parent is told either expand or collapse.
  UINT kind = action & 0x3;
  if (kind == TVE_TOGGLE) kind = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  if (kind == TVE_EXPAND && (expanded || !HasChildren(node))) return false;
  // Nothing collapses, hence false, but a reset still clears the expanded-once bit so that the
  // next expansion by message notifies the parent again.
  if (kind == TVE_COLLAPSE && !expanded) {
    if ((action & TVE_COLLAPSERESET) != 0) node.state &= ~TVIS_EXPANDEDONCE;
    return false;
  }
  if (kind != TVE_EXPAND && kind != TVE_COLLAPSE) return false;
  // Read before TVIS_EXPANDEDONCE changes below, so the same decision governs the notification
  // before and the one after.
  const bool notify = user || (node.state & TVIS_EXPANDEDONCE) == 0;
  NMTREEVIEWW notice{};
  notice.action = kind;
  notice.itemNew = Describe(tree, id);
  if (notify && NotifyTree(window, notice, TVN_ITEMEXPANDINGW) != 0) return false;
  TreeState* now = StateOf<TreeState>(window);
  if (now == nullptr || now->nodes.count(id) == 0) return false;
  Node& changed = now->nodes[id];
  if (kind == TVE_EXPAND) {
    changed.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    changed.state &= ~TVIS_EXPANDED;
    if ((action & TVE_COLLAPSERESET) != 0) {
      changed.state &= ~TVIS_EXPANDEDONCE;
      // A copy, because each DeleteNode call removes the child from the list being walked. Those
      // calls also notify the parent, so `changed` must not be used after the loop.
      const std::vector<std::uintptr_t> children = changed.children;
      for (std::uintptr_t child : children) DeleteNode(window, child);
    }
  }
  InvalidateRect(window, nullptr, true);
  if (notify) {
    // Deleting children may have run handlers that removed the item or the window. The action
    // itself has been carried out, so the result is still true.
    if ((now = StateOf<TreeState>(window)) == nullptr || now->nodes.count(id) == 0) return true;
    // Described afresh so that the parent sees the state after the change.
    notice.itemNew = Describe(*now, id);
    NotifyTree(window, notice, TVN_ITEMEXPANDEDW);
  }
  return true;
}

// Makes the item reachable by expanding its collapsed ancestors. The item itself is not expanded.
void EnsureVisible(HWND window, TreeState& tree, std::uintptr_t id) {
  std::vector<std::uintptr_t> ancestors;
  for (std::uintptr_t at = tree.nodes[id].parent; at != 0; at = tree.nodes[at].parent)
    ancestors.push_back(at);
  // Goes from the outermost ancestor inwards. Each Expand may notify the parent, so only ids are
  // kept across the calls, and the walk stops if the window or an ancestor is gone.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    TreeState* now = StateOf<TreeState>(window);
    if (now == nullptr || now->nodes.count(*it) == 0) return;
    if ((now->nodes[*it].state & TVIS_EXPANDED) == 0) Expand(window, *now, *it, TVE_EXPAND, false);
  }
}

// Moves the selection: TVN_SELCHANGING (a non-zero answer refuses), then TVN_SELCHANGED.
bool Select(HWND window, TreeState& tree, std::uintptr_t id, UINT action) {
  // Id 0 is allowed and clears the selection.
  if (id != 0 && tree.nodes.count(id) == 0) return false;
  // Selecting the current item again succeeds silently.
  if (id == tree.selected) return true;
  const std::uintptr_t old = tree.selected;
  NMTREEVIEWW notice{};
  notice.action = action;
  notice.itemOld = Describe(tree, old);
  notice.itemNew = Describe(tree, id);
  if (NotifyTree(window, notice, TVN_SELCHANGINGW) != 0) return false;
  TreeState* now = StateOf<TreeState>(window);
  if (now == nullptr || (id != 0 && now->nodes.count(id) == 0)) return false;
  // The old item may have been deleted by the handler. The count test also covers an `old` of 0,
  // which is never a key.
  if (now->nodes.count(old) != 0) now->nodes[old].state &= ~TVIS_SELECTED;
  // Stored before EnsureVisible, whose expansions can notify the parent, so a handler that asks
  // for the caret item then gets the new one.
  now->selected = id;
  if (id != 0) {
    now->nodes[id].state |= TVIS_SELECTED;
    EnsureVisible(window, *now, id);
  }
  InvalidateRect(window, nullptr, false);
  // EnsureVisible may have run handlers, so the state is fetched once more. If the window is gone,
  // the selection had already moved and the result stays true.
  if ((now = StateOf<TreeState>(window)) == nullptr) return true;
  // An item deleted in the meantime is reported as none, because Describe must not be given an id
  // that is no longer in the map.
  notice.itemOld = Describe(*now, now->nodes.count(old) != 0 ? old : 0);
  notice.itemNew = Describe(*now, now->nodes.count(id) != 0 ? id : 0);
  NotifyTree(window, notice, TVN_SELCHANGEDW);
  return true;
}

// Erases the whole branch from `nodes`, children first, without notifications. It does not touch
// the list that holds `id` itself, so DeleteNode takes it out of there beforehand.
void ForgetNode(TreeState& tree, std::uintptr_t id) {
  const std::vector<std::uintptr_t> children = tree.nodes[id].children;
  for (std::uintptr_t child : children) ForgetNode(tree, child);
  tree.nodes.erase(id);
}

// Tells the parent of the item and then of its children (TVN_DELETEITEM), then removes them.
void NotifyDeletion(HWND window, TreeState& tree, std::uintptr_t id) {
  // The deleted item is described in `itemOld`; `itemNew` stays zero.
  NMTREEVIEWW notice{};
  notice.itemOld = Describe(tree, id);
  NotifyTree(window, notice, TVN_DELETEITEMW);
  TreeState* now = StateOf<TreeState>(window);
  if (now == nullptr || now->nodes.count(id) == 0) return;
  // Taken after the notification, so children the handler has already deleted are not in it. The
  // copy is needed because later handlers may change the list as well.
  const std::vector<std::uintptr_t> children = now->nodes[id].children;
  for (std::uintptr_t child : children) {
    // A child that has gone is skipped, and its remaining siblings are still reported.
    if ((now = StateOf<TreeState>(window)) == nullptr || now->nodes.count(child) == 0) continue;
    NotifyDeletion(window, *now, child);
  }
}

// The order matters: the next selection is chosen while the siblings are still linked, the parent
// is told while every item can still be queried, then the branch is unlinked and erased, and only
// then does the selection move.
void DeleteNode(HWND window, std::uintptr_t id) {
  TreeState* tree = StateOf<TreeState>(window);
  if (tree == nullptr || tree->nodes.count(id) == 0) return;
  // Where the selection goes when it is deleted: the next sibling, else the parent, else the
  // previous sibling.
  std::uintptr_t moveTo = 0;
  bool selectionGoes = false;
  // Walks up from the selected item, so deleting any ancestor of the selection counts as well as
  // deleting the item itself.
  for (std::uintptr_t at = tree->selected; at != 0; at = tree->nodes[at].parent)
    if (at == id) selectionGoes = true;
  if (selectionGoes) {
    const Node& node = tree->nodes[id];
    const auto& siblings = SiblingsOf(*tree, node.parent);
    const auto at = std::find(siblings.begin(), siblings.end(), id);
    // With top-level items A, B and C, deleting B selects C and deleting C selects B. The last
    // child of a parent hands the selection to that parent, even if it has earlier siblings.
    if (at + 1 != siblings.end())
      moveTo = *(at + 1);
    else if (node.parent != 0)
      moveTo = node.parent;
    else if (at != siblings.begin())
      moveTo = *(at - 1);
  }
  NotifyDeletion(window, *tree, id);
  // A handler may have deleted this item already, in which case nothing is left to remove.
  if ((tree = StateOf<TreeState>(window)) == nullptr || tree->nodes.count(id) == 0) return;
  // Must come before ForgetNode, since the item's parent is read from the node that ForgetNode
  // erases.
  std::erase(SiblingsOf(*tree, tree->nodes[id].parent), id);
  ForgetNode(*tree, id);
  // A first visible item that went with the branch falls back to 0, the start of the tree. The
  // drop target is reset in the same way.
  if (tree->top != 0 && tree->nodes.count(tree->top) == 0) tree->top = 0;
  if (tree->drop != 0 && tree->nodes.count(tree->drop) == 0) tree->drop = 0;
  if (selectionGoes) {
    // Cleared before Select so that it does not describe the erased item as the old one. When
    // there is nowhere to go the selection simply stays empty; if the parent refuses the move, it
    // stays empty too.
    tree->selected = 0;
    if (moveTo != 0) Select(window, *tree, moveTo, TVC_UNKNOWN);
  }
  InvalidateRect(window, nullptr, true);
}

// Returns the new id, or 0 when the given parent does not exist, in which case the tree is
// unchanged. A null parent and TVI_ROOT both mean the top level.
std::uintptr_t Insert(HWND window, TreeState& tree, const TVINSERTSTRUCTW& insert) {
  std::uintptr_t parent = 0;
  if (insert.hParent != nullptr && insert.hParent != TVI_ROOT) {
    parent = Id(insert.hParent);
    if (tree.nodes.count(parent) == 0) return 0;
  }
  Node node;
  node.parent = parent;
  const TVITEMW& item = insert.item;
  // The value -1 is the marker for text supplied on demand and not an address, so it must not be
  // read; the item's text stays empty.
  if ((item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr &&
      item.pszText != reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))
    node.text = item.pszText;
  if ((item.mask & TVIF_IMAGE) != 0) node.image = item.iImage;
  if ((item.mask & TVIF_SELECTEDIMAGE) != 0) node.selectedImage = item.iSelectedImage;
  if ((item.mask & TVIF_PARAM) != 0) node.data = item.lParam;
  if ((item.mask & TVIF_CHILDREN) != 0) node.childrenFlag = item.cChildren;
  // The selected bit is dropped, because setting it here would bypass Select and leave `selected`
  // pointing to another item.
  if ((item.mask & TVIF_STATE) != 0) node.state = item.state & item.stateMask & ~TVIS_SELECTED;
  // An item of a tree with check boxes starts unchecked.
  if ((Style(window) & TVS_CHECKBOXES) != 0 && (node.state & TVIS_STATEIMAGEMASK) == 0)
    node.state |= INDEXTOSTATEIMAGEMASK(1);
  // The counter is atomic and shared by all trees, so trees on different threads also receive
  // distinct ids.
  const std::uintptr_t id = gNextItem++;
  auto& siblings = SiblingsOf(tree, parent);
  auto at = siblings.end();
  if (insert.hInsertAfter == TVI_FIRST) {
    at = siblings.begin();
  } else if (insert.hInsertAfter == TVI_SORT) {
    // Finds the first sibling that sorts after the new text, so an equal text goes behind the
    // existing ones. With Apple and Pear present, Fig lands before Pear. The result is ordered
    // only if the siblings already were.
    at = std::find_if(siblings.begin(), siblings.end(), [&](std::uintptr_t other) {
      return CompareFolded(node.text, tree.nodes[other].text) < 0;
    });
  } else if (insert.hInsertAfter != TVI_LAST && insert.hInsertAfter != nullptr) {
    // An unknown sibling leaves `at` at the end, so the item is appended.
    const auto after = std::find(siblings.begin(), siblings.end(), Id(insert.hInsertAfter));
    if (after != siblings.end()) at = after + 1;
  }
  // No notification goes out between this line and the next, so no handler can see the id listed
  // before its node exists.
  siblings.insert(at, id);
  tree.nodes[id] = std::move(node);
  InvalidateRect(window, nullptr, false);
  return id;
}

// Answers 0 when there is no such item. The relations in the first switch concern the whole tree
// and ignore `id`; the later ones need an existing item.
std::uintptr_t NextItem(TreeState& tree, std::uintptr_t id, UINT relation) {
  switch (relation) {
    case TVGN_ROOT:
      return tree.roots.empty() ? 0 : tree.roots.front();
    case TVGN_CARET:
      return tree.selected;
    case TVGN_DROPHILITE:
      return tree.drop;
    case TVGN_FIRSTVISIBLE:
      return tree.top != 0 ? tree.top : (tree.roots.empty() ? 0 : tree.roots.front());
    case TVGN_LASTVISIBLE: {
      const auto visible = VisibleItems(tree);
      return visible.empty() ? 0 : visible.back();
    }
    default:
      break;
  }
  // Id 0 stands for the invisible root here, whose first child is the first top-level item.
  if (relation == TVGN_CHILD && id == 0) return tree.roots.empty() ? 0 : tree.roots.front();
  if (tree.nodes.count(id) == 0) return 0;
  const Node& node = tree.nodes[id];
  switch (relation) {
    case TVGN_PARENT:
      return node.parent;
    case TVGN_CHILD:
      return node.children.empty() ? 0 : node.children.front();
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      const auto& siblings = SiblingsOf(tree, node.parent);
      const auto at = std::find(siblings.begin(), siblings.end(), id);
      // The item is always found in its own sibling list, so stepping one place on from it is
      // valid.
      if (relation == TVGN_NEXT) return at + 1 == siblings.end() ? 0 : *(at + 1);
      return at == siblings.begin() ? 0 : *(at - 1);
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const auto visible = VisibleItems(tree);
      const auto at = std::find(visible.begin(), visible.end(), id);
      // An item under a collapsed ancestor has no row and therefore no visible neighbours.
      if (at == visible.end()) return 0;
      if (relation == TVGN_NEXTVISIBLE) return at + 1 == visible.end() ? 0 : *(at + 1);
      return at == visible.begin() ? 0 : *(at - 1);
    }
    default:
      return 0;
  }
}

// The row layout: one row per visible item from the first visible one; a level's indent,
// the expand button in the last indent, then the check box, the icon and the label.
int LabelStart(HWND window, TreeState& tree, std::uintptr_t id, bool includeIcons) {
  const DWORD style = Style(window);
  // At depth 2 with lines at the root and an indent of 19, the result is (2 + 1) * 19 = 57. A
  // check box and an icon add 16 each, which puts the label at 89.
  int x = (Depth(tree, id) + ((style & TVS_LINESATROOT) != 0 ? 1 : 0)) * tree.indent;
  if (includeIcons) {
    if ((style & TVS_CHECKBOXES) != 0 || tree.stateImages != 0) x += kIconWidth;
    if (tree.normalImages != 0) x += kIconWidth;
  }
  return x;
}

// Counted from the first visible item, so an item scrolled off above it gets a negative row. An
// item hidden by a collapsed ancestor gives -1; callers treat any negative row as not shown.
int RowOf(TreeState& tree, std::uintptr_t id) {
  const auto visible = VisibleItems(tree);
  const auto top = std::find(visible.begin(), visible.end(), NextItem(tree, 0, TVGN_FIRSTVISIBLE));
  const auto at = std::find(visible.begin(), visible.end(), id);
  if (at == visible.end() || top == visible.end()) return -1;
  return static_cast<int>(at - top);
}

std::uintptr_t HitTest(HWND window, TreeState& tree, POINT point, UINT& flags) {
  flags = TVHT_NOWHERE;
  // Needed before the division, which rounds towards zero: y = -5 would give row 0 and hit the
  // first item.
  if (point.y < 0) return 0;
  const auto visible = VisibleItems(tree);
  const auto top = std::find(visible.begin(), visible.end(), NextItem(tree, 0, TVGN_FIRSTVISIBLE));
  // With 16-pixel rows, y = 35 falls in row 2. The height cannot be 0, because TVM_SETITEMHEIGHT
  // replaces such values.
  const auto row = static_cast<std::size_t>(point.y / tree.itemHeight);
  if (top == visible.end() || row >= static_cast<std::size_t>(visible.end() - top)) {
    flags = TVHT_BELOW;
    return 0;
  }
  const std::uintptr_t id = *(top + static_cast<std::ptrdiff_t>(row));
  const DWORD style = Style(window);
  const int indentEnd = LabelStart(window, tree, id, false);
  int x = indentEnd;
  if (point.x < indentEnd) {
    // Only the last indent holds the button. With an indent of 19 and `indentEnd` at 38, x from 19
    // to 37 is the button and anything to the left is plain indent.
    const bool button =
        (style & TVS_HASBUTTONS) != 0 && indentEnd > 0 && point.x >= indentEnd - tree.indent;
    flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    return id;
  }
  // The parts are tested from left to right with the same conditions and widths as in LabelStart;
  // a change to one must be made in the other.
  if ((style & TVS_CHECKBOXES) != 0 || tree.stateImages != 0) {
    if (point.x < x + kIconWidth) {
      flags = TVHT_ONITEMSTATEICON;
      return id;
    }
    x += kIconWidth;
  }
  if (tree.normalImages != 0) {
    if (point.x < x + kIconWidth) {
      flags = TVHT_ONITEMICON;
      return id;
    }
    x += kIconWidth;
  }
  // A label of 10 characters is 10 * 7 + 4 = 74 pixels wide, the same formula as in
  // TVM_GETITEMRECT. A point beyond it still returns the item, and only the flag tells the
  // difference.
  flags = point.x < x + static_cast<int>(tree.nodes[id].text.size()) * kCharWidth + 4
              ? TVHT_ONITEMLABEL
              : TVHT_ONITEMRIGHT;
  return id;
}

// For notifications that carry nothing beyond the common header; the parent's answer is returned.
LRESULT SimpleNotify(HWND window, UINT code) {
  NMHDR header{};
  return NotifyParent(window, header, code);
}

// A click on an item's check box (or Space): the state image steps 1 → 2 → 1.
bool ToggleCheck(HWND window, TreeState& tree, std::uintptr_t id) {
  if ((Style(window) & TVS_CHECKBOXES) == 0 || tree.nodes.count(id) == 0) return false;
  // The state image number sits in bits 12 to 15, so 0x2000 >> 12 is 2, checked. An item without a
  // state image also becomes checked.
  const UINT image = (tree.nodes[id].state & TVIS_STATEIMAGEMASK) >> 12;
  // Going through ChangeState lets the parent refuse the new check state and be told of it
  // afterwards.
  return ChangeState(window, tree, id, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2),
                     TVIS_STATEIMAGEMASK);
}

// The parent hears NM_CLICK first and can stop the toggle with a non-zero answer. The handler may
// also delete the item, which ToggleCheck looks up again.
bool UserCheck(HWND window, std::uintptr_t id) {
  TreeState* tree = StateOf<TreeState>(window);
  if (tree == nullptr || tree->nodes.count(id) == 0) return false;
  if (SimpleNotify(window, NM_CLICK) != 0) return false;
  if ((tree = StateOf<TreeState>(window)) == nullptr) return false;
  return ToggleCheck(window, *tree, id);
}

// Follows the same steps as UserCheck but moves the selection; Select checks the id again after
// the click notification.
bool UserLabel(HWND window, std::uintptr_t id) {
  TreeState* tree = StateOf<TreeState>(window);
  if (tree == nullptr || tree->nodes.count(id) == 0) return false;
  if (SimpleNotify(window, NM_CLICK) != 0) return false;
  if ((tree = StateOf<TreeState>(window)) == nullptr) return false;
  return Select(window, *tree, id, TVC_BYMOUSE);
}

}  // namespace

LRESULT TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TreeState* tree = TrackState<TreeState>(window, message);
  if (tree == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case TVM_INSERTITEMW: {
      const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
      return insert != nullptr ? reinterpret_cast<LRESULT>(Handle(Insert(window, *tree, *insert)))
                               : 0;
    }
    case TVM_DELETEITEM: {
      const auto item = reinterpret_cast<HTREEITEM>(lParam);
      if (item == nullptr || item == TVI_ROOT) {
        // A copy, since each DeleteNode shortens `roots`. If a handler destroys the window midway,
        // the remaining calls find no state and return.
        const std::vector<std::uintptr_t> roots = tree->roots;
        for (std::uintptr_t id : roots) DeleteNode(window, id);
        return true;
      }
      if (tree->nodes.count(Id(item)) == 0) return false;
      DeleteNode(window, Id(item));
      return true;
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(Handle(
          NextItem(*tree, Id(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam))));
    case TVM_GETITEMW: {
      auto* item = reinterpret_cast<TVITEMW*>(lParam);
      if (item == nullptr) return false;
      const Node* node = NodeOf(*tree, item->hItem);
      if (node == nullptr) return false;
      if ((item->mask & TVIF_TEXT) != 0) CopyWide(node->text, item->pszText, item->cchTextMax);
      if ((item->mask & TVIF_IMAGE) != 0) item->iImage = node->image;
      if ((item->mask & TVIF_SELECTEDIMAGE) != 0) item->iSelectedImage = node->selectedImage;
      if ((item->mask & TVIF_PARAM) != 0) item->lParam = node->data;
      if ((item->mask & TVIF_STATE) != 0) item->state = node->state & item->stateMask;
      // Gives the effective answer, 0 or 1, and not the stored flag, which may be -1.
      if ((item->mask & TVIF_CHILDREN) != 0) item->cChildren = HasChildren(*node) ? 1 : 0;
      return true;
    }
    case TVM_SETITEMW: {
      const auto* item = reinterpret_cast<const TVITEMW*>(lParam);
      if (item == nullptr) return false;
      Node* node = NodeOf(*tree, item->hItem);
      if (node == nullptr) return false;
      // A null pointer or the -1 marker leaves the present text in place.
      if ((item->mask & TVIF_TEXT) != 0 && item->pszText != nullptr &&
          item->pszText != reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))
        node->text = item->pszText;
      if ((item->mask & TVIF_IMAGE) != 0) node->image = item->iImage;
      if ((item->mask & TVIF_SELECTEDIMAGE) != 0) node->selectedImage = item->iSelectedImage;
      if ((item->mask & TVIF_PARAM) != 0) node->data = item->lParam;
      if ((item->mask & TVIF_CHILDREN) != 0) node->childrenFlag = item->cChildren;
      InvalidateRect(window, nullptr, false);
      // State comes last because ChangeState notifies the parent, whose handler may delete the
      // item and leave `node` dangling. The other fields are stored by then, even if the parent
      // refuses the state.
      if ((item->mask & TVIF_STATE) != 0)
        return ChangeState(window, *tree, Id(item->hItem), item->state, item->stateMask);
      return true;
    }
    case TVM_GETITEMSTATE: {
      const Node* node = NodeOf(*tree, reinterpret_cast<HTREEITEM>(wParam));
      return node != nullptr ? static_cast<LRESULT>(node->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_SELECTITEM: {
      const std::uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lParam));
      // Checked once for all three actions below. Id 0 passes and clears the selection, the top
      // item or the drop target.
      if (id != 0 && tree->nodes.count(id) == 0) return false;
      if (wParam == TVGN_CARET) return Select(window, *tree, id, TVC_UNKNOWN);
      if (wParam == TVGN_FIRSTVISIBLE) {
        tree->top = id;
        InvalidateRect(window, nullptr, false);
        return true;
      }
      if (wParam == TVGN_DROPHILITE) {
        // The highlight bit is taken from the previous target before the new one gets it, so this
        // message leaves one highlighted item at most. The count test covers a `drop` of 0.
        if (tree->nodes.count(tree->drop) != 0) tree->nodes[tree->drop].state &= ~TVIS_DROPHILITED;
        tree->drop = id;
        if (id != 0) tree->nodes[id].state |= TVIS_DROPHILITED;
        InvalidateRect(window, nullptr, false);
        return true;
      }
      return false;
    }
    case TVM_EXPAND:
      return Expand(window, *tree, Id(reinterpret_cast<HTREEITEM>(lParam)),
                    static_cast<UINT>(wParam), false);
    case TVM_ENSUREVISIBLE: {
      const std::uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lParam));
      if (tree->nodes.count(id) == 0) return false;
      EnsureVisible(window, *tree, id);
      return true;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(tree->nodes.size());
    case TVM_GETINDENT:
      return tree->indent;
    case TVM_SETINDENT:
      // A negative width is stored as 0, which keeps LabelStart from going below zero.
      tree->indent = std::max(static_cast<int>(wParam), 0);
      return 0;
    case TVM_GETITEMHEIGHT:
      return tree->itemHeight;
    case TVM_SETITEMHEIGHT: {
      const int old = tree->itemHeight;
      // Zero or a negative height restores the default of 16, so the divisions in HitTest and
      // TVM_GETVISIBLECOUNT never divide by zero.
      tree->itemHeight = static_cast<int>(wParam) > 0 ? static_cast<int>(wParam) : 16;
      return old;
    }
    case TVM_SETIMAGELIST: {
      // Any kind other than TVSIL_STATE uses the normal slot. The layout asks only whether a slot
      // is non-zero, to reserve room for the image.
      LPARAM& slot = wParam == TVSIL_STATE ? tree->stateImages : tree->normalImages;
      const LPARAM old = slot;
      slot = lParam;
      return old;
    }
    case TVM_GETIMAGELIST:
      return wParam == TVSIL_STATE ? tree->stateImages : tree->normalImages;
    case TVM_GETVISIBLECOUNT: {
      RECT client{};
      GetClientRect(window, &client);
      // Counts full rows: a client height of 100 with 16-pixel rows gives 6.
      return client.bottom / tree->itemHeight;
    }
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return false;
      HTREEITEM item = nullptr;
      // On input the first bytes of the rectangle hold the item's handle. It is copied out with
      // memcpy because a RECT need not be aligned for a pointer, and it must be read before the
      // result overwrites it.
      std::memcpy(&item, rect, sizeof item);
      if (tree->nodes.count(Id(item)) == 0) return false;
      const int row = RowOf(*tree, Id(item));
      if (row < 0) return false;
      RECT client{};
      GetClientRect(window, &client);
      // A non-zero wParam asks for the label alone; otherwise the rectangle spans the full client
      // width.
      const int left = wParam != 0 ? LabelStart(window, *tree, Id(item), true) : 0;
      const int right =
          wParam != 0 ? left + static_cast<int>(tree->nodes[Id(item)].text.size()) * kCharWidth + 4
                      : client.right;
      *rect = RECT{left, row * tree->itemHeight, right, (row + 1) * tree->itemHeight};
      return true;
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (info == nullptr) return 0;
      info->hItem = Handle(HitTest(window, *tree, info->pt, info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case qs::platform::controls::QSM_USERCHECK:
      return UserCheck(window, Id(reinterpret_cast<HTREEITEM>(lParam)));
    case qs::platform::controls::QSM_USERLABEL:
      return UserLabel(window, Id(reinterpret_cast<HTREEITEM>(lParam)));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Taking the focus can send NM_SETFOCUS to the parent, whose handler may destroy the window,
      // so the state is fetched again before the hit test.
      SetFocus(window);
      if ((tree = StateOf<TreeState>(window)) == nullptr) return 0;
      UINT flags = 0;
      const std::uintptr_t id =
          HitTest(window, *tree, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, flags);
      if (id == 0) return 0;
      // The parent hears of a double click on any part of an item's row, but only the label and
      // the icon toggle the expansion.
      if (message == WM_LBUTTONDBLCLK) {
        if (SimpleNotify(window, NM_DBLCLK) == 0 &&
            (tree = StateOf<TreeState>(window)) != nullptr &&
            (flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) != 0)
          Expand(window, *tree, id, TVE_TOGGLE, true);
        return 0;
      }
      if ((flags & TVHT_ONITEMSTATEICON) != 0) return UserCheck(window, id);
      // Passing true for `user` makes the expansion notify the parent each time, not just the
      // first.
      if ((flags & TVHT_ONITEMBUTTON) != 0) {
        if (SimpleNotify(window, NM_CLICK) == 0 && (tree = StateOf<TreeState>(window)) != nullptr)
          Expand(window, *tree, id, TVE_TOGGLE, true);
        return 0;
      }
      if ((flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) != 0) return UserLabel(window, id);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTVKEYDOWN key{};
      key.wVKey = static_cast<WORD>(wParam);
      NotifyParent(window, key.hdr, TVN_KEYDOWN);
      // The selection is read after TVN_KEYDOWN, since the handler may have changed it. The
      // parent's answer is ignored, so it cannot hold back the key.
      if ((tree = StateOf<TreeState>(window)) == nullptr || tree->selected == 0) return 0;
      const std::uintptr_t at = tree->selected;
      switch (wParam) {
        case VK_SPACE:
          ToggleCheck(window, *tree, at);
          break;
        case VK_UP:
        case VK_DOWN: {
          const std::uintptr_t next =
              NextItem(*tree, at, wParam == VK_UP ? TVGN_PREVIOUSVISIBLE : TVGN_NEXTVISIBLE);
          // At either end there is no neighbour and the selection stays where it is; it does not
          // wrap round.
          if (next != 0) Select(window, *tree, next, TVC_BYKEYBOARD);
          break;
        }
        case VK_LEFT:
          // On an item that is already collapsed this does nothing, and the selection does not
          // move to the parent.
          Expand(window, *tree, at, TVE_COLLAPSE, true);
          break;
        case VK_RIGHT:
          Expand(window, *tree, at, TVE_EXPAND, true);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_STYLECHANGED:
      // Check boxes turned on show every item unchecked that had none.
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
        // Acts only when the style goes from off to on. Items that already have a state image keep
        // it, checked or not.
        if ((change->styleNew & TVS_CHECKBOXES) != 0 && (change->styleOld & TVS_CHECKBOXES) == 0)
          for (auto& [id, node] : tree->nodes)
            if ((node.state & TVIS_STATEIMAGEMASK) == 0) node.state |= INDEXTOSTATEIMAGEMASK(1);
      }
      return 0;
    // Deletes the items one root at a time while the state still exists, so the parent gets
    // TVN_DELETEITEMW for them and can release what it attached as item data. The selection may
    // move between the remaining roots on the way, with its usual notifications.
    case WM_DESTROY: {
      const std::vector<std::uintptr_t> roots = tree->roots;
      for (std::uintptr_t id : roots) DeleteNode(window, id);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would take the arrow keys for itself and WM_KEYDOWN above would not
      // see them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      SimpleNotify(window, NM_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      SimpleNotify(window, NM_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      // Stored for WM_GETFONT only; hit testing keeps using the fixed character width.
      tree->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(tree->font);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
