// The toolbar's row (GtkToolStrip.h): a widget of its own that lays its children out left to
// right at their natural widths. When they do not all fit, the first that does not and every
// one after it are taken out of the row (not child-visible, so neither drawn nor focused) and
// the overflow button takes the row's end; its popover is filled, each time it opens, with a
// button for each hidden one that clicks the hidden one.
#include "GtkToolStrip.h"

#include <platform/ImageResources.h>

#include <algorithm>
#include <string>
#include <vector>

// The GtkWidget must stay the first member, because the same address is used as strip, widget and
// GObject. The two pointers hold no references: the button lives as the strip's child, and the
// list lives inside that button's popover.
struct QsToolStrip {
  GtkWidget parent;
  GtkWidget* overflow;
  GtkWidget* list;  // the overflow popover's box
};

// The parent's class structure must come first here as well.
struct QsToolStripClass {
  GtkWidgetClass parentClass;
};

// Defines qs_tool_strip_get_type and the parent class pointer that StripDispose chains up through.
// It needs the class_init and init functions below under exactly these names.
G_DEFINE_TYPE(QsToolStrip, qs_tool_strip, GTK_TYPE_WIDGET)

namespace {

// StripMeasure and StripAllocate must use the same gap, or a row given its natural width could
// still overflow.
constexpr int kToolStripSpacing = 4;

// An unchecked cast: the caller must pass a widget made by ToolStripNew.
QsToolStrip* AsStrip(GtkWidget* widget) { return reinterpret_cast<QsToolStrip*>(widget); }

// The row's children in order, the overflow button left out.
std::vector<GtkWidget*> RowChildren(QsToolStrip* strip) {
  // The list is a copy, so ToolStripClear can unparent children while going through it. Children
  // that are not visible are included, and callers skip them where it matters.
  std::vector<GtkWidget*> children;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(strip)); child != nullptr;
       child = gtk_widget_get_next_sibling(child))
    if (child != strip->overflow) children.push_back(child);
  return children;
}

int NaturalWidth(GtkWidget* child) {
  int minimum = 0;
  int natural = 0;
  gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
  return std::max(minimum, natural);
}

// Goes by the visible flag and not by child-visible, so buttons already moved to the overflow
// still count and the strip keeps asking for room for all of them. Three children of 80 give a
// natural width of 80 + 84 + 84 = 248, the total StripAllocate compares with its width.
void StripMeasure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural,
                  int* minimumBaseline, int* naturalBaseline) {
  QsToolStrip* strip = AsStrip(widget);
  *minimum = *natural = 0;
  *minimumBaseline = *naturalBaseline = -1;
  int count = 0;
  for (GtkWidget* child : RowChildren(strip)) {
    if (!gtk_widget_get_visible(child)) continue;
    int childMinimum = 0;
    int childNatural = 0;
    gtk_widget_measure(child, orientation, -1, &childMinimum, &childNatural, nullptr, nullptr);
    if (orientation == GTK_ORIENTATION_HORIZONTAL) {
      *natural += childNatural + (count > 0 ? kToolStripSpacing : 0);
    } else {
      *minimum = std::max(*minimum, childMinimum);
      *natural = std::max(*natural, childNatural);
    }
    ++count;
  }
  int overflowMinimum = 0;
  int overflowNatural = 0;
  // Measured even while the button is not shown, so the row's height does not change when it
  // appears.
  gtk_widget_measure(strip->overflow, orientation, -1, &overflowMinimum, &overflowNatural, nullptr,
                     nullptr);
  if (orientation == GTK_ORIENTATION_HORIZONTAL) {
    // At its narrowest the row shows the overflow button alone.
    *minimum = overflowNatural;
    *natural = std::max(*natural, *minimum);
  } else {
    *minimum = std::max(*minimum, overflowMinimum);
    *natural = std::max(*natural, overflowNatural);
  }
}

