#include <common/RegularExpression.h>

// Both code-unit widths: the 8-bit library for UTF-8 text, the 16-bit one for UTF-16 text.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include <common/PageTextQuery.h>
#include <common/StringTable.h>
#include <common/StringUtils.h>
#include <common/TextEncoding.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <platform/Unicode.h>
#include <resources/StringTable.h>

namespace {

// The match vector has room for the whole match and 99 groups. When a match sets a group
// beyond those, the engine says so with a result of 0 and the vector holds the first 100.
constexpr std::uint32_t kVectorPairs = 100;

constexpr char kEscapeSet[] = "[]\\^$.|?*+(){}:";

std::uint32_t CompileOptions(int options) {
  std::uint32_t engine = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_MULTILINE;
  if ((options & PCRE_CASELESS) != 0) engine |= PCRE2_CASELESS;
  if ((options & PCRE_DOTALL) != 0) engine |= PCRE2_DOTALL;
  if ((options & PCRE_EXTENDED) != 0) engine |= PCRE2_EXTENDED;
  if ((options & PCRE_ANCHORED) != 0) engine |= PCRE2_ANCHORED;
  if ((options & PCRE_DOLLAR_ENDONLY) != 0) engine |= PCRE2_DOLLAR_ENDONLY;
  if ((options & PCRE_UNGREEDY) != 0) engine |= PCRE2_UNGREEDY;
  return engine;
}

std::uint32_t ExecOptions(int options) {
  std::uint32_t engine = 0;
  if ((options & PCRE_ANCHORED) != 0) engine |= PCRE2_ANCHORED;
  if ((options & PCRE_NOTBOL) != 0) engine |= PCRE2_NOTBOL;
  if ((options & PCRE_NOTEOL) != 0) engine |= PCRE2_NOTEOL;
  if ((options & PCRE_NOTEMPTY) != 0) engine |= PCRE2_NOTEMPTY;
  return engine;
}

// A run the engine gave up on (its match, depth or heap limit, or the machine code's stack)
// did not search the text to its end, so it is an error the caller sees, never "no match".
// Other failures describe the call itself (a start inside a character) and stay "no match".
void RaiseIfEngineGaveUp(int result) {
  switch (result) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
      ASRaise(ASRegisterErrorString(1, LoadStringResource(kStrPatternLimitExceeded).c_str()));
      break;
    case PCRE2_ERROR_NOMEMORY:
      ASRaise(kASErrNoMemory);
      break;
    default:
      break;
  }
}

// UTF-16 text with its UTF-8 form and, for every byte offset of that form, the UTF-16 index
// it stands for, so that positions and texts come back from the caller's own units (a lone
// surrogate, which the UTF-8 form holds as U+FFFD, comes back as it was).
struct WideSubject {
  explicit WideSubject(const CStringW& wide) {
    utf8.reserve(wide.size());
    unitOf.reserve(wide.size() + 1);
    for (size_t i = 0; i < wide.size();) {
      char32_t cp = wide[i];
      size_t units = 1;
      if (qs::platform::IsSurrogatePairAt(wide, i)) {
        cp = qs::platform::CombineSurrogates(cp, wide[i + 1]);
        units = 2;
      }
      const size_t before = utf8.size();
      qs::platform::AppendUtf8(utf8, cp);
      // An offset inside a character stands for the index after it.
      unitOf.push_back(static_cast<int>(i));
      for (size_t b = before + 1; b < utf8.size(); ++b)
        unitOf.push_back(static_cast<int>(i + units));
      i += units;
    }
    unitOf.push_back(static_cast<int>(wide.size()));
  }

  size_t ByteOffset(int index) const {
    return static_cast<size_t>(Utf16IndexToUtf8Offset(utf8, index));
  }
  int Index(size_t byteOffset) const { return unitOf[byteOffset]; }

  CString utf8;
  std::vector<int> unitOf;
};

