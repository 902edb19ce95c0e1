#pragma once
// The standard security handler's record of the security a document is saved with: the
// passwords, the permission bits and the encryption (key length and revision).

#include <host/HostTypes.h>

// A record the host makes (PDDocNewSecurityData, allocated with ASmalloc: the caller frees
// it with ASfree) and takes a copy of (PDDocSetNewSecurityData). Texts are zero-terminated
// UTF-8 of at most 255 bytes.
struct StdSecurityDataRec {
  ASSize_t size;       // sizeof(StdSecurityDataRec)
  ASBool newUserPW;    // the open password below is the one to write
  ASBool hasUserPW;    // the document asks for an open password
  char userPW[256];    // the open (user) password
  ASBool newOwnerPW;   // the permissions password below is the one to write
  ASBool hasOwnerPW;   // the document has a permissions password
  char ownerPW[256];   // the permissions (owner) password
  ASInt32 perms;       // the permission bits P
  ASInt32 reserved1;   // 0
  ASInt32 reserved2;   // 0
  ASInt32 keyLength;   // in bytes: 16 for revisions 3 and 4, 32 for 5 and 6
  ASInt32 revision;    // 3: RC4 128-bit; 4: AES 128-bit; 5, 6: AES 256-bit (written as 6)
  ASInt32 levelValue;  // two values a caller may pass with its level; the host keeps them
  ASInt32 levelDetail;
};
using StdSecurityData = StdSecurityDataRec*;
