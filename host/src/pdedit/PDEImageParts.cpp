// The parts of an image element a new image takes over from an old one: its colour space,
// its soft mask and explicit mask, and the clip of any element.
#include <map>
#include <string>

#include "content/PDEImpl.h"
#include "content/PageContent.h"
#include "pdedit/PDEState.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using namespace qs::host::content;

PDEImageRec& ImageOf(PDEObject object, const char* call) {
  if (object == nullptr || object->type != kPDEImage)
    Raise(kASErrBadParameter, std::string(call) + ": not an image");
  return static_cast<PDEImageRec&>(*object);
}

// The dictionary the image's keys are in: its XObject's, or its own (an inline image, or a
// new XObject not yet written).
QPDFObjectHandle DictOf(const PDEImageRec& image) {
  return image.xobject.name.empty() ? image.inlineDict : image.xobject.object.getDict();
}

QPDFObjectHandle Key(const PDEImageRec& image, const char* full, const char* abbreviation) {
  QPDFObjectHandle dict = DictOf(image);
  if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
  if (dict.hasKey(full)) return dict.getKey(full);
  if (abbreviation != nullptr && image.xobject.name.empty() && !image.newXObject)
    return dict.getKey(abbreviation);
  return QPDFObjectHandle::newNull();
}

bool IsMask(const PDEImageRec& image) {
  QPDFObjectHandle mask = Key(image, "/ImageMask", "/IM");
  return mask.isBool() && mask.getBoolValue();
}

// An inline image's abbreviated keys and names (ISO 32000 8.9.7) as an XObject's.
QPDFObjectHandle FullForm(const std::string& key, QPDFObjectHandle value) {
  static const std::map<std::string, std::string> kNames = {
      {"/G", "/DeviceGray"},       {"/RGB", "/DeviceRGB"},      {"/CMYK", "/DeviceCMYK"},
      {"/I", "/Indexed"},          {"/AHx", "/ASCIIHexDecode"}, {"/A85", "/ASCII85Decode"},
      {"/LZW", "/LZWDecode"},      {"/Fl", "/FlateDecode"},     {"/RL", "/RunLengthDecode"},
      {"/CCF", "/CCITTFaxDecode"}, {"/DCT", "/DCTDecode"}};
  const auto name = [&](QPDFObjectHandle v) {
    if (!v.isName()) return v.shallowCopy();
    const auto found = kNames.find(v.getName());
    return found == kNames.end() ? v.shallowCopy() : QPDFObjectHandle::newName(found->second);
  };
  if (key != "/ColorSpace" && key != "/Filter") return value.shallowCopy();
  if (!value.isArray()) return name(value);
  QPDFObjectHandle out = QPDFObjectHandle::newArray();
  for (QPDFObjectHandle item : value.aitems())
    out.appendItem(key == "/ColorSpace" && out.getArrayNItems() > 0 ? item : name(item));
  return out;
}

// Makes an inline image a new image XObject (written as one into the document its content
// is written into).
void MakeXObject(PDEImageRec& image) {
  static const std::map<std::string, std::string> kKeys = {
      {"/W", "/Width"},       {"/H", "/Height"},      {"/BPC", "/BitsPerComponent"},
      {"/CS", "/ColorSpace"}, {"/F", "/Filter"},      {"/DP", "/DecodeParms"},
      {"/D", "/Decode"},      {"/I", "/Interpolate"}, {"/IM", "/ImageMask"},
      {"/L", "/Length"}};
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  for (auto& [key, value] : image.inlineDict.ditems()) {
    const auto found = kKeys.find(key);
    const std::string full = found == kKeys.end() ? key : found->second;
    if (full == "/Length") continue;
    dict.replaceKey(full, FullForm(full, value));
  }
  // A colour space named as a resource is the resource's object.
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  if (space.isName() && !image.inlineColorSpace.object.isNull() &&
      space.getName().rfind("/Device", 0) != 0)
    dict.replaceKey("/ColorSpace", image.inlineColorSpace.object);
  image.inlineDict = dict;
  image.newXObject = true;
}

}  // namespace

