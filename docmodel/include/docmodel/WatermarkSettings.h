#pragma once
// A text stamp: one text with its font, colours, opacities, rendering mode, angle and
// marked-content tag, drawn into page content at a point, shifted by alignment codes,
// centred on a page's crop box, or as lines one below the other; and the host page-content
// objects built from those settings for one document.
//
// Standard-font text is drawn in WinAnsiEncoding: the text's characters become their
// one-byte WinAnsi codes ("?" for a character the encoding lacks). Wide text lines are drawn
// with the system's Arial face as a Type0 font with Identity-H.
//
// The drawing operations catch host errors, release what they built and return false; the
// page content given by a caller stays acquired by the caller.

#include <common/HostOwners.h>
#include <host/HostCalls.h>
#include <host/PDETypes.h>
#include <platform/Containers.h>
#include <platform/Gdi.h>
#include <platform/Strings.h>

#include <docmodel/ColorValue.h>

class CWatermarkSettings {
 public:
  CWatermarkSettings();
  explicit CWatermarkSettings(ASInt32 fontSize);
  CWatermarkSettings(const CWatermarkSettings& other);
  CWatermarkSettings& operator=(const CWatermarkSettings& other);
  ~CWatermarkSettings();

  // Every setting but the text, the colours, FontNameString and the alignment codes.
  void SetDefaults(ASInt32 fontSize);
  // The text (an empty one when the other has none), every setting, FontFlags and Document.
  void CopyFrom(const CWatermarkSettings& other);

  void EnsureText();
  bool IsTextEmpty() const;
  void SetText(const CStringW& text);
  // A zero-terminated PDF text string; null empties an existing text.
  void SetTextBytes(const char* pdText);
  void GetTextW(CStringW& out) const;
  // Null when the text is empty; else the text in the host encoding that best holds it,
  // owned by the record's text.
  const char* GetTextEncoded() const;

  // FontNameString when set, else the standard font's display name (empty outside 0 to 13).
  CString GetFontDisplayName() const;
  // "Arial, 12 pt".
  CString GetFontDescription() const;
  // The text drawn at (x, y) (its top-left corner) in the font at FontSize × scale pixels,
  // bold or italic as the font's name says, in the fill colour; `rect` gets the text's
  // extent from (x, y). Nothing for an empty text.
  void DrawPreview(HDC dc, int x, int y, double scale, RECT& rect) const;

  // The 18 stored keys; false for no cabinet or a host error.
  bool SaveToCabinet(ASCab cab) const;
  bool LoadFromCabinet(ASConstCab cab);
  // The record as a sub-cabinet of `parent` under `key`; loading from a missing sub-cabinet
  // returns false and leaves the record as it was.
  bool SaveToCab(const char* key, ASCab parent);
  bool LoadFromCab(const char* key, ASConstCab parent);

  // Builds the font, colour spaces, opacity state, state records, text matrix at (0, 0) and
  // an empty text element for the document; clamps the opacities in the record. False when
  // the Unicode font is wanted and the system has none, or on a host error.
  bool PrepareObjects(PDDoc document, bool unicodeFont);
  void ReleaseObjects();
  // TextMatrix for a text whose origin is at (x, y): scaled by FontSize, turned by Angle.
  bool SetTextMatrix(ASFixed x, ASFixed y);

  // Draws the text at (x, y) into the content: before the first element with BehindText,
  // else after the last; inside a container tagged MCTag with the flag. An empty text draws
  // nothing and gives true.
  bool AddToPageContent(PDDoc document, PDEContent content, ASFixed x, ASFixed y, bool inContainer);
  // (x, y) shifted by the text box first, along the text's direction: horizontal code 1 by
  // half its width (centred), 2 by its width (right-aligned); across it, vertical code 0 down
  // by its height, 2 by half of it. Other codes shift nothing.
  bool AddAlignedToPageContent(PDDoc document, PDEContent content, ASFixed x, ASFixed y, int alignH,
                               int alignV, bool inContainer);
  // Centres the text on the crop box of the page (rotation added to Angle), or on every
  // page with `allPages` (the box and rotation of the page at `pageIndex` serve for all), in a
  // container tagged MCTag; each page's content is written back.
  bool PrepareForPage(PDDoc document, ASInt32 pageIndex, bool allPages);
  // Lines from (x, y) downward by `lineStep`, standard font (narrow, UTF-8 lines) or the
  // Unicode font (wide lines); the content is written back into the page.
  bool AddTextLines(PDDoc document, PDPage page, PDEContent content, ASFixed x, ASFixed y,
                    ASFixed lineStep, const CStringArray& lines);
  // Whether AddTextLinesW shows every character of the line (in the Unicode font or a
  // fallback face that has it) rather than a missing-glyph box. Host errors rise.
  static bool CanShowLineW(const CStringW& line);
  bool AddTextLinesW(PDDoc document, PDPage page, PDEContent content, ASFixed x, ASFixed y,
                     ASFixed lineStep, const CStringArrayW& lines);
  // The Unicode font of AddTextLinesW on its own, for other text drawn outside WinAnsiEncoding
  // (stamps): a composite font over the system font, embedded as a subset when the caller
  // asks (PDEFontSubsetNow). Null when the system has none; host errors rise.
  static PDEFont CreateUnicodeLineFont();
  // A line's codes in that font: its UTF-16 units in host byte order.
  static std::string UnicodeLineCodes(const CStringW& line);
  // The standard-font text's box with its origin at (x, y).
  bool MeasureTextBoxAt(PDDoc document, ASFixed x, ASFixed y, ASFixedRect& box);
  // Subsets and embeds the font (FontFlags & 3 == 3) or embeds it (== 1) now.
  bool EmbedFontNow();

