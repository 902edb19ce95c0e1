// The text stamp: its settings and stored form, the page-content objects built from them,
// and the operations that draw the text into page content and remove it again.
#include <docmodel/WatermarkSettings.h>

#include <common/HostErrors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/TextCompare.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

struct StandardFont {
  const char* display;
  const char* type1;
};

// FontName is an index into this table and is what SaveToCabinet stores, so reordering or
// inserting entries would change the font of settings already saved.
constexpr StandardFont kStandardFonts[kNumStandardFonts] = {
    {"Times New Roman", "Times-Roman"},
    {"Times New Roman Bold", "Times-Bold"},
    {"Times New Roman Italic", "Times-Italic"},
    {"Times New Roman Bold Italic", "Times-BoldItalic"},
    {"Arial", "Helvetica"},
    {"Arial Bold", "Helvetica-Bold"},
    {"Arial Italic", "Helvetica-Oblique"},
    {"Arial Bold Italic", "Helvetica-BoldOblique"},
    {"Courier New", "Courier"},
    {"Courier New Bold", "Courier-Bold"},
    {"Courier New Italic", "Courier-Oblique"},
    {"Courier New Bold Italic", "Courier-BoldOblique"},
    {"Symbol", "Symbol"},
    {"ZapfDingbats", "ZapfDingbats"},
};

// RemoveWatermarkText looks for exactly this container tag. Text drawn under another MCTag, or
// without a container, is not found by it.
constexpr const char* kWatermarkTag = "Watermark";
// Drawing and measuring turn by the same angle, so a text lands where it was measured.
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
constexpr double kMeasureDegreesToRadians = kDegreesToRadians;

// A whole number of points as a fixed number (wrapping as the 32-bit value does).
ASFixed WholePoints(ASInt32 points) {
  // The shift is done unsigned, so a negative or too large value wraps instead of being undefined.
  // 10 points become 655360.
  return static_cast<ASFixed>(static_cast<std::uint32_t>(points) << 16);
}

ASFixed FixedSum(std::int64_t value) {
  // Callers add and subtract in 64 bits and the low 32 bits are kept here, so coordinates near the
  // limits wrap without signed overflow.
  return static_cast<ASFixed>(static_cast<std::uint32_t>(value));
}

void ReleaseObject(PDEObject& object) {
  // The handle is taken by reference and cleared, so a second release of the same member does
  // nothing.
  if (object != nullptr) PDERelease(object);
  object = nullptr;
}

// Translate to (x, y), turn by `degrees`, scale by the font size.
ASFixedMatrix TextMatrixFor(ASFixed x, ASFixed y, ASInt32 degrees, ASInt32 fontSize) {
  // A point of the text is scaled first, then turned, then moved, so (x, y) is where the text
  // starts whatever the angle. For 90 degrees and size 12 the result is {0, 12, -12, 0, x, y}.
  const ASFixedMatrix translate = {fixedOne, 0, 0, fixedOne, x, y};
  const double theta = degrees * kDegreesToRadians;
  const ASFixedMatrix rotate = {ASFloatToFixed(std::cos(theta)),
                                ASFloatToFixed(std::sin(theta)),
                                ASFloatToFixed(std::sin(-theta)),
                                ASFloatToFixed(std::cos(theta)),
                                0,
                                0};
  ASFixedMatrix placed;
  ASFixedMatrixConcat(&placed, &translate, &rotate);
  const ASFixed size = WholePoints(fontSize);
  const ASFixedMatrix scale = {size, 0, 0, size, 0, 0};
  ASFixedMatrix result;
  ASFixedMatrixConcat(&result, &placed, &scale);
  return result;
}

// The bytes are codes in the font's encoding and go with an explicit length, as two-byte codes can
// contain zero bytes. A null gstate or tstate is passed with size 0.
void AddRun(PDEText text, ASInt32 index, const std::string& bytes, PDEFont font,
            const PDEGraphicState* gstate, const PDETextState* tstate,
            const ASFixedMatrix& matrix) {
  PDETextAdd(text, kPDETextRun, index, reinterpret_cast<const ASUns8*>(bytes.data()),
             static_cast<ASInt32>(bytes.size()), font, gstate,
             gstate != nullptr ? sizeof(PDEGraphicState) : 0, tstate,
             tstate != nullptr ? sizeof(PDETextState) : 0, &matrix, nullptr);
}

// True when the text element's first run reads `text` (ignoring case without the flag).
bool FirstRunReads(PDEText element, const char* text, bool caseSensitive) {
  // Run 0 alone is read and it must match as a whole, so a longer text that merely contains the
  // wanted one does not count.
  int count = 0;
  const HostMemory<char> runText(GetTextRunHostText(element, 0, count));
  if (!runText || count <= 0) return false;
  const CString run(runText.get(), static_cast<size_t>(count));
  if (caseSensitive) return run == text;
  CStringW a;
  CStringW b;
  Utf8ToWide(run, a);
  Utf8ToWide(std::string_view(text), b);
  return CompareNoCaseInvariantW(a.c_str(), b.c_str()) == 0;
}

}  // namespace

const char* GetWatermarkFontDisplayName(int index) {
  return index >= 0 && index < kNumStandardFonts ? kStandardFonts[index].display : nullptr;
}

