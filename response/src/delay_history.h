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

// The waves of each mode that left either end, one pair per internal step
// (the wave that left end 1, the wave that left end 2), kept for exactly
// the mode's delay.  The wave of mode k that arrives at one end at step q
// is the linear interpolation between the waves that left the other end at
// steps q - whole_k and q - whole_k - 1, for a delay of whole_k + frac_k
// internal steps.
//
// Each mode has a ring of whole_k + 1 pairs: the slot of step q holds the
// pair of step q - whole_k - 1 until step q writes its own there, and the
// next slot that of step q - whole_k.  One pair more mirrors the first
// slot, so that the second read never wraps.  The line holds nothing more
// than its waves in flight: a short run touches few fresh pages, and a long
// one needs no room to move frames in.  The memory may come from an earlier
// run (SimulationMemory), which then touches no fresh pages at all.
//
// Between the steps at which some ring wraps, every slot moves on by one
// pair a step: the slots are then their ring's base plus one offset that
// all share, and a step checks nothing else.
class History {
 public:
  History(const ModalLine& m, double h, long long total, SimulationMemory* memory) {
    std::size_t need = 0;
    long length[kMaxConductors];
    for (int k = 0; k < m.n; ++k) {
      const double d = delay_in_steps(m.delay[k], h);
      if (std::floor(d) > static_cast<double>(total)) {
        silent_[silent_count_++] = k;  // it never arrives
        continue;
      }
      const long whole = static_cast<long>(std::floor(d));
      const double frac = d - std::floor(d);
      const int r = count_++;
      mode_[r] = k;
      newer_[r] = Pair{1 - frac, 1 - frac};
      older_[r] = Pair{frac, frac};
      length[r] = whole + 1;
      // At the step `whole` the wave of t = 0 would be interpolated with
      // the rest before it.
      if (frac > 0) first_arrival_.push_back({whole, k});
      need += 2 * static_cast<std::size_t>(length[r] + 1);
    }
    std::sort(first_arrival_.begin(), first_arrival_.end());
    next_arrival_ = first_arrival_.empty() ? -1 : first_arrival_[0].first;
    platform::LargeArray& b = memory ? memory->waves : own_;
    if (b.size() < need) {
      b = platform::LargeArray();  // the old memory goes before the new comes
      b = platform::LargeArray(need);
    }
    // The rest before t = 0.  Written even where the memory is new: the
    // first reads would otherwise map each page as zeros, and the first
    // write fault it a second time.
    std::fill(b.data(), b.data() + need, 0.0);
    double* at = b.data();
    for (int r = 0; r < count_; ++r) {
      first_[r] = base_[r] = at;
      at += 2 * length[r];
      mirror_[r] = at;
      at += 2;
    }
  }

  // The waves arriving at both ends at the current step q (not the first):
  // a0 at end 1 from end 2, a1 at end 2 from end 1.
  void arriving(long long q, double* __restrict a0, double* __restrict a1) {
    const std::ptrdiff_t offset = offset_;
    const int count = count_;
    for (int r = 0; r < count; ++r) {
      const Pair* slot = reinterpret_cast<const Pair*>(base_[r] + offset);
      const Pair a = newer_[r] * slot[1] + older_[r] * slot[0];
      a1[mode_[r]] = a[0];
      a0[mode_[r]] = a[1];
    }
    for (int s = 0; s < silent_count_; ++s) a0[silent_[s]] = a1[silent_[s]] = 0;
    // The line is at rest before t = 0, and a wave that left in the step
    // before t = 0 is 0: the front of a generator switched on at t = 0
    // arrives whole at the first step after its delay, not spread over
    // the step before.
    if (q == next_arrival_) [[unlikely]]
      first_arrivals(q, a0, a1);
  }

  // The waves leaving both ends at the current step, w0 from end 1 and w1
  // from end 2; the step is then over.
  void push(const double* w0, const double* w1) {
    if (quiet_ == 0) [[unlikely]] {
      push_and_wrap(w0, w1);
      return;
    }
    const std::ptrdiff_t offset = offset_;
    const int count = count_;
    for (int r = 0; r < count; ++r) *reinterpret_cast<Pair*>(base_[r] + offset) = Pair{w0[mode_[r]], w1[mode_[r]]};
    offset_ = offset + 2;
    --quiet_;
  }

  // Doubles held for a run of `total` internal steps h.
  static double doubles(const ModalLine& m, double h, double total) {
    double count = 0;
    for (int k = 0; k < m.n; ++k) {
      const double d = std::floor(delay_in_steps(m.delay[k], h));
      if (d <= total) count += 2 * (d + 2);
    }
    return count;
  }

 private:
  // Pairs of doubles: the two directions of a mode, or its two weights.
  // The slots are read and written as pairs (a vector of doubles may
  // stand for the doubles it holds); each ring starts on a pair, and the
  // memory on 16 bytes.
  typedef double Pair __attribute__((vector_size(16)));

  void first_arrivals(long long q, double* a0, double* a1) {
    for (; arrival_ < first_arrival_.size() && first_arrival_[arrival_].first == q; ++arrival_)
      a0[first_arrival_[arrival_].second] = a1[first_arrival_[arrival_].second] = 0;
    next_arrival_ = arrival_ < first_arrival_.size() ? first_arrival_[arrival_].first : -1;
  }

  // A step at which some slot is the first of its ring (whose mirror takes
  // the pair too) or moves past the last: each slot is taken as its own
  // base again, and the steps until the next such step are counted.
  void push_and_wrap(const double* w0, const double* w1) {
    quiet_ = -1;
    for (int r = 0; r < count_; ++r) {
      double* slot = base_[r] + offset_;
      const Pair w{w0[mode_[r]], w1[mode_[r]]};
      *reinterpret_cast<Pair*>(slot) = w;
      if (slot == first_[r]) *reinterpret_cast<Pair*>(mirror_[r]) = w;
      slot += 2;
      if (slot == mirror_[r]) slot = first_[r];
      base_[r] = slot;
      // Steps before one that writes the first slot or the last (whose
      // slot then moves back to the first).
      const long long free = slot == first_[r] ? 0 : (mirror_[r] - slot) / 2 - 1;
      if (quiet_ < 0 || free < quiet_) quiet_ = free;
    }
    offset_ = 0;
    if (quiet_ < 0) quiet_ = 1LL << 62;  // no ring at all
  }

  int count_ = 0, silent_count_ = 0;
  int mode_[kMaxConductors] = {};    // the mode of each ring
  int silent_[kMaxConductors] = {};  // the modes that never arrive
  double* base_[kMaxConductors] = {};
  double* first_[kMaxConductors] = {};
  double* mirror_[kMaxConductors] = {};  // the copy of slot 0, after the last
  Pair newer_[kMaxConductors] = {}, older_[kMaxConductors] = {};  // weights of q - whole, q - whole - 1
  std::ptrdiff_t offset_ = 0;  // of every slot from its base, in doubles
  long long quiet_ = 0;        // steps to the next one that wraps or writes a first slot
  platform::LargeArray own_;
  std::vector<std::pair<long long, int>> first_arrival_;  // (step, mode)
  std::size_t arrival_ = 0;
  long long next_arrival_ = -1;
};

// Bytes that the history of a run of `total` internal steps h holds.
inline double history_bytes(const ModalLine& m, double h, double total) {
  return History::doubles(m, h, total) * sizeof(double);
}

}  // namespace response
