// European call and put in the variance-swap model by an Euler simulation of
// the log-price and the factors, with the Black-Scholes log-price at sigma0
// driven by the same draws as control variate.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_bs_impli.h"
#include "kova/kova_rand.h"
#include "mod/VARSWAP3D/VARSWAP3D_STD/varswap3d_std.h"

namespace {

enum McVarswapParam { MCVS_ITERATIONS = 0, MCVS_STEPS = 1, MCVS_GENERATOR = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Number of Iterations", QUORVEL_ATLEASTTWOTYPE, 10000),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kMcvsIterations =
    quorvel_param<int>(kParams, MCVS_ITERATIONS, "Number of Iterations");
constexpr auto kMcvsSteps = quorvel_param<int>(kParams, MCVS_STEPS, "TimeStepNumber");
constexpr auto kMcvsGenerator = quorvel_param<int>(kParams, MCVS_GENERATOR, "RandomGenerator");

}  // namespace

int varswap3d_mc(const svs_model *m, long N, int M, int gen, Varswap3dMcResult *out) {
  if (int err = varswap3d_std_check(m, "MC_VARSWAP3D")) return err;
  if (N < 2 || M < 2) {
    Fprintf(2,
            "MC_VARSWAP3D: \"Number of Iterations\" and \"TimeStepNumber\" must be at least 2\n");
    return UNTREATED_CASE;
  }
  // A step of a path moves the spot and the variance factors: two normals.
  if (int err = quorvel_mc_work_check("MC_VARSWAP3D", "Number of Iterations", N, 2,
                                      "TimeStepNumber", M, 1.5))
    return err;
  if (gen < 0 || gen > 13 || kova_rand_or_quasi(gen) != 0) {
    // Every step draws two normals: a low-discrepancy sequence of dimension 2
    // would be read across the time steps.
    Fprintf(2, "MC_VARSWAP3D needs a pseudo-random generator\n");
    return UNTREATED_CASE;
  }
  return quorvel_guard([&]() -> int {
    const int n = m->nb_factors;
    quorvel_reserve(quorvel_bytes(3LL * (n + 1), sizeof(double)));
    if (int err = kova_rand_init(gen, 2, N)) return err == 1 ? UNTREATED_CASE : err;
    const double T = m->T, K = m->strike, F = m->fwd, D = m->discount;
    const double dt = T / M, sig_dt = m->sigma0 * std::sqrt(dt), sdt = std::sqrt(dt);
    const double rho = m->rho, rhobar = std::sqrt(std::fmax(0.0, 1.0 - rho * rho));
    const int call = m->is_call;
    // Per factor: the weight of Y_k in the log-volatility, the diffusion
    // step and the mean-reversion step.
    std::vector<double> weight(n), diff(n), revert(n), Y(n);
    for (int k = 0; k < n; k++) {
      const double s2k = m->sqrt2kappa->array[k];
      weight[k] = m->nu->array[k] / s2k;
      diff[k] = s2k * sdt;
      revert[k] = m->kappa->array[k] * dt;
    }
    double sum_p = 0, sum_p2 = 0, sum_d = 0, sum_d2 = 0;
    for (long path = 0; path < N; path++) {
      double X = 0.0, Xcv = 0.0;
      for (int k = 0; k < n; k++) Y[k] = 0.0;
      for (int step = 0; step < M; step++) {
        const double Z1 = kova_rand_normal(gen);
        const double Z2 = kova_rand_normal(gen);
        const double dB = rho * Z1 + rhobar * Z2;
        double s = 0.0;
        for (int k = 0; k < n; k++) {
          s += weight[k] * Y[k];
          Y[k] += diff[k] * dB - revert[k] * Y[k];
        }
        s *= 0.5;
        Xcv += (Z1 - 0.5 * sig_dt) * sig_dt;
        const double phi = std::exp(s) * sig_dt;
        X += phi * (Z1 - 0.5 * phi);
      }
      const double ST = F * std::exp(X), Scv = F * std::exp(Xcv);
      // Both paths have the mean F, so the difference of the call payoffs
      // has the mean of the difference of the put payoffs.
      const double p = std::fmax(ST - K, 0.0) - std::fmax(Scv - K, 0.0);
      // Pathwise delta: d payoff / d S0 = indicator times S_T / S0.
      const double d = call ? (K < ST ? ST : 0.0) - (K < Scv ? Scv : 0.0)
                            : (Scv < K ? Scv : 0.0) - (ST < K ? ST : 0.0);
      sum_p += p;
      sum_p2 += p * p;
      sum_d += d;
      sum_d2 += d * d;
    }
    const double Nd = static_cast<double>(N);
    const double mean_p = sum_p / Nd, mean_d = sum_d / Nd;
    const double var_p = std::fmax(0.0, sum_p2 / Nd - mean_p * mean_p);
    const double var_d = std::fmax(0.0, sum_d2 / Nd - mean_d * mean_d);
    const double delta_scale = D / m->S0;
    out->price = D * mean_p + kova_bs_impli_call_put(call, m->sigma0, D, F, K, T);
    out->delta = delta_scale * mean_d +
                 std::exp((m->r - m->divid) * T) *
                     kova_bs_impli_call_put_delta_forward(call, m->sigma0, D, F, K, T);
    out->price_error = D * std::sqrt(var_p / (Nd - 1.0));
    out->delta_error = delta_scale * std::sqrt(var_d / (Nd - 1.0));
    return quorvel_finite({out->price, out->delta});
  });
}

namespace {
// "Price", "Delta" and their standard errors.
constexpr QuorvelVarList kResults =
    quorvel_join(quorvel_price_delta,
                 quorvel_list({quorvel_result("Error Price"), quorvel_result("Error Delta")}));
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, RES_ERROR_PRICE, "Error Price");
constexpr auto kResultErrorDelta = quorvel_param<double>(kResults, RES_ERROR_DELTA, "Error Delta");
}  // namespace

int CALC_VARSWAP3D_STD_MC_VARSWAP3D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  if (int err = varswap3d_check_vectors(mod)) return err;
  svs_model *m = svs_model_create_from_Model(mod);
  if (m == nullptr) return MEMORY_ALLOCATION_FAILURE;
  svs_model_initialise_from_Option(m, static_cast<const VAR *>(Opt));
  Varswap3dMcResult res{};
  const int err = varswap3d_mc(m, kMcvsIterations(met->Par), kMcvsSteps(met->Par),
                               kMcvsGenerator(met->Par), &res);
  svs_model_free(&m);
  if (err != 0) return err;
  kResultPrice(met->Res) = res.price;
  kResultDelta(met->Res) = res.delta;
  kResultErrorPrice(met->Res) = res.price_error;
  kResultErrorDelta(met->Res) = res.delta_error;
  return 0;
}

PricingMethod VARSWAP3D_STD_MC_VARSWAP3D = quorvel_method(
    "MC_VARSWAP3D", kParams, CALC_VARSWAP3D_STD_MC_VARSWAP3D, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<kParams>);
