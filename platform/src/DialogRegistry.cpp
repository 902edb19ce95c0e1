/*
 * Keeps the functions that make dialogs in one map for the process, by name. Names are stored in
 * ASCII capitals, so case does not matter when registering, removing or finding.
 */
#include <platform/DialogRegistry.h>

#include <map>

namespace {

std::map<std::string, qs::platform::DialogMaker>& Makers() {
  // Kept past the end of static destruction: a plug-in unloads from the host's own static
  // destructor and unregisters then.
  static auto* makers = new std::map<std::string, qs::platform::DialogMaker>;
  return *makers;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void qs::platform::RegisterDialogMaker(const std::string& name, DialogMaker maker) {
  // Registering a name again replaces its earlier maker.
  Makers()[Upper(name)] = std::move(maker);
}

void qs::platform::UnregisterDialogMaker(const std::string& name) { Makers().erase(Upper(name)); }

qs::platform::DialogMaker qs::platform::FindDialogMaker(const std::string& name) {
  const std::string upper = Upper(name);
  // "about" is looked up as "ABOUT", then as "IDD_ABOUT"; the exact name wins. An unknown name
  // gives an empty function, which the caller must test before calling.
  for (const std::string& key : {upper, "IDD_" + upper}) {
    const auto found = Makers().find(key);
    if (found != Makers().end()) return found->second;
  }
  return {};
}

std::vector<std::string> qs::platform::RegisteredDialogNames() {
  std::vector<std::string> names;
  for (const auto& entry : Makers()) names.push_back(entry.first);
  return names;
}