namespace impl {

using namespace qs::host::content;

// The image's soft mask as an image element borrowed from the image (it keeps it for its
// life); null when it has none.
PDEImage PDEImageGetSMask(PDEImage image) {
  PDEImageRec& i = ImageOf(image, "PDEImageGetSMask");
  QPDFObjectHandle mask = Key(i, "/SMask", nullptr);
  if (!mask.isStream()) return nullptr;
  if (i.sMaskObject == nullptr ||
      !static_cast<PDEImageRec&>(*i.sMaskObject).xobject.object.isSameObjectAs(mask)) {
    auto made = MakeRef<PDEImageRec>();
    made->xobject = Resource{"/SMask", mask};
    made->doc = i.doc;
    i.sMaskObject = Ref<PDEObjectRec>(std::move(made));
  }
  return i.sMaskObject.get();
}

// Gives the image the soft mask `sMask` (an image XObject); null removes its soft mask. An
// XObject's dictionary changes for every use of it; an inline image becomes an image
// XObject (an inline image cannot have a soft mask).
void PDEImageSetSMask(PDEImage image, PDEImage sMask) {
  PDEImageRec& i = ImageOf(image, "PDEImageSetSMask");
  QPDFObjectHandle mask = QPDFObjectHandle::newNull();
  if (sMask != nullptr) {
    PDEImageRec& m = ImageOf(sMask, "PDEImageSetSMask");
    if (m.xobject.name.empty() || !m.xobject.object.isStream())
      Raise(kASErrBadParameter, "PDEImageSetSMask: the soft mask is not an image XObject");
    mask = m.xobject.object;
    if (mask.getOwningQPDF() == nullptr)
      Raise(kASErrBadParameter, "PDEImageSetSMask: the soft mask is in no document");
  }
  if (IsMask(i) && !mask.isNull())
    Raise(kASErrBadParameter, "PDEImageSetSMask: an image mask cannot have a soft mask");
  if (i.xobject.name.empty() && !i.newXObject) {
    if (mask.isNull()) return;
    MakeXObject(i);
  }
  QPDFObjectHandle dict = DictOf(i);
  if (mask.isNull())
    dict.removeKey("/SMask");
  else
    dict.replaceKey("/SMask", mask);
  // A new XObject placed in a file is placed again with its new dictionary.
  if (i.newXObject && !i.xobject.name.empty()) {
    if (mask.isNull())
      i.inlineDict.removeKey("/SMask");
    else
      i.inlineDict.replaceKey("/SMask", mask);
  }
  i.sMaskObject = nullptr;
  i.edited = true;
}

// The image's explicit mask (a /Mask that is a stencil image XObject, not a colour-key
// array) as an image element borrowed from the image; null when it has none.
PDEImage PDEImageGetExplicitMask(PDEImage image) {
  PDEImageRec& i = ImageOf(image, "PDEImageGetExplicitMask");
  QPDFObjectHandle mask = Key(i, "/Mask", nullptr);
  if (!mask.isStream()) return nullptr;
  if (i.maskObject == nullptr ||
      !static_cast<PDEImageRec&>(*i.maskObject).xobject.object.isSameObjectAs(mask)) {
    auto made = MakeRef<PDEImageRec>();
    made->xobject = Resource{"/Mask", mask};
    made->doc = i.doc;
    i.maskObject = Ref<PDEObjectRec>(std::move(made));
  }
  return i.maskObject.get();
}

// Gives the image the explicit mask `mask` (a stencil image XObject, /ImageMask true); null
// removes a /Mask of either kind. Like PDEImageSetSMask, an XObject's dictionary changes for
// every use of it and an inline image becomes an image XObject.
void PDEImageSetExplicitMask(PDEImage image, PDEImage mask) {
  PDEImageRec& i = ImageOf(image, "PDEImageSetExplicitMask");
  QPDFObjectHandle stream = QPDFObjectHandle::newNull();
  if (mask != nullptr) {
    PDEImageRec& m = ImageOf(mask, "PDEImageSetExplicitMask");
    if (m.xobject.name.empty() || !m.xobject.object.isStream() ||
        m.xobject.object.getOwningQPDF() == nullptr)
      Raise(kASErrBadParameter, "PDEImageSetExplicitMask: the mask is not an image XObject");
    if (!IsMask(m))
      Raise(kASErrBadParameter, "PDEImageSetExplicitMask: the mask is not a stencil mask");
    stream = m.xobject.object;
  }
  if (IsMask(i) && !stream.isNull())
    Raise(kASErrBadParameter, "PDEImageSetExplicitMask: an image mask cannot have a mask");
  if (i.xobject.name.empty() && !i.newXObject) {
    if (stream.isNull() && !DictOf(i).hasKey("/Mask")) return;
    MakeXObject(i);
  }
  QPDFObjectHandle dict = DictOf(i);
  if (stream.isNull())
    dict.removeKey("/Mask");
  else
    dict.replaceKey("/Mask", stream);
  if (i.newXObject && !i.xobject.name.empty()) {
    if (stream.isNull())
      i.inlineDict.removeKey("/Mask");
    else
      i.inlineDict.replaceKey("/Mask", stream);
  }
  i.maskObject = nullptr;
  i.edited = true;
}

// The image's colour space, borrowed (see BorrowedColorSpace); null for an image mask.
PDEColorSpace PDEImageGetColorSpace(PDEImage image) {
  PDEImageRec& i = ImageOf(image, "PDEImageGetColorSpace");
  if (IsMask(i)) return nullptr;
  QPDFObjectHandle space = Key(i, "/ColorSpace", "/CS");
  if (space.isName() && i.xobject.name.empty() && !i.newXObject) {
    space = FullForm("/ColorSpace", space);
    if (space.getName().rfind("/Device", 0) != 0 && !i.inlineColorSpace.object.isNull())
      space = i.inlineColorSpace.object;
  }
  if (space.isNull()) {
    // A JPEG 2000 image without /ColorSpace: its codestream's components say.
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(image, &attrs, sizeof attrs);
    space = QPDFObjectHandle::newName(attrs.components == 1   ? "/DeviceGray"
                                      : attrs.components == 4 ? "/DeviceCMYK"
                                                              : "/DeviceRGB");
  }
  ColorState color;
  if (space.isName()) {
    color.space = space.getName();
    color.device = true;
  } else {
    color.space = "/CS";
    color.device = false;
    color.spaceObject = space;
  }
  auto doc = i.doc.lock();
  return BorrowedColorSpace(color, doc.get());
}

// Gives the element the clip of `clip` (read from any element with PDEElementGetClip);
// null leaves it unclipped.
void PDEElementSetClip(PDEElement element, PDEClip clip) {
  PDEElementRec& e = ElementOf(element, "PDEElementSetClip");
  std::shared_ptr<const ClipNode> chain;
  if (clip != nullptr) {
    if (clip->type != kPDEClip) Raise(kASErrBadParameter, "PDEElementSetClip: not a clip");
    const PDEElementRec& owner = *static_cast<PDEClipRec*>(clip)->owner;
    chain = owner.gs->clip;
    if (owner.type == kPDEText && !static_cast<const PDETextRec&>(owner).runs.empty())
      chain = static_cast<const PDETextRec&>(owner).runs[0].gs->clip;
  }
  if (e.type == kPDEText) {
    for (auto& run : static_cast<PDETextRec&>(e).runs) run.gs.Write().clip = chain;
  }
  e.gs.Write().clip = chain;
  e.edited = true;
}

// A new clip without steps (one reference): PDEClipAddElem gives it steps, and
// PDEElementSetClip gives an element the intersection of them.
PDEClip PDEClipCreate() {
  Ref<PDEClipRec> clip = MakeRef<PDEClipRec>();
  auto* owner = new PDEPathRec;
  owner->paint = "n";
  clip->ownOwner = Ref<PDEElementRec>::Adopt(owner);
  clip->owner = owner;
  return clip.Detach();
}

// Adds a path element as a step of a clip made by PDEClipCreate: the path, in the
// coordinates of the element's matrix, clips by the non-zero winding rule (even-odd when
// the path's paint is an even-odd fill). The element itself is not kept.
void PDEClipAddElem(PDEClip clip, ASInt32 addAfterIndex, PDEElement element) {
  const char* call = "PDEClipAddElem";
  if (clip == nullptr || clip->type != kPDEClip)
    Raise(kASErrBadParameter, std::string(call) + ": not a clip");
  auto& c = static_cast<PDEClipRec&>(*clip);
  if (c.ownOwner == nullptr)
    Raise(kASErrUnsupported, std::string(call) + ": only a clip made by PDEClipCreate takes steps");
  if (addAfterIndex < -2) Raise(kASErrBadParameter, std::string(call) + ": bad index");
  PDEElementRec& e = ElementOf(element, call);
  if (e.type != kPDEPath) Raise(kASErrUnsupported, std::string(call) + ": only paths clip here");
  const auto& path = static_cast<const PDEPathRec&>(e);
  auto node = std::make_shared<ClipNode>();
  node->parent = c.owner->gs->clip;
  node->path = std::make_shared<const PathData>(path.path);
  node->evenOdd = path.paint.find('*') != std::string::npos;
  node->ctm = e.gs->ctm;
  c.owner->gs.Write().clip = std::move(node);
}

}  // namespace impl
}  // namespace qs::host
