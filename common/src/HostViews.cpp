/*
 * Drives the host's user interface: runs menu items by name, reads their titles, redraws documents
 * and shows a page or an area of it. Menu items fetched by name are held in an ItemRelease for as
 * long as they are used. Title paths come from GetMenuItemPath and GetMenuPath, which climb from
 * an item through its menus to the top. GetShownPageIndex starts from a document and searches the
 * host's open views for the one that shows it.
 */
#include <common/HostViews.h>

#include <strings.h>

#include <common/HostErrors.h>
#include <common/Progress.h>
#include <common/RegularExpression.h>

namespace {

constexpr ASInt32 kTitleBytes = 256;

// The menu bar's item of that name; the caller releases it.
AVMenuItem AcquireItem(const char* name) {
  if (name == nullptr) return nullptr;
  return AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), name);
}

struct ItemRelease {
  AVMenuItem item;
  ~ItemRelease() {
    if (item == nullptr) return;
    // An exception leaving a destructor would end the program, so a failing release is dropped.
    try {
      AVMenuItemRelease(item);
    } catch (const HostError&) {
    }
  }
};

CString ItemTitle(AVMenuItem item) {
  char buffer[kTitleBytes] = {};
  AVMenuItemGetTitle(item, buffer, kTitleBytes);
  return buffer;
}

CString MenuTitle(AVMenu menu) {
  char buffer[kTitleBytes] = {};
  AVMenuGetTitle(menu, buffer, kTitleBytes);
  return buffer;
}

// "&" before a non-blank character goes, the character stays.
CString WithoutAccelerators(const CString& title) {
  CRegularExpression expression;
  // "&File>Save &As" becomes "File>Save As", while "Cut & Paste" keeps its & because a blank
  // follows. If the expression does not compile, the title comes back unchanged.
  if (!expression.CompileSearchText("&(\\S)", true, false, false)) return title;
  CString out;
  expression.ReplaceAll("\\1", title, out);
  return out;
}

ASBool RedrawOne(AVDoc doc, void*) {
  RedrawDocumentView(doc);
  // True lets the enumeration go on to the next document.
  return true;
}

bool ProductIs(const char* name) {
  const auto* product = static_cast<const char*>(ASGetConfiguration(ASAtomFromString("Product")));
  return product != nullptr && strcasecmp(product, name) == 0;  // both plain ASCII
}

}  // namespace

bool ExecuteHostMenuItem(const char* name) {
  ItemRelease item{AcquireItem(name)};
  if (item.item == nullptr || !AVMenuItemIsEnabled(item.item)) return false;
  AVMenuItemExecute(item.item);
  return true;
}

bool IsBatchEditAvailable() {
  ItemRelease item{AcquireItem("BatchEdit")};
  // This tells that the item exists; it may still be disabled.
  return item.item != nullptr;
}

bool GetHostMenuItemRawTitle(const char* name, CString& title) {
  title.clear();
  ItemRelease item{AcquireItem(name)};
  if (item.item == nullptr) return false;
  title = ItemTitle(item.item);
  return true;
}

bool GetHostMenuItemTitle(const char* name, CString& title) {
  title.clear();
  ItemRelease item{AcquireItem(name)};
  if (item.item == nullptr) return false;
  CString path;
  const bool found = GetMenuItemPath(item.item, path);
  // The accelerators are taken out after joining, so one pass covers all levels of the path.
  title = WithoutAccelerators(path);
  return found;
}

bool GetMenuItemPath(AVMenuItem item, CString& path) {
  if (item == nullptr) return false;
  path.clear();
  // For Image in the submenu Export of the menu File, the parent item Export is resolved first.
  // Its menu File has no parent item, so GetMenuPath gives "File", which grows to "File>Export"
  // and then to "File>Export>Image". An empty start adds no ">".
  if (AVMenu parent = AVMenuItemGetParentMenu(item)) {
    CString start;
    if (AVMenuItem parentItem = AVMenuGetParentMenuItem(parent)) {
      GetMenuItemPath(parentItem, start);
      if (!start.empty()) path = start + ">";
    } else if (GetMenuPath(parent, start)) {
      path = start + ">";
    }
  }
  path += ItemTitle(item);
  return !path.empty();
}

