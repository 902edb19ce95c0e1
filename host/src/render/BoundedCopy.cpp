// What the renderer is handed stays within the limits on decoded streams (render/BoundedCopy.h).
#include "render/BoundedCopy.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include "cos/BoundedSink.h"
#include "cos/JpxHeader.h"
#include "runtime/HostImpl.h"

namespace qs::host::render {
namespace {

constexpr const char* kProgramKeys[] = {"/FontFile", "/FontFile2", "/FontFile3"};
constexpr int kMaxWalkDepth = 32;

// Where each font program of the copy is named: (its descriptor, the key).
using ProgramUses = std::map<QPDFObjGen, std::vector<std::pair<QPDFObjectHandle, std::string>>>;

// Finds the font programs named from `value` and the direct objects within it.
void FindPrograms(QPDFObjectHandle value, ProgramUses& uses, int depth = 0) {
  if (depth > kMaxWalkDepth) return;
  if (value.isArray()) {
    for (QPDFObjectHandle item : value.aitems())
      if (!item.isIndirect()) FindPrograms(item, uses, depth + 1);
    return;
  }
  if (!value.isDictionary()) return;
  for (const char* key : kProgramKeys) {
    QPDFObjectHandle program = value.getKey(key);
    if (program.isStream() && program.isIndirect())
      uses[program.getObjGen()].emplace_back(value, key);
  }
  for (auto& [key, item] : value.ditems())
    if (!item.isIndirect()) FindPrograms(item, uses, depth + 1);
}

// The font's name for a warning: the descriptor's /FontName.
std::string FontName(QPDFObjectHandle descriptor) {
  QPDFObjectHandle name = descriptor.getKey("/FontName");
  return name.isName() ? name.getName() : std::string("(unnamed)");
}

int IntOf(QPDFObjectHandle dict, const char* key, const char* abbreviation) {
  QPDFObjectHandle v = dict.getKey(key);
  if (!v.isInteger() && abbreviation != nullptr) v = dict.getKey(abbreviation);
  if (!v.isInteger()) return 0;
  const long long n = v.getIntValue();
  return n < 0 || n > INT32_MAX ? -1 : static_cast<int>(n);
}

// The components of an image's colour space, 4 when not known (the most a space has).
int Components(QPDFObjectHandle space) {
  if (space.isArray() && space.getArrayNItems() > 0) {
    QPDFObjectHandle family = space.getArrayItem(0);
    if (family.isName() && (family.getName() == "/Indexed" || family.getName() == "/I" ||
                            family.getName() == "/Separation" || family.getName() == "/Pattern"))
      return 1;
    if (family.isName() && family.getName() == "/ICCBased" && space.getArrayNItems() > 1) {
      QPDFObjectHandle n = space.getArrayItem(1).isStream()
                               ? space.getArrayItem(1).getDict().getKey("/N")
                               : QPDFObjectHandle::newNull();
      if (n.isInteger() && n.getIntValue() >= 1 && n.getIntValue() <= 4)
        return static_cast<int>(n.getIntValue());
    }
    if (family.isName() && (family.getName() == "/CalRGB" || family.getName() == "/Lab")) return 3;
    if (family.isName() && family.getName() == "/CalGray") return 1;
    return 4;
  }
  if (space.isName()) {
    const std::string n = space.getName();
    if (n == "/DeviceGray" || n == "/G") return 1;
    if (n == "/DeviceRGB" || n == "/RGB") return 3;
  }
  return 4;
}

// Whether an image filter (one that decodes to samples) ends the stream's filters.
bool HasCodec(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() > 0)
    filter = filter.getArrayItem(filter.getArrayNItems() - 1);
  if (!filter.isName()) return false;
  const std::string n = filter.getName();
  return n == "/DCTDecode" || n == "/DCT" || n == "/JPXDecode" || n == "/JBIG2Decode" ||
         n == "/CCITTFaxDecode" || n == "/CCF";
}

// Why a JPEG 2000 image is not to be drawn: its codestream declares more samples than its
// dictionary's size or the limits allow (poppler's decoder makes room for every sample it
// declares), or it declares none that could be read. Empty when it may be drawn.
std::string JpxBeyondItsSize(QPDFObjectHandle image, int width, int height, std::uint64_t room) {
  QPDFObjectHandle filter = image.getDict().getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() > 0)
    filter = filter.getArrayItem(filter.getArrayNItems() - 1);
  if (!filter.isNameAndEquals("/JPXDecode")) return {};
  cos::JpxHeader header;
  std::string why;
  try {
    if (!cos::ReadJpxHeader(cos::CodecInput(image, room), header, why)) return why;
  } catch (const std::exception& e) {
    RethrowIfFatal();
    return e.what();
  }
  if (header.width <= static_cast<std::uint32_t>(width) &&
      header.height <= static_cast<std::uint32_t>(height) &&
      header.SampleBytes() <= cos::kImageSampleLimit)
    return {};
  return "its codestream declares " + std::to_string(header.width) + " x " +
         std::to_string(header.height) + " samples, its dictionary " + std::to_string(width) +
         " x " + std::to_string(height);
}

