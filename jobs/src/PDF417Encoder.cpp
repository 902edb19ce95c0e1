/*
 * Turns bytes, or codewords supplied by the caller, into a packed PDF417 bitmap. Encode drives the
 * work: the text is split into text, byte and numeric segments, these are compacted into
 * Codewords, the grid is sized, padding and error correction fill it, and the rows are painted.
 * CodewordCount is shared by these steps and changes meaning on the way, from data written so far,
 * to data with padding, to the whole grid. A step that fails sets Error and leaves the bitmap
 * empty.
 */
#include <jobs/PDF417Encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PDF417Patterns.h"

namespace {

// Codewords run from 0 to 928, and the error correction is arithmetic modulo this prime.
constexpr ASInt32 kModulus = 929;
constexpr ASInt32 kTextLatch = 900;
constexpr ASInt32 kByteLatch = 901;
constexpr ASInt32 kNumericLatch = 902;
constexpr ASInt32 kByteShift = 913;
constexpr ASInt32 kByteLatchSix = 924;
// The same value as the text latch: a latch with nothing after it adds no characters, so it can
// fill spare data positions.
constexpr ASInt32 kPad = 900;
constexpr ASUns32 kStartPattern = 130728;  // 11111111010101000
constexpr ASUns32 kStopPattern = 260649;   // 111111101000101001

// The bytes text compaction segments hold: tab, line feed, carriage return and 32..126.
bool IsTextByte(unsigned char c) { return c == 9 || c == 10 || c == 13 || (c >= 32 && c <= 126); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A character found in both tables has the same index in both, for example ',' at 13 and '*' at
// 22. ClassifyPDF417TextChar returns one value for both modes and depends on this.
const char kMixedChars[] = "0123456789&\r\t,:#-.$/+%*=^";
const char kPunctuationChars[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

// The generator polynomial's coefficients of every level, lowest power first: the product of
// (x - 3^i) for i = 1 .. 2^(level+1), modulo 929, without its leading 1.
const std::vector<ASInt32>& Coefficients(ASInt32 level) {
  // Built once, on first use. For level 0 the product is (x - 3)(x - 9) = x^2 - 12x + 27, kept as
  // {27, 917} because -12 is 917 modulo 929. The level is not checked here; PDF417ErrorCorrection
  // brings it into 0..8 first.
  static const auto tables = [] {
    std::vector<std::vector<ASInt32>> all(9);
    for (ASInt32 l = 0; l <= 8; ++l) {
      const ASInt32 k = 1 << (l + 1);
      std::vector<ASInt32> poly{1};  // highest power last
      ASInt32 root = 1;
      for (ASInt32 i = 1; i <= k; ++i) {
        root = root * 3 % kModulus;
        std::vector<ASInt32> next(poly.size() + 1, 0);
        for (size_t j = 0; j < poly.size(); ++j) {
          next[j + 1] = (next[j + 1] + poly[j]) % kModulus;
          // Adding (929 - root) times the coefficient subtracts the root without going negative.
          next[j] = (next[j] + (kModulus - root) * poly[j]) % kModulus;
        }
        poly.swap(next);
      }
      poly.pop_back();
      all[l] = poly;
    }
    return all;
  }();
  return tables[level];
}

// Merges segment i + 1 into segment i, which takes the given type.
void MergeNext(std::vector<PDF417Segment>& items, size_t i, char type) {
  items[i].End = items[i + 1].End;
  items[i].Type = type;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

// Runs one merge rule until it changes nothing; the rule merges at most once per call and says
// whether it did.
template <typename Rule>
void RepeatMerges(std::vector<PDF417Segment>& items, Rule rule) {
  while (rule(items)) {
  }
}

}  // namespace

// ---- Segmentation ----

void SplitPDF417Segments(const unsigned char* text, ASInt32 length, PDF417SegmentList& segments) {
  // Cuts the input into runs and then merges them by rules whose order matters. Two text bytes,
  // one other byte and two text bytes first join to a text of five, which the second rule then
  // keeps as text; without the join the third rule would turn all of it into bytes. Numeric
  // segments are left alone by all three rules. An empty input gives no segments.
  auto& items = segments.Items;
  items.clear();
  // Text and byte stretches of text[from .. to).
  const auto addStretches = [&](ASInt32 from, ASInt32 to) {
    ASInt32 start = from;
    for (ASInt32 i = from + 1; i <= to; ++i) {
      // The end test comes first, so text[to] is not read when the stretch reaches the end of the
      // input.
      if (i == to || IsTextByte(text[i]) != IsTextByte(text[start])) {
        segments.Add(IsTextByte(text[start]) ? 'T' : 'B', start, i);
        start = i;
      }
    }
  };
  ASInt32 stretch = 0;
  for (ASInt32 i = 0; i < length;) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    ASInt32 end = i;
    while (end < length && IsDigit(text[end])) ++end;
    // Shorter digit runs stay inside the surrounding text stretch. "AB" and 13 digits give T [0,
    // 2) and N [2, 15).
    if (end - i >= 13) {
      addStretches(stretch, i);
      segments.Add('N', i, end);
      stretch = end;
    }
    i = end;
  }
  addStretches(stretch, length);

  // A single byte between two text stretches of three or more bytes together joins them.
  RepeatMerges(items, [](std::vector<PDF417Segment>& s) {
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (s[i].Type == 'B' && s[i].Length() == 1 && s[i - 1].Type == 'T' && s[i + 1].Type == 'T' &&
          s[i - 1].Length() + s[i + 1].Length() >= 3) {
        MergeNext(s, i - 1, 'T');
        // After the first merge the following text has moved up to index i, so the same call joins
        // it too.
        MergeNext(s, i - 1, 'T');
        return true;
      }
    }
    return false;
  });
  // A text stretch of five or more bytes takes in a neighbouring single byte or text stretch.
  RepeatMerges(items, [](std::vector<PDF417Segment>& s) {
    const auto absorbable = [](const PDF417Segment& n) {
      return n.Type == 'T' || (n.Type == 'B' && n.Length() == 1);
    };
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i].Type != 'T' || s[i].Length() < 5) continue;
      if (i > 0 && absorbable(s[i - 1])) {
        // Merging into the left neighbour keeps its Start, and the given type replaces the
        // neighbour's.
        MergeNext(s, i - 1, 'T');
        return true;
      }
      if (i + 1 < s.size() && absorbable(s[i + 1])) {
        MergeNext(s, i, 'T');
        return true;
      }
    }
    return false;
  });
  // A byte stretch takes in a neighbouring text stretch shorter than five bytes or byte stretch.
  RepeatMerges(items, [](std::vector<PDF417Segment>& s) {
    const auto absorbable = [](const PDF417Segment& n) {
      return n.Type == 'B' || (n.Type == 'T' && n.Length() < 5);
    };
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i].Type != 'B') continue;
      if (i > 0 && absorbable(s[i - 1])) {
        MergeNext(s, i - 1, 'B');
        return true;
      }
      if (i + 1 < s.size() && absorbable(s[i + 1])) {
        MergeNext(s, i, 'B');
        return true;
      }
    }
    return false;
  });
  // A text of eight or more digits alone is numeric.
  if (items.size() == 1 && items[0].Type == 'T' && items[0].Length() >= 8 &&
      std::all_of(text + items[0].Start, text + items[0].End, IsDigit))
    items[0].Type = 'N';
}

