// The PDFEditRead calls on images and paths.
#include <cstring>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <host/HostTestHooks.h>

#include "as/Streams.h"
#include "content/PDEImpl.h"
#include "content/PageContent.h"
#include "cos/StreamData.h"
#include "image/ImageDecoder.h"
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
      return n.isInteger() ? image::ImageDecoder::IntOf(n, 3) : 3;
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

QPDFObjectHandle ImageDict(PDEImageRec& image) {
  return image.xobject.name.empty() ? image.inlineDict : image.xobject.object.getDict();
}

// The colour space an image's /ColorSpace names (an inline image's resource resolved).
QPDFObjectHandle ImageSpace(PDEImageRec& image) {
  QPDFObjectHandle space = Entry(image, "/ColorSpace", "/CS");
  if (space.isName() && !image.inlineColorSpace.name.empty() &&
      !image.inlineColorSpace.object.isNull())
    space = image.inlineColorSpace.object;
  return space;
}

bool IsJPX(PDEImageRec& image) {
  for (const std::string& f : image::ImageDecoder::Filters(Entry(image, "/Filter", "/F")))
    if (f == "JPXDecode") return true;
  return false;
}

// The image's samples decoded through every filter (see image/ImageDecoder.h).
image::DecodedImage Decoded(PDEImageRec& image) {
  const std::string what =
      image.xobject.name.empty() ? std::string("inline image") : "image " + image.xobject.name;
  std::string encoded;
  if (image.xobject.name.empty()) {
    encoded = image.inlineData;
  } else {
    try {
      FaultPoint(HostFault::StreamRead);
      auto buffer = image.xobject.object.getRawStreamData();
      encoded.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
      RethrowIfFatal();
      Raise(kPDErrDamaged, what + ": " + e.what());
    }
  }
  QPDFObjectHandle space = ImageSpace(image);
  return image::ImageDecoder::Decode(ImageDict(image), encoded,
                                     space.isNull() ? 0 : Components(space), what);
}

std::string ImageData(PDEImageRec& image) { return Decoded(image).samples; }

std::string Deflated(const ASUns8* data, size_t length) {
  std::string out;
  Pl_String sink("image", nullptr, out);
  Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
  flate.write(data, length);
  flate.finish();
  return cos::CompleteFlateData(std::move(out));
}

}  // namespace

