// Companion models of the terminal elements for one internal step h: each
// element is a conductance from its node to ground with a Norton current
// in parallel, or a voltage that it fixes at its node.  Inductors and
// capacitors follow the trapezoidal rule.  At t = 0 the reactive elements
// are at rest: an inductor carries no current (an open branch) and a
// capacitor holds no charge (its series R alone, or 0 V without one).
#pragma once

#include "curve.h"
#include "response/problem.h"

namespace response {

class Companion {
 public:
  Companion() = default;
  Companion(const Element& e, double h);

  int kind() const { return e_->kind; }
  // The current of a nonlinear resistor.
  const Curve& curve() const { return curve_; }

  // Conductance at the node, or whether the element fixes its voltage.
  // `start` is the step at t = 0.
  void conductance(bool start, double& g, bool& fixed) const;

  // Norton current driven into the node at time t, or the voltage fixed.
  void sources(bool start, double t, double& jsrc, double& fixed) const {
    jsrc = fixed = 0;
    if (e_->kind == GENERATOR) {
      const double emf = curve_.held(t);
      if (e_->r > 0)
        jsrc = emf * g_;
      else
        fixed = emf;
    } else if (!start && e_->kind == INDUCTOR && e_->l > 0) {
      jsrc = -(ki_ * il_ + kv_ * vprev_);
    } else if (!start && e_->kind == CAPACITOR && e_->c > 0) {
      jsrc = (c2_ * vc_ + ic_) * den_;
    }
  }

  // The state after the step at t = 0 with node voltage v; `taken` is the
  // current that the element draws from its node, which fixes a
  // capacitor's current where it holds the node at 0 V.
  void begin(double v, double taken);

  // The state after a later step with node voltage v.
  void advance(double v) {
    if (e_->kind == INDUCTOR && e_->l > 0) {
      il_ = kv_ * (v + vprev_) + ki_ * il_;
      vprev_ = v;
    } else if (e_->kind == CAPACITOR && e_->c > 0) {
      const double i = (gc_ * v - c2_ * vc_ - ic_) * den_;
      vc_ = v - e_->r * i;
      ic_ = i - e_->g * vc_;
    }
  }

 private:
  const Element* e_ = nullptr;
  double h_ = 0;
  Curve curve_;
  // Constants for the step h.
  double g_ = 0;                    // generator: 1 / R
  double kv_ = 0, ki_ = 0;          // inductor: i = kv (v + v_prev) + ki i_prev
  double c2_ = 0, gc_ = 0, den_ = 0;  // capacitor: 2C/h, G + 2C/h, 1 / (1 + R gc)
  // State.
  double vc_ = 0, ic_ = 0;     // capacitor voltage and current
  double il_ = 0, vprev_ = 0;  // inductor branch current, node voltage
};

}  // namespace response
