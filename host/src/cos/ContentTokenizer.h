#pragma once
// The content tokenizer adapter: qpdf's QPDFTokenizer over the bytes of a content stream
// (the page's streams joined), giving one operator at a time with its operands and the
// byte range it came from. Inline images come as one "BI" operator with their dictionary
// and data.

#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

class InputSource;

namespace qs::host::content {

struct ContentOp {
  std::string name;                        // the operator as written ("Tj", "BI", ...)
  std::vector<QPDFObjectHandle> operands;  // in order
  size_t begin = 0;                        // byte offset of the first operand (or operator)
  size_t end = 0;                          // byte offset just after the operator
  // Inline images ("BI"): the dictionary between BI and ID (abbreviated keys kept as
  // written) and the data between ID and EI.
  QPDFObjectHandle imageDict = QPDFObjectHandle::newNull();
  std::string imageData;
};

class ContentTokenizer {
 public:
  // After this many syntax errors in one stream the rest of it is given up.
  static constexpr int kMaxSyntaxErrors = 100;

  explicit ContentTokenizer(std::string data);
  ~ContentTokenizer();
  ContentTokenizer(const ContentTokenizer&) = delete;
  ContentTokenizer& operator=(const ContentTokenizer&) = delete;

  // The next operator; false at the end of the data (or once the error limit is reached).
  // Operands that end without an operator are dropped with a syntax error.
  bool Next(ContentOp& op);

  int SyntaxErrors() const { return errors_; }
  // What each syntax error was, with its offset ("offset 12: unexpected )").
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::string& Data() const { return data_; }

 private:
  void Error(size_t offset, const std::string& what);
  bool ReadInlineImage(ContentOp& op);

  std::string data_;
  std::shared_ptr<InputSource> input_;
  int errors_ = 0;
  bool done_ = false;
  std::vector<std::string> messages_;
};

}  // namespace qs::host::content