namespace impl {

void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrs, ASUns32 attrsSize) {
  PDEImageRec& i = ImageOf(image, "PDEImageGetAttrs");
  if (attrs == nullptr) Raise(kASErrBadParameter, "PDEImageGetAttrs: no attribute record");
  PDEImageAttrs out{};
  const auto integer = [&](const char* full, const char* abbreviation) {
    return image::ImageDecoder::IntOf(Entry(i, full, abbreviation), 0);
  };
  out.width = integer("/Width", "/W");
  out.height = integer("/Height", "/H");
  QPDFObjectHandle mask = Entry(i, "/ImageMask", "/IM");
  const bool isMask = mask.isBool() && mask.getBoolValue();
  out.bitsPerComponent = isMask ? 1 : integer("/BitsPerComponent", "/BPC");
  QPDFObjectHandle space = ImageSpace(i);
  out.components = isMask ? 1 : Components(space);
  // A JPEG 2000 image's depth (and, without /ColorSpace, components) are its codestream's.
  if (!isMask && IsJPX(i)) {
    const image::DecodedImage decoded = Decoded(i);
    out.bitsPerComponent = decoded.bitsPerComponent;
    out.components = decoded.components;
  }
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

// The length of the image's samples with every filter decoded (image::kMaxSampleBytes at
// most: the decoder refuses more).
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
// samples: a new image XObject with the model's drawing keys (size, colour space, bits,
// decode array, masks, matte, intent, optional content) and the samples Flate-compressed, drawn
// with the model's matrix and graphics state. `length` must be the model's decoded data length.
PDEImage PDEImageCreateFromImage(PDEImage model, const ASUns8* samples, ASInt32 length) {
  PDEImageRec& m = ImageOf(model, "PDEImageCreateFromImage");
  if (samples == nullptr || length < 0)
    Raise(kASErrBadParameter, "PDEImageCreateFromImage: no samples");
  if (length != PDEImageGetDataLen(model))
    Raise(kASErrBadParameter,
          "PDEImageCreateFromImage: the samples are not as long as the model's");
  if (m.xobject.name.empty()) {
    // An inline image: the same dictionary without its filters, the samples Flate-compressed.
    auto* image = static_cast<PDEImageRec*>(m.Clone());
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (auto& [key, value] : m.inlineDict.ditems())
      if (key != "/Filter" && key != "/F" && key != "/DecodeParms" && key != "/DP")
        dict.replaceKey(key, QPDFObjectHandle::parse(value.unparseResolved()));
    dict.replaceKey("/F", QPDFObjectHandle::newName("/Fl"));
    image->inlineDict = dict;
    image->inlineData = Deflated(samples, static_cast<size_t>(length));
    image->edited = true;
    return image;
  }
  auto doc = m.doc.lock();
  if (!doc) Raise(kASErrBadParameter, "PDEImageCreateFromImage: the model has no document");
  QPDF& qpdf = *doc->Cos().qpdf;
  QPDFObjectHandle stream = qpdf.newStream();
  QPDFObjectHandle dict = stream.getDict();
  // Only the keys that say how the samples are drawn: alternate versions, OPI proxies,
  // metadata, thumbnails and the like would carry the old picture along with the new one.
  static const char* const kDrawingKeys[] = {
      "/Type",   "/Subtype",   "/Width", "/Height", "/ColorSpace",  "/BitsPerComponent",
      "/Intent", "/ImageMask", "/Mask",  "/Decode", "/Interpolate", "/SMask",
      "/Matte",  "/OC"};
  QPDFObjectHandle modelDict = m.xobject.object.getDict();
  for (const char* key : kDrawingKeys)
    if (modelDict.hasKey(key)) dict.replaceKey(key, modelDict.getKey(key));
  // A JPEG 2000 model: its codestream's depth and colour space become keys, and an opacity
  // channel in its data a soft mask of its own.
  if (IsJPX(m)) {
    const image::DecodedImage decoded = Decoded(m);
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(decoded.bitsPerComponent));
    if (!dict.hasKey("/ColorSpace"))
      dict.replaceKey("/ColorSpace",
                      QPDFObjectHandle::newName(decoded.components == 1   ? "/DeviceGray"
                                                : decoded.components == 4 ? "/DeviceCMYK"
                                                                          : "/DeviceRGB"));
    if (!decoded.opacity.empty()) {
      QPDFObjectHandle mask = qpdf.newStream();
      QPDFObjectHandle md = mask.getDict();
      md.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      md.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
      md.replaceKey("/Width", QPDFObjectHandle::newInteger(decoded.width));
      md.replaceKey("/Height", QPDFObjectHandle::newInteger(decoded.height));
      md.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
      md.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(decoded.bitsPerComponent));
      mask.replaceStreamData(decoded.opacity, QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
      dict.replaceKey("/SMask", mask);
    }
  }
  stream.replaceStreamData(
      std::string(reinterpret_cast<const char*>(samples), static_cast<size_t>(length)),
      QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  cos::MarkChanged(doc->Cos());
  auto* image = static_cast<PDEImageRec*>(m.Clone());
  image->xobject.object = stream;
  return image;
}

// A new image element like `model`, an image XObject (its matrix, graphics state, clip and
// place), that draws the image XObject `image` of the same document in its place: a copy of
// the model's image with other samples, of the model's width and height. The model's own
// image is left as it is.
PDEImage PDEImageCreateWithCosObj(PDEImage model, CosObj image) {
  static const char* const call = "PDEImageCreateWithCosObj";
  PDEImageRec& m = ImageOf(model, call);
  if (m.xobject.name.empty()) Raise(kASErrBadParameter, std::string(call) + ": an inline image");
  auto doc = m.doc.lock();
  if (!doc) Raise(kASErrBadParameter, std::string(call) + ": the model has no document");
  QPDFObjectHandle stream = cos::Expect(image, CosStream, call);
  if (&cos::DocOf(image, call) != &doc->Cos())
    Raise(kASErrBadParameter, std::string(call) + ": the image belongs to another document");
  QPDFObjectHandle dict = stream.getDict();
  QPDFObjectHandle own = m.xobject.object.getDict();
  if (!dict.getKey("/Subtype").isNameAndEquals("/Image"))
    Raise(kASErrBadParameter, std::string(call) + ": not an image XObject");
  for (const char* key : {"/Width", "/Height"})
    if (image::ImageDecoder::IntOf(dict.getKey(key), -1) !=
        image::ImageDecoder::IntOf(own.getKey(key), -2))
      Raise(kASErrBadParameter, std::string(call) + ": not of the model's size");
  auto* made = static_cast<PDEImageRec*>(m.Clone());
  made->xobject.object = stream;
  return made;
}

}  // namespace qs::host::impl

