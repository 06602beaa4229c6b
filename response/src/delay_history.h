// The modal waves that travel along the line, kept for their delays.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "response/column_product.h"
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

// The waves of each mode that left either end, one per internal step, kept
// for exactly the mode's delay.  The wave of mode k that arrives at one end
// at step q is the linear interpolation between the waves that left the
// other end at steps q - whole_k and q - whole_k - 1, for a delay of
// whole_k + frac_k internal steps.
//
// Each mode has a ring of whole_k + 1 slots for each direction: the slot of
// step q holds the wave of step q - whole_k - 1 until step q writes its own
// there, and the next slot that of step q - whole_k.  One slot more mirrors
// the first, so that the second read never wraps.  The line holds nothing
// more than its waves in flight: a short run touches few fresh pages, and a
// long one needs no room to move waves in.  The memory may come from an
// earlier run (SimulationMemory), which then touches no fresh pages at all.
//
// The waves arriving in a block of steps all left before it when the block
// is no longer than the shortest delay (block_limit()): a block is read
// whole, stepped, and written whole.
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
      arrives_[k] = true;
      whole_of_[k] = whole;
      frac_of_[k] = frac;
      newer_[r] = 1 - frac;
      older_[r] = frac;
      length_[r] = length[r] = whole + 1;
      shortest_ = std::min(shortest_, whole);
      // At the step `whole` the wave of t = 0 would be interpolated with
      // the rest before it.
      if (frac > 0) first_arrival_.push_back({whole, k});
      need += 2 * static_cast<std::size_t>(length[r] + 1);
    }
    std::sort(first_arrival_.begin(), first_arrival_.end());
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
    for (int r = 0; r < count_; ++r)
      for (int d = 0; d < 2; ++d) {
        ring_[r][d] = at;
        at += length[r] + 1;
      }
  }

  // The longest block that the delays allow.
  long block_limit() const { return shortest_; }

  // Mode k's delay as whole + frac internal steps (0 <= frac < 1), and
  // whether it arrives within the run at all.
  bool arrives(int k) const { return arrives_[k]; }
  long whole(int k) const { return whole_of_[k]; }
  double frac(int k) const { return frac_of_[k]; }

  // The waves arriving in the block of `steps` steps from q (not the first
  // step): at end 1 (from end 2) in a0, at end 2 (from end 1) in a1, mode k
  // at [k * kBlockSteps + j] for the step q + j.
  void arriving(long long q, int steps, double* __restrict a0, double* __restrict a1) const {
    const Interpolation interpolate = column_products().interpolate;
    for (int r = 0; r < count_; ++r) {
      const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(mode_[r]) * kBlockSteps;
      const double wn = newer_[r], wo = older_[r];
      long at = at_[r];
      for (int j = 0; j < steps;) {
        // As far as the end of the ring (whose mirror is the first slot).
        const int part = static_cast<int>(std::min<long>(steps - j, length_[r] - at));
        const double* from1 = ring_[r][1] + at;  // left end 2
        const double* from0 = ring_[r][0] + at;  // left end 1
        interpolate(wn, wo, from1, a0 + row + j, part);
        interpolate(wn, wo, from0, a1 + row + j, part);
        j += part;
        at = 0;
      }
    }
    for (int s = 0; s < silent_count_; ++s) {
      const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(silent_[s]) * kBlockSteps;
      std::fill(a0 + row, a0 + row + steps, 0.0);
      std::fill(a1 + row, a1 + row + steps, 0.0);
    }
    // The line is at rest before t = 0, and a wave that left in the step
    // before t = 0 is 0: the front of a generator switched on at t = 0
    // arrives whole at the first step after its delay, not spread over
    // the step before.
    for (std::size_t e = arrival_; e < first_arrival_.size() && first_arrival_[e].first < q + steps; ++e) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first_arrival_[e].second) * kBlockSteps +
                                static_cast<std::ptrdiff_t>(first_arrival_[e].first - q);
      a0[at] = a1[at] = 0;
    }
  }

  // The same for one step q alone: mode k at a0[k] and a1[k].
  void arriving(long long q, double* __restrict a0, double* __restrict a1) const {
    for (int r = 0; r < count_; ++r) {
      const double* from0 = ring_[r][0] + at_[r];
      const double* from1 = ring_[r][1] + at_[r];
      a0[mode_[r]] = newer_[r] * from1[1] + older_[r] * from1[0];
      a1[mode_[r]] = newer_[r] * from0[1] + older_[r] * from0[0];
    }
    for (int s = 0; s < silent_count_; ++s) a0[silent_[s]] = a1[silent_[s]] = 0;
    for (std::size_t e = arrival_; e < first_arrival_.size() && first_arrival_[e].first == q; ++e)
      a0[first_arrival_[e].second] = a1[first_arrival_[e].second] = 0;
  }

  // The waves leaving both ends in the step read last, mode k at w0[k]
  // and w1[k]; the step is then over.
  void push(const double* w0, const double* w1) {
    for (int r = 0; r < count_; ++r) {
      const long at = at_[r];
      double* to0 = ring_[r][0];
      double* to1 = ring_[r][1];
      to0[at] = w0[mode_[r]];
      to1[at] = w1[mode_[r]];
      if (at == 0) {
        to0[length_[r]] = to0[0];
        to1[length_[r]] = to1[0];
      }
      at_[r] = at + 1 == length_[r] ? 0 : at + 1;
    }
    ++step_;
    while (arrival_ < first_arrival_.size() && first_arrival_[arrival_].first < step_) ++arrival_;
  }

  // The waves leaving both ends in the block of `steps` steps read last
  // (or at t = 0, one step): from end 1 in w0, from end 2 in w1, laid out as
  // arriving() writes them.  The steps are then over.
  void push(int steps, const double* w0, const double* w1) {
    for (int r = 0; r < count_; ++r) {
      const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(mode_[r]) * kBlockSteps;
      long at = at_[r];
      for (int j = 0; j < steps;) {
        const int part = static_cast<int>(std::min<long>(steps - j, length_[r] - at));
        for (int d = 0; d < 2; ++d) {
          double* slot = ring_[r][d];
          std::copy(d == 0 ? w0 + row + j : w1 + row + j, (d == 0 ? w0 : w1) + row + j + part, slot + at);
          if (at == 0) slot[length_[r]] = slot[0];
        }
        j += part;
        at += part;
        if (at == length_[r]) at = 0;
      }
      at_[r] = at;
    }
    step_ += steps;
    while (arrival_ < first_arrival_.size() && first_arrival_[arrival_].first < step_) ++arrival_;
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
  int count_ = 0, silent_count_ = 0;
  int mode_[kMaxConductors] = {};         // the mode of each ring
  int silent_[kMaxConductors] = {};       // the modes that never arrive
  double* ring_[kMaxConductors][2] = {};  // by the end the waves left
  long length_[kMaxConductors] = {};
  double newer_[kMaxConductors] = {}, older_[kMaxConductors] = {};  // weights of q - whole, q - whole - 1
  long shortest_ = std::numeric_limits<long>::max();
  bool arrives_[kMaxConductors] = {};  // by mode
  long whole_of_[kMaxConductors] = {};
  double frac_of_[kMaxConductors] = {};
  long at_[kMaxConductors] = {};  // by ring: the slot of the current step
  long long step_ = 0;            // steps written: the current step
  platform::LargeArray own_;
  std::vector<std::pair<long long, int>> first_arrival_;  // (step, mode)
  std::size_t arrival_ = 0;
};

// Bytes that the history of a run of `total` internal steps h holds.
inline double history_bytes(const ModalLine& m, double h, double total) {
  return History::doubles(m, h, total) * sizeof(double);
}

}  // namespace response
