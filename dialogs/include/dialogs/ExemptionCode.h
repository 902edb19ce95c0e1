#pragma once
// Exemption codes: the short texts printed on redaction boxes to say why content was
// removed, kept as a tree. The per-user exemption-code file holds a list of groups, each
// group holds codes, and a code may hold sub-codes; a group and a code are the same record.
//
// Stored form of a node (a host cabinet): "Code" and "Desc" as host texts, "Show" as a
// boolean, "NumChildren" as an integer and each child in the sub-cabinet "Node<i>". The file
// is a cabinet with "NumGroups" and each group in the sub-cabinet "Group<i>".

#include <vector>

#include <host/HostCalls.h>
#include <platform/Strings.h>

class CExemptionCode {
 public:
  // "No code", "No description", shown, no children.
  CExemptionCode();
  // A node of the group editor's tree: the show flag lives in the item's check box there.
  CExemptionCode(const CString& code, const CString& desc);

  // Empties the code, the description and the children; the show flag stays.
  void Clear();

  // Writes the node and its children, each child into a new sub-cabinet under "Node<i>".
  void SaveToCab(ASCab cab) const;
  // Reads the node (after Clear): "Code" "Default", "Desc" "Description", "Show" on and no
  // children when missing; a child key that holds no cabinet is skipped. False for no
  // cabinet. A host error (a key of an unexpected kind) reaches the caller.
  bool LoadFromCab(ASConstCab cab);
  // The node in a new cabinet stored in the parent under the key; false without a parent.
  bool SaveToSubCab(ASCab parent, const char* key) const;
  // LoadFromCab of the parent's sub-cabinet under the key; false without a parent or when
  // the key holds no cabinet.
  bool LoadFromSubCab(ASConstCab parent, const char* key);

  CString Code;  // UTF-8
  CString Desc;
  bool Show = true;
  std::vector<CExemptionCode> Children;
};

// The keys of the stored forms.
CString ExemptionGroupKey(int index);  // "Group<i>"
CString ExemptionChildKey(int index);  // "Node<i>"

// The per-user exemption-code file, as the application laid it out at start (empty until
// then: the file is not read).
void SetExemptionCodesFile(const CString& path);
const CString& GetExemptionCodesFile();
