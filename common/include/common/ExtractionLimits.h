#pragma once
// The limits of writing out what a file carries inside it (a PDF document's attached files,
// a message's attachments and embedded messages): a run writes each embedded object once
// (later references to it are reported, not written again), opens nested files no deeper
// than MaxDepth levels below the file it began with, and writes at most MaxTotalBytes in
// all. A file sharing one object many times over, or nesting itself, then cannot multiply
// what is written. Sizes are checked before reading, against what the file declares, and
// again while writing.

#include <cstdint>

struct CExtractionLimits {
  int MaxDepth = 16;
  std::uint64_t MaxTotalBytes = std::uint64_t{1} << 30;
};

// The limits in force for the process; a setting may raise (or lower) them.
CExtractionLimits& ExtractionLimits();
