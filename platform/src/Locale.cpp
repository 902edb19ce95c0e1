/*
 * Answers questions about the user's date and time settings: patterns, month and day names, field
 * order and the AM and PM texts. An override is used when one is set; otherwise the answer comes
 * from a profile read from ICU at the first question and then kept. Patterns from ICU are
 * rewritten into the system's letters before they are stored. The override, the user's profile and
 * a generation number share one mutex, and the number goes up when an override is set, so a caller
 * can notice that results it kept are out of date.
 */
#include <platform/Locale.h>

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>

namespace qs::platform {
namespace {

struct LocaleProfile {
  CStringW dateOrder;
  CStringW shortDate;
  CStringW time;
  std::array<CStringW, 12> months;
  std::array<CStringW, 12> abbrevMonths;
  std::array<CStringW, 7> days;  // Monday first
  std::array<CStringW, 7> abbrevDays;
  CStringW am;
  CStringW pm;
};

const std::array<CStringW, 12> kEnglishMonths = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
const std::array<CStringW, 12> kEnglishAbbrevMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const std::array<CStringW, 7> kEnglishDays = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                              u"Friday", u"Saturday", u"Sunday"};
const std::array<CStringW, 7> kEnglishAbbrevDays = {u"Mon", u"Tue", u"Wed", u"Thu",
                                                    u"Fri", u"Sat", u"Sun"};

// The fixed profiles: the answers of the usual settings of these locales, kept here so
// that what tests see never depends on the ICU version.
std::optional<LocaleProfile> FixedProfile(const CString& name) {
  if (name == "en-US") {
    return LocaleProfile{
        u"0",         u"M/d/yyyy",        u"h:mm:ss tt", kEnglishMonths, kEnglishAbbrevMonths,
        kEnglishDays, kEnglishAbbrevDays, u"AM",         u"PM"};
  }
  if (name == "de-DE") {
    return LocaleProfile{
        u"1",
        u"dd.MM.yyyy",
        u"HH:mm:ss",
        {u"Januar", u"Februar", u"M\u00E4rz", u"April", u"Mai", u"Juni", u"Juli", u"August",
         u"September", u"Oktober", u"November", u"Dezember"},
        {u"Jan", u"Feb", u"M\u00E4r", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt",
         u"Nov", u"Dez"},
        {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"},
        {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"},
        u"AM",
        u"PM"};
  }
  if (name == "ISO") {
    return LocaleProfile{
        u"2",         u"yyyy-MM-dd",      u"HH:mm:ss", kEnglishMonths, kEnglishAbbrevMonths,
        kEnglishDays, kEnglishAbbrevDays, u"AM",       u"PM"};
  }
  return std::nullopt;
}

CStringW FromModule(const UnicodeLocaleText& text) {
  return CStringW(text.text, static_cast<size_t>(text.length));
}

// Only ASCII letters are fields in an ICU pattern; other characters outside quotes stand for
// themselves.
bool IsPatternLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The system's form of one run of an ICU pattern letter; empty for fields it has no
// letter for (eras, zones, fractions of a second), which are dropped.
CStringW ConvertRun(char16_t letter, int count) {
  const auto repeat = [](char16_t c, int n) { return CStringW(static_cast<size_t>(n), c); };
  switch (letter) {
    case u'y':
    case u'u':
    case u'Y':
    case u'U':
    case u'r':
      // Only a run of exactly two gives the short year: "y" and "yyyy" both become "yyyy".
      return count == 2 ? u"yy" : u"yyyy";  // ICU's "y" is the full year
    case u'M':
    case u'L':
      // Five letters ask ICU for the narrow, one-letter month, which has no counterpart here, so
      // the abbreviated name is used.
      return count <= 4 ? repeat(u'M', count) : u"MMM";
    case u'd':
      // Longer runs are cut to two letters, because three or four d's would mean a day name in the
      // system's patterns.
      return repeat(u'd', count > 2 ? 2 : count);
    case u'E':
      return count <= 3 ? u"ddd" : u"dddd";
    case u'c':
    case u'e':
      // One or two of these letters mean the weekday as a number, which is dropped; three give the
      // short name and more give the full one.
      return count < 3 ? CStringW() : (count == 3 ? u"ddd" : u"dddd");
    case u'h':
    // ICU counts K from 0 to 11 and k from 1 to 24; they take the nearest 12-hour and 24-hour
    // letters.
    case u'K':
      return repeat(u'h', count > 2 ? 2 : count);
    case u'H':
    case u'k':
      return repeat(u'H', count > 2 ? 2 : count);
    case u'm':
    case u's':
      return repeat(letter, count > 2 ? 2 : count);
    case u'a':
    case u'b':
    case u'B':
      return u"tt";
    default:
      return {};
  }
}

// Rewrites an ICU date or time pattern into the system's pattern letters. Quoted literal
// text keeps its quotes; the no-break spaces ICU puts before designators become blanks.
CStringW ConvertIcuPattern(const CStringW& icu) {
  CStringW out;
  size_t i = 0;
  while (i < icu.size()) {
    const char16_t c = icu[i];
    if (c == u'\'') {
      const size_t end = icu.find(u'\'', i + 1);
      // A quote that is never closed takes the rest of the pattern as literal text. A doubled
      // quote is copied as a pair.
      const size_t stop = end == CStringW::npos ? icu.size() : end + 1;
      out.append(icu, i, stop - i);
      i = stop;
    } else if (IsPatternLetter(c)) {
      // Takes the whole run of one letter, since its length decides the form: "d. MMMM y" becomes
      // "d. MMMM yyyy".
      size_t j = i;
      while (j < icu.size() && icu[j] == c) ++j;
      out += ConvertRun(c, static_cast<int>(j - i));
      i = j;
    } else {
      out += (c == u'\u202F' || c == u'\u00A0') ? u' ' : c;
      ++i;
    }
  }
  // A dropped field can leave blanks at either end: "h:mm:ss a z" turns into "h:mm:ss tt " and
  // loses the last blank here. A pattern of blanks alone becomes empty.
  const size_t first = out.find_first_not_of(u' ');
  if (first == CStringW::npos) return {};
  return out.substr(first, out.find_last_not_of(u' ') - first + 1);
}

// "0", "1" or "2" by which of month, day and year comes first in the pattern.
CStringW DateOrderOf(const CStringW& pattern) {
  bool quoted = false;
  for (char16_t c : pattern) {
    // The quote flips the state, so letters inside literal text do not count: "'d' M/y" gives "0"
    // for the M, not "1".
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    if (c == u'M') return u"0";
    if (c == u'd') return u"1";
    if (c == u'y') return u"2";
  }
  return u"0";
}

// The profile of an ICU locale (ICU's default locale for null); nothing when ICU has no
// date data for its language. Throws when the Unicode module cannot be loaded.
std::optional<LocaleProfile> IcuProfile(const char* name) {
  std::string error;
  const UnicodeTable* unicode = LoadUnicodeModule(error);
  if (unicode == nullptr)
    throw std::runtime_error("the locale's date settings cannot be read: " + error);
  const auto data = std::make_unique<UnicodeLocaleData>();
  const std::int32_t found = unicode->localeDateData(name, data.get());
  // Kept apart from the not-found case, which callers answer with the en-US profile or by refusing
  // the name; a lack of memory must not look like that.
  if (found == kUnicodeNoMemory) throw std::bad_alloc();
  if (found != kUnicodeLocaleFound) return std::nullopt;

  LocaleProfile profile;
  profile.shortDate = ConvertIcuPattern(FromModule(data->shortDate));
  profile.time = ConvertIcuPattern(FromModule(data->time));
  // Read from the converted pattern, where ICU's other letters, such as L for the month or u for
  // the year, have already become M and y.
  profile.dateOrder = DateOrderOf(profile.shortDate);
  for (size_t i = 0; i < 12; ++i) {
    profile.months[i] = FromModule(data->months[i]);
    profile.abbrevMonths[i] = FromModule(data->abbrevMonths[i]);
  }
  for (size_t i = 0; i < 7; ++i) {
    profile.days[i] = FromModule(data->days[i]);
    profile.abbrevDays[i] = FromModule(data->abbrevDays[i]);
  }
  profile.am = FromModule(data->am);
  profile.pm = FromModule(data->pm);
  return profile;
}

struct LocaleState {
  std::mutex mutex;
  std::optional<LocaleProfile> override;
  std::optional<LocaleProfile> user;  // read from ICU at the first question
  unsigned generation = 1;
};

LocaleState& State() {
  static LocaleState* state = new LocaleState;  // lives as long as the process
  return *state;
}

// The index counts from 1, so MonthName 1 is January and DayName 1 is Monday; 0 or a number past
// the end gives null. Items with a single value ignore it. The pointer leads into the profile, so
// it may be used only while the mutex is held.
CStringW* Slot(LocaleProfile& profile, LocaleItem item, int index) {
  const auto pick = [index](auto& names) -> CStringW* {
    const int n = static_cast<int>(names.size());
    return index >= 1 && index <= n ? &names[static_cast<size_t>(index - 1)] : nullptr;
  };
  switch (item) {
    case LocaleItem::DateOrder:
      return &profile.dateOrder;
    case LocaleItem::ShortDatePattern:
      return &profile.shortDate;
    case LocaleItem::TimePattern:
      return &profile.time;
    case LocaleItem::MonthName:
      return pick(profile.months);
    case LocaleItem::AbbrevMonthName:
      return pick(profile.abbrevMonths);
    case LocaleItem::DayName:
      return pick(profile.days);
    case LocaleItem::AbbrevDayName:
      return pick(profile.abbrevDays);
    case LocaleItem::AmDesignator:
      return &profile.am;
    case LocaleItem::PmDesignator:
      return &profile.pm;
  }
  return nullptr;
}

}  // namespace

bool GetUserLocaleInfo(LocaleItem item, CStringW& out, int index) {
  // Cleared first, so a caller that gets false, or an exception from reading ICU, is not left with
  // an old value.
  out.clear();
  LocaleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  LocaleProfile* profile = nullptr;
  if (state.override) {
    profile = &*state.override;
  } else {
    if (!state.user) {
      // Done under the mutex, so threads asking at the same time read ICU once. If it throws, user
      // stays unset and the next question tries again. When ICU has no date data, en-US takes its
      // place.
      state.user = IcuProfile(nullptr);
      if (!state.user) state.user = FixedProfile("en-US");
    }
    profile = &*state.user;
  }
  const CStringW* answer = Slot(*profile, item, index);
  // An item that is present but empty counts as not found.
  if (answer == nullptr || answer->empty()) return false;
  out = *answer;
  return true;
}

bool GetUserLocaleInfoA(LocaleItem item, CString& out, int index) {
  CStringW wide;
  const bool found = GetUserLocaleInfo(item, wide, index);
  out = Utf16ToUtf8(wide);
  return found;
}

// A null or empty name removes the override, and the user's own settings answer again. A name that
// neither the fixed profiles nor ICU know returns false and leaves the current override in place.
bool SetUserLocaleOverride(const char* name) {
  std::optional<LocaleProfile> profile;
  if (name != nullptr && name[0] != '\0') {
    profile = FixedProfile(name);
    if (!profile) {
      // The profile is built before the mutex is taken, so other threads' questions need not wait
      // for ICU, and an exception changes nothing.
      profile = IcuProfile(name);
      if (!profile) return false;
    }
  }
  LocaleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.override = std::move(profile);
  ++state.generation;
  return true;
}

bool SetUserLocaleOverrideItem(LocaleItem item, const CStringW& value, int index) {
  LocaleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // With no override in force, the item is set on a fresh en-US profile. From then on the other
  // items answer from en-US too, not from the user's settings.
  if (!state.override) state.override = FixedProfile("en-US");
  CStringW* slot = Slot(*state.override, item, index);
  if (slot == nullptr) return false;
  *slot = value;
  ++state.generation;
  return true;
}

unsigned UserLocaleGeneration() {
  LocaleState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.generation;
}

}  // namespace qs::platform
