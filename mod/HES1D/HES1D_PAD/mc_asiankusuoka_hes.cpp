// Fixed-strike Asian call or put on the continuous arithmetic average under
// Heston by Monte Carlo: Euler, Euler with Romberg extrapolation or
// Ninomiya-Victoir splitting paths, optionally with the geometric-average
// call as control variate; the put from the call by parity.
#include <cmath>
#include <memory>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_PAD/hes1d_kusuoka.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

using namespace hes1d_kusuoka;

namespace {

// Prices the call by simulation and derives the put from it. The entry point checks the counts,
// seeds the generator and calls heston_kusuoka, which builds the state, the model and the random
// vector, picks the path scheme and hands them to one of two estimators through McRun. Each
// estimator draws N final states and averages the payoff and its delta, undiscounted;
// heston_kusuoka extrapolates if asked and discounts once at the end. The generator must be seeded
// before heston_kusuoka runs, as that function does not do it. kEps is an absolute tolerance, not
// scaled to the quantity it is compared with.
constexpr double kEps = 2.220446049250313e-16;

enum KusuokaParam {
  KU_ITERATIONS = 0,
  KU_STEPS = 1,
  KU_CONTROL = 2,
  KU_SCHEME = 3,
  KU_GENERATOR = 4,
};

QuorvelEnumMember flag_scheme_members[] = {
    {"Euler", HES1D_PAD_EULER, 0, {}},
    {"Euler+Romberg", HES1D_PAD_EULER_ROMBERG, 0, {}},
    {"Ninomiya-Victoir", HES1D_PAD_NINOMIYA_VICTOIR, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum FlagScheme = {sizeof(QuorvelEnumMember), flag_scheme_members, "FlagScheme"};

// The geometric-average control variate is on by default: without it the
// left-point Euler average leaves a bias of about 1% of the call at 100
// steps, and the put, obtained by parity, carries the call's whole standard
// error (about 11% of the put at 10000 paths).
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 150000),
     quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 100),
     quorvel_enum_var("Flag Control Variate", &QuorvelEnumBool, 1),
     quorvel_enum_var("Flag Scheme", &FlagScheme, HES1D_PAD_EULER),
     quorvel_enum_var("RandomGenerator(Quasi Random not allowed)", &QuorvelEnumMCRNGs, 0)});
// unused
constexpr auto kKuIterations = quorvel_param<long>(kParams, KU_ITERATIONS, "N iterations");
constexpr auto kKuSteps = quorvel_param<long>(kParams, KU_STEPS, "TimeStepNumber");
constexpr auto kKuControl = quorvel_param<int>(kParams, KU_CONTROL, "Flag Control Variate");
constexpr auto kKuScheme = quorvel_param<int>(kParams, KU_SCHEME, "Flag Scheme");
constexpr auto kKuGenerator =
    quorvel_param<int>(kParams, KU_GENERATOR, "RandomGenerator(Quasi Random not allowed)");

// The order must follow the RES_ positions used by the accessors below.
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Error Price"),
                  quorvel_result("Error Delta")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, RES_DELTA, "Delta");
constexpr auto kResultErrorPrice = quorvel_param<double>(kResults, RES_ERROR_PRICE, "Error Price");
constexpr auto kResultErrorDelta = quorvel_param<double>(kResults, RES_ERROR_DELTA, "Error Delta");

using Payoff = double (*)(const HesState &, const model *);

// x[2] is the time integral of the spot, so x[2] / T is the average. With an integral of 55 over T
// = 0.5 and K = 100 the payoff is 10.
double f_asian(const HesState &x, const model *m) {
  const double c = x[2] / m->T - m->K;
  return c > kEps ? c : 0.0;
}

// Pathwise derivative, taking the average as proportional to the starting spot, so dA/dS0 = A/S0:
// an average of 110 from a spot of 100 gives 1.1 in the money. Out of the money, or at a zero
// spot, it is 0.
double f_asian_delta(const HesState &x, const model *m) {
  const double S0 = m->x0[0];
  if (x[2] / m->T - m->K > kEps && std::fabs(S0) > kEps) return x[2] / (m->T * S0);
  return 0.0;
}

// What an estimator runs: N paths of M steps of the scheme path, with the
// payoff and its delta.
struct McRun {
  int M;
  long N;
  // Borrowed, like m: heston_kusuoka owns both objects and keeps them alive during the run.
  rv_vector *rv;
  Payoff payoff, payoff_delta;
  HesPathScheme path;
  model *m;
  int generator;
};

