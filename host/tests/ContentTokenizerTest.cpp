// The content tokenizer: PDF's lexical rules on a table of tricky inputs, its syntax errors,
// and agreement with qpdf's own content parser on the same bytes (the table's well-formed
// inputs and every content stream and form of the real files beside the checkout).
#include <cstdio>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "PdfTestSupport.h"
#include "content/ContentInterpreter.h"
#include "content/TraceConsumer.h"
#include "cos/ContentTokenizer.h"

namespace content_tokenizer_test {

namespace model = qs::host::content;
namespace fs = std::filesystem;
using namespace std::string_literals;
using model::ContentOp;
using model::ContentOperand;
using model::ContentTokenizer;

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

std::string Bytes(std::string_view bytes) {
  std::string out = "(";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02x", c);
      out += hex;
    }
  }
  return out + ")";
}

// One canonical text for an operand, from our light values...
std::string Render(const ContentOp& op, const ContentOperand& value) {
  switch (value.kind) {
    case ContentOperand::kNull:
      return "null";
    case ContentOperand::kBool:
      return value.boolean ? "true" : "false";
    case ContentOperand::kInteger:
      return "int:" + std::to_string(value.integer);
    case ContentOperand::kReal:
      return "real:" + Number(value.number);
    case ContentOperand::kName:
      return "name:" + Bytes(value.text);
    case ContentOperand::kString:
      return "str:" + Bytes(value.text);
    case ContentOperand::kArray: {
      std::string out = "[";
      for (const ContentOperand* item = op.ItemsBegin(value); item != op.ItemsEnd(value); ++item)
        out += Render(op, *item) + " ";
      return out + "]";
    }
    case ContentOperand::kDict:
      return "dict:" + QPDFObjectHandle(op.objects[value.first]).unparse();
  }
  return "?";
}

// ... and from qpdf's objects.
std::string Render(QPDFObjectHandle value) {
  if (value.isNull()) return "null";
  if (value.isBool()) return value.getBoolValue() ? "true" : "false";
  if (value.isInteger()) return "int:" + std::to_string(value.getIntValue());
  if (value.isReal()) return "real:" + Number(value.getNumericValue());
  if (value.isName()) return "name:" + Bytes(value.getName());
  if (value.isString()) return "str:" + Bytes(value.getStringValue());
  if (value.isArray()) {
    std::string out = "[";
    for (QPDFObjectHandle item : value.aitems()) out += Render(item) + " ";
    return out + "]";
  }
  if (value.isDictionary()) return "dict:" + value.unparse();
  return "?";
}

// Our operators, one line each: "operands... op @begin-end".
std::vector<std::string> OurOps(std::string_view data, int* errors = nullptr,
                                QPDFObjectHandle resources = QPDFObjectHandle::newNull()) {
  std::vector<std::string> lines;
  ContentTokenizer tokenizer(data, resources);
  ContentOp op;
  while (tokenizer.Next(op)) {
    std::string line;
    for (const ContentOperand& operand : op.operands) line += Render(op, operand) + " ";
    line += op.name;
    if (op.name == "BI") line += " data " + Bytes(op.imageData);
    line += " @" + std::to_string(op.begin) + "-" + std::to_string(op.end);
    lines.push_back(line);
  }
  if (errors != nullptr) *errors = tokenizer.SyntaxErrors();
  return lines;
}

// qpdf's operators for the same stream, in the same form.
class QpdfOps : public QPDFObjectHandle::ParserCallbacks {
 public:
  std::vector<std::string> lines;

  void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
    if (object.isInlineImage()) {
      // The data as qpdf finds it, less the white-space byte before EI.
      std::string data = object.getInlineImageValue();
      if (!data.empty() && std::isspace(static_cast<unsigned char>(data.back()))) data.pop_back();
      inlineData_ = data;
      return;
    }
    if (inImage_) {
      if (!object.isOperator() || object.getOperatorValue() != "EI") return;
      inImage_ = false;
      lines.push_back(imageLine_ + " data " + Bytes(inlineData_) + " @" + std::to_string(begin_) +
                      "-" + std::to_string(offset + length));
      return;
    }
    if (!object.isOperator()) {
      if (line_.empty()) begin_ = offset;
      line_ += Render(object) + " ";
      return;
    }
    if (line_.empty()) begin_ = offset;
    if (object.getOperatorValue() == "BI") {
      inImage_ = true;
      imageLine_ = line_ + "BI";
      line_.clear();
      return;
    }
    lines.push_back(line_ + object.getOperatorValue() + " @" + std::to_string(begin_) + "-" +
                    std::to_string(offset + length));
    line_.clear();
  }
  void handleEOF() override {}

 private:
  std::string line_, imageLine_, inlineData_;
  size_t begin_ = 0;
  bool inImage_ = false;
};