// Expands a replacement template; `group(n)` gives the text of group n (empty when it does
// not exist or did not take part), `upper` and `lower` map a text's case.
template <typename Str, typename Group, typename Upper, typename Lower>
Str ExpandTemplate(const Str& replacement, Group group, Upper upper, Lower lower) {
  using Ch = typename Str::value_type;
  Str out;
  for (size_t i = 0; i < replacement.size(); ++i) {
    const Ch c = replacement[i];
    if (c != Ch('\\')) {
      out.push_back(c);
      continue;
    }
    if (i + 1 >= replacement.size()) break;  // a backslash at the end adds nothing
    const Ch next = replacement[++i];
    if (next >= Ch('0') && next <= Ch('9')) {
      Str text = group(static_cast<int>(next - Ch('0')));
      if (i + 1 < replacement.size() && replacement[i + 1] == Ch('>')) {
        text = upper(text);
        ++i;
      } else if (i + 1 < replacement.size() && replacement[i + 1] == Ch('<')) {
        text = lower(text);
        ++i;
      }
      out += text;
    } else if (next == Ch('n')) {
      out.push_back(Ch('\n'));
    } else if (next == Ch('r')) {
      out.push_back(Ch('\r'));
    } else if (next == Ch('t')) {
      out.push_back(Ch('\t'));
    } else {
      out.push_back(next);  // "\\" gives one backslash, "\x" gives "x"
    }
  }
  return out;
}

CString UpperNarrow(const CString& text) {
  CStringW wide = qs::platform::Utf8ToUtf16(text);
  MakeUpperInvariant(wide);
  return qs::platform::Utf16ToUtf8(wide);
}

CString LowerNarrow(const CString& text) {
  CStringW wide = qs::platform::Utf8ToUtf16(text);
  MakeLowerInvariant(wide);
  return qs::platform::Utf16ToUtf8(wide);
}

CStringW UpperWide(CStringW text) {
  MakeUpperInvariant(text);
  return text;
}

CStringW LowerWide(CStringW text) {
  MakeLowerInvariant(text);
  return text;
}

template <typename Str>
Str Escape(const Str& text) {
  using Ch = typename Str::value_type;
  const std::string_view set(kEscapeSet);
  Str out;
  out.reserve(text.size());
  for (const Ch c : text) {
    const auto code = static_cast<std::make_unsigned_t<Ch>>(c);
    if (code < 0x80 && set.find(static_cast<char>(code)) != set.npos) out.push_back(Ch('\\'));
    out.push_back(c);
  }
  return out;
}

}  // namespace

namespace {

// A copy of a compiled pattern translated to machine code; null where the JIT is not
// available or fails, and the interpreter keeps running the pattern.
pcre2_code_8* JitCopy(const pcre2_code_8* code) {
  pcre2_code_8* copy = pcre2_code_copy_8(code);
  if (copy != nullptr && pcre2_jit_compile_8(copy, PCRE2_JIT_COMPLETE) != 0) {
    pcre2_code_free_8(copy);
    copy = nullptr;
  }
  return copy;
}

// The pattern (valid UTF-8: the 8-bit compile checked it) compiled for UTF-16 subjects with
// the same options, and translated to machine code where the JIT allows. Null when it does not
// compile: then the 8-bit form keeps serving UTF-16 subjects. "\C" (one code unit) is refused
// because a unit is not a byte; such a pattern keeps the 8-bit form and its meaning.
pcre2_code_16* CompileWide(const CString& pattern, std::uint32_t options, bool& jit) {
  const CStringW units = qs::platform::Utf8ToUtf16(pattern);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code_16* code =
      pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(units.data()), units.size(),
                       options | PCRE2_NEVER_BACKSLASH_C, &error, &errorOffset, nullptr);
  jit = code != nullptr && pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0;
  return code;
}

// Whether a run of `code` with `options` goes through its machine code: only a pattern the JIT
// translated, and never with a start anchored at run time, which the JIT leaves to the
// interpreter.
bool RunsJit(bool jit, std::uint32_t options) { return jit && (options & PCRE2_ANCHORED) == 0; }

// The machine code gave up where the interpreter may not: its match limit counts differently
// and its stack is small. The interpreter then runs the same search, and its own limits decide
// whether the search is reported unfinished, as they do without the JIT.
bool JitGaveUp(int result) {
  return result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_JIT_STACKLIMIT;
}

}  // namespace

