#include "ViewerWindow.h"

namespace qs::view::detail {

// ---- The page box --------------------------------------------------------------------

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

std::string Viewer::PageLabel(PDDoc doc, ASInt32 page) const {
  ASText text = impl::ASTextNew();
  std::u16string wide;
  try {
    impl::PDDocGetLabelForPageNum(doc, page, text);
    for (const ASUTF16Val* unit = impl::ASTextGetUnicode(text); *unit != 0; ++unit) wide += *unit;
  } catch (...) {
    impl::ASTextDestroy(text);
    throw;
  }
  impl::ASTextDestroy(text);
  // A range labelled with neither a style nor a prefix leaves its pages their numbers.
  return wide.empty() ? std::to_string(page + 1) : std::string(qs::platform::Utf16ToUtf8(wide));
}

// A range's labels are its pages' numbers throughout when its first one is (digits with no
// prefix, counting from that page's number); any other style is never a number.
bool Viewer::HasPageLabels(PDDoc doc, ASInt32 count) const {
  for (ASInt32 page = 0; page < count;) {
    ASInt32 first = -1;
    ASInt32 last = -1;
    const PDPageLabel label = impl::PDDocGetPageLabel(doc, page, &first, &last);
    if (!impl::PDPageLabelIsValid(label)) {
      ++page;  // before the first range: numbered
      continue;
    }
    if (PageLabel(doc, page) != std::to_string(page + 1)) return true;
    page = std::max(page + 1, last + 1);
  }
  return false;
}

void Viewer::RefreshPageBox() {
  if (app_ == nullptr || window_ == nullptr) return;
  if (pageView_ == nullptr) {
    if (pageBox_.doc != nullptr || pageBox_.page >= 0) app_->setPageBox(window_, nullptr, nullptr);
    pageBox_ = {};
    return;
  }
  Guard("the page box", [&] {
    PDDoc doc = impl::AVDocGetPDDoc(doc_);
    const ASInt32 page = impl::AVPageViewGetPageNum(pageView_);
    const ASInt32 count = impl::PDDocGetNumPages(doc);
    const unsigned long changes = doc->cos->changes;
    if (pageBox_.doc == doc_ && pageBox_.page == page && pageBox_.count == count &&
        pageBox_.changes == changes)
      return;
    if (pageBox_.doc != doc_ || pageBox_.count != count) {
      pageBox_.labelled = false;
      pageBox_.labelled = HasPageLabels(doc, count);
    }
    pageBox_.doc = doc_;
    pageBox_.page = page;
    pageBox_.count = count;
    pageBox_.changes = changes;
    // As other viewers show it: "3" and "of 240", or the label and "(3 of 240)".
    const std::string number = std::to_string(page + 1);
    std::string text = number;
    std::string extent = "of " + std::to_string(count);
    if (pageBox_.labelled) {
      text = PageLabel(doc, page);
      extent = "(" + number + " " + extent + ")";
    }
    app_->setPageBox(window_, text.c_str(), extent.c_str());
  });
}

// A label first, as the pages print it (in any case when none matches exactly), then a page
// number: in a book whose body is numbered after its front matter "100" is the page printed
// 100, and a number no label has is that page of the file.
bool Viewer::EnterPage(const std::string& typed) {
  const Working working(working_);
  FollowActiveDocument();
  if (pageView_ == nullptr) return false;
  const std::string text = TrimBlanks(typed);
  ASInt32 found = -1;
  ASInt32 count = 0;
  std::string labels;  // the first and last labels, where the pages have labels
  Guard("going to the page", [&] {
    PDDoc doc = impl::AVDocGetPDDoc(doc_);
    count = impl::PDDocGetNumPages(doc);
    if (text.empty() || count <= 0) return;
    if (HasPageLabels(doc, count)) {
      labels = PageLabel(doc, 0) + " to " + PageLabel(doc, count - 1);
      const std::string lower = LowerAscii(text);
      ASInt32 folded = -1;
      for (ASInt32 page = 0; page < count && found < 0; ++page) {
        const std::string label = PageLabel(doc, page);
        if (label == text)
          found = page;
        else if (folded < 0 && LowerAscii(label) == lower)
          folded = page;
      }
      if (found < 0) found = folded;
    }
    if (found < 0 && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const long number = std::stol(text);
      if (number >= 1 && number <= count) found = static_cast<ASInt32>(number - 1);
    }
  });
  if (found < 0) {
    message_ = text.empty()
                   ? std::string("Type a page number or a page label")
                   : "There is no page \u201c" + text + "\u201d: the pages are 1 to " +
                         std::to_string(count) + (labels.empty() ? "" : ", labelled " + labels);
    RefreshStatus();
    return false;
  }
  message_.clear();
  GoToPage(found + 1);
  return true;
}

}  // namespace qs::view::detail
