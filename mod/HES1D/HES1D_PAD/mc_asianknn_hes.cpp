// Fixed-strike Asian call or put on the continuous average under Heston by
// quasi-Monte Carlo: each time step composes two flows of random vector
// fields (a second-order weak splitting of the Stratonovich equations), each
// flow integrated by a fifth-order Runge-Kutta step, driven by Gaussian
// numbers made from Sobol points. The delta is a finite difference on the
// spot with the same points.
#include <cmath>
#include <vector>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/mc_paths/sobol_table.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

namespace {

// Turns each Sobol point of 4M coordinates into 4M Gaussian numbers, then carries the spot, the
// variance and the spot's time integral through M steps of two ExpZ5th calls. A second path,
// started from a spot raised by the relative increment, runs on the same numbers, so that the
// payoff difference reflects the spot and not the sampling. The final integrals divided by T are
// the averages, and their mean payoffs are discounted into the price and the delta.
enum KnnParam { KNN_ITERATIONS = 0, KNN_STEPS = 1, KNN_DELTA_INCREMENT = 2 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.001)});
constexpr auto kKnnIterations = quorvel_param<long>(kParams, KNN_ITERATIONS, "N iterations");
constexpr auto kKnnSteps = quorvel_param<long>(kParams, KNN_STEPS, "TimeStepNumber");
constexpr auto kKnnDeltaIncrement =
    quorvel_param<double>(kParams, KNN_DELTA_INCREMENT, "Delta Increment Rel");

// Releases the Sobol table however the run ends, so that every run starts
// the sequence afresh.
struct SobolRelease {
  ~SobolRelease() { b2_g_sobol_free(); }
};

}  // namespace

// The stages k1 to k6 sit at fractions 0, 1, 1/4, 1/2, 3/4 and 1 of the flow: the coefficients in
// front of each y add up to these, as in 11/64 + 5/64 = 1/4.
void ExpZ5th(const Hes1dKnnField &F, const double omega[2], const double x[3], double out[3]) {
  const double sh = std::sqrt(F.h);
  const double z1 = omega[0] * sh, z2 = omega[1] * sh, half = F.h / 2;
  const double rho_bar = std::sqrt(1 - F.rho * F.rho);
  // The increments already contain the step size, through half and sh, so the stages add them
  // without a further factor h. Each flow takes half the drift because two flows make one time
  // step.
  const auto field = [&](const double *y, double *k) {
    // A stage can push V below zero; the absolute value keeps the square root from returning NaN.
    const double S = y[0], V = y[1], sv = std::sqrt(std::fabs(V));
    // The terms V/2 and rho sigma/4 here, and sigma^2/4 in the variance, are the
    // Ito-to-Stratonovich corrections; without them the flows would converge to another model.
    k[0] = S * ((F.mu - V / 2 - F.rho * F.sigma / 4) * half + sv * z1);
    k[1] = (F.kappa * (F.theta - V) - F.sigma * F.sigma / 4) * half +
           F.sigma * sv * (F.rho * z1 + rho_bar * z2);
    k[2] = S * half;
  };
  double k1[3], k2[3], k3[3], k4[3], k5[3], k6[3], y[3];
  field(x, k1);
  for (int c = 0; c < 3; c++) y[c] = x[c] + k1[c];
  field(y, k2);
  for (int c = 0; c < 3; c++) y[c] = x[c] + (11.0 / 64) * k1[c] + (5.0 / 64) * k2[c];
  field(y, k3);
  for (int c = 0; c < 3; c++) y[c] = x[c] + 0.5 * k3[c];
  field(y, k4);
  for (int c = 0; c < 3; c++)
    y[c] = x[c] + (3.0 / 64) * k1[c] - (15.0 / 64) * k2[c] + (3.0 / 8) * k3[c] + (9.0 / 16) * k4[c];
  field(y, k5);
  for (int c = 0; c < 3; c++)
    y[c] = x[c] + (5.0 / 7) * k2[c] + (6.0 / 7) * k3[c] - (12.0 / 7) * k4[c] + (8.0 / 7) * k5[c];
  field(y, k6);
  // Boole's weights, which sum to 90; k2 enters only through the later stages.
  for (int c = 0; c < 3; c++)
    out[c] = x[c] + (7 * k1[c] + 32 * k3[c] + 12 * k4[c] + 32 * k5[c] + 7 * k6[c]) / 90;
}

