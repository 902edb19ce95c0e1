#pragma once
// Host cabinets: ordered key/value containers that own their string, text and cabinet
// values.
//
// Entries keep the order in which their keys were first put; putting a value under a key
// that exists replaces the value in place. Every nested cabinet knows the cabinet that
// holds it, so a put that would make a cycle, or hand one cabinet to two owners, is refused.
//
// Ownership on failure: a put that raises leaves the value with the caller.

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <host/HostTypes.h>

namespace qs::host::cab {

struct StringFree {
  void operator()(char* s) const noexcept;
};
struct TextDestroy {
  void operator()(ASTextRec* t) const noexcept;
};
struct CabDelete {
  void operator()(ASCabRec* c) const noexcept;
};

using StringPtr = std::unique_ptr<char, StringFree>;
using TextPtr = std::unique_ptr<ASTextRec, TextDestroy>;
using CabPtr = std::unique_ptr<ASCabRec, CabDelete>;

struct Null {};
struct Atom {
  ASAtom atom;
};
// A pointer lent to the cabinet under a type name; the cabinet never frees it, and a
// cabinet file never holds it.
struct Pointer {
  std::string type;
  void* ptr;
  bool operator==(const Pointer&) const = default;
};

// The alternatives in the order of the value kinds they stand for (see KindOf).
using Value = std::variant<Null, bool, ASInt32, Atom, double, StringPtr, TextPtr, Pointer, CabPtr>;

ASCabValueType KindOf(const Value& value);

}  // namespace qs::host::cab

struct ASCabRec {
  struct Entry {
    std::string key;
    qs::host::cab::Value value;
  };

  std::vector<Entry> entries;                     // in insertion order
  std::unordered_map<std::string, size_t> index;  // key -> position in entries
  ASCabRec* parent = nullptr;                     // the cabinet holding this one, if any

  const Entry* Find(const std::string& key) const;
  Entry* Find(const std::string& key);
  // The entry of `key`, appended with a null value when missing.
  Entry& Slot(const std::string& key);
  // Removes the entry of `key`, destroying its value; false when there is none.
  bool Remove(const std::string& key);
  // Puts a value under `key`, replacing any value there; a nested cabinet is adopted.
  void Put(const std::string& key, qs::host::cab::Value value);
  void Clear();
};

namespace qs::host {

// Deep equality: the same keys in the same order with equal values. Doubles compare by
// their bits (so NaN equals the same NaN, and 0.0 differs from -0.0); texts by their
// UTF-16 units; strings and atom names by their bytes.
bool CabinetsEqual(ASConstCab a, ASConstCab b);

// A deep copy of a value.
cab::Value CopyValue(const cab::Value& value);

// How deep cabinets may nest in a cabinet file (the top cabinet is level 0).
constexpr int kMaxCabinetDepth = 256;

}  // namespace qs::host
