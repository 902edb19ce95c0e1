// The application window of a window host (platform/GtkModule.h, GtkAppTable): a menu bar
// of menu buttons, a toolbar, the page area and a status line in one GtkWindow.
//
// The host keeps the models and hands the window flat rows; a menu is a GMenu whose items
// run actions of the window's own action group, so GTK's popover menus draw them, show a
// check mark for a marked item and refuse a disabled one. The page area is a drawing area the
// host paints into an image the window owns; a press in it is a drag gesture, so a click is a
// drag that did not move. While a drag goes on the window draws the dragged rectangle itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GtkPictures.h"
#include "GtkToolStrip.h"
#include "GtkViewInternal.h"

namespace {

using qs::platform::GtkAppCallbacks;
using qs::platform::GtkAppMenuRow;
using qs::platform::GtkAppToolRow;

// "&File" marks F as the access key; GTK marks it with an underscore.
std::string MenuMnemonic(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '&' && c[1] != '\0') {
      out += c[1] == '&' ? "&" : "_";
      if (c[1] == '&') ++c;
    } else if (*c == '_') {
      out += "__";
    } else {
      out += *c;
    }
  }
  return out;
}

std::string ActionName(std::int32_t id) { return "m" + std::to_string(id); }

// ---- The rows of the side panel of marks ---------------------------------------------------
// A list model of texts whose items (GtkStringObject) are made when the list asks for them,
// that is for the rows in sight: thousands of marks cost their texts, not thousands of
// objects. Rows set again replace only the runs of rows whose text changed.

struct QsMarkRows {
  GObject parent;
  std::vector<std::string>* rows;
  std::vector<GObject*>* items;  // made on demand; null until then
};
struct QsMarkRowsClass {
  GObjectClass parent_class;
};

GType MarkRowsItemType(GListModel*) { return GTK_TYPE_STRING_OBJECT; }
guint MarkRowsCount(GListModel* model) {
  return static_cast<guint>(reinterpret_cast<QsMarkRows*>(model)->rows->size());
}
gpointer MarkRowsItem(GListModel* model, guint position) {
  auto* self = reinterpret_cast<QsMarkRows*>(model);
  if (position >= self->rows->size()) return nullptr;
  GObject*& item = (*self->items)[position];
  if (item == nullptr) item = G_OBJECT(gtk_string_object_new((*self->rows)[position].c_str()));
  return g_object_ref(item);
}
void MarkRowsListModelInit(GListModelInterface* iface) {
  iface->get_item_type = &MarkRowsItemType;
  iface->get_n_items = &MarkRowsCount;
  iface->get_item = &MarkRowsItem;
}

G_DEFINE_TYPE_WITH_CODE(QsMarkRows, qs_mark_rows, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_LIST_MODEL, MarkRowsListModelInit))

void ForgetMarkRowItems(QsMarkRows* self, std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end; ++i) {
    if ((*self->items)[i] != nullptr) g_object_unref((*self->items)[i]);
    (*self->items)[i] = nullptr;
  }
}

void qs_mark_rows_init(QsMarkRows* self) {
  self->rows = new std::vector<std::string>;
  self->items = new std::vector<GObject*>;
}
void MarkRowsFinalize(GObject* object) {
  auto* self = reinterpret_cast<QsMarkRows*>(object);
  ForgetMarkRowItems(self, 0, self->items->size());
  delete self->rows;
  delete self->items;
  G_OBJECT_CLASS(qs_mark_rows_parent_class)->finalize(object);
}
void qs_mark_rows_class_init(QsMarkRowsClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = &MarkRowsFinalize;
}

QsMarkRows* NewMarkRows() {
  return static_cast<QsMarkRows*>(g_object_new(qs_mark_rows_get_type(), nullptr));
}

// True when the rows are `rows` already.
bool SameMarkRows(const QsMarkRows* self, const char* const* rows, std::int32_t count) {
  const std::vector<std::string>& shown = *self->rows;
  if (count < 0 || shown.size() != static_cast<std::size_t>(count)) return false;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != (rows[i] != nullptr ? rows[i] : "")) return false;
  return true;
}

// The rows become `rows`: anew when their number changed, else the runs that changed.
void SetMarkRows(QsMarkRows* self, const char* const* rows, std::int32_t count) {
  const auto text = [&](std::size_t i) { return rows[i] != nullptr ? rows[i] : ""; };
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::vector<std::string>& shown = *self->rows;
  if (shown.size() != n) {
    const auto removed = static_cast<guint>(shown.size());
    ForgetMarkRowItems(self, 0, self->items->size());
    shown.clear();
    shown.reserve(n);
    for (std::size_t i = 0; i < n; ++i) shown.emplace_back(text(i));
    self->items->assign(n, nullptr);
    g_list_model_items_changed(G_LIST_MODEL(self), 0, removed, static_cast<guint>(n));
    return;
  }
  for (std::size_t i = 0; i < n;) {
    if (shown[i] == text(i)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < n && shown[end] != text(end)) ++end;
    for (std::size_t k = i; k < end; ++k) shown[k] = text(k);
    ForgetMarkRowItems(self, i, end);
    g_list_model_items_changed(G_LIST_MODEL(self), static_cast<guint>(i),
                               static_cast<guint>(end - i), static_cast<guint>(end - i));
    i = end;
  }
}

// What a row list looked like, to tell a change of states from a change of shape.
struct MenuShape {
  std::int32_t depth;
  std::string title;
  bool separator;
  std::int32_t id;
  bool submenu;
  bool checkable;
  std::string accel;
  bool operator==(const MenuShape&) const = default;
};

struct ToolShape {
  std::int32_t depth;
  std::string label;
  std::string tip;
  std::int32_t id;
  bool separator;
  bool flyout;
  std::string icon;
  bool showLabel;
  bool operator==(const ToolShape&) const = default;
};

struct AppWindow {
  HWND frame = nullptr;
  // Set while a menu of the bar is being opened (its button asks the host for the menus'
  // states): menus changed then are built again once GTK is idle, since the button opening
  // its menu must outlive the call. `pendingMenus` holds those rows (their texts in
  // `pendingTexts`).
  int openingMenu = 0;
  guint menusIdle = 0;
  std::vector<GtkAppMenuRow> pendingMenus;
  std::vector<std::unique_ptr<std::string>> pendingTexts;
  GtkAppCallbacks callbacks{};
  GtkWidget* window = nullptr;
  GtkWidget* menubar = nullptr;
  GtkWidget* toolbar = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* status = nullptr;
  // The page area's scroll bars; `scrolling` stops the host's own changes coming back.
  GtkWidget* hscroll = nullptr;
  GtkWidget* vscroll = nullptr;
  int scrolling = 0;
  // The host's scroll position and extent, applied once GTK is idle (it may be laying out).
  std::int32_t scroll[4] = {0, 0, 0, 0};
  guint scrollIdle = 0;
  // The side panel of marks: a heading with the count and a list, one row a mark. The list
  // makes widgets for the rows in sight only (a document may hold thousands of marks); its
  // rows are the strings of `marksRows`, the row picked is `marksSelection`'s (a change of it
  // tells the host nothing: a click or Enter on a row does).
  GtkWidget* marksPanel = nullptr;
  GtkWidget* marksHeading = nullptr;
  GtkWidget* marksList = nullptr;
  QsMarkRows* marksRows = nullptr;
  GtkSingleSelection* marksSelection = nullptr;
  GSimpleActionGroup* actions = nullptr;
  std::vector<GtkWidget*> menuButtons;
  // Rows that open a menu: a menu of the bar (its button) or a submenu (its model, and the
  // button of the bar's menu it lies in).
  std::map<std::int32_t, GtkWidget*> barMenus;
  std::map<std::int32_t, std::pair<GMenuModel*, GtkWidget*>> submenus;
  GtkWidget* submenuPopover = nullptr;  // a submenu opened on its own (OpenMenu)
  std::vector<MenuShape> menuShape;
  std::vector<ToolShape> toolShape;
  std::map<std::int32_t, GtkWidget*> tools;  // by id: the button
  int syncing = 0;
  // The drag going on in the page area, in its pixels.
  bool dragging = false;
  bool dragDrawn = false;  // the host paints what the drag does
  double startX = 0, startY = 0, endX = 0, endY = 0;
  qs::gtkview::AppProgress* progress = nullptr;  // the progress strip and the message
  // The page box in the status line: an entry showing the page (`pageText`) with the extent
  // after it; `pageEdited` once the user typed in it, until Enter, Escape or leaving it.
  GtkWidget* pageBox = nullptr;
  GtkWidget* pageEntry = nullptr;
  GtkWidget* pageExtent = nullptr;
  std::string pageText;
  bool pageEdited = false;
  int pageSyncing = 0;
};

