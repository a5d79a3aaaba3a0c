// The model record NIG1D and its parameters.
#include "mod/NIG1D/nig1d.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Supplies the model's default parameters, refuses a set whose price has no finite mean, and
// converts accepted inputs to the constants of the Wiener-Hopf form. finite_mean tests the raw
// parameters in the domain check, while nig1d_moment_check tests prepared inputs and must succeed
// before nig1d_wh_constants, which takes square roots without testing them.
VAR NIG1dim[NIG1D_NVAR + 1] = {};

}  // namespace

int NIG1D_Init(Model *m) {
  quorvel_model_defaults(m, nig1d_model_params);
  return 0;
}

namespace {

// The price has a finite mean only when 1 - 2 Kappa Theta - Kappa Sigma^2
// is positive (Sigma and Kappa carry their own ranges).
int finite_mean(const VAR *params) {
  Nig1dModelInputs in{};
  in.sigma = kNig1dSigma(params);
  in.theta = kNig1dTheta(params);
  in.kappa = kNig1dKappa(params);
  // A non-positive sigma or kappa passes here and is left to its own range check. The default
  // parameters give 1 + 0.1056 - 0.0023 = 1.1033 and pass.
  if (in.moment_margin() > 0.0 || !(in.sigma > 0.0 && in.kappa > 0.0)) return 0;
  quorvel_domain_refuse("1 - 2 Kappa Theta - Kappa Sigma^2", in.moment_margin(),
                        "greater than 0 (the price has a finite mean)");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, {}, finite_mean});
}

}  // namespace

Model NIG1D_model = {"NIG1D",    "NIG1dim", NIG1dim, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                     NIG1D_Init, 0,         0,       nullptr};

int nig1d_moment_check(const Nig1dModelInputs &in) {
  if (!(in.sigma > 0.0 && in.kappa > 0.0)) {
    Fprintf(0, "NIG: sigma and kappa must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.moment_margin() > 0.0)) {
    Fprintf(0, "NIG: 1 - 2 kappa theta - kappa sigma^2 must be positive (no exponential moment)\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

NigWhConstants nig1d_wh_constants(const Nig1dModelInputs &in, bool call_form) {
  NigWhConstants c;
  const double s2 = in.sigma * in.sigma;
  c.alpha = std::sqrt(s2 / in.kappa + in.theta * in.theta) / s2;
  c.beta = in.theta / s2;
  c.delta = in.sigma / std::sqrt(in.kappa);
  const double a2 = c.alpha * c.alpha, base = std::sqrt(a2 - c.beta * c.beta);
  // The first radicand equals moment_margin() / (kappa sigma^2), so a positive margin keeps the
  // root real.
  c.mu = in.r - in.q + c.delta * (std::sqrt(a2 - (c.beta + 1.0) * (c.beta + 1.0)) - base);
  // Both fallbacks keep |beta + xi| below alpha, so the root in r_xi stays real: alpha + beta =
  // 0.6 gives a call xi of -0.3, alpha - beta = 1.5 a put xi of 1.25.
  if (call_form)
    c.xi = c.alpha + c.beta > 1.0 ? -1.0 : -(c.alpha + c.beta) / 2.0;
  else
    c.xi = c.beta - c.alpha < -2.0 ? 2.0 : (1.0 - (c.beta - c.alpha)) / 2.0;
  c.r_xi = in.r + c.delta * (std::sqrt(a2 - (c.beta + c.xi) * (c.beta + c.xi)) - base);
  return c;
}
