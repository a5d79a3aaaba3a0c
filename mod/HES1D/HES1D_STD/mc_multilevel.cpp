// European call or put by the multilevel Monte Carlo framework, the option
// handed over as a one-asset basket in the Heston model (a put with the
// payoff coefficient -1 and the strike -K).
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_framework/mc_wrapper.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rng.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

enum { ML_FINEST = 0, ML_GENERATOR = 1, ML_IMPORTANCE = 2 };
enum { ML_PRICE = 0, ML_STD_DEV = 1 };

// The finest level fixes the whole sample plan (128 to 512 steps give the
// same four levels of 4, 16, 64, 256 steps; 1024 a fifth). Four leave a
// standard error near 2% of the put at the model's defaults; five bring it to
// 0.5% in about 6 s.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("TimeStepNumber finest level", QUORVEL_INTEGERTYPE, 1024),
     hes1d_mc_generator(), quorvel_enum_var("Use Importance Sampling", &QuorvelEnumBool, 0)});
constexpr auto kMlFinest = quorvel_param<int>(kParams, ML_FINEST, "TimeStepNumber finest level");
constexpr auto kMlGenerator = quorvel_param<int>(kParams, ML_GENERATOR, "RandomGenerator");
constexpr auto kMlImportance =
    quorvel_param<int>(kParams, ML_IMPORTANCE, "Use Importance Sampling");
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Std_dev")});
constexpr auto kResultMlPrice = quorvel_param<double>(kResults, ML_PRICE, "Price");
constexpr auto kResultMlStdDev = quorvel_param<double>(kResults, ML_STD_DEV, "Std_dev");

}  // namespace

int CALC_HES1D_STD_MC_Multilevel(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  const int generator = kMlGenerator(met->Par);
  if (int err = hes1d_mc_guard(in, 2, generator, false)) return err;
  const double c = in.payoff->Compute == Call ? 1.0 : in.payoff->Compute == Put ? -1.0 : 0.0;
  typedef std::vector<double> vec;
  Param P;
  P.insert("model type", T_STRING, "heston");
  P.insert("option size", T_INT, 1);
  P.insert("strike", T_DOUBLE, c * in.K());
  P.insert("spot", T_VECTOR, vec{in.S});
  P.insert("maturity", T_DOUBLE, in.T);
  P.insert("interest rate", T_DOUBLE, in.r);
  P.insert("dividend rate", T_VECTOR, vec{in.q});
  P.insert("correlation", T_DOUBLE, 0.0);
  P.insert("extra vol correlation", T_DOUBLE, 0.0);
  P.insert("asset vol correlation", T_DOUBLE, in.rho);
  P.insert("option type", T_STRING, "basket");
  P.insert("payoff coefficients", T_VECTOR, vec{c});
  P.insert("long run variance", T_VECTOR, vec{in.theta});
  P.insert("initial volatility", T_VECTOR, vec{in.V0});
  P.insert("volatility of volatility", T_VECTOR, vec{in.sigma});
  P.insert("reverting rate", T_VECTOR, vec{in.kappa});
  P.insert("timestep number finest level", T_INT, kMlFinest(met->Par));
  P.insert("timestep number level one", T_INT, 4);
  KovaRng *rng = kova_rng_create(generator);
  if (rng == nullptr) return MEMORY_ALLOCATION_FAILURE;
  kova_rng_sseed(rng, 0);
  double price = 0, error = 0;
  const int status = quorvel_guard([&]() {
    return MultiLevelMonteCarloWrapper(rng, P, kMlImportance(met->Par) == 1, price, error);
  });
  kova_rng_free(&rng);
  if (status != 0) return status;
  kResultMlPrice(met->Res) = price;
  kResultMlStdDev(met->Res) = error;
  return quorvel_finite({price, error});
}

PricingMethod HES1D_STD_MC_Multilevel = quorvel_method(
    "MC_Multilevel", kParams, CALC_HES1D_STD_MC_Multilevel, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
