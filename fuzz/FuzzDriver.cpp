// The fuzzing targets' own driver, for builds without libFuzzer (GCC, the plain and the
// sanitizer builds of scripts/test.sh): runs every file of the corpus given, then a fixed
// number of mutations of them, each made from one seed so that a run is the same on every
// machine. It takes libFuzzer's flags where they mean the same, so that a command line works
// with both:
//
//     fuzz_NAME [-runs=N] [-seed=S] [-max_len=BYTES] [-timeout=SECONDS]
//               [-artifact_prefix=PATH] FILE_OR_FOLDER...
//
// -runs is the number of mutated inputs after the corpus (0 by default: only the files
// given run, which is how a reproducer is replayed). An input that crashes, sets off a
// sanitizer or runs longer than -timeout is written to PATH + "crash-N" or "timeout-N"
// before the process ends (N names the corpus file or the mutation). Each input is also
// kept in PATH + "fuzz-current" while it runs, removed when the whole run ends well: a
// process that ends in a way no handler sees (a sanitizer that exits, a kill) leaves it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// The sanitizers' runtime, when the program has one, calls this before it ends the process.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

// ---- The input being run, for the handlers that save it ----

const uint8_t* gData = nullptr;
size_t gSize = 0;
char gCrashPath[4096] = "";
char gTimeoutPath[4096] = "";
volatile sig_atomic_t gSaved = 0;

void WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void Say(const char* text) { WriteAll(STDERR_FILENO, text, std::strlen(text)); }

// Async-signal-safe: open, write and close only.
void SaveInput(const char* path) {
  if (gSaved || gData == nullptr || path[0] == '\0') return;
  gSaved = 1;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteAll(fd, gData, gSize);
  close(fd);
  Say("fuzz driver: the input is written to ");
  Say(path);
  Say("\n");
}

void OnCrash(int signal) {
  SaveInput(gCrashPath);
  // Die of the signal as the process would have without the handler.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnTimeout(int) {
  Say("fuzz driver: the input ran past -timeout\n");
  SaveInput(gTimeoutPath);
  _exit(70);
}

void OnSanitizerDeath() { SaveInput(gCrashPath); }

void InstallHandlers() {
  struct sigaction action {};
  action.sa_handler = &OnCrash;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
  action.sa_handler = &OnTimeout;
  sigaction(SIGALRM, &action, nullptr);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&OnSanitizerDeath);
}

// ---- Deterministic mutations ----

// splitmix64: the same numbers from the same seed on every machine and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n); 0 when n is 0.
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

using Bytes = std::vector<uint8_t>;

// Bytes that mean something in the product's formats: PDF delimiters, cabinet quotes,
// escapes and line ends, the extremes.
const uint8_t kInterestingBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '(', ')', '<', '>', '[',
                                     ']',  '{',  '}',  '/',  '\\', '%', '"', '=', '#', ' ',
                                     '\n', '\r', '\t', '0',  '9',  '-', '.', 'e', 'x', 'u'};

// Numbers that break counts, sizes and offsets, as the text formats write them.
const char* const kInterestingNumbers[] = {
    "0",           "-1",         "1",          "-0",         "255",        "256",
    "65535",       "65536",      "32768",      "2147483647", "2147483648", "-2147483648",
    "-2147483649", "4294967295", "4294967296", "99999",      "1e308",      "-1e308",
    "3.4e38",      "1e-310",     "nan",        "inf",        "0.000001",   "9223372036854775807"};

// Binary values of 1, 2, 4 and 8 bytes, written little- or big-endian.
const uint64_t kInterestingValues[] = {0,          1,          0x7F,       0x80,       0xFF,
                                       0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, ~0ull >> 1, ~0ull};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void Mutate(Bytes& data, const std::vector<Bytes>& corpus, Random& random, size_t maxLength) {
  const size_t size = data.size();
  switch (random.Below(10)) {
    case 0:  // flip a bit
      if (size > 0) data[random.Below(size)] ^= static_cast<uint8_t>(1u << random.Below(8));
      break;
    case 1:  // set a byte
      if (size > 0)
        data[random.Below(size)] = random.Below(2) == 0
                                       ? kInterestingBytes[random.Below(sizeof kInterestingBytes)]
                                       : static_cast<uint8_t>(random.Below(256));
      break;
    case 2: {  // insert bytes
      const size_t count = 1 + random.Below(8);
      Bytes inserted;
      for (size_t i = 0; i < count; ++i)
        inserted.push_back(random.Below(2) == 0
                               ? kInterestingBytes[random.Below(sizeof kInterestingBytes)]
                               : static_cast<uint8_t>(random.Below(256)));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(random.Below(size + 1)),
                  inserted.begin(), inserted.end());
      break;
    }
    case 3: {  // delete a range
      if (size == 0) break;
      const size_t at = random.Below(size);
      const size_t count = 1 + random.Below(std::min<size_t>(size - at, 1 + size / 8));
      data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + count));
      break;
    }
    case 4: {  // copy a range of the input elsewhere in it (repeats, deeper nesting)
      if (size == 0) break;
      const size_t from = random.Below(size);
      const size_t count = 1 + random.Below(std::min<size_t>(size - from, 256));
      const Bytes chunk(data.begin() + static_cast<std::ptrdiff_t>(from),
                        data.begin() + static_cast<std::ptrdiff_t>(from + count));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(random.Below(size + 1)), chunk.begin(),
                  chunk.end());
      break;
    }
    case 5: {  // splice in a range of another corpus file
      const Bytes& other = corpus[random.Below(corpus.size())];
      if (other.empty()) break;
      const size_t from = random.Below(other.size());
      const size_t count = 1 + random.Below(std::min<size_t>(other.size() - from, 512));
      const size_t at = random.Below(size + 1);
      const size_t replaced = random.Below(2) == 0 ? 0 : std::min(size - at, count);
      data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + replaced));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(at),
                  other.begin() + static_cast<std::ptrdiff_t>(from),
                  other.begin() + static_cast<std::ptrdiff_t>(from + count));
      break;
    }
    case 6:
    case 7: {  // replace a number written in the text by an interesting one
      if (size == 0) break;
      size_t at = random.Below(size);
      while (at < size && !IsDigit(data[at])) ++at;
      if (at == size) {
        at = 0;
        while (at < size && !IsDigit(data[at])) ++at;
      }
      if (at == size) break;
      size_t begin = at, end = at;
      while (begin > 0 &&
             (IsDigit(data[begin - 1]) || data[begin - 1] == '.' || data[begin - 1] == '-'))
        --begin;
      while (end < size && (IsDigit(data[end]) || data[end] == '.')) ++end;
      const char* number = kInterestingNumbers[random.Below(sizeof kInterestingNumbers /
                                                            sizeof *kInterestingNumbers)];
      data.erase(data.begin() + static_cast<std::ptrdiff_t>(begin),
                 data.begin() + static_cast<std::ptrdiff_t>(end));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(begin), number,
                  number + std::strlen(number));
      break;
    }
    case 8: {  // overwrite with an interesting binary value
      const size_t width = size_t{1} << random.Below(4);
      if (size < width) break;
      const size_t at = random.Below(size - width + 1);
      const uint64_t value =
          kInterestingValues[random.Below(sizeof kInterestingValues / sizeof *kInterestingValues)];
      const bool bigEndian = random.Below(2) == 0;
      for (size_t i = 0; i < width; ++i) {
        const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        data[at + i] = static_cast<uint8_t>(value >> shift);
      }
      break;
    }
    default:  // cut the input short
      if (size > 0) data.resize(random.Below(size));
      break;
  }
  if (data.size() > maxLength) data.resize(maxLength);
}

