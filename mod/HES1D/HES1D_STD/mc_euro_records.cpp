// The records of the European call and put by Monte Carlo whose schemes
// share one frame:
//  - the discretised schemes, over "N iterations", "TimeStepNumber",
//    "RandomGenerator" and "Confidence Value" (with "THRESHOLD" before the
//    confidence for most, shown and read by Andersen's scheme only):
//    Alfonsi's second- or third-order variance scheme composed with an exact
//    asset step ("Cir Order"); Andersen's quadratic-exponential scheme with
//    its martingale correction; the full-truncation Euler scheme of Lord,
//    Koekkoek and van Dijk in log-price; the implicit Milstein variance step
//    with the log-price step of Kahl and Jackel; Zhu's transformed-volatility
//    scheme; the splitting scheme of Baldi and Pisani (an exact
//    squared-Gaussian variance step, Strang-split around its residual drift);
//    the exact simulation of Broadie and Kaya and Smith's almost-exact one;
//  - the gamma expansions of Glasserman and Kim over "N iterations" and
//    "RandomGenerator", with price, delta and the price's error: one exact
//    step over the horizon, each path priced by the Black-Scholes value given
//    the terminal variance and the variance integral; its variant with X2 and
//    the copies in X3 drawn from distribution functions tabulated from their
//    Laplace transforms; and Joshi's, with the Bessel count by inverse
//    transform.
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "mod/HES1D/HES1D_STD/hes1d_mc.h"

namespace {

// What a record adds to the frame: its parameters, whether the guard needs
// a positive mean reversion, the simulator call (given the checked common
// parameters) and the name of its help document set at the first Init
// (null: none set).
struct EuroMc {
  QuorvelVarList params;
  bool need_kappa;
  int (*simulate)(const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c,
                  Hes1dMcOut *out);
  const char *help = nullptr;
};

template <const EuroMc &S>
int init_euro(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, S.params) && S.help != nullptr) met->HelpDocName = S.help;
  return 0;
}

// The discretised schemes: the three common parameters read and checked,
// the simulation under the guard, the eight results.
template <const EuroMc &S>
int compute_discretised(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dMcCommon c;
  if (int err = hes1d_mc_common(met, in, S.need_kappa, &c)) return err;
  Hes1dMcOut out;
  const int status = quorvel_guard([&]() { return S.simulate(met, in, c, &out); });
  return hes1d_mc_finish(met, out, status);
}

// The gamma expansions: paths and generator (no step count), the three
// results.
enum { GE_ITERATIONS = 0, GE_GENERATOR = 1 };
constexpr QuorvelParam<long> kGeIterations{GE_ITERATIONS, "N iterations"};
constexpr QuorvelParam<int> kGeGenerator{GE_GENERATOR, "RandomGenerator"};

template <const EuroMc &S>
int compute_gamma(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  Hes1dMcCommon c;
  c.M = kGeIterations(met->Par);
  c.N = 1;
  c.generator = kGeGenerator(met->Par);
  if (int err = hes1d_mc_guard(in, c.M, c.generator, S.need_kappa)) return err;
  Hes1dMcOut out;
  const int status = quorvel_guard([&]() { return S.simulate(met, in, c, &out); });
  return hes1d_mc_finish_three(met, out, status);
}

template <const EuroMc &S>
constexpr PricingMethod discretised_record(const char *name) {
  return quorvel_method(name, S.params, compute_discretised<S>, quorvel_mc_results,
                        quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, init_euro<S>);
}

constexpr QuorvelVarList kGammaResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Error Price")});

template <const EuroMc &S>
constexpr PricingMethod gamma_record(const char *name) {
  return quorvel_method(name, S.params, compute_gamma<S>, kGammaResults,
                        quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, init_euro<S>);
}

// Paths, steps and generator, then "THRESHOLD" and "Confidence Value".
enum { SCHEME_THRESHOLD = 3, SCHEME_CONFIDENCE = 4 };
constexpr QuorvelVarList threshold_params(long paths, long steps, double threshold) {
  return quorvel_list({hes1d_mc_iterations(paths), hes1d_mc_steps(steps), hes1d_mc_generator(),
                       quorvel_real_var("THRESHOLD", QUORVEL_REALTYPE, threshold),
                       hes1d_mc_confidence()});
}
constexpr auto kSchemeThreshold =
    quorvel_param<double>(threshold_params(1, 1, 1.0), SCHEME_THRESHOLD, "THRESHOLD");
constexpr auto kSchemeConfidence =
    quorvel_param<double>(threshold_params(1, 1, 1.0), SCHEME_CONFIDENCE, "Confidence Value");
double confidence(const PricingMethod *met) { return kSchemeConfidence(met->Par); }

// Alfonsi's and Baldi-Pisani's lists: the confidence at position 3.
enum { ALFONSI_CONFIDENCE = 3, ALFONSI_ORDER = 4 };
constexpr QuorvelParam<double> kAlfonsiConfidence{ALFONSI_CONFIDENCE, "Confidence Value"};
constexpr QuorvelParam<int> kAlfonsiOrder{ALFONSI_ORDER, "Cir Order"};