int CALC_HES1D_PAD_MC_AsianKNN_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  const long N = kKnnIterations(met->Par);
  const long M = kKnnSteps(met->Par);
  const double inc = kKnnDeltaIncrement(met->Par);
  // The cap keeps 4M within int: 4 * 2^24 = 2^26.
  if (N < 1 || M < 0 || M > (1L << 24)) {
    Fprintf(0, "\"N iterations\" must be positive and \"TimeStepNumber\" at most %ld\n", 1L << 24);
    return COMPUTATION_FAILED;
  }
  // The negated tests also reject NaN. Both values divide the delta below.
  if (!(inc > 0) || !(in.S > 0)) {
    Fprintf(0, "\"Delta Increment Rel\" and \"Spot\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (date_past_maturity(0.0, in.T, DATE_BEFORE_MATURITY, 0))
    return COMPUTATION_FAILED;  // reason printed by the callee
  const double T = in.T, K = in.K();
  const Hes1dKnnField F{
      in.r - in.q, T / static_cast<double>(M > 0 ? M : 1), in.kappa, in.theta, in.sigma, in.rho};
  const bool call = in.payoff->Compute == Call_OverSpot2;
  const bool put = in.payoff->Compute == Put_OverSpot2;
  const int dim = static_cast<int>(4 * M);
  std::vector<double> u(static_cast<size_t>(dim) + 1, 0.0), Z(static_cast<size_t>(dim) + 1, 0.0);
  SobolRelease release;
  double sum = 0, sum_up = 0;
  for (long n = 0; n < N; n++) {
    if (int err = b2_g_sobol_seq("G_SOBOL_1", dim, u.data())) return err;
    // Box-Muller: coordinate k gives the radius and coordinate 2M + k the angle. The cosines fill
    // the first half of Z, the sines the second.
    for (long k = 0; k < 2 * M; k++) {
      // The floor keeps a zero coordinate from giving an infinite radius; R stays below about
      // 37.2.
      const double R = std::sqrt(-2 * std::log(std::fmax(u[k], 1e-300)));
      const double a = 2 * M_PI * u[2 * M + k];
      Z[k] = R * std::cos(a);
      Z[2 * M + k] = R * std::sin(a);
    }
    double x[3] = {in.S, in.V0, 0}, xu[3] = {(1 + inc) * in.S, in.V0, 0}, y[3];
    for (long k = 0; k < M; k++) {
      // plus and minus each have variance 1/4 + 1/2 = 3/4 and covariance 1/4 - 1/2 = -1/4, so
      // their sum, Z[2k], has variance 1 as the whole step requires.
      const double p = Z[2 * k] / 2, s = Z[2 * k + 1] / M_SQRT2;
      const double pp = Z[2 * M + 2 * k] / 2, sp = Z[2 * M + 2 * k + 1] / M_SQRT2;
      const double plus[2] = {p + s, pp + sp}, minus[2] = {p - s, pp - sp};
      // y only holds the state between the two flows, so both paths can share it.
      ExpZ5th(F, plus, x, y);
      ExpZ5th(F, minus, y, x);
      ExpZ5th(F, plus, xu, y);
      ExpZ5th(F, minus, y, xu);
    }
    const double a = x[2] / T, au = xu[2] / T;
    if (call) {
      sum += std::fmax(a - K, 0.0);
      sum_up += std::fmax(au - K, 0.0);
    } else if (put) {
      sum += std::fmax(K - a, 0.0);
      sum_up += std::fmax(K - au, 0.0);
    }
  }
  const double B = std::exp(-in.r * T);
  kResPrice(met->Res) = B * sum / N;
  // The bump is inc times the spot: 0.001 on a spot of 100 moves it by 0.1.
  kResDelta(met->Res) = B * (sum_up - sum) / N / inc / in.S;
  return 0;
}

PricingMethod HES1D_PAD_MC_AsianKNN_Heston = quorvel_method(
    "MC_Asian_KNN_Hes", kParams, CALC_HES1D_PAD_MC_AsianKNN_Heston, quorvel_price_delta,
    quorvel_chk_accepts<hes1d_pad_fixed_asian_option>, CHK_mc, quorvel_method_init<kParams>);
