/*
 * Turns a short text into a barcode and draws it into a page as path objects. For the linear
 * codes, EncodeText picks the encoder for Type, which fills the shared Modules buffer with dark
 * and light entries from left to right, and DrawLinear then turns the dark ones into vertical
 * lines. PDF417 bypasses that buffer: its own encoder paints a bitmap, whose dark modules become
 * small rectangles. Encoding comes before drawing, so a text that cannot be encoded puts nothing
 * on the page and leaves its reason in Error. The record also saves itself to, and loads itself
 * from, a sub-cabinet of a host cabinet.
 */
#include <jobs/BarcodeDrawer.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/PathObjects.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <jobs/PDF417Encoder.h>

namespace {

// Code 39 (ISO/IEC 16388): the characters and their nine elements, bars and spaces
// alternating from a bar, a set bit (the first element in bit 8) wide.
const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
// The order must match kCode39Chars index for index. For example, "0" is 0x034, binary 000110100:
// the fourth element (a space) and the fifth and seventh (bars) are wide.
const unsigned kCode39Patterns[44] = {0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124,
                                      0x064, 0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C,
                                      0x04C, 0x01C, 0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007,
                                      0x106, 0x046, 0x016, 0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,
                                      0x085, 0x184, 0x0C4, 0x094, 0x0A8, 0x0A2, 0x08A, 0x02A};

// Code 93 (AIM USS-93): the nine modules of values 0..47 (the first module in bit 8, a set bit
// dark): 0-9, A-Z, "-", ".", blank, "$", "/", "+", "%", the shifts ($) (%) (/) (+), start/stop.
const unsigned kCode93Patterns[48] = {
    0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, 0x1A8, 0x1A4,
    0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134, 0x11A, 0x158, 0x14C, 0x146,
    0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, 0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,
    0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE, 0x126, 0x1DA, 0x1D6, 0x132, 0x15E};
// The index of a character here is its Code 93 value and its place in kCode93Patterns. The list
// has no asterisk, so from "$" on its indexes differ from those of kCode39Chars and the two cannot
// be exchanged.
const char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// One pattern serves as start and stop; EncodeCode93 adds a single dark module after the stop to
// close it.
constexpr int kCode93Start = 47;
// These four symbols have no character in kCode93Chars, so they are handled as values throughout.
constexpr int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;

// The full-ASCII form of a byte below 128 in Code 93: a shift value and a letter, or a value
// of its own (shift -1).
void Code93FullAscii(unsigned char c, int& shift, char& letter) {
  shift = -1;
  letter = static_cast<char>(c);
  // Zero must be handled before the strchr below, which would find it as the terminator of
  // kCode93Chars.
  if (c == 0) {
    shift = kShiftPercent, letter = 'U';
  } else if (c <= 26) {
    shift = kShiftDollar, letter = static_cast<char>('A' + c - 1);
  } else if (c <= 31) {
    // Bytes 27 to 31 become the percent shift with "A" to "E"; ";" to "?" go on with "F" to "J",
    // and "[" to "_" with "K" to "O".
    shift = kShiftPercent, letter = static_cast<char>('A' + c - 27);
  } else if (std::strchr(kCode93Chars, c) != nullptr) {
    // This test has to precede the range tests: digits, "$", "%", "+", "-", "." and "/" lie within
    // "!" to ":" but have symbols of their own and take no shift.
    shift = -1;
  } else if (c >= '!' && c <= ':') {
    shift = kShiftSlash, letter = static_cast<char>('A' + c - '!');
  } else if (c >= ';' && c <= '?') {
    shift = kShiftPercent, letter = static_cast<char>('F' + c - ';');
  } else if (c == '@') {
    shift = kShiftPercent, letter = 'V';
  } else if (c >= '[' && c <= '_') {
    shift = kShiftPercent, letter = static_cast<char>('K' + c - '[');
  } else if (c == '`') {
    shift = kShiftPercent, letter = 'W';
  } else if (c >= 'a' && c <= 'z') {
    // For example, "a" becomes the plus shift (46) followed by "A" (10), so a lower-case letter
    // takes two symbols.
    shift = kShiftPlus, letter = static_cast<char>('A' + c - 'a');
  } else {  // { | } ~ DEL
    shift = kShiftPercent, letter = static_cast<char>('P' + c - '{');
  }
}

// The test for c != 0 is needed because strchr also matches the terminating zero, which would give
// 44, the value of a shift.
int Code93Value(char c) {
  const char* at = std::strchr(kCode93Chars, c);
  return at != nullptr && c != 0 ? static_cast<int>(at - kCode93Chars) : -1;
}

// Code 128 (ISO/IEC 15417): bar and space widths of values 0..106 (the stop with its final bar).
const char* const kCode128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};
// EncodeCode128 begins each symbol in set B and uses the same value as the first term of the
// checksum.
constexpr int kStartB = 104;
// The first three values switch the code set when they occur in the data. The stop pattern has
// seven runs and 13 modules where the others have six runs and 11.
constexpr int kCodeC = 99, kCodeB = 100, kCodeA = 101, kStop = 106;