// Returns the set of text modes that hold the byte and its value in them; no modes and value -1
// mean that it needs a byte shift.
unsigned ClassifyPDF417TextChar(unsigned char byte, int& value) {
  value = -1;
  unsigned modes = 0;
  if (byte >= 'A' && byte <= 'Z') {
    value = byte - 'A';
    return kPDF417Alpha;
  }
  if (byte >= 'a' && byte <= 'z') {
    value = byte - 'a';
    return kPDF417Lower;
  }
  if (byte == ' ') {
    value = 26;
    return kPDF417Alpha | kPDF417Lower | kPDF417Mixed;
  }
  // strchr would find the terminating zero of the tables, so a zero byte must leave before the
  // searches.
  if (byte == 0) return 0;
  if (const char* m = std::strchr(kMixedChars, byte)) {
    value = static_cast<int>(m - kMixedChars);
    modes |= kPDF417Mixed;
  }
  if (const char* p = std::strchr(kPunctuationChars, byte)) {
    value = static_cast<int>(p - kPunctuationChars);
    modes |= kPDF417Punctuation;
  }
  return modes;
}

// Level n needs 2^(n+1) codewords: with 63 available, level 4 (32) fits and level 5 (64) does not.
// Level 0 is also the answer when fewer than two are available.
ASInt32 MaxPDF417ErrorLevel(ASInt32 available) {
  for (ASInt32 level = 8; level >= 1; --level)
    if ((1 << (level + 1)) <= available) return level;
  return 0;
}

