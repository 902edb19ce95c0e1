// The watermark command's parameter cabinet and its run.
#include <jobs/WatermarkCommandSettings.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/DocCommands.h>
#include <host/HostCalls.h>

namespace {

// Run returns this status when there is no cabinet, before any host command starts.
constexpr ASInt16 kFailed = kAVCommandInError;

// For values stored as atoms, that is, interned names, rather than as strings; the watermark text
// goes through CabPutText instead.
void PutAtom(ASCab cab, const char* key, const char* value) {
  ASCabPutAtom(cab, key, ASAtomFromString(value));
}

}  // namespace

void CWatermarkCommandSettings::DestroyCabinetHandle() {
  if (m_cab != nullptr) ASCabDestroy(m_cab);
  // Clearing the pointer makes a second call harmless and turns the setters and Run into early
  // returns until SetDefaults creates a new cabinet.
  m_cab = nullptr;
}

// Call this before the setters: they do nothing without a cabinet, and a later call overwrites
// what they wrote. An existing cabinet is reused, so keys not listed here keep their values.
void CWatermarkCommandSettings::SetDefaults() {
  if (m_cab == nullptr) m_cab = ASCabNew();
  PutAtom(m_cab, "COLORSPACE", "DeviceRGB");
  PutAtom(m_cab, "FONT_CHARSET", "");
  PutAtom(m_cab, "FONT_ENCODING", "WinAnsiEncoding");
  PutAtom(m_cab, "FONT_NAME", "Arial");
  PutAtom(m_cab, "FONT_TYPE", "TrueType");
  PutAtom(m_cab, "COLORSPACE", "DeviceRGB");
  CabPutText("SRCTEXT", m_cab, u"Watermark");
  for (const char* key :
       {"ANNOT", "BACKGROUND", "FIXED_PRINT", "FROM_FILE", "REPLACE", "Underline"})
    ASCabPutBool(m_cab, key, false);
  for (const char* key : {"EVEN", "ODD", "ON_PRINT", "ON_SCREEN", "WATERMARK"})
    ASCabPutBool(m_cab, key, true);
  ASCabPutInt(m_cab, "END", -1);
  ASCabPutInt(m_cab, "HORIZ_ALIGN", 1);
  ASCabPutInt(m_cab, "ROTATION", 45);
  ASCabPutInt(m_cab, "SRCPAGE", -1);
  ASCabPutInt(m_cab, "START", -1);
  ASCabPutInt(m_cab, "TEXT_ALIGN", 0);
  ASCabPutInt(m_cab, "UNITS", 1);
  ASCabPutInt(m_cab, "VERT_ALIGN", 1);
  ASCabPutDouble(m_cab, "COLOR1", 0.0);
  ASCabPutDouble(m_cab, "COLOR2", 0.0);
  ASCabPutDouble(m_cab, "COLOR3", 0.0);
  ASCabPutDouble(m_cab, "COLOR4", 1.0);
  ASCabPutDouble(m_cab, "FONT_SIZE", 35.0);
  ASCabPutDouble(m_cab, "HORIZ_VALUE", 0.0);
  ASCabPutDouble(m_cab, "VERT_VALUE", 0.0);
  ASCabPutDouble(m_cab, "SCALE", 1.0);
  ASCabPutDouble(m_cab, "OPACITY", 1.0);
}

void CWatermarkCommandSettings::SetColor(double c1, double c2, double c3, double c4) {
  if (m_cab == nullptr) return;
  ASCabPutDouble(m_cab, "COLOR1", c1);
  ASCabPutDouble(m_cab, "COLOR2", c2);
  ASCabPutDouble(m_cab, "COLOR3", c3);
  ASCabPutDouble(m_cab, "COLOR4", c4);
  // The colour space is written again so that it always goes with the components just stored.
  PutAtom(m_cab, "COLORSPACE", "DeviceRGB");
}

// Encoding and type stay as they were, so a font that differs in these also needs
// SetFontEncodingAndType.
void CWatermarkCommandSettings::SetFont(const CString& fontName, double size) {
  if (m_cab == nullptr) return;
  PutAtom(m_cab, "FONT_NAME", fontName.c_str());
  ASCabPutDouble(m_cab, "FONT_SIZE", size);
}

// An empty argument keeps the present value: an empty type with a given encoding changes
// FONT_ENCODING alone. Both parameters are CString, so swapped arguments would compile.
void CWatermarkCommandSettings::SetFontEncodingAndType(const CString& fontType,
                                                       const CString& encoding) {
  if (m_cab == nullptr) return;
  if (!encoding.empty()) PutAtom(m_cab, "FONT_ENCODING", encoding.c_str());
  if (!fontType.empty()) PutAtom(m_cab, "FONT_TYPE", fontType.c_str());
}

// Values go in as given, with no check that start comes before end. All four keys are replaced
// together, so pass the even and odd choices each time.
void CWatermarkCommandSettings::SetPageRange(ASInt32 start, ASInt32 end, bool even, bool odd) {
  if (m_cab == nullptr) return;
  ASCabPutInt(m_cab, "START", start);
  ASCabPutInt(m_cab, "END", end);
  ASCabPutBool(m_cab, "EVEN", even);
  ASCabPutBool(m_cab, "ODD", odd);
}

void CWatermarkCommandSettings::SetSourceText(const CStringW& text) {
  if (m_cab == nullptr) return;
  CabPutText("SRCTEXT", m_cab, text);
}

// Offsets and alignments are written as a set; a caller changing one must pass the other three
// again.
void CWatermarkCommandSettings::SetPosition(double horizontal, double vertical,
                                            ASInt32 horizontalAlign, ASInt32 verticalAlign) {
  if (m_cab == nullptr) return;
  ASCabPutDouble(m_cab, "HORIZ_VALUE", horizontal);
  ASCabPutDouble(m_cab, "VERT_VALUE", vertical);
  ASCabPutInt(m_cab, "HORIZ_ALIGN", horizontalAlign);
  ASCabPutInt(m_cab, "VERT_ALIGN", verticalAlign);
}

ASInt16 CWatermarkCommandSettings::Run(PDDoc doc, const CString& documentPath) {
  if (m_cab == nullptr) return kFailed;
  CString ignored;  // every failure is the status; the caller decides what to say
  return RunHostCommand(
      "WaterBackCmd", doc, documentPath, {},
      [&](AVCommand, ASCab params) {
        // The parameter cabinet takes ownership of what is put into it, so it gets a duplicate.
        // m_cab stays with this object and can serve another Run.
        CabinetOwner settings(ASCabDup(m_cab));
        ASCabPutCab(params, "WaterBackCmd", settings.get());
        // Released only after the put has succeeded; if the put throws, the owner still destroys
        // the duplicate.
        settings.release();
      },
      ignored);
}
