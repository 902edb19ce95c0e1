// Text stamps: a line of text built as a text element and added to page content.
#include <doctoolkit/TextStamps.h>

#include <cmath>
#include <cstdint>

#include <common/HostAlerts.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/WatermarkSettings.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// The turn is taken with 3.14 for pi, as stamps always were: a stamp of 90 degrees stands a
// little short of upright, and a document stamped before looks the same stamped again.
constexpr double kPi = 3.14;
// The page paints its elements in order, so one inserted after the last covers the content and one
// inserted before the first lies beneath it.
constexpr ASInt32 kInFront = 0x7FFFFFFE;
constexpr ASInt32 kBehind = -1;
constexpr ASUns32 kStampStateFlags = 2284;

// Turns a number into 16.16 fixed point, rounding to the nearest step: 0.9 gives 58982 from
// 58982.4. The value must stay below 32768 in size, or the result no longer fits in ASFixed.
ASFixed Fx(double value) { return static_cast<ASFixed>(std::lround(value * 65536.0)); }

void AddRun(PDEText text, const std::string& codes, PDEFont font, const PDEGraphicState& state,
            const ASFixedMatrix& matrix) {
  // PDETextAdd takes a pointer it may write through, so the caller's state is copied. The length
  // handed over is in bytes of codes, not in characters of the text.
  PDEGraphicState copy = state;
  PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(codes.data()),
             static_cast<ASInt32>(codes.size()), font, &copy, sizeof(PDEGraphicState), nullptr, 0,
             &matrix, nullptr);
}

// Color 0 sets one component and leaves it zero, which is black in DeviceGray. Colors 1 to 3 raise
// one of three components to 0.9, so 2 sets color[1], the green of DeviceRGB; other values leave
// three zeros, black again. The count must fit the space, so StampTextOnPages chooses gray for
// exactly the same color 0.
void FillColor(PDEColorSpec& spec, PDEColorSpace space, int color) {
  spec.space = space;
  spec.value = PDEColorValueRec{};
  if (color == 0) {
    spec.value.count = 1;
    return;
  }
  spec.value.count = 3;
  if (color >= 1 && color <= 3) spec.value.color[color - 1] = Fx(0.9);
}

}  // namespace

// Finds how far the middle of the text lies from its origin once the text is turned. The run is
// laid unturned in a scratch element, and half the diagonal of its box is then turned by the
// angle. A box of 81 by 61 points gives dx 40 and dy 30 at angle 0, and about -30 and 40 for a
// quarter turn. The angle is in radians.
void MeasureTextOffset(const std::string& codes, PDEFont font, int fontSize, double angle,
                       const PDEGraphicState& state, int& dx, int& dy) {
  const PDEOwner scratch(PDETextCreate());
  // A size of 12 becomes 0x000C0000, which is 12.0 in fixed point. The shift is made on an
  // unsigned value so that a negative size is not shifted as a signed one.
  const ASFixed size = static_cast<ASFixed>(static_cast<std::uint32_t>(fontSize) << 16);
  const ASFixedMatrix matrix = {size, 0, 0, size, 0, 0};
  AddRun(scratch.get(), codes, font, state, matrix);
  const ASFixedRect box = TextRunsBox(scratch.get());
  const double w = ASFixedToFloat(box.right) - ASFixedToFloat(box.left);
  const double h = ASFixedToFloat(box.top) - ASFixedToFloat(box.bottom);
  const double theta = std::atan2(h, w) + angle;
  const double d = std::sqrt(w * w + h * h) / 2.0;
  // The casts drop the fraction toward zero, so the offset is in whole points.
  dx = static_cast<int>(std::cos(theta) * d);
  dy = static_cast<int>(std::sin(theta) * d);
}

namespace {

// The text of a host error met while stamping (at most 256 characters), in a note alert.
void ShowStampError(const CString& text) {
  CStringW shown = qs::platform::Utf8ToUtf16(text);
  size_t cut = 0;
  // The limit counts characters, not code units: a surrogate pair moves cut by two but kept by
  // one. The cut therefore cannot fall between the halves of a pair, and the note may hold up to
  // 512 units.
  for (int kept = 0; cut < shown.size() && kept < 256; ++kept)
    cut += qs::platform::IsSurrogatePairAt(shown, cut) ? 2 : 1;
  shown.resize(cut);
  try {
    ShowHostNoteW(shown);
  } catch (const HostError& e) {
    // A note that cannot be shown is dropped, because the stamping has already failed by then; a
    // fatal error still goes up.
    RethrowIfFatal(e);
  }
}

}  // namespace