// The compiled pattern with its faster forms, made on demand and shared by every copy of
// the expression. A pattern's first run is interpreted, so that a pattern compiled for one
// test pays for nothing more; from its second run on, UTF-8 subjects run a copy translated
// to machine code, and UTF-16 subjects a 16-bit form of the pattern over their own units.
struct CRegularExpression::Compiled {
  Compiled(pcre2_code_8* compiled, std::string_view body, std::uint32_t engineOptions)
      : code(compiled), pattern(body), options(engineOptions) {}
  ~Compiled() {
    pcre2_code_free_16(wide);
    pcre2_code_free_8(jitted);
    pcre2_code_free_8(code);
  }
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  struct Narrow {
    const pcre2_code_8* code;
    bool jit;
  };
  struct Wide {
    const pcre2_code_16* code;  // null: run the 8-bit form over the UTF-8 form
    bool jit;
  };

  Narrow NarrowCode() const {
    if (narrowRuns.fetch_add(1, std::memory_order_relaxed) == 0) return {code, false};
    std::call_once(narrowOnce, [this] { jitted = JitCopy(code); });
    return jitted != nullptr ? Narrow{jitted, true} : Narrow{code, false};
  }

  Wide WideCode() const {
    if (wideRuns.fetch_add(1, std::memory_order_relaxed) == 0) return {nullptr, false};
    std::call_once(wideOnce, [this] { wide = CompileWide(pattern, options, wideJit); });
    return {wide, wideJit};
  }

  pcre2_code_8* code;
  const CString pattern;
  const std::uint32_t options;

 private:
  mutable std::atomic<unsigned> narrowRuns{0};
  mutable std::atomic<unsigned> wideRuns{0};
  mutable std::once_flag narrowOnce;
  mutable std::once_flag wideOnce;
  mutable pcre2_code_8* jitted = nullptr;
  mutable pcre2_code_16* wide = nullptr;
  mutable bool wideJit = false;
};

// One run of the engine: its match vector over the subject.
struct CRegularExpression::Match {
  Match() : data(pcre2_match_data_create_8(kVectorPairs, nullptr)) {
    if (data == nullptr) throw std::bad_alloc();
  }
  ~Match() { pcre2_match_data_free_8(data); }
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // True when group g is in the vector and took part in the match.
  bool Has(int g) const {
    if (g < 0 || g >= count) return false;
    return pcre2_get_ovector_pointer_8(data)[2 * g] != PCRE2_UNSET;
  }
  size_t Begin(int g) const { return pcre2_get_ovector_pointer_8(data)[2 * g]; }
  size_t End(int g) const { return pcre2_get_ovector_pointer_8(data)[2 * g + 1]; }
  // The group's bytes; empty when it did not take part.
  std::string_view Group(int g) const {
    if (!Has(g) || End(g) <= Begin(g)) return {};
    return subject.substr(Begin(g), End(g) - Begin(g));
  }

  pcre2_match_data_8* data;
  std::string_view subject;
  int count = 0;  // the groups the vector holds: the engine's result, 100 when it overflowed
};

// One run over UTF-16 text, its groups in the text's own units. With the pattern's 16-bit
// form it runs on the units themselves ("native" offsets are units); a lone surrogate, which
// is not UTF-16, goes in as U+FFFD, one unit as it is, and comes back out of the caller's
// text as it was. Without that form it runs the 8-bit form over the text's UTF-8 form
// (native offsets are bytes of that form) and maps them back.
struct CRegularExpression::WideMatch {
  WideMatch(const Compiled& compiled, const CStringW& subject)
      : text(subject), wide(compiled.WideCode()) {}
  ~WideMatch() { pcre2_match_data_free_16(data); }
  WideMatch(const WideMatch&) = delete;
  WideMatch& operator=(const WideMatch&) = delete;

  // The native offset a search from unit `index` starts at: the start of the character
  // that holds the unit, or the end of one that it is inside of; the text's end beyond it.
  size_t StartAt(int index) {
    if (wide.code == nullptr) return Utf8().ByteOffset(index);
    if (index <= 0) return 0;
    const auto at = static_cast<size_t>(index);
    if (at >= text.size()) return text.size();
    return qs::platform::IsSurrogatePairAt(text, at - 1) ? at + 1 : at;
  }