std::vector<std::string> QpdfParse(QPDF& pdf, std::string_view data) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, std::string(data));
  QpdfOps ops;
  QPDFObjectHandle::parseContentStream(stream, &ops);
  return ops.lines;
}

// Well-formed content that stresses the lexical rules.
const std::string kWellFormed[] = {
    "+.5 -.002 4. 0.5 -3 +17 00012 -0 .25 1 2 3 4 5 6 cm",
    "0 0 m\n1e5 2 l --5 1.2.3 x",
    "/Name /A#20B /#2F /a-b.c_d /\x80\xff /Q#41 Do",
    "(plain) Tj (nested (parens) here) Tj (a\\)b\\(c\\\\d) Tj",
    "(esc \\n\\r\\t\\b\\f \\101\\1\\12a\\9\\q\\0061 \\777) Tj",
    "(line \\\ncontinued \\\r\nand \\\rthese) Tj (lf\nend) Tj",
    "<48656C6C6F> Tj <4 1\n4> Tj <ABC> Tj <> Tj <a b c d> Tj",
    "[(A) -120 (B) 3.5 (C)] TJ [[1 2] [] (x)] TJ",
    "/OC << /Type /OCMD /OCGs [/a /b] /N 3 /S (s) /Sub << /K true >> >> BDC EMC",
    "/P <</MCID 0>> DP true false null x 10 20 ' 1 2 (s) \" ",
    "q\x00"s
    "1 0 0 1 0 0 cm\tQ\x0c%comment Tj\r\nBT ET % end\n",
    "9223372036854775807 -9223372036854775808 k",
    "BI /W 2 /H 2 /BPC 8 /CS /G /F [/AHx] /DP << /K 1 >> ID 00 11 22 33 > EI Q",
    "BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x01\x02\x03\nEI 0 g",
};

TEST(ContentTokenizer, AgreesWithQpdfOnTrickyWellFormedContent) {
  QPDF pdf;
  pdf.emptyPDF();
  for (const std::string& text : kWellFormed) {
    SCOPED_TRACE(text);
    int errors = -1;
    const std::vector<std::string> ours = OurOps(text, &errors);
    EXPECT_EQ(ours, QpdfParse(pdf, text));
    EXPECT_EQ(errors, 0);
  }
}

