// Bates numbering through the host's header and footer command.
#include <doctoolkit/BatesCommand.h>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <docmodel/DocCommands.h>

namespace {

// Returned when the document has no host handle, before the command is started.
constexpr CAcrobatDoc::CommandStatus kFailed = kAVCommandInError;

// Indexes one of two parallel tables by Position, with InFooter choosing the table: Position 2
// with InFooter 1 gives "HeadFoot/FOOTER/Foot/RIGHT". A Position outside 0 to 2 gives null, which
// the caller must test before merging.
const char* NumberFieldPath(const CBatesSettings& settings) {
  static const char* const kHeader[] = {"HeadFoot/HEADER/Head/LEFT", "HeadFoot/HEADER/Head/CENTER",
                                        "HeadFoot/HEADER/Head/RIGHT"};
  static const char* const kFooter[] = {"HeadFoot/FOOTER/Foot/LEFT", "HeadFoot/FOOTER/Foot/CENTER",
                                        "HeadFoot/FOOTER/Foot/RIGHT"};
  if (settings.Position < 0 || settings.Position > 2) return nullptr;
  return settings.InFooter != 0 ? kFooter[settings.Position] : kHeader[settings.Position];
}

}  // namespace

// Together these values put six-digit numbers starting at 1 at the left of the header, in black
// 10-point Arial.
void CBatesSettings::SetDefaults() {
  Prefix.clear();
  Suffix.clear();
  StartNumber = 1;
  DigitCount = 6;
  FirstPage = 0;
  LastPage = 0;
  // Margins are in points, 72 to the inch, so 36.0 is half an inch.
  BottomMargin = TopMargin = LeftMargin = RightMargin = 36.0;
  Position = 0;
  InFooter = 0;
  Color.SetFromCOLORREF(0);
  FontSize = 10.0;
  FontName = "Arial";
  FontType = "TrueType";
  Underline = false;
  Replace = false;
}

// Hands the host command a callback that fills its parameters, then passes on the status the call
// returns. The settings are captured by reference, so they must stay alive until RunHostCommand is
// back.
CAcrobatDoc::CommandStatus RunBatesCommand(CAcrobatDoc& document, const CBatesSettings& settings) {
  if (document.HostDoc == nullptr) return kFailed;
  // Starts from the parameters the command already holds and merges three cabinets over them: the
  // number field, the HeadFoot defaults and the page range with its margins.
  const auto fill = [&](AVCommand cmd, ASCab params) {
    AVCommandGetParams(cmd, params);
    // With an invalid Position no number field is written, but the defaults and the range below
    // are still merged.
    if (const char* path = NumberFieldPath(settings)) {
      CabinetOwner field(ASCabNew());
      ASCabPutInt(field.get(), "0BatesNumDigits", settings.DigitCount);
      CabPutText("0BatesPrefix", field.get(), settings.Prefix);
      ASCabPutInt(field.get(), "0BatesStartNum", settings.StartNumber);
      CabPutText("0BatesSuffix", field.get(), settings.Suffix);
      ASCabPutInt(field.get(), "0Field", 1);
      ASCabPutAtom(field.get(), "0FontCharSet", ASAtomFromString("Roman"));
      ASCabPutAtom(field.get(), "0FontEncoding", ASAtomFromString("WinAnsiEncoding"));
      ASCabPutAtom(field.get(), "0FontName", ASAtomFromString(settings.FontName.c_str()));
      ASCabPutAtom(field.get(), "0FontType", ASAtomFromString(settings.FontType.c_str()));
      ASCabPutDouble(field.get(), "0FontSize", settings.FontSize);
      ASCabPutInt(field.get(), "0Style", 6);
      CabMergeAtPath(params, path, field.get(), true);
    }

    // Font, digit count, prefix and suffix repeat what the number field holds under other key
    // names, so a change to one of them belongs in both places.
    CabinetOwner defaults(ASCabNew());
    ASCabPutAtom(defaults.get(), "DefaultFontCharSet", ASAtomFromString("Roman"));
    ASCabPutAtom(defaults.get(), "DefaultFontEncoding", ASAtomFromString("WinAnsiEncoding"));
    ASCabPutAtom(defaults.get(), "DefaultFontName", ASAtomFromString(settings.FontName.c_str()));
    ASCabPutAtom(defaults.get(), "DefaultFontType", ASAtomFromString(settings.FontType.c_str()));
    ASCabPutDouble(defaults.get(), "DefaultFontSize", settings.FontSize);
    ASCabPutInt(defaults.get(), "NumDigits", settings.DigitCount);
    ASCabPutBool(defaults.get(), "Even", true);
    ASCabPutBool(defaults.get(), "Odd", true);
    ASCabPutInt(defaults.get(), "PageNumStart", 0);
    CabPutText("Prefix", defaults.get(), settings.Prefix);
    CabPutText("Suffix", defaults.get(), settings.Suffix);
    ASCabPutBool(defaults.get(), "Underline", settings.Underline);
    ASCabPutBool(defaults.get(), "Replace", settings.Replace);
    static const char* const kColorKeys[] = {"Color1", "Color2", "Color3", "Color4"};
    // Components are 16.16 fixed-point numbers and the cabinet takes doubles: 0x00008000 is stored
    // as 0.5. Four are written although DeviceRGB has three.
    for (int i = 0; i < 4; ++i)
      ASCabPutDouble(defaults.get(), kColorKeys[i],
                     static_cast<double>(ASFixedToFloat(settings.Color.component[i])));
    ASCabPutAtom(defaults.get(), "ColorSpace", ASAtomFromString("DeviceRGB"));
    CabMergeAtPath(params, "HeadFoot", defaults.get(), true);

    CabinetOwner range(ASCabNew());
    // Page numbers go in as the caller gave them, with no check against the page count.
    ASCabPutInt(range.get(), "START", settings.FirstPage);
    ASCabPutInt(range.get(), "END", settings.LastPage);
    ASCabPutDouble(range.get(), "BottomMargin", settings.BottomMargin);
    ASCabPutDouble(range.get(), "LeftMargin", settings.LeftMargin);
    ASCabPutDouble(range.get(), "RightMargin", settings.RightMargin);
    ASCabPutDouble(range.get(), "TopMargin", settings.TopMargin);
    CabMergeAtPath(params, "HeadFootCmd", range.get(), true);
  };
  CString path;
  document.GetFilePath(path);
  CString error;
  const CAcrobatDoc::CommandStatus status =
      RunHostCommand("BatesCmd", document.HostDoc, path, {}, fill, error);
  // A message is kept on the document whatever the status is, so the caller finds the reason
  // there.
  if (!error.empty()) document.AddMessage(error);
  return status;
}