const char* GetStandardFontName(int index) {
  return index >= 0 && index < kNumStandardFonts ? kStandardFonts[index].type1 : nullptr;
}

// The codes must fit the font they are drawn with: two bytes per UTF-16 unit for the Unicode line
// font, WinAnsi bytes for a standard font. Callers therefore pass the unicodeFont value that chose
// the font. Null text gives no codes.
std::string WatermarkTextCodes(ASConstText text, bool unicodeFont) {
  if (text == nullptr) return std::string();
  const CStringW wide = HostTextToWide(text);
  return unicodeFont ? CWatermarkSettings::UnicodeLineCodes(wide) : UnicodeToWinAnsi(wide);
}

// The angle plays no part in the result: the text is measured upright at the origin, and callers
// turn the width and height themselves. Empty text gives a zero box.
ASFixedRect MeasureWatermarkTextBox(ASConstText text, PDEFont font, ASInt32 size, double /*angle*/,
                                    const PDEGraphicState& state, bool unicodeFont) {
  ASFixedRect box = {0, 0, 0, 0};
  const std::string codes = WatermarkTextCodes(text, unicodeFont);
  if (codes.empty()) return box;
  const PDEOwner scratch(PDETextCreate());
  PDEGraphicState copy = state;
  const ASFixedMatrix matrix = {WholePoints(size), 0, 0, WholePoints(size), 0, 0};
  AddRun(scratch.get(), 0, codes, font, &copy, nullptr, matrix);
  return TextRunsBox(scratch.get());
}

ASFixedRect TextRunsBox(PDEText text) {
  ASFixedRect box = {0, 0, 0, 0};
  const ASInt32 runs = PDETextGetNumRuns(text);
  for (ASInt32 i = 0; i < runs; ++i) {
    ASFixedRect run{};
    PDETextGetBBox(text, kPDETextRun, i, &run);
    // The first run seeds the box; starting from the zero box would draw in the origin, so runs
    // from 100 to 200 would seem to start at 0. No runs give the zero box.
    if (i == 0) {
      box = run;
      continue;
    }
    box.left = std::min(box.left, run.left);
    box.bottom = std::min(box.bottom, run.bottom);
    box.right = std::max(box.right, run.right);
    box.top = std::max(box.top, run.top);
  }
  return box;
}

// Finds the step from the text's start to its middle once turned by angle, in radians. The middle
// lies half a diagonal away, at the diagonal's own slope plus the angle. A box of 301 by 41 at
// angle 0 gives 150.5 and 20.5, cut to 150 and 20; at 90 degrees it gives -20 and 150.
void MeasureWatermarkCentreOffset(ASConstText text, PDEFont font, ASInt32 size, double angle,
                                  const PDEGraphicState& state, ASInt32& dx, ASInt32& dy,
                                  bool unicodeFont) {
  const ASFixedRect box = MeasureWatermarkTextBox(text, font, size, angle, state, unicodeFont);
  const double w = ASFixedToFloat(FixedSum(static_cast<std::int64_t>(box.right) - box.left));
  const double h = ASFixedToFloat(FixedSum(static_cast<std::int64_t>(box.top) - box.bottom));
  const double m = std::atan2(h, w) + angle;
  const double o = 0.5 * std::sqrt(w * w + h * h);
  dx = static_cast<ASInt32>(o * std::cos(m));
  dy = static_cast<ASInt32>(o * std::sin(m));
}

// ---- The record ----

CWatermarkSettings::CWatermarkSettings() : CWatermarkSettings(96) {}

// Text stays null until EnsureText makes one, so readers must allow for null. The alignment is set
// here and not in SetDefaults, so calling SetDefaults later keeps it.
CWatermarkSettings::CWatermarkSettings(ASInt32 fontSize) : Text(nullptr) {
  ClearObjects();
  SetDefaults(fontSize);
  AlignH = 0;
  AlignV = 1;
}

// Delegating first gives null handles and a null Text before anything is copied, and lets the
// destructor free the new text if the copy raises.
CWatermarkSettings::CWatermarkSettings(const CWatermarkSettings& other) : CWatermarkSettings(96) {
  CopyFrom(other);  // gives the record its own text
}

CWatermarkSettings& CWatermarkSettings::operator=(const CWatermarkSettings& other) {
  CopyFrom(other);
  return *this;
}

CWatermarkSettings::~CWatermarkSettings() {
  ReleaseObjects();
  if (Text != nullptr) ASTextDestroy(Text);
}

// Sets the handles to null without releasing them, which suits a record that owns none yet; a
// record in use needs ReleaseObjects.
void CWatermarkSettings::ClearObjects() {
  TextElement = nullptr;
  ColorSpace = nullptr;
  StrokeColorSpace = nullptr;
  Font = nullptr;
  ExtGState = nullptr;
  Document = nullptr;
  FontAttrs = PDEFontAttrs{};
  TextState = PDETextState{};
  GraphicState = PDEGraphicState{};
  SysEncoding = nullptr;
  TextMatrix = ASFixedMatrix{fixedOne, 0, 0, fixedOne, 0, 0};
  FontFlags = 4;
}

