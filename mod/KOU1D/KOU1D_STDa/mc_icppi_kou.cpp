// One simulated scenario of a constant proportion portfolio insurance
// strategy: the floor grows at the riskless rate up to the guaranteed
// amount, the cushion above it is invested m times in the asset and
// rebalanced at every monitoring date; a fall that wipes the cushion out
// leaves the portfolio in the riskless asset.
#include <cmath>
#include <limits>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/var.h"
#include "kova/kova_rand.h"
#include "mod/KOU1D/KOU1D_STDa/kou1d_stda.h"

namespace {

enum Param { RANDOM_GENERATOR = 0, STEP_NUMBER = 1, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_long_var("Number of discretization steps", QUORVEL_COUNTTYPE, 100)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kStepNumber =
    quorvel_param<long>(kParams, STEP_NUMBER, "Number of discretization steps");

enum Result { SCENARIO = 0 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Scenario Icppi")});
constexpr auto kResultScenario = quorvel_param<double>(kResults, SCENARIO, "Scenario Icppi");

}  // namespace

double cppi_scenario(long n, int generator, long k, const Kou1dModelInputs &mi,
                     const CppiTerms &c) {
  const double S = mi.S, r = mi.r, d = mi.d, sigma = mi.sigma, lambda = mi.lambda;
  const double lp = mi.eta1, lm = mi.eta2, p = mi.p;
  const double G = c.G, P = c.P, T = c.T, m = c.m;
  double F = G * std::exp(-r * T);
  double C = P - F;
  if (n <= 0) return P;
  const double D = T / n;
  const double mu = r - d - sigma * sigma / 2.0 -
                    lambda * (p * lp / (lp - 1.0) + (1.0 - p) * lm / (lm + 1.0) - 1.0);
  const double growth = std::exp(r * D);
  const long steps = k < 1 ? 1 : k;
  const double dt = D / steps, sdt = std::sqrt(dt);
  double s = S;
  for (long i = 1; i <= n; i++) {
    double X = 0.0;
    for (long j = 0; j < steps; j++) X += sigma * sdt * kova_rand_normal(generator) + mu * dt;
    const long J = kova_rand_poisson(lambda * D, generator);
    if (J < 0) return std::numeric_limits<double>::quiet_NaN();
    double Y = 0.0;
    for (long j = 0; j < J; j++) {
      const double u = kova_rand_uni(generator);
      Y += u >= 1.0 - p ? -std::log(1.0 - (u - 1.0 + p) / p) / lp : std::log(u / (1.0 - p)) / lm;
    }
    // s is the discounted spot, so s'/s e^(rD) is the asset's return over
    // the period: the cushion earns m times it, less the riskless return
    // on the m - 1 cushions borrowed.
    const double s_next = s * std::exp(X + Y) * std::exp(-r * D);
    const double factor = C <= 0.0 ? growth : growth * (m * s_next / s - (m - 1.0));
    F *= growth;
    C *= factor;
    s = s_next;
  }
  return C + F;
}

double CPPI(long n, int generator, long k, double *result, const Kou1dModelInputs &mi,
            const CppiTerms &c) {
  // The generator starts once per scenario, so that the periods draw
  // different numbers.
  if (kova_rand_init(generator, 1, 1) != 0) {
    *result = std::numeric_limits<double>::quiet_NaN();
    return *result;
  }
  *result = cppi_scenario(n, generator, k, mi, c);
  return *result;
}

int CALC_KOU1D_STDa_MC_Icppi_KOU(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Kou1dModelInputs mi = kou1d_model_inputs(Mod);
  const double T = kStdaMaturity(opt) - mi.t0;
  const int gen = kRandomGenerator(met->Par);
  if (gen < 0 || gen > 13) {
    Fprintf(0, "MC_iCPPI_KOU: \"RandomGenerator\" %d is none of the generators 0 to 13\n", gen);
    return UNTREATED_CASE;
  }
  double *res = &kResultScenario(met->Res);
  const int dates = kStdaNumberOfMonitoringDates(opt);
  const double multiplier = kStdaMultiplierIcppi(opt);
  CPPI(dates, gen, kStepNumber(met->Par), res, mi,
       {kStdaMinimumGuaranteed(opt), kStdaPremium(opt), T, multiplier});
  if (std::isfinite(*res)) return 0;
  // Why the scenario has no value, in the order the simulation meets it.
  if (dates > 0 && !(mi.lambda * T / dates < 9.0e18))
    return kou1d_jump_count_failed("MC_iCPPI_KOU", mi.lambda, T / dates);
  if (kova_rand_init(gen, 1, 1) != 0)
    Fprintf(0,
            "MC_iCPPI_KOU: \"RandomGenerator\" %d does not start in one dimension; choose a "
            "pseudo-random generator\n",
            gen);
  else
    Fprintf(0,
            "MC_iCPPI_KOU: the portfolio value overflows: the cushion, levered %g times at each "
            "of %d dates at volatility %g and jump intensity %g, leaves the range of numbers; "
            "lower \"MultiplieriCPPi\", the number of dates or the volatility\n",
            multiplier, dates, mi.sigma, mi.lambda);
  return COMPUTATION_FAILED;
}

static constexpr QuorvelAccepts KOU1D_STDa_MC_Icppi_KOU_accepts = quorvel_accepts({"iCPPI"});

PricingMethod KOU1D_STDa_MC_Icppi_KOU = quorvel_method(
    "MC_iCPPI_KOU", kParams, CALC_KOU1D_STDa_MC_Icppi_KOU, kResults,
    quorvel_chk_accepts<KOU1D_STDa_MC_Icppi_KOU_accepts>, CHK_split, quorvel_method_init<kParams>);
