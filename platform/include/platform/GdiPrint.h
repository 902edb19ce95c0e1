#pragma once
// Printing: a printer context draws into a PDF file, one PDF page per printed page, through
// the same drawing calls as any context (platform/Gdi.h). There is one printer, "PDF"; its
// paper and resolution come from the DEVMODEA given to CreateDCA (Letter, portrait, 600
// pixels per inch by default). The whole sheet is printable: HORZRES equals PHYSICALWIDTH
// and the physical offsets are 0.
//
// A job: StartDocA names the output file, StartPage .. EndPage once per page, then EndDoc
// writes the file, or AbortDoc drops it. The file is written beside its target and renamed
// over it at EndDoc, so a target is never half-written: when any write fails, EndDoc fails
// and the target keeps what it had (an existing device or pipe is written in place).

#include <platform/Gdi.h>

// The printer's settings, for the fields dmFields names.
struct DEVMODEA {
  char dmDeviceName[32];
  DWORD dmFields;
  short dmOrientation;   // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
  short dmPaperSize;     // DMPAPER_...
  short dmPaperLength;   // tenths of a millimetre, with DM_PAPERLENGTH
  short dmPaperWidth;    // tenths of a millimetre, with DM_PAPERWIDTH
  short dmCopies;        // kept, not used: a PDF file holds one copy
  short dmPrintQuality;  // horizontal pixels per inch, with DM_PRINTQUALITY
  short dmYResolution;   // vertical pixels per inch, with DM_YRESOLUTION
};

inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;

inline constexpr short DMPAPER_LETTER = 1;  // 8.5 × 11 in
inline constexpr short DMPAPER_LEGAL = 5;   // 8.5 × 14 in
inline constexpr short DMPAPER_A3 = 8;      // 297 × 420 mm
inline constexpr short DMPAPER_A4 = 9;      // 210 × 297 mm
inline constexpr short DMPAPER_A5 = 11;     // 148 × 210 mm

struct DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;  // the PDF's title
  LPCSTR lpszOutput;   // the PDF file's path
  LPCSTR lpszDatatype;
  DWORD fwType;
};

inline constexpr int SP_ERROR = -1;

// A printer context for the device "PDF" (a null or empty name too; the driver name is not
// used). `output`, when given, is the file a job writes to when its DOCINFOA names none.
// Null for another device or settings out of range (paper sides of 1 mm .. 5 m, 72 .. 2400
// pixels per inch). Deleted with DeleteDC, which drops a job still open.
QS_GDI_API HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);

// Starts a job: a positive job number, or SP_ERROR when the context is not a printer's, a
// job is open already, no output path is known or the file cannot be made.
QS_GDI_API int StartDocA(HDC dc, const DOCINFOA* info);
// Starts a page: drawing counts from here to EndPage. Positive, or SP_ERROR outside a job
// or inside a page.
QS_GDI_API int StartPage(HDC dc);
QS_GDI_API int EndPage(HDC dc);
// Ends a page still open, finishes the PDF and puts it in place; SP_ERROR (nothing left
// behind) when anything could not be written.
QS_GDI_API int EndDoc(HDC dc);
// Drops the job and what it wrote.
QS_GDI_API int AbortDoc(HDC dc);
