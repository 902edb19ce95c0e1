/*
 * Holds one colour as a space tag with up to four fixed-point components, and converts it to and
 * from COLORREF, PDE colour specs and cabinets. The setters write the tag together with the
 * components it uses, and the readers switch on the tag to know how to take them. CMYK is turned
 * into RGB by plain arithmetic in CmykToRgb, which both the COLORREF conversion and Luminance rely
 * on. The free functions at the end compare PDE specs and compute contrast from two luminances.
 */
#include <docmodel/ColorValue.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <common/HostOwners.h>

#include <common/HostErrors.h>
#include <common/HostValues.h>

#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// The integer part of a level times 255 (truncated toward zero).
std::int32_t Channel(double level) { return static_cast<std::int32_t>(level * 255.0); }

// Red goes in the lowest byte and blue in the third, as COLORREF wants. Levels 1.0, 0.5 and 0
// become 255, 127 and 0, which pack to 0x007FFF.
COLORREF PackRGB(double r, double g, double b) {
  const std::uint32_t red = static_cast<std::uint32_t>(Channel(r));
  const std::uint32_t green = static_cast<std::uint32_t>(Channel(g));
  const std::uint32_t blue = static_cast<std::uint32_t>(Channel(b));
  return (red & 0xFF) | ((green << 8) & 0xFFFF) | ((blue << 16) & 0xFFFFFF);
}

const char* const kItemKeys[4] = {"Item0", "Item1", "Item2", "Item3"};

}  // namespace

CColorValue::CColorValue() = default;
CColorValue::~CColorValue() = default;

void CColorValue::SetDefault() {
  space = kRGB;
  for (ASFixed& c : component) c = 0;
}

void CColorValue::SetGray(double level) {
  space = kGray;
  component[0] = ASFloatToFixed(level);
}

void CColorValue::SetRGB(double r, double g, double b) {
  space = kRGB;
  component[0] = ASFloatToFixed(r);
  component[1] = ASFloatToFixed(g);
  component[2] = ASFloatToFixed(b);
  // RGB has no fourth component, but IsEqual compares all four, so the slot is zeroed to keep a
  // leftover CMYK black from making equal RGB colours differ.
  component[3] = 0;
}

void CColorValue::SetCMYK(double c, double m, double y, double k) {
  space = kCMYK;
  component[0] = ASFloatToFixed(c);
  component[1] = ASFloatToFixed(m);
  component[2] = ASFloatToFixed(y);
  component[3] = ASFloatToFixed(k);
}

