// Whether a page uses transparency: a transparency group, constant opacity below 1, a soft
// mask or a blend mode other than Normal, on the page or in anything its resources draw.
#include <set>
#include <string>

#include "content/PageContent.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

class TransparencyFinder {
 public:
  // A page, form or annotation appearance dictionary (or a stream's dictionary): its own
  // /Group, then what its resources hold.
  bool InObject(QPDFObjectHandle dict, QPDFObjectHandle resources) {
    if (!dict.isDictionary()) return false;
    QPDFObjectHandle group = dict.getKey("/Group");
    if (group.isDictionary() && group.getKey("/S").isName() &&
        group.getKey("/S").getName() == "/Transparency")
      return true;
    return InResources(resources);
  }

  // A form XObject, tiling pattern or Type 3 glyph holder: a stream (or dictionary) with
  // its own /Resources.
  bool InForm(QPDFObjectHandle form) {
    if (!FirstVisit(form)) return false;
    QPDFObjectHandle dict = form.isStream() ? form.getDict() : form;
    return InObject(dict, dict.getKey("/Resources"));
  }

 private:
  bool FirstVisit(QPDFObjectHandle object) {
    if (!object.isIndirect()) return true;
    return seen_.insert(object.getObjGen()).second;
  }

  // Each form, pattern or font whose resources are read is one step deeper: past
  // kPDEMaxFormDepth the page fails rather than overflow the stack (20,000 forms nested).
  bool InResources(QPDFObjectHandle resources) {
    if (!resources.isDictionary() || !FirstVisit(resources)) return false;
    if (depth_ >= kPDEMaxFormDepth)
      Raise(kPDErrDamaged, "forms, patterns and Type 3 fonts nested deeper than " +
                               std::to_string(kPDEMaxFormDepth) +
                               "; whether the page uses transparency cannot be told");
    ++depth_;
    const bool found = InNamed(resources);
    --depth_;
    return found;
  }

  bool InNamed(QPDFObjectHandle resources) {
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    if (states.isDictionary())
      for (auto& [name, state] : states.ditems())
        if (InExtGState(state)) return true;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary())
      for (auto& [name, xobject] : xobjects.ditems())
        if (InXObject(xobject)) return true;
    QPDFObjectHandle patterns = resources.getKey("/Pattern");
    if (patterns.isDictionary())
      for (auto& [name, pattern] : patterns.ditems())
        if (InPattern(pattern)) return true;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (fonts.isDictionary())
      for (auto& [name, font] : fonts.ditems())
        if (font.isDictionary() && font.getKey("/Resources").isDictionary() && InForm(font))
          return true;
    return false;
  }

  static bool Below1(QPDFObjectHandle value) {
    return value.isNumber() && value.getNumericValue() < 1.0;
  }

  static bool NonNormalBlend(QPDFObjectHandle mode) {
    const auto nonNormal = [](QPDFObjectHandle name) {
      return name.isName() && name.getName() != "/Normal" && name.getName() != "/Compatible";
    };
    if (mode.isArray()) {
      for (QPDFObjectHandle item : mode.aitems())
        if (nonNormal(item)) return true;
      return false;
    }
    return nonNormal(mode);
  }

  bool InExtGState(QPDFObjectHandle state) {
    if (!state.isDictionary() || !FirstVisit(state)) return false;
    if (Below1(state.getKey("/ca")) || Below1(state.getKey("/CA"))) return true;
    QPDFObjectHandle mask = state.getKey("/SMask");
    if (mask.isDictionary()) return true;
    if (mask.isName() && mask.getName() != "/None") return true;
    return NonNormalBlend(state.getKey("/BM"));
  }

  bool InXObject(QPDFObjectHandle xobject) {
    if (!xobject.isStream()) return false;
    QPDFObjectHandle dict = xobject.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isName() && subtype.getName() == "/Image") {
      if (dict.getKey("/SMask").isStream()) return true;
      QPDFObjectHandle inData = dict.getKey("/SMaskInData");
      return inData.isNumber() && inData.getNumericValue() != 0;
    }
    if (subtype.isName() && subtype.getName() == "/Form") return InForm(xobject);
    return false;
  }

  bool InPattern(QPDFObjectHandle pattern) {
    if (!FirstVisit(pattern)) return false;
    QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
    if (!dict.isDictionary()) return false;
    if (InExtGState(dict.getKey("/ExtGState"))) return true;
    return InObject(dict, dict.getKey("/Resources"));
  }

  std::set<QPDFObjGen> seen_;
  int depth_ = 0;
};

}  // namespace

namespace impl {

// True when the page draws with transparency; with `includeAppearances`, the normal
// appearances of its annotations (and their own constant opacity) count too.
ASBool PDPageHasTransparency(PDPage page, ASBool includeAppearances) {
  PDPageRec& p = pd::Page(page, "PDPageHasTransparency");
  TransparencyFinder finder;
  if (finder.InObject(p.dict, content::PageResources(p.dict))) return true;
  if (!includeAppearances) return false;
  cos::DrawAllUndrawn(*p.doc->cos);
  QPDFObjectHandle annots = p.dict.getKey("/Annots");
  if (!annots.isArray()) return false;
  for (QPDFObjectHandle annot : annots.aitems()) {
    if (!annot.isDictionary()) continue;
    QPDFObjectHandle opacity = annot.getKey("/CA");
    if (opacity.isNumber() && opacity.getNumericValue() < 1.0) return true;
    QPDFObjectHandle ap = annot.getKey("/AP");
    QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
    if (normal.isStream()) {
      if (finder.InForm(normal)) return true;
    } else if (normal.isDictionary()) {
      for (auto& [state, stream] : normal.ditems())
        if (stream.isStream() && finder.InForm(stream)) return true;
    }
  }
  return false;
}

}  // namespace impl
}  // namespace qs::host