std::uint32_t Modifiers(GdkModifierType state) {
  std::uint32_t out = 0;
  if ((state & GDK_SHIFT_MASK) != 0) out |= qs::platform::kGtkAppShift;
  if ((state & GDK_CONTROL_MASK) != 0) out |= qs::platform::kGtkAppControl;
  if ((state & GDK_ALT_MASK) != 0) out |= qs::platform::kGtkAppAlt;
  return out;
}

// The pixel a point of the page area falls in (GTK's points may lie a hair off whole ones).
std::int32_t Pixel(double value) { return static_cast<std::int32_t>(std::lround(value)); }

std::uint32_t CurrentModifiers(GtkEventController* controller) {
  return Modifiers(gtk_event_controller_get_current_event_state(controller));
}

bool PageBoxHasFocus(const AppWindow& app);

// ---- Menus --------------------------------------------------------------------------------

void PopdownAll(AppWindow& app) {
  for (GtkWidget* button : app.menuButtons) gtk_menu_button_popdown(GTK_MENU_BUTTON(button));
  if (app.submenuPopover != nullptr) {
    gtk_popover_popdown(GTK_POPOVER(app.submenuPopover));
    gtk_widget_unparent(app.submenuPopover);
    app.submenuPopover = nullptr;
  }
}

void SetActionState(AppWindow& app, std::int32_t id, bool enabled, std::int32_t marked) {
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(app.actions), ActionName(id).c_str());
  if (action == nullptr) return;
  g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
  if (marked >= 0 && g_action_get_state_type(action) != nullptr)
    g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(marked != 0));
}

void OnAction(GSimpleAction* action, GVariant*, gpointer data) {
  auto* app = static_cast<AppWindow*>(data);
  const char* name = g_action_get_name(G_ACTION(action));
  const std::int32_t id = static_cast<std::int32_t>(std::strtol(name + 1, nullptr, 10));
  PopdownAll(*app);
  if (app->callbacks.menuActivated != nullptr)
    app->callbacks.menuActivated(app->callbacks.data, id);
  // The keys go to the page again, unless the item gave them to the page box (Go To Page).
  if (!PageBoxHasFocus(*app)) gtk_widget_grab_focus(app->area);
}

// Left and Right in the bar (its controller) or in an open menu of the bar (the menu's own:
// a menu's keys do not pass through the bar): the focus goes to the menu beside, round the
// bar, opened when a menu was open. In an open menu, Right on an item with a submenu opens
// that, and both keys are the submenu's while one is shown.
gboolean OnBarArrow(GtkEventControllerKey* controller, guint key, guint, GdkModifierType,
                    AppWindow* a) {
  const int step = key == GDK_KEY_Left || key == GDK_KEY_KP_Left     ? -1
                   : key == GDK_KEY_Right || key == GDK_KEY_KP_Right ? 1
                                                                     : 0;
  if (step == 0) return FALSE;
  GtkWidget* owner = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
  GtkWidget* focus = nullptr;
  if (GTK_IS_POPOVER(owner)) {
    focus = gtk_root_get_focus(gtk_widget_get_root(owner));
    if (focus == nullptr || !gtk_widget_is_ancestor(focus, owner)) {
      for (GtkWidget* child = owner; child != nullptr; child = gtk_widget_get_focus_child(child))
        focus = child;
    }
    GtkWidget* page = gtk_widget_get_ancestor(focus, GTK_TYPE_STACK);
    const char* shown =
        page != nullptr ? gtk_stack_get_visible_child_name(GTK_STACK(page)) : nullptr;
    gchar* submenu = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(focus), "menu-name") != nullptr)
      g_object_get(focus, "menu-name", &submenu, nullptr);
    const bool opensSubmenu = submenu != nullptr && submenu[0] != '\0';
    g_free(submenu);
    if ((shown != nullptr && std::strcmp(shown, "main") != 0) || (step > 0 && opensSubmenu))
      return FALSE;
    focus = gtk_widget_get_parent(owner);  // the menu's button
  } else {
    focus = gtk_root_get_focus(GTK_ROOT(a->window));
  }
  const int count = static_cast<int>(a->menuButtons.size());
  for (int i = 0; focus != nullptr && i < count; ++i) {
    GtkWidget* button = a->menuButtons[static_cast<std::size_t>(i)];
    if (focus != button && !gtk_widget_is_ancestor(focus, button)) continue;
    GtkPopover* menu = gtk_menu_button_get_popover(GTK_MENU_BUTTON(button));
    const bool wasOpen = menu != nullptr && gtk_widget_get_visible(GTK_WIDGET(menu));
    GtkWidget* next = a->menuButtons[static_cast<std::size_t>((i + step + count) % count)];
    PopdownAll(*a);
    gtk_widget_grab_focus(next);
    if (wasOpen) gtk_menu_button_popup(GTK_MENU_BUTTON(next));
    return TRUE;
  }
  return FALSE;
}

// A menu of the bar with GTK's access key: its own, or when a menu before it took that key
// ("&Edit" and "&Extensions"), the first letter of its title no other has, so that Alt and
// one key opens each menu. `used` gathers the keys taken, in lower case.
std::string BarMnemonic(const char* title, std::string& used) {
  std::string plain;
  std::size_t marked = std::string::npos;
  for (const char* c = title != nullptr ? title : ""; *c != '\0'; ++c) {
    if (*c == '&' && c[1] != '\0' && c[1] != '&' && marked == std::string::npos) {
      marked = plain.size();
      continue;
    }
    if (*c == '&' && c[1] == '&') ++c;
    plain += *c;
  }
  const auto key = [&](std::size_t at) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(plain[at])));
  };
  const auto available = [&](std::size_t at) {
    return at < plain.size() && std::isalnum(static_cast<unsigned char>(plain[at])) != 0 &&
           used.find(key(at)) == std::string::npos;
  };
  if (!available(marked)) {
    marked = std::string::npos;
    for (std::size_t at = 0; at < plain.size() && marked == std::string::npos; ++at)
      if (available(at)) marked = at;
  }
  std::string label;
  for (std::size_t at = 0; at < plain.size(); ++at) {
    if (at == marked) {
      label += '_';
      used += key(at);
    }
    label += plain[at] == '_' ? std::string("__") : std::string(1, plain[at]);
  }
  return label;
}

