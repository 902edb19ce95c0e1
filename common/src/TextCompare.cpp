/*
 * Compares texts approximately: by edit distance, by sound code, by look-alike characters, by
 * prefix and without regard to case, and supplies English word lists for filtering. The narrow and
 * wide edit distances turn their input into vectors and share one template, which can work in a
 * matrix the caller keeps between calls. The look-alike table and the word lists are constants
 * that are copied into containers the caller owns. No function here keeps state of its own between
 * calls.
 */
#include <common/TextCompare.h>

#include <algorithm>

#include <platform/Unicode.h>

namespace {

struct LookAlikePair {
  char16_t first;
  char16_t second;
};

// Characters that are easily mistaken for each other in print ("l" is the small letter L).
constexpr LookAlikePair kLookAlikePairs[] = {
    {u'O', u'0'}, {u'B', u'8'}, {u'D', u'0'}, {u'S', u'5'}, {u'S', u'8'}, {u'Y', u'5'},
    {u'Z', u'7'}, {u'T', u'7'}, {u'U', u'0'}, {u'U', u'4'}, {u'G', u'6'}, {u'F', u'7'},
    {u'Z', u'2'}, {u'Q', u'2'}, {u'0', u'8'}, {u'3', u'9'}, {u'3', u'8'}, {u'4', u'9'},
    {u'5', u'8'}, {u'5', u'3'}, {u'6', u'8'}, {u'7', u'1'}, {u'I', u'l'}, {u'l', u'1'},
    {u'b', u'6'}, {u'o', u'0'}, {u'g', u'9'}, {u'q', u'9'}, {u'T', u'I'}, {u'D', u'O'},
    {u'C', u'G'}, {u'L', u'I'}, {u'M', u'N'}, {u'P', u'B'}, {u'F', u'R'}, {u'U', u'O'},
    {u'U', u'V'}, {u'E', u'F'}, {u'V', u'W'}, {u'X', u'Y'}, {u'g', u'q'}, {u'p', u'n'},
    {u'm', u'n'}, {u'y', u'z'}, {u'u', u'v'}, {u'c', u'e'},
};
// The count must change together with the table, so that a pair lost or doubled in an edit stops
// the build.
static_assert(std::size(kLookAlikePairs) == 46);

constexpr char kStopWords[] =
    "a,able,about,across,after,all,almost,also,although,always,am,among,amongst,an,and,any,are,"
    "as,at,be,because,been,but,by,can,cannot,could,dear,did,do,does,either,else,ever,every,for,"
    "from,get,got,had,has,have,he,her,hers,him,his,how,however,i,if,in,into,is,it,its,just,least,"
    "let,like,likely,may,me,might,most,must,my,neither,no,nor,not,of,off,often,on,only,or,other,"
    "our,own,rather,said,say,says,she,should,since,so,some,than,that,the,their,them,then,there,"
    "these,they,this,tis,to,too,twas,us,wants,was,we,were,what,when,where,which,while,who,whom,"
    "why,will,with,would,yet,you,your";

constexpr char kConjunctions[] =
    "and,but,or,nor,for,yet,so,after,although,as,because,before,how,if,once,since,than,that,"
    "though,till,untill,when, where, whether, while";

constexpr char16_t kShortFunctionWords[] =
    u"a,an,and,as,at,but,by,e.g.,e.g,etc,etc.,for,from,in,into,nor,of,on,or,over,per,the,to,"
    u"upon,vs,v.s.,with";

constexpr char kPrepositions[] =
    "aboard,about,above,across,after,against,along,amid,among,anti,around,as,at,before,behind,"
    "below,beneath,beside,besides,between,beyond,but,by,concerning,considering,despite,down,"
    "during,except,excepting,excluding,following,for,from,in,inside,into,like,minus,near,of,off,"
    "on,onto,opposite,outside,over,past,per,plus,regarding,round,save,since,than,through,to,"
    "toward,towards,under,underneath,unlike,until,up,upon,versus,via,with,within,without";

// Sound codes by the low five bits of a character of 0x40 to 0x7F, so that a capital and
// its small letter share an entry: 1 to 6 a consonant group, 0 ignored, 255 a vowel that
// separates two groups.
constexpr unsigned char kSeparator = 255;
constexpr unsigned char kSoundCodes[32] = {
    0, kSeparator, 1, 2, 3, kSeparator, 1, 2,           // @ A B C D E F G
    0, kSeparator, 2, 2, 4, 5,          5, kSeparator,  // H I J K L M N O
    1, 2,          6, 2, 3, kSeparator, 1, 0,           // P Q R S T U V W
    2, 0,          2, 0, 0, 0,          0, 0,           // X Y Z [ \ ] ^ _
};

// Fills a table in which d[j][k] is the number of insertions, deletions and substitutions that
// turn the first j items of s into the first k of t; "kitten" to "sitting" gives 3. A result above
// the limit means "too far" and may be less than the real distance. When one side is empty the
// answer is the other's length, whatever the limit is.
template <typename Ch>
unsigned EditDistanceOf(const std::vector<Ch>& s, const std::vector<Ch>& t, int limit,
                        DistanceMatrix* matrix) {
  const size_t m = s.size();
  const size_t n = t.size();
  if (n == 0) return static_cast<unsigned>(m);
  if (m == 0) return static_cast<unsigned>(n);

  DistanceMatrix own;
  DistanceMatrix& d = matrix ? *matrix : own;
  // A caller's matrix grows here but does not shrink, so one matrix serves texts of varying
  // length. It may be larger than needed, which is why the result is read at [m][n] and not from
  // the last cell.
  if (d.size() < m + 1) d.resize(m + 1);
  for (auto& row : d) {
    if (row.size() < n + 1) row.resize(n + 1);
  }
  // The borders are the distances from an empty text. They are written anew on each call that gets
  // this far, since a reused matrix still holds the values of the last one.
  for (size_t k = 0; k <= n; ++k) d[0][k] = static_cast<std::uint32_t>(k);
  for (size_t j = 0; j <= m; ++j) d[j][0] = static_cast<std::uint32_t>(j);

  for (size_t j = 1; j <= m; ++j) {
    std::uint32_t rowMin = 0;
    for (size_t k = 1; k <= n; ++k) {
      const std::uint32_t cost = s[j - 1] == t[k - 1] ? 0 : 1;
      d[j][k] = std::min({d[j - 1][k] + 1, d[j][k - 1] + 1, d[j - 1][k - 1] + cost});
      if (k == 1 || d[j][k] < rowMin) rowMin = d[j][k];
    }
    // Later rows cannot fall below the smallest value of this one, so the search can stop. With
    // "abc", "xyz" and limit 1, row 2 holds 2, 2, 3: the function returns 2, although the full
    // distance is 3.
    if (static_cast<long long>(rowMin) > limit) {
      d[m][n] = rowMin;
      break;
    }
  }
  return d[m][n];
}

}  // namespace

