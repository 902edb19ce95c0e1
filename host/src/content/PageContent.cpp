// The per-document state of the page content model and the page content cache.
#include "content/PageContent.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <sys/stat.h>

#include <qpdf/Pl_Count.hh>
#include <qpdf/Pl_Discard.hh>

#include <host/HostTestHooks.h>

#include "content/TreeBuilderConsumer.h"
#include "cos/BoundedSink.h"
#include "runtime/HostImpl.h"

namespace qs::host::content {

std::shared_ptr<DocContent> DocContent::Of(CosDocRec& cos) {
  if (!cos.content) cos.content = std::make_shared<DocContent>(cos);
  return std::static_pointer_cast<DocContent>(cos.content);
}

DocContent::~DocContent() {
  for (auto& [key, object] : borrowed_) delete object;
}

namespace {

// `value` as a value of `to` that shares no direct object with it: direct containers are
// built anew around their entries; indirect objects stay references when they are `to`'s
// own and come by the foreign copy when they are another document's (a font's /ToUnicode
// or descendant font, when the font is written directly in a page's resources).
QPDFObjectHandle CopyInto(QPDF& to, QPDFObjectHandle value) {
  if (value.isIndirect()) return value.getOwningQPDF() == &to ? value : cos::CopyForeign(to, value);
  if (value.isArray()) {
    QPDFObjectHandle out = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : value.aitems()) out.appendItem(CopyInto(to, item));
    return out;
  }
  if (value.isDictionary()) {
    QPDFObjectHandle out = QPDFObjectHandle::newDictionary();
    for (auto& [key, item] : value.ditems()) out.replaceKey(key, CopyInto(to, item));
    return out;
  }
  return value.shallowCopy();
}

}  // namespace

QPDFObjectHandle DocContent::IndirectFont(const std::shared_ptr<const Font>& font,
                                          QPDFObjectHandle dict) {
  auto& entry = newFonts_[font.get()];
  // A fresh object, sharing nothing direct with the dictionary in memory: objects that one
  // QPDF holds must not be reachable from another's.
  if (!entry.second.isInitialized())
    entry = {font, cos_->qpdf->makeIndirectObject(CopyInto(*cos_->qpdf, dict))};
  return entry.second;
}

void DocContent::Warn(const std::string& what) {
  if (warnings_.size() < kMaxWarnings) warnings_.push_back(what);
}

Ref<PDEContentRec> DocContent::Parse(const std::string& data, QPDFObjectHandle resources,
                                     std::vector<QPDFObjGen> forms) {
  auto content = MakeRef<PDEContentRec>();
  content->resources = resources;
  content->forms = std::move(forms);
  TreeBuilderConsumer builder(*content, std::static_pointer_cast<DocContent>(cos_->content));
  ContentInterpreter interpreter(builder, fonts_);
  interpreter.Run(data, resources);
  for (const std::string& w : builder.Warnings()) Warn(w);
  return content;
}

PDEContentRec* InnerContent(PDEElementRec& element) {
  if (element.type != kPDEForm) return HeldContent(element);
  auto& form = static_cast<PDEFormRec&>(element);
  if (form.content == nullptr) {
    QPDFObjectHandle stream = form.xobject.object;
    if (!stream.isStream()) Raise(kPDErrDamaged, "form " + form.xobject.name + " has no stream");
    QPDFObjectHandle resources = stream.getDict().getKey("/Resources");
    if (!resources.isDictionary()) resources = QPDFObjectHandle::newDictionary();
    auto doc = form.doc.lock();
    if (!doc) Raise(kASErrBadParameter, "the document of form " + form.xobject.name + " is closed");
    // A form drawn inside itself, or nested deeper than the limit, is read as empty: every
    // walk into forms then ends, however hostile the file.
    std::vector<QPDFObjGen> forms = form.within;
    const QPDFObjGen og = stream.getObjGen();
    const bool cycle = std::find(forms.begin(), forms.end(), og) != forms.end();
    if (cycle || forms.size() >= static_cast<size_t>(kPDEMaxFormDepth)) {
      doc->Warn("form " + form.xobject.name + " " + og.unparse(' ') +
                (cycle ? " is drawn inside itself"
                       : " nests deeper than " + std::to_string(kPDEMaxFormDepth)) +
                "; its content is read as empty");
      form.content = MakeRef<PDEContentRec>();
      form.content->resources = resources;
      form.content->cut = true;
      form.content->tooDeep = !cycle;
    } else {
      const std::string data = StreamBytes(stream, "form " + form.xobject.name);
      forms.push_back(og);
      form.content = doc->Parse(data, resources, std::move(forms));
    }
    form.content->formDict = stream.getDict();
  }
  return form.content;
}

