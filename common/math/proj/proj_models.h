// Exponential Levy models of the frame-projection pricers: each gives the
// characteristic function of the log-return over a time span, the cumulants
// that size the log-price grid, and the risk-neutral drift that makes the
// discounted, dividend-adjusted price a martingale.
//
// Rates are continuous. r and q are set before setParams, which reads them
// for the drift. The models check no parameter ranges; the entry points of
// proj_pricers.h do.
#ifndef QUORVEL_COMMON_MATH_PROJ_PROJ_MODELS_H
#define QUORVEL_COMMON_MATH_PROJ_PROJ_MODELS_H

#include "kova/kova_complex.h"

class Model_proj {
 public:
  double r = 0.0;     // interest rate
  double q = 0.0;     // dividend yield
  double tilt = 0.0;  // exponential tilt (used by the CGMY model only)
  double c1 = 0.0;    // cumulants of the log-return per unit time
  double c2 = 0.0;
  double c4 = 0.0;
  double drift = 0.0;  // risk-neutral drift of the log-price per unit time

  virtual ~Model_proj() = default;
  // exp(dt psi(xi)): the characteristic function of the log-return over dt.
  virtual void rn_chf(double dt, double xi, dcomplex *out) const = 0;

  // L sqrt(|c2 T| + sqrt(|c4 T|)): half-width of the log-price grid.
  double get_truncation_alpha(double L, double T) const;
};

class BlackScholes_Model_proj : public Model_proj {
 public:
  double sigma = 0.0;

  void setParams(double sigma_, double theta);
  void rn_symbol(double xi, dcomplex *out) const;
  void rn_chf(double dt, double xi, dcomplex *out) const override;
  // The roots b1 >= b2 of sigma^2 b^2 / 2 + drift b - x = 0 (x = -inf gives
  // b1 = +inf, b2 = -inf).
  void bs_roots(double x, double *b1, double *b2) const;
  // b / (b - i a).
  void cf_phim_BS(double a, double b, dcomplex *out) const;
};

class Kou_Model_proj : public Model_proj {
 public:
  double sigma = 0.0;
  double lambda = 0.0;  // jump intensity
  double p = 0.0;       // probability of an upward jump
  double eta1 = 0.0;    // rate of upward jumps (above 1)
  double eta2 = 0.0;    // rate of downward jumps

  void setParams(double sigma_, double lambda_, double p_, double eta1_, double eta2_,
                 double theta);
  void rn_symbol(double xi, dcomplex *out) const;
  void rn_chf(double dt, double xi, dcomplex *out) const override;
};

class NIG_Model_proj : public Model_proj {
 public:
  double alpha = 0.0;
  double beta = 0.0;
  double delta = 0.0;
  double alpha2 = 0.0;
  double beta2 = 0.0;
  double gamma = 0.0;  // sqrt(alpha^2 - beta^2)

  void setParams(double alpha_, double beta_, double delta_, double theta);
  void rn_symbol(double xi, dcomplex *out) const;
  void rn_chf(double dt, double xi, dcomplex *out) const override;
};

class CGMY_Model_proj : public Model_proj {
 public:
  double C = 0.0;
  double G = 0.0;  // G + tilt
  double M = 0.0;  // M - tilt
  double Y = 0.0;
  double k0 = 0.0;  // compensating constant

  void setParams(double C_, double G_, double M_, double Y_, double theta);
  void rn_chf(double dt, double xi, dcomplex *out) const override;
};

#endif
