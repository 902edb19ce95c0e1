// Atoms: 16-bit ids of interned, case-sensitive strings. The table is full at 0xFFFF
// names (the id 0xFFFF is ASAtomNull); asking for one more raises, it never wraps.
#include <deque>
#include <string>
#include <unordered_map>

#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

struct AtomTable {
  std::deque<std::string> names;  // a deque keeps each name's storage in place
  std::unordered_map<std::string_view, ASAtom> ids;
};

AtomTable& Atoms() {
  static AtomTable table;
  return table;
}

}  // namespace

namespace impl {

ASAtom ASAtomFromString(const char* text) {
  if (text == nullptr) Raise(kASErrBadParameter, "ASAtomFromString: no text");
  AtomTable& atoms = Atoms();
  if (const auto found = atoms.ids.find(text); found != atoms.ids.end()) return found->second;
  if (atoms.names.size() >= ASAtomNull) Raise(kASErrAtomsExhausted);
  const auto id = static_cast<ASAtom>(atoms.names.size());
  atoms.names.emplace_back(text);
  atoms.ids.emplace(atoms.names.back(), id);
  return id;
}

ASBool ASAtomExistsForString(const char* text) {
  return text != nullptr && Atoms().ids.count(text) != 0;
}

const char* ASAtomGetString(ASAtom atom) {
  const AtomTable& atoms = Atoms();
  if (atom >= atoms.names.size()) Raise(kASErrBadParameter, "ASAtomGetString: no such atom");
  return atoms.names[atom].c_str();
}

}  // namespace impl
}  // namespace qs::host
