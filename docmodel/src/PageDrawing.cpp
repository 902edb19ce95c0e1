// Page drawing operations: white margin covers, a cross over the crop box, printer's crop
// marks, another page's content laid over this one, a JPEG image from a file, and lines of
// Unicode text behind the content.
#include <cstdint>
#include <string>
#include <vector>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentTransforms.h>
#include <docmodel/PathObjects.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

constexpr ASErrorCode kNoPathError = 0x400A0011;
constexpr ASInt32 kTextLinePoints = 14;  // the size of the text lines and their step

ASFixed Points(ASInt32 points) {
  return static_cast<ASFixed>(static_cast<std::uint32_t>(points) << 16);
}

// Every byte of a stream.
std::string ReadStream(ASStm stream) {
  std::string data;
  char buffer[4096];
  for (;;) {
    const ASInt32 n = ASStmRead(buffer, 1, sizeof buffer, stream);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

// The device colour space of a JPEG's component count; null for a count no device space has.
const char* DeviceSpaceFor(int components) {
  switch (components) {
    case 1:
      return "DeviceGray";
    case 3:
      return "DeviceRGB";
    case 4:
      return "DeviceCMYK";
    default:
      return nullptr;
  }
}

}  // namespace

bool ReadJpegImageInfo(const std::string& data, JpegImageInfo& info) {
  info = JpegImageInfo{};
  const auto byte = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(data[at]));
  };
  if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= data.size()) {
    if (byte(at) != 0xFF) return false;
    const unsigned marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;  // markers without a segment
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame
    const size_t length = (byte(at + 2) << 8) | byte(at + 3);
    if (length < 2 || at + 2 + length > data.size()) return false;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8) return false;
      info.bitsPerComponent = static_cast<int>(byte(at + 4));
      info.height = static_cast<int>((byte(at + 5) << 8) | byte(at + 6));
      info.width = static_cast<int>((byte(at + 7) << 8) | byte(at + 8));
      info.components = static_cast<int>(byte(at + 9));
      return info.width > 0 && info.height > 0 && DeviceSpaceFor(info.components) != nullptr;
    }
    at += 2 + length;
  }
  return false;
}

bool CAcrobatPage::CoverMargins(const ASFixedRect& margins) {
  if (HostPage == nullptr) return false;
  CColorValue stroke, fill;
  stroke.SetFromCOLORREF(0xFFFFFF);
  fill.SetFromCOLORREF(0xFFFFFF);
  ASFixedRect crop{};
  GetCropBox(crop);
  const ASFixed width = crop.right - crop.left, height = crop.top - crop.bottom;
  AcquireContent();
  const auto add = [&](ASFixed x, ASFixed y, ASFixed w, ASFixed h) {
    PDEOwner rect(CreateRectPathElement(x, y, w, h, 1, false, true, stroke, fill));
    PDEContentAddElem(Content, kPDEAfterLast, rect.get());
  };
  if (margins.left > 0) add(crop.left, crop.bottom, margins.left, height);
  if (margins.right > 0) add(crop.right - margins.right, crop.bottom, margins.right, height);
  if (margins.top > 0) add(crop.left, crop.top - margins.top, width, margins.top);
  if (margins.bottom > 0) add(crop.left, crop.bottom, width, margins.bottom);
  CommitContent();
  return true;
}

bool CAcrobatPage::DrawCropBoxCross() {
  if (HostPage == nullptr) return false;
  AcquireContent();
  ASFixedRect crop{};
  if (!GetCropBox(crop)) return false;
  const CColorValue black;  // RGB black
  PDEOwner first(
      CreateLinePathElement(crop.left, crop.top, crop.right, crop.bottom, 1, black, black));
  PDEContentAddElem(Content, kPDEAfterLast, first.get());
  PDEOwner second(
      CreateLinePathElement(crop.right, crop.top, crop.left, crop.bottom, 1, black, black));
  PDEContentAddElem(Content, kPDEAfterLast, second.get());
  first.reset();
  second.reset();
  CommitContent();
  return true;
}

bool CAcrobatPage::DrawCropMarks(const ASFixedRect& rect, ASFixed offset, ASFixed length,
                                 const std::array<ASUns8, 8>& marks) {
  const ASFixed l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const ASFixed a = offset, n = length;
  const ASFixed lines[8][4] = {
      {l - a, b, l - a - n, b}, {l, b - a, l, b - a - n}, {l - a, t, l - a - n, t},
      {l, t + a, l, t + a + n}, {r + a, t, r + a + n, t}, {r, t + a, r, t + a + n},
      {r + a, b, r + a + n, b}, {r, b - a, r, b - a - n},
  };
  CPathContainer container;
  container.TagName = "CropMarks";
  container.TagNumber = 0;
  for (int i = 0; i < 8; ++i) {
    if (marks[static_cast<size_t>(i)] == 0) continue;
    container.Add(std::make_unique<CPathLine>(lines[i][0], lines[i][1], lines[i][2], lines[i][3]));
  }
  DrawPath(container);
  container.RemoveAll();
  return true;
}