// The value of a byte in code set A or B; -1 when the set has none.
int Code128Value(unsigned char c, bool setA) {
  // These bytes let a text carry control values, the same in both sets: 0xC7 gives 99 (to set C),
  // 0xC8 gives 100 (from A to B) and 0xC9 gives 101 (from B to A).
  if (c >= 0xC3 && c <= 0xCC) return 95 + (c - 0xC3);
  if (setA) {
    if (c <= 31) return c + 64;
    if (c <= 95) return c - 32;
    if (c == 0xFF) return 0;
    return -1;
  }
  if (c >= 32 && c <= 126) return c - 32;
  // EncodeCode128 refuses this value, so the byte ends in an error there and not in a symbol cut
  // short.
  if (c == 0xFF) return kStop;
  return -1;
}

// EAN-13 (ISO/IEC 15420): the odd-parity (left) digit patterns, seven modules from bit 6; the
// right-hand patterns are their complements, the even-parity ones those reversed.
const unsigned kEANOdd[10] = {0x0D, 0x19, 0x13, 0x3D, 0x23, 0x31, 0x2F, 0x3B, 0x37, 0x0B};
const char* const kEANParity[10] = {"OOOOO", "OEOEE", "OEEOE", "OEEEO", "EOOEE",
                                    "EEOOE", "EEEOO", "EOEOE", "EOEEO", "EEOEO"};

// The text is for error messages. The unsigned parameter keeps bytes from 0x80 up at two
// hexadecimal digits, as in "0xC3".
CString ByteText(unsigned char c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", c);
  return buffer;
}

// Adding a half before the cast cuts the fraction off rounds a positive coordinate to the nearest
// whole point: 10.4 gives 10, 10.5 gives 11.
int RoundToPoints(ASFixed value) { return static_cast<int>(ASFixedToFloat(value) + 0.5); }

