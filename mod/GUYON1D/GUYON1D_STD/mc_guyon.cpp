// Particle Monte Carlo of the GUYON1D model and the forward smile it
// produces. Every step ranks the particles by spot and estimates the
// leverage sigma_LV / sqrt(E[a^2 | S]) from bins of ranks, so that the
// spot keeps the local volatility sigma_LV while each path's volatility a
// switches between "Sigma Lower" (after a rise over the last monitoring
// period) and "Sigma Upper". For each monitoring period the forward-start
// at-the-money call and call spread on the period's return give a forward
// implied volatility and the volatility split across the two strikes.
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/particles.h"
#include "common/math/utilities/sample_error.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/GUYON1D/GUYON1D_STD/guyon1d_std.h"

namespace {

enum GuyonParam { GUYON_BINS = 0, GUYON_MULTIPLIER = 1, GUYON_GENERATOR = 2 };
enum GuyonResult { GUYON_RES_PRICE = 0, GUYON_RES_DELTASIGMA = 1, GUYON_RES_ERROR_PRICE = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("N Bins", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("Multiplier", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kGuyonBins = quorvel_param<int>(kParams, GUYON_BINS, "N Bins");
constexpr auto kGuyonMultiplier = quorvel_param<int>(kParams, GUYON_MULTIPLIER, "Multiplier");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Forward Spread Deltasigma"),
                  quorvel_result("Error Price")});
constexpr auto kResultGuyonResPrice = quorvel_param<double>(kResults, GUYON_RES_PRICE, "Price");
constexpr auto kResultGuyonResDeltasigma =
    quorvel_param<double>(kResults, GUYON_RES_DELTASIGMA, "Forward Spread Deltasigma");
constexpr auto kResultGuyonResErrorPrice =
    quorvel_param<double>(kResults, GUYON_RES_ERROR_PRICE, "Error Price");

constexpr char kHelp[] = "mc_guyon";

// Bisections stop once the interval is this wide.
constexpr double kWidth = 1e-10;
// Caps of the bracket doubling and of the bisection steps (a bisection of a
// bracket of at most 100 2^64 needs about 105 steps).
constexpr int kMaxDoublings = 64;
constexpr int kMaxBisections = 200;

// Forward implied volatility of the at-the-money call price c on a period
// of tau years (spot and strike 1, no rate); NaN when no volatility up to
// 100 2^64 reaches c.
double forward_implied_vol(double c, double tau) {
  double upper = 100;
  int doublings = 0;
  while (kova_bs_call(1, 1, tau, 0, 0, upper) < c) {
    if (++doublings > kMaxDoublings) return NAN;
    upper *= 2;
  }
  double lower = 0;
  for (int it = 0; upper - lower > kWidth && it < kMaxBisections; it++) {
    const double mid = 0.5 * (lower + upper);
    if (kova_bs_call(1, 1, tau, 0, 0, mid) > c)
      upper = mid;
    else
      lower = mid;
  }
  return 0.5 * (lower + upper);
}

// Volatility split d in [-2v, 2v] such that C(k1, v + d/2) - C(k2, v - d/2)
// reproduces the spread price s.
double volatility_split(double s, double v, double k1, double k2, double tau) {
  double lower = -2 * v, upper = 2 * v;
  for (int it = 0; upper - lower > kWidth && it < kMaxBisections; it++) {
    const double d = 0.5 * (lower + upper);
    const double model =
        kova_bs_call(1, k1, tau, 0, 0, v + d / 2) - kova_bs_call(1, k2, tau, 0, 0, v - d / 2);
    if (model > s)
      upper = d;
    else
      lower = d;
  }
  return 0.5 * (lower + upper);
}

}  // namespace

int MCGuyon(NumFunc_1 *payoff, const Guyon1dMcInputs &in, double *price, double *deltasigma,
            Guyon1dPeriods *periods, double *error) {
  int f = in.f, B = in.B, multiplier = in.multiplier;
  double S0 = in.S0, T = in.T, sigma_lo = in.sigma_lo, sigma_up = in.sigma_up,
         sigma_LV = in.sigma_LV;
  *price = 0;
  *deltasigma = 0;
  if (error != nullptr) *error = 0;
  if (periods != nullptr) *periods = {};
  if (!(S0 > 0) || !(sigma_lo != 0) || !(sigma_up != 0)) {
    Fprintf(0, "\"Spot\" must be positive and \"Sigma Lower\", \"Sigma Upper\" not 0.\n");
    return COMPUTATION_FAILED;
  }
  if (B < 1 || multiplier < 1 || static_cast<long long>(B) * multiplier >= INT_MAX) {
    Fprintf(0, "\"N Bins\" and \"Multiplier\" must be positive, with a product below %d.\n",
            INT_MAX);
    return COMPUTATION_FAILED;
  }
  const double tf = T * f;
  if (f < 1 || !(T > 0) || !(tf >= 1)) return QUORVEL_OK;  // no complete monitoring period
  if (!(10 * tf < INT_MAX)) {
    Fprintf(0, "Too many time steps: 10 T f must stay below %d.\n", INT_MAX);
    return COMPUTATION_FAILED;
  }
  const int N = static_cast<int>(std::floor(tf));
  const int n = static_cast<int>(std::floor(10 * tf));  // at least 10 N
  const int P = B * multiplier, Np = P + 1;
  const double dt = 1.0 / (10.0 * f), sdt = std::sqrt(dt), tau = 1.0 / f;
  const double K1 = kStdPayoffStrike(payoff->Par);
  const double K2 = kStdPayoffStrike2(payoff->Par);
  const double k1 = K1 / S0, k2 = K2 / S0;

  // Gaussian numbers, spots at every step, two volatility columns, the
  // ordering and the bin means.
  const std::size_t bytes = quorvel_size_sum(
      quorvel_size_product({Np, 2LL * n + 1, static_cast<long long>(sizeof(double))}),
      quorvel_size_product(
          {Np, 3 * sizeof(double) + sizeof(ParticleOrder::Entry) + 2 * sizeof(int)}));
  if (int err = quorvel_check_budget(bytes)) return err;

  return quorvel_guard([&]() -> int {
    ParticleMatrix Z;
    if (int err = particle_gaussians(Np, n, 0, Z)) return err;

    // S[k Np + p]: spot of particle p at step k.
    std::vector<double> S(static_cast<std::size_t>(Np) * (n + 1), S0);
    std::vector<double> vol(static_cast<std::size_t>(Np), sigma_up), var(vol.size());
    std::vector<double> next_vol(vol.size()), E(static_cast<std::size_t>(B));
    std::vector<int> bin(vol.size());
    ParticleOrder order;
    for (int k = 0; k < n; k++) {
      const double *Sk = &S[static_cast<std::size_t>(k) * Np];
      double *Sn = &S[static_cast<std::size_t>(k + 1) * Np];
      const double *Sref = &S[static_cast<std::size_t>(k + 1 >= 10 ? k + 1 - 10 : 0) * Np];
      particle_order(Sk, Np, order);
      for (int p = 0; p < Np; p++) var[p] = vol[p] * vol[p];
      particle_bin_means(order.rank, var.data(), B, E.data());
      // The bin of each particle; then the particles in their own order,
      // which reads the Gaussian numbers and the spots in stride.
      for (int i = 0; i < Np; i++) bin[order.rank[i]] = particle_bin(i, P, B);
      for (int p = 0; p < Np; p++) {
        const double Eb = E[bin[p]];
        const double z = Z->array[static_cast<std::size_t>(p) * n + k];
        Sn[p] = Sk[p] * std::exp(sigma_LV * (vol[p] / std::sqrt(Eb)) * sdt * z -
                                 0.5 * sigma_LV * sigma_LV * (var[p] / Eb) * dt);
        next_vol[p] = Sn[p] > Sref[p] ? sigma_lo : sigma_up;
      }
      vol.swap(next_vol);
    }

    Guyon1dPeriods local;
    Guyon1dPeriods &out = periods != nullptr ? *periods : local;
    out.atm_call.assign(N, 0.0);
    out.spread.assign(N, 0.0);
    out.vol.assign(N, 0.0);
    out.split.assign(N, 0.0);
    for (int i = 0; i < N; i++) {
      const double *start = &S[static_cast<std::size_t>(10) * i * Np];
      const double *end = &S[static_cast<std::size_t>(10) * (i + 1) * Np];
      double c = 0, s = 0, s2 = 0;
      for (int p = 0; p < Np; p++) {
        const double R = end[p] / start[p];
        c += std::fmax(R - 1, 0.0);
        const double spread = std::fmax(R - k1, 0.0) - std::fmax(R - k2, 0.0);
        s += spread;
        s2 += spread * spread;
      }
      if (i == N - 1 && error != nullptr) *error = sample_mean_error(s, s2, Np);
      c /= Np;
      s /= Np;
      out.atm_call[i] = c;
      out.spread[i] = s;
      out.vol[i] = forward_implied_vol(c, tau);
      out.split[i] = volatility_split(s, out.vol[i], k1, k2, tau);
    }
    if (std::isnan(out.vol[N - 1])) {
      Fprintf(0,
              "The forward at-the-money call price %g of the last period has no implied "
              "volatility.\n",
              out.atm_call[N - 1]);
      return COMPUTATION_FAILED;
    }
    *price = out.spread[N - 1];
    *deltasigma = out.split[N - 1];
    return quorvel_finite({*price, *deltasigma});
  });
}

int CALC_GUYON1D_STD_MC_Guyon(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdMaturity(opt) - kGuyon1dCurrentDate(mod);
  kResultGuyonResErrorPrice(met->Res) = 0.0;
  const Guyon1dMcInputs in{kGuyon1dFrequency(mod),  kGuyonBins(met->Par),
                           kGuyonMultiplier(met->Par), kGuyon1dSpot(mod),
                           T,                          kGuyon1dSigmaLower(mod),
                           kGuyon1dSigmaUpper(mod),    kGuyon1dSigmaLocVol(mod)};
  return MCGuyon(kStdPayoff(opt), in, &kResultGuyonResPrice(met->Res),
                 &kResultGuyonResDeltasigma(met->Res), nullptr,
                 &kResultGuyonResErrorPrice(met->Res));
}

static constexpr QuorvelAccepts GUYON1D_STD_MC_Guyon_accepts = quorvel_accepts({"CallSpreadEuro"});

PricingMethod GUYON1D_STD_MC_Guyon =
    quorvel_method("MC_Guyon", kParams, CALC_GUYON1D_STD_MC_Guyon, kResults,
                   quorvel_chk_accepts<GUYON1D_STD_MC_Guyon_accepts>, CHK_mc,
                   quorvel_method_init_help<kParams, kHelp>);