namespace qs::host {
namespace {

using namespace qs::host::content;

// A new image XObject of the JPEG `data` (see PDEImageCreate).
PDEImage JpegImage(const PDEImageAttrs& attrs, const ASFixedMatrix& matrix, ASStm stream,
                   const ASUns8* data, ASUns32 length) {
  std::string jpeg;
  if (stream != nullptr) {
    if (length == 0) {
      jpeg = ReadAll(stream);
    } else {
      jpeg.resize(length);
      jpeg.resize(stream->Read(jpeg.data(), length));
    }
  } else {
    if (data == nullptr) Raise(kASErrBadParameter, "PDEImageCreate: no JPEG data");
    jpeg.assign(reinterpret_cast<const char*>(data), length);
  }
  const image::JpegHeader header = image::ImageDecoder::ReadJpegHeader(jpeg, "new JPEG image");
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(header.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(header.height));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  dict.replaceKey("/ColorSpace",
                  QPDFObjectHandle::newName(header.components == 1   ? "/DeviceGray"
                                            : header.components == 3 ? "/DeviceRGB"
                                                                     : "/DeviceCMYK"));
  if (header.components == 4 && header.adobeMarker) {
    QPDFObjectHandle decode = QPDFObjectHandle::newArray();
    for (int k = 0; k < 4; ++k) {
      decode.appendItem(QPDFObjectHandle::newInteger(1));
      decode.appendItem(QPDFObjectHandle::newInteger(0));
    }
    dict.replaceKey("/Decode", decode);
  }
  if ((attrs.flags & kPDEImageInterpolate) != 0)
    dict.replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
  dict.replaceKey("/Filter", QPDFObjectHandle::newName("/DCTDecode"));
  auto* image = new PDEImageRec();
  image->inlineDict = dict;
  image->inlineData = std::move(jpeg);
  image->newXObject = true;
  image->gs.Write().ctm = FromFixed(matrix);
  image->edited = true;
  return image;
}

}  // namespace
}  // namespace qs::host

