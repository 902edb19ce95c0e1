#pragma once
// A barcode drawn into a page's content as vector shapes: vertical lines for the linear
// symbologies Code 39, Code 93, Code 128 and EAN-13, filled squares for PDF417; with its
// stored form in a host cabinet.
//
// The linear encoders fill a module buffer, one byte per element: kDark, kWide (three modules
// instead of one) and kGuard (the guard bars of EAN-13, not used when drawing). Code 39 writes
// wide and narrow elements; the other linear symbologies one narrow element per module. One
// module is one point wide.

#include <cstdint>
#include <vector>

#include <host/CosTypes.h>
#include <host/HostTypes.h>
#include <platform/Strings.h>

class CAcrobatPage;

class CBarcodeDrawer {
 public:
  enum : ASInt32 { kCode39 = 0, kCode93 = 1, kCode128 = 2, kEAN13 = 3, kPDF417 = 4 };
  enum : std::uint8_t { kDark = 1, kWide = 2, kGuard = 4 };
  static constexpr size_t kMaxModules = 4096;

  // "NO DATA", PDF417, location left 10, top 72, right 144, bottom 10 (points).
  CBarcodeDrawer();

  // PDF417 through DrawPDF417, every other type through DrawLinear; true when the shapes
  // were drawn into the page.
  bool Draw(CAcrobatPage& page);
  bool DrawLinear(CAcrobatPage& page);
  bool DrawPDF417(CAcrobatPage& page);

  // A sub-cabinet under the key with "Type", "Location" and "BarcodeText"; false when it
  // cannot be made.
  bool SaveToCab(const char* key, ASCab cab) const;
  // False when the key holds no sub-cabinet; else reads "Type" (default PDF417),
  // "BarcodeText" (default empty) and "Location" (unchanged when missing).
  bool LoadFromCab(const char* key, ASConstCab cab);

  // ---- Encoders: each appends to Modules; false when the text cannot be encoded (Error
  // then says why) or the buffer is full. ----

  // Encodes Text for Type into a fresh buffer; an unknown type gives an empty buffer.
  bool EncodeText();
  // The nine elements of a Code 39 character and the narrow gap after it.
  bool AppendCode39Symbol(char c);
  // The nine modules of a Code 93 symbol value (0..47).
  bool AppendCode93Symbol(int value);
  // The check symbols C and K over the data symbol values.
  bool AppendCode93Checks(const std::vector<int>& values);
  bool EncodeCode128();
  // The eleven modules of a Code 128 symbol value (0..105); the stop symbol (106) has thirteen.
  bool AppendCode128Symbol(int value);
  // (start value + the sum of position × value, positions from 1) modulo 103.
  static int Code128Checksum(int start, const std::vector<int>& values);
  bool EncodeEAN13();
  // A left-hand digit of EAN-13 with odd parity (or even parity when `even`).
  bool AppendEANLeftOdd(int digit, bool even = false);
  bool AppendEANRight(int digit);

  CString Text;
  ASFixedRect Location;
  ASInt32 Type;
  std::vector<std::uint8_t> Modules;  // the last encoding's elements
  CString Error;                      // why the last encoding failed

 private:
  bool Append(std::uint8_t element);
  bool AppendRuns(const char* widths, std::uint8_t flags = 0);
  bool EncodeCode39();
  bool EncodeCode93();
  bool Fail(const CString& why);
};
