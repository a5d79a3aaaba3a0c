// European fixed-strike Asian call under Kou on the average of the price
// today and at N equally spaced dates, by the importance-sampled
// sample-averaging estimators of the Monte Carlo framework. "Type of IS"
// shifts the Gaussian draws (1), the Poisson intensity (2) or both (3).
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/mc_framework/mc_wrapper.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rng.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"

namespace {

// Prices a fixed-strike Asian call by translating the model, contract and method parameters into a
// keyed parameter set and running a Monte Carlo wrapper on it. Inputs and the total work are
// checked first, so a refused request returns before the generator exists. The generator is then
// seeded, used for one run and freed, and the price and its error are stored only if the run
// succeeded. The enumerators index the parameter and result lists, so their values must follow the
// order of those lists.
enum IsParam { IS_DATES = 0, IS_SAMPLES = 1, IS_TYPE = 2, IS_GENERATOR = 3 };
enum IsResult { IS_PRICE = 0, IS_STD_DEV = 1 };
enum IsType { IS_GAUSSIAN = 1, IS_JUMP = 2, IS_GAUSSIAN_JUMP = 3 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("Nb.of Monitoring Dates", QUORVEL_POSINTTYPE, 52),
                  quorvel_int_var("Nb.of Samples", QUORVEL_POSINTTYPE, 30000),
                  quorvel_enum_var("Type of IS", &QuorvelEnumISType, IS_GAUSSIAN),
                  quorvel_enum_var("Random Generator", &QuorvelEnumMCRNGs, 0)});
constexpr auto kIsDates = quorvel_param<int>(kParams, IS_DATES, "Nb.of Monitoring Dates");
constexpr auto kIsSamples = quorvel_param<int>(kParams, IS_SAMPLES, "Nb.of Samples");
constexpr auto kIsType = quorvel_param<int>(kParams, IS_TYPE, "Type of IS");
constexpr auto kIsGenerator = quorvel_param<int>(kParams, IS_GENERATOR, "Random Generator");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Std_dev")});
constexpr auto kResultIsPrice = quorvel_param<double>(kResults, IS_PRICE, "Price");
constexpr auto kResultIsStdDev = quorvel_param<double>(kResults, IS_STD_DEV, "Std_dev");

constexpr char kHelp[] = "MC_FixedAsian_IS";

int CALC_KOU1D_PAD_MC_FixedAsian_IS(void *Opt, void *Mod, PricingMethod *met) {
  const Kou1dModelInputs m = kou1d_model_inputs(Mod);
  const JumpPadOption o = jump_pad_option(Opt);
  JumpPadSeason season;
  // Supplies the strike and spot that go into the parameter set below in place of the contract's
  // and model's own; an error here ends the pricing.
  if (int err = jump_pad_season(o, m.t0, m.S, &season)) return err;
  const int dates = kIsDates(met->Par);
  const int samples = kIsSamples(met->Par);
  const int type = kIsType(met->Par);
  const int generator = kIsGenerator(met->Par);
  // Also guarantees that the sample count is positive before it is cast to unsigned further down.
  if (dates < 1 || samples < 2) {
    Fprintf(0, "\"Nb.of Monitoring Dates\" must be at least 1 and \"Nb.of Samples\" at least 2\n");
    return UNTREATED_CASE;
  }
  // Each sample walks the monitoring dates and about lambda T jumps (a
  // maturity of a million years drew millions a sample).
  const double per_sample = dates + m.lambda * (o.maturity - m.t0);
  // The ceiling on samples comes from the work cap and the cost of one sample: 52 dates, intensity
  // 3 and 2 years to maturity give 52 + 3 x 2 = 58 steps a sample.
  if (const int err = quorvel_count_range_check(
          "MC_FixedAsian_IS_Davure", "Nb.of Samples", samples, 2,
          quorvel_count_within(kKou1dMaxMcWork, per_sample),
          "(each sample walks the monitoring dates and about Intensity of Jump Lambda x "
          "Maturity jumps; more would take over a minute: lower the intensity, the dates or the "
          "samples)"))
    return err;
  typedef std::vector<double> vec;
  Param P;
  P.insert("option type", T_STRING, "asian");
  P.insert("model type", T_STRING, "kou");
  // One asset and one jump source, hence the vectors of a single entry below.
  P.insert("option size", T_INT, 1);
  P.insert("poisson size", T_INT, 1);
  P.insert("jump intensity", T_VECTOR, vec{m.lambda});
  // The upward jump rate goes under lambda_p and the downward one under lambda_m, matching the
  // probability of a positive jump below.
  P.insert("lambda_p", T_VECTOR, vec{m.eta1});
  P.insert("lambda_m", T_VECTOR, vec{m.eta2});
  P.insert("positive jump probability", T_VECTOR, vec{m.p});
  P.insert("strike", T_DOUBLE, season.K);
  P.insert("spot", T_VECTOR, vec{season.S});
  // Time left from the model's date, not the maturity date itself.
  P.insert("maturity", T_DOUBLE, o.maturity - m.t0);
  P.insert("volatility", T_VECTOR, vec{m.sigma});
  P.insert("interest rate", T_DOUBLE, m.r);
  P.insert("dividend rate", T_VECTOR, vec{m.d});
  P.insert("correlation", T_DOUBLE, 0.0);
  P.insert("step size", T_DOUBLE, 0.5);
  P.insert("timestep number", T_INT, dates);
  P.insert("sample number", T_LONG, static_cast<unsigned long>(samples));
  KovaRng *rng = kova_rng_create(generator);
  if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
  // Seeded at every call: the same inputs give the same estimate (the
  // clock-seeded generator aside).
  kova_rng_sseed(rng, 0);
  // The two flags together encode the type: 1 gives false and false, 2 gives true and true, 3
  // gives false and true. Type 2 therefore sets both, and the first flag is what tells it from
  // type 3.
  const bool poisson = type == IS_JUMP;
  const bool gaussian_poisson = type == IS_JUMP || type == IS_GAUSSIAN_JUMP;
  double price = 0.0, error = 0.0;
  const int status = quorvel_guard([&]() {
    return MonteCarloWrapper(rng, P, false, false, true, false, false, poisson, gaussian_poisson,
                             price, error);
  });
  // Freed before the status is tested, so a failed run releases the generator too.
  kova_rng_free(&rng);
  if (status != 0) return status;
  kResultIsPrice(met->Res) = price;
  kResultIsStdDev(met->Res) = error;
  // Both values are already stored when this check runs, so a caller must look at the return code
  // before using them.
  return quorvel_finite({price, error});
}

// Neither the parameter set nor the wrapper's flags depend on the payoff kind, so a name added
// here would be priced as this same call.
static constexpr QuorvelAccepts KOU1D_PAD_MC_FixedAsian_IS_accepts =
    quorvel_accepts({"AsianCallFixedEuro"});

}  // namespace

// The sample-count check repeats this method name in its own argument; a rename has to change
// both.
PricingMethod KOU1D_PAD_MC_FixedAsian_IS =
    quorvel_method("MC_FixedAsian_IS_Davure", kParams, CALC_KOU1D_PAD_MC_FixedAsian_IS, kResults,
                   quorvel_chk_accepts<KOU1D_PAD_MC_FixedAsian_IS_accepts>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
