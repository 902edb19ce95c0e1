#pragma once
// The text fingerprint of a file: the set of its consecutive word pairs, each pair setting one
// bit of a 65,536-bit set. Mail header blocks and "Original Message" separators are replaced
// by a marker word first, punctuation breaks words, case is folded and stop words are left
// out. Fingerprints are cached beside each file in a ".fgprint" side file (the raw 8,192
// bytes). Two fingerprints are compared by the share of the smaller one's bits that the
// larger one also has.

#include <cstdint>

#include <platform/Containers.h>

#include <msgfiles/XBitArray.h>

// Progress of a fingerprint: the file's path, an index (a page, or a file of a list), a
// count and the caller's value; false stops.
using FingerprintProgressProc = bool (*)(const CString& path, int index, int count, void* user);

class CTextFingerprint;

// Where the text of PDF and message files comes from. The document toolkit (a folder above
// this one) fills the PDF source at start-up: open the document, check its permission, gather
// its page text into the fingerprint, close it; without it PDF files cannot be fingerprinted.
// The message source is the message-file reader's from the start (the header block and body
// of a message file followed by one digest line per attachment); tests may put another.
using PdfFingerprintSource = bool (*)(CTextFingerprint& fingerprint, const CString& path,
                                      bool includeExtras, FingerprintProgressProc progress,
                                      void* user);
using MessageTextSource = bool (*)(const CString& path, CStringW& text);
// Each returns the hook installed before (null: none).
PdfFingerprintSource SetPdfFingerprintSource(PdfFingerprintSource source);
MessageTextSource SetMessageTextSource(MessageTextSource source);

class CTextFingerprint {
 public:
  CTextFingerprint();

  CTextFingerprint(const CTextFingerprint&) = delete;
  CTextFingerprint& operator=(const CTextFingerprint&) = delete;

  // Sets the bits of the text's word pairs; bits already set stay. Always true.
  bool AddText(const CStringW& text);

  // The fingerprint of a file: the side file when it was written for the file as it is now
  // (its size and modification time to the nanosecond recorded behind the bits match), else
  // built by the file's kind ("pdf", "msg", "txt", any other: its size and digest) and then
  // written to the side file. True when a fingerprint was had.
  bool ComputeForFile(const CString& path, bool includeExtras, FingerprintProgressProc progress,
                      void* user);

  // The sources, each adding to the bits; false when the file cannot be read as one.
  bool AddPdfFile(const CString& path, bool includeExtras, FingerprintProgressProc progress,
                  void* user);
  bool AddMessageFile(const CString& path);
  // Every line of the text file (its encoding from its byte-order mark), each followed by LF.
  bool AddTextFile(const CString& path);
  // "Size: <bytes> MD5: <digest>" of the file's content.
  bool AddFileDigest(const CString& path);
  // The bits into the side file, followed by the stamp of the file at `path` as it is now
  // (its size and modification time); true when written.
  bool SaveSideFile(const CString& sidePath, const CString& path) const;

  // The share of the smaller fingerprint's bits (by set bits; A on a tie) that the other also
  // has; the out flags say which one was the smaller. A smaller fingerprint without a set bit
  // (a text of fewer than two kept words) contains nothing and is contained in nothing: its
  // similarity is NaN, which meets no threshold.
  static double Similarity(const CTextFingerprint& a, const CTextFingerprint& b, bool& aIsSmaller,
                           bool& bIsSmaller);

  // A threshold test that NaN never passes.
  static bool MeetsThreshold(double similarity, double threshold) {
    return similarity >= threshold;  // false for NaN
  }

  CStringW HeaderPattern;
  CStringW SeparatorPattern;
  CXBitArray Bits;
  // Reset by the document driver; nothing here reads them.
  std::int64_t Counter64 = 0;
  std::int32_t Counter32 = 0;
};

// Every character that is not a letter or a digit becomes a blank, and runs of blanks one.
void StripToAlphanumeric(CStringW& text);

// The side-file path of a file: the whole name with ".fgprint" appended.
CString FingerprintSidePath(const CString& path);

// The listed files that contain the reference file's text (`containing`) or are contained in
// it (`contained`), at the threshold. Files that cannot be fingerprinted or have no word pair
// are passed over. True for an empty list; false when the reference cannot be fingerprinted
// or has no word pair.
bool FindSimilarFiles(const CString& referencePath, const CStringArray& paths,
                      CStringArray& containing, CStringArray& contained, double threshold,
                      bool includeExtras, FingerprintProgressProc progress, void* user);

// Near-duplicates within the list: contained file → containing file. A file that cannot be
// fingerprinted is reported once in `messages`, mapped to the empty text and never compared
// again. True when at least one pair was compared; false for fewer than two files, or when
// the progress procedure stops it.
bool FindDuplicateFiles(const CStringArray& paths, CMapStringToString& duplicates, double threshold,
                        bool includeExtras, CStringArray& messages,
                        FingerprintProgressProc progress, void* user);
