#pragma once
// The PDF417 encoder: a text (or a list of raw codewords) split into text, numeric and byte
// segments, compacted into codewords, given an error-correction level and a size in columns
// and rows, completed with its error-correction codewords and painted as a bitmap of modules,
// one bit per module, rows starting on byte boundaries, the most significant bit first.

#include <cstdint>
#include <vector>

#include <host/HostTypes.h>

// One segment of the text: 'T' text, 'N' numeric or 'B' byte compaction over the bytes
// Start .. End - 1.
struct PDF417Segment {
  char Type = 'T';
  ASInt32 Start = 0;
  ASInt32 End = 0;

  ASInt32 Length() const { return End - Start; }
};

// The segments of a text in order.
class PDF417SegmentList {
 public:
  PDF417SegmentList() { Items.reserve(20); }
  void Add(char type, ASInt32 start, ASInt32 end) { Items.push_back({type, start, end}); }

  std::vector<PDF417Segment> Items;
};

// The segments of `length` bytes of `text`: runs of 13 or more digits numeric, the rest split
// into text and byte stretches, then short stretches merged into their neighbours.
void SplitPDF417Segments(const unsigned char* text, ASInt32 length, PDF417SegmentList& segments);

// The submodes of a byte in text compaction (bit set) and its value there (the same in every
// submode that holds it); no submode and -1 for a byte text compaction cannot hold.
enum : unsigned {
  kPDF417Alpha = 1,
  kPDF417Lower = 2,
  kPDF417Mixed = 4,
  kPDF417Punctuation = 8,
};
unsigned ClassifyPDF417TextChar(unsigned char byte, int& value);

// The highest error-correction level L in 8..1 whose 2^(L+1) codewords fit into `available`
// codewords; 0 when none does.
ASInt32 MaxPDF417ErrorLevel(ASInt32 available);

// The 2^(level+1) error-correction codewords of `count` data codewords (a level outside 0..8
// counts as 0), in the order they follow the data.
std::vector<ASInt32> PDF417ErrorCorrection(const ASInt32* data, ASInt32 count, ASInt32 level);

class CPDF417Encoder {
 public:
  enum : ASInt32 {
    kFixedRectangle = 0x1,
    kFixedColumns = 0x2,
    kFixedRows = 0x4,
    kUseErrorLevel = 0x10,
    kRawCodewords = 0x40,
    kInvertBitmap = 0x80,
  };
  enum : ASInt32 { kNoError = 0, kTextTooBig = 1, kInvalidCodewords = 2 };
  static constexpr ASInt32 kMaxCodewords = 928;
  static constexpr ASInt32 kMaxTextLength = 5420;

  CPDF417Encoder() { Init(); }
  ~CPDF417Encoder() { FreeBitmap(); }
  CPDF417Encoder(const CPDF417Encoder&) = delete;
  CPDF417Encoder& operator=(const CPDF417Encoder&) = delete;

  // Row height 3, no error, no options, no bitmap, no text (length -1), aspect ratio 0.5,
  // rows and columns 0.
  void Init();
  // Fills the codewords, chooses the level and size and paints the bitmap; Error tells what
  // went wrong (no bitmap then).
  void Encode();
  void FreeBitmap();

  // Whether module `column` of row `row` is dark in the bitmap.
  bool IsDark(ASInt32 row, ASInt32 column) const;
  ASInt32 BytesPerRow() const { return (BitColumns - 1) / 8 + 1; }

  std::vector<std::uint8_t> Bitmap;  // empty when none is painted
  ASInt32 BitmapLength = 0;
  ASInt32 BitColumns = 0;  // modules per row: 17 × columns + 69
  ASInt32 Rows = 0;        // 3..90
  ASInt32 Columns = 0;     // data codewords per row, 1..30
  ASInt32 Codewords[kMaxCodewords] = {};
  ASInt32 CodewordCount = 0;
  ASInt32 ErrorLevel = 0;      // 0..8
  const char* Text = nullptr;  // not owned
  ASInt32 TextLength = -1;     // -1: up to the terminating zero
  ASInt32 Options = 0;
  float AspectRatio = 0.5f;
  float RowHeight = 3.0f;  // in modules
  ASInt32 Error = kNoError;

 private:
  // Codewords from position 1 for the text's segments; false (Error set) when they do not fit.
  bool AssemblePDF417Codewords(const PDF417SegmentList& segments);
  bool CompactPDF417Text(const unsigned char* text, ASInt32 length);
  void AddPDF417ErrorCorrection();
  void PaintPDF417Bitmap();
};
