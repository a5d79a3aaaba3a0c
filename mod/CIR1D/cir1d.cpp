// The model record Cir1D, its parameters and the affine bond functions.
#include "mod/CIR1D/cir1d.h"

#include <cmath>

#include "common/record_builder.h"

namespace {

VAR Cir1d[CIR1D_NVAR + 1] = {};

// The closed forms divide by the volatility (the degrees of freedom
// 4 kappa theta / sigma^2) and the lattices by the speed of mean reversion:
// both must be positive.

}  // namespace

int Cir1D_Init(Model *m) {
  quorvel_model_defaults(m, cir1d_model_params);
  return 0;
}

Model Cir1D_model = {"Cir1D", "Cir1d", Cir1d, QUORVEL_MODEL_GEN_OPS, Cir1D_Init, 0, 0, nullptr};

double Cir1dInputs::h() const { return std::sqrt(kappa * kappa + 2.0 * sigma * sigma); }

double Cir1dInputs::B(double tau) const {
  const double hh = h(), e = std::expm1(hh * tau);
  return 2.0 * e / ((kappa + hh) * e + 2.0 * hh);
}

double Cir1dInputs::A(double tau) const {
  const double hh = h(), e = std::expm1(hh * tau);
  const double base = 2.0 * hh * std::exp(0.5 * (kappa + hh) * tau) / ((kappa + hh) * e + 2.0 * hh);
  return std::pow(base, 2.0 * kappa * theta / (sigma * sigma));
}

double Cir1dInputs::dB(double tau) const {
  const double hh = h(), e = std::exp(hh * tau);
  const double den = (kappa + hh) * e + hh - kappa;
  return 4.0 * hh * hh * e / (den * den);
}

Cir1dInputs cir1d_model_inputs(const void *Mod) {
  const VAR *p = static_cast<const VAR *>(Mod);
  return {kCir1dCurrentDate(p), kCir1dCurrentRate(p), kCir1dSpeed(p), kCir1dVolatility(p),
          kCir1dLongTermMean(p)};
}
