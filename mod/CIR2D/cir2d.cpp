// The model record Cir2D, its parameters and the affine bond functions.
#include "mod/CIR2D/cir2d.h"

#include <cmath>

#include "common/record_builder.h"

namespace {

VAR Cir2d[CIR2D_NVAR + 1] = {};

// The bond functions divide by the speeds of mean reversion: they must be
// positive. A volatility may be 0 (a deterministic factor).

}  // namespace

int Cir2D_Init(Model *m) {
  quorvel_model_defaults(m, cir2d_model_params);
  return 0;
}

Model Cir2D_model = {"Cir2D", "Cir2d", Cir2d, QUORVEL_MODEL_GEN_OPS, Cir2D_Init, 0, 0, nullptr};

double Cir2dFactor::gamma() const { return std::sqrt(kappa * kappa + 2.0 * sigma * sigma); }

double Cir2dFactor::B(double tau) const {
  const double g = gamma(), e = std::expm1(g * tau);
  return 2.0 * e / ((kappa + g) * e + 2.0 * g);
}

double Cir2dFactor::logA(double tau) const {
  const double g = gamma(), e = std::expm1(g * tau);
  // 2 kappa theta / (gamma - kappa) = kappa theta (kappa + gamma) / sigma^2;
  // a deterministic factor (zero volatility) has -theta (tau - B(tau)).
  if (sigma == 0.0) return -theta * (tau + std::expm1(-kappa * tau) / kappa);
  const double lin = kappa * theta * (kappa + g) * tau;
  const double lg = std::log1p((kappa + g) * e / (2.0 * g));
  return (lin - 2.0 * kappa * theta * lg) / (sigma * sigma);
}

double Cir2dInputs::bond(double tau) const {
  return std::exp(f[0].logA(tau) + f[1].logA(tau) - f[0].B(tau) * f[0].x0 - f[1].B(tau) * f[1].x0 -
                  shift * tau);
}

Cir2dInputs cir2d_model_inputs(const void *Mod) {
  const VAR *p = static_cast<const VAR *>(Mod);
  Cir2dInputs m;
  m.t = kCir2dCurrentDate(p);
  m.f[0] = {kCir2dX1(p), kCir2dSpeed1(p), kCir2dVolatility1(p), kCir2dLongTermMean1(p)};
  m.f[1] = {kCir2dX2(p), kCir2dSpeed2(p), kCir2dVolatility2(p), kCir2dLongTermMean2(p)};
  m.shift = kCir2dShift(p);
  return m;
}