void AddLookAlikePair(CLookAlikeMap& map, char16_t first, char16_t second, bool ignoreCase,
                      std::uint32_t value) {
  // Both orders are stored, so a lookup need not sort its two characters. With ignoreCase the keys
  // are in lower case and the lookup key must be too; pairs such as O/0 and o/0 then fall on one
  // key, and the last value written stays.
  CStringW forward{first, second};
  CStringW backward{second, first};
  if (ignoreCase) {
    MakeLowerInvariant(forward);
    MakeLowerInvariant(backward);
  }
  map[forward] = value;
  map[backward] = value;
}

void LookAlikeCharTable(CLookAlikeMap& map, bool ignoreCase) {
  map.clear();
  for (const LookAlikePair& pair : kLookAlikePairs)
    AddLookAlikePair(map, pair.first, pair.second, ignoreCase, 1);
}

// Texts of m and n characters need m + 1 rows and n + 1 columns because of the border for the
// empty text. A smaller matrix also works, as the distance functions enlarge it.
DistanceMatrix AllocDistanceMatrix(size_t rows, size_t columns) {
  return DistanceMatrix(rows, std::vector<std::uint32_t>(columns, 0));
}

// Swapping with an empty matrix gives the memory back; clear() could keep the capacity.
void FreeDistanceMatrix(DistanceMatrix& matrix, size_t /*rows*/) { DistanceMatrix().swap(matrix); }

int Min3(int a, int b, int c) { return std::min({a, b, c}); }

unsigned EditDistance(const char* s, size_t sLength, const char* t, size_t tLength, int limit,
                      DistanceMatrix* matrix) {
  // Narrow text is UTF-8: the distance counts characters, not bytes.
  auto decode = [](const char* text, size_t length) {
    std::vector<char32_t> cps;
    std::string_view view(text ? text : "", text ? length : 0);
    for (size_t pos = 0; pos < view.size();) cps.push_back(qs::platform::DecodeUtf8(view, pos));
    return cps;
  };
  return EditDistanceOf(decode(s, sLength), decode(t, tLength), limit, matrix);
}

// Counts UTF-16 units, so a character outside the basic plane weighs two here but one in
// EditDistance. A null pointer counts as an empty text, whatever length comes with it.
unsigned EditDistanceW(const char16_t* s, size_t sLength, const char16_t* t, size_t tLength,
                       int limit, DistanceMatrix* matrix) {
  std::vector<char16_t> a(s, s ? s + sLength : s);
  std::vector<char16_t> b(t, t ? t + tLength : t);
  return EditDistanceOf(a, b, limit, matrix);
}