// A few readings spelled out, so that a fault shared with qpdf still shows.
TEST(ContentTokenizer, ReadsNumbersNamesAndStringsByTheLexicalRules) {
  struct Case {
    const char* text;
    const char* want;  // the operator line as OurOps writes it
  };
  const Case cases[] = {
      {"+.5 -.002 4. 7 x", "real:0.5 real:-0.002 real:4 int:7 x @0-16"},
      {"--5", "--5 @0-3"},
      {"/A#20B#2f n", "name:(/A B/) n @0-11"},
      {"(a(b)c\\\nd\\053) s", "str:(a(b)cd+) s @0-16"},
      {"<4 1\t4> s", "str:(A@) s @0-9"},
      // A raw end of line keeps its bytes, as poppler and MuPDF read them (qpdf reads LF).
      {"(x\r\ny) s", "str:(x\\x0d\\x0ay) s @0-8"},
      {"(x\ry\\\rz) s", "str:(x\\x0dyz) s @0-10"},
      {"[1 [(a)] /N] a", "[int:1 [str:(a) ] name:(/N) ] a @0-14"},
      {"  1 % c\n2 z", "int:1 int:2 z @2-11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> ops = OurOps(c.text);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0], c.want);
  }
}

// An inline image ends where poppler and MuPDF end it: at the first "EI" after the data
// its dictionary describes, whatever stands around that EI. The data of an image without
// filters is its samples (their length from the size, the bits and the colour space's
// components, a colour space by its resource name too); a filter's data ends once the
// samples are decoded or at its end-of-data mark; an image the viewers do not draw ends at
// the first EI. An EI followed by an unknown operator must not hide the content up to a
// later EI, which the viewers draw.
TEST(ContentTokenizer, InlineImagesEndWhereViewersEndThem) {
  struct Case {
    std::string text;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {"BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI 0 6 \xd1 BT (secret) Tj ET EI",
       {"BI data (\\x80) @0-34", "int:0 int:6 \xd1 @35-40", "BT @41-43", "str:(secret) Tj @44-55",
        "ET @56-58", "EI @59-61"}},
      // Data that holds " EI " ends where its length says, not at the first EI.
      {"BI /W 4 /H 1 /CS /DeviceGray /BPC 8 ID a EI EI Q", {"BI data (a EI) @0-46", "Q @47-48"}},
      {"BI /W 3 /H 2 /IM true ID \x01\x02 EI q", {"BI data (\\x01\\x02) @0-30", "q @31-32"}},
      {"BI /W 2 /H 1 /CS [/I /RGB 1 <000000FFFFFF>] /BPC 1 ID \x40\nEI 0 g",
       {"BI data (@) @0-58", "int:0 g @59-62"}},
      // A key given twice: its last value, as the image's dictionary holds it.
      {"BI /W 1 /W 4 /H 1 /CS /G /BPC 8 ID  EI(t)Tj EI", {"BI data ( EI(t)Tj) @0-46"}},
      // EI right after the data or in the middle of a word: the viewers take it.
      {"BI /W 1 /H 1 /CS /G /BPC 8 ID zEIx EI Q",
       {"BI data (z) @0-33", "x @33-34", "EI @35-37", "Q @38-39"}},
      {"BI /W 1 /H 1 /CS /G /BPC 8 ID zxEI(s) Tj", {"BI data (zx) @0-34", "str:(s) Tj @34-40"}},
      // Filters: each one's data to its end-of-data mark, or as far as it gives the samples.
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F /AHx ID 8 0> EI 0 6 \xd1 BT (secret) Tj ET EI",
       {"BI data (8 0>) @0-45", "int:0 int:6 \xd1 @46-51", "BT @52-54", "str:(secret) Tj @55-66",
        "ET @67-69", "EI @70-72"}},
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F /AHx ID 80EI BT (secret) Tj ET EI",
       {"BI data (80) @0-42", "BT @43-45", "str:(secret) Tj @46-57", "ET @58-60", "EI @61-63"}},
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F /A85 ID ^]~> EI 0 6 \xd1 (secret) Tj EI",
       {"BI data (^]~>) @0-45", "int:0 int:6 \xd1 @46-51", "str:(secret) Tj @52-63", "EI @64-66"}},
      {"BI /W 2 /H 1 /CS /G /BPC 8 /F /RL ID \x00\x45\x81\x49\x80 EI 0 6 \xd1 (secret) Tj EI"s,
       {"BI data (\\x00E\\x81I\\x80) @0-45", "int:0 int:6 \xd1 @46-51", "str:(secret) Tj @52-63",
        "EI @64-66"}},
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F /Fl ID \x78\x9c\x6b\x00\x00\x00\x81\x00\x81 EI 0 6 \xd1 "
       "(secret) Tj EI"s,
       {"BI data (x\\x9ck\\x00\\x00\\x00\\x81\\x00\\x81) @0-49", "int:0 int:6 \xd1 @50-55",
        "str:(secret) Tj @56-67", "EI @68-70"}},
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F [/AHx /Fl] ID 789c6b000000810081> EI 0 6 \xd1 (secret) Tj EI",
       {"BI data (789c6b000000810081>) @0-66", "int:0 int:6 \xd1 @67-72", "str:(secret) Tj @73-84",
        "EI @85-87"}},
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F /LZW ID \x80\x10\x60\x20 EI 0 6 \xd1 (secret) Tj EI",
       {"BI data (\\x80\\x10` ) @0-45", "int:0 int:6 \xd1 @46-51", "str:(secret) Tj @52-63",
        "EI @64-66"}},
      // A JPEG to its EOI marker, past the EIs in its segments and its entropy-coded data.
      {"BI /W 1 /H 1 /CS /G /BPC 8 /F /DCT ID \xff\xd8\xff\xe0\x00\x05 EI\xff\xda\x00\x02 EI "
       "\xff\x00\xff\xd9 EI 0 6 \xd1 (secret) Tj EI"s,
       {"BI data (\\xff\\xd8\\xff\\xe0\\x00\\x05 EI\\xff\\xda\\x00\\x02 EI \\xff\\x00\\xff\\xd9) "
        "@0-62",
        "int:0 int:6 \xd1 @63-68", "str:(secret) Tj @69-80", "EI @81-83"}},
      // CCITT fax data: the first EI that stands as an operator.
      {"BI /W 8 /H 1 /IM true /F /CCF ID \x01\x00"
       "EIx EI 0 6 \xd1 (secret) Tj EI"s,
       {"BI data (\\x01\\x00EIx) @0-41", "int:0 int:6 \xd1 @42-47", "str:(secret) Tj @48-59",
        "EI @60-62"}},
      // An image the viewers do not draw (no size, a colour space not among the resources).
      {"BI /CS /G /BPC 8 ID xxEIx (secret) Tj EI",
       {"BI data (xx) @0-24", "x @24-25", "str:(secret) Tj @26-37", "EI @38-40"}},
      {"BI /W 1 /H 1 /CS /CS9 /BPC 8 ID \x80\x80"
       "EI (secret) Tj EI",
       {"BI data (\\x80\\x80) @0-36", "str:(secret) Tj @37-48", "EI @49-51"}},
      // Colour spaces by their resource names.
      {"BI /W 1 /H 1 /CS /CS1 /BPC 8 ID \x80 EI 0 6 \xd1 (secret) Tj EI",
       {"BI data (\\x80) @0-36", "int:0 int:6 \xd1 @37-42", "str:(secret) Tj @43-54", "EI @55-57"}},
      {"BI /W 1 /H 1 /CS /CS3 /BPC 8 ID \x01"
       "EI EI 0 6 \xd1 (secret) Tj EI",
       {"BI data (\\x01EI) @0-38", "int:0 int:6 \xd1 @39-44", "str:(secret) Tj @45-56",
        "EI @57-59"}},
      {"BI /W 1 /H 1 /CS /CS4 /BPC 8 ID \x01"
       "EI\x02 EI 0 6 \xd1 (secret) Tj EI",
       {"BI data (\\x01EI\\x02) @0-39", "int:0 int:6 \xd1 @40-45", "str:(secret) Tj @46-57",
        "EI @58-60"}},
      // Samples that run past the end: no EI ends them, and nothing follows.
      {"BI /W 9 /H 1 /CS /G /BPC 8 ID ab EI (secret) Tj", {}},
  };
  const QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /ColorSpace << /CS1 [/Indexed /DeviceRGB 1 <FF000000FF00>] /CS3 /DeviceRGB"
      " /CS4 [/DeviceN [/A /B /C /D] /DeviceCMYK null] >> >>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int errors = -1;
    EXPECT_EQ(OurOps(c.text, &errors, resources), c.ops);
    EXPECT_EQ(errors, c.ops.empty() ? 1 : 0);
  }
}