namespace qs::host::impl {

using namespace qs::host::content;

// A new image element (one reference, in no content). With the one filter DCTDecode the
// data (bytes, or `length` bytes of `dataStm`; all of it for a length of 0) is a JPEG kept
// as it is, in an image XObject made when the content is written into a document: its size,
// components and device colour space are the JPEG's own, whatever the attributes and the
// colour space given say (an Adobe four-component JPEG, stored inverted, gets a /Decode
// array that inverts it back). Otherwise an inline image of device colour or an image mask
// from samples, Flate-compressed when the filters name FlateDecode. Its fill colour (for a
// mask) is its graphics state's: set it with PDEElementSetGState.
PDEImage PDEImageCreate(const PDEImageAttrs* attrs, ASUns32 attrsSize, const ASFixedMatrix* matrix,
                        ASUns32 /*flags*/, PDEColorSpace colorSpace,
                        const PDEColorValueRec* /*colorValue*/, const PDEFilterArray* filters,
                        ASStm dataStm, const ASUns8* data, ASUns32 length) {
  const char* call = "PDEImageCreate";
  if (attrs == nullptr || attrsSize < sizeof(PDEImageAttrs) || matrix == nullptr)
    Raise(kASErrBadParameter, std::string(call) + ": no attributes or matrix");
  if (filters != nullptr && filters->numFilters == 1 &&
      std::string(ASAtomGetString(filters->spec[0].name)) == "DCTDecode")
    return JpegImage(*attrs, *matrix, dataStm, data, length);
  if (dataStm != nullptr)
    Raise(kASErrUnsupported, std::string(call) + ": only a JPEG comes as a stream");
  if (data == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no samples");
  const bool mask = (attrs->flags & kPDEImageIsMask) != 0;
  const int bpc = mask ? 1 : attrs->bitsPerComponent;
  if (attrs->width <= 0 || attrs->height <= 0 ||
      (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16))
    Raise(kASErrBadParameter, std::string(call) + ": bad size or bits per component");
  std::string space;
  int components = 1;
  if (!mask) {
    const std::string name = ASAtomGetString(PDEColorSpaceGetName(colorSpace));
    if (name != "DeviceGray" && name != "DeviceRGB" && name != "DeviceCMYK")
      Raise(kASErrUnsupported, std::string(call) + ": only device colour spaces, not " + name);
    space = name;
    components = PDEColorSpaceGetNumComps(colorSpace);
  }
  const size_t rowBytes = (static_cast<size_t>(attrs->width) * components * bpc + 7) / 8;
  if (length != rowBytes * static_cast<size_t>(attrs->height))
    Raise(kASErrBadParameter, std::string(call) + ": the samples' length does not fit the size");
  bool flate = false;
  if (filters != nullptr) {
    if (filters->numFilters < 0 || filters->numFilters > 1 ||
        (filters->numFilters == 1 &&
         std::string(ASAtomGetString(filters->spec[0].name)) != "FlateDecode"))
      Raise(kASErrUnsupported, std::string(call) + ": only FlateDecode encodes new samples");
    flate = filters->numFilters == 1;
  }
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/W", QPDFObjectHandle::newInteger(attrs->width));
  dict.replaceKey("/H", QPDFObjectHandle::newInteger(attrs->height));
  if (mask) {
    dict.replaceKey("/IM", QPDFObjectHandle::newBool(true));
  } else {
    dict.replaceKey("/BPC", QPDFObjectHandle::newInteger(bpc));
    dict.replaceKey("/CS", QPDFObjectHandle::newName("/" + space));
  }
  if ((attrs->flags & kPDEImageHaveDecode) != 0) {
    QPDFObjectHandle decode = QPDFObjectHandle::newArray();
    for (int k = 0; k < 2 * components && k < 8; ++k)
      decode.appendItem(QPDFObjectHandle::newReal(FromFixed(attrs->decode[k]), 4, true));
    dict.replaceKey("/D", decode);
  }
  if ((attrs->flags & kPDEImageInterpolate) != 0)
    dict.replaceKey("/I", QPDFObjectHandle::newBool(true));
  auto* image = new PDEImageRec();
  image->inlineDict = dict;
  if (flate) {
    dict.replaceKey("/F", QPDFObjectHandle::newName("/Fl"));
    image->inlineData = Deflated(data, length);
  } else {
    image->inlineData.assign(reinterpret_cast<const char*>(data), length);
  }
  image->gs.Write().ctm = FromFixed(*matrix);
  image->edited = true;
  return image;
}

}  // namespace qs::host::impl