  // ---- Settings ----
  ASText Text;  // owned; created on first need
  double FillOpacity;
  double StrokeOpacity;
  CColorValue FillColor;
  CColorValue StrokeColor;
  ASInt32 RenderMode;
  ASInt32 Angle;     // degrees, counter-clockwise
  ASInt32 FontSize;  // points
  ASInt32 FontName;  // index into the standard fonts
  CString FontNameString;
  bool BehindText;
  ASFixed StrokeLineWidth;
  ASFixed PosX;
  ASFixed PosY;
  ASInt32 PosOrigin;
  ASInt32 AlignH;
  ASInt32 AlignV;
  CString MCTag;

  // ---- Page-content objects, valid between PrepareObjects and ReleaseObjects ----
  PDEText TextElement;
  PDEColorSpace ColorSpace;        // of the fill colour (its own device space)
  PDEColorSpace StrokeColorSpace;  // of the stroke colour
  PDEFont Font;
  PDEExtGState ExtGState;
  PDDoc Document;  // not owned
  PDEFontAttrs FontAttrs;
  PDETextState TextState;
  PDEGraphicState GraphicState;
  PDSysEncoding SysEncoding;
  ASFixedMatrix TextMatrix;
  ASInt32 FontFlags;
  bool UnicodeText = false;  // PrepareForPage drew the text in the Unicode font

 private:
  void ClearObjects();
  void ClampOpacities();
  // The colour spaces and GraphicState for the colours, line width and opacity state.
  void PrepareColors();
  void PrepareTextState();
  ASInt32 InsertIndex() const;
  // Adds `element` to `content` at the insertion index, inside a new container tagged
  // MCTag with the flag.
  void AddElement(PDEContent content, PDEElement element, bool inContainer) const;
  template <typename Line, typename Bytes>
  bool DrawLines(PDDoc document, PDPage page, PDEContent content, ASFixed x, ASFixed y,
                 ASFixed lineStep, const std::vector<Line>& lines, bool unicodeFont, Bytes bytesOf);
};

// Measures lines as AddTextLines (a line WinAnsiEncoding holds, in the standard font
// FontName) and AddTextLinesW (any other, in the Unicode font) draw them at FontSize; each
// font is made once, on first need.
class CTextLineMeter {
 public:
  explicit CTextLineMeter(const CWatermarkSettings& settings)
      : fontName_(settings.FontName), fontSize_(settings.FontSize) {}
  // The line's width in points (0 when its font cannot be made). Host errors rise.
  double Width(const CStringW& line);

 private:
  ASInt32 fontName_;
  ASInt32 fontSize_;
  PDEOwner standard_;
  PDEOwner unicode_;
};

// The display name ("Arial Bold") and the Type1 name ("Helvetica-Bold") of standard font
// 0 to 13; null for any other index.
const char* GetWatermarkFontDisplayName(int index);
const char* GetStandardFontName(int index);
constexpr int kNumStandardFonts = 14;

// The text as drawn in a standard font: its WinAnsi codes; with `unicodeFont`, its codes in
// CWatermarkSettings::CreateUnicodeLineFont's font.
std::string WatermarkTextCodes(ASConstText text, bool unicodeFont = false);

// The box of the text in `font` at `size` points with its origin at (0, 0), measured on a
// scratch text element; a zero box for an empty text. Host errors reach the caller.
ASFixedRect MeasureWatermarkTextBox(ASConstText text, PDEFont font, ASInt32 size, double angle,
                                    const PDEGraphicState& state, bool unicodeFont = false);
// The box of all the runs of a text element (fallback faces draw some characters of a
// Unicode text in runs of their own); a zero box for none. Host errors reach the caller.
ASFixedRect TextRunsBox(PDEText text);
// The offset from the text's origin to its centre when it is turned by `angle` (radians),
// in whole points.
void MeasureWatermarkCentreOffset(ASConstText text, PDEFont font, ASInt32 size, double angle,
                                  const PDEGraphicState& state, ASInt32& dx, ASInt32& dy,
                                  bool unicodeFont = false);

// Removes the text elements whose first run reads `text` (ignoring case without the flag)
// from the page's top-level containers tagged "Watermark", and the containers left empty;
// the content is committed only when a text element was removed. False for an empty text or
// on a host error.
bool RemoveWatermarkText(PDPage page, const char* text, bool caseSensitive);