void StripAllocate(GtkWidget* widget, int width, int height, int) {
  QsToolStrip* strip = AsStrip(widget);
  std::vector<GtkWidget*> children;
  std::vector<int> widths;
  int total = 0;
  for (GtkWidget* child : RowChildren(strip)) {
    if (!gtk_widget_get_visible(child)) continue;
    children.push_back(child);
    widths.push_back(NaturalWidth(child));
    total += widths.back() + (children.size() > 1 ? kToolStripSpacing : 0);
  }
  std::size_t shown = children.size();
  // Room for the button is taken off only when the row is too long: a total of 248 in a width of
  // 250 needs no button.
  const bool overflowing = total > width;
  const int overflowWidth = NaturalWidth(strip->overflow);
  if (overflowing) {
    // With a width of 200, a button of 30 and three children of 80, room is 166. The first ends at
    // 80, the second at 84 + 80 = 164, and the third would end at 248, so shown is 2. A negative
    // room shows none.
    const int room = width - overflowWidth - kToolStripSpacing;
    int x = 0;
    shown = 0;
    while (shown < children.size() && x + widths[shown] <= room) {
      x += widths[shown] + kToolStripSpacing;
      ++shown;
    }
    // A separator does not end the row.
    while (shown > 0 && GTK_IS_SEPARATOR(children[shown - 1])) --shown;
  }
  int x = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const bool fits = i < shown;
    // Set both ways on each pass, so a button taken out earlier comes back when the row grows
    // wider.
    gtk_widget_set_child_visible(children[i], fits);
    if (!fits) continue;
    GtkAllocation place = {x, 0, widths[i], height};
    gtk_widget_size_allocate(children[i], &place, -1);
    x += widths[i] + kToolStripSpacing;
  }
  gtk_widget_set_child_visible(strip->overflow, overflowing);
  if (overflowing) {
    // Placed against the right edge, not straight after the last shown child, so it keeps its
    // place whatever number of children fits.
    GtkAllocation place = {width - overflowWidth, 0, overflowWidth, height};
    gtk_widget_size_allocate(strip->overflow, &place, -1);
  }
}

// A button of the overflow list for the tool button `original` (its icon and text).
GtkWidget* OverflowEntry(GtkWidget* original, int indent) {
  GtkWidget* entry = gtk_button_new();
  gtk_button_set_has_frame(GTK_BUTTON(entry), FALSE);
  gtk_widget_add_css_class(entry, "qs-overflow-item");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_start(box, indent);
  const auto* icon = static_cast<const char*>(g_object_get_data(G_OBJECT(original), "qs-icon"));
  GtkWidget* image =
      icon != nullptr && icon[0] != '\0' ? gtk_image_new_from_file(icon) : gtk_image_new();
  // The request also applies to an image without a file, so labels line up whether or not a button
  // has an icon.
  gtk_widget_set_size_request(image, 24, 24);
  gtk_box_append(GTK_BOX(box), image);
  const auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(original), "qs-text"));
  GtkWidget* label = gtk_label_new(text != nullptr ? text : "");
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_box_append(GTK_BOX(box), label);
  if (GTK_IS_TOGGLE_BUTTON(original) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(original)))
    gtk_widget_add_css_class(entry, "qs-marked");
  gtk_button_set_child(GTK_BUTTON(entry), box);
  // The effective state, which also counts insensitive ancestors. Like the mark above, it is read
  // once, when the list is filled.
  gtk_widget_set_sensitive(entry, gtk_widget_is_sensitive(original));
  // A bare pointer without a reference: entries must not outlive the buttons they stand for, which
  // is why ToolStripClear empties the list first.
  g_object_set_data(G_OBJECT(entry), "qs-original", original);
  g_signal_connect(
      entry, "clicked", G_CALLBACK(+[](GtkButton* clicked, gpointer) {
        // The target is read before anything else happens, and the popover is told to close before
        // the command runs. Emitting the original's own signal runs the handlers connected there,
        // so an entry needs no command of its own.
        auto* target = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(clicked), "qs-original"));
        if (GtkWidget* popover = gtk_widget_get_ancestor(GTK_WIDGET(clicked), GTK_TYPE_POPOVER))
          gtk_popover_popdown(GTK_POPOVER(popover));
        if (target != nullptr) g_signal_emit_by_name(target, "clicked");
      }),
      nullptr);
  return entry;
}

