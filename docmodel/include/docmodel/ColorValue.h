#pragma once
// The one colour type of the system: a colour-space code with four fixed-point components,
// stored in cabinets under a name and converted to and from the Windows colour value of the
// colour picker and dialogs.

#include <cstdint>

#include <host/HostTypes.h>
#include <host/PDETypes.h>
#include <platform/Strings.h>

// A Windows colour value: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

class CColorValue {
 public:
  enum : ASInt16 { kGray = 0, kRGB = 1, kCMYK = 2 };

  // RGB black.
  CColorValue();
  ~CColorValue();

  void SetDefault();
  // Gray level in component 0; components 1 to 3 keep their values.
  void SetGray(double level);
  void SetRGB(double r, double g, double b);
  void SetCMYK(double c, double m, double y, double k);
  void SetFromCOLORREF(COLORREF color);

  // Gray, RGB or CMYK as a Windows colour (each channel truncated, not rounded); 0 for any
  // other space.
  COLORREF ToCOLORREF() const;
  // Components 0 to 2 read as RGB, whatever the space.
  COLORREF RgbToCOLORREF() const;
  void GetComponents(double& c0, double& c1, double& c2, double& c3) const;
  // How light the colour looks as drawn (its device space, components 0 to 1): 0 for black,
  // 1 for white, the relative luminance of its sRGB value as WCAG 2 measures it.
  double Luminance() const;
  bool IsEqual(const CColorValue& other) const;
  // The specification's first four colour values become the four components; its colour
  // space is not touched.
  void CopyComponentsTo(PDEColorSpec& spec) const;
  // Takes the colour of a host colour specification by its space's number of components:
  // one is gray (an indexed space's index becomes the level), three RGB, four CMYK; any
  // other count leaves the value as it is. A host error makes the value the default.
  void SetFromPDEColorSpec(const PDEColorSpec& spec);

  // The colour in its own device space: gray in DeviceGray from component 0, CMYK in
  // DeviceCMYK from components 0 to 3, RGB (and any other space code) in DeviceRGB from
  // components 0 to 2.
  const char* DeviceSpaceName() const;
  ASInt32 DeviceComponentCount() const;
  // A new host colour space of DeviceSpaceName (the caller releases it with PDERelease).
  PDEColorSpace CreatePDEColorSpace() const;
  // Sets the specification's space (borrowed from the caller) and its values: as many
  // components as DeviceComponentCount, the rest zero.
  void FillPDEColorSpec(PDEColorSpec& spec, PDEColorSpace space) const;
  // Both: the specification gets a new colour space, which is returned for the caller to
  // release with PDERelease once the specification has been handed to the host.
  PDEColorSpace ToPDEColorSpec(PDEColorSpec& spec) const;

  // A sub-cabinet under the name with "Space" and "Item0" ... "Item3"; false when no new
  // cabinet can be made.
  bool SaveToCabinet(const char* name, ASCab cab) const;
  // A name the cabinet does not hold gives the default; true in both cases.
  bool LoadFromCabinet(const char* name, ASConstCab cab);

  // Content text of a link border in this colour (components 0 to 2 as RGB) over the
  // rectangle's own space: an underline at height w, or a box inset by w, then a clip inset
  // by 2w (LinkAnnot.cpp). Always true.
  bool BuildLinkAppearanceContent(const ASFixedRect& rect, bool underline, double lineWidth,
                                  CString& out) const;

  ASInt16 space = kRGB;
  ASFixed component[4] = {0, 0, 0, 0};
};

COLORREF CmykToCOLORREF(double c, double m, double y, double k);
// How far apart two colours are in lightness, as WCAG 2 measures the contrast of text on its
// background: 1 for the same lightness, 21 for black on white.
double ContrastRatio(const CColorValue& a, const CColorValue& b);
void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b);

// True when both host colour spaces have the same family name; two null spaces count as
// the same, a null and a named one do not.
bool PDEColorSpacesSameName(PDEColorSpace a, PDEColorSpace b);
// Same space name, same number of components, and equal values of those components.
bool PDEColorSpecsEqual(const PDEColorSpec& a, const PDEColorSpec& b);
