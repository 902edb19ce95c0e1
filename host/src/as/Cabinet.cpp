// Host cabinets: the container and its calls. The file format is in CabinetFormat.cpp.
#include <cstring>
#include <string_view>

#include "as/Cabinet.h"
#include "as/Files.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace cab {

// Strings held by a cabinet must come from ASmalloc, because they are released here with ASfree.
// CopyValue and ASCabPutPathName allocate theirs that way.
void StringFree::operator()(char* s) const noexcept { impl::ASfree(s); }
void TextDestroy::operator()(ASTextRec* t) const noexcept { impl::ASTextDestroy(t); }
// Deletes directly rather than through ASCabDestroy, which ignores a cabinet that has a parent; a
// nested cabinet would otherwise never be freed with its holder.
void CabDelete::operator()(ASCabRec* c) const noexcept { delete c; }

ASCabValueType KindOf(const Value& value) {
  // Indexed by the variant's alternative number, so the order here must follow the alternatives of
  // Value exactly. The assertion below checks only the count, so swapping two alternatives in
  // Value would still compile and report wrong kinds.
  static constexpr ASCabValueType kKinds[] = {kASValueNull, kASValueBool,    kASValueInteger,
                                              kASValueAtom, kASValueDouble,  kASValueString,
                                              kASValueText, kASValuePointer, kASValueCabinet};
  static_assert(std::size(kKinds) == std::variant_size_v<Value>);
  return kKinds[value.index()];
}

}  // namespace cab

using cab::Value;

namespace {

// Gives the wording for WrongKind's message, as in: ASCabGetInt: the key "n" holds a string.
const char* KindName(ASCabValueType kind) {
  switch (kind) {
    case kASValueBool:
      return "a boolean";
    case kASValueInteger:
      return "an integer";
    case kASValueAtom:
      return "an atom";
    case kASValueDouble:
      return "a double";
    case kASValueString:
      return "a string";
    case kASValueText:
      return "a text";
    case kASValueCabinet:
      return "a cabinet";
    case kASValuePointer:
      return "a pointer";
    case kASValueNull:
      return "null";
    default:
      return "nothing";
  }
}

void CheckCab(ASConstCab cab, const char* call) {
  if (cab == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no cabinet");
}

// Only a null key is refused; an empty string passes and is a key like any other.
void CheckArgs(ASConstCab cab, const char* key, const char* call) {
  CheckCab(cab, call);
  if (key == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no key");
}

// The value under `key`, or null when the key is missing or holds null.
const Value* Lookup(ASConstCab cab, const char* key, const char* call) {
  CheckArgs(cab, key, call);
  const ASCabRec::Entry* entry = cab->Find(key);
  if (entry == nullptr || std::holds_alternative<cab::Null>(entry->value)) return nullptr;
  return &entry->value;
}

// Reports the kind actually held, so the caller learns what is under the key and which call asked
// for something else.
[[noreturn]] void WrongKind(const char* call, const char* key, const Value& value) {
  Raise(kASErrBadParameter,
        std::string(call) + ": the key \"" + key + "\" holds " + KindName(cab::KindOf(value)));
}

// The value must not be null, since the failure path dereferences it. The getters meet this by
// handling Lookup's null result first. No conversion is made: asking for an ASInt32 where a double
// is held raises.
template <typename T>
const T& Expect(const Value* value, const char* call, const char* key) {
  if (const T* held = std::get_if<T>(value)) return *held;
  WrongKind(call, key, *value);
}

// True when `value` already sits under `key` in `cab`: putting it again changes nothing
// (and must not destroy it as the value being replaced).
template <typename P>
bool AlreadyThere(ASCab cab, const char* key, const void* value) {
  const ASCabRec::Entry* entry = cab->Find(key);
  if (entry == nullptr) return false;
  const P* held = std::get_if<P>(&entry->value);
  return held != nullptr && held->get() == value;
}

// Deep copy: CopyValue calls back here for nested cabinets, and Put links each nested copy to its
// new holder. The top copy gets no parent here, even when the source is nested. The smart pointer
// frees a partly built copy if a value cannot be copied.
cab::CabPtr DupCab(const ASCabRec& source) {
  cab::CabPtr copy(new ASCabRec);
  copy->entries.reserve(source.entries.size());
  for (const ASCabRec::Entry& entry : source.entries) copy->Put(entry.key, CopyValue(entry.value));
  return copy;
}

// Moves the entries of `from` (a private copy) whose keys `into` lacks; where both hold a
// cabinet under one key, fills that cabinet in the same way.
void MergeMissing(ASCabRec& into, ASCabRec& from) {
  for (ASCabRec::Entry& entry : from.entries) {
    // A key that is present counts as held even when its value is null, so the null stays.
    // Example: {a:1, b:{x:1}} filled from {a:9, b:{x:2, y:3}} becomes {a:1, b:{x:1, y:3}}.
    ASCabRec::Entry* have = into.Find(entry.key);
    if (have == nullptr) {
      into.Put(entry.key, std::move(entry.value));
      continue;
    }
    auto* mine = std::get_if<cab::CabPtr>(&have->value);
    auto* theirs = std::get_if<cab::CabPtr>(&entry.value);
    if (mine != nullptr && theirs != nullptr) MergeMissing(**mine, **theirs);
  }
}

bool ValuesEqual(const Value& a, const Value& b) {
  // Values of different kinds are never equal, so the integer 1 differs from the double 1.0. This
  // test also makes the std::get on b below valid.
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, cab::Null>) {
          return true;
        } else if constexpr (std::is_same_v<T, cab::Atom>) {
          return x.atom == y.atom;
        } else if constexpr (std::is_same_v<T, double>) {
          // Compares the bits, not the numbers: 0.0 and -0.0 differ, while a NaN equals a NaN with
          // the same bits.
          return std::memcmp(&x, &y, sizeof x) == 0;
        } else if constexpr (std::is_same_v<T, cab::StringPtr>) {
          return std::strcmp(x.get(), y.get()) == 0;
        } else if constexpr (std::is_same_v<T, cab::TextPtr>) {
          return std::u16string_view(impl::ASTextGetUnicode(x.get())) ==
                 std::u16string_view(impl::ASTextGetUnicode(y.get()));
        } else if constexpr (std::is_same_v<T, cab::CabPtr>) {
          return CabinetsEqual(x.get(), y.get());
        } else {
          return x == y;
        }
      },
      a);
}

}  // namespace

