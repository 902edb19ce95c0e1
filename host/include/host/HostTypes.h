#pragma once
// The host's basic types and opaque handles, shared by the host and the plug-in.

#include <cstddef>
#include <cstdint>

using ASBool = std::uint8_t;
using ASInt8 = std::int8_t;
using ASUns8 = std::uint8_t;
using ASInt16 = std::int16_t;
using ASUns16 = std::uint16_t;
using ASInt32 = std::int32_t;
using ASUns32 = std::uint32_t;
using ASInt64 = std::int64_t;
using ASUns64 = std::uint64_t;
using ASSize_t = std::size_t;
using ASTArraySize = std::int32_t;
using ASReal = float;
using ASDouble = double;
using ASErrorCode = std::uint32_t;
using ASVersion = std::uint32_t;  // major in the high 16 bits, minor in the low 16
using ASUTF16Val = char16_t;

constexpr ASVersion ASMakeVersion(ASUns16 major, ASUns16 minor) {
  return (static_cast<ASVersion>(major) << 16) | minor;
}

// Atoms are 16-bit ids of interned, case-sensitive strings.
using ASAtom = std::uint16_t;
constexpr ASAtom ASAtomNull = 0xFFFF;

// 16.16 fixed-point numbers and the geometry built on them.
using ASFixed = std::int32_t;
constexpr ASFixed fixedZero = 0;
constexpr ASFixed fixedOne = 0x10000;
constexpr ASFixed fixedPositiveInfinity = 0x7FFFFFFF;
constexpr ASFixed fixedNegativeInfinity = static_cast<ASFixed>(0x80000000u);
constexpr ASFixed Int16ToFixed(int n) {
  return static_cast<ASFixed>(static_cast<ASUns32>(n) << 16);
}

struct ASFixedPoint {
  ASFixed h;
  ASFixed v;
};
struct ASFixedRect {
  ASFixed left;
  ASFixed top;
  ASFixed right;
  ASFixed bottom;
};
struct ASFixedQuad {
  ASFixedPoint tl;
  ASFixedPoint tr;
  ASFixedPoint bl;
  ASFixedPoint br;
};
// Maps (x, y) to (a·x + c·y + h, b·x + d·y + v).
struct ASFixedMatrix {
  ASFixed a;
  ASFixed b;
  ASFixed c;
  ASFixed d;
  ASFixed h;
  ASFixed v;
};

// Opaque host objects; each pointer names an object that lives in the host.
using ASText = struct ASTextRec*;
using ASConstText = const struct ASTextRec*;
using ASCab = struct ASCabRec*;
using ASConstCab = const struct ASCabRec*;
using ASStm = struct ASStmRec*;
using ASFile = struct ASFileRec*;
using ASPathName = struct ASPathNameRec*;
using ASFileSys = struct ASFileSysRec*;
using ExtensionID = struct ExtensionRec*;

// A host callback: a procedure of the plug-in registered with the host for one extension.
using ASProc = void (*)();
using ASCallback = ASProc;

// Host encodings (ASScriptToHostEncoding): a name of a character encoding; here always
// a pointer to a static, zero-terminated encoding name.
using ASHostEncoding = const char*;

// Unicode formats of the host text calls.
enum ASUnicodeFormat : ASInt32 { kUTF16BigEndian = 0, kUTF16HostEndian = 1, kUTF8 = 2 };

// Script codes.
enum ASScript : ASInt32 { kASRomanScript = 0, kASEUnicodeScript = 32, kASDontKnowScript = -1 };

// Value kinds of a cabinet entry (ASCabGetType).
enum ASCabValueType : ASInt32 {
  kASValueUnknown = -1,  // no such key
  kASValueBool = 0,
  kASValueInteger = 1,
  kASValueAtom = 2,
  kASValueDouble = 3,
  kASValueString = 4,
  kASValueText = 5,
  kASValuePointer = 6,
  kASValueCabinet = 8,
  kASValueNull = 9,
};

// Action codes of ASCabMunge.
enum ASCabMungeAction : ASInt32 {
  // Copy every entry of the key cabinet into the cabinet, replacing entries of the same key.
  kASMungeCopy = 4,
  // Copy the entries of the key cabinet whose keys the cabinet lacks; nested cabinets on
  // both sides are filled in the same way, level by level.
  kASMungeCopyMissing = 6,
};

// Open modes of ASFileSysOpenFile (bits).
enum ASFileMode : ASUns16 {
  kASFileModeRead = 0x1,
  kASFileModeWrite = 0x2,
  kASFileModeCreate = 0x4,
};

// A date and time of the host, in local time.
struct ASTimeRec {
  ASInt16 year;
  ASInt16 month;  // 1 to 12
  ASInt16 date;   // day of the month, 1 to 31
  ASInt16 hour;
  ASInt16 minute;
  ASInt16 second;
  ASInt16 millisecond;
  ASInt16 day;        // day of the week, 0 Sunday to 6 Saturday
  ASInt16 gmtOffset;  // hours from GMT
};

// The viewer's preferences (AVAppGetPreference), by number.
using AVPrefsType = ASInt32;
// The unit of lengths shown to users: 0 points, 1 inches, 2 millimetres.
constexpr AVPrefsType avpUnits = 39;
