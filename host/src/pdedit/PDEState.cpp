// Graphics-state records and the colour-space and ExtGState objects they name.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "content/PageContent.h"
#include "cos/CosImpl.h"
#include "pdedit/PDEState.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace content {
namespace {

// Raise doesn't return, so the checks below can use a call to this as a guard and carry on without
// an else branch.
[[noreturn]] void Bad(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

// Takes the name without its slash. Zero means that the name alone doesn't fix a count, and
// callers then look at the space object or refuse. The Cal families and Lab are counted too, so a
// caller that needs a true device space must also test the "Device" prefix.
int DeviceComponents(const std::string& name) {
  if (name == "DeviceGray" || name == "CalGray") return 1;
  if (name == "DeviceRGB" || name == "CalRGB" || name == "Lab") return 3;
  if (name == "DeviceCMYK") return 4;
  return 0;
}

// The family of a colour state's space ("/DeviceRGB", a resource name, ...).
std::string FamilyOf(const ColorState& color) {
  // These spaces are named by the string itself, so the object isn't consulted; substr(1) drops
  // the slash, and an empty space reads as DeviceGray. Any other string may be just a resource
  // name, so the family has to come from the object.
  if (color.device || color.space.rfind("/Device", 0) == 0 || color.space == "/Pattern")
    return color.space.empty() ? "DeviceGray" : color.space.substr(1);
  QPDFObjectHandle cs = color.spaceObject;
  if (cs.isName()) return cs.getName().substr(1);
  // An array space such as [/ICCBased stream] carries its family as the first item.
  if (cs.isArray() && cs.getArrayNItems() > 0 && cs.getArrayItem(0).isName())
    return cs.getArrayItem(0).getName().substr(1);
  return "Unknown";
}

// The number of components of a colour space object; 0 when it cannot say.
int ComponentsOf(QPDFObjectHandle cs) {
  if (cs.isName()) return DeviceComponents(cs.getName().substr(1));
  if (!cs.isArray() || cs.getArrayNItems() == 0 || !cs.getArrayItem(0).isName()) return 0;
  const std::string family = cs.getArrayItem(0).getName().substr(1);
  if (family == "ICCBased") {
    QPDFObjectHandle stream = cs.getArrayNItems() > 1 ? cs.getArrayItem(1) : cs;
    QPDFObjectHandle n =
        stream.isStream() ? stream.getDict().getKey("/N") : QPDFObjectHandle::newNull();
    // A count outside 1 to 32 is treated as unknown, which sends BorrowedColorSpace to the number
    // of colour values instead.
    return n.isInteger() && n.getIntValue() >= 1 && n.getIntValue() <= 32
               ? static_cast<int>(n.getIntValue())
               : 0;
  }
  // One number selects the colour here, an index or a tint, whatever the base or alternate space
  // holds.
  if (family == "Indexed" || family == "I" || family == "Separation") return 1;
  if (family == "DeviceN") {
    // DeviceN has one component for each colorant name, so the length of the names array is the
    // count.
    QPDFObjectHandle names = cs.getArrayNItems() > 1 ? cs.getArrayItem(1) : cs;
    return names.isArray() ? names.getArrayNItems() : 0;
  }
  return DeviceComponents(family);
}

}  // namespace

// Device spaces and pattern spaces are the same everywhere; any other space is the object
// its colour names, so two spaces of one family (an ICC RGB and an ICC CMYK space) are two
// objects, one per object and document. Without a document the space is known only by its
// family and component count.
PDEColorSpace BorrowedColorSpace(const ColorState& color, DocContent* doc) {
  const std::string family = FamilyOf(color);
  int n = DeviceComponents(family);
  // True for families whose name gives no count, Pattern aside; only these are looked up through
  // the space object and kept per document.
  const bool named = n == 0 && family != "Pattern";
  if (named) n = ComponentsOf(color.spaceObject);
  // Last resort: as many components as the colour has values. A Pattern colour with three values
  // gets 3.
  if (n == 0) n = static_cast<int>(color.values.size());
  // The slot is taken by reference, so the first call stores the new object in the cache and later
  // calls with the same key return the same pointer.
  const auto make = [&](PDEObjectRec*& slot) {
    if (slot == nullptr) {
      auto* space = new PDEColorSpaceRec(family, n);
      space->refs = 1 << 30;  // borrowed: callers' releases never free it
      slot = space;
    }
    return static_cast<PDEColorSpace>(slot);
  };
  if (doc != nullptr && named) {
    // An indirect space is keyed by its object and generation number, a direct one by its written
    // form, so equal direct arrays in one document share one object.
    QPDFObjectHandle cs = color.spaceObject;
    const std::string key = cs.isIndirect() ? "colour space " + cs.getObjGen().unparse(' ')
                                            : "colour space " + cs.unparse();
    return make(doc->Borrowed(key));
  }
  static std::mutex lock;
  // Never freed (not even at exit): the objects are handed out borrowed. They hold no
  // document's objects.
  static auto* spaces = new std::map<std::string, PDEObjectRec*>;
  // Held until the return, because make works on a reference into the map.
  std::lock_guard<std::mutex> hold(lock);
  // The count is part of the key, as in "DeviceRGB/3", since one family can occur with different
  // counts and the object's count is fixed when it is made.
  return make((*spaces)[family + "/" + std::to_string(n)]);
}

// The count written is the number of values copied, at most 8, and not the component count of the
// space.
void FillColorSpec(const ColorState& color, PDEColorSpec& spec, DocContent* doc) {
  spec = PDEColorSpec{};
  spec.space = BorrowedColorSpace(color, doc);
  const size_t n = std::min<size_t>(color.values.size(), 8);
  for (size_t i = 0; i < n; ++i) spec.value.color[i] = ToFixed(color.values[i]);
  spec.value.count = static_cast<ASInt32>(n);
}

// With a space object, its component count decides and the record's count is ignored. Without one
// the count picks the space: 4 gives CMYK, 3 gives RGB and anything else gray, so a count of 2
// ends as gray with one value. Values are clamped to 0 to 1.
ColorState ColorFromSpec(const PDEColorSpec& spec, const char* call) {
  ColorState color;
  ASInt32 n = std::max<ASInt32>(0, std::min<ASInt32>(spec.value.count, 8));
  if (spec.space != nullptr) {
    if (spec.space->type != kPDEColorSpace)
      Bad(call, "the colour space is not a colour space object");
    const auto& space = static_cast<const PDEColorSpaceRec&>(*spec.space);
    // Both tests are needed: the prefix turns away CalRGB and Lab, which have a count, and the
    // count turns away DeviceN, which has the prefix.
    if (space.name.rfind("Device", 0) != 0 || DeviceComponents(space.name) == 0)
      Raise(kASErrUnsupported,
            std::string(call) + ": only device colour spaces can be set (" + space.name + ")");
    n = DeviceComponents(space.name);
  }
  color.device = true;
  color.valuesSet = true;
  color.set = true;
  color.space = n == 4 ? "/DeviceCMYK" : n == 3 ? "/DeviceRGB" : "/DeviceGray";
  if (n != 3 && n != 4) n = 1;
  color.values.clear();
  for (ASInt32 i = 0; i < n; ++i)
    color.values.push_back(std::clamp(FromFixed(spec.value.color[i]), 0.0, 1.0));
  return color;
}

// The ExtGState is left null, which ApplyGStateRecord takes as "keep the present ones". Not every
// record filled here can be applied again: a fill in an ICCBased space, for example, is refused by
// ColorFromSpec.
void FillGStateRecord(const GraphicsState& gs, PDEGraphicState& state, DocContent* doc) {
  state = PDEGraphicState{};
  state.wasSetFlags = 0x07FF;
  FillColorSpec(gs.fill, state.fillColorSpec, doc);
  FillColorSpec(gs.stroke, state.strokeColorSpec, doc);
  state.lineWidth = ToFixed(gs.lineWidth);
  state.lineCap = gs.lineCap;
  state.lineJoin = gs.lineJoin;
  state.miterLimit = ToFixed(gs.miterLimit);
  state.flatness = gs.flatness < 0 ? -fixedOne : ToFixed(gs.flatness);
  // Atoms hold the intent without its slash; ApplyGStateRecord puts it back.
  state.renderIntent =
      gs.intent.empty() ? ASAtomNull : impl::ASAtomFromString(gs.intent.c_str() + 1);
  QPDFObjectHandle dash = gs.dashArray;
  if (dash.isArray()) {
    for (QPDFObjectHandle item : dash.aitems()) {
      // Dashes past the record's capacity are dropped, and an item that isn't a number becomes 0.
      if (state.dashCount >= kPDEMaxDashes) break;
      state.dash[state.dashCount++] = item.isNumber() ? ToFixed(item.getNumericValue()) : 0;
    }
  }
  state.dashPhase = ToFixed(gs.dashPhase);
  state.extGState = nullptr;
}

// Needs the whole record, unlike the read calls, which copy as much as the caller's size allows.
void ApplyGStateRecord(const PDEGraphicState* record, ASUns32 size, GraphicsState& gs,
                       const char* call) {
  if (record == nullptr || size < sizeof(PDEGraphicState))
    Bad(call, "no complete graphics-state record");
  const PDEGraphicState& state = *record;
  gs.fill = ColorFromSpec(state.fillColorSpec, call);
  gs.stroke = ColorFromSpec(state.strokeColorSpec, call);
  if (state.lineWidth < 0) Bad(call, "negative line width");
  gs.lineWidth = FromFixed(state.lineWidth);
  // Cap, join, miter limit and flatness are brought into range silently, while a negative line
  // width or a bad dash raises.
  gs.lineCap = std::clamp<ASInt32>(state.lineCap, 0, 2);
  gs.lineJoin = std::clamp<ASInt32>(state.lineJoin, 0, 2);
  gs.miterLimit = std::max(1.0, FromFixed(state.miterLimit));
  // Zero and below become -1, the negative value that FillGStateRecord reports as minus one.
  gs.flatness = state.flatness > 0 ? std::min(100.0, FromFixed(state.flatness)) : -1;
  gs.intent = state.renderIntent == ASAtomNull || state.renderIntent == 0
                  ? std::string()
                  : "/" + std::string(impl::ASAtomGetString(state.renderIntent));
  if (state.dashCount < 0 || state.dashCount > kPDEMaxDashes) Bad(call, "dash count out of range");
  // No dashes means a solid line, so the phase is cleared as well.
  if (state.dashCount == 0) {
    gs.dashArray = QPDFObjectHandle::newNull();
    gs.dashPhase = 0;
  } else {
    QPDFObjectHandle dash = QPDFObjectHandle::newArray();
    bool positive = false;
    for (ASInt32 i = 0; i < state.dashCount; ++i) {
      if (state.dash[i] < 0) Bad(call, "negative dash length");
      positive = positive || state.dash[i] > 0;
      dash.appendItem(QPDFObjectHandle::newReal(FromFixed(state.dash[i]), 4, true));
    }
    // Single zeros are fine, so 0 3 passes, but 0 0 would give a pattern that never advances.
    if (!positive) Bad(call, "every dash length is zero");
    gs.dashArray = dash;
    gs.dashPhase = FromFixed(state.dashPhase);
  }
  gs.set |= kSetLineWidth | kSetLineCap | kSetLineJoin | kSetMiterLimit | kSetDash;
  if (state.extGState != nullptr) {
    if (state.extGState->type != kPDEExtGState) Bad(call, "extGState is not an ExtGState object");
    const auto& ext = static_cast<const PDEExtGStateRec&>(*state.extGState);
    // The given ExtGState replaces the whole list. Its dictionary is shared through the handle, so
    // opacity set on it later shows here too.
    gs.extGStates.clear();
    gs.extGStates.push_back(Resource{"/GS", ext.dict});
  }
}

void FillTextStateRecord(const TextState& ts, PDETextState& out) {
  out = PDETextState{};
  out.wasSetFlags = 0x3F;
  out.charSpacing = ToFixed(ts.charSpace);
  out.wordSpacing = ToFixed(ts.wordSpace);
  out.renderMode = ts.render;
  out.fontSize = ToFixed(ts.size);
  // The state keeps a factor and the record a percentage: 0.8 is written as 80.
  out.hScale = ToFixed(ts.hscale * 100);
  out.textRise = ToFixed(ts.rise);
}

// A null record is allowed and resets the text state to plain values, with size and scale 1.
void ApplyTextStateRecord(const PDETextState* record, ASUns32 size, TextState& ts,
                          const char* call) {
  if (record == nullptr) {
    ts.charSpace = ts.wordSpace = ts.rise = 0;
    ts.hscale = 1;
    ts.size = 1;
    ts.render = 0;
    return;
  }
  if (size < sizeof(PDETextState)) Bad(call, "no complete text-state record");
  if (record->renderMode < 0 || record->renderMode > 7) Bad(call, "rendering mode out of range");
  ts.charSpace = FromFixed(record->charSpacing);
  ts.wordSpace = FromFixed(record->wordSpacing);
  ts.render = record->renderMode;
  // A zero size or scale in the record becomes 1; otherwise the percentage turns back into a
  // factor, 50 into 0.5.
  ts.size = record->fontSize == 0 ? 1.0 : FromFixed(record->fontSize);
  ts.hscale = record->hScale == 0 ? 1.0 : FromFixed(record->hScale) / 100;
  ts.rise = FromFixed(record->textRise);
}

}  // namespace content

