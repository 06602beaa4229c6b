// The fields of the Fourier modes of the surface charge of a circle, in
// closed form.  With z = (x - cx) + i (y - cy) and a the radius, each
// potential is the real part of an analytic F(z), and Ex - i Ey = -F'(z):
//
//   mode     outside (w = a / z)                inside (w = z / a)
//   1        F = -a ln z, E = a r / |r|^2       F = -a ln a, E = 0
//   cos kt   F = a w^k / 2k, -F' = w^(k+1) / 2  F = a w^k / 2k, -F' = -w^(k-1) / 2
//   sin kt   F = i a w^k / 2k, -F' = i w^(k+1) / 2
//                                               F = -i a w^k / 2k, -F' = i w^(k-1) / 2
//
// The powers of w (|w| <= 1) are taken one from the other.
#include <cmath>
#include <complex>

#include "fieldsolver/charge_kernels.h"

namespace fieldsolver {

void circle_mode_fields(double cx, double cy, double a, int order, double x, double y, PointField* out) {
  const std::complex<double> z(x - cx, y - cy);
  const double rho2 = std::norm(z);
  const bool outside = rho2 >= a * a;
  if (outside) {
    out[0] = {-0.5 * a * std::log(rho2), a * z.real() / rho2, a * z.imag() / rho2};
    const std::complex<double> w = a / z;
    std::complex<double> wk = w;  // w^k
    for (int k = 1; k <= order; ++k) {
      const std::complex<double> next = wk * w;  // w^(k+1)
      const double scale = a / (2.0 * k);
      // cos: F = scale w^k; Ex - i Ey = next / 2.
      out[2 * k - 1] = {scale * wk.real(), 0.5 * next.real(), -0.5 * next.imag()};
      // sin: F = i scale w^k; Ex - i Ey = i next / 2.
      out[2 * k] = {-scale * wk.imag(), -0.5 * next.imag(), -0.5 * next.real()};
      wk = next;
    }
  } else {
    out[0] = {-a * std::log(a), 0.0, 0.0};
    const std::complex<double> w = z / a;
    std::complex<double> previous(1.0, 0.0);  // w^(k-1)
    for (int k = 1; k <= order; ++k) {
      const std::complex<double> wk = previous * w;
      const double scale = a / (2.0 * k);
      // cos: F = scale w^k; Ex - i Ey = -previous / 2.
      out[2 * k - 1] = {scale * wk.real(), -0.5 * previous.real(), 0.5 * previous.imag()};
      // sin: F = -i scale w^k; Ex - i Ey = i previous / 2.
      out[2 * k] = {scale * wk.imag(), -0.5 * previous.imag(), -0.5 * previous.real()};
      previous = wk;
    }
  }
}

}  // namespace fieldsolver