// Draws the container into the page; false when the host raised.
bool DrawContainer(CAcrobatPage& page, CPathContainer& container) {
  try {
    return page.DrawPath(container);
  } catch (const HostError& e) {
    // RethrowIfFatal comes first, so only an error it lets pass is turned into false.
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

// The rectangle's members are in the order left, top, right, bottom: the symbol starts 10 points
// from the left and reaches from 10 up to 72 points.
CBarcodeDrawer::CBarcodeDrawer()
    : Text("NO DATA"),
      Location{PointsToFixed(10), PointsToFixed(72), PointsToFixed(144), PointsToFixed(10)},
      Type(kPDF417) {}

bool CBarcodeDrawer::Draw(CAcrobatPage& page) {
  return Type == kPDF417 ? DrawPDF417(page) : DrawLinear(page);
}

// One narrow unit is one point wide, so the width of the symbol follows from the text and is not
// fitted to Location, which supplies the left edge, the bottom and the top.
bool CBarcodeDrawer::DrawLinear(CAcrobatPage& page) {
  if (Text.empty()) return Fail("the barcode has no text");
  const int left = RoundToPoints(Location.left);
  const int bottom = RoundToPoints(Location.bottom);
  const int top = RoundToPoints(Location.top);
  if (!EncodeText()) return false;
  CPathContainer container;
  container.TagName = "BARCODE";
  container.Doc = page.GetCosDoc();
  int x = left;
  for (std::uint8_t element : Modules) {
    // Code 39 stores one entry per element and marks wide ones, which take three units here. The
    // other linear codes store one entry per module without that mark, so each of theirs is one
    // unit.
    const int width = (element & kWide) != 0 ? 3 : 1;
    for (int m = 0; m < width; ++m, ++x) {
      // A light unit draws nothing, but the loop header still advances x, which is what makes the
      // space.
      if ((element & kDark) == 0) continue;
      auto line = std::make_unique<CPathLine>(PointsToFixed(x), PointsToFixed(bottom),
                                              PointsToFixed(x), PointsToFixed(top));
      line->LineWidth = 1;
      container.Add(std::move(line));
    }
  }
  return DrawContainer(page, container);
}

bool CBarcodeDrawer::DrawPDF417(CAcrobatPage& page) {
  if (Text.empty()) return Fail("the barcode has no text");
  CPDF417Encoder encoder;
  encoder.Init();
  encoder.Text = Text.c_str();
  // The explicit length replaces the encoder's default of -1, with which it would stop at the
  // first zero byte of the text.
  encoder.TextLength = static_cast<ASInt32>(Text.size());
  encoder.Encode();
  if (encoder.Error != CPDF417Encoder::kNoError) {
    encoder.FreeBitmap();
    return Fail(encoder.Error == CPDF417Encoder::kTextTooBig
                    ? "the text is too long for a PDF417 symbol"
                    : "the PDF417 codewords are not valid");
  }
  const int left = RoundToPoints(Location.left);
  const int top = RoundToPoints(Location.top);
  CPathContainer container;
  container.TagName = "BARCODE_PDF417";
  container.Doc = page.GetCosDoc();
  // A module is one point wide and three high, the three matching the encoder's default RowHeight.
  // Rows go downwards from the top: with top at 72, row 0 fills 69 to 72 and row 1 fills 66 to 69.
  for (ASInt32 r = 0; r < encoder.Rows; ++r)
    for (ASInt32 c = 0; c < encoder.BitColumns; ++c)
      if (encoder.IsDark(r, c))
        container.AddModuleRect(PointsToFixed(left + c), PointsToFixed(top - 3 * (r + 1)),
                                PointsToFixed(1), PointsToFixed(3));
  encoder.FreeBitmap();
  return DrawContainer(page, container);
}

bool CBarcodeDrawer::SaveToCab(const char* key, ASCab cab) const {
  if (key == nullptr || cab == nullptr) return false;
  try {
    CabinetOwner sub(ASCabNew());
    if (!sub) return false;
    ASCabPutInt(sub.get(), "Type", Type);
    CabPutRect("Location", sub.get(), Location);
    CabPutString("BarcodeText", sub.get(), Text.c_str());
    ASCabPutCab(cab, key, sub.get());  // the cabinet takes the sub-cabinet over
    // The owner lets go only after the put has returned. If the put raises, the owner still frees
    // the sub-cabinet; without the release it would be freed although the parent holds it.
    sub.release();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool CBarcodeDrawer::LoadFromCab(const char* key, ASConstCab cab) {
  if (key == nullptr || cab == nullptr) return false;
  try {
    // A missing key or a value of another kind returns before any member is touched.
    if (ASCabGetType(cab, key) != kASValueCabinet) return false;
    ASConstCab sub = ASCabGetCab(cab, key);
    // The members are assigned one after the other, so when a later read raises, the ones read
    // before it keep their new values.
    Type = ASCabGetInt(sub, "Type", kPDF417);
    CabGetString(Text, "BarcodeText", sub, "");
    CabGetRect("Location", sub, Location);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// ---- The module buffer ----

bool CBarcodeDrawer::Fail(const CString& why) {
  Error = why;
  return false;
}

// Each encoder adds its entries through this method, so the limit holds for all linear codes. A
// failure leaves a partial symbol in Modules, which DrawLinear does not draw because the false is
// passed up to it.
bool CBarcodeDrawer::Append(std::uint8_t element) {
  if (Modules.size() >= kMaxModules) return Fail("the barcode needs more than 4096 elements");
  Modules.push_back(element);
  return true;
}

// Runs of modules, alternately dark and light from a dark one, their widths as digits.
bool CBarcodeDrawer::AppendRuns(const char* widths, std::uint8_t flags) {
  // Even positions are dark. The flags go onto every module of the runs, light ones included;
  // "212222" gives two dark, one light, two dark and so on, 11 entries in all.
  for (int i = 0; widths[i] != 0; ++i)
    for (int m = 0; m < widths[i] - '0'; ++m)
      if (!Append(static_cast<std::uint8_t>((i % 2 == 0 ? kDark : 0) | flags))) return false;
  return true;
}

bool CBarcodeDrawer::EncodeText() {
  // Both are emptied so that a second run neither appends to the earlier symbol nor reports its
  // error.
  Modules.clear();
  Error.clear();
  switch (Type) {
    case kCode39:
      return EncodeCode39();
    case kCode93:
      return EncodeCode93();
    case kCode128:
      return EncodeCode128();
    case kEAN13:
      return EncodeEAN13();
    default:
      return true;
  }
}

// ---- Code 39 ----

bool CBarcodeDrawer::AppendCode39Symbol(char c) {
  // The zero byte is kept from strchr, which would match it at the terminator and lead to index
  // 44, one past the last pattern.
  const char* at = c != 0 ? std::strchr(kCode39Chars, c) : nullptr;
  if (at == nullptr)
    return Fail("Code 39 cannot encode the character " + ByteText(static_cast<unsigned char>(c)));
  const unsigned pattern = kCode39Patterns[at - kCode39Chars];
  for (int e = 0; e < 9; ++e) {
    std::uint8_t element = e % 2 == 0 ? kDark : 0;
    if (pattern & (0x100u >> e)) element |= kWide;
    if (!Append(element)) return false;
  }
  // A narrow space separates neighbouring characters, which makes ten entries for each of them.
  return Append(0);
}

// The asterisks are the start and stop characters of Code 39. It has no lower-case letters, so
// they are encoded, and read back, as capitals. With the limit of 4096 elements, 409 characters
// fit: 407 of text and the two asterisks.
bool CBarcodeDrawer::EncodeCode39() {
  CString wrapped = "*" + Text + "*";
  for (char& c : wrapped)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Ten elements a character: fail before anything is written when they cannot fit.
  if (wrapped.size() * 10 > kMaxModules) return Fail("the text is too long for Code 39");
  for (char c : wrapped)
    if (!AppendCode39Symbol(c)) return false;
  return true;
}

// ---- Code 93 ----

bool CBarcodeDrawer::AppendCode93Symbol(int value) {
  if (value < 0 || value > kCode93Start) return Fail("Code 93 has no symbol of that value");
  for (int m = 0; m < 9; ++m)
    if (!Append((kCode93Patterns[value] & (0x100u >> m)) != 0 ? kDark : 0)) return false;
  return true;
}

// Both check symbols weight the values from the right: C with 1 to 20 repeating, K with 1 to 15
// repeating, where C itself takes weight 1 and the last data value 2. For "AB" (10, 11), C is 11 +
// 20 = 31 and K is 31 + 22 + 30 = 83, modulo 47, so 36.
bool CBarcodeDrawer::AppendCode93Checks(const std::vector<int>& values) {
  int c = 0;
  for (size_t i = 0; i < values.size(); ++i)
    c += values[values.size() - 1 - i] * static_cast<int>(i % 20 + 1);
  c %= 47;
  int k = c;  // weight 1
  for (size_t i = 0; i < values.size(); ++i)
    k += values[values.size() - 1 - i] * static_cast<int>((i + 1) % 15 + 1);
  k %= 47;
  return AppendCode93Symbol(c) && AppendCode93Symbol(k);
}

bool CBarcodeDrawer::EncodeCode93() {
  std::vector<int> values;
  for (char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 128) return Fail("Code 93 cannot encode the byte " + ByteText(c));
    int shift = -1;
    char letter = 0;
    Code93FullAscii(c, shift, letter);
    // The shift goes in as a value of its own before its letter, so the check symbols count it
    // like any other.
    if (shift >= 0) values.push_back(shift);
    values.push_back(Code93Value(letter));
  }
  if (!AppendCode93Symbol(kCode93Start)) return false;
  for (int v : values)
    if (!AppendCode93Symbol(v)) return false;
  // The checks cover the data and shift values but not the start symbol, and they must stand
  // between the data and the stop.
  return AppendCode93Checks(values) && AppendCode93Symbol(kCode93Start) && Append(kDark);
}

// ---- Code 128 ----

bool CBarcodeDrawer::AppendCode128Symbol(int value) {
  if (value < 0 || value > kStop) return Fail("Code 128 has no symbol of that value");
  return AppendRuns(kCode128Patterns[value]);
}

// The start value counts once and each data value by its one-based position. "AB" in set B has the
// values 33 and 34: 104 + 33 + 68 = 205, modulo 103, gives 102.
int CBarcodeDrawer::Code128Checksum(int start, const std::vector<int>& values) {
  long sum = start;
  for (size_t i = 0; i < values.size(); ++i) sum += static_cast<long>(i + 1) * values[i];
  return static_cast<int>(sum % 103);
}

// The values are collected first and drawn afterwards, since the checksum needs the whole list.
// Set C packs two digits into one symbol: byte 0xC7 followed by "1234" gives 99, 12, 34 and the
// checksum 329 modulo 103, which is 20.
bool CBarcodeDrawer::EncodeCode128() {
  enum { kSetA, kSetB, kSetC } set = kSetB;
  std::vector<int> values;
  for (size_t i = 0; i < Text.size();) {
    const auto c = static_cast<unsigned char>(Text[i]);
    int value = 0;
    if (set == kSetC) {
      value = c - '0';
      if (i + 1 < Text.size()) value = value * 10 + (static_cast<unsigned char>(Text[i + 1]) - '0');
      if (value < 0 || value > kStop)
        return Fail("Code 128 cannot encode the characters at position " + std::to_string(i) +
                    " as a pair of digits");
      i += i + 1 < Text.size() ? 2 : 1;
    } else {
      value = Code128Value(c, set == kSetA);
      if (value < 0)
        return Fail("Code 128 cannot encode the byte " + ByteText(c) + " at position " +
                    std::to_string(i));
      ++i;
    }
    // The stop symbol inside the data would end the symbol there for every reader.
    if (value == kStop)
      return Fail("Code 128 cannot encode the data at position " + std::to_string(i - 1) +
                  ": it would stand for the stop symbol");
    values.push_back(value);
    // The switch takes effect after its own value is stored, so the next byte is the first one
    // read in the new set. Value 100 switches only from set A and 101 only from set B; set C, once
    // chosen, stays to the end of the text.
    if (set == kSetA && value == kCodeB)
      set = kSetB;
    else if (set == kSetB && value == kCodeA)
      set = kSetA;
    else if (set != kSetC && value == kCodeC)
      set = kSetC;
  }
  if (!AppendCode128Symbol(kStartB)) return false;
  for (int v : values)
    if (!AppendCode128Symbol(v)) return false;
  return AppendCode128Symbol(Code128Checksum(kStartB, values)) && AppendCode128Symbol(kStop);
}

// ---- EAN-13 ----

bool CBarcodeDrawer::AppendEANLeftOdd(int digit, bool even) {
  if (digit < 0 || digit > 9) return Fail("EAN-13 digits are 0 to 9");
  unsigned pattern = kEANOdd[digit];
  if (even) {  // the right-hand pattern reversed
    // For 0 the odd pattern 0001101 has the complement 1110010, which reversed gives the even
    // pattern 0100111. The loop mirrors it by moving bit m to bit 6 - m.
    const unsigned right = ~pattern & 0x7F;
    pattern = 0;
    for (int m = 0; m < 7; ++m)
      if (right & (1u << m)) pattern |= 0x40u >> m;
  }
  for (int m = 0; m < 7; ++m)
    if (!Append((pattern & (0x40u >> m)) != 0 ? kDark : 0)) return false;
  return true;
}

bool CBarcodeDrawer::AppendEANRight(int digit) {
  if (digit < 0 || digit > 9) return Fail("EAN-13 digits are 0 to 9");
  const unsigned pattern = ~kEANOdd[digit] & 0x7F;
  for (int m = 0; m < 7; ++m)
    if (!Append((pattern & (0x40u >> m)) != 0 ? kDark : 0)) return false;
  return true;
}

bool CBarcodeDrawer::EncodeEAN13() {
  // The first 12 characters are used and a shorter text is filled up with zeros on the right. A
  // thirteenth character is dropped, as the check digit is computed below.
  CString digits = Text.substr(0, 12);
  digits.resize(12, '0');
  int sum = 0;
  for (size_t i = 0; i < 12; ++i) {
    if (digits[i] < '0' || digits[i] > '9')
      return Fail("EAN-13 cannot encode the character " +
                  ByteText(static_cast<unsigned char>(digits[i])) + ": only digits");
    sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  // The outer modulo turns 10 into 0 when the sum is a multiple of ten. For "123456789012" the
  // weighted sum is 92, so the check digit is 8.
  const int check = (10 - sum % 10) % 10;
  // The first digit has no bars of its own: it is told by the parities of the left half. The first
  // drawn digit is odd in every case, so the table holds the other five; a leading 1 gives
  // "OEOEE".
  const char* parity = kEANParity[digits[0] - '0'];
  if (!AppendRuns("111", kGuard) || !AppendEANLeftOdd(digits[1] - '0')) return false;
  for (int i = 0; i < 5; ++i)
    if (!AppendEANLeftOdd(digits[2 + i] - '0', parity[i] == 'E')) return false;
  // The centre guard starts with a space: a zero-width bar first keeps the alternation.
  if (!AppendRuns("011111", kGuard)) return false;
  for (int i = 7; i < 12; ++i)
    if (!AppendEANRight(digits[i] - '0')) return false;
  // The check digit is the sixth digit of the right half. The full symbol has 3 + 42 + 5 + 42 + 3
  // = 95 modules.
  return AppendEANRight(check) && AppendRuns("111", kGuard);
}
