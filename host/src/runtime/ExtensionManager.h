#pragma once
// The host's extension manager: the function tables it offers by name and version, the
// extensions (loaded plug-ins) and the callbacks they register.

#include <map>
#include <string>
#include <vector>

#include <host/HostTables.h>

namespace qs::host {
// One request for a table, as the host served it.
struct TableRequest {
  std::string table;
  ASVersion asked = 0;
  ASVersion served = 0;  // 0 when the host had no such table at that version
};
}  // namespace qs::host

// What the host keeps of one extension.
struct ExtensionRec {
  std::string fileName;
  std::vector<qs::host::TableRequest> requests;
  std::vector<ASCallback> callbacks;
};

namespace qs::host {

class ExtensionManager {
 public:
  static ExtensionManager& Instance();

  // Registers a table record under its header's name; the record's header version is the
  // version offered.
  void RegisterTable(HFTHeader* record);
  // Tests act as other hosts: offer a table at another version, or not at all.
  void SetOfferedVersion(const std::string& table, ASVersion version);
  void RemoveTable(const std::string& table);
  // Puts every table back at its default version.
  void ResetTables();

  HFT GetTable(const std::string& name, ASVersion version);
  const CoreHFT* Core() const;

  ExtensionRec* NewExtension(const std::string& fileName);
  void DestroyExtension(ExtensionRec* extension);
  // The extension whose requests are being recorded (the one in its handshake).
  void SetCurrentExtension(ExtensionRec* extension) { current_ = extension; }

 private:
  ExtensionManager();
  struct Table {
    HFTHeader* record = nullptr;
    ASVersion defaultVersion = 0;
    bool offered = true;
  };
  std::map<std::string, Table> tables_;
  ExtensionRec* current_ = nullptr;
};

// Registers the host's own tables with the extension manager (done once, at first use).
void RegisterHostTables(ExtensionManager& manager);

}  // namespace qs::host
