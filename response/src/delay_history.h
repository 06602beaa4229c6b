// The modal waves that travel along the line, kept for their delays.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "response/modal.h"
#include "response/solver.h"

namespace response {

// A modal delay in internal steps h, at least 1 (a delay equal to the step,
// rounded down), and taken as the whole number it is within rounding:
// such a delay needs no interpolation.
inline double delay_in_steps(double delay, double h) {
  double d = delay / h;
  if (std::fabs(d - std::round(d)) <= 1e-6) d = std::round(d);
  return std::max(d, 1.0);
}

// The modal waves that leave each end, as frames of n values, one frame
// per internal step, kept for the longest delay.  The wave of mode k that
// arrives at the other end at step q is the linear interpolation between
// the frames of steps q - whole_k and q - whole_k - 1, for a delay of
// whole_k + frac_k internal steps.  Frames are written one after the other
// and the last ones moved back to the front when the buffer is full, so
// that reading needs no wrapping.  The buffers may come from an earlier
// run (SimulationMemory), which then touches no fresh pages.
class History {
 public:
  History(const ModalLine& m, double h, long long total, SimulationMemory* memory) : n_(m.n) {
    long longest = 0;
    for (int k = 0; k < n_; ++k) {
      const double d = delay_in_steps(m.delay[k], h);
      Mode& md = mode_[k];
      if (std::floor(d) > static_cast<double>(total)) continue;  // never arrives: weights 0
      md.whole = static_cast<long>(std::floor(d));
      const double frac = d - std::floor(d);
      md.newer = 1 - frac;
      md.older = frac;
      longest = std::max(longest, md.whole);
    }
    keep_ = longest + 2;
    capacity_ = capacity(keep_, total, n_);
    for (int k = 0; k < n_; ++k) {
      Mode& md = mode_[k];
      md.at_newer = -static_cast<std::ptrdiff_t>(md.whole) * n_ + k;
      md.at_older = md.at_newer - n_;
      // At the step `whole` the wave of t = 0 is interpolated with the
      // rest before it.
      if (md.older > 0 && md.whole > 0) first_arrival_.push_back({md.whole, k});
    }
    std::sort(first_arrival_.begin(), first_arrival_.end());
    platform::LargeArray* buffers = memory ? memory->frames : own_;
    const std::size_t need = static_cast<std::size_t>(capacity_) * n_;
    for (int e = 0; e < 2; ++e) {
      platform::LargeArray& b = buffers[e];
      if (b.size() >= need) {
        std::fill(b.data(), b.data() + static_cast<std::size_t>(keep_) * n_, 0.0);  // the rest before t = 0
      } else {
        b = platform::LargeArray();  // the old memory goes before the new comes
        b = platform::LargeArray(need);
      }
      frames_[e] = b.data();
      next_[e] = keep_;
    }
  }

  // The waves arriving at end e at the current step (not the first), from
  // the other end.
  void arriving(int e, double* a) const {
    const double* now = frames_[1 - e] + static_cast<std::size_t>(next_[1 - e]) * n_;
    for (int k = 0; k < n_; ++k) {
      const Mode& md = mode_[k];
      a[k] = md.newer * now[md.at_newer] + md.older * now[md.at_older];
    }
  }

  // The line is at rest before t = 0, and a wave that left in the step
  // before t = 0 is 0: the front of a generator switched on at t = 0
  // arrives whole at the first step after its delay, not spread over the
  // step before.  Corrects the arriving waves a0, a1 of both ends at step q.
  void rest_before_start(long long q, double* a0, double* a1) {
    for (; arrival_ < first_arrival_.size() && first_arrival_[arrival_].first == q; ++arrival_)
      a0[first_arrival_[arrival_].second] = a1[first_arrival_[arrival_].second] = 0;
  }

  // The waves leaving end e at the current step.
  void push(int e, const double* wave) {
    double* f = frames_[e];
    double* frame = f + static_cast<std::size_t>(next_[e]) * n_;
    for (int k = 0; k < n_; ++k) frame[k] = wave[k];
    if (++next_[e] == capacity_) {
      const std::size_t kept = static_cast<std::size_t>(keep_) * n_, end = static_cast<std::size_t>(capacity_) * n_;
      std::copy(f + end - kept, f + end, f);
      next_[e] = keep_;
    }
  }

  // Frames held for `keep` frames of n waves that must stay readable in a
  // run of `total` steps: room to write as many again before they are
  // moved back (an eighth as many in a history of more than 4 MB, which
  // moves them more often and needs less memory), or the whole run.
  static long capacity(long keep, long long total, int n) {
    const bool large = static_cast<double>(keep) * n * sizeof(double) > 4e6;
    const long room = large ? keep / 8 : std::max(keep, 1024L);
    return keep + static_cast<long>(std::min<long long>(room, total + 2));
  }

 private:
  struct Mode {
    long whole = 0;
    double newer = 0, older = 0;  // weights of the frames q - whole and q - whole - 1
    std::ptrdiff_t at_newer = 0, at_older = 0;  // their offsets from the frame of step q
  };
  int n_;
  Mode mode_[kMaxConductors];
  long keep_ = 0, capacity_ = 0;
  platform::LargeArray own_[2];
  double* frames_[2] = {};
  long next_[2] = {};  // frame of the current step
  std::vector<std::pair<long, int>> first_arrival_;  // (step, mode)
  std::size_t arrival_ = 0;
};

// Bytes that the history of a run of `total` internal steps h holds.
inline double history_bytes(const ModalLine& m, double h, double total) {
  double longest = 0;
  for (int k = 0; k < m.n; ++k) {
    const double d = std::floor(delay_in_steps(m.delay[k], h));
    if (d <= total) longest = std::max(longest, d);
  }
  return 2.0 * static_cast<double>(History::capacity(static_cast<long>(longest) + 2, static_cast<long long>(total), m.n)) *
         m.n * sizeof(double);
}

}  // namespace response
