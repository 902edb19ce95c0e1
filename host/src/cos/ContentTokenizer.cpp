// The content tokenizer adapter over QPDFTokenizer.
#include "cos/ContentTokenizer.h"

#include <cctype>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

namespace qs::host::content {
namespace {

using Token = QPDFTokenizer::Token;

// One level of an array or dictionary being read.
struct Level {
  bool dict = false;
  std::vector<QPDFObjectHandle> items;
};

QPDFObjectHandle Finish(Level& level, bool& ok) {
  ok = true;
  if (!level.dict) return QPDFObjectHandle::newArray(level.items);
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  if (level.items.size() % 2 != 0) ok = false;
  for (size_t i = 0; i + 1 < level.items.size(); i += 2) {
    if (!level.items[i].isName()) {
      ok = false;
      continue;
    }
    dict.replaceKey(level.items[i].getName(), level.items[i + 1]);
  }
  return dict;
}

// The object of a scalar token (number, name, string, boolean, null); false for any other.
bool ScalarValue(const Token& token, QPDFObjectHandle& value) {
  switch (token.getType()) {
    case QPDFTokenizer::tt_integer:
      value = QPDFObjectHandle::newInteger(QUtil::string_to_ll(token.getValue().c_str()));
      return true;
    case QPDFTokenizer::tt_real:
      value = QPDFObjectHandle::newReal(token.getValue());
      return true;
    case QPDFTokenizer::tt_name:
      value = QPDFObjectHandle::newName(token.getValue());
      return true;
    case QPDFTokenizer::tt_string:
      value = QPDFObjectHandle::newString(token.getValue());
      return true;
    case QPDFTokenizer::tt_bool:
      value = QPDFObjectHandle::newBool(token.getValue() == "true");
      return true;
    case QPDFTokenizer::tt_null:
      value = QPDFObjectHandle::newNull();
      return true;
    default:
      return false;
  }
}

}  // namespace

ContentTokenizer::ContentTokenizer(std::string data) : data_(std::move(data)) {
  input_ = std::make_shared<BufferInputSource>(
      "content", new Buffer(reinterpret_cast<unsigned char*>(data_.data()), data_.size()), true);
}

ContentTokenizer::~ContentTokenizer() = default;

void ContentTokenizer::Error(size_t offset, const std::string& what) {
  ++errors_;
  if (messages_.size() < 20) messages_.push_back("offset " + std::to_string(offset) + ": " + what);
  if (errors_ >= kMaxSyntaxErrors) done_ = true;
}

bool ContentTokenizer::Next(ContentOp& op) {
  op = ContentOp{};
  if (done_) return false;
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  std::vector<Level> stack;
  bool started = false;
  while (!done_) {
    const Token token = tokenizer.readToken(input_, "content", true);
    const size_t start = static_cast<size_t>(input_->getLastOffset());
    if (!started && token.getType() != QPDFTokenizer::tt_eof) {
      op.begin = start;
      started = true;
    }
    QPDFObjectHandle value;
    switch (token.getType()) {
      case QPDFTokenizer::tt_eof:
        if (!op.operands.empty() || !stack.empty()) Error(start, "operands without an operator");
        done_ = true;
        return false;
      case QPDFTokenizer::tt_bad:
        Error(start, "bad token " + token.getRawValue());
        op.operands.clear();
        stack.clear();
        started = false;
        continue;
      case QPDFTokenizer::tt_integer:
      case QPDFTokenizer::tt_real:
      case QPDFTokenizer::tt_name:
      case QPDFTokenizer::tt_string:
      case QPDFTokenizer::tt_bool:
      case QPDFTokenizer::tt_null:
        ScalarValue(token, value);
        break;
      case QPDFTokenizer::tt_array_open:
      case QPDFTokenizer::tt_dict_open:
        stack.push_back(Level{token.getType() == QPDFTokenizer::tt_dict_open, {}});
        continue;
      case QPDFTokenizer::tt_array_close:
      case QPDFTokenizer::tt_dict_close: {
        const bool dict = token.getType() == QPDFTokenizer::tt_dict_close;
        if (stack.empty() || stack.back().dict != dict) {
          Error(start, "unexpected " + token.getRawValue());
          continue;
        }
        bool ok = true;
        value = Finish(stack.back(), ok);
        if (!ok) Error(start, "dictionary with a key that is not a name");
        stack.pop_back();
        break;
      }
      case QPDFTokenizer::tt_brace_open:
      case QPDFTokenizer::tt_brace_close:
        // PostScript calculator braces have no place in page content.
        Error(start, "unexpected " + token.getRawValue());
        continue;
      case QPDFTokenizer::tt_word: {
        if (!stack.empty()) {
          Error(start, "operator " + token.getValue() + " inside an array or dictionary");
          stack.clear();
          op.operands.clear();
        }
        op.name = token.getValue();
        op.end = static_cast<size_t>(input_->tell());
        if (op.name == "BI") {
          if (!ReadInlineImage(op)) continue;
        }
        return true;
      }
      default:
        continue;  // spaces and comments are not asked for
    }
    if (stack.empty()) {
      op.operands.push_back(value);
    } else {
      stack.back().items.push_back(value);
    }
  }
  return false;
}

// BI <key value ...> ID <data> EI. The data starts after the one white-space byte that
// follows ID.
bool ContentTokenizer::ReadInlineImage(ContentOp& op) {
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  std::vector<QPDFObjectHandle> items;
  const size_t at = op.begin;
  while (true) {
    const Token token = tokenizer.readToken(input_, "inline image", true);
    QPDFObjectHandle value;
    switch (token.getType()) {
      case QPDFTokenizer::tt_eof:
        Error(at, "inline image without ID");
        done_ = true;
        return false;
      case QPDFTokenizer::tt_word:
        if (token.getValue() == "ID") {
          char skip = 0;
          input_->read(&skip, 1);
          tokenizer.expectInlineImage(input_);
          const Token data = tokenizer.readToken(input_, "inline image", true);
          if (data.getType() != QPDFTokenizer::tt_inline_image) {
            Error(at, "inline image without EI");
            done_ = true;
            return false;
          }
          // The data ends with the white-space byte that separates it from EI.
          op.imageData = data.getValue();
          if (!op.imageData.empty() &&
              std::isspace(static_cast<unsigned char>(op.imageData.back())))
            op.imageData.pop_back();
          const Token ei = tokenizer.readToken(input_, "inline image", true);
          if (!ei.isWord("EI")) Error(at, "inline image without EI");
          op.end = static_cast<size_t>(input_->tell());
          QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
          for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (items[i].isName()) dict.replaceKey(items[i].getName(), items[i + 1]);
          op.imageDict = dict;
          return true;
        }
        Error(at, "operator " + token.getValue() + " inside an inline image dictionary");
        continue;
      case QPDFTokenizer::tt_integer:
      case QPDFTokenizer::tt_real:
      case QPDFTokenizer::tt_name:
      case QPDFTokenizer::tt_string:
      case QPDFTokenizer::tt_bool:
      case QPDFTokenizer::tt_null:
        ScalarValue(token, value);
        break;
      case QPDFTokenizer::tt_array_open: {
        // Arrays in an inline image dictionary (/Decode, /Filter, /D) hold plain values.
        std::vector<QPDFObjectHandle> array;
        while (true) {
          const Token item = tokenizer.readToken(input_, "inline image", true);
          if (item.getType() == QPDFTokenizer::tt_array_close) break;
          if (item.getType() == QPDFTokenizer::tt_eof) {
            Error(at, "inline image without ID");
            done_ = true;
            return false;
          }
          QPDFObjectHandle element;
          if (ScalarValue(item, element)) array.push_back(element);
        }
        value = QPDFObjectHandle::newArray(array);
        break;
      }
      case QPDFTokenizer::tt_dict_open: {
        // /DecodeParms << ... >>: one level of plain values.
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        std::string key;
        while (true) {
          const Token item = tokenizer.readToken(input_, "inline image", true);
          if (item.getType() == QPDFTokenizer::tt_dict_close) break;
          if (item.getType() == QPDFTokenizer::tt_eof) {
            Error(at, "inline image without ID");
            done_ = true;
            return false;
          }
          QPDFObjectHandle v;
          if (item.getType() == QPDFTokenizer::tt_name && key.empty()) {
            key = item.getValue();
            continue;
          }
          if (!ScalarValue(item, v)) v = QPDFObjectHandle::newNull();
          if (!key.empty()) dict.replaceKey(key, v);
          key.clear();
        }
        value = dict;
        break;
      }
      default:
        Error(at, "unexpected " + token.getRawValue() + " in an inline image dictionary");
        continue;
    }
    items.push_back(value);
  }
}

}  // namespace qs::host::content
