#pragma once
// Portfolios: a document whose catalog holds a "Collection" dictionary (a details view, the
// key of the item shown first, a schema of named fields and a sort order). Items are added
// with AttachCollectionItem / AttachItemFromPath (doctoolkit/Attachments.h), whose first key
// "Doc" is the item the new collection shows first.

#include <map>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitRecords.h>
#include <host/CosTypes.h>
#include <platform/Strings.h>

// One schema field as read back.
class CPortfolioSchemaField {
 public:
  CStringW DisplayName;  // "N"; empty when absent
  bool Visible = false;  // "V"
  ASInt32 Order = -1;    // "O"
};

// The schema: field key to field.
using CPortfolioSchema = std::map<CString, CPortfolioSchemaField>;

// Closes what the document object holds and makes it a new one-page portfolio whose schema
// holds a text field per name, in the order given (counted from 1), sorted by the first.
bool CreatePortfolio(CAcrobatDoc& doc, const std::vector<CStringW>& fieldNames);
// A new indirect text field dictionary of the schema.
CosObj NewSchemaFieldDict(CosDoc cosDoc, const CStringW& name, ASInt32 order);
// The schema of a document the object opened or created; false for a borrowed document, one
// without a collection or without a schema.
bool GetPortfolioSchema(const CAcrobatDoc& doc, CPortfolioSchema& schema);
// A Cos dictionary enumeration procedure (client data: the schema): one field.
ASBool AddSchemaFieldProc(CosObj key, CosObj value, void* clientData);
void SetSchemaField(CPortfolioSchema& schema, const CString& key,
                    const CPortfolioSchemaField& field);
bool LookupSchemaField(const CPortfolioSchema& schema, const CString& key,
                       CPortfolioSchemaField& field);
// Every property whose key the schema holds moves to the field's display name; false when
// the schema cannot be read (the properties stay as they are).
bool ApplySchemaFieldNames(const CAcrobatDoc& doc, std::vector<CEmbeddedFileInfo>& files);
