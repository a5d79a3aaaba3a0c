// European calls and puts by Monte Carlo: the Brownian part of the log-price
// on an Euler grid, the jumps as an exact compound Poisson sum. The put is
// simulated with its pathwise delta; the call follows by put-call parity.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/var.h"
#include "kova/kova_rand.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"

namespace {

// Prices by simulating terminal log-returns and averaging a put payoff that is discounted once at
// the end. kou_mc_european checks its sizes and starts the generator before any draw, then
// accumulates the payoff, its square and the in-the-money count, from which price, delta and
// standard error follow. CALC_KOU1D_STD_MC_Kou feeds it the record's inputs and copies the results
// only on status 0. The enums index the parameter and result lists, so each list must keep its
// enum's order.
enum Param { RANDOM_GENERATOR = 0, STEP_NUMBER = 1, N_ITERATIONS = 2, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100),
                  quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 100000)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kStepNumber =
    quorvel_param<long>(kParams, STEP_NUMBER, "Number of discretization steps");
constexpr auto kNIterations = quorvel_param<long>(kParams, N_ITERATIONS, "N iterations");

// "Price", "Delta", and the standard error of the price (the call's is the
// put's: parity adds a constant).
enum Result { KOU_ERROR_PRICE = RES_PRICE_DELTA_N, NRES };
constexpr QuorvelVarList kResults =
    quorvel_join(quorvel_price_delta, quorvel_list({quorvel_result("Error Price")}));
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultKouErrorPrice =
    quorvel_param<double>(kResults, KOU_ERROR_PRICE, "Error Price");
static_assert(kResults.n == NRES);

}  // namespace

int kou_mc_european(bool call, int generator, long n, long N, const Kou1dModelInputs &m, double K,
                    double T, KouMcResult *out) {
  const double S = m.S, r = m.r, d = m.d, sigma = m.sigma, lambda = m.lambda;
  const double eta1 = m.eta1, eta2 = m.eta2, p = m.p;
  if (n < 1 || N < 2) {
    Fprintf(0, "MC_Kou needs at least 1 time step and 2 paths\n");
    return UNTREATED_CASE;
  }
  if (const int err = kou1d_mc_work_check("MC_Kou", N, static_cast<double>(n) + lambda * T))
    return err;
  if (const int init = kova_rand_init(generator, 1, N)) return init;
  return quorvel_guard([&] {
    const double q = 1.0 - p;
    // Mean relative jump size, finite only for eta1 > 1; taking lambda zeta off the drift keeps
    // E[S e^X] = S e^((r - d) T). With p = 0.5, eta1 = 10 and eta2 = 5 it is 0.4167 + 0.5556 - 1 =
    // -0.0278.
    const double zeta = q * eta2 / (1.0 + eta2) + p * eta1 / (eta1 - 1.0) - 1.0;
    const double mu = -sigma * sigma / 2.0 + (r - d) - lambda * zeta;
    // The coefficients are constant, so the n steps sum to a normal of mean mu T and variance
    // sigma^2 T for any n: n changes the cost, not the law.
    const double h = T / n, drift = mu * h, sd = sigma * std::sqrt(h);
    quorvel_reserve(quorvel_bytes(n, sizeof(double)));
    std::vector<double> z(n);
    const double level = std::log(K / S);
    double sum = 0.0, sum2 = 0.0;
    long itm = 0;
    for (long i = 0; i < N; i++) {
      kova_rand_normal_fill(z.data(), n, generator);
      double X = 0.0;
      for (long k = 0; k < n; k++) X += drift + sd * z[k];
      const long J = kova_rand_poisson(lambda * T, generator);
      if (J < 0) return kou1d_jump_count_failed("MC_Kou", lambda, T);
      for (long j = 0; j < J; j++) {
        // One uniform gives both the sign and the size by inversion. With p = 0.4, U = 0.8 is an
        // upward jump of -log(1 - 0.2/0.4)/eta1 = 0.693/eta1, and U = 0.3 a downward one of
        // log(0.3/0.6)/eta2 = -0.693/eta2.
        const double U = kova_rand_uni(generator);
        X += U >= 1.0 - p ? -std::log(1.0 - (U - 1.0 + p) / p) / eta1
                          : std::log(U / (1.0 - p)) / eta2;
      }
      // A path ending at the strike counts as in the money (payoff 0).
      if (level >= X) {
        const double payoff = K - S * std::exp(X);
        sum += payoff;
        sum2 += payoff * payoff;
        itm++;
      }
    }
    const double Nd = static_cast<double>(N), df = std::exp(-r * T);
    const double put = df * sum / Nd;
    // Equals -df times the mean of e^X over the in-the-money paths, without a third sum. With S =
    // K = 100, df = 1 and two paths of which one ends at 90, the put is 5 and the delta (5 -
    // 50)/100 = -0.45.
    const double put_delta = (put - itm * K * df / Nd) / S;
    // Rounding can push the variance just below 0 when the payoffs are nearly equal; fmax keeps
    // the root real.
    out->std_error = df * std::sqrt(std::fmax((sum2 - sum * sum / Nd) / (Nd - 1.0), 0.0) / Nd);
    if (call) {
      out->price = S * std::exp(-d * T) - K * df + put;
      out->delta = put_delta + std::exp(-d * T);
    } else {
      out->price = put;
      out->delta = put_delta;
    }
    return quorvel_finite({out->price, out->delta});
  });
}

int CALC_KOU1D_STD_MC_Kou(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dInputs in = kou1d_inputs(Opt, Mod);
  KouMcResult res{};
  const int status =
      kou_mc_european(in.payoff->Compute == Call, kRandomGenerator(met->Par), kStepNumber(met->Par),
                      kNIterations(met->Par), kou1d_model_inputs(Mod), in.K(), in.T, &res);
  if (status != 0) return status;
  kResultPrice(met->Res) = res.price;
  kResultDelta(met->Res) = res.delta;
  kResultKouErrorPrice(met->Res) = res.std_error;
  return 0;
}

PricingMethod KOU1D_STD_MC_Kou = quorvel_method("MC_Kou", kParams, CALC_KOU1D_STD_MC_Kou, kResults,
                                                quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                                                quorvel_method_init<kParams>);