// Fills the overflow list with the hidden children, just before it opens.
void FillOverflow(GtkMenuButton*, gpointer data) {
  QsToolStrip* strip = AsStrip(static_cast<GtkWidget*>(data));
  // Built anew each time, since the hidden set, the marks and the sensitivity may have changed
  // since the last opening.
  while (GtkWidget* child = gtk_widget_get_first_child(strip->list))
    gtk_box_remove(GTK_BOX(strip->list), child);
  for (GtkWidget* child : RowChildren(strip)) {
    // Visible but not child-visible is the state StripAllocate gives a child that did not fit. One
    // hidden by its own visible flag gets no entry.
    if (!gtk_widget_get_visible(child) || gtk_widget_get_child_visible(child)) continue;
    if (GTK_IS_SEPARATOR(child)) {
      // A separator is added only after some other item, so the list does not begin with a line.
      if (gtk_widget_get_first_child(strip->list) != nullptr)
        gtk_box_append(GTK_BOX(strip->list), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
      continue;
    }
    if (GTK_IS_MENU_BUTTON(child)) {
      // A flyout lists its buttons under its own title.
      GtkWidget* title =
          gtk_label_new(static_cast<const char*>(g_object_get_data(G_OBJECT(child), "qs-text")));
      gtk_label_set_xalign(GTK_LABEL(title), 0.0f);
      gtk_widget_add_css_class(title, "dim-label");
      gtk_box_append(GTK_BOX(strip->list), title);
      // Entries stand for the flyout's inner buttons, not for the menu button, so a click runs the
      // command without opening the flyout. Only direct children of the popover's box are found;
      // without a popover or box the title stands alone.
      GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(child));
      GtkWidget* box = popover != nullptr ? gtk_popover_get_child(popover) : nullptr;
      for (GtkWidget* inner = box != nullptr ? gtk_widget_get_first_child(box) : nullptr;
           inner != nullptr; inner = gtk_widget_get_next_sibling(inner))
        if (GTK_IS_BUTTON(inner)) gtk_box_append(GTK_BOX(strip->list), OverflowEntry(inner, 12));
      continue;
    }
    if (GTK_IS_BUTTON(child)) gtk_box_append(GTK_BOX(strip->list), OverflowEntry(child, 0));
  }
}

// GObject may call dispose more than once; a second pass finds no children and only chains up.
// Children must be unparented here because the strip parents them itself, and removing the
// overflow button also lets go of the popover and list.
void StripDispose(GObject* object) {
  QsToolStrip* strip = reinterpret_cast<QsToolStrip*>(object);
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(strip)))
    gtk_widget_unparent(child);
  strip->overflow = nullptr;
  strip->list = nullptr;
  G_OBJECT_CLASS(qs_tool_strip_parent_class)->dispose(object);
}

}  // namespace

static void qs_tool_strip_class_init(QsToolStripClass* klass) {
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->measure = &StripMeasure;
  widgetClass->size_allocate = &StripAllocate;
  G_OBJECT_CLASS(klass)->dispose = &StripDispose;
  gtk_widget_class_set_css_name(widgetClass, "toolbar");
  gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_TOOLBAR);
}

static void qs_tool_strip_init(QsToolStrip* strip) {
  strip->overflow = gtk_menu_button_new();
  const std::string icon = qs::platform::ImageFile("overflow");
  // Without a picture the button shows a character, so it is not left blank.
  if (!icon.empty())
    gtk_menu_button_set_child(GTK_MENU_BUTTON(strip->overflow),
                              gtk_image_new_from_file(icon.c_str()));
  else
    gtk_menu_button_set_label(GTK_MENU_BUTTON(strip->overflow), "\u00bb");
  gtk_widget_set_tooltip_text(strip->overflow, "More Buttons");
  gtk_widget_add_css_class(strip->overflow, "qs-tool");
  gtk_widget_add_css_class(strip->overflow, "qs-overflow");
  gtk_accessible_update_property(GTK_ACCESSIBLE(strip->overflow), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 "More Buttons", -1);
  GtkWidget* popover = gtk_popover_new();
  gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
  // The list hangs from the button's right edge, inside the window.
  gtk_widget_set_halign(popover, GTK_ALIGN_END);
  strip->list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_popover_set_child(GTK_POPOVER(popover), strip->list);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(strip->overflow), popover);
  // The strip is passed as bare data with nothing to free: the button is its child, and a
  // reference back would keep the strip alive.
  gtk_menu_button_set_create_popup_func(GTK_MENU_BUTTON(strip->overflow), &FillOverflow, strip,
                                        nullptr);
  gtk_widget_set_parent(strip->overflow, GTK_WIDGET(strip));
  // Stays out of sight until StripAllocate finds that the row is too long.
  gtk_widget_set_child_visible(strip->overflow, FALSE);
}

