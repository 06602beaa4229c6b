// The cases of a randomised test of a reader (a fuzz test).  By default a
// test runs its own number of cases from its own seed, so that a failure
// repeats, and stops early when its time limit is up, so that a slow
// machine or the sanitizer build stays bounded.  Two settings make longer
// or other runs:
//
//   SURGE_FUZZ_SECONDS=s   run every fuzz test for s seconds, however many
//                          cases that takes
//   SURGE_FUZZ_SEED=n      start from seed n instead of the test's own
//
//     for (surge_testing::FuzzCases cases(7, 2000); cases.next();) {
//       std::mt19937& rng = cases.rng();
//       const std::string text = ...;              // made from rng
//       ASSERT_TRUE(holds(text)) << cases.where();
//     }
//
// Every case has a generator of its own, seeded from the seed and the
// case's number, so that the cases of a run do not depend on one another.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

namespace surge_testing {

inline constexpr const char* kFuzzSecondsVariable = "SURGE_FUZZ_SECONDS";
inline constexpr const char* kFuzzSeedVariable = "SURGE_FUZZ_SEED";

class FuzzCases {
 public:
  // `cases` cases from `seed`, within `limit` by default.
  FuzzCases(std::uint32_t seed, long cases, std::chrono::seconds limit = std::chrono::seconds(20))
      : seed_(seed), cases_(cases), limit_(limit), start_(std::chrono::steady_clock::now()) {
    if (const char* s = std::getenv(kFuzzSeedVariable))
      seed_ = static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
    if (const char* s = std::getenv(kFuzzSecondsVariable)) {
      const long seconds = std::strtol(s, nullptr, 10);
      if (seconds > 0) {
        cases_ = -1;  // no count: the time decides
        limit_ = std::chrono::seconds(seconds);
      }
    }
  }

  // Starts the next case; false when the run is over.
  bool next() {
    if (cases_ >= 0 && done_ >= cases_) return false;
    if (std::chrono::steady_clock::now() - start_ >= limit_) return false;
    number_ = done_++;
    std::seed_seq s{seed_, static_cast<std::uint32_t>(number_), static_cast<std::uint32_t>(number_ >> 32)};
    rng_.seed(s);
    return true;
  }

  std::mt19937& rng() { return rng_; }
  long long number() const { return number_; }
  long long done() const { return done_; }
  // For failure messages: how to run this case again.
  std::string where() const {
    return "fuzz case " + std::to_string(number_) + " of seed " + std::to_string(seed_) + " (" + kFuzzSeedVariable +
           "=" + std::to_string(seed_) + ")";
  }

 private:
  std::uint32_t seed_;
  long cases_;
  std::chrono::steady_clock::duration limit_;
  std::chrono::steady_clock::time_point start_;
  long long done_ = 0;
  long long number_ = -1;
  std::mt19937 rng_;
};

// A number of any magnitude a problem file can hold, or a special
// spelling that is one only in part or not at all.
inline std::string wild_number(std::mt19937& rng) {
  static const char* const kSpecial[] = {"0",     "-0",     "1e-45", "-1e-45", "3.4e38",    "-3.4e38", "3.5e38",
                                         "1e308", "1e-320", "NaN",   "Inf",    "-Infinity", "1.#INF",  "1e",
                                         ".",     "-",      "+5",    "1,5",    "2.5D-7",    "9",       "10"};
  std::uniform_int_distribution<int> pick(0, 9);
  if (pick(rng) == 0) return kSpecial[std::uniform_int_distribution<std::size_t>(0, std::size(kSpecial) - 1)(rng)];
  std::uniform_real_distribution<double> mant(-9.99, 9.99);
  std::uniform_int_distribution<int> exp10(-46, 39);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6e", mant(rng) * std::pow(10.0, exp10(rng)));
  return buf;
}

// `s` after one to four random edits: a byte flipped, a wild number or a
// separator put in, a span deleted or repeated, the text cut short.
inline std::string mutated(std::mt19937& rng, std::string s) {
  std::uniform_int_distribution<int> kind(0, 5);
  const int rounds = std::uniform_int_distribution<int>(1, 4)(rng);
  for (int r = 0; r < rounds; ++r) {
    const std::size_t at = s.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(rng);
    switch (kind(rng)) {
      case 0:  // flip a byte
        if (!s.empty()) s[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        break;
      case 1:  // insert a number of any kind
        s.insert(at, " " + wild_number(rng) + " ");
        break;
      case 2:  // delete a span
        s.erase(at, std::uniform_int_distribution<std::size_t>(1, 30)(rng));
        break;
      case 3:  // insert a line end or a separator
        s.insert(at, std::string(1, "\n\r, \t"[std::uniform_int_distribution<int>(0, 4)(rng)]));
        break;
      case 4:  // cut the file
        s.resize(at);
        break;
      default:  // duplicate a span
        s.insert(at, s.substr(at, std::uniform_int_distribution<std::size_t>(1, 40)(rng)));
        break;
    }
  }
  return s;
}

// Up to `max_len` bytes of any value.
inline std::string random_bytes(std::mt19937& rng, std::size_t max_len) {
  std::uniform_int_distribution<std::size_t> len(0, max_len);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(len(rng), '\0');
  for (char& c : s) c = static_cast<char>(byte(rng));
  return s;
}

}  // namespace surge_testing