// Leaves the text, colours, alignment and FontNameString alone. LoadFromCabinet has its own
// fallbacks for missing keys: Angle is 45 here but 0 there.
void CWatermarkSettings::SetDefaults(ASInt32 fontSize) {
  FillOpacity = 1.0;
  StrokeOpacity = 1.0;
  RenderMode = 1;
  Angle = 45;
  FontSize = fontSize;
  FontName = 0;
  BehindText = false;
  StrokeLineWidth = fixedOne;
  PosX = WholePoints(10);
  PosY = WholePoints(10);
  PosOrigin = 1;
  MCTag = kWatermarkTag;
  FontFlags = 4;
}

// The page-content handles are not copied: each record releases its own, and a shared handle would
// be released twice. The text goes into this record's own object for the same reason.
void CWatermarkSettings::CopyFrom(const CWatermarkSettings& other) {
  if (&other == this) return;
  EnsureText();
  if (other.Text != nullptr)
    ASTextCopy(Text, other.Text);
  else
    ASTextMakeEmpty(Text);
  FillOpacity = other.FillOpacity;
  StrokeOpacity = other.StrokeOpacity;
  FillColor = other.FillColor;
  StrokeColor = other.StrokeColor;
  RenderMode = other.RenderMode;
  Angle = other.Angle;
  FontSize = other.FontSize;
  FontName = other.FontName;
  FontNameString = other.FontNameString;
  BehindText = other.BehindText;
  StrokeLineWidth = other.StrokeLineWidth;
  PosX = other.PosX;
  PosY = other.PosY;
  PosOrigin = other.PosOrigin;
  AlignH = other.AlignH;
  AlignV = other.AlignV;
  MCTag = other.MCTag;
  FontFlags = other.FontFlags;
  Document = other.Document;
}

// ---- The text ----

void CWatermarkSettings::EnsureText() {
  if (Text == nullptr) Text = ASTextNew();
}

bool CWatermarkSettings::IsTextEmpty() const { return Text == nullptr || ASTextIsEmpty(Text); }

void CWatermarkSettings::SetText(const CStringW& text) {
  EnsureText();
  ASTextSetSizedUnicode(Text, reinterpret_cast<const ASUTF16Val*>(text.data()), kUTF16HostEndian,
                        static_cast<ASInt32>(2 * text.size()));
}

void CWatermarkSettings::SetTextBytes(const char* pdText) {
  if (pdText == nullptr) {
    if (Text != nullptr) ASTextMakeEmpty(Text);
    return;
  }
  EnsureText();
  ASTextSetPDText(Text, pdText);
}

void CWatermarkSettings::GetTextW(CStringW& out) const {
  out.clear();
  if (Text != nullptr) HostTextToWide(out, Text);
}

// The pointer belongs to the text object, so it is not for the caller to free and must be used
// before the text changes. Null stands for empty text.
const char* CWatermarkSettings::GetTextEncoded() const {
  if (IsTextEmpty()) return nullptr;
  return ASTextGetEncoded(Text, ASTextGetBestEncoding(Text, nullptr));
}

CString CWatermarkSettings::GetFontDisplayName() const {
  if (!FontNameString.empty()) return FontNameString;
  const char* name = GetWatermarkFontDisplayName(FontName);
  return name != nullptr ? CString(name) : CString();
}