bool CAcrobatPage::OverlayPageContent(CAcrobatPage& source, ASFixed dx, ASFixed dy) {
  if (HostPage == nullptr || !source.AcquireContent()) return false;
  const CosDoc doc = GetCosDoc();
  CosObj stream{}, resources{};
  PDEContentToCosObj(source.Content, kPDEContentToForm, doc, &stream, &resources);
  const CosObj streamCopy = CosObjCopy(stream, doc, true);
  const CosObj resourcesCopy = CosObjCopy(resources, doc, true);
  const ASFixedMatrix identity = {fixedOne, 0, 0, fixedOne, 0, 0};
  PDEOwner form(PDEFormCreateFromCosObj(&streamCopy, &resourcesCopy, &identity));
  PDEOwner added(PDEFormGetContent(form.get()));
  TranslateContentElements(added.get(), dx, dy);
  AcquireContent();
  for (ASInt32 i = 0; i < PDEContentGetNumElems(added.get()); ++i)
    PDEContentAddElem(Content, kPDEAfterLast, PDEContentGetElem(added.get(), i));
  added.reset();
  form.reset();
  source.ReleaseContent();
  ReleaseContent();
  CommitContent();
  return true;
}

bool CAcrobatPage::InsertJpegImage(const CString& path) {
  if (HostPage == nullptr) return false;
  ASFileSys fileSys = nullptr;
  PathNameOwner name;
  FileOwner file;
  StreamOwner stream;
  PDEOwner space, image;
  bool ok = true;
  std::string data;
  try {
    fileSys = ASGetDefaultFileSys();
    name = PathNameOwner(
        ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), path.c_str(), nullptr),
        fileSys);
    if (!name) ASRaise(kNoPathError);
    ASFile opened = nullptr;
    const ASErrorCode error = ASFileSysOpenFile(fileSys, name.get(), kASFileModeRead, &opened);
    if (error != 0) ASRaise(error);
    file.reset(opened);
    name.reset();
    stream.reset(ASFileStmRdOpen(file.get(), 0));
    data = ReadStream(stream.get());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    ok = false;
  }
  // The image is declared as the file holds it: its size and its components' device space.
  JpegImageInfo info;
  if (ok && !ReadJpegImageInfo(data, info)) ok = false;
  if (ok) {
    try {
      PDEImageAttrs attrs{};
      attrs.flags = 1;
      attrs.width = info.width;
      attrs.height = info.height;
      attrs.bitsPerComponent = 8;
      const ASFixedMatrix matrix = {Points(100), 0, 0, Points(100), Points(270), Points(72)};
      space.reset(PDEColorSpaceCreateFromName(ASAtomFromString(DeviceSpaceFor(info.components))));
      PDEFilterArray filters{};
      filters.numFilters = 1;
      filters.spec[0].name = ASAtomFromString("DCTDecode");
      image.reset(PDEImageCreate(&attrs, sizeof attrs, &matrix, 0, space.get(), nullptr, &filters,
                                 nullptr, reinterpret_cast<const ASUns8*>(data.data()),
                                 static_cast<ASUns32>(data.size())));
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      ok = false;
    }
  }
  if (ok) {
    try {
      AcquireContent();
      PDEContentAddElem(Content, kPDEAfterLast, image.get());
      PDPageSetPDEContent(HostPage, gExtensionID);
      ContentChanged = false;
      ReleaseContent();
      PDPageNotifyContentsDidChange(HostPage);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      ok = false;
    }
  }
  space.reset();
  image.reset();
  try {
    stream.reset();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  file.reset();
  return ok;
}

bool CAcrobatPage::AddUnicodeTextLines(ASFixed x, ASFixed y, const CStringArrayW& lines) {
  if (!AcquireContent()) return false;
  PDEOwner encoding(PDSysEncodingCreateFromCMapName(ASAtomFromString("Identity-H")));
  PDEFontAttrs attrs{};
  attrs.name = ASAtomFromString("Arial");
  attrs.type = ASAtomFromString("TrueType");
  const PDSysFont sysFont = PDFindSysFont(&attrs, sizeof attrs, 0);
  if (sysFont == nullptr) return false;
  PDEOwner font(PDEFontCreateFromSysFontAndEncoding(sysFont, encoding.get(), attrs.name, 0x4C));
  if (!font) return false;
  PDEOwner text(PDETextCreate());

  PDETextState state{};
  state.wasSetFlags = kPDEFontSizeWasSet;
  state.fontSize = fixedOne;
  state.hScale = Points(100);

  // The host's default graphic state (black fill); one line below the other, each run after the
  // last one added (an empty line takes its place but adds no run).
  for (size_t i = 0; i < lines.size(); ++i) {
    const CStringW& line = lines[i];
    if (line.empty()) continue;
    const ASFixed lineY = static_cast<ASFixed>(
        static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(i) * Points(kTextLinePoints));
    const ASFixedMatrix matrix = {Points(kTextLinePoints), 0, 0, Points(kTextLinePoints), x, lineY};
    const ASInt32 runs = PDETextGetNumRuns(text.get());
    PDETextAdd(text.get(), kPDETextRun, runs > 0 ? runs - 1 : 0,
               reinterpret_cast<const ASUns8*>(line.data()),
               static_cast<ASInt32>(line.size() * sizeof(char16_t)), font.get(), nullptr, 0, &state,
               sizeof state, &matrix, nullptr);
  }
  PDEContentAddElem(Content, kPDEBeforeFirst, text.get());
  PDPageSetPDEContent(HostPage, 0);
  PDEFontEmbedNow(font.get(), GetCosDoc());
  text.reset();
  ReleaseContent();
  return true;
}