bool GetMenuPath(AVMenu menu, CString& path) {
  if (menu == nullptr) return false;
  path.clear();
  if (AVMenuItem parentItem = AVMenuGetParentMenuItem(menu)) {
    CString start;
    GetMenuItemPath(parentItem, start);
    path = start + ">";
  }
  const CString title = MenuTitle(menu);
  path += title;
  return !title.empty();
}

void RedrawDocumentView(AVDoc doc) {
  if (doc == nullptr) return;
  AVPageView view = AVDocGetPageView(doc);
  if (view == nullptr) return;
  AVPageViewInvalidateRect(view, nullptr);
  AVPageViewDrawNow(view);
}

void RedrawAllDocuments() { AVAppEnumDocs(&RedrawOne, nullptr); }

void ShowPageArea(int pageIndex, const ASFixedRect* rect) {
  if (pageIndex < 0) return;
  AVDoc doc = AVAppGetActiveDoc();
  if (doc == nullptr) return;
  AVPageView view = AVDocGetPageView(doc);
  if (view == nullptr) return;
  AVPageViewBeginOperation(view);
  // Closes the operation begun above on every way out, also when a call below raises; errors from
  // closing are dropped, as in ItemRelease.
  struct End {
    AVPageView view;
    ~End() {
      try {
        AVPageViewEndOperation(view);
      } catch (const HostError&) {
      }
    }
  } end{view};
  AVPageViewGoTo(view, pageIndex);
  if (rect != nullptr) {
    AVGrafSelect selection = AVGrafSelectCreate(view, rect);
    AVDocSetSelection(doc, ASAtomFromString("Bitmap"), selection, true);
    AVDevRect device{};
    // Device coordinates depend on the page and scroll position shown, so the rectangle is
    // converted only after AVPageViewGoTo.
    AVPageViewRectToDevice(view, rect, &device);
    AVPageViewScrollToRect(view, &device, true, true, 40);
  }
  PumpWindowMessages(nullptr);
}

bool IsHostProductPro() { return ProductIs("Exchange-Pro"); }
bool IsHostProductStandard() { return ProductIs("Exchange"); }

void SetToolButtonText(AVToolButton button, ASConstText text, ASInt32 priority) {
  AVToolButtonSetLabelText(button, text, priority);
}

namespace {

struct ViewSearch {
  PDDoc doc;
  AVDoc found;
};

// True continues the search, false stops it at the first match.
ASBool FindViewOf(AVDoc view, void* clientData) {
  auto* search = static_cast<ViewSearch*>(clientData);
  if (AVDocGetPDDoc(view) != search->doc) return true;
  search->found = view;
  return false;
}

}  // namespace

bool GetShownPageIndex(PDDoc doc, int& pageIndex) {
  pageIndex = -1;
  if (doc == nullptr) return false;
  return GuardedHostCall([&] {
    ViewSearch search{doc, AVAppGetActiveDoc()};
    // The active view is tried first, so that with several windows on one document the one in use
    // decides. Otherwise `found` is cleared, or another document's view would pass for a match
    // when the enumeration finds none.
    if (search.found == nullptr || AVDocGetPDDoc(search.found) != doc) {
      search.found = nullptr;
      AVAppEnumDocs(&FindViewOf, &search);
    }
    if (search.found == nullptr) return false;
    AVPageView view = AVDocGetPageView(search.found);
    if (view == nullptr) return false;
    const ASInt32 page = AVPageViewGetPageNum(view);
    // Page numbers count from 0, so in a document of 5 pages 4 is the last one accepted.
    if (page < 0 || page >= PDDocGetNumPages(doc)) return false;
    pageIndex = page;
    return true;
  });
}