void BuildMenus(AppWindow& app, const GtkAppMenuRow* rows, std::int32_t count) {
  PopdownAll(app);
  while (GtkWidget* child = gtk_widget_get_first_child(app.menubar))
    gtk_box_remove(GTK_BOX(app.menubar), child);
  app.menuButtons.clear();
  app.barMenus.clear();
  app.submenus.clear();
  // A fresh action group: the old actions go with the old menus.
  app.actions = g_simple_action_group_new();
  gtk_widget_insert_action_group(app.window, "qs", G_ACTION_GROUP(app.actions));
  g_object_unref(app.actions);  // the window holds it

  // The open menus, outermost first: each has the section items go into now.
  struct Level {
    GMenu* menu;
    GMenu* section;
  };
  std::vector<Level> levels;
  std::string barKeys;  // the access keys of the bar's menus
  const auto newSection = [](GMenu* menu) {
    GMenu* section = g_menu_new();
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);  // the menu holds it
    return section;
  };
  for (std::int32_t i = 0; i < count; ++i) {
    const GtkAppMenuRow& row = rows[i];
    if (row.depth <= 0) {
      levels.clear();
      GMenu* menu = g_menu_new();
      GtkWidget* button = gtk_menu_button_new();
      gtk_menu_button_set_label(GTK_MENU_BUTTON(button), BarMnemonic(row.title, barKeys).c_str());
      gtk_menu_button_set_use_underline(GTK_MENU_BUTTON(button), TRUE);
      gtk_menu_button_set_has_frame(GTK_MENU_BUTTON(button), FALSE);
      gtk_menu_button_set_always_show_arrow(GTK_MENU_BUTTON(button), FALSE);
      gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu));
      // A menu hangs from the bar (and without a compositor an arrow's corners show black).
      if (GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(button))) {
        gtk_popover_set_has_arrow(popover, FALSE);
        GtkEventController* arrows = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(arrows, GTK_PHASE_CAPTURE);
        g_signal_connect(arrows, "key-pressed", G_CALLBACK(&OnBarArrow), &app);
        gtk_widget_add_controller(GTK_WIDGET(popover), arrows);
      }
      gtk_widget_add_css_class(button, "qs-menubar-item");
      gtk_menu_button_set_create_popup_func(
          GTK_MENU_BUTTON(button),
          +[](GtkMenuButton*, gpointer data) {
            auto* opening = static_cast<AppWindow*>(data);
            ++opening->openingMenu;
            if (opening->callbacks.menuOpening != nullptr)
              opening->callbacks.menuOpening(opening->callbacks.data);
            --opening->openingMenu;
          },
          &app, nullptr);
      gtk_box_append(GTK_BOX(app.menubar), button);
      app.menuButtons.push_back(button);
      app.barMenus[row.id] = button;
      levels.push_back({menu, newSection(menu)});
      g_object_unref(menu);  // the button holds it
      continue;
    }
    // Rows deeper than the open menus allow belong to no menu: skipped.
    if (static_cast<std::size_t>(row.depth) > levels.size()) continue;
    levels.resize(static_cast<std::size_t>(row.depth));
    Level& level = levels.back();
    if (row.title == nullptr) {
      if (g_menu_model_get_n_items(G_MENU_MODEL(level.section)) > 0)
        level.section = newSection(level.menu);
      continue;
    }
    if (row.submenu) {
      GMenu* submenu = g_menu_new();
      g_menu_append_submenu(level.section, MenuMnemonic(row.title).c_str(), G_MENU_MODEL(submenu));
      levels.push_back({submenu, newSection(submenu)});
      app.submenus[row.id] = {G_MENU_MODEL(submenu), app.menuButtons.back()};
      g_object_unref(submenu);  // the item holds it
      continue;
    }
    const std::string name = ActionName(row.id);
    if (g_action_map_lookup_action(G_ACTION_MAP(app.actions), name.c_str()) == nullptr) {
      GSimpleAction* action =
          row.marked >= 0 ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                         g_variant_new_boolean(row.marked != 0))
                          : g_simple_action_new(name.c_str(), nullptr);
      g_signal_connect(action, "activate", G_CALLBACK(OnAction), &app);
      g_action_map_add_action(G_ACTION_MAP(app.actions), G_ACTION(action));
      g_object_unref(action);
    }
    SetActionState(app, row.id, row.enabled, row.marked);
    GMenuItem* item = g_menu_item_new(MenuMnemonic(row.title).c_str(), ("qs." + name).c_str());
    if (row.accel != nullptr && row.accel[0] != '\0')
      g_menu_item_set_attribute(item, "accel", "s", row.accel);
    g_menu_append_item(level.section, item);
    g_object_unref(item);
  }
}

// The bar's menus by keyboard, as on the desktop: F10 opens the first; Left and Right move
// along the bar (OnBarArrow).
void ConnectMenuBarKeys(AppWindow& app) {
  GtkEventController* f10 = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(f10, GTK_PHASE_CAPTURE);
  g_signal_connect(f10, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType state,
                                  AppWindow* a) -> gboolean {
                     constexpr auto kHeld = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK;
                     if (key != GDK_KEY_F10 || (state & kHeld) != 0 || a->menuButtons.empty())
                       return FALSE;
                     PopdownAll(*a);
                     gtk_widget_grab_focus(a->menuButtons.front());
                     gtk_menu_button_popup(GTK_MENU_BUTTON(a->menuButtons.front()));
                     return TRUE;
                   }),
                   &app);
  gtk_widget_add_controller(app.window, f10);
  GtkEventController* arrows = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(arrows, GTK_PHASE_CAPTURE);
  g_signal_connect(arrows, "key-pressed", G_CALLBACK(&OnBarArrow), &app);
  gtk_widget_add_controller(app.menubar, arrows);
}

std::vector<MenuShape> ShapeOf(const GtkAppMenuRow* rows, std::int32_t count) {
  std::vector<MenuShape> shape;
  for (std::int32_t i = 0; i < count; ++i) {
    const GtkAppMenuRow& row = rows[i];
    shape.push_back({row.depth, row.title != nullptr ? row.title : "", row.title == nullptr, row.id,
                     row.submenu, row.marked >= 0, row.accel != nullptr ? row.accel : ""});
  }
  return shape;
}

// ---- The toolbar --------------------------------------------------------------------------

void SetToolState(AppWindow& app, GtkWidget* button, bool enabled, bool marked) {
  ++app.syncing;
  gtk_widget_set_sensitive(button, enabled);
  if (GTK_IS_TOGGLE_BUTTON(button) &&
      gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) != marked)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), marked);
  --app.syncing;
}

// What a tool button shows: its icon, with its label beside it when the row asks for one, or
// its label alone without an icon. Its tooltip is its tip (its label when it has none); the
// overflow list shows the icon and the tooltip's text.
void DressToolButton(GtkWidget* button, const GtkAppToolRow& row) {
  const char* label = row.label != nullptr ? row.label : "";
  const char* tip = row.tip != nullptr && row.tip[0] != '\0' ? row.tip : label;
  const bool hasIcon = row.icon != nullptr && row.icon[0] != '\0';
  GtkWidget* child = nullptr;
  if (hasIcon) {
    GtkWidget* image = gtk_image_new_from_file(row.icon);
    gtk_widget_set_size_request(image, 24, 24);
    if (row.showLabel && label[0] != '\0') {
      child = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_box_append(GTK_BOX(child), image);
      gtk_box_append(GTK_BOX(child), gtk_label_new(label));
    } else {
      child = image;
      gtk_widget_add_css_class(button, "qs-icon-only");
    }
  } else {
    child = gtk_label_new(label);
  }
  if (GTK_IS_MENU_BUTTON(button))
    gtk_menu_button_set_child(GTK_MENU_BUTTON(button), child);
  else
    gtk_button_set_child(GTK_BUTTON(button), child);
  if (tip[0] != '\0') gtk_widget_set_tooltip_text(button, tip);
  // A button shown as a picture alone is still named for assistive tools.
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, tip, -1);
  g_object_set_data_full(G_OBJECT(button), "qs-text", g_strdup(tip), g_free);
  g_object_set_data_full(G_OBJECT(button), "qs-icon", g_strdup(hasIcon ? row.icon : ""), g_free);
  gtk_widget_add_css_class(button, "qs-tool");
}

GtkWidget* MakeToolButton(AppWindow& app, const GtkAppToolRow& row) {
  GtkWidget* button = gtk_toggle_button_new();
  DressToolButton(button, row);
  g_object_set_data(G_OBJECT(button), "qs-id", GINT_TO_POINTER(row.id));
  g_signal_connect(
      button, "clicked", G_CALLBACK(+[](GtkButton* clicked, AppWindow* owner) {
        if (owner->syncing > 0) return;
        const auto id = static_cast<std::int32_t>(
            GPOINTER_TO_INT(g_object_get_data(G_OBJECT(clicked), "qs-id")));
        // Until the host says otherwise the button shows what it showed.
        ++owner->syncing;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(clicked),
                                     !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(clicked)));
        --owner->syncing;
        // A button in a flyout closes it.
        if (GtkWidget* popover = gtk_widget_get_ancestor(GTK_WIDGET(clicked), GTK_TYPE_POPOVER))
          gtk_popover_popdown(GTK_POPOVER(popover));
        if (owner->callbacks.buttonClicked != nullptr)
          owner->callbacks.buttonClicked(owner->callbacks.data, id);
        // The keys go to the page again.
        gtk_widget_grab_focus(owner->area);
      }),
      &app);
  app.tools[row.id] = button;
  SetToolState(app, button, row.enabled, row.marked);
  return button;
}