namespace {

// The size of the file the object's document was read from; 0 when it was made in memory.
unsigned long long SourceFileSize(QPDFObjectHandle object) {
  QPDF* qpdf = object.getOwningQPDF();
  struct stat info {};
  if (qpdf == nullptr || stat(qpdf->getFilename().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return 0;
  return static_cast<unsigned long long>(info.st_size);
}

// Why the stream's data cannot be trusted to be what every reader draws, or empty. A
// stream that declares more bytes than its whole file holds, while qpdf found less (it
// recovered the data up to its "endstream"), is read differently by other readers: poppler
// reads on to the end of the file and draws whatever stands after the stream. What such a
// page shows is not known, so it is never edited, searched or redacted as if it were.
// A stream whose data was replaced in memory holds as many bytes as it declares.
// `fileSize` is SourceFileSize's.
std::string OverlongStream(QPDFObjectHandle stream, unsigned long long fileSize) {
  QPDFObjectHandle length = stream.getDict().getKey("/Length");
  if (!length.isInteger() || length.getIntValue() <= 0) return {};
  const auto declared = static_cast<unsigned long long>(length.getIntValue());
  if (fileSize == 0 || declared <= fileSize) return {};
  Pl_Discard discard;
  Pl_Count count("stream length", &discard);
  stream.pipeStreamData(&count, 0, qpdf_dl_none);
  const auto held = static_cast<unsigned long long>(count.getCount());
  if (held == declared) return {};
  return "object " + stream.getObjGen().unparse(' ') + " declares a /Length of " +
         std::to_string(declared) + " bytes, more than the whole file holds (" +
         std::to_string(fileSize) + " bytes)";
}

}  // namespace

std::string StreamBytes(QPDFObjectHandle stream, const std::string& what) {
  std::string overlong;
  try {
    FaultPoint(HostFault::StreamRead);
    overlong = OverlongStream(stream, SourceFileSize(stream));
  } catch (const std::exception& e) {
    RethrowIfFatal();
    Raise(kPDErrDamaged, what + ": " + e.what());
  }
  if (!overlong.empty()) Raise(kPDErrDamaged, what + ": " + overlong);
  try {
    return cos::DecodeBounded(stream, cos::kContentStreamLimit);
  } catch (const cos::StreamTooLarge& e) {
    Raise(kPDErrDamaged, what + ": " + ContentTooLarge());
  } catch (const std::exception& e) {
    RethrowIfFatal();
    Raise(kPDErrDamaged, what + ": " + e.what());
  }
}

std::string ContentTooLarge() {
  return "content larger than " + cos::LimitText(cos::kContentStreamLimit);
}

std::string PageName(QPDFObjectHandle page) {
  QPDF* qpdf = page.getOwningQPDF();
  if (qpdf != nullptr && page.isIndirect()) {
    try {
      const int index = qpdf->findPage(page);
      return "page " + std::to_string(index + 1);
    } catch (const std::exception&) {
      RethrowIfFatal();  // not in the page tree: named by its object
    }
  }
  return "page " + page.getObjGen().unparse(' ');
}

namespace {

// Makes room for `more` bytes after `data`'s end, growing by at least half of its capacity
// so that many small streams do not copy the page's data again each.
void Reserve(std::string& data, size_t more) {
  const size_t need = data.size() + more;
  if (need > data.capacity()) data.reserve(std::max(need, data.capacity() + data.capacity() / 2));
}

// The room to make for a stream's decoded data: /DL, or /Length of a stream without
// filters, else for large data a generous guess from /Length (content compresses some three
// to six times). /Length is taken for no more than `fileSize` (the stream's file, when it
// has one) holds, and a /DL larger than any filter could make of that is not trusted.
size_t ExpectedLength(QPDFObjectHandle stream, unsigned long long fileSize) {
  // Never more than this for a length that is not the data's own.
  constexpr unsigned long long kMaxRoom = 64ull << 20;
  QPDFObjectHandle dict = stream.getDict();
  QPDFObjectHandle length = dict.getKey("/Length");
  if (!length.isInteger() || length.getIntValue() < 0) return 0;
  const auto encoded = std::min(static_cast<unsigned long long>(length.getIntValue()),
                                fileSize != 0 ? fileSize : kMaxRoom);
  QPDFObjectHandle filter = dict.getKey("/Filter");
  if (filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0))
    return static_cast<size_t>(encoded);
  QPDFObjectHandle decoded = dict.getKey("/DL");
  if (decoded.isInteger() && decoded.getIntValue() >= 0 &&
      static_cast<unsigned long long>(decoded.getIntValue()) <= encoded * 1100 + 65536)
    return static_cast<size_t>(
        std::min(static_cast<unsigned long long>(decoded.getIntValue()), kMaxRoom));
  // Only for large data: its room comes straight from the system, where pages never
  // written stay free; small data grows by doubling at little cost.
  const unsigned long long guess = encoded * 8;
  return guess >= (128u << 10) ? static_cast<size_t>(std::min(guess, kMaxRoom)) : 0;
}

}  // namespace

// The start of the problem of a stream that cannot be read: DocContent::PageContent raises
// on one.
constexpr const char* kUnreadableContentStream = "a content stream cannot be read";

std::string PageContentData(QPDFObjectHandle page, std::vector<std::string>& problems) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isStream()) {
    streams.push_back(contents);
  } else if (contents.isArray()) {
    for (QPDFObjectHandle item : contents.aitems()) streams.push_back(item);
  }
  const unsigned long long fileSize = streams.empty() ? 0 : SourceFileSize(page);
  std::string data;
  for (QPDFObjectHandle stream : streams) {
    if (!stream.isStream()) {
      problems.push_back("a /Contents entry is not a stream");
      continue;
    }
    // Decoded straight into the page's data, as getStreamData would decode it (damaged
    // data gives what could be decoded, with a warning); a stream that fails adds nothing.
    // Room is made beforehand, so that the data is rarely copied while it grows.
    const size_t before = data.size();
    try {
      FaultPoint(HostFault::StreamRead);
      const std::string overlong = OverlongStream(stream, fileSize);
      if (!overlong.empty()) throw std::runtime_error(overlong);
      Reserve(data, ExpectedLength(stream, fileSize) + 1);
      cos::AppendDecodedBounded(stream, data, cos::kContentStreamLimit);
    } catch (const cos::StreamTooLarge&) {
      // Nothing of the page is read: what stands past the limit is not known.
      data.clear();
      data.shrink_to_fit();
      problems.push_back(ContentTooLarge());
      return data;
    } catch (const std::exception& e) {
      data.resize(before);
      RethrowIfFatal();
      problems.push_back(std::string(kUnreadableContentStream) + ": " + e.what());
    }
    data += '\n';
  }
  return data;
}