namespace qs::gtkview {

GtkWidget* ToolStripNew() { return GTK_WIDGET(g_object_new(qs_tool_strip_get_type(), nullptr)); }

// Inserting before the overflow button keeps that button the last child, while the others stay in
// the order they were added.
void ToolStripAppend(GtkWidget* strip, GtkWidget* child) {
  gtk_widget_insert_before(child, strip, AsStrip(strip)->overflow);
}

void ToolStripClear(GtkWidget* widget) {
  QsToolStrip* strip = AsStrip(widget);
  // The overflow list's entries point at the buttons that go now.
  gtk_menu_button_popdown(GTK_MENU_BUTTON(strip->overflow));
  while (GtkWidget* entry = gtk_widget_get_first_child(strip->list))
    gtk_box_remove(GTK_BOX(strip->list), entry);
  // The overflow button is not among these, so the strip can be filled again with ToolStripAppend.
  for (GtkWidget* child : RowChildren(strip)) gtk_widget_unparent(child);
  gtk_widget_queue_resize(widget);
}

// The button still belongs to the strip; the caller gets no reference.
GtkWidget* ToolStripOverflowButton(GtkWidget* strip) { return AsStrip(strip)->overflow; }

// Writes one line per visible button with tab-separated fields, for example button, Save, icon,
// row, then a menu line with open or closed, then the entries if it is open. The row or overflow
// field reflects the last StripAllocate.
std::string ToolStripDescribe(GtkWidget* widget) {
  QsToolStrip* strip = AsStrip(widget);
  const auto textOf = [](GtkWidget* button) {
    const auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "qs-text"));
    return std::string(text != nullptr ? text : "");
  };
  std::string out;
  for (GtkWidget* child : RowChildren(strip)) {
    // In GTK 4 a GtkMenuButton is not a GtkButton, so both types have to be tested.
    if (!gtk_widget_get_visible(child) || (!GTK_IS_BUTTON(child) && !GTK_IS_MENU_BUTTON(child)))
      continue;
    const auto* icon = static_cast<const char*>(g_object_get_data(G_OBJECT(child), "qs-icon"));
    const bool hasIcon = icon != nullptr && icon[0] != '\0';
    // A button shows a label when its child is one, or holds one beside the icon.
    GtkWidget* shown = GTK_IS_MENU_BUTTON(child) ? gtk_menu_button_get_child(GTK_MENU_BUTTON(child))
                                                 : gtk_button_get_child(GTK_BUTTON(child));
    // A box counts as a label without a look inside it, so code that builds buttons should use one
    // only when it holds text.
    const bool hasLabel = shown != nullptr && (GTK_IS_LABEL(shown) || GTK_IS_BOX(shown));
    const char* tip = gtk_widget_get_tooltip_text(child);
    out += std::string("button\t") + (tip != nullptr ? tip : "") + "\t" +
           (hasIcon && hasLabel ? "icon+label"
            : hasIcon           ? "icon"
                                : "label") +
           "\t" + (gtk_widget_get_child_visible(child) ? "row" : "overflow") + "\n";
  }
  GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(strip->overflow));
  const bool open = popover != nullptr && gtk_widget_get_mapped(GTK_WIDGET(popover));
  out += std::string("menu\t") + (open ? "open" : "closed") + "\n";
  // A closed popover may still hold entries from its last opening, so they are listed only while
  // it is open. Separators and flyout titles carry no original and are passed over.
  if (open)
    for (GtkWidget* entry = gtk_widget_get_first_child(strip->list); entry != nullptr;
         entry = gtk_widget_get_next_sibling(entry))
      if (auto* original =
              static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(entry), "qs-original")))
        out += "entry\t" + textOf(original) + "\n";
  return out;
}

}  // namespace qs::gtkview
