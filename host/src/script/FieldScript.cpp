// The field objects of document scripts. getField(name) answers an object whose properties
// are read from the document each time; addField(name, type, page, rect) adds a widget and
// answers the object of its field, whose properties a script may also set: the settings go
// to the field (flags, default value, tooltip) or to the added widget (border, display, text
// appearance). Properties of a field from getField are read only.
#include "script/FieldScript.h"

#include <cmath>
#include <cstring>
#include <string>

#include "script/FieldEditing.h"
#include "script/ScriptRun.h"

namespace qs::host::script {
namespace {

constexpr const char* kIndexKey = DUK_HIDDEN_SYMBOL("fieldIndex");
constexpr const char* kWritableKey = DUK_HIDDEN_SYMBOL("fieldWritable");
constexpr const char* kPrototypeKey = DUK_HIDDEN_SYMBOL("fieldPrototype");

struct PropertyName {
  const char* name;
  FieldProperty property;
};
constexpr PropertyName kProperties[] = {
    {"name", FieldProperty::Name},
    {"type", FieldProperty::Type},
    {"value", FieldProperty::Value},
    {"rect", FieldProperty::Rect},
    {"borderStyle", FieldProperty::BorderStyle},
    {"display", FieldProperty::Display},
    {"readonly", FieldProperty::ReadOnly},
    {"required", FieldProperty::Required},
    {"defaultValue", FieldProperty::DefaultValue},
    {"textSize", FieldProperty::TextSize},
    {"textColor", FieldProperty::TextColor},
    {"textFont", FieldProperty::TextFont},
    {"userName", FieldProperty::UserName},
};
constexpr int kPropertyCount = sizeof kProperties / sizeof kProperties[0];

// The index into the run's fields of the field object `this`; -1 when `this` is none.
int FieldIndexOfThis(duk_context* ctx) {
  duk_push_this(ctx);
  int index = -1;
  if (duk_is_object(ctx, -1)) {
    duk_get_prop_string(ctx, -1, kIndexKey);
    index = duk_get_int_default(ctx, -1, -1);
    duk_pop(ctx);
  }
  duk_pop(ctx);
  return index;
}

bool ThisIsWritable(duk_context* ctx) {
  duk_push_this(ctx);
  duk_get_prop_string(ctx, -1, kWritableKey);
  const bool writable = duk_get_boolean_default(ctx, -1, false) != 0;
  duk_pop_2(ctx);
  return writable;
}

// A new field object for the run's field `index`, on the stack.
void PushFieldObject(duk_context* ctx, int index, bool writable) {
  duk_push_object(ctx);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kPrototypeKey);
  duk_set_prototype(ctx, -3);
  duk_pop(ctx);
  duk_push_int(ctx, index);
  duk_put_prop_string(ctx, -2, kIndexKey);
  duk_push_boolean(ctx, writable);
  duk_put_prop_string(ctx, -2, kWritableKey);
}

// The run's index of the field and widget, taken in when new.
int Remember(ScriptRun& run, ScriptField field) {
  for (size_t i = 0; i < run.fields.size(); ++i)
    if (field.field.isSameObjectAs(run.fields[i].first) &&
        field.widget.isSameObjectAs(run.fields[i].second))
      return static_cast<int>(i);
  run.fields.emplace_back(field.field, field.widget);
  return static_cast<int>(run.fields.size() - 1);
}

duk_ret_t GetProperty(duk_context* ctx) {
  const int magic = duk_get_current_magic(ctx);
  ScriptRun& run = RunOf(ctx);
  const int index = FieldIndexOfThis(ctx);
  if (index < 0 || index >= static_cast<int>(run.fields.size()) || magic < 0 ||
      magic >= kPropertyCount)
    return duk_type_error(ctx, "not a field object");
  if (!Guarded(run, [&] {
        const auto& [field, widget] = run.fields[static_cast<size_t>(index)];
        run.scratch[0] = ReadFieldProperty({field, widget}, kProperties[magic].property);
      }))
    return ThrowRunError(ctx);
  duk_push_string(ctx, run.scratch[0].c_str());
  duk_json_decode(ctx, -1);
  return 1;
}

// An assigned value as read off the interpreter's stack: nothing here needs destroying, as
// the interpreter may unwind while it is read (a value's toString may throw).
struct RawInput {
  const char* text = nullptr;  // valid while the value is on the stack
  duk_size_t length = 0;
  double number = 0;
  bool flag = false;
  double colour[4] = {};
  int colourCount = 0;
};

// Reads the assigned value (argument 0); false when it has the wrong form.
bool ReadInput(duk_context* ctx, FieldProperty property, RawInput& raw) {
  switch (property) {
    case FieldProperty::ReadOnly:
    case FieldProperty::Required:
      raw.flag = duk_to_boolean(ctx, 0) != 0;
      return true;
    case FieldProperty::Display:
    case FieldProperty::TextSize:
      if (!duk_is_number(ctx, 0)) return false;
      raw.number = duk_get_number(ctx, 0);
      return std::isfinite(raw.number);
    case FieldProperty::TextColor: {
      if (!duk_is_array(ctx, 0)) return false;
      const duk_size_t length = duk_get_length(ctx, 0);
      if (length < 1 || length > 5) return false;
      duk_get_prop_index(ctx, 0, 0);
      if (!duk_is_string(ctx, -1)) return false;
      duk_replace(ctx, 0);  // the colour space's name stays on the stack while it is used
      raw.text = duk_get_lstring(ctx, 0, &raw.length);
      raw.colourCount = static_cast<int>(length) - 1;
      return true;
    }
    default:
      if (duk_is_null_or_undefined(ctx, 0)) return true;
      raw.text = duk_to_lstring(ctx, 0, &raw.length);
      return true;
  }
}

// The numbers of a colour array (argument 0, before ReadInput replaced it, kept at 1).
bool ReadColour(duk_context* ctx, RawInput& raw) {
  for (int i = 0; i < raw.colourCount; ++i) {
    duk_get_prop_index(ctx, 1, static_cast<duk_uarridx_t>(i + 1));
    const bool number = duk_is_number(ctx, -1) != 0;
    raw.colour[i] = number ? duk_get_number(ctx, -1) : 0;
    duk_pop(ctx);
    if (!number || !std::isfinite(raw.colour[i])) return false;
  }
  return true;
}

duk_ret_t SetProperty(duk_context* ctx) {
  const int magic = duk_get_current_magic(ctx);
  ScriptRun& run = RunOf(ctx);
  const int index = FieldIndexOfThis(ctx);
  if (index < 0 || index >= static_cast<int>(run.fields.size()) || magic < 0 ||
      magic >= kPropertyCount)
    return duk_type_error(ctx, "not a field object");
  const PropertyName& name = kProperties[magic];
  switch (name.property) {
    case FieldProperty::Name:
    case FieldProperty::Type:
    case FieldProperty::Value:
    case FieldProperty::Rect:
      return duk_type_error(ctx, "%s: a field's %s can't be set here", name.name, name.name);
    default:
      break;
  }
  if (!ThisIsWritable(ctx))
    return duk_type_error(ctx, "%s: only a field that addField answered can be changed", name.name);
  duk_set_top(ctx, 1);
  duk_dup(ctx, 0);  // the value itself at 1, for a colour array's numbers
  RawInput raw;
  if (!ReadInput(ctx, name.property, raw) ||
      (name.property == FieldProperty::TextColor && !ReadColour(ctx, raw)))
    return duk_range_error(ctx, "%s: not a value for this property", name.name);
  if (!Guarded(run, [&] {
        PropertyInput input;
        if (raw.text != nullptr) input.text = ScriptStringToUtf8(raw.text, raw.length);
        input.number = raw.number;
        input.flag = raw.flag;
        std::memcpy(input.colour, raw.colour, sizeof raw.colour);
        input.colourCount = raw.colourCount;
        const auto& [field, widget] = run.fields[static_cast<size_t>(index)];
        WriteFieldProperty(*run.doc, {field, widget}, name.property, input);
      }))
    return ThrowRunError(ctx);
  return 0;
}

// getField(name): null when the document has no field of that name.
duk_ret_t GetField(duk_context* ctx) {
  const char* wanted = duk_require_string(ctx, 0);
  ScriptRun& run = RunOf(ctx);
  int index = -1;
  if (!Guarded(run, [&] {
        ScriptField field = FindScriptField(*run.doc, wanted);
        if (!field.field.isNull()) index = Remember(run, field);
      }))
    return ThrowRunError(ctx);
  if (index < 0) {
    duk_push_null(ctx);
    return 1;
  }
  PushFieldObject(ctx, index, false);
  return 1;
}

constexpr const char* kKinds[] = {"text",     "button",  "checkbox", "radiobutton",
                                  "combobox", "listbox", "signature"};

// addField(name, type, page, rect): the new widget's field, whose properties can be set.
duk_ret_t AddField(duk_context* ctx) {
  const char* name = duk_require_string(ctx, 0);
  const char* kind = duk_require_string(ctx, 1);
  bool known = false;
  for (const char* k : kKinds) known = known || std::strcmp(kind, k) == 0;
  if (!known) return duk_range_error(ctx, "addField: \"%s\" is no field type", kind);
  const double page = duk_is_number(ctx, 2) ? duk_get_number(ctx, 2) : NAN;
  ScriptRun& run = RunOf(ctx);
  int pages = 0;
  if (!Guarded(run, [&] { pages = static_cast<int>(pd::Pages(*run.doc).size()); }))
    return ThrowRunError(ctx);
  if (!(page >= 0 && page < pages && page == std::floor(page)))
    return duk_range_error(ctx, "addField: the page is none of 0 to %d", pages - 1);
  double rect[4] = {};
  bool rectOk = duk_is_array(ctx, 3) && duk_get_length(ctx, 3) == 4;
  for (duk_uarridx_t i = 0; rectOk && i < 4; ++i) {
    duk_get_prop_index(ctx, 3, i);
    rectOk = duk_is_number(ctx, -1) && std::isfinite(duk_get_number(ctx, -1));
    rect[i] = rectOk ? duk_get_number(ctx, -1) : 0;
    duk_pop(ctx);
  }
  if (!rectOk) return duk_range_error(ctx, "addField: the rect is no array of 4 numbers");
  int index = -1;
  if (!Guarded(run, [&] {
        index = Remember(run, AddScriptField(*run.doc, name, kind, static_cast<int>(page), rect));
      }))
    return ThrowRunError(ctx);
  PushFieldObject(ctx, index, true);
  return 1;
}

}  // namespace

void InstallFieldCalls(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_push_object(ctx);
  for (int i = 0; i < kPropertyCount; ++i) {
    duk_push_string(ctx, kProperties[i].name);
    duk_push_c_function(ctx, GetProperty, 0);
    duk_set_magic(ctx, -1, i);
    duk_push_c_function(ctx, SetProperty, 1);
    duk_set_magic(ctx, -1, i);
    duk_def_prop(ctx, -4,
                 DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
  }
  duk_put_prop_string(ctx, -2, kPrototypeKey);
  duk_pop(ctx);
  duk_push_c_function(ctx, GetField, 1);
  duk_put_prop_string(ctx, -2, "getField");
  duk_push_c_function(ctx, AddField, 4);
  duk_put_prop_string(ctx, -2, "addField");
}

}  // namespace qs::host::script