// ---- Running ----

struct Options {
  long runs = 0;
  uint64_t seed = 1;
  size_t maxLength = 1 << 20;
  unsigned timeout = 0;
  std::string artifactPrefix = "./";
  std::vector<std::string> inputs;
};

bool Flag(const std::string& arg, const char* name, std::string& value) {
  const std::string prefix = std::string("-") + name + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string gCurrentPath;

void RunOne(const Bytes& input, const Options& options, const std::string& name) {
  {
    std::ofstream current(gCurrentPath, std::ios::binary | std::ios::trunc);
    current.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
  }
  std::snprintf(gCrashPath, sizeof gCrashPath, "%scrash-%s", options.artifactPrefix.c_str(),
                name.c_str());
  std::snprintf(gTimeoutPath, sizeof gTimeoutPath, "%stimeout-%s", options.artifactPrefix.c_str(),
                name.c_str());
  // The input gets a buffer of its own size, so that a read past its end is seen.
  auto* copy = new uint8_t[std::max<size_t>(input.size(), 1)];
  std::copy(input.begin(), input.end(), copy);
  gData = copy;
  gSize = input.size();
  if (options.timeout > 0) alarm(options.timeout);
  LLVMFuzzerTestOneInput(copy, input.size());
  if (options.timeout > 0) alarm(0);
  gData = nullptr;
  delete[] copy;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (Flag(arg, "runs", value)) {
      options.runs = std::strtol(value.c_str(), nullptr, 10);
    } else if (Flag(arg, "seed", value)) {
      options.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (Flag(arg, "max_len", value)) {
      options.maxLength = std::max<size_t>(1, std::strtoull(value.c_str(), nullptr, 10));
    } else if (Flag(arg, "timeout", value)) {
      options.timeout = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (Flag(arg, "artifact_prefix", value)) {
      options.artifactPrefix = value;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "fuzz driver: ignoring %s (a libFuzzer flag this driver lacks)\n",
                   arg.c_str());
    } else {
      options.inputs.push_back(arg);
    }
  }
  gCurrentPath = options.artifactPrefix + "fuzz-current";
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  InstallHandlers();

  // The corpus: the files given and every file below the folders given, in name order.
  std::vector<std::string> files;
  for (const std::string& input : options.inputs) {
    std::error_code error;
    if (std::filesystem::is_directory(input, error)) {
      std::vector<std::string> found;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(input)) {
        if (entry.is_regular_file()) found.push_back(entry.path().string());
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(input, error)) {
      files.push_back(input);
    } else {
      std::fprintf(stderr, "fuzz driver: no file or folder %s\n", input.c_str());
      return 2;
    }
  }
  std::vector<Bytes> corpus;
  for (const std::string& file : files) {
    corpus.push_back(ReadFile(file));
    if (corpus.back().size() > options.maxLength) corpus.back().resize(options.maxLength);
  }

  for (size_t i = 0; i < corpus.size(); ++i) RunOne(corpus[i], options, std::to_string(i));

  if (options.runs > 0 && corpus.empty()) corpus.emplace_back();
  Random random(options.seed);
  for (long run = 0; run < options.runs; ++run) {
    Bytes input = corpus[random.Below(corpus.size())];
    for (size_t steps = 1 + random.Below(4); steps > 0; --steps)
      Mutate(input, corpus, random, options.maxLength);
    RunOne(input, options, "run" + std::to_string(run));
  }
  std::remove(gCurrentPath.c_str());
  std::fprintf(stderr, "fuzz driver: %zu corpus files and %ld mutated inputs ran\n", files.size(),
               options.runs);
  return 0;
}
