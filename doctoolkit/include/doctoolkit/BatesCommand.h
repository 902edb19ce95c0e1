#pragma once
// Bates numbers stamped into the header or footer of a document's pages by the host's
// header and footer command ("BatesCmd").

#include <host/HostTypes.h>
#include <platform/Strings.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/ColorValue.h>

class CBatesSettings {
 public:
  CBatesSettings() { SetDefaults(); }
  // No prefix or suffix, numbers from 1 with 6 digits, pages 0 to 0, margins of 36 points,
  // on the left of the header, black 10-point Arial (TrueType), no underline, no replacing.
  void SetDefaults();

  CStringW Prefix;
  CStringW Suffix;
  ASInt32 StartNumber;
  ASInt32 DigitCount;
  ASInt32 FirstPage;
  ASInt32 LastPage;
  double BottomMargin;
  double TopMargin;
  double LeftMargin;
  double RightMargin;
  // 0 left, 1 centre, 2 right; any other value places no number field.
  ASInt16 Position;
  // Non-zero: the number goes into the footer; zero: into the header.
  ASInt16 InFooter;
  CColorValue Color;
  double FontSize;
  CString FontName;
  CString FontType;
  bool Underline;
  bool Replace;
};

// Runs "BatesCmd" on the document with the settings: the number field merged at the place
// the position and footer choice give, the header and footer defaults at "HeadFoot", the
// page range and margins at "HeadFootCmd". The command's status (4 on failure).
CAcrobatDoc::CommandStatus RunBatesCommand(CAcrobatDoc& document, const CBatesSettings& settings);