  bool Run(const CRegularExpression& re, size_t start, std::uint32_t options) {
    if (wide.code == nullptr) {
      if (!narrow) narrow.emplace();
      if (!re.Exec(Utf8().utf8, start, options, *narrow)) return false;
      count = narrow->count;
      return true;
    }
    if (start > text.size()) return false;
    if (data == nullptr) {
      data = pcre2_match_data_create_16(kVectorPairs, nullptr);
      if (data == nullptr) throw std::bad_alloc();
    }
    const auto* units = reinterpret_cast<PCRE2_SPTR16>(Units().data());
    int result = pcre2_match_16(wide.code, units, text.size(), start, options, data, nullptr);
    if (RunsJit(wide.jit, options) && JitGaveUp(result))
      result = pcre2_match_16(wide.code, units, text.size(), start, options | PCRE2_NO_JIT, data,
                              nullptr);
    if (result < 0) {
      RaiseIfEngineGaveUp(result);
      return false;
    }
    count = result == 0 ? static_cast<int>(kVectorPairs) : result;
    return true;
  }

  // True when group g is in the vector and took part in the match.
  bool Has(int g) const {
    if (wide.code == nullptr) return narrow->Has(g);
    return g >= 0 && g < count && pcre2_get_ovector_pointer_16(data)[2 * g] != PCRE2_UNSET;
  }
  size_t NativeBegin(int g) const {
    return wide.code == nullptr ? narrow->Begin(g) : pcre2_get_ovector_pointer_16(data)[2 * g];
  }
  size_t NativeEnd(int g) const {
    return wide.code == nullptr ? narrow->End(g) : pcre2_get_ovector_pointer_16(data)[2 * g + 1];
  }
  // The group did not take part or took nothing.
  bool Empty(int g) const { return !Has(g) || NativeEnd(g) <= NativeBegin(g); }
  // A native offset as a unit index.
  int Index(size_t native) const {
    return wide.code == nullptr ? utf8->Index(native) : static_cast<int>(native);
  }
  int Begin(int g) const { return Index(NativeBegin(g)); }
  int End(int g) const { return Index(NativeEnd(g)); }
  // The group's text from the caller's units; empty when it did not take part.
  CStringW Group(int g) const {
    if (Empty(g)) return CStringW();
    return text.substr(static_cast<size_t>(Begin(g)), static_cast<size_t>(End(g) - Begin(g)));
  }
  // The number of the group with this name; 0 or less when the pattern has none.
  int GroupNumber(const Compiled& compiled, const CStringW& name) const {
    if (wide.code != nullptr)
      return pcre2_substring_number_from_name_16(wide.code,
                                                 reinterpret_cast<PCRE2_SPTR16>(name.c_str()));
    const CString utf8Name = qs::platform::Utf16ToUtf8(name);
    return pcre2_substring_number_from_name_8(compiled.code,
                                              reinterpret_cast<PCRE2_SPTR8>(utf8Name.c_str()));
  }

  const CStringW& text;
  const Compiled::Wide wide;
  int count = 0;  // the groups the vector holds: the engine's result, 100 when it overflowed

 private:
  const WideSubject& Utf8() {
    if (!utf8) utf8.emplace(text);
    return *utf8;
  }
  // The text as the 16-bit form takes it: itself, or a copy with its lone surrogates
  // replaced.
  const CStringW& Units() {
    if (units == nullptr) {
      units = &text;
      for (size_t i = 0; i < text.size(); ++i) {
        if (!qs::platform::IsSurrogate(text[i])) continue;
        if (qs::platform::IsSurrogatePairAt(text, i)) {
          ++i;
          continue;
        }
        if (units == &text) {
          patched = text;
          units = &patched;
        }
        patched[i] = u'\uFFFD';
      }
    }
    return *units;
  }

  pcre2_match_data_16* data = nullptr;
  const CStringW* units = nullptr;
  CStringW patched;
  std::optional<WideSubject> utf8;
  std::optional<Match> narrow;
};

CRegularExpression::CRegularExpression() = default;

CRegularExpression::~CRegularExpression() { Free(); }

void CRegularExpression::Free() {
  m_code.reset();
  m_pattern.clear();
}

