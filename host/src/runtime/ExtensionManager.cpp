/*
 * Serves function tables by name and minimum version, and keeps a record for each extension of
 * what it asked for and registered. Tables are held by pointer, so a version change is written
 * into the same record callers receive. A lookup made while an extension is current is also logged
 * in that extension's requests, whether or not it succeeds.
 */
#include <algorithm>

#include "runtime/ExtensionManager.h"
#include "runtime/HostImpl.h"

namespace qs::host {

ExtensionManager& ExtensionManager::Instance() {
  static ExtensionManager manager;
  return manager;
}

// Runs while Instance() is still initialising its static, so the registration must use the
// reference passed here and not call Instance().
ExtensionManager::ExtensionManager() { RegisterHostTables(*this); }

void ExtensionManager::RegisterTable(HFTHeader* record) {
  // The version is copied now because SetOfferedVersion overwrites the one in the record;
  // ResetTables restores from this copy.
  tables_[record->name] = Table{record, record->version, true};
}

void ExtensionManager::SetOfferedVersion(const std::string& table, ASVersion version) {
  const auto found = tables_.find(table);
  if (found == tables_.end()) Raise(kASErrNoSuchTable, table);
  found->second.record->version = version;
  found->second.offered = true;
}

void ExtensionManager::RemoveTable(const std::string& table) {
  const auto found = tables_.find(table);
  if (found == tables_.end()) Raise(kASErrNoSuchTable, table);
  found->second.offered = false;
}

void ExtensionManager::ResetTables() {
  for (auto& [name, table] : tables_) {
    table.record->version = table.defaultVersion;
    table.offered = true;
  }
}

HFT ExtensionManager::GetTable(const std::string& name, ASVersion version) {
  HFT result = nullptr;
  const auto found = tables_.find(name);
  // A newer table satisfies an older request: with version 3 offered, asking for 2 yields the
  // record and logs 3 as served, while asking for 4 yields null and logs 0.
  if (found != tables_.end() && found->second.offered && version <= found->second.record->version)
    result = found->second.record;
  if (current_ != nullptr)
    current_->requests.push_back({name, version, result != nullptr ? result->version : 0});
  return result;
}

const CoreHFT* ExtensionManager::Core() const {
  // Ignores the offered flag, so the host keeps its own access after RemoveTable("Core").
  return reinterpret_cast<const CoreHFT*>(tables_.at("Core").record);
}

ExtensionRec* ExtensionManager::NewExtension(const std::string& fileName) {
  auto* extension = new ExtensionRec;
  extension->fileName = fileName;
  return extension;
}

void ExtensionManager::DestroyExtension(ExtensionRec* extension) {
  // Otherwise the next GetTable would log into a deleted record.
  if (current_ == extension) current_ = nullptr;
  delete extension;
}

namespace impl {

ASCallback ASCallbackCreate(ExtensionID extension, ASProc proc) {
  if (proc == nullptr) Raise(kASErrBadParameter, "ASCallbackCreate: no procedure");
  // A callback is the procedure itself; the extension keeps a list of what it registered.
  if (extension != nullptr) extension->callbacks.push_back(proc);
  return proc;
}

void ASCallbackDestroy(ASCallback /*callback*/) {}

HFT ASExtensionMgrGetHFT(ASAtom name, ASVersion version) {
  // An unknown atom raises, whereas an unknown table name gives null.
  return ExtensionManager::Instance().GetTable(ASAtomGetString(name), version);
}

ASVersion HFTGetVersion(HFT table) { return table != nullptr ? table->version : 0; }

}  // namespace impl
}  // namespace qs::host