// Strings, texts and cabinets are duplicated, so the result shares no owned storage with the
// source. The other kinds are copied as they stand; a pointer entry therefore keeps the same
// address in both cabinets.
Value CopyValue(const Value& value) {
  return std::visit(
      [](const auto& x) -> Value {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, cab::StringPtr>) {
          // The extra byte carries the terminating zero along in the memcpy.
          const size_t size = std::strlen(x.get()) + 1;
          auto* copy = static_cast<char*>(impl::ASmalloc(size));
          if (copy == nullptr) Raise(kASErrNoMemory);
          std::memcpy(copy, x.get(), size);
          return cab::StringPtr(copy);
        } else if constexpr (std::is_same_v<T, cab::TextPtr>) {
          return cab::TextPtr(impl::ASTextDup(x.get()));
        } else if constexpr (std::is_same_v<T, cab::CabPtr>) {
          return DupCab(*x);
        } else {
          return x;
        }
      },
      value);
}

// Entry order matters: {a:1, b:2} and {b:2, a:1} are not equal. Two null cabinets are equal, and a
// null one differs from any real one.
bool CabinetsEqual(ASConstCab a, ASConstCab b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a->entries.size() != b->entries.size()) return false;
  for (size_t i = 0; i < a->entries.size(); ++i) {
    if (a->entries[i].key != b->entries[i].key) return false;
    if (!ValuesEqual(a->entries[i].value, b->entries[i].value)) return false;
  }
  return true;
}

}  // namespace qs::host

// ---- The container ---------------------------------------------------------------------

const ASCabRec::Entry* ASCabRec::Find(const std::string& key) const {
  // The index maps each key to its position in entries, and both must change together. The entry
  // pointer returned is good only until entries grows or shrinks.
  const auto found = index.find(key);
  return found == index.end() ? nullptr : &entries[found->second];
}

ASCabRec::Entry* ASCabRec::Find(const std::string& key) {
  const auto found = index.find(key);
  return found == index.end() ? nullptr : &entries[found->second];
}

// Finds the entry or appends one holding null. An existing key keeps its position, so replacing a
// value does not change the order. The reference is invalid once another entry is added or
// removed.
ASCabRec::Entry& ASCabRec::Slot(const std::string& key) {
  if (Entry* entry = Find(key)) return *entry;
  entries.push_back(Entry{key, qs::host::cab::Null{}});
  try {
    index.emplace(key, entries.size() - 1);
  } catch (...) {
    // Without this, a failed index insertion would leave an entry that counts in the size but
    // cannot be found by key.
    entries.pop_back();
    throw;
  }
  return entries.back();
}

