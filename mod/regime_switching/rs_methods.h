// What the regime-switching Kou and tempered stable models share: their
// parameter list (current date, spot, regime file), their methods'
// parameters and results, and the reading of a method's option and model
// into one request of the regime pricers (common/math/wiener_hopf/
// regime_methods.h).
#ifndef QUORVEL_MOD_REGIME_SWITCHING_RS_METHODS_H
#define QUORVEL_MOD_REGIME_SWITCHING_RS_METHODS_H

#include "common/catalogue.h"
#include "common/math/wiener_hopf/regime_methods.h"
#include "common/param_binder.h"
#include "common/record_builder.h"

// Positions of the model parameters.
enum RsModelParam { RS_CURRENT_DATE = 0, RS_SPOT = 1, RS_TRANSITIONS = 2, RS_NVAR = 3 };

constexpr QuorvelVarList kRsModelParams =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_storage_var("Transition probabilities", QUORVEL_FILETYPE)});
inline constexpr auto kRsCurrentDate =
    quorvel_param<double>(kRsModelParams, RS_CURRENT_DATE, "Current Date");
inline constexpr auto kRsSpot = quorvel_param<double>(kRsModelParams, RS_SPOT, "Spot");
inline constexpr auto kRsTransitions =
    quorvel_param<char *>(kRsModelParams, RS_TRANSITIONS, "Transition probabilities");

// Writes the model's defaults once, the regime file's name in the data
// directory included. 0, or MEMORY_ALLOCATION_FAILURE.
int rs_model_init(Model *m, const char *file);

// The model's check: the parameters' own rules, then the regime file's
// values against the model's domain (rs_regime_file_bad), each refused value
// named on the screen. model is WhExponent::Kou or WhExponent::TemperedStable.
int rs_model_check(int user, Planning *p, Model *m, WhExponent model);

// Positions of the method parameters.
enum RsMethodParam { RS_SCALE = 0, RS_STEP = 1, RS_STEPS = 2, RS_STATE = 3, RS_NPAR = 4 };

// "Scale of logprice range" (2.0), "Space Discretization Step" (step),
// "TimeStepNumber" (steps), "Output state number" (1).
constexpr QuorvelVarList rs_method_params(double step, int steps) {
  return quorvel_list({quorvel_real_var("Scale of logprice range", QUORVEL_REALTYPE, 2.0),
                       quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, step),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, steps),
                       quorvel_int_var("Output state number", QUORVEL_INTEGERTYPE, 1)});
}
// Slots of the method parameters (the labels do not depend on the defaults).
inline constexpr QuorvelVarList kRsMethodLabels = rs_method_params(0.01, 100);
inline constexpr auto kRsScale =
    quorvel_param<double>(kRsMethodLabels, RS_SCALE, "Scale of logprice range");
inline constexpr auto kRsStep =
    quorvel_param<double>(kRsMethodLabels, RS_STEP, "Space Discretization Step");
inline constexpr auto kRsSteps = quorvel_param<int>(kRsMethodLabels, RS_STEPS, "TimeStepNumber");
inline constexpr auto kRsState =
    quorvel_param<int>(kRsMethodLabels, RS_STATE, "Output state number");
inline constexpr QuorvelVarList kRsMethodResults = quorvel_list(
    {quorvel_result("Price of chosen state"), quorvel_result("Delta of chosen state")});
inline constexpr auto kRsResPrice =
    quorvel_param<double>(kRsMethodResults, RES_PRICE, "Price of chosen state");
inline constexpr auto kRsResDelta =
    quorvel_param<double>(kRsMethodResults, RES_DELTA, "Delta of chosen state");

// The methods' parameter check: the parameters' own rules, and a scale of
// the log-price range and a space step that are positive and finite.
int rs_method_check(int mode, Planning *p, PricingMethod *met);

// Prices the chosen regime's knock-out (family LIM) or, for the standard
// family, the American call or put or the American digital; writes the
// method's two results. 0 or an error index.
int rs_compute_lim(void *Opt, void *Mod, PricingMethod *met, WhExponent model);
int rs_compute_std(void *Opt, void *Mod, PricingMethod *met, WhExponent model, RsProduct product);

// Option check (0 accepts): European knock-outs on either side.
int rs_lim_accepts(const Option *opt);

// The consistency checks of the two families: the current date before
// maturity, and the barrier on the live side of the spot.
int rs_lim_chkmix(Option *opt, Model *mod);
int rs_std_chkmix(Option *opt, Model *mod);

#endif