bool CRegularExpression::CompileUtf8(const CString& pattern, const CStringW& given, int options,
                                     bool wide, bool allowNegation) {
  Free();
  std::string_view body = pattern;
  m_negated = allowNegation && !body.empty() && body.front() == '!';
  if (m_negated) body.remove_prefix(1);

  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::uint32_t engineOptions = CompileOptions(options);
  pcre2_code_8* code = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(body.data()), body.size(),
                                       engineOptions, &error, &errorOffset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR8 message[256] = {};
    const int length = pcre2_get_error_message_8(error, message, sizeof message);
    m_errorText = length > 0
                      ? CString(reinterpret_cast<const char*>(message), static_cast<size_t>(length))
                      : CString();
    return false;
  }
  std::unique_ptr<Compiled> owner;
  try {
    owner = std::make_unique<Compiled>(code, body, engineOptions);
  } catch (...) {
    pcre2_code_free_8(code);
    throw;
  }
  m_code = std::move(owner);
  m_pattern = given;
  if (wide) m_utf8 = true;
  return true;
}

bool CRegularExpression::Compile(const CString& pattern, int options) {
  return CompileUtf8(pattern, qs::platform::Utf8ToUtf16(pattern), options, false, true);
}

bool CRegularExpression::CompileNoCase(const CString& pattern) {
  return Compile(pattern, PCRE_CASELESS);
}

bool CRegularExpression::CompileW(const CStringW& pattern, int options) {
  return CompileUtf8(qs::platform::Utf16ToUtf8(pattern), pattern, options, true, true);
}

bool CRegularExpression::CompileNoCaseW(const CStringW& pattern) {
  return CompileW(pattern, PCRE_CASELESS);
}

bool CRegularExpression::CompileSearchText(const char* text, bool isPattern, bool matchCase,
                                           bool wholeWords) {
  if (text == nullptr) return false;
  return CompileSearchText(CString(text), isPattern, matchCase, wholeWords);
}

bool CRegularExpression::CompileSearchText(const CString& text, bool isPattern, bool matchCase,
                                           bool wholeWords) {
  CString body = isPattern ? text : EscapeRegexText(text);
  // The group makes the word bounds hold for every alternative of a pattern; it captures
  // nothing, so group numbers keep their meaning.
  if (wholeWords) body = "\\b(?:" + body + ")\\b";
  return CompileUtf8(body, qs::platform::Utf8ToUtf16(body), matchCase ? 0 : PCRE_CASELESS, false,
                     isPattern);
}

bool CRegularExpression::CompileSearchText(std::uint32_t stringId, bool isPattern, bool matchCase,
                                           bool wholeWords) {
  return CompileSearchText(LoadStringResource(stringId), isPattern, matchCase, wholeWords);
}

bool CRegularExpression::CompileSearchTextW(const CStringW& text, bool isPattern, bool matchCase,
                                            bool wholeWords) {
  CStringW body = isPattern ? text : EscapeRegexTextW(text);
  if (wholeWords) body = u"\\b(?:" + body + u")\\b";
  return CompileUtf8(qs::platform::Utf16ToUtf8(body), body, matchCase ? 0 : PCRE_CASELESS, true,
                     isPattern);
}

namespace {

template <typename Str>
Str WrapQuery(Str text, bool useRegExp, bool wholeWords, Str (*escape)(const Str&),
              const Str& before, const Str& after) {
  if (!useRegExp) text = escape(text);
  if (wholeWords) text = before + text + after;
  return text;
}

}  // namespace

bool CRegularExpression::CompileTextQuery(const CPageTextQuery& query) {
  const CString body =
      WrapQuery<CString>(qs::platform::Utf16ToUtf8(query.Pattern), query.UseRegExp,
                         query.WholeWords, &EscapeRegexText, "(?<=^|\\s)(?:", ")(?=$|\\s)");
  return CompileUtf8(body, qs::platform::Utf8ToUtf16(body), query.MatchCase ? 0 : PCRE_CASELESS,
                     false, query.UseRegExp);
}

bool CRegularExpression::CompileTextQueryW(const CPageTextQuery& query) {
  const CStringW body = WrapQuery<CStringW>(query.Pattern, query.UseRegExp, query.WholeWords,
                                            &EscapeRegexTextW, u"(?<=^|\\s)(?:", u")(?=$|\\s)");
  return CompileUtf8(qs::platform::Utf16ToUtf8(body), body, query.MatchCase ? 0 : PCRE_CASELESS,
                     true, query.UseRegExp);
}