QPDFObjectHandle NamedPageResources(QPDFObjectHandle page) {
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle node = page; node.isDictionary(); node = node.getKey("/Parent")) {
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
    QPDFObjectHandle resources = node.getKey("/Resources");
    if (resources.isDictionary()) return resources;
  }
  return QPDFObjectHandle::newNull();
}

QPDFObjectHandle PageResources(QPDFObjectHandle page) {
  QPDFObjectHandle resources = NamedPageResources(page);
  return resources.isNull() ? QPDFObjectHandle::newDictionary() : resources;
}

namespace {

// Whether a /Contents or /Resources entry is still the one the content was read from: the
// same object, or an array naming the same streams.
bool Same(QPDFObjectHandle then, QPDFObjectHandle now, const std::string& thenText) {
  if (then.isNull() || now.isNull()) return then.isNull() && now.isNull();
  if (!then.isSameObjectAs(now)) return false;
  return !now.isArray() || now.unparse() == thenText;
}

}  // namespace

std::uint64_t& PageContentReads() {
  static std::uint64_t reads = 0;
  return reads;
}

PDEContentRec* DocContent::PageContent(QPDFObjectHandle page) {
  const QPDFObjGen og = page.getObjGen();
  PageEntry& entry = pages_[og];
  QPDFObjectHandle contents = page.getKey("/Contents");
  // A page that names no resources is compared as naming none: the empty dictionary its
  // content is read with is new at each asking, and would read the content again, in
  // place of the one a caller holds and edits.
  QPDFObjectHandle named = NamedPageResources(page);
  if (entry.content != nullptr && Same(entry.contents, contents, entry.contentsText) &&
      Same(entry.resources, named, ""))
    return entry.content;
  QPDFObjectHandle resources = named.isNull() ? QPDFObjectHandle::newDictionary() : named;
  std::vector<std::string> problems;
  const std::string data = PageContentData(page, problems);
  for (const std::string& p : problems)
    if (p == ContentTooLarge()) Raise(kPDErrDamaged, PageName(page) + ": " + p);
  for (const std::string& p : problems) Warn("page " + og.unparse(' ') + ": " + p);
  // Content that could not be read is never given as a page that draws less: whoever
  // edits, searches or redacts the page would take the missing part for nothing.
  for (const std::string& p : problems)
    if (p.rfind(kUnreadableContentStream, 0) == 0)
      Raise(kPDErrDamaged, "page " + og.unparse(' ') + ": " + p);
  entry.content = Parse(data, resources);
  ++PageContentReads();
  entry.contents = contents;
  entry.contentsText = contents.unparse();
  entry.resources = named;
  return entry.content;
}