// Divides the data by the generator polynomial in a shift register and returns the negated
// remainder, highest power first. The single codeword 5 at level 0 gives {869, 135}.
std::vector<ASInt32> PDF417ErrorCorrection(const ASInt32* data, ASInt32 count, ASInt32 level) {
  if (level < 0 || level > 8) level = 0;
  const std::vector<ASInt32>& a = Coefficients(level);
  const ASInt32 k = static_cast<ASInt32>(a.size());
  std::vector<ASInt32> e(static_cast<size_t>(k), 0);
  for (ASInt32 i = 0; i < count; ++i) {
    const ASInt32 t1 = (data[i] + e[k - 1]) % kModulus;
    // Runs downwards because each cell needs its lower neighbour's value from before this step.
    for (ASInt32 j = k - 1; j >= 1; --j)
      e[j] = (e[j - 1] + kModulus - t1 * a[j] % kModulus) % kModulus;
    e[0] = (kModulus - t1 * a[0] % kModulus) % kModulus;
  }
  std::vector<ASInt32> out;
  out.reserve(e.size());
  for (ASInt32 j = k - 1; j >= 0; --j) out.push_back((kModulus - e[j]) % kModulus);
  return out;
}

// ---- The encoder ----

void CPDF417Encoder::Init() {
  // Sets the defaults and drops the text pointer, so text and options must be set after this call.
  // TextLength -1 makes Encode measure a zero-terminated text.
  FreeBitmap();
  RowHeight = 3.0f;
  Error = kNoError;
  Options = 0;
  Text = nullptr;
  TextLength = -1;
  AspectRatio = 0.5f;
  Rows = 0;
  Columns = 0;
  BitColumns = 0;
  CodewordCount = 0;
  ErrorLevel = 0;
}

void CPDF417Encoder::FreeBitmap() {
  Bitmap.clear();
  Bitmap.shrink_to_fit();
  BitmapLength = 0;
}

bool CPDF417Encoder::IsDark(ASInt32 row, ASInt32 column) const {
  // Bits are packed highest first: column 10 is in byte 1 under the mask 0x20. With an empty
  // bitmap each cell reads as not dark.
  const size_t at = static_cast<size_t>(row) * BytesPerRow() + column / 8;
  return at < Bitmap.size() && (Bitmap[at] & (0x80 >> (column % 8))) != 0;
}