bool CRegularExpression::Exec(std::string_view subject, std::size_t start, std::uint32_t options,
                              Match& match) const {
  if (m_code == nullptr || start > subject.size()) return false;
  // A string's data is never null, also when it is empty.
  const Compiled::Narrow code = m_code->NarrowCode();
  const auto* bytes = reinterpret_cast<PCRE2_SPTR8>(subject.data());
  int result = pcre2_match_8(code.code, bytes, subject.size(), start, options, match.data, nullptr);
  if (RunsJit(code.jit, options) && JitGaveUp(result))
    result = pcre2_match_8(code.code, bytes, subject.size(), start, options | PCRE2_NO_JIT,
                           match.data, nullptr);
  if (result < 0) {
    RaiseIfEngineGaveUp(result);
    return false;
  }
  match.subject = subject;
  match.count = result == 0 ? static_cast<int>(kVectorPairs) : result;
  return true;
}

template <typename Sink>
bool CRegularExpression::ForEachMatch(std::string_view subject, Sink sink) const {
  // Empty matches are passed over rather than ending the search: each search asks for a
  // non-empty match and goes on where the last one ended, in the one subject, so anchors
  // and look-behinds see the text as it is.
  Match match;
  bool found = false;
  for (size_t start = 0; Exec(subject, start, PCRE2_NOTEMPTY, match);) {
    const size_t begin = match.Begin(0);
    const size_t end = match.End(0);
    if (end <= start || end <= begin) break;  // cannot happen without \K tricks; never loop
    sink(match, begin, end);
    found = true;
    start = end;
  }
  return found;
}

template <typename Sink>
bool CRegularExpression::ForEachMatchW(WideMatch& match, Sink sink) const {
  // As ForEachMatch, in the run's native offsets.
  bool found = false;
  for (size_t start = 0; match.Run(*this, start, PCRE2_NOTEMPTY);) {
    const size_t begin = match.NativeBegin(0);
    const size_t end = match.NativeEnd(0);
    if (end <= start || end <= begin) break;
    sink(match);
    found = true;
    start = end;
  }
  return found;
}

// ---- Testing and finding ----

bool CRegularExpression::IsMatch(const CString& text, int options) const {
  if (m_code == nullptr) return false;
  Match match;
  return Exec(text, 0, ExecOptions(options), match) != m_negated;
}

bool CRegularExpression::IsMatchW(const CStringW& text, int options) const {
  if (m_code == nullptr) return false;
  WideMatch match(*m_code, text);
  return match.Run(*this, match.StartAt(0), ExecOptions(options)) != m_negated;
}

bool CRegularExpression::FindMatch(const CString& text, int start, int options, int& matchStart,
                                   int& matchLength, CString& matchText) const {
  matchStart = -1;
  matchLength = 0;
  matchText.clear();
  if (m_code == nullptr || text.empty() || start < 0) return false;
  Match match;
  if (!Exec(text, static_cast<size_t>(start), ExecOptions(options), match)) return false;
  const std::string_view found = match.Group(0);
  if (found.empty()) return false;  // an empty match counts as no match
  matchStart = static_cast<int>(match.Begin(0));
  matchLength = static_cast<int>(found.size());
  matchText = found;
  return true;
}

bool CRegularExpression::FindMatchPos(const CString& text, int start, int options, int& matchStart,
                                      int& matchLength) const {
  CString ignored;
  return FindMatch(text, start, options, matchStart, matchLength, ignored);
}

bool CRegularExpression::FindMatchW(const CStringW& text, int start, int options, int& matchStart,
                                    int& matchLength, CStringW& matchText) const {
  CStringArrayW ignored;
  return FindMatchGroupsW(text, start, options, matchStart, matchLength, matchText, ignored);
}

bool CRegularExpression::FindMatchPosW(const CStringW& text, int start, int options,
                                       int& matchStart, int& matchLength) const {
  CStringW ignored;
  return FindMatchW(text, start, options, matchStart, matchLength, ignored);
}

