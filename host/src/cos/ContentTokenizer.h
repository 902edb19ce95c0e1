#pragma once
// The content tokenizer: reads the bytes of a content stream (the page's streams joined)
// by the lexical rules of PDF and gives one operator at a time with its operands and the
// byte range it came from. Operands are light values that point into the data; a Cos object
// is made only when a caller asks for one (ContentOp::Object). Inline images come as one
// "BI" operator with their dictionary and data, the data ended where viewers end it.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace qs::host::content {

// One operand, or one item of an array operand.
struct ContentOperand {
  enum Kind : uint8_t { kNull, kBool, kInteger, kReal, kName, kString, kArray, kDict };
  Kind kind = kNull;
  bool boolean = false;
  // kArray: its items are ContentOp::items[first, first + count); kDict: its dictionary is
  // ContentOp::objects[first].
  uint32_t first = 0;
  uint32_t count = 0;
  long long integer = 0;  // kInteger
  double number = 0;      // kInteger and kReal (a real too large for a double is infinite)
  // kName: the name with its "/" and its #xx escapes decoded; kString: the string's bytes;
  // kInteger and kReal: the number as written. Valid until the next ContentTokenizer::Next.
  std::string_view text;

  bool IsNumber() const { return kind == kInteger || kind == kReal; }
  bool IsName() const { return kind == kName; }
  bool IsString() const { return kind == kString; }
  bool IsArray() const { return kind == kArray; }
  bool IsDict() const { return kind == kDict; }
  std::string Name() const { return std::string(text); }
};

struct ContentOp {
  ContentOp() = default;
  ContentOp(const ContentOp&) = delete;  // operands point into the op's own storage
  ContentOp& operator=(const ContentOp&) = delete;

  std::string name;                       // the operator as written ("Tj", "BI", ...)
  std::vector<ContentOperand> operands;   // in order
  std::vector<ContentOperand> items;      // the items of array operands
  std::vector<QPDFObjectHandle> objects;  // the dictionaries among the operands
  size_t begin = 0;                       // byte offset of the first operand (or operator)
  size_t end = 0;                         // byte offset just after the operator
  // Inline images ("BI"): the dictionary between BI and ID (abbreviated keys kept as
  // written) and the data between ID and EI.
  QPDFObjectHandle imageDict = QPDFObjectHandle::newNull();
  std::string imageData;

  // The items of an array operand.
  const ContentOperand* ItemsBegin(const ContentOperand& array) const {
    return items.data() + array.first;
  }
  const ContentOperand* ItemsEnd(const ContentOperand& array) const {
    return items.data() + array.first + array.count;
  }
  // The Cos object of an operand (arrays and their items made anew on each call).
  QPDFObjectHandle Object(const ContentOperand& operand) const;

 private:
  friend class ContentTokenizer;
  void Clear();
  // Decoded strings and names: a deque, so that a string never moves once made, and each
  // string's storage is reused by later operators.
  std::string& NewText();
  std::deque<std::string> texts_;
  size_t textsUsed_ = 0;
};

class ContentTokenizer {
 public:
  // After this many syntax errors in one stream the rest of it is given up.
  static constexpr int kMaxSyntaxErrors = 100;
  // Arrays and dictionaries nest at most this deep; a deeper one is a syntax error.
  static constexpr size_t kMaxNesting = 256;

  // `data` must outlive the tokenizer and the operators it gives. `resources` (a dictionary,
  // or null) are the stream's resources, where the colour spaces that inline images name
  // are looked up: the length of an image's data follows from its colour space.
  explicit ContentTokenizer(std::string_view data,
                            QPDFObjectHandle resources = QPDFObjectHandle::newNull());
  ~ContentTokenizer();
  ContentTokenizer(const ContentTokenizer&) = delete;
  ContentTokenizer& operator=(const ContentTokenizer&) = delete;

  // The next operator; false at the end of the data (or once the error limit is reached).
  // Operands that end without an operator are dropped with a syntax error.
  bool Next(ContentOp& op);

  int SyntaxErrors() const { return errors_; }
  // What each syntax error was, with its offset ("offset 12: unexpected )").
  const std::vector<std::string>& Messages() const { return messages_; }
  std::string_view Data() const { return data_; }

  enum class TokenType : uint8_t {
    kEof,
    kBad,
    kValue,  // a number, name, string, boolean or null (in Token::value)
    kArrayOpen,
    kArrayClose,
    kDictOpen,
    kDictClose,
    kBraceOpen,
    kBraceClose,
    kWord,  // an operator or any other run of regular characters
  };
  struct Token {
    TokenType type = TokenType::kEof;
    size_t start = 0;  // the token's bytes are data[start, end)
    size_t end = 0;
    ContentOperand value;
    std::string_view Raw(std::string_view data) const { return data.substr(start, end - start); }
  };

 private:
  // The next token after white space and comments; decoded text goes into `op`.
  void Lex(ContentOp& op, Token& token);
  void LexLiteral(ContentOp& op, Token& token);
  void LexHex(ContentOp& op, Token& token);
  void LexName(ContentOp& op, Token& token);
  void LexRegular(Token& token);
  void Error(size_t offset, const std::string& what);
  bool ReadInlineImage(ContentOp& op);
  // Where the data of an inline image that starts at `start` ends: `ei` the offset of its
  // EI, `from` the earliest offset its data may end at (a separating white-space byte before
  // EI and after `from` is no part of the data). False when no EI ends it.
  bool FindImageEnd(const std::vector<QPDFObjectHandle>& items, size_t start, size_t& from,
                    size_t& ei) const;
  // An array or dictionary read to its end: items go to op.items, dictionaries to op.objects.
  bool CloseLevel(ContentOp& op, ContentOperand& value);

  struct Level {
    bool dict = false;
    size_t start = 0;  // its first value in pending_
  };

  std::string_view data_;
  size_t pos_ = 0;
  QPDFObjectHandle resources_;
  int errors_ = 0;
  bool done_ = false;
  std::vector<std::string> messages_;
  std::vector<Level> levels_;
  std::vector<ContentOperand> pending_;  // the values of the open arrays and dictionaries
};

}  // namespace qs::host::content
