#pragma once
// The parameters of the host's watermark and background command ("WaterBackCmd") held in a
// host cabinet, with their defaults, setters for the parts callers change, and a run of the
// command on one document without its dialog.

#include <host/HostTypes.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

class CWatermarkCommandSettings {
 public:
  CWatermarkCommandSettings() = default;
  ~CWatermarkCommandSettings() { DestroyCabinetHandle(); }
  CWatermarkCommandSettings(const CWatermarkCommandSettings&) = delete;
  CWatermarkCommandSettings& operator=(const CWatermarkCommandSettings&) = delete;

  void ResetCabinetHandle() { m_cab = nullptr; }
  void DestroyCabinetHandle();
  ASCab GetCabinet() const { return m_cab; }

  // Creates the cabinet when none is held and writes every default key.
  void SetDefaults();
  // The setters write into the held cabinet; they do nothing without one.
  void SetColor(double c1, double c2, double c3, double c4);
  void SetFont(const CString& fontName, double size);
  // An empty type or encoding leaves the one held.
  void SetFontEncodingAndType(const CString& fontType, const CString& encoding);
  void SetPageRange(ASInt32 start, ASInt32 end, bool even, bool odd);
  void SetSourceText(const CStringW& text);
  void SetPosition(double horizontal, double vertical, ASInt32 horizontalAlign,
                   ASInt32 verticalAlign);

  // The command's status; 4 without a held cabinet, when the host has no such command or
  // when the host raised. The held cabinet is not changed.
  ASInt16 Run(PDDoc doc, const CString& documentPath);

 private:
  ASCab m_cab = nullptr;
};