bool CRegularExpression::FindMatchGroupsW(const CStringW& text, int start, int options,
                                          int& matchStart, int& matchLength, CStringW& matchText,
                                          CStringArrayW& groups) const {
  matchStart = -1;
  matchLength = 0;
  matchText.clear();
  groups.clear();
  if (m_code == nullptr || text.empty()) return false;
  WideMatch match(*m_code, text);
  if (!match.Run(*this, match.StartAt(start), ExecOptions(options)) || match.Empty(0)) return false;
  matchStart = match.Begin(0);
  matchText = match.Group(0);
  matchLength = static_cast<int>(matchText.size());
  for (int g = 1; g < match.count; ++g)
    if (!match.Empty(g)) groups.push_back(match.Group(g));
  return true;
}

bool CRegularExpression::FindMatchNamedW(const CStringW& text, int start, int options,
                                         int& matchStart, int& matchLength, CStringW& matchText,
                                         const CStringArrayW& names,
                                         CMapStringToStringW& values) const {
  matchStart = -1;
  matchLength = 0;
  matchText.clear();
  values.clear();
  if (m_code == nullptr || text.empty()) return false;
  WideMatch match(*m_code, text);
  if (!match.Run(*this, match.StartAt(start), ExecOptions(options)) || match.Empty(0)) return false;
  matchStart = match.Begin(0);
  matchText = match.Group(0);
  matchLength = static_cast<int>(matchText.size());
  for (const CStringW& name : names) {
    const int g = match.GroupNumber(*m_code, name);
    if (g > 0 && !match.Empty(g)) values[name] = match.Group(g);
  }
  return true;
}

bool CRegularExpression::GetSubMatch(const CString& text, int options, int group,
                                     CString& out) const {
  return GetSubMatchAt(text, 0, options, group, out);
}

bool CRegularExpression::GetSubMatchAt(const CString& text, int start, int options, int group,
                                       CString& out) const {
  out.clear();
  if (m_code == nullptr || text.empty() || start < 0) return false;
  Match match;
  if (!Exec(text, static_cast<size_t>(start), ExecOptions(options), match)) return false;
  out = match.Group(group);
  return true;
}

bool CRegularExpression::GetSubMatchW(const CStringW& text, int options, int group,
                                      CStringW& out) const {
  return GetSubMatchAtW(text, 0, options, group, out);
}

bool CRegularExpression::GetSubMatchAtW(const CStringW& text, int start, int options, int group,
                                        CStringW& out) const {
  out.clear();
  if (m_code == nullptr || text.empty()) return false;
  WideMatch match(*m_code, text);
  if (!match.Run(*this, match.StartAt(start), ExecOptions(options))) return false;
  out = match.Group(group);
  return true;
}

bool CRegularExpression::GetSubMatches(const CString& text, int options, CStringArray& out) const {
  out.clear();
  Match match;
  if (!Exec(text, 0, ExecOptions(options), match)) return false;
  for (int g = 1; g < match.count; ++g)
    if (!match.Group(g).empty()) out.emplace_back(match.Group(g));
  return true;
}

bool CRegularExpression::GetSubMatchesW(const CStringW& text, int options,
                                        CStringArrayW& out) const {
  out.clear();
  if (m_code == nullptr) return false;
  WideMatch match(*m_code, text);
  if (!match.Run(*this, 0, ExecOptions(options))) return false;
  for (int g = 1; g < match.count; ++g)
    if (!match.Empty(g)) out.push_back(match.Group(g));
  return true;
}

bool CRegularExpression::FindAllText(const CString& text, CStringArray& out) const {
  out.clear();
  if (m_code == nullptr || text.empty()) return false;
  return ForEachMatch(
      text, [&](const Match& match, size_t, size_t) { out.emplace_back(match.Group(0)); });
}

bool CRegularExpression::FindAllTextW(const CStringW& text, CStringArrayW& out) const {
  out.clear();
  if (m_code == nullptr || text.empty()) return false;
  WideMatch match(*m_code, text);
  return ForEachMatchW(match, [&](const WideMatch& found) { out.push_back(found.Group(0)); });
}