// Collects values of 0..29 and packs two per codeword as 30 * first + second, starting in Alpha
// mode. "Ab1" gives 0, 27, 1, 28, 1 and the filler 29, hence the codewords 27, 58 and 59.
bool CPDF417Encoder::CompactPDF417Text(const unsigned char* text, ASInt32 length) {
  std::vector<ASInt32> values;
  ASInt32 shifted = 0;
  unsigned mode = kPDF417Alpha;
  const auto isPunctuation = [&](ASInt32 i) {
    int v = 0;
    return i < length && (ClassifyPDF417TextChar(text[i], v) & kPDF417Punctuation) != 0;
  };
  const auto isCapital = [&](ASInt32 i) { return i < length && text[i] >= 'A' && text[i] <= 'Z'; };
  for (ASInt32 i = 0; i < length;) {
    int value = 0;
    const unsigned modes = ClassifyPDF417TextChar(text[i], value);
    if ((modes & mode) != 0) {
      values.push_back(value);
      ++i;
      continue;
    }
    if (modes == 0) {
      // A byte shift is a whole codeword, so the values before it must be even in number. In
      // Punctuation mode the filler 29 is itself the latch back to Alpha, and the mode has to
      // follow.
      if (values.size() % 2 != 0) {
        values.push_back(29);
        if (mode == kPDF417Punctuation) mode = kPDF417Alpha;
      }
      values.push_back(kByteShift);
      values.push_back(text[i]);
      ++shifted;
      ++i;
      continue;
    }
    if (mode == kPDF417Punctuation) {  // back to Alpha, then the byte again
      values.push_back(29);
      mode = kPDF417Alpha;
      // The index is not advanced, so the same byte is looked at again in Alpha mode.
      continue;
    }
    const bool punctuationRun = isPunctuation(i + 1) && isPunctuation(i + 2);
    if (modes & kPDF417Lower) {  // from Alpha or Mixed
      values.push_back(27);
      mode = kPDF417Lower;
    } else if (modes & kPDF417Alpha) {  // from Lower or Mixed
      if (mode == kPDF417Mixed) {
        values.push_back(28);
        mode = kPDF417Alpha;
      } else if (isCapital(i + 1) && isCapital(i + 2)) {
        // Lower has no direct latch to Alpha, so the way leads through Mixed with two values. That
        // pays from three capitals on; for fewer, each capital gets the one-value shift 27 below.
        values.push_back(28);
        values.push_back(28);
        mode = kPDF417Alpha;
      } else {
        values.push_back(27);
        values.push_back(value);
        ++i;
        continue;
      }
    } else if (modes & kPDF417Mixed) {  // from Alpha or Lower
      values.push_back(28);
      mode = kPDF417Mixed;
    } else if (punctuationRun) {
      if (mode != kPDF417Mixed) values.push_back(28);
      // 25 latches to Punctuation from Mixed only, hence the 28 before it in the other modes. The
      // latch is used for three punctuation bytes in a row.
      values.push_back(25);
      mode = kPDF417Punctuation;
    } else {
      // Shifts for this one byte; the mode stays as it was.
      values.push_back(29);
      values.push_back(value);
      ++i;
      continue;
    }
    values.push_back(value);
    ++i;
  }
  if (values.size() % 2 != 0) values.push_back(29);

  // A shifted byte takes two values but also two codewords, so each adds one to the halved count:
  // six values with one shift make (6 + 2) / 2 = 4.
  const ASInt32 needed = (static_cast<ASInt32>(values.size()) + shifted * 2) / 2;
  if (CodewordCount + needed >= kMaxCodewords - 1) {
    Error = kTextTooBig;
    return false;
  }
  for (size_t i = 0; i < values.size(); i += 2) {
    // Other values are at most 29, and shifts start at even places, so this test finds each shift.
    if (values[i] == kByteShift) {
      Codewords[CodewordCount++] = kByteShift;
      Codewords[CodewordCount++] = values[i + 1];
    } else {
      Codewords[CodewordCount++] = 30 * values[i] + values[i + 1];
    }
  }
  return true;
}

bool CPDF417Encoder::AssemblePDF417Codewords(const PDF417SegmentList& segments) {
  const auto* text = reinterpret_cast<const unsigned char*>(Text);
  // Place 0 is kept for the length codeword, which Encode fills in when the count is known.
  CodewordCount = 1;
  for (size_t s = 0; s < segments.Items.size(); ++s) {
    const PDF417Segment& seg = segments.Items[s];
    const ASInt32 length = seg.Length();
    const unsigned char* bytes = text + seg.Start;
    if (seg.Type == 'B') {
      // The two latches tell a reader whether single bytes follow the groups of six.
      Codewords[CodewordCount++] = length % 6 == 0 ? kByteLatchSix : kByteLatch;
      // Six bytes become five codewords and left-over bytes take one each: 14 bytes need 14 - 2 =
      // 12.
      if (CodewordCount + length - length / 6 >= kMaxCodewords - 1) {
        Error = kTextTooBig;
        return false;
      }
      ASInt32 i = 0;
      for (; i + 6 <= length; i += 6) {
        std::uint64_t number = 0;
        for (ASInt32 j = 0; j < 6; ++j) number = number << 8 | bytes[i + j];
        // Division yields the lowest base-900 digit first, so the five places are filled from the
        // back. Bytes 0 0 0 0 4 1 are 1025 and become 0 0 0 1 125.
        for (ASInt32 j = 4; j >= 0; --j) {
          Codewords[CodewordCount + j] = static_cast<ASInt32>(number % 900);
          number /= 900;
        }
        CodewordCount += 5;
      }
      for (; i < length; ++i) Codewords[CodewordCount++] = bytes[i];
    } else if (seg.Type == 'N') {
      Codewords[CodewordCount++] = kNumericLatch;
      const ASInt32 rest = length % 44;
      // A full group of 44 digits takes 15 codewords. Eight digits take 8 / 3 + 1 = 3: "12345678"
      // is read as 112345678 and becomes 138, 628, 478.
      const ASInt32 needed = length / 44 * 15 + (rest != 0 ? rest / 3 + 1 : 0);
      if (CodewordCount + needed >= kMaxCodewords - 1) {
        Error = kTextTooBig;
        return false;
      }
      for (ASInt32 i = 0; i < length; i += 44) {
        const ASInt32 digits = std::min<ASInt32>(44, length - i);
        // The decimal number "1" followed by the digits, in base 900 (most significant
        // first), by long division of its decimal digits.
        std::vector<int> number(1, 1);
        for (ASInt32 j = 0; j < digits; ++j) number.push_back(bytes[i + j] - '0');
        std::vector<ASInt32> group;
        while (!(number.size() == 1 && number[0] == 0)) {
          std::vector<int> quotient;
          int remainder = 0;
          for (int d : number) {
            remainder = remainder * 10 + d;
            // Leading zeros of the quotient are dropped, so the number shrinks and the loop comes
            // to an end at zero.
            if (!quotient.empty() || remainder / 900 != 0) quotient.push_back(remainder / 900);
            remainder %= 900;
          }
          group.push_back(remainder);
          number = quotient.empty() ? std::vector<int>(1, 0) : quotient;
        }
        for (auto g = group.rbegin(); g != group.rend(); ++g) Codewords[CodewordCount++] = *g;
      }
    } else {
      // A symbol starts in text mode, so a text segment in first place needs no latch.
      if (s != 0) Codewords[CodewordCount++] = kTextLatch;
      if (!CompactPDF417Text(bytes, length)) return false;
    }
  }
  return true;
}

