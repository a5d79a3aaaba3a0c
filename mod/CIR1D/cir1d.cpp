// The model record Cir1D, its parameters and the affine bond functions.
#include "mod/CIR1D/cir1d.h"

#include <cmath>

#include "common/record_builder.h"

namespace {

VAR Cir1d[CIR1D_NVAR + 1] = {};

// The closed forms divide by the volatility (the degrees of freedom
// 4 kappa theta / sigma^2) and the lattices by the speed of mean reversion:
// both must be positive.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current Rate", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Speed of Mean Reversion", QUORVEL_POSITIVETYPE, 0.15),
                  quorvel_real_var("Volatility", QUORVEL_POSITIVETYPE, 0.1),
                  quorvel_real_var("Long Term Mean", QUORVEL_NONNEGTYPE, 0.05)});
static_assert(kParams.n == CIR1D_NVAR);

}  // namespace

int Cir1D_Init(Model *m) {
  quorvel_model_defaults(m, kParams);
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
  return {p[CIR1D_CURRENT_DATE].Vvalue.V_DOUBLE, p[CIR1D_CURRENT_RATE].Vvalue.V_DOUBLE,
          p[CIR1D_SPEED].Vvalue.V_DOUBLE, p[CIR1D_VOLATILITY].Vvalue.V_DOUBLE,
          p[CIR1D_LONG_TERM_MEAN].Vvalue.V_DOUBLE};
}