// Plain estimator: the mean payoff, the mean delta and their standard
// errors.
double monte_carlo(const McRun &run, double &delta, double &error_price, double &error_delta) {
  const long N = run.N;
  double sy = 0, sy2 = 0, sd = 0, sd2 = 0;
  for (long n = 0; n < N; n++) {
    const HesState x = run.path(run.rv, run.m, run.M, run.generator);
    const double y = run.payoff(x, run.m), d = run.payoff_delta(x, run.m);
    // The sums are enough for the mean and its error, so no path is stored.
    sy += y;
    sy2 += y * y;
    sd += d;
    sd2 += d * d;
  }
  const double Nd = static_cast<double>(N);
  const double mean = sy / Nd;
  delta = sd / Nd;
  // The sum of squared deviations over N(N - 1) is the variance of the mean. Payoffs 0 and 4 give
  // 16 - 2 * 4 = 8, over 2 is 4, hence an error of 2. A single path divides by 1 instead of 0 and
  // reports an error of 0.
  const double dof = N > 1 ? Nd * (Nd - 1) : Nd;
  // The absolute value covers a difference that rounding has made slightly negative.
  error_price = std::sqrt(std::fabs(sy2 - mean * sy) / dof);
  error_delta = std::sqrt(std::fabs(sd2 - sd * sd / Nd) / dof);
  return mean;
}

// Control-variate estimator: the geometric-average call with its exact
// mean; also the sample correlation of payoff and control.
double monte_carlo2(const McRun &run, double &delta, double &error_price, double &error_delta,
                    double &correlation) {
  const long N = run.N;
  double variance_c = 0;
  const double Ec = run.m->f_esp(variance_c);
  double sy = 0, sc = 0, syc = 0, sy2 = 0, sc2 = 0, sd = 0, sd2 = 0;
  for (long n = 0; n < N; n++) {
    const HesState x = run.path(run.rv, run.m, run.M, run.generator);
    // The payoff and the control must come from the same state x: their correlation is what lowers
    // the variance.
    const double y = run.payoff(x, run.m), c = run.m->f_control(x), d = run.payoff_delta(x, run.m);
    sy += y;
    sc += c;
    syc += y * c;
    sy2 += y * y;
    sc2 += c * c;
    sd += d;
    sd2 += d * d;
  }
  const double Nd = static_cast<double>(N);
  const double cov = syc / Nd - sc * sy / (Nd * Nd);
  const double var_c = sc2 / Nd - sc * sc / (Nd * Nd);
  const double var_y = sy2 / Nd - sy * sy / (Nd * Nd);
  // A control that hardly varies over the sample would make the division blow up; beta is then 0
  // and the result is the plain mean.
  const bool has_var_c = std::fabs(var_c) > kEps;
  const double beta = has_var_c ? cov / var_c : 0.0;
  // The variance left after the regression on the control: with var_y = 4, cov = 3 and var_c = 3
  // it is 4 - 9/3 = 1, which halves the error.
  error_price = has_var_c ? std::sqrt(std::fabs(var_y - cov * cov / var_c) / Nd)
                          : std::sqrt(std::fabs(var_y) / Nd);
  correlation =
      has_var_c && std::fabs(var_y) > kEps ? cov / std::sqrt(std::fabs(var_c * var_y)) : 0.0;
  // The control corrects the price only; the delta and its error are those of the plain estimator.
  delta = sd / Nd;
  const double dof = N > 1 ? Nd * (Nd - 1) : Nd;
  error_delta = std::sqrt(std::fabs(sd2 - sd * sd / Nd) / dof);
  // The mean payoff plus beta times the gap between the control's exact and sampled means. If the
  // sampled control is too high, a positive beta lowers the price.
  return beta * Ec + sy / Nd - beta * sc / Nd;
}

}  // namespace

