// "MC_UnbiasedDupire": an estimator without time-discretisation bias. The
// discounted forward is simulated with a coefficient frozen (first step) or
// linearised (later steps) between exponentially distributed event times;
// each event multiplies the sample by a Malliavin-type weight that corrects
// for the change of coefficient. The surfaces are used without clamping.
// Each weight compares the coefficient at the event with the one the
// preceding step was simulated with: a0 for the first step.
#include <cmath>

#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_rand.h"
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"
#include "common/method_accepts.h"

namespace {

enum Param { N_ITERATIONS = 0, BETA, RANDOM_GENERATOR, NPAR };
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 1000000),
     quorvel_real_var("Beta", QUORVEL_NONNEGTYPE, 0.25),
     quorvel_enum_var("RandomGenerator (Quasi Random not supported)", &QuorvelEnumMCRNGs, 0)});
static_assert(kParams.n == NPAR);
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");
constexpr auto kBeta = quorvel_param<double>(kParams, BETA, "Beta");
constexpr auto kRandomGenerator =
    quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator (Quasi Random not supported)");

enum Result { RES_UNBIASED_PRICE = 0, RES_UNBIASED_ERROR_PRICE, RES_UNBIASED_N };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price")});
constexpr auto kResultUnbiasedPrice = quorvel_param<double>(kResults, RES_UNBIASED_PRICE, "Price");
constexpr auto kResultUnbiasedErrorPrice =
    quorvel_param<double>(kResults, RES_UNBIASED_ERROR_PRICE, "Error Price");
static_assert(kResults.n == RES_UNBIASED_N);

// Slope in x of DiffCoeff: 0 for the surface 15/S.
double slope(int type, double l, double t, double x) {
  if (type == 0) return 0.0;
  const double E = std::exp(-x * std::exp(l * t) / 100.0);
  return (0.01 + 0.01 * t + 0.1 * E) - 0.001 * x * E;
}

// Largest expected number of events per sample (beta T) accepted.
constexpr double kMaxEvents = 1000.0;

}  // namespace

double DiffCoeff(int type, double l, double t, double x) {
  if (type == 0) return 15.0 * std::exp(-l * t);
  return (0.01 + 0.01 * t + 0.1 * std::exp(-x * std::exp(l * t) / 100.0)) * x;
}

int dupire_unbiased_mc(const Dup1dInputs &in, long N, double beta, int gen, double *price,
                       double *err_price) {
  const double S0 = in.S0, K = in.K, T = in.T, l = in.r - in.q;
  if (N < 2 || !(beta >= 0.0) || !(beta * T <= kMaxEvents) || gen < 0 || gen > 13 ||
      kova_rand_or_quasi(gen) != 0) {
    Fprintf(0,
            "MC_UnbiasedDupire needs at least 2 samples, 0 <= Beta T <= %g and a pseudo-random "
            "generator\n",
            kMaxEvents);
    return UNTREATED_CASE;
  }
  // A sample walks through its Poisson events, Beta T of them on average,
  // each a draw and the coefficients.
  if (int err =
          quorvel_mc_paths_check("MC_UnbiasedDupire", "N iterations", N, 2.0 * (1.0 + beta * T), 2))
    return err;
  const double F = std::exp(l * T), B = std::exp(beta * T);
  auto g = [&](double x) {
    return in.call ? std::fmax(F * x - K, 0.0) : std::fmax(K - F * x, 0.0);
  };
  auto a = [&](double t, double x) { return DiffCoeff(in.type, l, t, x); };
  auto b = [&](double t, double x) { return slope(in.type, l, t, x); };
  // The next event time after t (T when beyond T or not a number).
  auto next = [&](double t) {
    const double tn = t + kova_rand_exp(beta, gen);
    return tn < T ? tn : T;
  };
  const double a0 = a(0.0, S0);
  double sum = 0.0, sum2 = 0.0;
  for (long s = 0; s < N; s++) {
    double tc = next(0.0);
    double dW = std::sqrt(tc) * kova_rand_normal(gen);
    double xc = S0 + a0 * dW;
    double sample;
    if (tc >= T) {
      sample = B * (g(xc) + g(S0 - a0 * dW)) / 2.0;
    } else {
      double omega = 1.0, xp = S0, tp = 0.0;
      bool first = true;
      double xn, delta, ac, bc, cc, H, G, kappa, theta;
      for (;;) {
        const double tn = next(tc);
        delta = tn - tc;
        dW = std::sqrt(delta) * kova_rand_normal(gen);
        ac = a(tc, xc);
        bc = b(tc, xc);
        cc = ac - xc * bc;
        if (bc != 0.0)
          xn = (xc + cc / bc) * std::exp(bc * dW - bc * bc * delta / 2.0) - cc / bc;
        else
          xn = xc + ac * dW;
        H = (dW * dW - delta) / (delta * delta);
        G = bc * dW / delta;
        // The coefficient of the step that led to x_c at x_c: the frozen a0
        // after the first (arithmetic) step, the linearisation at the
        // previous point after the later ones.
        const double L = first ? a0 : a(tp, xp) + b(tp, xp) * (xc - xp);
        first = false;
        kappa = (ac * ac - L * L) / (2.0 * beta * ac * ac);
        theta = (H - G) * kappa;
        if (tn >= T) break;
        omega *= theta;
        xp = xc;
        tp = tc;
        xc = xn;
        tc = tn;
      }
      const double xbar =
          bc != 0.0 ? (xc + cc / bc) * std::exp(-bc * dW - bc * bc * delta / 2.0) - cc / bc
                    : xc - ac * dW;
      sample =
          omega * (B * theta * (g(xn) - g(xc)) + B * (H + G) * kappa * (g(xbar) - g(xc))) / 2.0;
    }
    sum += sample;
    sum2 += sample * sample;
  }
  const double n = static_cast<double>(N), m = sum / n, df = std::exp(-in.r * T);
  *price = df * m;
  *err_price = df * std::sqrt(std::fmax((sum2 - n * m * m) / ((n - 1.0) * n), 0.0));
  return 0;
}

int CALC_DUP1D_STD_MC_UnbiasedDupire(void *Opt, void *Mod, PricingMethod *met) {
  const Dup1dInputs in = dup1d_inputs(Opt, Mod);
  double price = 0.0, err = 0.0;
  const int status = dupire_unbiased_mc(in, kNIterations(met->Par), kBeta(met->Par),
                                        kRandomGenerator(met->Par), &price, &err);
  if (status != 0) return status;
  kResultUnbiasedPrice(met->Res) = price;
  kResultUnbiasedErrorPrice(met->Res) = err;
  return 0;
}

PricingMethod DUP1D_STD_MC_UnbiasedDupire =
    quorvel_method("MC_UnbiasedDupire", kParams, CALC_DUP1D_STD_MC_UnbiasedDupire, kResults,
                   quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