void CColorValue::SetFromCOLORREF(COLORREF color) {
  SetRGB((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

COLORREF CColorValue::ToCOLORREF() const {
  switch (space) {
    case kGray: {
      const std::uint32_t v =
          static_cast<std::uint32_t>(Channel(FixedToDouble(component[0]))) & 0xFF;
      // The multiplication copies the byte into all three channels: level 0.5 gives 127, or 0x7F,
      // and so 0x7F7F7F.
      return v * 0x010101u;
    }
    case kRGB:
      return RgbToCOLORREF();
    case kCMYK:
      return CmykToCOLORREF(FixedToDouble(component[0]), FixedToDouble(component[1]),
                            FixedToDouble(component[2]), FixedToDouble(component[3]));
    default:
      return 0;
  }
}

COLORREF CColorValue::RgbToCOLORREF() const {
  return PackRGB(FixedToDouble(component[0]), FixedToDouble(component[1]),
                 FixedToDouble(component[2]));
}

void CColorValue::GetComponents(double& c0, double& c1, double& c2, double& c3) const {
  c0 = FixedToDouble(component[0]);
  c1 = FixedToDouble(component[1]);
  c2 = FixedToDouble(component[2]);
  c3 = FixedToDouble(component[3]);
}

double CColorValue::Luminance() const {
  // Components are clamped first, so the result stays between 0 and 1 even when stored values lie
  // outside that range.
  const auto level = [](ASFixed value) { return std::clamp(FixedToDouble(value), 0.0, 1.0); };
  double r = 0, g = 0, b = 0;
  switch (space) {
    case kGray:
      r = g = b = level(component[0]);
      break;
    case kCMYK:
      CmykToRgb(level(component[0]), level(component[1]), level(component[2]), level(component[3]),
                r, g, b);
      break;
    default:
      r = level(component[0]);
      g = level(component[1]);
      b = level(component[2]);
      break;
  }
  // sRGB to linear light, then the eye's weights of the three.
  const auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // The weights add up to 1, so white gives 1 and black gives 0.
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The comparison is exact, on the fixed-point values and without tolerance. The space must match
// too, so a gray and an RGB colour that look alike are not equal.
bool CColorValue::IsEqual(const CColorValue& other) const {
  if (space != other.space) return false;
  for (int i = 0; i < 4; ++i) {
    if (component[i] != other.component[i]) return false;
  }
  return true;
}

// Writes only the first four values; the spec's space, its count and any further values stay as
// the caller set them.
void CColorValue::CopyComponentsTo(PDEColorSpec& spec) const {
  for (int i = 0; i < 4; ++i) spec.value.color[i] = component[i];
}

// The space is chosen by the number of components, not by its name, so any three-component space
// is read as RGB. Another count, such as 2, leaves the object unchanged, while a host error that
// is not fatal resets it to the default.
void CColorValue::SetFromPDEColorSpec(const PDEColorSpec& spec) {
  try {
    const ASInt32 n = PDEColorSpaceGetNumComps(spec.space);
    const ASFixed* v = spec.value.color;
    if (n == 1) {
      SetGray(FixedToDouble(v[0]));
    } else if (n == 3) {
      SetRGB(FixedToDouble(v[0]), FixedToDouble(v[1]), FixedToDouble(v[2]));
    } else if (n == 4) {
      SetCMYK(FixedToDouble(v[0]), FixedToDouble(v[1]), FixedToDouble(v[2]), FixedToDouble(v[3]));
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    SetDefault();
  }
}

const char* CColorValue::DeviceSpaceName() const {
  switch (space) {
    case kGray:
      return "DeviceGray";
    case kCMYK:
      return "DeviceCMYK";
    default:
      return "DeviceRGB";
  }
}

ASInt32 CColorValue::DeviceComponentCount() const {
  switch (space) {
    case kGray:
      return 1;
    case kCMYK:
      return 4;
    default:
      return 3;
  }
}

PDEColorSpace CColorValue::CreatePDEColorSpace() const {
  return PDEColorSpaceCreateFromName(ASAtomFromString(DeviceSpaceName()));
}

void CColorValue::FillPDEColorSpec(PDEColorSpec& spec, PDEColorSpace colorSpace) const {
  spec.space = colorSpace;
  const ASInt32 n = DeviceComponentCount();
  // All eight slots are written, with zeros past the components in use, so no stale values remain
  // in a reused spec.
  for (ASInt32 i = 0; i < 8; ++i) spec.value.color[i] = i < n ? component[i] : 0;
  spec.value.count = n;
}

// The handle returned is the one stored in spec. Nothing here releases it, so it is left to the
// caller.
PDEColorSpace CColorValue::ToPDEColorSpec(PDEColorSpec& spec) const {
  PDEColorSpace colorSpace = CreatePDEColorSpace();
  FillPDEColorSpec(spec, colorSpace);
  return colorSpace;
}

bool CColorValue::SaveToCabinet(const char* name, ASCab cab) const {
  CabinetOwner sub;
  try {
    sub.reset(ASCabNew());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  if (!sub) return false;
  ASCabPutInt(sub.get(), "Space", space);
  for (int i = 0; i < 4; ++i) ASCabPutDouble(sub.get(), kItemKeys[i], FixedToDouble(component[i]));
  ASCabPutCab(cab, name, sub.get());  // the cabinet takes the sub-cabinet over
  // Ownership is given up only after the put has returned. If the put raises, the owner still
  // holds the sub-cabinet; if the owner kept it afterwards, it would be destroyed twice.
  sub.release();
  return true;
}

// A missing entry, or one that is not a cabinet, gives the default colour and still returns true,
// so the result does not tell whether a colour was stored. Missing items inside the cabinet read
// as 0.
bool CColorValue::LoadFromCabinet(const char* name, ASConstCab cab) {
  if (ASCabGetType(cab, name) != kASValueCabinet) {
    SetDefault();
    return true;
  }
  ASConstCab sub = ASCabGetCab(cab, name);
  space = static_cast<ASInt16>(ASCabGetInt(sub, "Space", 0));
  for (int i = 0; i < 4; ++i) component[i] = ASFloatToFixed(ASCabGetDouble(sub, kItemKeys[i], 0.0));
  return true;
}

COLORREF CmykToCOLORREF(double c, double m, double y, double k) {
  double r = 0, g = 0, b = 0;
  CmykToRgb(c, m, y, k, r, g, b);
  return PackRGB(r, g, b);
}

// The lighter luminance always goes on top, so the order of the arguments does not matter. Equal
// colours give 1, and black with white gives 1.05 / 0.05 = 21.
double ContrastRatio(const CColorValue& a, const CColorValue& b) {
  const double la = a.Luminance(), lb = b.Luminance();
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each channel equals (1 - ink) * (1 - k). With c = 0.5 and k = 0.2, r = 1 - (0.8 * 0.5 + 0.2) =
// 0.4; with k = 1 all three are 0 whatever the other inks. Nothing is clamped here, so callers
// pass levels from 0 to 1.
void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b) {
  r = 1.0 - ((1.0 - k) * c + k);
  g = 1.0 - ((1.0 - k) * m + k);
  b = 1.0 - ((1.0 - k) * y + k);
}

// A null space matches only another null. Otherwise just the names are compared, so two ICCBased
// spaces with different profiles count as the same.
bool PDEColorSpacesSameName(PDEColorSpace a, PDEColorSpace b) {
  if (a == nullptr || b == nullptr) return a == b;
  return PDEColorSpaceGetName(a) == PDEColorSpaceGetName(b);
}

bool PDEColorSpecsEqual(const PDEColorSpec& a, const PDEColorSpec& b) {
  if (!PDEColorSpacesSameName(a.space, b.space)) return false;
  ASInt32 n = a.space != nullptr ? PDEColorSpaceGetNumComps(a.space) : a.value.count;
  const ASInt32 m = b.space != nullptr ? PDEColorSpaceGetNumComps(b.space) : b.value.count;
  if (n != m) return false;
  // The cap comes after the counts are compared, so 9 and 10 components still differ, while the
  // loop reads no more than eight values.
  if (n > 8) n = 8;
  for (ASInt32 i = 0; i < n; ++i) {
    if (a.value.color[i] != b.value.color[i]) return false;
  }
  return true;
}

// The border of a link appearance and the clip inside it, in the rectangle's own space.
bool CColorValue::BuildLinkAppearanceContent(const ASFixedRect& rect, bool underline,
                                             double lineWidth, CString& out) const {
  char text[256];
  std::snprintf(text, sizeof text, "%8.6f %8.6f %8.6f RG\n", ASFixedToFloat(component[0]),
                ASFixedToFloat(component[1]), ASFixedToFloat(component[2]));
  out = text;
  const double w = lineWidth;
  const double width = ASFixedToFloat(rect.right) - ASFixedToFloat(rect.left);
  const double height = ASFixedToFloat(rect.top) - ASFixedToFloat(rect.bottom);
  if (underline) {
    std::snprintf(text, sizeof text, "0.0 %f m\n%f %f l\n", w, width - w, w);
  } else {
    // The border is inset by w on each side so that a stroke centred on it stays in the rectangle.
    // For 100 by 20 with w = 1 this writes 1 1 98 18.
    std::snprintf(text, sizeof text, "%f %f %f %f re\n", w, w, width - 2 * w, height - 2 * w);
  }
  out += text;
  // The leading s closes and strokes the path written above. The clip then sits 2 * w inside, 2 2
  // 96 16 for the same 100 by 20 rectangle, and the q and Q pair confines it.
  std::snprintf(text, sizeof text, "s\nq\n%f %f %f %f re\nW\nn\nQ\n", 2 * w, 2 * w, width - 4 * w,
                height - 4 * w);
  out += text;
  return true;
}