void BuildToolBar(AppWindow& app, const GtkAppToolRow* rows, std::int32_t count) {
  qs::gtkview::ToolStripClear(app.toolbar);
  app.tools.clear();
  GtkWidget* flyoutBox = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    const GtkAppToolRow& row = rows[i];
    if (row.depth > 0) {
      if (flyoutBox == nullptr || row.separator) continue;
      gtk_box_append(GTK_BOX(flyoutBox), MakeToolButton(app, row));
      continue;
    }
    flyoutBox = nullptr;
    if (row.separator) {
      qs::gtkview::ToolStripAppend(app.toolbar, gtk_separator_new(GTK_ORIENTATION_VERTICAL));
      continue;
    }
    if (!row.flyout) {
      qs::gtkview::ToolStripAppend(app.toolbar, MakeToolButton(app, row));
      continue;
    }
    GtkWidget* button = gtk_menu_button_new();
    DressToolButton(button, row);
    GtkWidget* popover = gtk_popover_new();
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    flyoutBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_popover_set_child(GTK_POPOVER(popover), flyoutBox);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
    gtk_widget_set_sensitive(button, row.enabled);
    app.tools[row.id] = button;
    qs::gtkview::ToolStripAppend(app.toolbar, button);
  }
}

std::vector<ToolShape> ShapeOf(const GtkAppToolRow* rows, std::int32_t count) {
  std::vector<ToolShape> shape;
  for (std::int32_t i = 0; i < count; ++i) {
    const GtkAppToolRow& row = rows[i];
    shape.push_back({row.depth, row.label != nullptr ? row.label : "",
                     row.tip != nullptr ? row.tip : "", row.id, row.separator, row.flyout,
                     row.icon != nullptr ? row.icon : "", row.showLabel});
  }
  return shape;
}

// ---- The page area ------------------------------------------------------------------------

void DrawPage(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* app = static_cast<AppWindow*>(data);
  if (width <= 0 || height <= 0) return;
  // The image is the window's own: GTK may draw it again after this returns.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(image);
    if (app->callbacks.pagePaint != nullptr)
      app->callbacks.pagePaint(app->callbacks.data, cairo_image_surface_get_data(image), width,
                               height, cairo_image_surface_get_stride(image));
    cairo_surface_mark_dirty(image);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
  }
  cairo_surface_destroy(image);
  if (app->dragging && !app->dragDrawn) {
    const double x = std::min(app->startX, app->endX);
    const double y = std::min(app->startY, app->endY);
    const double w = std::abs(app->endX - app->startX);
    const double h = std::abs(app->endY - app->startY);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
    const double dash[] = {4.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
  }
}

void ConnectPageArea(AppWindow& app) {
  GtkWidget* area = app.area;
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), &DrawPage, &app, nullptr);
  g_signal_connect(area, "resize", G_CALLBACK(+[](GtkDrawingArea*, int w, int h, AppWindow* a) {
                     if (a->callbacks.pageResized != nullptr && w > 0 && h > 0)
                       a->callbacks.pageResized(a->callbacks.data, w, h);
                   }),
                   &app);

  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin",
                   G_CALLBACK(+[](GtkGestureDrag*, double x, double y, AppWindow* a) {
                     gtk_widget_grab_focus(a->area);
                     a->dragging = true;
                     a->dragDrawn = false;
                     a->startX = a->endX = x;
                     a->startY = a->endY = y;
                   }),
                   &app);
  g_signal_connect(
      drag, "drag-update", G_CALLBACK(+[](GtkGestureDrag*, double dx, double dy, AppWindow* a) {
        a->endX = a->startX + dx;
        a->endY = a->startY + dy;
        a->dragDrawn = a->callbacks.pageDrag != nullptr &&
                       a->callbacks.pageDrag(a->callbacks.data, Pixel(a->startX), Pixel(a->startY),
                                             Pixel(a->endX), Pixel(a->endY)) != 0;
        gtk_widget_queue_draw(a->area);
      }),
      &app);
  g_signal_connect(
      drag, "drag-end",
      G_CALLBACK(+[](GtkGestureDrag* gesture, double dx, double dy, AppWindow* a) {
        if (!a->dragging) return;
        a->dragging = false;
        gtk_widget_queue_draw(a->area);
        const std::uint32_t modifiers = CurrentModifiers(GTK_EVENT_CONTROLLER(gesture));
        if (a->callbacks.pagePress != nullptr)
          a->callbacks.pagePress(a->callbacks.data, Pixel(a->startX), Pixel(a->startY),
                                 Pixel(a->startX + dx), Pixel(a->startY + dy), modifiers);
      }),
      &app);
  gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(drag));

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(
      motion, "motion",
      G_CALLBACK(+[](GtkEventControllerMotion* controller, double x, double y, AppWindow* a) {
        // During a drag the pointer keeps the shape it had where the drag began.
        if (a->callbacks.pageMove != nullptr && !a->dragging)
          a->callbacks.pageMove(a->callbacks.data, Pixel(x), Pixel(y),
                                CurrentModifiers(GTK_EVENT_CONTROLLER(controller)));
      }),
      &app);
  gtk_widget_add_controller(area, motion);

  // A mark's tooltip, asked for where the pointer rests.
  gtk_widget_set_has_tooltip(area, TRUE);
  g_signal_connect(
      area, "query-tooltip",
      G_CALLBACK(+[](GtkWidget*, int x, int y, gboolean keyboard, GtkTooltip* tooltip,
                     AppWindow* a) -> gboolean {
        if (keyboard || a->dragging || a->callbacks.pageTooltip == nullptr) return FALSE;
        std::string text(256, '\0');
        std::int32_t n =
            a->callbacks.pageTooltip(a->callbacks.data, x, y, text.data(), text.size());
        if (n <= 0) return FALSE;
        if (static_cast<std::size_t>(n) >= text.size()) {
          text.assign(static_cast<std::size_t>(n) + 1, '\0');
          n = a->callbacks.pageTooltip(a->callbacks.data, x, y, text.data(), text.size());
          if (n <= 0) return FALSE;
        }
        text.resize(std::min(text.size() - 1, static_cast<std::size_t>(n)));
        gtk_tooltip_set_text(tooltip, text.c_str());
        return TRUE;
      }),
      &app);

  GtkEventController* scroll =
      gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
          GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
  g_signal_connect(scroll, "scroll",
                   G_CALLBACK(+[](GtkEventControllerScroll* controller, double dx, double dy,
                                  AppWindow* a) -> gboolean {
                     // With the control key the wheel zooms.
                     if ((CurrentModifiers(GTK_EVENT_CONTROLLER(controller)) &
                          qs::platform::kGtkAppControl) != 0) {
                       if (a->callbacks.pageZoom == nullptr) return FALSE;
                       a->callbacks.pageZoom(a->callbacks.data, dy);
                       return TRUE;
                     }
                     if (a->callbacks.pageScroll == nullptr) return FALSE;
                     a->callbacks.pageScroll(a->callbacks.data, dx, dy);
                     return TRUE;
                   }),
                   &app);
  gtk_widget_add_controller(area, scroll);
}

// The page area with its scroll bars beside and under it; moving a bar asks the host to
// scroll there.
GtkWidget* MakeScrolledPage(AppWindow& app) {
  GtkWidget* grid = gtk_grid_new();
  const auto bar = [&app](GtkOrientation orientation) {
    GtkAdjustment* adjustment = gtk_adjustment_new(0, 0, 1, 48, 1, 1);
    GtkWidget* scrollbar = gtk_scrollbar_new(orientation, adjustment);
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(+[](GtkAdjustment*, AppWindow* a) {
                       if (a->scrolling > 0 || a->callbacks.pageScrollTo == nullptr) return;
                       a->callbacks.pageScrollTo(
                           a->callbacks.data,
                           Pixel(gtk_adjustment_get_value(
                               gtk_scrollbar_get_adjustment(GTK_SCROLLBAR(a->hscroll)))),
                           Pixel(gtk_adjustment_get_value(
                               gtk_scrollbar_get_adjustment(GTK_SCROLLBAR(a->vscroll)))));
                     }),
                     &app);
    gtk_widget_set_visible(scrollbar, FALSE);
    return scrollbar;
  };
  app.hscroll = bar(GTK_ORIENTATION_HORIZONTAL);
  app.vscroll = bar(GTK_ORIENTATION_VERTICAL);
  gtk_accessible_update_property(GTK_ACCESSIBLE(app.vscroll), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Scroll down the pages", -1);
  gtk_accessible_update_property(GTK_ACCESSIBLE(app.hscroll), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Scroll across the pages", -1);
  gtk_grid_attach(GTK_GRID(grid), app.area, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), app.vscroll, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), app.hscroll, 0, 1, 1, 1);
  return grid;
}

