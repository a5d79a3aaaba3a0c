// The jump part of the CGMY characteristic exponent,
// C Gamma(-Y) [(M - i u)^Y - M^Y + (G + i u)^Y - G^Y] (principal powers),
// for every Y in [0, 2) including its two limits: Gamma(-Y) has poles at
// Y = 0 and Y = 1, where the bracket vanishes too, and the limits are
// -C [ln(1 - i u/M) + ln(1 + i u/G)] (the Variance Gamma form) at Y = 0 and
// C [(M - i u) ln(M - i u) - M ln M + (G + i u) ln(G + i u) - G ln G] at
// Y = 1. Near the poles the quotient is taken without cancellation, so
// Y = 1e-12 or 1 + 1e-12 are as accurate as Y = 0.5.
#ifndef QUORVEL_COMMON_MATH_LEVY_CGMY_EXPONENT_H
#define QUORVEL_COMMON_MATH_LEVY_CGMY_EXPONENT_H

#include <complex>

// The exponent for fixed parameters, its constants computed once.
class CgmyExponent {
 public:
  CgmyExponent(double C, double G, double M, double Y);
  std::complex<double> operator()(std::complex<double> u) const;
  // The drift that makes e^X a martingale: -exponent(-i), real.
  double martingale_drift() const;

 private:
  double G_, M_, Y_;
  double factor_;      // -C Gamma(1 - Y) for Y <= 1/2, C Gamma(2 - Y)/Y above
  double ln_B_[2];     // ln M, ln G
  double B_pow_Y_[2];  // M^Y, G^Y
  double B_term_;      // above 1/2, the part of the bracket free of u
};

std::complex<double> cgmy_exponent(std::complex<double> u, double C, double G, double M, double Y);

// The drift that makes e^X a martingale: -cgmy_exponent(-i), real.
double cgmy_martingale_drift(double C, double G, double M, double Y);

// The mean rate of the jump part, C Gamma(1 - Y) (M^(Y-1) - G^(Y-1)), with
// its limit C ln(G/M) at Y = 1.
double cgmy_jump_mean_rate(double C, double G, double M, double Y);

#endif