int heston_kusuoka(const Hes1dKusuokaModel &p, const Hes1dKusuokaRun &run_in,
                   Hes1dKusuokaOut *out) {
  const double kappa = p.kappa, sigma = p.sigma, theta = p.theta, mu = p.mu, rho = p.rho;
  const double K = p.K, T = p.T, S0 = p.S0, V0 = p.V0, r = p.r;
  const int generator = run_in.generator, M = run_in.M, control = run_in.control;
  const int scheme = run_in.scheme;
  const long N = run_in.N;
  double &price = out->price, &delta = out->delta;
  double &error_price = out->error_price, &error_delta = out->error_delta;
  if (T < kEps) {
    Fprintf(0, "Time to maturity too small\n");
    return COMPUTATION_FAILED;
  }
  // The flows and the control's law divide by kappa.
  if (!(kappa > 0)) {
    // The test is negated so that a NaN kappa also ends here.
    Fprintf(0, "\"Mean Reversion\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  // The small slack lets the equality case through despite rounding. With kappa = 2 and theta =
  // 0.01, sigma = 0.2 sits on the boundary and passes, while sigma = 0.3 gives 0.04 - 0.09 and
  // fails.
  if (2 * kappa * theta - sigma * sigma < -kEps) {
    Fprintf(0, "Feller condition 2 kappa theta >= sigma^2 not satisfied\n");
    return COMPUTATION_FAILED;
  }
  // The splitting scheme runs only without correlation.
  int effective = scheme;
  // With a correlation the run changes to plain Euler, without extrapolation, and still returns 0.
  if (effective == HES1D_PAD_NINOMIYA_VICTOIR && std::fabs(rho) > kEps) effective = HES1D_PAD_EULER;

  // Spot, variance and running integral. The control adds two components, so the state has 3 or 5
  // entries, and the size given to rv below must agree.
  HesState x0{S0, V0, 0.0};
  if (control) {
    x0.push_back(S0);
    x0.push_back(0.0);
  }
  std::unique_ptr<model> m;
  if (control)
    m = std::make_unique<model_heston_var_control>(kappa, sigma, theta, mu, rho, K, T, x0);
  else
    m = std::make_unique<model_heston>(kappa, sigma, theta, mu, rho, K, T, x0);
  rv_vector_heston rv(control ? 5 : 3, rho, generator, control);
  const HesPathScheme path =
      effective == HES1D_PAD_NINOMIYA_VICTOIR ? scheme_kusuoka : scheme_euler;

  // Both Romberg runs go through here with the same model and random vector; only the number of
  // steps differs. The sample correlation is not passed on.
  const auto run = [&](int steps, double &d, double &ep, double &ed) {
    d = ep = ed = 0;
    double correlation = 0;
    const McRun setup{steps, N, &rv, f_asian, f_asian_delta, path, m.get(), generator};
    return control ? monte_carlo2(setup, d, ep, ed, correlation) : monte_carlo(setup, d, ep, ed);
  };
  double P = run(M, delta, error_price, error_delta);
  if (effective == HES1D_PAD_EULER_ROMBERG) {
    double e2 = 0;
    // Doubling the steps halves a bias of order 1/M, so 2 P(2M) - P(M) cancels it: 10.2 on M steps
    // and 10.1 on 2M give 10.0. The delta and its error are overwritten here and come from the
    // finer run alone, not extrapolated.
    const double P2 = run(2 * M, delta, e2, error_delta);
    // 2 P(2M) - P(M) from two independent runs.
    error_price = std::sqrt(error_price * error_price + 4 * e2 * e2);
    P = 2 * P2 - P;
  }
  const double B = std::exp(-r * T);
  price = P * B;
  delta *= B;
  error_price *= B;
  error_delta *= B;
  return 0;
}

int CALC_HES1D_PAD_MC_AsianKusuokaEuler_Heston(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  const long N = kKuIterations(met->Par);
  const long M = kKuSteps(met->Par);
  const int generator = kKuGenerator(met->Par);
  // The upper bound keeps the 2M steps of the Romberg run within int: 2 * 2^29 = 2^30.
  if (M < 1 || M > (1L << 29) || N < 1) {
    Fprintf(0, "\"N iterations\" and \"TimeStepNumber\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (kova_rand_init(generator, 1, N) != 0) return COMPUTATION_FAILED;
  Hes1dKusuokaOut o;
  const int status = heston_kusuoka(
      {in.kappa, in.sigma, in.theta, in.r - in.q, in.rho, in.K(), in.T, in.S, in.V0, in.r},
      {generator, static_cast<int>(M), N, kKuControl(met->Par), kKuScheme(met->Par)}, &o);
  if (status != 0) return status;
  double price = o.price, delta = o.delta;
  const double error_price = o.error_price, error_delta = o.error_delta;
  // Parity: the put is the call less the discounted mean average plus the discounted strike, so a
  // call of 6 with 97 and 95 gives 4. The subtracted terms are not simulated, so the call's
  // standard errors hold for the put unchanged.
  if (!in.fixed_call()) {
    const Hes1dPadMeanAverage ea = hes1d_pad_discounted_average(in.S, in.r, in.q, in.T);
    price = price - ea.value + in.K() * std::exp(-in.r * in.T);
    delta = delta - ea.delta;
  }
  kResultPrice(met->Res) = price;
  kResultDelta(met->Res) = delta;
  kResultErrorPrice(met->Res) = error_price;
  kResultErrorDelta(met->Res) = error_delta;
  return 0;
}

// The last template arguments are positions in kParams and kResults, so reordering either list
// must keep the enumerators in step.
PricingMethod HES1D_PAD_MC_AsianKusuokaEuler_Heston = quorvel_method(
    "MC_AsianKusouka_Hes", kParams, CALC_HES1D_PAD_MC_AsianKusuokaEuler_Heston, kResults,
    quorvel_chk_accepts<hes1d_pad_fixed_asian_option>, CHK_mc,
    quorvel_method_init_mc<kParams, KU_GENERATOR, RES_ERROR_PRICE, RES_ERROR_DELTA + 1>);