// The side panel of marks, hidden until the host shows it; a row picked (clicked, or Enter)
// is told to the host by its index.
void PickMarkRow(AppWindow& app, guint position, bool toPage) {
  if (position == GTK_INVALID_LIST_POSITION) return;
  if (app.callbacks.markPicked != nullptr)
    app.callbacks.markPicked(app.callbacks.data, static_cast<std::int32_t>(position));
  // The keys go to the page, where Delete removes the mark picked.
  if (toPage) gtk_widget_grab_focus(app.area);
}

GtkWidget* MakeMarksPanel(AppWindow& app) {
  app.marksPanel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_add_css_class(app.marksPanel, "qs-marks");
  gtk_widget_set_size_request(app.marksPanel, 260, -1);
  app.marksHeading = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(app.marksHeading), 0.0f);
  gtk_widget_add_css_class(app.marksHeading, "heading");
  app.marksRows = NewMarkRows();
  app.marksSelection = gtk_single_selection_new(G_LIST_MODEL(app.marksRows));
  gtk_single_selection_set_autoselect(app.marksSelection, FALSE);
  gtk_single_selection_set_can_unselect(app.marksSelection, TRUE);
  gtk_single_selection_set_selected(app.marksSelection, GTK_INVALID_LIST_POSITION);
  // A row: its text, cut at the panel's edge, whole in its tooltip. A click on it picks its
  // mark, also when it is the row picked already (the page may show another place by now).
  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(
      factory, "setup", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, AppWindow* a) {
        GtkWidget* label = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        GtkGesture* click = gtk_gesture_click_new();
        g_object_set_data(G_OBJECT(click), "qs-list-item", item);
        g_signal_connect(
            click, "released",
            G_CALLBACK(+[](GtkGestureClick* gesture, gint, double, double, AppWindow* window) {
              auto* row =
                  static_cast<GtkListItem*>(g_object_get_data(G_OBJECT(gesture), "qs-list-item"));
              PickMarkRow(*window, gtk_list_item_get_position(row), true);
            }),
            a);
        gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(click));
        // The tooltip is made when it is asked for: setting it on each row
        // bound costs more than the rest of a long list.
        gtk_widget_set_has_tooltip(label, TRUE);
        g_signal_connect(label, "query-tooltip",
                         G_CALLBACK(+[](GtkWidget* shown, int, int, gboolean, GtkTooltip* tooltip,
                                        gpointer) -> gboolean {
                           const char* text = gtk_label_get_text(GTK_LABEL(shown));
                           if (text == nullptr || *text == '\0') return FALSE;
                           gtk_tooltip_set_text(tooltip, text);
                           return TRUE;
                         }),
                         nullptr);
        gtk_list_item_set_child(item, label);
      }),
      &app);
  g_signal_connect(factory, "bind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item) {
                     const char* text = gtk_string_object_get_string(
                         GTK_STRING_OBJECT(gtk_list_item_get_item(item)));
                     GtkWidget* label = gtk_list_item_get_child(item);
                     gtk_label_set_text(GTK_LABEL(label), text);
                   }),
                   nullptr);
  app.marksList = gtk_list_view_new(GTK_SELECTION_MODEL(app.marksSelection), factory);
  gtk_accessible_update_property(GTK_ACCESSIBLE(app.marksList), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Marks", -1);
  g_signal_connect(app.marksList, "activate",
                   G_CALLBACK(+[](GtkListView*, guint position, AppWindow* a) {
                     PickMarkRow(*a, position, true);
                   }),
                   &app);
  GtkWidget* scrolled = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), app.marksList);
  gtk_widget_set_vexpand(scrolled, TRUE);
  gtk_box_append(GTK_BOX(app.marksPanel), app.marksHeading);
  gtk_box_append(GTK_BOX(app.marksPanel), scrolled);
  gtk_widget_set_visible(app.marksPanel, FALSE);
  return app.marksPanel;
}

// Shows the row as the one picked, in sight; none for GTK_INVALID_LIST_POSITION.
void SelectMarkRow(AppWindow& app, guint position) {
  gtk_single_selection_set_selected(app.marksSelection, position);
  if (position != GTK_INVALID_LIST_POSITION)
    gtk_widget_activate_action(app.marksList, "list.scroll-to-item", "u", position);
}

// ---- The page box -------------------------------------------------------------------------

bool PageBoxHasFocus(const AppWindow& app) {
  if (app.pageEntry == nullptr) return false;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(app.window));
  return focus != nullptr &&
         (focus == app.pageEntry || gtk_widget_is_ancestor(focus, app.pageEntry));
}

// The box shows the page shown again (what the user typed goes); selected while it has the
// keys, so that typing replaces it.
void ResetPageBox(AppWindow& app) {
  app.pageEdited = false;
  ++app.pageSyncing;
  gtk_editable_set_text(GTK_EDITABLE(app.pageEntry), app.pageText.c_str());
  --app.pageSyncing;
  if (PageBoxHasFocus(app)) gtk_editable_select_region(GTK_EDITABLE(app.pageEntry), 0, -1);
}

// "Page [iii] (3 of 240)" at the end of the status line: Enter goes to the page typed (a
// number or a label), Escape gives the keys back to the page, as in other viewers.
GtkWidget* MakePageBox(AppWindow& app) {
  app.pageBox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_add_css_class(app.pageBox, "qs-pagebox");
  GtkWidget* title = gtk_label_new("Page");
  app.pageEntry = gtk_entry_new();
  gtk_editable_set_width_chars(GTK_EDITABLE(app.pageEntry), 6);
  gtk_editable_set_max_width_chars(GTK_EDITABLE(app.pageEntry), 8);
  gtk_editable_set_alignment(GTK_EDITABLE(app.pageEntry), 1.0f);
  gtk_widget_set_valign(app.pageEntry, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(app.pageEntry, "Go to a page: its number or its label (Ctrl+L)");
  gtk_accessible_update_property(GTK_ACCESSIBLE(app.pageEntry), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Page", -1);
  app.pageExtent = gtk_label_new("");
  g_signal_connect(app.pageEntry, "changed", G_CALLBACK(+[](GtkEditable*, AppWindow* a) {
                     if (a->pageSyncing == 0) a->pageEdited = true;
                   }),
                   &app);
  g_signal_connect(app.pageEntry, "activate", G_CALLBACK(+[](GtkEntry* entry, AppWindow* a) {
                     const std::string text = gtk_editable_get_text(GTK_EDITABLE(entry));
                     const bool went =
                         a->callbacks.pageEntered != nullptr &&
                         a->callbacks.pageEntered(a->callbacks.data, text.c_str()) != 0;
                     if (went) gtk_widget_grab_focus(a->area);
                     ResetPageBox(*a);
                   }),
                   &app);
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType,
                                  AppWindow* a) -> gboolean {
                     if (key != GDK_KEY_Escape) return FALSE;
                     gtk_widget_grab_focus(a->area);
                     ResetPageBox(*a);
                     return TRUE;
                   }),
                   &app);
  gtk_widget_add_controller(app.pageEntry, keys);
  // Leaving the box (a click on the page) drops what was typed.
  GtkEventController* focus = gtk_event_controller_focus_new();
  g_signal_connect(focus, "leave", G_CALLBACK(+[](GtkEventControllerFocus*, AppWindow* a) {
                     if (a->pageEdited) ResetPageBox(*a);
                   }),
                   &app);
  gtk_widget_add_controller(app.pageEntry, focus);
  gtk_box_append(GTK_BOX(app.pageBox), title);
  gtk_box_append(GTK_BOX(app.pageBox), app.pageEntry);
  gtk_box_append(GTK_BOX(app.pageBox), app.pageExtent);
  gtk_widget_set_visible(app.pageBox, FALSE);
  return app.pageBox;
}

// ---- The screen ---------------------------------------------------------------------------

// Waits until the window drew the frame that follows now (at most a few seconds).
void WaitForFrame(GtkWidget* window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (clock == nullptr) return;
  bool painted = false;
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  gtk_widget_queue_draw(window);
  const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!painted && g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
  g_signal_handler_disconnect(clock, handler);
}

