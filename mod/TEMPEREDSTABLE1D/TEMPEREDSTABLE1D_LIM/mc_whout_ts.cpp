// European knock-out calls and puts by Wiener-Hopf Monte Carlo: the life of
// the option is replaced by the sum of N independent exponential periods of
// rate N/T. Over one period the supremum S and the infimum I of the tempered
// stable log-price are independent and the position at its end is S + I, so
// a path draws the two from their distribution functions, computed once on
// a log-price grid from the Wiener-Hopf factors of the period's symbol, and
// updates its running extremum with them.
#include <cmath>
#include <memory>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "kova/kova_rng.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"

namespace {

enum Param { LOGPRICE_SCALE = 0, SPACE_STEP = 1, TIME_STEPS = 2, N_PATHS = 3, GENERATOR = 4, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                  quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 1e-05),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 200),
                  quorvel_long_var("Number of paths", QUORVEL_COUNTTYPE, 100000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0)});
static_assert(kParams.n == NPAR);
constexpr auto kLogpriceScale =
    quorvel_param<double>(kParams, LOGPRICE_SCALE, "Scale of logprice range");
constexpr auto kSpaceStep = quorvel_param<double>(kParams, SPACE_STEP, "Space Discretization Step");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");
constexpr auto kNPaths = quorvel_param<long>(kParams, N_PATHS, "Number of paths");
constexpr auto kGenerator = quorvel_param<int>(kParams, GENERATOR, "RandomGenerator");

// "Error" is the half-width of the 95% interval; "Error Price" the standard
// error itself.
enum Result { PRICE = 0, PRICE_ERROR = 1, PRICE_STD_ERROR = 2 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error"), quorvel_result("Error Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultPriceError = quorvel_param<double>(kResults, PRICE_ERROR, "Error");
constexpr auto kResultPriceStdError =
    quorvel_param<double>(kResults, PRICE_STD_ERROR, "Error Price");

constexpr char kHelp[] = "mc_whbar_ts";

// Six vectors of 2M + 2 doubles and the two tables of M + 1.
constexpr long long kVectorsPerPricing = 7;

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;

// Inverse of the distribution function F of masses on the nodes z0 + k h,
// k = 0 .. M - 1, one of which (the node `atom`, 0 or M - 1) is the
// extremum's value 0. The mass of that node is drawn as 0; the mass of
// every other node is spread evenly over the cell of width h centred on it,
// so that a draw carries no bias of half a step (which, repeated over many
// periods, would move the price). The cell is found by bisection.
double invert(const std::vector<double> &F, double z0, double h, std::size_t atom, double u) {
  const std::size_t last = F.size() - 1;
  if (atom == 0 ? u < F[0] : u >= F[last - 1]) return 0.0;
  if (u < F[0]) return z0;
  std::size_t lo = 0, hi = last;
  while (hi > lo + 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (u >= F[mid])
      lo = mid;
    else
      hi = mid;
  }
  // A draw above F[M-1] (rounding) stays at the last node.
  if (u >= F[last]) return z0 + static_cast<double>(last) * h;
  const double span = F[hi] - F[lo];
  const double frac = span > 0.0 ? (u - F[lo]) / span : 0.5;
  return z0 + (static_cast<double>(hi) - 0.5 + frac) * h;
}

}  // namespace

