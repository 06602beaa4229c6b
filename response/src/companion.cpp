#include "companion.h"

namespace response {

Companion::Companion(const Element& e, double h) : e_(&e), h_(h) {
  if (e.kind == GENERATOR || e.kind == NONLINEAR_RESISTOR) curve_.set(e.x, e.y);
  if (e.kind == GENERATOR && e.r > 0) g_ = 1 / e.r;
  if (e.kind == INDUCTOR && e.l > 0) {
    const double a = h / (2 * e.l);
    kv_ = a / (1 + a * e.r);
    ki_ = (1 - a * e.r) / (1 + a * e.r);
  }
  if (e.kind == CAPACITOR && e.c > 0) {
    c2_ = 2 * e.c / h;
    gc_ = e.g + c2_;
    den_ = 1 / (1 + e.r * gc_);
  }
}

void Companion::conductance(bool start, double& g, bool& fixed) const {
  const Element& e = *e_;
  g = 0;
  fixed = false;
  switch (e.kind) {
    case SHORT_CIRCUIT:
      fixed = true;
      break;
    case RESISTOR_R:
    case GENERATOR:
      if (e.r > 0)
        g = 1 / e.r;
      else
        fixed = true;
      break;
    case RESISTOR_G:
      g = e.g;
      break;
    case INDUCTOR:
      if (e.l > 0) {
        const double a = h_ / (2 * e.l);
        g = e.g + (start ? 0 : a / (1 + a * e.r));
      } else if (e.r > 0) {
        g = e.g + 1 / e.r;
      } else {
        fixed = true;
      }
      break;
    case CAPACITOR:
      if (e.c > 0) {
        if (start) {
          if (e.r > 0)
            g = 1 / e.r;
          else
            fixed = true;
        } else {
          const double gc = e.g + 2 * e.c / h_;
          g = gc / (1 + e.r * gc);
        }
      } else {
        g = e.g / (1 + e.r * e.g);
      }
      break;
    default:
      break;
  }
}

void Companion::begin(double v, double taken) {
  if (e_->kind == INDUCTOR && e_->l > 0) {
    il_ = 0;
    vprev_ = v;
  } else if (e_->kind == CAPACITOR && e_->c > 0) {
    vc_ = 0;
    ic_ = e_->r > 0 ? v / e_->r : taken;
  }
}

}  // namespace response