// Builds one text element, centred on the crop box of pageIndex, and adds that same element to the
// chosen pages. With allPages the position still comes from pageIndex, whatever crop boxes the
// others have. Empty text counts as done. After a false return, pages committed before the failure
// keep their stamp.
bool StampTextOnPages(CAcrobatDoc& doc, bool allPages, int pageIndex, const CString& text,
                      int fontSize, int angle, int color, float opacity, bool behind) {
  if (text.empty()) return true;
  if (doc.HostDoc == nullptr) return false;
  if (opacity < 0.0F) opacity = 0.0F;
  if (opacity > 0.999F) opacity = 1.0F;

  ASFixedRect crop{};
  {
    CAcrobatPage page;
    if (!doc.AcquirePage(page, pageIndex)) return false;
    try {
      page.GetCropBox(crop);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      return false;
    }
  }
  CStringW wide;
  Utf8ToWide(text, wide);
  // A text outside WinAnsiEncoding is drawn in the Unicode font (subset embedded), whose
  // fallback faces draw what it lacks; one that no installed font can show is not stamped.
  const bool plain = IsWinAnsiText(wide);
  // These codes only make sense with the font made below from the same flag: WinAnsi codes for
  // Times-Roman, or the line codes of the Unicode font.
  const std::string codes =
      plain ? UnicodeToWinAnsi(wide) : CWatermarkSettings::UnicodeLineCodes(wide);

  // The owners are declared before the try so that the element, declared last, is released before
  // the state, color space and font it was built from.
  PDEOwner font;
  PDEOwner space;
  PDEOwner extState;
  PDEOwner element;
  try {
    if (plain) {
      PDEFontAttrs attrs{};
      attrs.name = ASAtomFromString("Times-Roman");
      attrs.type = ASAtomFromString("Type1");
      // The codes drawn are WinAnsi codes (the text is UTF-8 here), so the font says so.
      attrs.encoding = ASAtomFromString("WinAnsiEncoding");
      font.reset(PDEFontCreate(&attrs, sizeof(PDEFontAttrs), 0, 255, nullptr, nullptr,
                               attrs.encoding, nullptr, 0, 0, 0));
    } else {
      if (CWatermarkSettings::CanShowLineW(wide))
        font.reset(CWatermarkSettings::CreateUnicodeLineFont());
      // The font is empty here either because the line cannot be shown or because no font was
      // created; both end in the same message.
      if (!font) {
        ShowStampError("The text \"" + text +
                       "\" was not stamped: no installed font has all of its characters.");
        return false;
      }
    }
    space.reset(
        PDEColorSpaceCreateFromName(ASAtomFromString(color == 0 ? "DeviceGray" : "DeviceRGB")));
    extState.reset(PDEExtGStateNew(PDDocGetCosDoc(doc.HostDoc)));
    // Only the fill follows the opacity asked for; the stroke stays fully opaque.
    PDEExtGStateSetOpacityFill(extState.get(), Fx(opacity));
    PDEExtGStateSetOpacityStroke(extState.get(), fixedOne);

    PDEGraphicState state{};
    state.wasSetFlags = kStampStateFlags;
    FillColor(state.fillColorSpec, space.get(), color);
    FillColor(state.strokeColorSpec, space.get(), color);
    state.lineWidth = fixedOne;
    state.miterLimit = Fx(10.0);
    state.flatness = fixedOne;
    state.extGState = extState.get();

    const double radians = angle * kPi / 180.0;
    int dx = 0;
    int dy = 0;
    MeasureTextOffset(codes, font.get(), fontSize, radians, state, dx, dy);
    // The origin is the middle of the crop box less the measured offset, so that the middle of the
    // turned text lands there. A crop box from 0 to 612 with dx 40 puts x at 266.
    const double x = ASFixedToFloat(crop.left) +
                     (ASFixedToFloat(crop.right) - ASFixedToFloat(crop.left)) / 2.0 - dx;
    const double y = ASFixedToFloat(crop.bottom) +
                     (ASFixedToFloat(crop.top) - ASFixedToFloat(crop.bottom)) / 2.0 - dy;
    const ASFixedMatrix scale = {Fx(fontSize), 0, 0, Fx(fontSize), 0, 0};
    const ASFixedMatrix turn = {Fx(std::cos(radians)),
                                Fx(std::sin(radians)),
                                Fx(-std::sin(radians)),
                                Fx(std::cos(radians)),
                                0,
                                0};
    const ASFixedMatrix place = {fixedOne, 0, 0, fixedOne, Fx(x), Fx(y)};
    ASFixedMatrix turned{};
    ASFixedMatrix matrix{};
    // The offset holds only if the text is sized first, turned about its origin next and moved
    // last. Were the move taken earlier, x and y would be scaled or turned as well.
    ASFixedMatrixConcat(&turned, &place, &turn);
    ASFixedMatrixConcat(&matrix, &turned, &scale);
    element.reset(PDETextCreate());
    AddRun(element.get(), codes, font.get(), state, matrix);

    const int first = allPages ? 0 : pageIndex;
    const int last = allPages ? doc.GetPageCount() - 1 : pageIndex;
    for (int i = first; i <= last; ++i) {
      CAcrobatPage page;
      if (!doc.AcquirePage(page, i)) return false;
      if (!page.AcquireContent()) return false;
      PDEContentAddElem(page.Content, behind ? kBehind : kInFront, element.get());
      page.CommitContent();
    }
    // Subsetting comes after the text is built and placed, as the subset is taken from the
    // characters the font was used for.
    if (!plain) PDEFontSubsetNow(font.get(), PDDocGetCosDoc(doc.HostDoc));
  } catch (const HostError& e) {
    // Nothing is reported as stamped that was not; the user is told why.
    RethrowIfFatal(e);
    ShowStampError(HostErrorText(e));
    return false;
  }
  return true;
}