// The X window of a GTK window and where it is on the screen; false off X11.
bool ScreenPlace(GtkWidget* window, Display*& display, Window& xid, int& x, int& y) {
  GdkDisplay* gdkDisplay = gtk_widget_get_display(window);
  GtkNative* native = gtk_widget_get_native(window);
  if (!GDK_IS_X11_DISPLAY(gdkDisplay) || native == nullptr) return false;
  GdkSurface* surface = gtk_native_get_surface(native);
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return false;
  display = gdk_x11_display_get_xdisplay(gdkDisplay);
  xid = gdk_x11_surface_get_xid(surface);
  Window child = 0;
  return XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

bool WriteScreen(AppWindow& app, const char* path) {
  GtkWidget* window = app.window;
  // Menus and dialogs are windows of their own: give them time to map and draw, then wait
  // for the application window's next frame.
  qs::gtkview::SettleFor(150);
  WaitForFrame(window);
  qs::gtkview::SettleFor(50);
  Display* display = nullptr;
  Window xid = 0;
  int x = 0;
  int y = 0;
  if (!ScreenPlace(window, display, xid, x, y)) return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xid, &attributes) == 0) return false;
  XSync(display, False);
  XWindowAttributes root{};
  XGetWindowAttributes(display, DefaultRootWindow(display), &root);
  // What the screen shows over the window (the window may lie partly off the screen).
  const int left = std::max(0, x);
  const int top = std::max(0, y);
  const int width = std::min(root.width, x + attributes.width) - left;
  const int height = std::min(root.height, y + attributes.height) - top;
  if (width <= 0 || height <= 0) return false;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(out);
  unsigned char* pixels = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  // A channel's place in the server's pixel: its shift and its largest value.
  struct Channel {
    int shift = 0;
    unsigned long full = 0;
    Channel(unsigned long mask) {
      if (mask == 0) return;
      while (((mask >> shift) & 1) == 0) ++shift;
      full = mask >> shift;
    }
    std::uint32_t Of(unsigned long pixel) const {
      return full == 0 ? 0 : static_cast<std::uint32_t>(((pixel >> shift) & full) * 255 / full);
    }
  };
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  // The usual screen (32 bits a pixel, 8 a channel, in the machine's byte order) is laid out
  // as cairo's RGB24 already: its rows are copied. Any other is converted pixel by pixel.
  const bool same =
      image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
      image->blue_mask == 0xff &&
      image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(pixels + row * stride);
    if (same) {
      std::memcpy(line, image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line,
                  static_cast<std::size_t>(width) * 4);
      continue;
    }
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      line[column] = (red.Of(pixel) << 16) | (green.Of(pixel) << 8) | blue.Of(pixel);
    }
  }
  XDestroyImage(image);
  cairo_surface_mark_dirty(out);
  const bool written = cairo_surface_write_to_png(out, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return written;
}

const char kAppCss[] =
    "window.qs-app .qs-menubar { padding: 0 2px; border-bottom: 1px solid alpha(currentColor, "
    "0.15); }\n"
    "window.qs-app .qs-menubar-item > button { padding: 2px 8px; min-height: 0; }\n"
    "window.qs-app .qs-toolbar { padding: 2px 4px; border-bottom: 1px solid alpha(currentColor, "
    "0.15); }\n"
    "window.qs-app button.qs-tool, window.qs-app .qs-tool > button { padding: 2px 8px; "
    "min-height: 0; }\n"
    "window.qs-app .qs-marks { padding: 4px; border-right: 1px solid alpha(currentColor, "
    "0.15); }\n"
    "window.qs-app button.qs-tool.qs-icon-only, window.qs-app .qs-tool.qs-icon-only > button, "
    "window.qs-app .qs-overflow > button { padding: 3px; min-width: 0; }\n"
    "window.qs-app button.qs-overflow-item.qs-marked { font-weight: bold; }\n"
    "window.qs-app .qs-statusbar { border-top: 1px solid alpha(currentColor, 0.15); }\n"
    "window.qs-app .qs-status { padding: 2px 6px; }\n"
    "window.qs-app .qs-pagebox { padding: 1px 6px; }\n"
    "window.qs-app .qs-pagebox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    // Without a compositor a popover's shadow and rounded corners would show black.
    "window.qs-app popover > contents { box-shadow: none; border-radius: 0; "
    "border: 1px solid alpha(black, 0.3); }\n"
    "window.qs-app popover { margin: 0; padding: 0; }\n";

// ---- The table ----------------------------------------------------------------------------

void* Open(HWND frame, const char* title, std::int32_t width, std::int32_t height,
           const GtkAppCallbacks* callbacks) {
  if (!qs::gtkview::ViewStarted() || callbacks == nullptr) return nullptr;
  static bool styled = false;
  if (!styled) {
    styled = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kAppCss, -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }
  auto* app = new AppWindow;
  app->frame = frame;
  app->callbacks = *callbacks;
  app->window = gtk_window_new();
  gtk_widget_add_css_class(app->window, "qs-app");
  // There may be no window manager to draw a title bar.
  gtk_window_set_titlebar(GTK_WINDOW(app->window), gtk_header_bar_new());
  gtk_window_set_title(GTK_WINDOW(app->window), title != nullptr ? title : "");
  gtk_window_set_default_size(GTK_WINDOW(app->window), width, height);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  app->menubar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(app->menubar, "qs-menubar");
  gtk_accessible_update_property(GTK_ACCESSIBLE(app->menubar), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Menu bar", -1);
  // One row: buttons that do not fit the window's width go into its overflow menu.
  app->toolbar = qs::gtkview::ToolStripNew();
  gtk_widget_add_css_class(app->toolbar, "qs-toolbar");
  gtk_accessible_update_property(GTK_ACCESSIBLE(app->toolbar), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "Toolbar", -1);
  app->area = gtk_drawing_area_new();
  gtk_widget_set_hexpand(app->area, TRUE);
  gtk_widget_set_vexpand(app->area, TRUE);
  gtk_widget_set_focusable(app->area, TRUE);
  gtk_accessible_update_property(GTK_ACCESSIBLE(app->area), GTK_ACCESSIBLE_PROPERTY_LABEL, "Page",
                                 -1);
  app->status = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(app->status), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(app->status), PANGO_ELLIPSIZE_END);
  gtk_widget_add_css_class(app->status, "qs-status");
  gtk_box_append(GTK_BOX(box), app->menubar);
  gtk_box_append(GTK_BOX(box), app->toolbar);
  GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_append(GTK_BOX(middle), MakeMarksPanel(*app));
  gtk_box_append(GTK_BOX(middle), MakeScrolledPage(*app));
  gtk_box_append(GTK_BOX(box), middle);
  GtkWidget* statusBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_add_css_class(statusBar, "qs-statusbar");
  gtk_widget_set_hexpand(app->status, TRUE);
  gtk_box_append(GTK_BOX(statusBar), app->status);
  gtk_box_append(GTK_BOX(statusBar), MakePageBox(*app));
  gtk_box_append(GTK_BOX(box), statusBar);
  gtk_window_set_child(GTK_WINDOW(app->window), box);
  // The message and the progress strip show under the pages, above the status line: what
  // is under the pointer does not move when one comes or goes.
  app->progress = qs::gtkview::AttachProgress(box, middle, middle,
                                              {app->menubar, app->toolbar, middle, app->pageBox});
  app->actions = g_simple_action_group_new();
  gtk_widget_insert_action_group(app->window, "qs", G_ACTION_GROUP(app->actions));
  g_object_unref(app->actions);
  ConnectPageArea(*app);
  ConnectMenuBarKeys(*app);

  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType state,
                                  AppWindow* a) -> gboolean {
                     return a->callbacks.key != nullptr &&
                            a->callbacks.key(a->callbacks.data, key, gdk_keyval_to_unicode(key),
                                             Modifiers(state)) != 0;
                   }),
                   app);
  gtk_widget_add_controller(app->window, keys);
  gtk_window_set_focus(GTK_WINDOW(app->window), app->area);
  g_signal_connect(app->window, "close-request", G_CALLBACK(+[](GtkWindow*, AppWindow* a) {
                     if (a->callbacks.closeRequested != nullptr)
                       a->callbacks.closeRequested(a->callbacks.data);
                     return TRUE;  // the host closes the window when it is done
                   }),
                   app);
  if (frame != nullptr) qs::gtkview::AdoptAppWindow(frame, app->window);
  gtk_window_present(GTK_WINDOW(app->window));
  return app;
}

