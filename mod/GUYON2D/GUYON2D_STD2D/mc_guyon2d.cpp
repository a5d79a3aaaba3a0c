// Particle Monte Carlo of the GUYON2D model and the European put on the
// minimum of the two assets. Every step ranks the particles by the ratio
// X = S1/S2 and takes, from bins of ranks, the conditional expectations
// that fix the correlation rho(X) for which X keeps its local volatility:
//   rho = (E[(s1^2 + s2^2) S2 | X] - sigma_X(X)^2 E[S2 | X]) / (2 E[s1 s2 S2 | X]),
// limited to [-1, 1]. The particles are renumbered by rank at every step.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/particles.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/GUYON2D/GUYON2D_STD2D/guyon2d_std2d.h"

namespace {

enum Guyon2dMethodParam { GUYON2D_BINS = 0, GUYON2D_MULTIPLIER = 1, GUYON2D_GENERATOR = 2 };
enum Guyon2dResult { GUYON2D_RES_PRICE = 0, GUYON2D_RES_ERROR_PRICE = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N Bins", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("Multiplier", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kGuyon2dBins = quorvel_param<int>(kParams, GUYON2D_BINS, "N Bins");
constexpr auto kGuyon2dMultiplier = quorvel_param<int>(kParams, GUYON2D_MULTIPLIER, "Multiplier");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultGuyon2dResPrice = quorvel_param<double>(kResults, GUYON2D_RES_PRICE, "Price");
constexpr auto kResultGuyon2dResErrorPrice =
    quorvel_param<double>(kResults, GUYON2D_RES_ERROR_PRICE, "Error Price");

constexpr char kHelp[] = "mc_guyon2d";

constexpr unsigned long kSeed = 15646;

}  // namespace

int MCGuyon2D(int f, int B, int multiplier, double *price, double S1, double S2, double K, double T,
              double *error) {
  *price = 0;
  if (error != nullptr) *error = 0;
  if (B < 1 || multiplier < 1 || static_cast<long long>(B) * multiplier >= INT_MAX / 2) {
    Fprintf(0, "\"N Bins\" and \"Multiplier\" must be positive, with a product below %d.\n",
            INT_MAX / 2);
    return COMPUTATION_FAILED;
  }
  const double fT = static_cast<double>(f) * T;
  if (f < 1 || !(T > 0) || !(fT >= 1)) {  // no step
    *price = std::fmax(K - std::fmin(S1, S2), 0.0);
    return QUORVEL_OK;
  }
  if (!(S2 > 0) || !(S1 >= 0)) {
    Fprintf(0, "\"Spot 2\" must be positive and \"Spot 1\" not negative.\n");
    return COMPUTATION_FAILED;
  }
  if (!(fT < INT_MAX)) {
    Fprintf(0, "Too many time steps: f T must stay below %d.\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  const int n = static_cast<int>(std::floor(fT));
  const int P = B * multiplier, Np = P + 1;
  const double dt = 1.0 / f, sdt = std::sqrt(dt);

  // Gaussian numbers of the two drivers, the state (two spots, two
  // volatilities, twice), the key, the three binned values, the ordering
  // and the bin means.
  const std::size_t bytes = quorvel_size_sum(
      quorvel_size_product({2LL * Np, n, static_cast<long long>(sizeof(double))}),
      quorvel_size_sum(quorvel_size_product(
                           {Np, 12 * sizeof(double) + sizeof(ParticleOrder::Entry) + sizeof(int)}),
                       quorvel_size_product({B, 3 * sizeof(double)})));
  if (int err = quorvel_check_budget(bytes)) return err;

  return quorvel_guard([&]() -> int {
    // Rows 0 .. P drive the first asset, rows P + 1 .. 2P + 1 the second.
    // The draw has a third block of rows, drawn last and never used: it is
    // not drawn here, which leaves the first two unchanged.
    ParticleMatrix Z;
    if (int err = particle_gaussians(2 * Np, n, kSeed, Z)) return err;
    const std::size_t sz = static_cast<std::size_t>(Np);
    std::vector<double> s1(sz, S1), s2(sz, S2), v1(sz, guyon2d_sigma1(S1)),
        v2(sz, guyon2d_sigma2(S2));
    std::vector<double> n1(sz), n2(sz), nv1(sz), nv2(sz);
    std::vector<double> X(sz), u(sz), w(sz), y(sz);
    std::vector<double> Eu(static_cast<std::size_t>(B)), Ew(Eu.size()), Ey(Eu.size());
    ParticleOrder order;
    for (int k = 0; k < n; k++) {
      for (int p = 0; p < Np; p++) {
        const double a = guyon2d_sigma1(s1[p]), b = guyon2d_sigma2(s2[p]);
        X[p] = s1[p] / s2[p];
        u[p] = (a * a + b * b) * s2[p];
        w[p] = s2[p];
        y[p] = a * b * s2[p];
      }
      // One ordering serves the three bin means and the ranks.
      particle_order(X.data(), Np, order);
      particle_bin_means(order.rank, u.data(), B, Eu.data());
      particle_bin_means(order.rank, w.data(), B, Ew.data());
      particle_bin_means(order.rank, y.data(), B, Ey.data());
      for (int i = 0; i < Np; i++) {
        const int p = order.rank[i];
        const int b = particle_bin(i, P, B);
        const double sx = guyon2d_sigma_ratio(X[p]);
        const double rho = std::clamp((Eu[b] - sx * sx * Ew[b]) / (2 * Ey[b]), -1.0, 1.0);
        const double z1 = Z->array[static_cast<std::size_t>(i) * n + k];
        const double z2 = Z->array[static_cast<std::size_t>(Np + i) * n + k];
        const double a = v1[p], c = v2[p];
        n1[i] = s1[p] * std::exp(a * z1 * sdt - 0.5 * a * a * dt - a * c * rho * dt);
        n2[i] = s2[p] *
                std::exp(c * (rho * z1 + std::sqrt(1 - rho * rho) * z2) * sdt - 0.5 * c * c * dt);
        nv1[i] = guyon2d_sigma1(n1[i]);
        nv2[i] = guyon2d_sigma2(n2[i]);
      }
      s1.swap(n1);
      s2.swap(n2);
      v1.swap(nv1);
      v2.swap(nv2);
    }
    double sum = 0, sum2 = 0;
    for (int p = 0; p < Np; p++) {
      const double pay = std::fmax(K - std::fmin(s1[p], s2[p]), 0.0);
      sum += pay;
      sum2 += pay * pay;
    }
    *price = sum / Np;
    if (error != nullptr) *error = sample_mean_error(sum, sum2, Np);
    return quorvel_finite({*price});
  });
}

int CALC_GUYON2D_STD2D_MC_Guyon2D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStd2dMaturity(opt) - kGuyon2dCurrentDate(mod);
  const double K = kStd2dPayoffStrike(kStd2dPayoff(opt)->Par);
  return MCGuyon2D(kGuyon2dFrequency(mod), kGuyon2dBins(met->Par), kGuyon2dMultiplier(met->Par),
                   &kResultGuyon2dResPrice(met->Res), kGuyon2dSpot1(mod), kGuyon2dSpot2(mod), K, T,
                   &kResultGuyon2dResErrorPrice(met->Res));
}

static constexpr QuorvelAccepts GUYON2D_STD2D_MC_Guyon2D_accepts =
    quorvel_accepts({"PutMinimumEuro"});

PricingMethod GUYON2D_STD2D_MC_Guyon2D =
    quorvel_method("MC_Guyon2D", kParams, CALC_GUYON2D_STD2D_MC_Guyon2D, kResults,
                   quorvel_chk_accepts<GUYON2D_STD2D_MC_Guyon2D_accepts>, CHK_mc,
                   quorvel_method_init_help<kParams, kHelp>);