bool CRegularExpression::FindAllMatches(const CString& text, CRegexpMatchArray& out) const {
  out.clear();
  if (m_code == nullptr || text.empty()) return false;
  return ForEachMatch(text, [&](const Match& match, size_t begin, size_t end) {
    out.push_back(CRegexpMatch{static_cast<int>(begin), static_cast<int>(end - begin),
                               CString(match.Group(0))});
  });
}

bool CRegularExpression::FindAllMatchesW(const CStringW& text, CRegexpMatchArrayW& out) const {
  out.clear();
  if (m_code == nullptr || text.empty()) return false;
  WideMatch match(*m_code, text);
  return ForEachMatchW(match, [&](const WideMatch& found) {
    CStringW group = found.Group(0);
    const int length = static_cast<int>(group.size());
    out.push_back(CRegexpMatchW{found.Begin(0), length, std::move(group)});
  });
}

// ---- Replacing ----

bool CRegularExpression::ReplaceAll(const CString& replacement, const CString& text,
                                    CString& out) const {
  const CString input = text;  // `out` may be `text`
  out = input;
  if (m_code == nullptr) return false;
  CString result;
  size_t copied = 0;
  const bool found = ForEachMatch(input, [&](const Match& match, size_t begin, size_t end) {
    result.append(input, copied, begin - copied);
    result += ExpandTemplate(
        replacement, [&](int g) { return CString(match.Group(g)); }, &UpperNarrow, &LowerNarrow);
    copied = end;
  });
  if (!found) return false;
  result.append(input, copied);
  out = std::move(result);
  return !out.empty();
}

bool CRegularExpression::ReplaceAllW(const CStringW& replacement, const CStringW& text,
                                     CStringW& out) const {
  const CStringW input = text;  // `out` may be `text`
  out = input;
  if (m_code == nullptr) return false;
  WideMatch run(*m_code, input);
  CStringW result;
  size_t copied = 0;  // in UTF-16 units
  const bool found = ForEachMatchW(run, [&](const WideMatch& match) {
    const auto from = static_cast<size_t>(match.Begin(0));
    result.append(input, copied, from - copied);
    result += ExpandTemplate(
        replacement, [&](int g) { return match.Group(g); }, &UpperWide, &LowerWide);
    copied = static_cast<size_t>(match.End(0));
  });
  if (!found) return false;
  result.append(input, copied);
  out = std::move(result);
  return !out.empty();
}

bool CRegularExpression::ExpandReplacement(const CString& replacement, const CString& text,
                                           int start, CString& out) const {
  const CString input = text;
  out = input;
  if (m_code == nullptr || input.empty() || start < 0) return false;
  Match match;
  if (!Exec(input, static_cast<size_t>(start), 0, match) || match.Group(0).empty()) return false;
  out = ExpandTemplate(
      replacement, [&](int g) { return CString(match.Group(g)); }, &UpperNarrow, &LowerNarrow);
  return !out.empty();
}

bool CRegularExpression::ExpandReplacementW(const CStringW& replacement, const CStringW& text,
                                            int start, CStringW& out) const {
  const CStringW input = text;
  out = input;
  if (m_code == nullptr || input.empty()) return false;
  WideMatch match(*m_code, input);
  if (!match.Run(*this, match.StartAt(start), 0) || match.Empty(0)) return false;
  out = ExpandTemplate(
      replacement, [&](int g) { return match.Group(g); }, &UpperWide, &LowerWide);
  return !out.empty();
}

// ---- Free functions ----

CString EscapeRegexText(const CString& text) { return Escape(text); }

CStringW EscapeRegexTextW(const CStringW& text) { return Escape(text); }

bool CollectCapturedTextsW(std::string_view subject, const std::size_t* offsets, int count,
                           CStringArrayW& out) {
  if (offsets == nullptr) return true;
  if (count <= 0) count = static_cast<int>(kVectorPairs);
  for (int g = 0; g < count; ++g) {
    const size_t begin = offsets[2 * g];
    const size_t end = offsets[2 * g + 1];
    if (begin == static_cast<size_t>(-1) || end <= begin || end > subject.size()) continue;
    CStringW text;
    if (Utf8ToWide(subject.substr(begin, end - begin), text) && !text.empty())
      out.push_back(std::move(text));
  }
  return true;
}
