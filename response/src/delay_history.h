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
// for exactly the mode's delay.  For a delay of whole_k + frac_k internal
// steps, the wave of mode k that arrives at one end at step q is read at
// q - whole_k - frac_k from the waves that left the other end: by the
// cubic through the steps q - whole_k - 2 .. q - whole_k + 1, or, for a
// delay of less than two steps (whose newest point is not known before
// the step), by the straight line between q - whole_k - 1 and q - whole_k.
// The cubic through four points has no error for waves that bend as
// cubics do, where the straight line leaves a share of the bend in every
// read that adds up over the echoes of a long run; the fronts of the
// waves, where they do not bend smoothly, are carried apart (simulate).
//
// Each mode has a ring for each direction of the `span` steps it reads
// from (whole_k + 2 for the cubic, whole_k + 1 for the line): the slot of
// step q holds the oldest of them until step q writes its own there.
// Slots beyond the ring mirror its first ones, so that a read never wraps.
// The line holds nothing more than its waves in flight: a short run
// touches few fresh pages, and a long one needs no room to move waves in.
// The memory may come from an earlier run (SimulationMemory), which then
// touches no fresh pages at all.  The line is at rest before t = 0: the
// steps before it read as 0.
//
// The waves arriving in a block of steps all left before it when the block
// is no longer than block_limit(): a block is read whole, stepped, and
// written whole.
class History {
 public:
  // The weights of a read `newer` (1 - frac) of a step after its second
  // point: for the cubic, at the points -1, 0, 1, 2 from that point.
  static void cubic_weights(double newer, double* w) {
    const double u = newer;
    w[0] = -u * (u - 1) * (u - 2) / 6;
    w[1] = (u + 1) * (u - 1) * (u - 2) / 2;
    w[2] = -(u + 1) * u * (u - 2) / 2;
    w[3] = (u + 1) * u * (u - 1) / 6;
  }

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
      ring_of_[k] = r;
      arrives_[k] = true;
      whole_of_[k] = whole;
      frac_of_[k] = frac;
      cubic_[r] = whole >= 2 && frac > 0;
      if (cubic_[r]) {
        cubic_weights(1 - frac, weight_[r]);
        length_[r] = length[r] = whole + 2;
      } else {
        weight_[r][0] = frac;
        weight_[r][1] = 1 - frac;
        length_[r] = length[r] = whole + 1;
      }
      shortest_ = std::min(shortest_, whole - (cubic_[r] ? 1 : 0));
      need += 2 * static_cast<std::size_t>(length[r] + kMirrored);
    }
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
        at += length[r] + kMirrored;
      }
  }

  // The longest block that the delays allow.
  long block_limit() const { return shortest_; }

  // Mode k's delay as whole + frac internal steps (0 <= frac < 1), and
  // whether it arrives within the run at all.
  bool arrives(int k) const { return arrives_[k]; }
  long whole(int k) const { return whole_of_[k]; }
  double frac(int k) const { return frac_of_[k]; }

  // The reads of mode k that a front at x (internal steps from t = 0)
  // changes, and the change of each, for a jump and a kink (times the
  // step) there: the difference of the front's own value at the point read
  // from the interpolation of its values at the steps.  `sink(step, dv)`
  // takes each (in order of the steps).
  template <typename Sink>
  void front_reads(int k, double x, double jump, double kink, const Sink& sink) const {
    const int r = ring_of(k);
    const double frac = frac_of_[k];
    if (frac == 0) return;  // read from a step exactly
    const long long whole = whole_of_[k];
    const double c = std::ceil(x);
    auto value = [&](double t) { return t >= x ? jump + kink * (t - x) : 0.0; };
    if (cubic_[r]) {
      // Reads between n and n + 1 for n = c - 2 .. c, whose points
      // n - 1 .. n + 2 lie on both sides of x.
      for (int d = 0; d < 3; ++d) {
        const double n = c - 2 + d;
        const double read = value(n + 1 - frac);
        const double got = weight_[r][0] * value(n - 1) + weight_[r][1] * value(n) + weight_[r][2] * value(n + 1) +
                           weight_[r][3] * value(n + 2);
        sink(static_cast<long long>(n) + whole + 1, read - got);
      }
    } else {
      const double n = c - 1;
      const double read = value(n + 1 - frac);
      sink(static_cast<long long>(n) + whole + 1, read - weight_[r][1] * value(n + 1) - weight_[r][0] * value(n));
    }
  }
  // The last step whose read a front at x changes.
  long long last_read(int k, double x) const {
    return static_cast<long long>(std::ceil(x)) + whole_of_[k] + (cubic_[ring_of(k)] ? 1 : 0);
  }
  long long first_read(int k, double x) const {
    return static_cast<long long>(std::ceil(x)) + whole_of_[k] - (cubic_[ring_of(k)] ? 1 : 0);
  }

  // The waves arriving in the block of `steps` steps from q (not the first
  // step): at end 1 (from end 2) in a0, at end 2 (from end 1) in a1, mode k
  // at [k * kBlockSteps + j] for the step q + j.
  void arriving(long long, int steps, double* __restrict a0, double* __restrict a1) const {
    const ColumnProducts& products = column_products();
    for (int r = 0; r < count_; ++r) {
      const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(mode_[r]) * kBlockSteps;
      long at = at_[r];
      for (int j = 0; j < steps;) {
        // As far as the end of the ring (whose mirror is its first slots).
        const int part = static_cast<int>(std::min<long>(steps - j, length_[r] - at));
        const double* from1 = ring_[r][1] + at;  // left end 2
        const double* from0 = ring_[r][0] + at;  // left end 1
        if (cubic_[r]) {
          products.interpolate_cubic(weight_[r], from1, a0 + row + j, part);
          products.interpolate_cubic(weight_[r], from0, a1 + row + j, part);
        } else {
          products.interpolate(weight_[r][1], weight_[r][0], from1, a0 + row + j, part);
          products.interpolate(weight_[r][1], weight_[r][0], from0, a1 + row + j, part);
        }
        j += part;
        at = 0;
      }
    }
    for (int s = 0; s < silent_count_; ++s) {
      const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(silent_[s]) * kBlockSteps;
      std::fill(a0 + row, a0 + row + steps, 0.0);
      std::fill(a1 + row, a1 + row + steps, 0.0);
    }
  }

  // The same for one step q alone: mode k at a0[k] and a1[k].
  void arriving(long long, double* __restrict a0, double* __restrict a1) const {
    for (int r = 0; r < count_; ++r) {
      const double* from0 = ring_[r][0] + at_[r];
      const double* from1 = ring_[r][1] + at_[r];
      const double* w = weight_[r];
      if (cubic_[r]) {
        a0[mode_[r]] = w[0] * from1[0] + w[1] * from1[1] + w[2] * from1[2] + w[3] * from1[3];
        a1[mode_[r]] = w[0] * from0[0] + w[1] * from0[1] + w[2] * from0[2] + w[3] * from0[3];
      } else {
        a0[mode_[r]] = w[1] * from1[1] + w[0] * from1[0];
        a1[mode_[r]] = w[1] * from0[1] + w[0] * from0[0];
      }
    }
    for (int s = 0; s < silent_count_; ++s) a0[silent_[s]] = a1[silent_[s]] = 0;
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
      if (at < kMirrored) {
        to0[length_[r] + at] = to0[at];
        to1[length_[r] + at] = to1[at];
      }
      at_[r] = at + 1 == length_[r] ? 0 : at + 1;
    }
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
          const double* from = (d == 0 ? w0 : w1) + row + j;
          std::copy(from, from + part, slot + at);
          for (long i = at; i < kMirrored && i < at + part; ++i) slot[length_[r] + i] = slot[i];
        }
        j += part;
        at += part;
        if (at == length_[r]) at = 0;
      }
      at_[r] = at;
    }
  }

  // Doubles held for a run of `total` internal steps h.
  static double doubles(const ModalLine& m, double h, double total) {
    double count = 0;
    for (int k = 0; k < m.n; ++k) {
      const double d = std::floor(delay_in_steps(m.delay[k], h));
      if (d <= total) count += 2 * (d + 2 + kMirrored);
    }
    return count;
  }

 private:
  static constexpr long kMirrored = 3;
  int ring_of(int k) const { return ring_of_[k]; }

  int count_ = 0, silent_count_ = 0;
  int mode_[kMaxConductors] = {};         // the mode of each ring
  int ring_of_[kMaxConductors] = {};      // the ring of each mode that arrives
  int silent_[kMaxConductors] = {};       // the modes that never arrive
  double* ring_[kMaxConductors][2] = {};  // by the end the waves left
  long length_[kMaxConductors] = {};
  bool cubic_[kMaxConductors] = {};
  double weight_[kMaxConductors][4] = {};  // by ring: from the oldest point read
  long shortest_ = std::numeric_limits<long>::max();
  bool arrives_[kMaxConductors] = {};  // by mode
  long whole_of_[kMaxConductors] = {};
  double frac_of_[kMaxConductors] = {};
  long at_[kMaxConductors] = {};  // by ring: the slot of the current step
  platform::LargeArray own_;
};

// Bytes that the history of a run of `total` internal steps h holds.
inline double history_bytes(const ModalLine& m, double h, double total) {
  return History::doubles(m, h, total) * sizeof(double);
}

}  // namespace response