// Draws horizontally at (x, y), without the angle or the opacities. Weight and slant come from
// words in the face name, so "Arial Bold Italic" asks for both. On success rect returns the
// measured extent of the text.
void CWatermarkSettings::DrawPreview(HDC dc, int x, int y, double scale, RECT& rect) const {
  const char* text = GetTextEncoded();
  if (text == nullptr) return;
  const CString face = GetFontDisplayName();
  const bool bold = face.find("Bold") != CString::npos;
  const bool italic = face.find("Italic") != CString::npos || face.find("Oblique") != CString::npos;
  // A negative height asks GDI for the character height rather than the cell height: size 96 at
  // scale 0.5 gives -48.
  HFONT font =
      CreateFontA(-static_cast<int>(FontSize * scale), 0, 0, 0, bold ? FW_BOLD : FW_DONTCARE,
                  italic ? 1 : 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, DEFAULT_PITCH, face.c_str());
  if (font == nullptr) return;
  HGDIOBJ old = SelectObject(dc, font);
  SetTextAlign(dc, TA_LEFT);
  rect.left = x;
  rect.top = y;
  DrawTextA(dc, text, -1, &rect, DT_CALCRECT);
  SetTextColor(dc, FillColor.RgbToCOLORREF());
  TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

CString CWatermarkSettings::GetFontDescription() const {
  return GetFontDisplayName() + ", " + std::to_string(FontSize) + " pt";
}

// ---- Stored form ----

bool CWatermarkSettings::SaveToCabinet(ASCab cab) const {
  // The keys and value types must agree with LoadFromCabinet. A failure midway returns false with
  // the earlier keys already in cab.
  if (cab == nullptr) return false;
  try {
    ASCabPutDouble(cab, "FillOpacity", FillOpacity);
    ASCabPutDouble(cab, "StrokeOpacity", StrokeOpacity);
    if (!FillColor.SaveToCabinet("FillColor", cab) ||
        !StrokeColor.SaveToCabinet("StrokeColor", cab))
      return false;
    ASCabPutInt(cab, "RenderMode", RenderMode);
    ASCabPutInt(cab, "Angle", Angle);
    ASCabPutInt(cab, "FontSize", FontSize);
    ASCabPutInt(cab, "FontName", FontName);
    ASCabPutBool(cab, "BehindText", BehindText);
    // Fixed values are stored as plain numbers, so 655360 is saved as 10.0, and loading turns them
    // back.
    ASCabPutDouble(cab, "StrokeLineWidth", ASFixedToFloat(StrokeLineWidth));
    HostTextOwner copy(Text != nullptr ? ASTextDup(Text) : ASTextNew());
    ASCabPutText(cab, "Text", copy.get());  // the cabinet takes the copy over
    // Given up only after the put has returned, so an error in it still destroys the copy.
    copy.release();
    ASCabPutDouble(cab, "PosX", ASFixedToFloat(PosX));
    ASCabPutDouble(cab, "PosY", ASFixedToFloat(PosY));
    ASCabPutInt(cab, "PosOrigin", PosOrigin);
    ASCabPutInt(cab, "AlignH", AlignH);
    ASCabPutInt(cab, "AlignV", AlignV);
    CabPutString("MCTag", cab, MCTag.c_str());
    CabPutString("FontNameString", cab, FontNameString.c_str());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Fields are overwritten one after another, so a false result can leave a mix of old and loaded
// values. A missing key is no failure: its fallback is used.
bool CWatermarkSettings::LoadFromCabinet(ASConstCab cab) {
  if (cab == nullptr) return false;
  try {
    FillOpacity = ASCabGetDouble(cab, "FillOpacity", 1.0);
    StrokeOpacity = ASCabGetDouble(cab, "StrokeOpacity", 1.0);
    FillColor.LoadFromCabinet("FillColor", cab);
    StrokeColor.LoadFromCabinet("StrokeColor", cab);
    RenderMode = ASCabGetInt(cab, "RenderMode", 1);
    Angle = ASCabGetInt(cab, "Angle", 0);
    FontSize = ASCabGetInt(cab, "FontSize", 70);
    FontName = ASCabGetInt(cab, "FontName", 0);
    BehindText = ASCabGetBool(cab, "BehindText", false) != 0;
    StrokeLineWidth = ASFloatToFixed(ASCabGetDouble(cab, "StrokeLineWidth", 1.0));
    ASConstText stored = ASCabGetText(cab, "Text");
    ASText text = stored != nullptr ? ASTextDup(stored) : ASTextNew();
    // The old text goes only once the new one exists, so an error while duplicating leaves Text
    // valid.
    if (Text != nullptr) ASTextDestroy(Text);
    Text = text;
    PosX = ASFloatToFixed(ASCabGetDouble(cab, "PosX", 0.0));
    PosY = ASFloatToFixed(ASCabGetDouble(cab, "PosY", 0.0));
    PosOrigin = ASCabGetInt(cab, "PosOrigin", 0);
    AlignH = ASCabGetInt(cab, "AlignH", 0);
    AlignV = ASCabGetInt(cab, "AlignV", 1);
    CabGetString(MCTag, "MCTag", cab, kWatermarkTag);
    CabGetString(FontNameString, "FontNameString", cab, nullptr);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CWatermarkSettings::SaveToCab(const char* key, ASCab parent) {
  if (parent == nullptr || key == nullptr) return false;
  try {
    EnsureText();
    // The owner holds the new cabinet until the parent has it, so an early return or a host error
    // frees it and the parent never gets a half-filled one.
    CabinetOwner cab(ASCabNew());
    if (!SaveToCabinet(cab.get())) return false;
    ASCabPutCab(parent, key, cab.get());  // the parent takes the cabinet over
    cab.release();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CWatermarkSettings::LoadFromCab(const char* key, ASConstCab parent) {
  if (parent == nullptr || key == nullptr) return false;
  try {
    EnsureText();
    // A missing key or a value of another type ends here, before a stored setting is read.
    if (ASCabGetType(parent, key) != kASValueCabinet) return false;
    return LoadFromCabinet(ASCabGetCab(parent, key));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// ---- Page-content objects ----

void CWatermarkSettings::ClampOpacities() {
  // The members themselves are changed. Values above 0.999 become exactly 1: 1.7 and 0.9995 give
  // 1, -0.2 gives 0, and 0.5 stays.
  for (double* opacity : {&FillOpacity, &StrokeOpacity}) {
    if (*opacity < 0) *opacity = 0;
    if (*opacity > 0.999) *opacity = 1.0;
  }
}

// Must run after ExtGState is decided, because its handle is copied into GraphicState here; one
// set later would not reach the drawn runs.
void CWatermarkSettings::PrepareColors() {
  // Each colour in its own device space.
  ColorSpace = FillColor.CreatePDEColorSpace();
  StrokeColorSpace = StrokeColor.CreatePDEColorSpace();
  GraphicState = PDEGraphicState{};
  GraphicState.wasSetFlags = 0x8EC;
  FillColor.FillPDEColorSpec(GraphicState.fillColorSpec, ColorSpace);
  StrokeColor.FillPDEColorSpec(GraphicState.strokeColorSpec, StrokeColorSpace);
  GraphicState.lineWidth = StrokeLineWidth;
  GraphicState.miterLimit = WholePoints(10);
  GraphicState.flatness = fixedOne;
  GraphicState.extGState = ExtGState;
}

// The font size here is one because the text matrix already scales by FontSize; a real size in
// both places would apply it twice.
void CWatermarkSettings::PrepareTextState() {
  TextState = PDETextState{};
  TextState.wasSetFlags = kPDERenderModeWasSet;
  TextState.renderMode = RenderMode;
  TextState.fontSize = fixedOne;
  TextState.hScale = WholePoints(100);
}

namespace {

// The system font of the Unicode lines (fallback faces draw what it lacks); null when none.
PDSysFont UnicodeLineFont(PDEFontAttrs& attrs) {
  attrs.name = ASAtomFromString("Arial");
  attrs.type = ASAtomFromString("Type0");
  return PDFindSysFont(&attrs, sizeof(PDEFontAttrs), kPDSysFontMatchNameAndCharSet);
}

}  // namespace

// The caller owns the returned font and must release it. Null means the system font was not found.
// The encoding made here is released on return.
PDEFont CWatermarkSettings::CreateUnicodeLineFont() {
  PDEFontAttrs attrs{};
  const PDSysFont sysFont = UnicodeLineFont(attrs);
  if (sysFont == nullptr) return nullptr;
  const PDEOwner encoding(PDSysEncodingCreateFromCMapName(ASAtomFromString("Identity-H")));
  return PDEFontCreateFromSysFontAndEncoding(sysFont, static_cast<PDSysEncoding>(encoding.get()),
                                             attrs.name, 0x5C);
}

// Each UTF-16 unit becomes two bytes in host order, so on a little-endian machine "A" gives 41 00
// in hexadecimal. The explicit size keeps the zero bytes in the string.
std::string CWatermarkSettings::UnicodeLineCodes(const CStringW& line) {
  return std::string(reinterpret_cast<const char*>(line.data()), 2 * line.size());
}

// Measures a line in points, in the standard font when WinAnsi can hold it and in the Unicode font
// otherwise. Each font is made on first need and kept for later lines. A result of 0 can mean an
// empty line or a font that could not be made.
double CTextLineMeter::Width(const CStringW& line) {
  if (line.empty()) return 0;
  const bool plain = IsWinAnsiText(line);
  PDEOwner& font = plain ? standard_ : unicode_;
  if (!font && plain) {
    const char* name = GetStandardFontName(fontName_);
    if (name == nullptr) return 0;
    PDEFontAttrs attrs{};
    attrs.name = ASAtomFromString(name);
    attrs.type = ASAtomFromString("Type1");
    attrs.encoding = ASAtomFromString("WinAnsiEncoding");
    font.reset(PDEFontCreate(&attrs, sizeof(PDEFontAttrs), 0, 255, nullptr, nullptr, attrs.encoding,
                             nullptr, 0, 0, 0));
  } else if (!font) {
    font.reset(CWatermarkSettings::CreateUnicodeLineFont());
  }
  if (!font) return 0;
  const PDEOwner scratch(PDETextCreate());
  const ASFixedMatrix matrix = {WholePoints(fontSize_), 0, 0, WholePoints(fontSize_), 0, 0};
  AddRun(scratch.get(), 0,
         plain ? UnicodeToWinAnsi(line) : CWatermarkSettings::UnicodeLineCodes(line), font.get(),
         nullptr, nullptr, matrix);
  const ASFixedRect box = TextRunsBox(scratch.get());
  return ASFixedToFloat(box.right) - ASFixedToFloat(box.left);
}

// The length is given in UTF-16 units, not in bytes as in SetText. A missing system font gives
// false.
bool CWatermarkSettings::CanShowLineW(const CStringW& line) {
  PDEFontAttrs attrs{};
  const PDSysFont font = UnicodeLineFont(attrs);
  return font != nullptr &&
         PDSysFontCanShowText(font, line.data(), static_cast<ASInt32>(line.size()));
}

// Builds the objects for one drawing or measuring pass. It can return false with some of them
// already made, so callers run ReleaseObjects on either outcome; until then the handles belong to
// this record.
bool CWatermarkSettings::PrepareObjects(PDDoc document, bool unicodeFont) {
  ReleaseObjects();
  Document = document;
  ClampOpacities();
  try {
    FontAttrs = PDEFontAttrs{};
    if (unicodeFont) {
      PDSysFont sysFont = UnicodeLineFont(FontAttrs);
      if (sysFont == nullptr) return false;
      FontFlags = 0x5C;
      SysEncoding = PDSysEncodingCreateFromCMapName(ASAtomFromString("Identity-H"));
      Font = PDEFontCreateFromSysFontAndEncoding(sysFont, SysEncoding, FontAttrs.name,
                                                 static_cast<ASUns32>(FontFlags));
      if (Font == nullptr) return false;
    } else {
      const char* name = GetStandardFontName(FontName);
      if (name == nullptr) return false;
      FontAttrs.name = ASAtomFromString(name);
      FontAttrs.type = ASAtomFromString("Type1");
      FontAttrs.encoding = ASAtomFromString("WinAnsiEncoding");
      Font = PDEFontCreate(&FontAttrs, sizeof(PDEFontAttrs), 0, 255, nullptr, nullptr,
                           FontAttrs.encoding, nullptr, 0, 0, 0);
    }
    ExtGState = PDEExtGStateNew(PDDocGetCosDoc(document));
    PDEExtGStateSetOpacityFill(ExtGState, ASFloatToFixed(FillOpacity));
    PDEExtGStateSetOpacityStroke(ExtGState, ASFloatToFixed(StrokeOpacity));
    PrepareColors();
    PrepareTextState();
    SetTextMatrix(0, 0);
    TextElement = PDETextCreate();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

void CWatermarkSettings::ReleaseObjects() {
  ReleaseObject(TextElement);
  ReleaseObject(ColorSpace);
  ReleaseObject(StrokeColorSpace);
  ReleaseObject(Font);
  ReleaseObject(ExtGState);
  ReleaseObject(SysEncoding);
  // GraphicState holds copies of handles just released above, so they are cleared too.
  GraphicState.extGState = nullptr;
  GraphicState.fillColorSpec.space = nullptr;
  GraphicState.strokeColorSpec.space = nullptr;
  Document = nullptr;
  FontFlags = 4;
}

bool CWatermarkSettings::SetTextMatrix(ASFixed x, ASFixed y) {
  // Uses Angle alone. PrepareForPage, which must add the page's rotation, calls TextMatrixFor
  // itself.
  TextMatrix = TextMatrixFor(x, y, Angle, FontSize);
  return true;
}

ASInt32 CWatermarkSettings::InsertIndex() const {
  // Page content is painted in order, so the first element lies under the rest and the last one on
  // top.
  return BehindText ? kPDEBeforeFirst : kPDEAfterLast;
}

// With inContainer the element is wrapped in a container tagged MCTag, which is what
// RemoveWatermarkText searches by. The owners drop this method's own references; the page content
// keeps what was added to it.
void CWatermarkSettings::AddElement(PDEContent content, PDEElement element,
                                    bool inContainer) const {
  const ASInt32 index = InsertIndex();
  if (!inContainer) {
    PDEContentAddElem(content, index, element);
    return;
  }
  const PDEOwner inner(PDEContentCreate());
  PDEContentAddElem(inner.get(), index, element);
  const PDEOwner container(PDEContainerCreate(ASAtomFromString(MCTag.c_str()), nullptr, true));
  PDEContainerSetContent(container.get(), inner.get());
  PDEContentAddElem(content, index, container.get());
}

// ---- Drawing ----

bool CWatermarkSettings::AddToPageContent(PDDoc document, PDEContent content, ASFixed x, ASFixed y,
                                          bool inContainer) {
  try {
    // An empty text has nothing to draw and counts as success. Otherwise the content object alone
    // is changed here: writing it into the page is left to the caller.
    if (IsTextEmpty()) return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  bool result = false;
  try {
    if (PrepareObjects(document, false)) {
      // Has to follow PrepareObjects, which puts the matrix back at (0, 0).
      SetTextMatrix(x, y);
      AddRun(TextElement, 0, WatermarkTextCodes(Text), Font, &GraphicState, &TextState, TextMatrix);
      AddElement(content, TextElement, inContainer);
      result = true;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    result = false;
  }
  ReleaseObjects();
  return result;
}

// Moves the starting point so that the text is aligned on (x, y), then draws through
// AddToPageContent. alignH 0 starts the text there, 1 centres it and 2 ends it there. alignV 0
// puts the top there, 2 the middle, and 1 makes no vertical shift. The AlignH and AlignV members
// are not read.
bool CWatermarkSettings::AddAlignedToPageContent(PDDoc document, PDEContent content, ASFixed x,
                                                 ASFixed y, int alignH, int alignV,
                                                 bool inContainer) {
  try {
    if (IsTextEmpty()) return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  ASFixedRect box;
  if (!MeasureTextBoxAt(document, x, y, box)) return false;
  const double phi = Angle * kMeasureDegreesToRadians;
  const double width = ASFixedToFloat(FixedSum(static_cast<std::int64_t>(box.right) - box.left));
  const double height = ASFixedToFloat(FixedSum(static_cast<std::int64_t>(box.top) - box.bottom));
  if (alignH == 1 || alignH == 2) {
    // The shift runs back along the turned line: a text 200 wide, centred at 45 degrees, moves by
    // 100 along the line, which is about 70.7 in x and in y.
    const double l = alignH == 1 ? width * 0.5 : width;
    x = FixedSum(static_cast<std::int64_t>(x) - ASFloatToFixed(l * std::cos(phi)));
    y = FixedSum(static_cast<std::int64_t>(y) - ASFloatToFixed(l * std::sin(phi)));
  }
  if (alignV == 0 || alignV == 2) {
    // This shift is at right angles to the line. For a height of 40 with alignV 0, an angle of 0
    // lowers y by 40 and an angle of 90 raises x by 40.
    const double o = alignV == 0 ? height : height * 0.5;
    y = FixedSum(static_cast<std::int64_t>(y) - ASFloatToFixed(o * std::cos(phi)));
    x = FixedSum(static_cast<std::int64_t>(x) + ASFloatToFixed(o * std::sin(phi)));
  }
  return AddToPageContent(document, content, x, y, inContainer);
}

// The box is that of the upright text, moved to (x, y) but not turned by Angle. It is written only
// on success.
bool CWatermarkSettings::MeasureTextBoxAt(PDDoc document, ASFixed x, ASFixed y, ASFixedRect& box) {
  bool result = false;
  try {
    if (PrepareObjects(document, false)) {
      box = MeasureWatermarkTextBox(Text, Font, FontSize, Angle * kMeasureDegreesToRadians,
                                    GraphicState);
      box.left = FixedSum(static_cast<std::int64_t>(box.left) + x);
      box.right = FixedSum(static_cast<std::int64_t>(box.right) + x);
      box.top = FixedSum(static_cast<std::int64_t>(box.top) + y);
      box.bottom = FixedSum(static_cast<std::int64_t>(box.bottom) + y);
      result = true;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    result = false;
  }
  ReleaseObjects();
  return result;
}

// Font, colours and opacity are built once and shared by the pages; the matrix and text element
// are made for each page. With allPages, pageIndex is ignored. An error on a later page returns
// false with the earlier pages already stamped.
bool CWatermarkSettings::PrepareForPage(PDDoc document, ASInt32 pageIndex, bool allPages) {
  try {
    if (IsTextEmpty()) return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  ReleaseObjects();
  Document = document;
  ClampOpacities();

  try {
    FontAttrs = PDEFontAttrs{};
    // A text outside WinAnsiEncoding is drawn in the Unicode font, or not at all when no
    // installed font has all of its characters.
    const CStringW wide = HostTextToWide(Text);
    UnicodeText = !IsWinAnsiText(wide);
    if (UnicodeText) {
      // Font is null after ReleaseObjects, so a text the font cannot show leaves it null and ends
      // in the check below.
      if (CanShowLineW(wide)) Font = CreateUnicodeLineFont();
      if (Font == nullptr) {
        ReleaseObjects();
        return false;
      }
    }
    const char* name = GetStandardFontName(FontName);
    if (name == nullptr) {
      ReleaseObjects();
      return false;
    }
    if (!UnicodeText) {
      FontAttrs.name = ASAtomFromString(name);
      FontAttrs.type = ASAtomFromString("Type1");
      FontAttrs.encoding = ASAtomFromString("WinAnsiEncoding");
      Font = PDEFontCreate(&FontAttrs, sizeof(PDEFontAttrs), 0, 255, nullptr, nullptr,
                           FontAttrs.encoding, nullptr, 0, 0, 0);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    ReleaseObjects();
    return false;
  }

  // Without the opacity state the text is drawn opaque.
  try {
    ExtGState = PDEExtGStateNew(PDDocGetCosDoc(document));
    PDEExtGStateSetOpacityFill(ExtGState, ASFloatToFixed(FillOpacity));
    PDEExtGStateSetOpacityStroke(ExtGState, ASFloatToFixed(StrokeOpacity));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // Leaves a null handle, which PrepareColors then puts in GraphicState.
    ReleaseObject(ExtGState);
  }

  bool result = false;
  try {
    PrepareColors();
    PrepareTextState();
    // RemoveWatermarkText could not recognise a container with an empty tag.
    if (MCTag.empty()) MCTag = kWatermarkTag;

    // Each page is stamped at the centre of its own crop box, turned with its own rotation.
    const ASInt32 first = allPages ? 0 : pageIndex;
    const ASInt32 last = allPages ? PDDocGetNumPages(document) - 1 : pageIndex;
    for (ASInt32 i = first; i <= last; ++i) {
      CAcrobatPage page;
      page.AttachPage(PDDocAcquirePage(document, i));
      ASFixedRect crop = {0, 0, 0, 0};
      page.GetCropBox(crop);
      // An Angle of 45 on a page rotated by 90 is drawn at 135, so the reader sees it as on an
      // unrotated page.
      const ASInt32 angle = Angle + page.GetRotation();
      ASInt32 dx = 0;
      ASInt32 dy = 0;
      MeasureWatermarkCentreOffset(Text, Font, FontSize, angle * kDegreesToRadians, GraphicState,
                                   dx, dy, UnicodeText);
      // The middle of the crop box less the offset to the text's middle: a box from 0 to 612 has
      // its middle at 306, and dx of 150 puts the start at 156.
      const ASFixed h =
          FixedSum(static_cast<std::int64_t>(crop.left) +
                   (static_cast<std::int64_t>(crop.right) - crop.left) / 2 - WholePoints(dx));
      const ASFixed v =
          FixedSum(static_cast<std::int64_t>(crop.bottom) +
                   (static_cast<std::int64_t>(crop.top) - crop.bottom) / 2 - WholePoints(dy));
      TextMatrix = TextMatrixFor(h, v, angle, FontSize);
      // Each page needs an empty element; reusing one would repeat the earlier pages' runs on the
      // later pages.
      ReleaseObject(TextElement);
      TextElement = PDETextCreate();
      AddRun(TextElement, 0, WatermarkTextCodes(Text, UnicodeText), Font, &GraphicState, &TextState,
             TextMatrix);
      page.AcquireContent();
      AddElement(page.Content, TextElement, true);
      page.ContentChanged = true;  // the release writes the content into the page
      page.ReleaseContent();
    }
    // The subset is made from what has been drawn with the font, so this waits until the loop is
    // over.
    if (UnicodeText) PDEFontSubsetNow(Font, PDDocGetCosDoc(document));
    result = true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    result = false;
  }
  ReleaseObjects();
  return result;
}

// Draws the lines as runs of one text element and writes the content into the page. bytesOf turns
// a line into codes for the font that unicodeFont selects, so the two must agree. The Text member
// is not drawn.
template <typename Line, typename Bytes>
bool CWatermarkSettings::DrawLines(PDDoc document, PDPage page, PDEContent content, ASFixed x,
                                   ASFixed y, ASFixed lineStep, const std::vector<Line>& lines,
                                   bool unicodeFont, Bytes bytesOf) {
  bool result = false;
  try {
    EnsureText();
    if (PrepareObjects(document, unicodeFont)) {
      for (size_t i = 0; i < lines.size(); ++i) {
        // Lines step straight down the page: with y at 700 and a lineStep of 14, the third line is
        // at 672.
        SetTextMatrix(
            x, FixedSum(static_cast<std::int64_t>(y) - static_cast<std::int64_t>(i) * lineStep));
        // After the last run (a line may become several runs when fallback fonts draw
        // some of its characters).
        const ASInt32 runs = PDETextGetNumRuns(TextElement);
        AddRun(TextElement, runs > 0 ? runs - 1 : 0, bytesOf(lines[i]), Font, &GraphicState,
               &TextState, TextMatrix);
      }
      PDEContentAddElem(content, InsertIndex(), TextElement);
      // This writes back the content the page has acquired under gExtensionID, so content must be
      // that object, with the element already added. The change notice follows once the page holds
      // the new text.
      PDPageSetPDEContent(page, gExtensionID);
      if (unicodeFont) EmbedFontNow();
      PDPageNotifyContentsDidChange(page);
      result = true;
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    result = false;
  }
  ReleaseObjects();
  return result;
}

bool CWatermarkSettings::AddTextLines(PDDoc document, PDPage page, PDEContent content, ASFixed x,
                                      ASFixed y, ASFixed lineStep, const CStringArray& lines) {
  return DrawLines(document, page, content, x, y, lineStep, lines, false, [](const CString& line) {
    CStringW wide;
    Utf8ToWide(line, wide);
    return UnicodeToWinAnsi(wide);
  });
}

bool CWatermarkSettings::AddTextLinesW(PDDoc document, PDPage page, PDEContent content, ASFixed x,
                                       ASFixed y, ASFixed lineStep, const CStringArrayW& lines) {
  // The font made from a system font takes the UTF-16 units in host byte order.
  return DrawLines(document, page, content, x, y, lineStep, lines, true,
                   [](const CStringW& line) { return UnicodeLineCodes(line); });
}

// Works on Font, FontFlags and Document, so it has to run before ReleaseObjects resets them.
bool CWatermarkSettings::EmbedFontNow() {
  try {
    if (Font != nullptr && (FontFlags & 3) == 3)
      PDEFontSubsetNow(Font, PDDocGetCosDoc(Document));
    else if (Font != nullptr && (FontFlags & 3) == 1)
      PDEFontEmbedNow(Font, PDDocGetCosDoc(Document));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// ---- Removal ----

bool RemoveWatermarkText(PDPage page, const char* text, bool caseSensitive) {
  // An empty search text is refused. A true result does not say that something was removed: a page
  // without a match gives true as well.
  if (text == nullptr || *text == '\0') return false;
  CAcrobatPage holder;
  holder.AttachPageUnowned(page);
  try {
    if (!holder.AcquireContent()) return false;
    // What to remove is decided first, so that nothing changes unless a text goes.
    struct Removal {
      ASInt32 index;               // the container's index in the page content
      PDEContent content;          // the container's content
      std::vector<ASInt32> texts;  // its matching text elements, last first
      bool removeContainer;
    };
    std::vector<Removal> plan;
    size_t removed = 0;
    // Running backwards puts the plan in falling index order, which the removal needs: taking out
    // 7 leaves 3 in place, while taking out 3 first would turn 7 into 6.
    for (ASInt32 i = PDEContentGetNumElems(holder.Content) - 1; i >= 0; --i) {
      PDEElement element = PDEContentGetElem(holder.Content, i);
      if (PDEObjectGetType(element) != kPDEContainer) continue;
      const char* tag = ASAtomGetString(PDEContainerGetMCTag(element));
      if (tag == nullptr || std::strcmp(tag, kWatermarkTag) != 0) continue;
      Removal removal{i, PDEContainerGetContent(element), {}, false};
      const ASInt32 count = removal.content != nullptr ? PDEContentGetNumElems(removal.content) : 0;
      for (ASInt32 j = count - 1; j >= 0; --j) {
        PDEElement child = PDEContentGetElem(removal.content, j);
        if (PDEObjectGetType(child) == kPDEText && FirstRunReads(child, text, caseSensitive))
          removal.texts.push_back(j);
      }
      // A container whose elements all matched goes as a whole; one with anything else in it
      // stays. An empty container, 0 of 0, also goes, but only if some text matched elsewhere on
      // the page.
      removal.removeContainer = removal.texts.size() == static_cast<size_t>(count);
      removed += removal.texts.size();
      plan.push_back(std::move(removal));
    }
    if (removed == 0) {
      holder.ReleaseContent();
      return true;
    }
    for (const Removal& removal : plan) {  // containers and their elements, last first
      // The elements go before their container, because removal.content may not outlive it.
      for (ASInt32 j : removal.texts) PDEContentRemoveElem(removal.content, j);
      if (removal.removeContainer) PDEContentRemoveElem(holder.Content, removal.index);
    }
    holder.CommitContent();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}