int ts1d_wh_barrier_mc(const Ts1dLimInputs &in, double scale, double h, int N, long paths,
                       int generator, double *price, double *price_error) {
  *price = *price_error = 0.0;
  const Ts1dModelInputs &m = in.m;
  if (N < 1 || paths < 2) {
    Fprintf(2, "MC_WIENERHOPH needs at least one time step and two paths\n");
    return UNTREATED_CASE;
  }
  if (generator < 0 || generator >= KOVA_RNG_NB_IDS || generator == KOVA_RNG_DCMT ||
      kova_rng_max_dim(generator) > 0) {
    Fprintf(2, "MC_WIENERHOPH needs a pseudo-random generator\n");
    return UNTREATED_CASE;
  }
  // The grid resolves one period's law: its step at most a quarter of the
  // standard deviation of the log-price over a period, its reach past the
  // decay length 1/lambda of the jumps' tails four times over (a reach of
  // 0.7 left the default call 1.2 % high). A coarser step moves the
  // extremes by whole cells (1e12 kept every path at the spot).
  const Ts1dExponent e = ts1d_exponent(m);
  const double log2 = std::log(2.0);
  const double scale_min = 4.0 / std::min(m.lambda_plus, m.lambda_minus) / log2;
  if (!(scale >= scale_min) || !std::isfinite(scale)) {
    Fprintf(2,
            "MC_WIENERHOPH: \"Scale of logprice range\" must be at least %g (four decay lengths of "
            "the jumps' tails)\n",
            scale_min);
    return UNTREATED_CASE;
  }
  const double sd = std::sqrt(e.variance() * in.T / N);
  const double h_min = scale * log2 / kWhMaxHalfSize, h_max = 0.25 * sd;
  if (!(h >= h_min && h <= h_max)) {
    Fprintf(2,
            "MC_WIENERHOPH: \"Space Discretization Step\" must lie in [%g, %g]: at most a quarter "
            "of the standard deviation %g of the log-price over one of the %d periods, and a grid "
            "of at most %ld points a side\n",
            h_min, h_max, sd, N, kWhMaxHalfSize);
    return UNTREATED_CASE;
  }
  const long M = wh_half_size(scale * log2, h);
  if (M == 0) return UNTREATED_CASE;
  if (const int err = wh_check_storage(M, kVectorsPerPricing)) return err;
  if (const int err = kova_rand_init(generator, 1, paths)) return err;
  KovaRng *G = KovaRngArray[generator];
  kova_rng_sseed(G, 0);

  const double mu = e.drift(m.r, m.d);
  const double b = std::log(in.L / m.S), D = std::exp(-m.r * in.T), dt = in.T / N;
  const long M2 = 2 * M;
  const int Mi = static_cast<int>(M), M2i = static_cast<int>(M2);
  Vect coef(kova_vect_create_from_zero(M2 + 2)), shifted(kova_vect_create_from_zero(M2 + 2)),
      fplus(kova_vect_create_from_zero(M2 + 2)), fminus(kova_vect_create_from_zero(M2 + 2));
  if (!coef || !shifted || !fplus || !fminus) return MEMORY_ALLOCATION_FAILURE;
  findcoefnew({.exponent = WhExponent::TemperedStable,
               .drift = mu,
               .lambda_minus = -m.lambda_plus,
               .lambda_plus = m.lambda_minus,
               .nu_plus = m.alpha_plus,
               .nu_minus = m.alpha_minus,
               .c_plus = e.g_plus,
               .c_minus = e.g_minus,
               .q = N / in.T,
               .h = h},
              Mi, coef.get());
  for (long k = 0; k < M2; ++k) shifted->array[k] = coef->array[k + 1];
  // The kit returns the infimum's factor first, as a kernel whose entry j
  // (j = 0 .. M - 1) is the mass of a move down by j h, and the supremum's
  // factor second, whose entry 2M - j (entry 0 for j = 0) is the mass of a
  // move up by j h.
  Vect &inf_factor = fminus, &sup_factor = fplus;
  findfactor(Mi, shifted.get(), inf_factor.get(), sup_factor.get(), 0.0, 0.0, h, m.lambda_minus,
             -m.lambda_plus);
  fft_real(sup_factor.get(), M2i, 1);
  fft_real(inf_factor.get(), M2i, 1);
  // Distribution of the supremum on 0 .. (M-1) h, of the infimum on
  // -(M-1) h .. 0.
  std::vector<double> Fp(M), Fm(M);
  const double *fp = sup_factor->array, *fm = inf_factor->array;
  Fp[0] = fp[0];
  for (long k = 1; k < M; ++k) Fp[k] = Fp[k - 1] + fp[M2 - k];
  Fm[0] = fm[M - 1];
  for (long k = 1; k < M; ++k) Fm[k] = Fm[k - 1] + fm[M - 1 - k];
  const double yp0 = 0.0, ym0 = -static_cast<double>(M - 1) * h;

  const bool up = in.up != 0, call = in.is_call();
  const double K = in.K(), S0 = m.S;
  double s1 = 0.0, s2 = 0.0;
  for (long p = 0; p < paths; ++p) {
    double x = 0.0, ext = 0.0, t = 0.0;
    bool out = false;
    for (int k = 1; k <= N && !out; ++k) {
      const double S = invert(Fp, yp0, h, 0, kova_rng_uni(G));
      const double I = invert(Fm, ym0, h, Fm.size() - 1, kova_rng_uni(G));
      if (up) {
        ext = std::fmax(ext, std::fmax(x + S + I, x + S));
        out = ext >= b;
      } else {
        ext = std::fmin(ext, std::fmin(x + S + I, x + I));
        out = ext <= b;
      }
      x += S + I;
      t += dt;
    }
    double V;
    if (out) {
      V = std::exp(-m.r * t) * in.R;
    } else {
      const double ST = S0 * std::exp(x);
      V = D * (call ? std::fmax(ST - K, 0.0) : std::fmax(K - ST, 0.0));
    }
    s1 += V;
    s2 += V * V;
  }
  const double n = static_cast<double>(paths);
  *price = s1 / n;
  *price_error = 1.96 * std::sqrt(std::fmax((s2 - s1 * s1 / n) / (n - 1.0), 0.0)) / std::sqrt(n);
  return quorvel_finite({*price, *price_error});
}

int CALC_TEMPEREDSTABLE1D_LIM_MC_whout_ts(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dLimInputs in = ts1d_lim_inputs(Opt, Mod);
  if (const int err = ts1d_lim_check_inputs(in)) return err;
  kResultPriceStdError(met->Res) = 0.0;
  const int st = quorvel_guard([&] {
    return ts1d_wh_barrier_mc(in, kLogpriceScale(met->Par), kSpaceStep(met->Par),
                              kTimeSteps(met->Par), kNPaths(met->Par), kGenerator(met->Par),
                              &kResultPrice(met->Res), &kResultPriceError(met->Res));
  });
  if (st != 0) return st;
  kResultPriceStdError(met->Res) = kResultPriceError(met->Res) / 1.96;
  return 0;
}

int CHK_OPT_TEMPEREDSTABLE1D_LIM_MC_whout_ts(Option *opt, Model *) {
  return ts1d_lim_knock_out_euro(opt);
}

PricingMethod TEMPEREDSTABLE1D_LIM_MC_whout_ts = quorvel_method(
    "MC_WIENERHOPH", kParams, CALC_TEMPEREDSTABLE1D_LIM_MC_whout_ts, kResults,
    CHK_OPT_TEMPEREDSTABLE1D_LIM_MC_whout_ts, CHK_split, quorvel_method_init_help<kParams, kHelp>);