// Makes the image one that draws nothing: a 1 × 1 stencil mask whose one sample paints not.
void LeaveOut(QPDFObjectHandle image) {
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(1));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(1));
  dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
  image.replaceDict(dict);
  image.replaceStreamData(std::string(1, '\x80'), QPDFObjectHandle::newNull(),
                          QPDFObjectHandle::newNull());
}

// Bounds an image of the copy (see BoundCopy).
void BoundImage(QPDFObjectHandle image, const std::string& page,
                std::vector<std::string>& warnings) {
  QPDFObjectHandle dict = image.getDict();
  const bool mask = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
  const int width = IntOf(dict, "/Width", "/W");
  const int height = IntOf(dict, "/Height", "/H");
  int bits = mask ? 1 : IntOf(dict, "/BitsPerComponent", "/BPC");
  if (bits <= 0 || bits > 16) bits = 16;
  const int components = mask ? 1 : Components(dict.getKey("/ColorSpace"));
  const std::uint64_t side = cos::kImageSideLimit;
  if (width <= 0 || height <= 0 || static_cast<std::uint64_t>(width) > side ||
      static_cast<std::uint64_t>(height) > side) {
    LeaveOut(image);
    return;
  }
  const std::uint64_t row = (static_cast<std::uint64_t>(width) * components * bits + 7) / 8;
  const std::uint64_t needed = row * static_cast<std::uint64_t>(height);
  if (needed > cos::kImageSampleLimit) {
    LeaveOut(image);
    return;
  }
  if (HasCodec(dict)) {
    // What a codec reads: room for twice the most samples its size can have.
    const std::uint64_t room = std::min<std::uint64_t>(
        cos::kImageSampleLimit,
        2 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 8 +
            (1u << 20));
    if (cos::DecodesPast(image, room)) {
      LeaveOut(image);
    } else if (const std::string why = JpxBeyondItsSize(image, width, height, room); !why.empty()) {
      LeaveOut(image);
      warnings.push_back(page + ": a JPEG 2000 image is left out: " + why);
    }
    return;
  }
  if (!cos::DecodesPast(image, needed)) return;
  // Samples past what the size needs: cut to that, compressed again.
  std::string samples;
  try {
    samples = cos::DecodePrefix(image, needed);
  } catch (const std::exception&) {
    RethrowIfFatal();
    LeaveOut(image);
    return;
  }
  std::string deflated;
  {
    Pl_String sink("cut image", nullptr, deflated);
    Pl_Flate flate("cut image", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(samples.data()), samples.size());
    flate.finish();
  }
  image.replaceStreamData(deflated, QPDFObjectHandle::newName("/FlateDecode"),
                          QPDFObjectHandle::newNull());
}

}  // namespace

void BoundCopy(QPDF& copy, const std::string& page, std::vector<std::string>& warnings) {
  const std::vector<QPDFObjectHandle> objects = copy.getAllObjects();
  ProgramUses programs;
  for (QPDFObjectHandle object : objects) {
    if (object.isStream()) {
      FindPrograms(object.getDict(), programs);
    } else {
      FindPrograms(object, programs);
    }
  }
  for (QPDFObjectHandle object : objects) {
    if (!object.isStream()) continue;
    QPDFObjectHandle dict = object.getDict();
    const auto uses = programs.find(object.getObjGen());
    if (uses != programs.end()) {
      if (!cos::DecodesPast(object, cos::kFontProgramLimit)) continue;
      std::set<std::string> named;
      for (auto& [descriptor, key] : uses->second) {
        descriptor.removeKey(key);
        if (named.insert(FontName(descriptor)).second)
          warnings.push_back(page + ": font " + FontName(descriptor) + " has a " + key +
                             " larger than " + cos::LimitText(cos::kFontProgramLimit) +
                             "; it is drawn without it");
      }
      continue;
    }
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
      BoundImage(object, page, warnings);
      continue;
    }
    // Streams that are no content say what they are; every other one is content (the page's
    // own, a form's, a pattern's, a glyph's).
    const bool other =
        dict.hasKey("/FunctionType") || dict.hasKey("/ShadingType") || dict.hasKey("/N") ||
        dict.hasKey("/CMapName") ||
        (dict.hasKey("/Type") && !subtype.isNameAndEquals("/Form") && !dict.hasKey("/PatternType"));
    const std::uint64_t limit = other ? cos::kOtherStreamLimit : cos::kContentStreamLimit;
    if (!cos::DecodesPast(object, limit)) continue;
    if (!other) Raise(kPDErrDamaged, page + ": content larger than " + cos::LimitText(limit));
    Raise(kPDErrDamaged, page + ": a stream it draws with (" +
                             (dict.getKey("/Type").isName() ? dict.getKey("/Type").getName()
                                                            : std::string("a function, shading "
                                                                          "or colour profile")) +
                             ") decodes to more than " + cos::LimitText(limit));
  }
}

}  // namespace qs::host::render
