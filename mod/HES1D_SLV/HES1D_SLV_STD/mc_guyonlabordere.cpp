// European call or put under the Heston stochastic-local-volatility model:
// particles moved by Euler steps with full truncation of the variance, the
// leverage re-estimated from the particles at every step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "mod/HES1D_SLV/HES1D_SLV_STD/hes1d_slv_std.h"

namespace {

// With the default 20 bins, 5000 requested particles become 5001.
constexpr QuorvelVarList kParams = hes1d_slv_mc_params(5000);

// Drops the negative part a variance can take after an Euler step, so that its square root exists.
double psi_carre(double x) { return std::max(x, 0.0); }

struct MatFree {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};

}  // namespace

// All normals are drawn before the first step. Each step then estimates the leverage from the
// whole cloud and moves every particle with it, and the payoffs are averaged at the end.
double MCGuyonLabordere(const Hes1dSlvRun &run, KovaRng *rng) {
  const Hes1dSlvInputs &p = run.m;
  long m = 0;
  const long K = slv_particle_count(run.N, run.B, &m);
  const int M = run.M;
  const double dt = run.T / M, sdt = std::sqrt(dt), rhobar = std::sqrt(1.0 - p.rho * p.rho);
  std::unique_ptr<KovaMat, MatFree> G1(kova_mat_new()), G2(kova_mat_new());
  if (!G1 || !G2) throw std::bad_alloc();
  kova_mat_rng_normal(G1.get(), static_cast<int>(K), M, rng);
  kova_mat_rng_normal(G2.get(), static_cast<int>(K), M, rng);
  // The loops index by K rows, so a matrix of another height would be read out of bounds.
  if (G1->m != K || G2->m != K) throw std::bad_alloc();
  std::vector<double> S(K, p.S0), V(K, p.V0), Vplus(K);
  SlvLeverage lev;
  for (int i = 0; i < M; i++) {
    for (long k = 0; k < K; k++) Vplus[k] = psi_carre(V[k]);
    // Built before any particle moves, so the whole step uses one estimate taken at its start.
    lev.build(S.data(), Vplus.data(), K, run.B, m);
    const double t = i * dt;
    for (long k = 0; k < K; k++) {
      // Row k holds the draws of particle k, one column per time step.
      const double g1 = G1->array[k * M + i], g2 = G2->array[k * M + i];
      const double L = lev.leverage(p.lv_type, t, S[k]);
      const double sv = std::sqrt(Vplus[k]);
      const double Vk = V[k], Sk = S[k];
      // The drift keeps the raw Vk, which pulls a negative variance back up when kappa and theta
      // are positive; only the diffusion uses the truncated value. The spot shares g1, which gives
      // the correlation: rho = -0.6 weights g1 by -0.6 and g2 by 0.8.
      V[k] = Vk + p.kappa * (p.theta - Vk) * dt + p.sigma * sv * sdt * (p.rho * g1 + rhobar * g2);
      S[k] = Sk + (p.r - p.q) * Sk * dt + L * Sk * sv * sdt * g1;
    }
  }
  double sum = 0.0, sum2 = 0.0;
  for (long k = 0; k < K; k++) {
    const double f = run.payoff->Compute(run.payoff->Par, S[k]);
    sum += f;
    sum2 += f * f;
  }
  const double df = std::exp(-p.r * run.T);
  // Discounted like the price, so both are on the same scale.
  if (run.error != nullptr) *run.error = df * sample_mean_error(sum, sum2, static_cast<double>(K));
  return df * sum / static_cast<double>(K);
}

namespace {

int CALC_HES1D_SLV_STD_MC_GuyonLabordere(void *Opt, void *Mod, PricingMethod *met) {
  return hes1d_slv_compute(MCGuyonLabordere, Opt, Mod, met);
}

}  // namespace

PricingMethod HES1D_SLV_STD_MC_GuyonLabordere = quorvel_method(
    "MC_GuyonLabordere", kParams, CALC_HES1D_SLV_STD_MC_GuyonLabordere, kHes1dSlvResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