namespace impl {

using namespace content;

// Makes a new object on each call, apart from the shared ones of BorrowedColorSpace. DeviceN fails
// on its zero count, CalGray on its prefix.
PDEColorSpace PDEColorSpaceCreateFromName(ASAtom name) {
  const std::string family = ASAtomGetString(name);
  const int n = DeviceComponents(family);
  if (family.rfind("Device", 0) != 0 || n == 0)
    Raise(kASErrBadParameter, "PDEColorSpaceCreateFromName: not a device colour space: " + family);
  return new PDEColorSpaceRec(family, n);
}

ASAtom PDEColorSpaceGetName(PDEColorSpace space) {
  if (space == nullptr || space->type != kPDEColorSpace)
    Bad("PDEColorSpaceGetName", "not a colour space");
  return ASAtomFromString(static_cast<PDEColorSpaceRec&>(*space).name.c_str());
}

// Returns the count stored at creation; where the space couldn't say, that is the number of values
// in the colour that first asked for it.
ASInt32 PDEColorSpaceGetNumComps(PDEColorSpace space) {
  if (space == nullptr || space->type != kPDEColorSpace)
    Bad("PDEColorSpaceGetNumComps", "not a colour space");
  return static_cast<PDEColorSpaceRec&>(*space).components;
}

// A new ExtGState: an indirect dictionary /Type /ExtGState in the document, which the
// opacity calls fill in and which elements given it name in their resources.
PDEExtGState PDEExtGStateNew(CosDoc doc) {
  CosDocRec& d = cos::Doc(doc, "PDEExtGStateNew");
  auto* state = new PDEExtGStateRec();
  // Being indirect, the one dictionary can be referred to from several resource dictionaries.
  state->dict = d.qpdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /ExtGState >>"));
  ++d.changes;
  return state;
}

namespace {
// Writes straight into the shared dictionary, replacing an earlier value. Opacity is clamped, so
// 1.5 is stored as 1.
void SetOpacity(PDEExtGState state, ASFixed opacity, const char* key, const char* call) {
  if (state == nullptr || state->type != kPDEExtGState) Bad(call, "not an ExtGState object");
  const double value = std::clamp(FromFixed(opacity), 0.0, 1.0);
  static_cast<PDEExtGStateRec&>(*state).dict.replaceKey(key,
                                                        QPDFObjectHandle::newReal(value, 4, true));
}
}  // namespace

// The two keys differ only in case: /ca is for fills, /CA for strokes.
void PDEExtGStateSetOpacityFill(PDEExtGState state, ASFixed opacity) {
  SetOpacity(state, opacity, "/ca", "PDEExtGStateSetOpacityFill");
}

void PDEExtGStateSetOpacityStroke(PDEExtGState state, ASFixed opacity) {
  SetOpacity(state, opacity, "/CA", "PDEExtGStateSetOpacityStroke");
}

}  // namespace impl
}  // namespace qs::host