// Default paths: enough that the standard error of the put, the small side
// of the pair at the model's defaults (0.5675 against a call of 9.66), is
// within 1% of its price, in about a second; the exact simulations of
// Broadie and Kaya keep fewer paths for their cost per path.
constexpr EuroMc kAlfonsi{
    quorvel_list({hes1d_mc_iterations(120000), hes1d_mc_steps(100), hes1d_mc_generator(),
                  hes1d_mc_confidence(), quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)}),
    false,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCAlfonsi(in.payoff, c.M, c.N, c.generator, kAlfonsiOrder(met->Par),
                       hes1d_mc_model(in), kAlfonsiConfidence(met->Par), out);
    }};

constexpr EuroMc kAndersen{
    threshold_params(120000, 100, 1.5), true,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCAndersen(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in),
                        kSchemeThreshold(met->Par), confidence(met), out);
    }};

constexpr EuroMc kLord{
    threshold_params(120000, 100, 0.95), false,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCLord(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in), confidence(met), out);
    }};

constexpr EuroMc kKahlJackel{
    threshold_params(120000, 100, 1.5), false,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCKahlJackel(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in), confidence(met),
                          out);
    }};

constexpr EuroMc kZhu{
    threshold_params(120000, 100, 1.5), true,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCZhu(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in), confidence(met), out);
    }};

// Each path inverts the characteristic function of its integrated variance:
// 110000 paths hold the standard error of the default put within 1% of it
// (3.2% at 10000) in about 6 seconds.
constexpr EuroMc kBroadieKaya{
    threshold_params(110000, 1, 1.5), true,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCBroadieKaya(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in), confidence(met),
                           out);
    }};

constexpr EuroMc kSmith{
    threshold_params(120000, 1, 1.5), true,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCSmith(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in), confidence(met), out);
    }};

// Each variance step of Baldi and Pisani draws 2 floor(4 kappa theta/sigma^2)
// normals: a tiny sigma would make that number unbounded.
constexpr EuroMc kBaldiPisani{
    quorvel_list({hes1d_mc_iterations(130000), hes1d_mc_steps(20), hes1d_mc_generator(),
                  hes1d_mc_confidence()}),
    false,
    [](const PricingMethod *met, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      if (4.0 * in.kappa * in.theta / (in.sigma * in.sigma) > HES1D_BALDIPISANI_MAX_FACTORS) {
        Fprintf(0, "MC_BaldiPisani: 4 kappa theta / sigma^2 must not exceed %g\n",
                HES1D_BALDIPISANI_MAX_FACTORS);
        return static_cast<int>(COMPUTATION_FAILED);
      }
      return MCBaldiPisani(in.payoff, c.M, c.N, c.generator, hes1d_mc_model(in),
                           kAlfonsiConfidence(met->Par), out);
    }};

constexpr QuorvelVarList gamma_params(long paths) {
  return quorvel_list({hes1d_mc_iterations(paths), hes1d_mc_generator()});
}

constexpr EuroMc kGlassermanKim{
    gamma_params(50000), true,
    [](const PricingMethod *, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCGlassermanKim(in.payoff, c.M, c.generator, hes1d_mc_model(in), out);
    }};

constexpr EuroMc kGlassermanKimMod{
    gamma_params(130000), true,
    [](const PricingMethod *, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCGlassermanKimMod(in.payoff, c.M, c.generator, hes1d_mc_model(in), out);
    },
    "mc_glassermankim_mod"};

constexpr EuroMc kJoshi{
    gamma_params(130000), true,
    [](const PricingMethod *, const Hes1dInputs &in, const Hes1dMcCommon &c, Hes1dMcOut *out) {
      return MCJoshi(in.payoff, c.M, c.generator, hes1d_mc_model(in), out);
    },
    "mc_joshi"};

}  // namespace

PricingMethod HES1D_STD_MC_Alfonsi_Heston = discretised_record<kAlfonsi>("MC_Alfonsi");
PricingMethod HES1D_STD_MC_Andersen_Heston = discretised_record<kAndersen>("MC_Andersen");
PricingMethod HES1D_STD_MC_Lord_Heston = discretised_record<kLord>("MC_Lord");
PricingMethod HES1D_STD_MC_KahlJackel_Heston = discretised_record<kKahlJackel>("MC_KahlJackel");
PricingMethod HES1D_STD_MC_Zhu_Heston = discretised_record<kZhu>("MC_Zhu");
PricingMethod HES1D_STD_MC_BaldiPisani_Heston = discretised_record<kBaldiPisani>("MC_BaldiPisani");
PricingMethod HES1D_STD_MC_BroadieKaya_Heston = discretised_record<kBroadieKaya>("MC_BroadieKaya");
PricingMethod HES1D_STD_MC_Smith_Heston = discretised_record<kSmith>("MC_Smith");
PricingMethod HES1D_STD_MC_GlassermanKim_Heston = gamma_record<kGlassermanKim>("MC_GlassermanKim");
PricingMethod HES1D_STD_MC_GlassermanKimMod_Heston =
    gamma_record<kGlassermanKimMod>("MC_GlassermanKimMod");
PricingMethod HES1D_STD_MC_Joshi = gamma_record<kJoshi>("MC_Joshi");
