// The PDFEditRead calls on images and paths.
#include <cstring>

#include "content/PDEImpl.h"
#include "content/PageContent.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using namespace qs::host::content;

PDEImageRec& ImageOf(PDEObject object, const char* call) {
  if (object == nullptr || object->type != kPDEImage)
    Raise(kASErrBadParameter, std::string(call) + ": not an image");
  return static_cast<PDEImageRec&>(*object);
}

// An inline image's abbreviated keys and names read as their full forms.
QPDFObjectHandle Entry(PDEImageRec& image, const char* full, const char* abbreviation) {
  QPDFObjectHandle dict =
      image.xobject.name.empty() ? image.inlineDict : image.xobject.object.getDict();
  if (dict.hasKey(full)) return dict.getKey(full);
  if (abbreviation != nullptr && image.xobject.name.empty()) return dict.getKey(abbreviation);
  return QPDFObjectHandle::newNull();
}

int Components(QPDFObjectHandle space, int depth = 0) {
  if (depth > 8) return 1;
  if (space.isName()) {
    const std::string n = space.getName();
    if (n == "/DeviceRGB" || n == "/RGB" || n == "/CalRGB" || n == "/Lab") return 3;
    if (n == "/DeviceCMYK" || n == "/CMYK") return 4;
    return 1;
  }
  if (space.isArray() && space.getArrayNItems() > 0) {
    const std::string family =
        space.getArrayItem(0).isName() ? space.getArrayItem(0).getName() : "";
    if (family == "/ICCBased" && space.getArrayNItems() > 1 && space.getArrayItem(1).isStream()) {
      QPDFObjectHandle n = space.getArrayItem(1).getDict().getKey("/N");
      return n.isInteger() ? static_cast<int>(n.getIntValue()) : 3;
    }
    if (family == "/CalRGB" || family == "/Lab") return 3;
    if (family == "/DeviceN" && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray())
      return space.getArrayItem(1).getArrayNItems();
    if (family == "/Separation" || family == "/Indexed" || family == "/I" || family == "/CalGray")
      return 1;
    return Components(space.getArrayItem(0), depth + 1);
  }
  return 1;
}

std::string ImageData(PDEImageRec& image) {
  if (!image.xobject.name.empty())
    return StreamBytes(image.xobject.object, "image " + image.xobject.name);
  // An inline image's data decoded through a stream of its own.
  QPDF scratch;
  scratch.emptyPDF();
  QPDFObjectHandle stream = scratch.newStream();
  QPDFObjectHandle filter = Entry(image, "/Filter", "/F");
  QPDFObjectHandle parms = Entry(image, "/DecodeParms", "/DP");
  stream.replaceStreamData(image.inlineData, filter.isNull() ? QPDFObjectHandle::newNull() : filter,
                           parms.isNull() ? QPDFObjectHandle::newNull() : parms);
  return StreamBytes(stream, "inline image");
}

}  // namespace

namespace impl {

void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrs, ASUns32 attrsSize) {
  PDEImageRec& i = ImageOf(image, "PDEImageGetAttrs");
  if (attrs == nullptr) Raise(kASErrBadParameter, "PDEImageGetAttrs: no attribute record");
  PDEImageAttrs out{};
  const auto integer = [&](const char* full, const char* abbreviation) {
    QPDFObjectHandle v = Entry(i, full, abbreviation);
    return v.isNumber() ? static_cast<ASInt32>(v.getNumericValue()) : 0;
  };
  out.width = integer("/Width", "/W");
  out.height = integer("/Height", "/H");
  QPDFObjectHandle mask = Entry(i, "/ImageMask", "/IM");
  const bool isMask = mask.isBool() && mask.getBoolValue();
  out.bitsPerComponent = isMask ? 1 : integer("/BitsPerComponent", "/BPC");
  QPDFObjectHandle space = Entry(i, "/ColorSpace", "/CS");
  // An inline image may name a colour-space resource.
  if (space.isName() && !i.inlineColorSpace.name.empty() && !i.inlineColorSpace.object.isNull())
    space = i.inlineColorSpace.object;
  out.components = isMask ? 1 : Components(space);
  if (isMask) out.flags |= kPDEImageIsMask;
  if (Entry(i, "/Interpolate", "/I").isBool() && Entry(i, "/Interpolate", "/I").getBoolValue())
    out.flags |= kPDEImageInterpolate;
  QPDFObjectHandle decode = Entry(i, "/Decode", "/D");
  if (decode.isArray()) {
    out.flags |= kPDEImageHaveDecode;
    for (int k = 0; k < std::min(8, decode.getArrayNItems()); ++k)
      out.decode[k] =
          decode.getArrayItem(k).isNumber() ? ToFixed(decode.getArrayItem(k).getNumericValue()) : 0;
  }
  if (space.isArray() && space.getArrayNItems() > 0 && space.getArrayItem(0).isName() &&
      (space.getArrayItem(0).getName() == "/Indexed" || space.getArrayItem(0).getName() == "/I"))
    out.flags |= kPDEImageIsIndexed;
  if (!i.xobject.name.empty()) out.flags |= kPDEImageExternal;
  if (!i.xobject.name.empty() && i.xobject.object.getDict().getKey("/SMask").isStream())
    out.flags |= kPDEImageHasSMask;
  QPDFObjectHandle intent = Entry(i, "/Intent", nullptr);
  out.intent = intent.isName() ? ASAtomFromString(intent.getName().c_str() + 1) : ASAtomNull;
  std::memcpy(attrs, &out, std::min<size_t>(attrsSize, sizeof out));
}