void Close(void* window) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  PopdownAll(*app);
  if (app->scrollIdle != 0) g_source_remove(app->scrollIdle);
  if (app->menusIdle != 0) g_source_remove(app->menusIdle);
  if (app->frame != nullptr) qs::gtkview::ForgetAppWindow(app->frame);
  gtk_window_destroy(GTK_WINDOW(app->window));
  qs::gtkview::SettleFor(50);
  qs::gtkview::FreeProgress(app->progress);
  delete app;
}

void SetTitle(void* window, const char* title) {
  auto* app = static_cast<AppWindow*>(window);
  if (app != nullptr) gtk_window_set_title(GTK_WINDOW(app->window), title != nullptr ? title : "");
}

void SetMenus(void* window, const GtkAppMenuRow* rows, std::int32_t count) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  std::vector<MenuShape> shape = ShapeOf(rows, count);
  if (shape == app->menuShape) {
    for (std::int32_t i = 0; i < count; ++i)
      if (rows[i].title != nullptr && !rows[i].submenu && rows[i].depth > 0)
        SetActionState(*app, rows[i].id, rows[i].enabled, rows[i].marked);
    return;
  }
  if (app->openingMenu > 0) {
    // Not now: the bar's buttons go with the menus, and one of them is opening its menu.
    app->pendingTexts.clear();
    app->pendingMenus.assign(rows, rows + count);
    const auto keep = [app](const char*& text) {
      if (text == nullptr) return;
      app->pendingTexts.push_back(std::make_unique<std::string>(text));
      text = app->pendingTexts.back()->c_str();
    };
    for (GtkAppMenuRow& row : app->pendingMenus) keep(row.title), keep(row.accel);
    if (app->menusIdle == 0)
      app->menusIdle = g_idle_add(
          +[](gpointer data) -> gboolean {
            auto* a = static_cast<AppWindow*>(data);
            a->menusIdle = 0;
            std::vector<GtkAppMenuRow> pending = std::move(a->pendingMenus);
            std::vector<std::unique_ptr<std::string>> texts = std::move(a->pendingTexts);
            SetMenus(a, pending.data(), static_cast<std::int32_t>(pending.size()));
            return G_SOURCE_REMOVE;
          },
          app);
    return;
  }
  BuildMenus(*app, rows, count);
  app->menuShape = std::move(shape);
}

void SetMenuState(void* window, std::int32_t id, bool enabled, std::int32_t marked) {
  auto* app = static_cast<AppWindow*>(window);
  if (app != nullptr) SetActionState(*app, id, enabled, marked);
}

void SetToolBar(void* window, const GtkAppToolRow* rows, std::int32_t count) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  std::vector<ToolShape> shape = ShapeOf(rows, count);
  if (shape != app->toolShape) {
    BuildToolBar(*app, rows, count);
    app->toolShape = std::move(shape);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const auto found = app->tools.find(rows[i].id);
    if (!rows[i].separator && found != app->tools.end())
      SetToolState(*app, found->second, rows[i].enabled, rows[i].marked);
  }
}

void SetStatus(void* window, const char* text) {
  auto* app = static_cast<AppWindow*>(window);
  if (app != nullptr) gtk_label_set_text(GTK_LABEL(app->status), text != nullptr ? text : "");
}

void InvalidatePage(void* window) {
  auto* app = static_cast<AppWindow*>(window);
  if (app != nullptr) gtk_widget_queue_draw(app->area);
}

std::int32_t OpenMenu(void* window, std::int32_t index) {  // `index`: a row's id
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return 0;
  PopdownAll(*app);
  if (index < 0) return 1;
  if (const auto bar = app->barMenus.find(index); bar != app->barMenus.end()) {
    gtk_menu_button_popup(GTK_MENU_BUTTON(bar->second));
    return 1;
  }
  const auto sub = app->submenus.find(index);
  if (sub == app->submenus.end()) return 0;
  // The submenu as it shows once picked in its menu: its own items, under the bar's menu.
  if (app->callbacks.menuOpening != nullptr) app->callbacks.menuOpening(app->callbacks.data);
  app->submenuPopover = gtk_popover_menu_new_from_model(sub->second.first);
  gtk_widget_set_parent(app->submenuPopover, sub->second.second);
  gtk_popover_set_position(GTK_POPOVER(app->submenuPopover), GTK_POS_BOTTOM);
  gtk_popover_set_has_arrow(GTK_POPOVER(app->submenuPopover), FALSE);
  gtk_popover_popup(GTK_POPOVER(app->submenuPopover));
  return 1;
}

std::int32_t ActivateMenu(void* window, std::int32_t id) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return 0;
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(app->actions), ActionName(id).c_str());
  if (action == nullptr || !g_action_get_enabled(action)) return 0;
  g_action_activate(action, nullptr);
  return 1;
}

std::int32_t ClickButton(void* window, std::int32_t id) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return 0;
  const auto found = app->tools.find(id);
  if (found == app->tools.end() || !gtk_widget_is_sensitive(found->second)) return 0;
  if (GTK_IS_MENU_BUTTON(found->second))
    gtk_menu_button_popup(GTK_MENU_BUTTON(found->second));
  else
    g_signal_emit_by_name(found->second, "clicked");
  return 1;
}

std::int32_t Press(void* window, std::int32_t x, std::int32_t y, std::int32_t endX,
                   std::int32_t endY, std::uint32_t modifiers) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr || !gtk_widget_is_sensitive(app->area)) return 0;
  if (app->callbacks.pagePress != nullptr)
    app->callbacks.pagePress(app->callbacks.data, x, y, endX, endY, modifiers);
  return 1;
}

std::int32_t Screenshot(void* window, const char* path) {
  auto* app = static_cast<AppWindow*>(window);
  return app != nullptr && path != nullptr && WriteScreen(*app, path) ? 1 : 0;
}

void PageOrigin(void* window, std::int32_t* x, std::int32_t* y) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr || x == nullptr || y == nullptr) return;
  *x = *y = 0;
  Display* display = nullptr;
  Window xid = 0;
  int left = 0;
  int top = 0;
  if (!ScreenPlace(app->window, display, xid, left, top)) return;
  // The area within the window's surface: GTK's own offset of the window in its surface,
  // then the area within the window.
  double surfaceX = 0;
  double surfaceY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(app->window), &surfaceX, &surfaceY);
  graphene_point_t at{};
  const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
  if (!gtk_widget_compute_point(app->area, app->window, &origin, &at)) return;
  *x = left + static_cast<std::int32_t>(std::lround(surfaceX + at.x));
  *y = top + static_cast<std::int32_t>(std::lround(surfaceY + at.y));
}

// A screenshot starts at the window's own corner where the window lies on the screen.
void PageOriginInScreenshot(void* window, std::int32_t* x, std::int32_t* y) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr || x == nullptr || y == nullptr) return;
  PageOrigin(window, x, y);
  Display* display = nullptr;
  Window xid = 0;
  int left = 0;
  int top = 0;
  if (!ScreenPlace(app->window, display, xid, left, top)) return;
  *x -= std::max(0, left);
  *y -= std::max(0, top);
}

void RunUntil(const volatile std::int32_t* stop) {
  while (stop != nullptr && *stop == 0) g_main_context_iteration(nullptr, TRUE);
}

void AppProgressBegin(void* window, const char* text) {
  if (auto* app = static_cast<AppWindow*>(window)) {
    PopdownAll(*app);
    qs::gtkview::BeginProgress(app->progress, text);
  }
}

void AppProgressBeginAside(void* window, const char* text) {
  if (auto* app = static_cast<AppWindow*>(window))
    qs::gtkview::BeginProgress(app->progress, text, false);
}

void AppProgressUpdate(void* window, double fraction, const char* text) {
  if (auto* app = static_cast<AppWindow*>(window))
    qs::gtkview::UpdateProgress(app->progress, fraction, text);
}

void AppProgressEnd(void* window) {
  if (auto* app = static_cast<AppWindow*>(window)) qs::gtkview::EndProgress(app->progress);
}

std::int32_t AppProgressCancelled(void* window) {
  auto* app = static_cast<AppWindow*>(window);
  return app != nullptr && qs::gtkview::ProgressCancelled(app->progress) ? 1 : 0;
}

std::int32_t AppProgressCancelPoint(void* window, std::int32_t* x, std::int32_t* y) {
  auto* app = static_cast<AppWindow*>(window);
  GtkWidget* button = app != nullptr ? qs::gtkview::ProgressCancelButton(app->progress) : nullptr;
  int left = 0;
  int top = 0;
  // Not yet laid out: no place to tell.
  if (button == nullptr || x == nullptr || y == nullptr || gtk_widget_get_width(button) <= 0 ||
      !qs::gtkview::ScreenPointOf(button, &left, &top))
    return 0;
  *x = left + gtk_widget_get_width(button) / 2;
  *y = top + gtk_widget_get_height(button) / 2;
  return 1;
}