PDEContentRec* DocContent::Cached(QPDFObjectHandle page) {
  const auto found = pages_.find(page.getObjGen());
  if (found == pages_.end()) return nullptr;
  return found->second.content;
}

void DocContent::PageWritten(QPDFObjectHandle page) {
  const auto found = pages_.find(page.getObjGen());
  if (found == pages_.end()) return;
  found->second.contents = page.getKey("/Contents");
  found->second.contentsText = found->second.contents.unparse();
  found->second.resources = NamedPageResources(page);
  found->second.written = true;
  found->second.writtenAt = EditCount().load(std::memory_order_relaxed);
}

namespace {

// Whether a caller holds the content or an element of it (a reference besides the tree's).
bool HeldOutside(const PDEContentRec& content, int depth = 0) {
  if (content.refs > 1) return true;
  for (const PDEElementRec* e : content.elems) {
    if (e->refs > 1) return true;
    const PDEContentRec* inner = HeldContent(*e);
    if (e->type == kPDEForm) inner = static_cast<const PDEFormRec*>(e)->content;
    // Deeper than any content is read: held, and so kept.
    if (inner != nullptr && (depth > 2 * kPDEMaxFormDepth || HeldOutside(*inner, depth + 1)))
      return true;
  }
  return false;
}

}  // namespace

void DocContent::Released(QPDFObjectHandle page) {
  const auto found = pages_.find(page.getObjGen());
  if (found == pages_.end() || found->second.content == nullptr) return;
  const PageEntry& entry = found->second;
  if (HeldOutside(*entry.content)) return;
  const bool writtenSinceEdits =
      entry.written && entry.writtenAt == EditCount().load(std::memory_order_relaxed);
  if (!writtenSinceEdits && ContentEdited(*entry.content)) return;
  pages_.erase(found);
}

void DocContent::Forget(QPDFObjectHandle page) {
  const auto found = pages_.find(page.getObjGen());
  if (found == pages_.end()) return;
  pages_.erase(found);
}

}  // namespace qs::host::content
