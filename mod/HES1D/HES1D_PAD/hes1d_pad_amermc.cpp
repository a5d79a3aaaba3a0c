// Shared pieces of the regression Monte Carlo methods for American
// fixed-strike Asian options on Alfonsi paths.
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/alfonsi_scheme.h"
#include "common/memory_budget.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

void Hes1dPadAm::features(double S, double V, double A, double t_i, double D_i, double x[2]) const {
  const double var = (V - in.theta) * std::exp(-in.kappa * (tau - t_i)) + in.theta;
  const double sigma_c = std::sqrt(std::fmax(var, 0.0));
  double p = 0, d = 0;
  Ap_FixedAsian_BlackScholes(in.payoff, &p, &d, S, A, t_i, tau, in.r, in.q, sigma_c);
  x[0] = p * D_i / season.S;
  x[1] = d * D_i * S * std::sqrt(std::fmax(V, 0.0)) / season.S;
}

int Hes1dPadAm::simulate(KovaMat *S, KovaMat *V, KovaMat *A, double S0, double V0, double T, long n,
                         int dates) const {
  return HestonSimulation_Alfonsi(1, S, 1, V, 1, A, S0, T, in.r, in.q, V0, in.kappa, in.theta,
                                  in.sigma, in.rho, n, dates, s.steps, s.generator, s.order);
}

int hes1d_pad_am_start(const void *Opt, const void *Mod, PricingMethod *met,
                       const Hes1dAmPositions &pos, Hes1dPadAm *am) {
  am->s = hes1d_am_read_settings(met, pos);
  am->in = hes1d_pad_inputs(Opt, Mod);
  if (const int err = hes1d_pad_season(am->in, &am->season)) return err;
  if (!(am->in.S > 0) || !(am->in.T > 0)) {
    Fprintf(0, "\"Spot\" and the time to maturity must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = hes1d_am_check(hes1d_pad_model_inputs(am->in), am->s, true)) return err;
  am->tau = am->in.T;
  am->h = am->tau / (am->s.dates - 1);
  am->disc_step = std::exp(-am->in.r * am->h);
  return 0;
}

int hes1d_pad_am_backward(const Hes1dPadAm &am, long n, std::vector<double> &Y,
                          std::vector<double> *coefs) {
  const int m = am.s.dates, dims = am.s.dims;
  // Three path tables, the features, the targets and the cash flows.
  if (const int e = quorvel_check_budget(quorvel_size_product({3LL * m + 4, n, 8LL}))) return e;
  Hes1dMatPtr S(kova_mat_new()), V(kova_mat_new()), A(kova_mat_new()),
      X(kova_mat_create(static_cast<int>(n), 2));
  Hes1dVectPtr target(kova_vect_create(static_cast<int>(n))), coef(kova_vect_create(dims));
  Hes1dBasisPtr basis(kova_basis_create(am.s.basis, dims, 2));
  if (!S || !V || !A || !X || !target || !coef || !basis) return MEMORY_ALLOCATION_FAILURE;
  if (const int st = am.simulate(S.get(), V.get(), A.get(), am.season.S, am.in.V0, am.tau, n, m))
    return st;
  Y.assign(static_cast<size_t>(n), 0.0);
  double D = std::exp(-am.in.r * am.tau);
  for (long k = 0; k < n; k++)
    Y[k] = D * am.payoff(kova_mat_get(S.get(), m - 1, k), kova_mat_get(A.get(), m - 1, k));
  for (int i = m - 2; i >= 1; i--) {
    D /= am.disc_step;
    const double t_i = i * am.h;
    for (long k = 0; k < n; k++) {
      am.features(kova_mat_get(S.get(), i, k), kova_mat_get(V.get(), i, k),
                  kova_mat_get(A.get(), i, k), t_i, D, X->array + 2 * k);
      target->array[k] = Y[k];
    }
    if (kova_basis_fit_ls(basis.get(), coef.get(), X.get(), target.get()) != 0) {
      Fprintf(0, "The regression of the continuation values failed\n");
      return COMPUTATION_FAILED;
    }
    if (coefs != nullptr)
      std::copy(coef->array, coef->array + dims, coefs->begin() + static_cast<long>(i - 1) * dims);
    for (long k = 0; k < n; k++) {
      const double e = D * am.payoff(kova_mat_get(S.get(), i, k), kova_mat_get(A.get(), i, k));
      if (e > 0 && e > kova_basis_eval(basis.get(), coef.get(), X->array + 2 * k)) Y[k] = e;
    }
  }
  return 0;
}

int hes1d_pad_am_option(Option *opt) {
  return std::strcmp(opt->Name, "AsianCallFixedAmer") == 0 ||
                 std::strcmp(opt->Name, "AsianPutFixedAmer") == 0
             ? 0
             : 1;
}