void AppShowMessage(void* window, const char* text) {
  if (auto* app = static_cast<AppWindow*>(window)) qs::gtkview::ShowMessage(app->progress, text);
}

void ApplyScroll(AppWindow& app) {
  const int areaWidth = gtk_widget_get_width(app.area);
  const int areaHeight = gtk_widget_get_height(app.area);
  ++app.scrolling;
  const auto set = [](GtkWidget* scrollbar, double value, double upper, double page) {
    GtkAdjustment* adjustment = gtk_scrollbar_get_adjustment(GTK_SCROLLBAR(scrollbar));
    gtk_adjustment_configure(adjustment, value, 0, std::max(upper, page), 48,
                             std::max(1.0, page - 48), page);
    if (gtk_widget_get_visible(scrollbar) != (upper > page))
      gtk_widget_set_visible(scrollbar, upper > page);
  };
  set(app.hscroll, app.scroll[0], app.scroll[2], areaWidth);
  set(app.vscroll, app.scroll[1], app.scroll[3], areaHeight);
  --app.scrolling;
}

void SetScroll(void* window, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  app->scroll[0] = x, app->scroll[1] = y, app->scroll[2] = width, app->scroll[3] = height;
  if (app->scrollIdle != 0) return;
  app->scrollIdle = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* a = static_cast<AppWindow*>(data);
        a->scrollIdle = 0;
        ApplyScroll(*a);
        return G_SOURCE_REMOVE;
      },
      app);
}

bool ButtonCentre(void* window, std::int32_t id, std::int32_t* x, std::int32_t* y) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr || x == nullptr || y == nullptr) return false;
  const auto found = app->tools.find(id);
  if (found == app->tools.end() || !gtk_widget_is_drawable(found->second)) return false;
  std::int32_t areaX = 0;
  std::int32_t areaY = 0;
  PageOrigin(window, &areaX, &areaY);
  const graphene_point_t middle = GRAPHENE_POINT_INIT(gtk_widget_get_width(found->second) / 2.0f,
                                                      gtk_widget_get_height(found->second) / 2.0f);
  graphene_point_t at{};
  if (!gtk_widget_compute_point(found->second, app->area, &middle, &at)) return false;
  *x = areaX + static_cast<std::int32_t>(std::lround(at.x));
  *y = areaY + static_cast<std::int32_t>(std::lround(at.y));
  return true;
}

void SetMarksPanel(void* window, bool shown, const char* heading, const char* const* rows,
                   std::int32_t count) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  gtk_widget_set_visible(app->marksPanel, shown);
  if (!shown) return;
  gtk_label_set_text(GTK_LABEL(app->marksHeading), heading != nullptr ? heading : "");
  if (SameMarkRows(app->marksRows, rows, count)) return;
  // Nothing is picked while the rows change (the selection would look for its row among
  // them); the row picked is picked again when its mark is still listed.
  const guint picked = gtk_single_selection_get_selected(app->marksSelection);
  const guint before = g_list_model_get_n_items(G_LIST_MODEL(app->marksRows));
  gtk_single_selection_set_selected(app->marksSelection, GTK_INVALID_LIST_POSITION);
  SetMarkRows(app->marksRows, rows, count);
  if (picked != GTK_INVALID_LIST_POSITION && before == static_cast<guint>(count))
    gtk_single_selection_set_selected(app->marksSelection, picked);
}

void SelectMark(void* window, std::int32_t index) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  const guint count = g_list_model_get_n_items(G_LIST_MODEL(app->marksRows));
  SelectMarkRow(*app, index >= 0 && static_cast<guint>(index) < count ? static_cast<guint>(index)
                                                                      : GTK_INVALID_LIST_POSITION);
}

// GTK's text resolution (Xft/DPI of the desktop's settings), 96 when it has none.
double Resolution(void* window) {
  auto* app = static_cast<AppWindow*>(window);
  GtkSettings* settings =
      app != nullptr ? gtk_settings_get_for_display(gtk_widget_get_display(app->window)) : nullptr;
  int dpi = -1;
  if (settings != nullptr) g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
  return dpi > 0 ? dpi / 1024.0 : 96.0;
}

std::int32_t DescribeToolBar(void* window, char* out, std::size_t outSize) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return 0;
  const std::string text = qs::gtkview::ToolStripDescribe(app->toolbar);
  if (out != nullptr && outSize > 0) {
    const std::size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<std::int32_t>(text.size());
}

void SetPageCursor(void* window, const char* cursor) {
  if (auto* app = static_cast<AppWindow*>(window))
    gtk_widget_set_cursor(app->area, qs::gtkview::CursorFor(cursor));
}

std::int32_t ToolBarOverflowPoint(void* window, std::int32_t* x, std::int32_t* y) {
  auto* app = static_cast<AppWindow*>(window);
  GtkWidget* button = app != nullptr ? qs::gtkview::ToolStripOverflowButton(app->toolbar) : nullptr;
  int left = 0;
  int top = 0;
  if (button == nullptr || x == nullptr || y == nullptr || !gtk_widget_get_child_visible(button) ||
      !qs::gtkview::ScreenPointOf(button, &left, &top))
    return 0;
  *x = left + gtk_widget_get_width(button) / 2;
  *y = top + gtk_widget_get_height(button) / 2;
  return 1;
}

void SetPageBox(void* window, const char* text, const char* extent) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr) return;
  if (text == nullptr) {
    if (PageBoxHasFocus(*app)) gtk_widget_grab_focus(app->area);
    gtk_widget_set_visible(app->pageBox, FALSE);
    app->pageText.clear();
    return;
  }
  gtk_label_set_text(GTK_LABEL(app->pageExtent), extent != nullptr ? extent : "");
  gtk_widget_set_visible(app->pageBox, TRUE);
  if (app->pageText == text && !app->pageEdited) return;
  app->pageText = text;
  if (!app->pageEdited) ResetPageBox(*app);
}

bool FocusPageBox(void* window) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr || !gtk_widget_get_visible(app->pageBox)) return false;
  PopdownAll(*app);
  gtk_widget_grab_focus(app->pageEntry);
  gtk_editable_select_region(GTK_EDITABLE(app->pageEntry), 0, -1);
  return true;
}

std::int32_t DescribePageBox(void* window, char* out, std::size_t outSize) {
  auto* app = static_cast<AppWindow*>(window);
  if (app == nullptr || !gtk_widget_get_visible(app->pageBox)) return 0;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(app->window));
  const std::string text = std::string(gtk_editable_get_text(GTK_EDITABLE(app->pageEntry))) + "\t" +
                           (PageBoxHasFocus(*app) ? "focus"
                            : focus == app->area  ? "page"
                                                  : "other");
  if (out != nullptr && outSize > 0) {
    const std::size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return static_cast<std::int32_t>(text.size());
}

void WatchInput(void*, std::int32_t (*input)(void* data, HWND control, std::int32_t begin),
                void* data) {
  qs::gtkview::WatchWindowInput(input, data);
}

}  // namespace

namespace qs::gtkview {

const qs::platform::GtkAppTable kAppTable = {
    sizeof(qs::platform::GtkAppTable),
    &Open,
    &Close,
    &SetTitle,
    &SetMenus,
    &SetMenuState,
    &SetToolBar,
    &SetStatus,
    &InvalidatePage,
    &OpenMenu,
    &ActivateMenu,
    &ClickButton,
    &Press,
    &Screenshot,
    &PageOrigin,
    &PageOriginInScreenshot,
    &RunUntil,
    &AppProgressBegin,
    &AppProgressUpdate,
    &AppProgressEnd,
    &AppProgressCancelled,
    &AppProgressCancelPoint,
    &AppShowMessage,
    &SetScroll,
    &Resolution,
    &ButtonCentre,
    &SetMarksPanel,
    &DescribeToolBar,
    &ToolBarOverflowPoint,
    &SetPageCursor,
    &AppProgressBeginAside,
    &SetPageBox,
    &FocusPageBox,
    &DescribePageBox,
    &WatchInput,
    &SelectMark,
};

}  // namespace qs::gtkview
