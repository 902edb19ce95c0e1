#pragma once
// The host's file systems and the records of their calls.
//
// Paths are native Linux paths in UTF-8. One file system serves every path type, so
// ASGetDefaultFileSys, ASGetDefaultUnicodeFileSys and ASFileSysGetFileSysByPathName all
// give the same one. ASFileSysCreatePathName knows these path types (atoms):
//   "Cstring"     a zero-terminated narrow path (UTF-8);
//   "ASTextPath"  a host text (ASText) holding the path;
//   "DIPath"      a zero-terminated device-independent path of a PDF file specification
//                 ("/home/a/b.pdf", "b.pdf", "../c/b.pdf"); a relative one is taken
//                 relative to the folder of the path name given as the fourth argument
//                 (null: it stays relative). "." and ".." names are resolved.
// The fourth argument of ASFileSysCreatePathName is not read for the other types.

#include <host/HostTypes.h>

// What a path names (ASFileSysItemPropsRec::type).
using ASFileSysItemType = ASInt32;
enum : ASFileSysItemType {
  kASFileSysFile = 0,
  kASFileSysFolder = 1,
  kASFileSysOther = 2,  // a device, a pipe or a socket
};

// The properties of the item a path names (ASFileSysGetItemProps). The caller sets `size`
// to sizeof(ASFileSysItemPropsRec) before the call; the host fills the rest. Dates are in
// local time. Links are followed: a link is described by what it points to.
struct ASFileSysItemPropsRec {
  ASSize_t size;
  ASBool isThere;            // something exists at the path
  ASFileSysItemType type;    // kASFileSysFile, kASFileSysFolder or kASFileSysOther
  ASBool isHidden;           // the last name of the path begins with "."
  ASBool isReadOnly;         // the item has no write permission for anyone
  ASBool creationDateKnown;  // the file system records when the item was created
  ASTimeRec creationDate;
  ASBool modDateKnown;
  ASTimeRec modDate;
  ASUns64 fileSize;  // bytes of a file; 0 for anything else
};
using ASFileSysItemProps = ASFileSysItemPropsRec*;
