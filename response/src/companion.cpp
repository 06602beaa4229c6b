#include "companion.h"

namespace response {

Companion make_companion(const Element& e, double h) {
  Companion c;
  c.kind = e.kind;
  auto both = [&](double g, bool fixed) {
    c.g = c.g_start = g;
    c.fixed = c.fixed_start = fixed;
  };
  switch (e.kind) {
    case SHORT_CIRCUIT:
      both(0, true);
      break;
    case RESISTOR_R:
      if (e.r > 0)
        both(1 / e.r, false);
      else
        both(0, true);
      break;
    case GENERATOR:
      if (e.r > 0) {
        both(1 / e.r, false);
        c.emf_gain = 1 / e.r;
      } else {
        both(0, true);
      }
      break;
    case RESISTOR_G:
      both(e.g, false);
      break;
    case INDUCTOR:
      if (e.l > 0) {
        // Branch current i = kv (v + v_prev) + ki i_prev; the node sees
        // G + kv and the source s = -(ki i_prev + kv v_prev).
        const double a = h / (2 * e.l);
        const double kv = a / (1 + a * e.r), ki = (1 - a * e.r) / (1 + a * e.r);
        c.g = e.g + kv;
        c.g_start = e.g;
        c.reactive = true;
        c.alpha = -kv * (1 + ki);
        c.beta = ki;
        c.begin_v = -kv;  // no branch current at t = 0
        c.kick = -1 / (1 + a * e.r);
      } else if (e.r > 0) {
        both(e.g + 1 / e.r, false);
      } else {
        both(0, true);
      }
      break;
    case CAPACITOR:
      if (e.c > 0) {
        // C parallel with G, R in series: with c2 = 2C/h, gc = G + c2 and
        // den = 1 / (1 + R gc) the node sees gc den and the source
        // s = (c2 vc + ic) den, vc and ic the voltage and current of C.
        const double c2 = 2 * e.c / h, gc = e.g + c2, den = 1 / (1 + e.r * gc);
        const double geq = gc * den, x = c2 - e.g;
        c.g = geq;
        c.reactive = true;
        c.alpha = den * (x + (1 - x * e.r) * geq);
        c.beta = -den * (1 - x * e.r);
        c.kick = den * c2;
        if (e.r > 0) {
          c.g_start = 1 / e.r;
          c.begin_v = den / e.r;  // C uncharged: its current is v / R
        } else {
          c.fixed_start = true;
          c.begin_taken = den;  // C holds the node at 0 V and takes what the line sends
        }
      } else {
        both(e.g / (1 + e.r * e.g), false);
      }
      break;
    default:  // open circuit, nonlinear resistor (its current is an unknown), interconnection
      break;
  }
  return c;
}

}  // namespace response