// An integer too large for 64 bits is read as a real, not wrapped and not thrown.
TEST(ContentTokenizer, IntegersBeyond64BitsBecomeReals) {
  const std::vector<std::string> ops =
      OurOps("99999999999999999999 -9223372036854775809 9223372036854775808 x");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0], "real:1e+20 real:-9.2233720368547758e+18 real:9.2233720368547758e+18 x @0-63");
  // Written back as it was written.
  ContentTokenizer tokenizer("99999999999999999999 w");
  ContentOp op;
  ASSERT_TRUE(tokenizer.Next(op));
  EXPECT_EQ(op.Object(op.operands[0]).unparse(), "99999999999999999999");

  // The interpreter reads on: the huge move is made and the text after it is shown.
  model::FontCache fonts;
  model::TraceConsumer trace;
  model::ContentInterpreter interpreter(trace, fonts);
  EXPECT_NO_THROW(interpreter.Run("BT 99999999999999999999 0 Td (a) Tj ET 0.5 g",
                                  QPDFObjectHandle::newDictionary()));
  EXPECT_NE(trace.Output().find("tm [1 0 0 1 100000000000000000000 0]"), std::string::npos)
      << trace.Output();
}

// Damaged content: each bad token is one error with its offset, the operands before it are
// dropped, and the operators after it are read.
TEST(ContentTokenizer, BadTokensAreCountedAndReadingGoesOn) {
  struct Case {
    const char* text;
    int errors;
    const char* message;  // the first message
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      // The ">" after a bad hex string is a bad token of its own, as qpdf reads it.
      {"1 <41g> 2 x", 2, "offset 2: bad token <41g", {"int:2 x @8-11"}},
      {"1 ) 2 x", 1, "offset 2: bad token )", {"int:2 x @4-7"}},
      {"1 > 2 x", 1, "offset 2: bad token >", {"int:2 x @4-7"}},
      {"/a#00 1 x", 1, "offset 0: bad token /a#00", {"int:1 x @6-9"}},
      {"1 ] x", 1, "offset 2: unexpected ]", {"int:1 x @0-5"}},
      {"1 { x", 1, "offset 2: unexpected {", {"int:1 x @0-5"}},
      {"[1 x] y", 2, "offset 3: operator x inside an array or dictionary", {"x @0-4", "y @4-7"}},
      {"<< 1 2 >> x",
       1,
       "offset 7: dictionary with a key that is not a name",
       {"dict:<< >> x @0-11"}},
      {"x 1 2", 1, "offset 5: operands without an operator", {"x @0-1"}},
      {"x (abc", 1, "offset 2: bad token (abc", {"x @0-1"}},
      {"x <41", 1, "offset 2: bad token <41", {"x @0-1"}},
      {"BI /W 1 ID", 1, "offset 0: inline image without EI", {}},
      {"BI /W 1", 1, "offset 0: inline image without ID", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ContentTokenizer tokenizer(c.text);
    ContentOp op;
    std::vector<std::string> ops;
    while (tokenizer.Next(op)) {
      std::string line;
      for (const ContentOperand& operand : op.operands) line += Render(op, operand) + " ";
      ops.push_back(line + op.name + " @" + std::to_string(op.begin) + "-" +
                    std::to_string(op.end));
    }
    EXPECT_EQ(tokenizer.SyntaxErrors(), c.errors);
    ASSERT_FALSE(tokenizer.Messages().empty());
    EXPECT_EQ(tokenizer.Messages()[0], c.message);
    EXPECT_EQ(ops, c.ops);
  }
  // The error limit ends the stream.
  std::string many;
  for (int i = 0; i < ContentTokenizer::kMaxSyntaxErrors + 10; ++i) many += ") ";
  many += "x";
  ContentTokenizer tokenizer(many);
  ContentOp op;
  EXPECT_FALSE(tokenizer.Next(op));
  EXPECT_EQ(tokenizer.SyntaxErrors(), ContentTokenizer::kMaxSyntaxErrors);
  EXPECT_EQ(tokenizer.Messages().size(), 20u);
}

// Arrays nested without bound are cut off: the interpreter, the trace and the writer of the
// operators they feed never recurse that deep.
TEST(ContentTokenizer, DeeplyNestedArraysAreRefused) {
  const std::string data = std::string(1000000, '[') + std::string(1000000, ']') + " zz 0 g";
  model::FontCache fonts;
  model::TraceConsumer trace;
  model::ContentInterpreter interpreter(trace, fonts);
  interpreter.Run(data, QPDFObjectHandle::newDictionary());
  const std::string out = trace.Output();
  EXPECT_NE(
      out.find("warning: content syntax: offset " + std::to_string(ContentTokenizer::kMaxNesting) +
               ": arrays and dictionaries nested deeper than " +
               std::to_string(ContentTokenizer::kMaxNesting)),
      std::string::npos)
      << out.substr(0, 2000);
  EXPECT_NE(out.find("too many syntax errors"), std::string::npos);
}

// Every content stream and form of the real files reads as qpdf reads it.
TEST(ContentTokenizer, AgreesWithQpdfOnTheCorpusStreams) {
  const std::string corpus = qs::test::pdf::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus of real PDF files beside the checkout";
  int streams = 0;
  int operators = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    SCOPED_TRACE(entry.path().string());
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
      pdf.processFile(entry.path().c_str(), "openpassword");
    } catch (const std::exception&) {
      continue;  // damaged beyond repair: no streams to compare
    }
    // Each stream with its resources (where its inline images' colour spaces are named).
    std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> contents;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      for (QPDFObjectHandle stream : page.getPageContents())
        contents.emplace_back(stream, page.getAttribute("/Resources", false));
    }
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
      if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
        contents.emplace_back(object, object.getDict().getKey("/Resources"));
    }
    for (auto [stream, resources] : contents) {
      if (!stream.isStream()) continue;
      std::string data;
      try {
        auto buffer = stream.getStreamData(qpdf_dl_generalized);
        data.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
      } catch (const std::exception&) {
        continue;
      }
      SCOPED_TRACE(stream.getObjGen().unparse());
      QpdfOps reference;
      QPDFObjectHandle::parseContentStream(stream, &reference);
      int errors = -1;
      const std::vector<std::string> ours = OurOps(data, &errors, resources);
      EXPECT_EQ(errors, 0);
      ASSERT_EQ(ours.size(), reference.lines.size());
      for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], reference.lines[i]) << i;
      ++streams;
      operators += static_cast<int>(ours.size());
    }
  }
  EXPECT_GE(streams, 20);
  EXPECT_GE(operators, 10000);
}

}  // namespace content_tokenizer_test