void CPDF417Encoder::AddPDF417ErrorCorrection() {
  // Writes behind the data and leaves CodewordCount alone. The length codeword is part of what is
  // protected, so it must be final by now.
  const std::vector<ASInt32> ecc = PDF417ErrorCorrection(Codewords, CodewordCount, ErrorLevel);
  for (size_t i = 0; i < ecc.size() && CodewordCount + static_cast<ASInt32>(i) < kMaxCodewords; ++i)
    Codewords[CodewordCount + static_cast<ASInt32>(i)] = ecc[i];
}

// Overwrites its own inputs: TextLength, ErrorLevel, Columns, Rows and CodewordCount hold results
// afterwards. To encode another text, set TextLength again, to its length or to -1.
void CPDF417Encoder::Encode() {
  Error = kNoError;
  FreeBitmap();
  if (Options & kRawCodewords) {
    // Raw codewords must already carry their count in place 0 and leave room for the two
    // correction codewords of level 0.
    if (CodewordCount < 1 || CodewordCount > kMaxCodewords - 2 || Codewords[0] != CodewordCount) {
      Error = kInvalidCodewords;
      return;
    }
  } else {
    if (TextLength == -1)
      TextLength = Text != nullptr ? static_cast<ASInt32>(std::strlen(Text)) : 0;
    if (TextLength > kMaxTextLength) {
      Error = kTextTooBig;
      return;
    }
    PDF417SegmentList segments;
    SplitPDF417Segments(reinterpret_cast<const unsigned char*>(Text), TextLength, segments);
    if (!AssemblePDF417Codewords(segments)) return;
    Codewords[0] = CodewordCount;
  }
  const ASInt32 count = CodewordCount;
  const ASInt32 maxErr = MaxPDF417ErrorLevel(kMaxCodewords - count);
  if (!(Options & kUseErrorLevel))
    ErrorLevel = count <= 40 ? 2 : count <= 160 ? 3 : count <= 320 ? 4 : 5;
  ErrorLevel = std::clamp<ASInt32>(ErrorLevel, 0, maxErr);
  Columns = std::clamp<ASInt32>(Columns, 1, 30);
  Rows = std::clamp<ASInt32>(Rows, 3, 90);
  ASInt32 total = count + (1 << (ErrorLevel + 1));

  // Both replacement grids have 928 cells (16 x 58 and 29 x 32); the present column count picks
  // the narrower or the wider one.
  const auto limit = [this] {
    if (Columns < 22) {
      Columns = 16;
      Rows = 58;
    } else {
      Columns = 29;
      Rows = 32;
    }
    return kMaxCodewords;
  };
  bool sized = false;
  bool fixedRows = (Options & kFixedRows) != 0;
  if (Options & kFixedRectangle) {
    ASInt32 capacity = Columns * Rows;
    if (capacity > kMaxCodewords) capacity = limit();
    if (capacity >= total) {
      total = capacity;
      sized = true;
    }  // else the columns are kept and the rows follow the data (unless they are fixed too)
  }
  if (!sized) {
    if (!(Options & (kFixedColumns | kFixedRows)) && !(Options & kFixedRectangle)) {
      // Columns is the positive root of 17 * ratio * c^2 + b * c = total * RowHeight, which makes
      // the height, total / c * RowHeight + 4, equal to ratio times the width, 17 * c + 73. The
      // 0.5 rounds to the nearest whole number. With ratio 0.5, RowHeight 3 and total 28 the
      // result is 2 columns, and then 14 rows.
      const double ratio = std::clamp(static_cast<double>(AspectRatio), 0.001, 1000.0);
      const double b = 73 * ratio - 4;
      const double c =
          (-b + std::sqrt(b * b + 68 * ratio * total * static_cast<double>(RowHeight))) /
              (34 * ratio) +
          0.5;
      Columns = std::clamp<ASInt32>(static_cast<ASInt32>(c), 1, 30);
    }
    if (!fixedRows) {
      // Rounds up so that the data fits. 200 codewords in one column would need 200 rows, so they
      // become 90 rows and 199 / 90 + 1 = 3 columns.
      Rows = std::max<ASInt32>((total - 1) / Columns + 1, 3);
      if (Rows > 90) {
        Rows = 90;
        Columns = (total - 1) / 90 + 1;
      }
    } else {
      Columns = (total - 1) / Rows + 1;
      if (Columns > 30) {
        Columns = 30;
        Rows = (total - 1) / 30 + 1;
      }
    }
    total = Rows * Columns;
  }
  if (total > kMaxCodewords) total = limit();

  // Cells left by rounding go to a higher level where one fits, and the rest to padding. 20 data
  // codewords in 40 cells leave 20, enough for level 3 (16), so data and padding end at 24.
  ErrorLevel = MaxPDF417ErrorLevel(total - count);
  const ASInt32 dataEnd = total - (1 << (ErrorLevel + 1));
  while (CodewordCount < dataEnd) Codewords[CodewordCount++] = kPad;
  // The length codeword counts data and padding but not the correction codewords, and is set
  // before they are computed from it.
  Codewords[0] = CodewordCount;
  AddPDF417ErrorCorrection();
  CodewordCount = total;
  PaintPDF417Bitmap();
}