// Whether the image is an image XObject (not inline).
ASBool PDEImageIsCosObj(PDEImage image) {
  return !ImageOf(image, "PDEImageIsCosObj").xobject.name.empty();
}

CosObj PDEImageGetCosObj(PDEImage image) {
  PDEImageRec& i = ImageOf(image, "PDEImageGetCosObj");
  auto doc = i.doc.lock();
  if (i.xobject.name.empty() || !doc) return CosObj{0, 0};
  return cos::Wrap(doc->Cos(), i.xobject.object);
}

// The length of the image's samples with every filter decoded.
ASInt32 PDEImageGetDataLen(PDEImage image) {
  return static_cast<ASInt32>(ImageData(ImageOf(image, "PDEImageGetDataLen")).size());
}

// The decoded samples into `buffer` (PDEImageGetDataLen bytes); the flags must be 0.
void PDEImageGetData(PDEImage image, ASUns32 flags, ASUns8* buffer) {
  if (flags != 0) Raise(kASErrUnsupported, "PDEImageGetData: only decoded data (flags 0) is given");
  if (buffer == nullptr) Raise(kASErrBadParameter, "PDEImageGetData: no buffer");
  const std::string data = ImageData(ImageOf(image, "PDEImageGetData"));
  std::memcpy(buffer, data.data(), data.size());
}

// A path's segments as fixed numbers: each segment's operator code (0 m, 1 l, 2 c, 3 v,
// 4 y, 5 re, 6 h) followed by its coordinates (2, 2, 6, 4, 4, 4 and 0 numbers). Returns
// the number of bytes the data takes; writes as many whole values as `dataSize` bytes hold.
ASInt32 PDEPathGetData(PDEPath path, ASFixed* data, ASInt32 dataSize) {
  if (path == nullptr || path->type != kPDEPath)
    Raise(kASErrBadParameter, "PDEPathGetData: not a path");
  std::vector<ASFixed> values;
  for (const PathSegment& s : static_cast<PDEPathRec*>(path)->path) {
    values.push_back(static_cast<ASFixed>(s.op));
    for (int k = 0; k < s.Operands(); ++k) values.push_back(ToFixed(s.p[k]));
  }
  const auto bytes = static_cast<ASInt32>(values.size() * sizeof(ASFixed));
  if (data != nullptr && dataSize > 0)
    std::memcpy(data, values.data(),
                std::min<size_t>(static_cast<size_t>(dataSize) / sizeof(ASFixed) * sizeof(ASFixed),
                                 values.size() * sizeof(ASFixed)));
  return bytes;
}

// The painting operator as flags: 1 stroke, 2 fill, 4 even-odd fill, 8 close first.
ASInt32 PDEPathGetPaintOp(PDEPath path) {
  if (path == nullptr || path->type != kPDEPath)
    Raise(kASErrBadParameter, "PDEPathGetPaintOp: not a path");
  const std::string& p = static_cast<PDEPathRec*>(path)->paint;
  ASInt32 op = 0;
  if (p == "S" || p == "s" || p == "B" || p == "B*" || p == "b" || p == "b*") op |= 1;
  if (p == "f" || p == "F" || p == "B" || p == "b") op |= 2;
  if (p == "f*" || p == "B*" || p == "b*") op |= 4;
  if (p == "s" || p == "b" || p == "b*") op |= 8;
  return op;
}

}  // namespace impl
}  // namespace qs::host

namespace qs::host::impl {

using namespace qs::host::content;

// A new image element (one reference) like `model`, an image XObject, with new decoded
// samples: a new image XObject with the model's dictionary (size, colour space, bits,
// decode array, soft mask, intent) and the samples Flate-compressed, drawn with the
// model's matrix and graphics state. `length` must be the model's decoded data length.
PDEImage PDEImageCreateFromImage(PDEImage model, const ASUns8* samples, ASInt32 length) {
  PDEImageRec& m = ImageOf(model, "PDEImageCreateFromImage");
  auto doc = m.doc.lock();
  if (m.xobject.name.empty() || !doc)
    Raise(kASErrBadParameter, "PDEImageCreateFromImage: the model is not an image XObject");
  if (samples == nullptr || length < 0)
    Raise(kASErrBadParameter, "PDEImageCreateFromImage: no samples");
  if (length != PDEImageGetDataLen(model))
    Raise(kASErrBadParameter,
          "PDEImageCreateFromImage: the samples are not as long as the model's");
  QPDF& qpdf = *doc->Cos().qpdf;
  QPDFObjectHandle stream = qpdf.newStream();
  QPDFObjectHandle dict = stream.getDict();
  for (auto& [key, value] : m.xobject.object.getDict().ditems())
    if (key != "/Length" && key != "/Filter" && key != "/DecodeParms") dict.replaceKey(key, value);
  stream.replaceStreamData(
      std::string(reinterpret_cast<const char*>(samples), static_cast<size_t>(length)),
      QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  cos::MarkChanged(doc->Cos());
  auto* image = static_cast<PDEImageRec*>(m.Clone());
  image->xobject.object = stream;
  return image;
}

}  // namespace qs::host::impl
