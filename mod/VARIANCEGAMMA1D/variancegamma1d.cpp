// The model record VARIANCEGAMMA1D, its parameters and the quantities its
// methods share.
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"

#include "common/math/levy_pide/pide_family.h"

#include <climits>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "common/math/wiener_hopf/backward_fourier.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR VarianceGamma1dim[VG1D_NVAR + 1] = {};

}  // namespace

int vg1d_check_model(double sigma, double theta, double kappa) {
  if (!(sigma > 0.0) || !std::isfinite(sigma) || !(kappa > 0.0) || !std::isfinite(kappa) ||
      !std::isfinite(theta)) {
    Fprintf(2, "Variance Gamma model: Sigma and Kappa must be positive and finite\n");
    return COMPUTATION_FAILED;
  }
  // The price has a finite mean only when positive jumps decay faster than
  // e^x: 1 - theta kappa - sigma^2 kappa/2 > 0 is the same as lambda+ > 1.
  const double s2 = sigma * sigma;
  const double A = theta / s2, B = std::sqrt(theta * theta + 2.0 * s2 / kappa) / s2;
  if (!(1.0 - theta * kappa - s2 * kappa / 2.0 > 0.0) || !(B - A > 1.0)) {
    Fprintf(2,
            "Variance Gamma model without a finite mean price: "
            "1 - Theta*Kappa - Sigma^2*Kappa/2 must be positive\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

double Vg1dDerived::q(double c) const {
  return r + (std::log(B * B - (A + c) * (A + c)) - std::log(B * B - A * A)) / kappa - c * mu;
}

Vg1dDerived vg1d_derived(double sigma, double theta, double kappa, double r, double d) {
  Vg1dDerived g;
  const double s2 = sigma * sigma;
  g.A = theta / s2;
  g.B = std::sqrt(theta * theta + 2.0 * s2 / kappa) / s2;
  g.lambda_plus = g.B - g.A;
  g.lambda_minus = g.B + g.A;
  g.omega = std::log(1.0 - theta * kappa - s2 * kappa / 2.0) / kappa;
  g.mu = r - d + g.omega;
  g.r = r;
  g.d = d;
  g.kappa = kappa;
  g.u = g.mu >= 0.0 ? 1 : 0;
  g.v = 1 - g.u;
  return g;
}

int vg1d_fd_price(double theta, double sigma, double kappa, const Vg1dFdGrid &grid, double *price,
                  double *delta) {
  const double dx = grid.dx, n = grid.n, h0 = grid.h0, T = grid.contract.T;
  const char *method = grid.method;
  if (!(dx > 0.0) || !std::isfinite(dx)) {
    Fprintf(2, "Space Discretization Step must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(n >= 3.0) || !std::isfinite(n)) {
    Fprintf(2, "The finite-difference grid needs at least 3 nodes\n");
    return COMPUTATION_FAILED;
  }
  // A grid of more nodes than an int holds is far beyond any memory budget.
  if (n > static_cast<double>(INT_MAX / 2))
    return quorvel_check_budget(quorvel_bytes(LLONG_MAX, 8));
  return quorvel_guard([&]() {
    const VG_measure measure(theta, sigma, kappa, dx);
    if (measure.status != 0) return measure.status;
    if (const int refused = pide_step_check(method, measure, h0, dx, T)) return refused;
    int status = 0;
    PideInputs in = grid.contract;
    in.N = static_cast<int>(n);
    if (grid.decentered)
      price2(measure, in, *price, *delta, &status);
    else
      price2c(measure, in, *price, *delta, &status);
    if (status != 0) return status;
    return quorvel_finite({*price, *delta});
  });
}

int VARIANCEGAMMA1D_Init(Model *m) {
  quorvel_model_defaults(m, variancegamma1d_model_params);
  return 0;
}

namespace {

// The price has a finite mean only when 1 - Theta Kappa - Sigma^2 Kappa / 2
// is positive (Sigma and Kappa carry their own ranges).
int finite_mean(const VAR *params) {
  const double sigma = kVg1dSigma(params);
  const double theta = kVg1dTheta(params);
  const double kappa = kVg1dKappa(params);
  const double margin = 1.0 - theta * kappa - sigma * sigma * kappa / 2.0;
  if (margin > 0.0 || !(sigma > 0.0 && kappa > 0.0)) return 0;
  quorvel_domain_refuse("1 - Theta Kappa - Sigma^2 Kappa / 2", margin,
                        "greater than 0 (the price has a finite mean)");
  return 1;  // reason printed by the callee
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {{}, {}, finite_mean});
}

}  // namespace

Model VARIANCEGAMMA1D_model = {"VARIANCEGAMMA1D",
                               "VarianceGamma1dim",
                               VarianceGamma1dim,
                               QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                               VARIANCEGAMMA1D_Init,
                               0,
                               0,
                               nullptr};

namespace {

// The damping of a price living below an upper level, else above a lower
// one.
double vg1d_grid_damping(const Vg1dDerived &g, int upper) {
  return upper ? g.damping_up() : g.damping_down();
}

// The Variance Gamma exponent of g, damped on the side the price lives on
// (upper: below an upper level), with its rates, into wh.
WienerHopfInputs vg1d_grid_inputs(const Vg1dDerived &g, bool upper, WienerHopfInputs wh) {
  const double c = vg1d_grid_damping(g, upper), jump_rate = 1.0 / g.kappa;
  const double lm = g.A - g.B, lp = g.A + g.B;
  wh.levy = wh_variance_gamma_exponent(g.mu, lm, lp, g.u, g.v, jump_rate);
  wh.killing = g.q(c);
  wh.omega = c;
  wh.interest = g.r;
  wh.dividend = g.d;
  return wh;
}

}  // namespace

int vg1d_grid_american(Vg1dGridPricer pricer, const Vg1dDerived &g, const WienerHopfInputs &option,
                       double *price, double *delta) {
  const WienerHopfInputs wh = vg1d_grid_inputs(g, option.payoff == WhPayoff::Call, option);
  return pricer == VG1D_BACKWARD_FOURIER ? bi_american(wh, price, delta)
                                         : fastwienerhopfamerican(wh, price, delta);
}

int vg1d_grid_barrier(Vg1dGridPricer pricer, const Vg1dDerived &g, const WienerHopfInputs &option,
                      double *price, double *delta) {
  const WienerHopfInputs wh = vg1d_grid_inputs(g, option.side == WhBarrierSide::Up, option);
  return pricer == VG1D_BACKWARD_FOURIER ? bi_barr(wh, price, delta)
                                         : fastwienerhopf(wh, price, delta);
}
