// European call or put under the Heston stochastic-local-volatility model:
// particles whose variance takes exact steps (non-central chi-square) and
// whose log-spot is conditioned on the variance step, the leverage
// re-estimated from the particles at every step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D_SLV/HES1D_SLV_STD/hes1d_slv_std.h"

namespace {

// With the default 20 bins, 15000 requested particles become 15001.
constexpr QuorvelVarList kParams = hes1d_slv_mc_params(15000);

double psi_carre(double x) { return std::max(x, 0.0); }

constexpr char kHelp[] = "mc_vdstoepgrzelakoosterlee";

}  // namespace

// Works on log-spots, so spots stay positive. Kappa and sigma must not be zero, since both are
// divisors below; the compute function checks this before it starts a run.
double MCVDStoepGrzelakOosterlee(const Hes1dSlvRun &run, KovaRng *rng) {
  const Hes1dSlvInputs &p = run.m;
  long m = 0;
  const long K = slv_particle_count(run.N, run.B, &m);
  const int M = run.M;
  const double dt = run.T / M, rhobar = std::sqrt(1.0 - p.rho * p.rho);
  const double e = std::exp(-p.kappa * dt);
  // Scale c and degrees of freedom d of the variance law depend only on the step length, so they
  // are computed once. For kappa = 2, theta = 0.04 and sigma = 0.4, d = 0.32 / 0.16 = 2.
  const double c = p.sigma * p.sigma * (1.0 - e) / (4.0 * p.kappa);
  const double d = 4.0 * p.kappa * p.theta / (p.sigma * p.sigma);
  const double kt = p.kappa * p.theta;
  std::vector<double> X(K, std::log(p.S0)), V(K, p.V0), S(K), Vplus(K);
  SlvLeverage lev;
  for (int i = 0; i < M; i++) {
    for (long k = 0; k < K; k++) {
      // The bins and the local volatility are functions of the spot, so it is rebuilt from its
      // logarithm at each step.
      S[k] = std::exp(X[k]);
      Vplus[k] = psi_carre(V[k]);
    }
    lev.build(S.data(), Vplus.data(), K, run.B, m);
    const double t = i * dt;
    for (long k = 0; k < K; k++) {
      // Z comes before the chi-square draw for each particle; swapping them would change the
      // results for a given seed.
      const double Z = kova_rng_normal(rng);
      const double L = lev.leverage(p.lv_type, t, S[k]);
      const double Vk = V[k];
      // Equals e Vk / c, so the new variance has mean c (d + lambda) = theta (1 - e) + Vk e.
      const double lambda = 4.0 * p.kappa * e * Vk / ((1.0 - e) * p.sigma * p.sigma);
      const double Vn = c * kova_rng_ncchi2(d, lambda, rng);
      const double L2V = L * L * Vk;
      // The bracket over sigma recovers the variance's own Brownian term, with Vk held fixed in
      // the drift over the step. Scaled by rho L it carries the correlated part of the spot's
      // noise, and Z supplies the independent rest.
      X[k] += (p.r - p.q) * dt - 0.5 * L2V * dt +
              (p.rho / p.sigma) * L * (Vn - Vk - kt * dt + p.kappa * Vk * dt) +
              rhobar * std::sqrt(L2V * dt) * Z;
      // Stored last, because the log-spot update needs both the old and the new variance.
      V[k] = Vn;
    }
  }
  double sum = 0.0, sum2 = 0.0;
  for (long k = 0; k < K; k++) {
    const double f = run.payoff->Compute(run.payoff->Par, std::exp(X[k]));
    sum += f;
    sum2 += f * f;
  }
  const double df = std::exp(-p.r * run.T);
  if (run.error != nullptr) *run.error = df * sample_mean_error(sum, sum2, static_cast<double>(K));
  return df * sum / static_cast<double>(K);
}

namespace {

int CALC_HES1D_SLV_STD_MC_VDStoepGrzelakOosterlee(void *Opt, void *Mod, PricingMethod *met) {
  // The exact variance step needs a non-central chi-square law: kappa,
  // sigma and theta positive, and V0 not negative.
  const Hes1dSlvInputs m = hes1d_slv_model_inputs(Mod);
  // Written as a negated conjunction so that a NaN parameter is refused as well.
  if (!(m.kappa > 0.0 && m.sigma > 0.0 && m.theta > 0.0 && m.V0 >= 0.0)) {
    Fprintf(0, "MC_VDStoep_Grzelak_Oosterlee needs kappa, sigma, theta > 0 and V0 >= 0\n");
    return UNTREATED_CASE;
  }
  return hes1d_slv_compute(MCVDStoepGrzelakOosterlee, Opt, Mod, met);
}

}  // namespace

PricingMethod HES1D_SLV_STD_MC_VDStoepGrzelakOosterlee = quorvel_method(
    "MC_VDStoep_Grzelak_Oosterlee", kParams, CALC_HES1D_SLV_STD_MC_VDStoepGrzelakOosterlee,
    kHes1dSlvResults, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc,
    quorvel_method_init_help<kParams, kHelp>);