void CPDF417Encoder::PaintPDF417Bitmap() {
  // 17 modules per data column, and 17 + 17 + 17 + 18 = 69 for the start pattern, the two row
  // indicators and the stop pattern.
  BitColumns = 17 * Columns + 69;
  const ASInt32 bytesPerRow = BytesPerRow();
  BitmapLength = bytesPerRow * Rows;
  Bitmap.assign(static_cast<size_t>(BitmapLength), 0);
  for (ASInt32 r = 0; r < Rows; ++r) {
    std::uint8_t* row = Bitmap.data() + static_cast<size_t>(r) * bytesPerRow;
    ASInt32 bit = 0;
    // Writes the highest bit first and moves on for light modules too; those need no write because
    // the bitmap starts as zeros.
    const auto put = [&](ASUns32 pattern, int modules) {
      for (int m = modules - 1; m >= 0; --m, ++bit)
        if (pattern & (1u << m)) row[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    };
    // Rows cycle through three pattern tables, and three neighbouring rows together carry the row
    // count, level and column count on either side. With 14 rows, 2 columns and level 2, row 4 has
    // cluster 1 and base 30, so left is 30 + 7 and right is 30 + 4.
    const ASInt32 cluster = r % 3;
    const ASInt32 base = 30 * (r / 3);
    const ASInt32 rowsPart = (Rows - 1) / 3;
    const ASInt32 levelPart = ErrorLevel * 3 + (Rows - 1) % 3;
    const ASInt32 columnsPart = Columns - 1;
    const ASInt32 left = base + (cluster == 0 ? rowsPart : cluster == 1 ? levelPart : columnsPart);
    const ASInt32 right = base + (cluster == 0 ? columnsPart : cluster == 1 ? rowsPart : levelPart);
    const ASUns32* patterns = kPDF417Patterns[cluster];
    put(kStartPattern, 17);
    put(patterns[left % kModulus], 17);
    for (ASInt32 c = 0; c < Columns; ++c) put(patterns[Codewords[r * Columns + c] % kModulus], 17);
    put(patterns[right % kModulus], 17);
    put(kStopPattern, 18);
  }
  // Flips whole bytes, so spare bits at the end of a row are set as well, and IsDark then reports
  // the flipped state.
  if (Options & kInvertBitmap)
    for (std::uint8_t& b : Bitmap) b = static_cast<std::uint8_t>(~b);
}