bool ASCabRec::Remove(const std::string& key) {
  const auto found = index.find(key);
  if (found == index.end()) return false;
  const size_t position = found->second;
  index.erase(found);
  // Entries behind the removed one move down by one, so their positions must follow. With a, b, c
  // at 0, 1, 2, removing b changes c from 2 to 1. The cost grows with the number of entries.
  for (auto& [name, at] : index)
    if (at > position) --at;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

void ASCabRec::Put(const std::string& key, qs::host::cab::Value value) {
  // The slot is obtained first because this step can throw; the child's parent is then still
  // untouched.
  Entry& slot = Slot(key);
  // The parent link must be set before the move below, which empties value. The assignment then
  // destroys whatever the slot held, including a whole nested cabinet.
  if (auto* child = std::get_if<qs::host::cab::CabPtr>(&value)) (*child)->parent = this;
  slot.value = std::move(value);
}

void ASCabRec::Clear() {
  index.clear();
  entries.clear();
}

// ---- The calls -------------------------------------------------------------------------

namespace qs::host::impl {

ASCab ASCabNew() { return new ASCabRec; }

void ASCabDestroy(ASCab cab) {
  // A nested cabinet belongs to the cabinet that holds it and goes with it; destroying it
  // on its own would leave its holder with a dangling entry.
  if (cab == nullptr || cab->parent != nullptr) return;
  // The entries go with the cabinet, and their deleters free the strings, texts and nested
  // cabinets they own.
  delete cab;
}

ASCab ASCabDup(ASConstCab cab) {
  CheckCab(cab, "ASCabDup");
  // The caller owns the copy and may destroy it on its own, as it has no parent.
  return DupCab(*cab).release();
}

void ASCabMakeEmpty(ASCab cab) {
  CheckCab(cab, "ASCabMakeEmpty");
  cab->Clear();
}

ASTArraySize ASCabNumEntries(ASConstCab cab) {
  CheckCab(cab, "ASCabNumEntries");
  return static_cast<ASTArraySize>(cab->entries.size());
}

ASBool ASCabKnown(ASConstCab cab, const char* key) {
  CheckArgs(cab, key, "ASCabKnown");
  // True also for a key that holds null, although the getters treat such a key as missing.
  return cab->Find(key) != nullptr;
}

ASCabValueType ASCabGetType(ASConstCab cab, const char* key) {
  CheckArgs(cab, key, "ASCabGetType");
  const ASCabRec::Entry* entry = cab->Find(key);
  // Tells the two empty cases apart: kASValueUnknown for a missing key, kASValueNull for a key
  // holding null.
  return entry == nullptr ? kASValueUnknown : cab::KindOf(entry->value);
}

void ASCabRemove(ASCab cab, const char* key) {
  CheckArgs(cab, key, "ASCabRemove");
  cab->Remove(key);
}

ASInt32 ASCabGetInt(ASConstCab cab, const char* key, ASInt32 defValue) {
  const Value* value = Lookup(cab, key, "ASCabGetInt");
  return value == nullptr ? defValue : Expect<ASInt32>(value, "ASCabGetInt", key);
}

void ASCabPutInt(ASCab cab, const char* key, ASInt32 value) {
  CheckArgs(cab, key, "ASCabPutInt");
  cab->Put(key, value);
}

double ASCabGetDouble(ASConstCab cab, const char* key, double defValue) {
  const Value* value = Lookup(cab, key, "ASCabGetDouble");
  if (value == nullptr) return defValue;
  // An integer is accepted and widened, so a stored 3 reads as 3.0. ASCabGetInt does not do the
  // reverse.
  if (const ASInt32* integer = std::get_if<ASInt32>(value)) return *integer;
  return Expect<double>(value, "ASCabGetDouble", key);
}

void ASCabPutDouble(ASCab cab, const char* key, double value) {
  CheckArgs(cab, key, "ASCabPutDouble");
  cab->Put(key, value);
}

ASBool ASCabGetBool(ASConstCab cab, const char* key, ASBool defValue) {
  const Value* value = Lookup(cab, key, "ASCabGetBool");
  return value == nullptr ? defValue : Expect<bool>(value, "ASCabGetBool", key);
}

void ASCabPutBool(ASCab cab, const char* key, ASBool value) {
  CheckArgs(cab, key, "ASCabPutBool");
  // Any nonzero value is stored as true, so putting 2 reads back as 1.
  cab->Put(key, value != 0);
}

ASAtom ASCabGetAtom(ASConstCab cab, const char* key, ASAtom defValue) {
  const Value* value = Lookup(cab, key, "ASCabGetAtom");
  return value == nullptr ? defValue : Expect<cab::Atom>(value, "ASCabGetAtom", key).atom;
}

void ASCabPutAtom(ASCab cab, const char* key, ASAtom value) {
  CheckArgs(cab, key, "ASCabPutAtom");
  if (value != ASAtomNull) ASAtomGetString(value);  // raises for an atom that does not exist
  // ASAtomNull is stored as an atom, not as a null value, so ASCabGetAtom returns it instead of
  // the caller's default.
  cab->Put(key, cab::Atom{value});
}

ASText ASCabGetText(ASConstCab cab, const char* key) {
  const Value* value = Lookup(cab, key, "ASCabGetText");
  // The cabinet still owns the text. The caller must not destroy it, and must not use it after the
  // entry is replaced or removed.
  return value == nullptr ? nullptr : Expect<cab::TextPtr>(value, "ASCabGetText", key).get();
}

void ASCabPutText(ASCab cab, const char* key, ASText value) {
  CheckArgs(cab, key, "ASCabPutText");
  if (value == nullptr) Raise(kASErrBadParameter, "ASCabPutText: no text");
  // Must come before the assignment, which would destroy the text and then keep a dangling pointer
  // to it.
  if (AlreadyThere<cab::TextPtr>(cab, key, value)) return;
  ASCabRec::Entry& slot = cab->Slot(key);
  // Ownership passes to the cabinet only here. If an earlier step raises, the text still belongs
  // to the caller.
  slot.value = cab::TextPtr(value);
}

const char* ASCabGetString(ASConstCab cab, const char* key) {
  const Value* value = Lookup(cab, key, "ASCabGetString");
  return value == nullptr ? nullptr : Expect<cab::StringPtr>(value, "ASCabGetString", key).get();
}

void ASCabPutString(ASCab cab, const char* key, char* value) {
  CheckArgs(cab, key, "ASCabPutString");
  if (value == nullptr) Raise(kASErrBadParameter, "ASCabPutString: no string");
  if (AlreadyThere<cab::StringPtr>(cab, key, value)) return;
  ASCabRec::Entry& slot = cab->Slot(key);
  // The cabinet takes over the caller's buffer without copying it and later releases it with
  // ASfree.
  slot.value = cab::StringPtr(value);
}

ASCab ASCabGetCab(ASConstCab cab, const char* key) {
  const Value* value = Lookup(cab, key, "ASCabGetCab");
  return value == nullptr ? nullptr : Expect<cab::CabPtr>(value, "ASCabGetCab", key).get();
}

void ASCabPutCab(ASCab cab, const char* key, ASCab value) {
  CheckArgs(cab, key, "ASCabPutCab");
  if (value == nullptr) Raise(kASErrBadParameter, "ASCabPutCab: no cabinet to put");
  // Has to precede the parent test below, which would refuse a cabinet that already sits under
  // this very key.
  if (AlreadyThere<cab::CabPtr>(cab, key, value)) return;
  // Walks from the target up to its outermost holder. If root holds a and a holds b, putting root
  // into b visits b, a, root and raises at root; allowing it would create a cycle of owners.
  for (const ASCabRec* level = cab; level != nullptr; level = level->parent)
    if (level == value)
      Raise(kASErrBadParameter,
            "ASCabPutCab: a cabinet cannot be put into itself or its own contents");
  if (value->parent != nullptr)
    Raise(kASErrBadParameter, "ASCabPutCab: the cabinet already belongs to another cabinet");
  // Creating the slot can throw, so it comes before the parent link is set; a failed put leaves
  // the cabinet unattached and still the caller's.
  ASCabRec::Entry& slot = cab->Slot(key);
  value->parent = cab;
  slot.value = cab::CabPtr(value);
}

// The cabinet holds the pointer under its type name and never frees it.
void ASCabPutPointer(ASCab cab, const char* key, const char* type, void* value) {
  CheckArgs(cab, key, "ASCabPutPointer");
  if (type == nullptr || *type == 0) Raise(kASErrBadParameter, "ASCabPutPointer: no type name");
  cab->Put(key, cab::Pointer{type, value});
}

// The pointer under the key when it was put with that type name; null otherwise.
void* ASCabGetPointer(ASConstCab cab, const char* key, const char* type) {
  const Value* value = Lookup(cab, key, "ASCabGetPointer");
  if (value == nullptr || type == nullptr) return nullptr;
  // Unlike the other getters, this one answers null rather than raising when the key holds another
  // kind.
  const auto* held = std::get_if<cab::Pointer>(value);
  return held != nullptr && held->type == type ? held->ptr : nullptr;
}

// A path is kept as a cabinet holding its text, so that it survives a cabinet file.
void ASCabPutPathName(ASCab cab, const char* key, ASFileSys fileSys, ASPathName path) {
  CheckArgs(cab, key, "ASCabPutPathName");
  if (fileSys != nullptr)
    Raise(kASErrBadParameter, "ASCabPutPathName: only the default file system is supported");
  if (path == nullptr) Raise(kASErrBadParameter, "ASCabPutPathName: no path");
  cab::CabPtr holder(new ASCabRec);
  const size_t size = path->path.size() + 1;
  auto* copy = static_cast<char*>(ASmalloc(size));
  if (copy == nullptr) Raise(kASErrNoMemory);
  std::memcpy(copy, path->path.c_str(), size);
  holder->Put("PathName", cab::StringPtr(copy));
  // Ownership moves to a raw pointer because ASCabPutCab takes one. That call attaches it only in
  // its last steps, so after an exception it is still ours to delete.
  ASCab raw = holder.release();
  try {
    ASCabPutCab(cab, key, raw);
  } catch (...) {
    delete raw;
    throw;
  }
}

// A new path (the caller releases it) of the path under the key; null when there is none.
ASPathName ASCabGetPathNameCopy(ASConstCab cab, const char* key, ASFileSys* fileSys) {
  // Set before the lookup, so the caller gets a defined value even when there is no path. Null
  // stands for the default file system, the only one ASCabPutPathName accepts.
  if (fileSys != nullptr) *fileSys = nullptr;
  const Value* value = Lookup(cab, key, "ASCabGetPathNameCopy");
  if (value == nullptr) return nullptr;
  // Raises if the key holds something other than a cabinet. A cabinet without a "PathName" entry
  // yields null instead.
  const ASCab holder = Expect<cab::CabPtr>(value, "ASCabGetPathNameCopy", key).get();
  const char* text = ASCabGetString(holder, "PathName");
  return text == nullptr ? nullptr : NewPathName(text);
}

void ASCabPutNull(ASCab cab, const char* key) {
  CheckArgs(cab, key, "ASCabPutNull");
  // The key stays known and counted, but typed getters behave as if it were missing. Use
  // ASCabRemove to drop the entry itself.
  cab->Put(key, cab::Null{});
}

void ASCabMunge(ASCab cab, ASConstCab keyCab, ASInt32 action) {
  CheckCab(cab, "ASCabMunge");
  CheckCab(keyCab, "ASCabMunge");
  if (action != kASMungeCopy && action != kASMungeCopyMissing)
    Raise(kASErrUnsupported, "ASCabMunge: action " + std::to_string(action) + " is not supported");
  // Work from a copy: the key cabinet may be the cabinet itself or lie inside it, and
  // replacing entries would then destroy what is being read.
  cab::CabPtr source = DupCab(*keyCab);
  if (action == kASMungeCopy) {
    // Overwrites without merging: a nested cabinet under the same key is replaced whole. With
    // {a:1, b:2} and the key cabinet {b:5, c:6}, copying gives {a:1, b:5, c:6}, while copying only
    // the missing gives {a:1, b:2, c:6}.
    for (ASCabRec::Entry& entry : source->entries) cab->Put(entry.key, std::move(entry.value));
  } else {
    MergeMissing(*cab, *source);
  }
}

void ASCabEnum(ASConstCab cab,
               ASBool (*proc)(const char* key, ASCabValueType type, void* clientData),
               void* clientData) {
  CheckCab(cab, "ASCabEnum");
  if (proc == nullptr) Raise(kASErrBadParameter, "ASCabEnum: no procedure");
  // The keys as they are now: a procedure that changes the cabinet sees no entry twice
  // and no entry that it has removed.
  std::vector<std::string> keys;
  keys.reserve(cab->entries.size());
  for (const ASCabRec::Entry& entry : cab->entries) keys.push_back(entry.key);
  for (const std::string& key : keys) {
    // Looked up afresh for each key, because the procedure may have removed the entry or changed
    // its kind. Keys added during the walk are not visited.
    const ASCabRec::Entry* entry = cab->Find(key);
    if (entry == nullptr) continue;
    // A zero result stops the walk. The key passed points into the local list, so it stays valid
    // during the call even if the procedure removes that entry.
    if (!proc(key.c_str(), cab::KindOf(entry->value), clientData)) return;
  }
}

}  // namespace qs::host::impl