// Writes the first character and three digits, padded with zeros: "Robert" gives R163, from b, r
// and t. Null or empty text gives an empty code. Only a to z is raised to a capital at the front,
// so an accented first letter keeps its case.
void SoundexCode(const char* text, CString& code) {
  code.clear();
  if (!text || !*text) return;
  code = "0000";

  // The first character is taken whole (a UTF-8 sequence stays intact); its entry comes
  // from its code point's low five bits, as a code-page character's would.
  std::string_view view(text);
  size_t pos = 0;
  char32_t first = qs::platform::DecodeUtf8(view, pos);
  if (first >= U'a' && first <= U'z') first -= 0x20;
  CString lead;
  if (pos == 1) {
    // A byte that was decoded alone but is not ASCII is kept as it stood, because the decoded
    // value would not fit in one char.
    lead.push_back(first < 0x80 ? static_cast<char>(first) : view[0]);
  } else {
    lead.assign(view.substr(0, pos));
  }
  // The lead may be several bytes long, so the code's length is the lead's plus three, not a fixed
  // four.
  code.replace(0, 1, lead);
  // The first letter's group counts as already written, so a second letter of the same group right
  // after it adds no digit.
  unsigned char previous = kSoundCodes[first & 0x1F];

  size_t place = lead.size();
  const size_t codeEnd = lead.size() + 3;
  for (; pos < view.size() && place < codeEnd; ++pos) {
    const auto c = static_cast<unsigned char>(view[pos]);
    // Skipped bytes, such as digits, hyphens and the bytes of non-ASCII characters, leave the
    // previous group as it is and so do not separate equal consonants.
    if (c < 0x40 || c > 0x7F) continue;
    const unsigned char entry = kSoundCodes[c & 0x1F];
    if (entry == previous) continue;
    if (entry == kSeparator) {
      // After a vowel the same group may be written again. An ignored letter such as h has no such
      // effect: in "Ashcraft" the c after "sh" repeats the group of s and is dropped, which gives
      // A261.
      previous = 0;
    } else if (entry != 0) {
      code[place++] = static_cast<char>('0' + entry);
      previous = entry;
    }
  }
}

bool GetSoundexCode(const CString& text, CString& code) {
  SoundexCode(text.c_str(), code);
  return true;
}

// Returns a negative, zero or positive number, with null equal to an empty string. The sign
// follows the upper-case values of the first units that still differ after folding.
int CompareNoCaseInvariantW(const char16_t* a, const char16_t* b) {
  if (a == b) return 0;
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    if (*a == *b) {
      if (*a == 0) return 0;
      continue;
    }
    // The end of a string is settled before folding, so a text sorts ahead of any longer text that
    // begins with it.
    if (*a == 0 || *b == 0) return static_cast<int>(*a) - static_cast<int>(*b);
    const int ua = CharToUpperInvariant(*a);
    const int ub = CharToUpperInvariant(*b);
    if (ua != ub) return ua - ub;
  }
}

// Has the shape qsort expects: the array's elements are string pointers, so each argument is the
// address of a pointer and needs one more step to reach the text.
int CompareNoCaseInvariantPtrW(const void* a, const void* b) {
  return CompareNoCaseInvariantW(*static_cast<const char16_t* const*>(a),
                                 *static_cast<const char16_t* const*>(b));
}

namespace {

// The two sides are not equal in role: n is cut to the length of a, but b must be long enough.
// With n = 5, "ab" against "abc" is true, while "abc" against "ab" is false. An empty a or an n of
// zero or less matches everything.
template <typename Str>
bool StartsWithSameT(const Str& a, const Str& b, int n) {
  if (n <= 0) return true;
  const size_t count = std::min(static_cast<size_t>(n), a.size());
  if (count == 0) return true;
  if (b.size() < count) return false;
  return a.compare(0, count, b, 0, count) == 0;
}

}  // namespace

bool StartsWithSame(const CString& a, const CString& b, int n) { return StartsWithSameT(a, b, n); }
bool StartsWithSameW(const CStringW& a, const CStringW& b, int n) {
  return StartsWithSameT(a, b, n);
}

void LoadStopWords(CStringSet& set, bool clear) { SplitToSetA(kStopWords, set, ',', clear); }
void LoadConjunctions(CStringSet& set, bool clear) { SplitToSetA(kConjunctions, set, ',', clear); }
void LoadShortFunctionWords(CStringSetW& set, bool clear) {
  SplitToSet(kShortFunctionWords, set, ',', clear);
}
void LoadPrepositions(CStringSet& set, bool clear) { SplitToSetA(kPrepositions, set, ',', clear); }
