// The pricing record BS1D_LIM: its method table in menu order, the
// consistency check and the option check shared by name-checked methods.
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"

#include <cstring>
#include <string>

#include "common/date_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"

// Each failed test adds to the count instead of returning at once, so one call reports every
// inconsistency it finds; 0 means option and model agree.
int BS1D_LIM_ChkMix(Option *opt, Model *mod) {
  const VAR *o = opt->OptionParams;
  const VAR *m = mod->ModelParams;
  const double t = kBs1dCurrentDate(m);
  const double spot = kBs1dSpot(m);
  const int parisian = kLimParisian(o);
  int failures = 0;
  failures += date_past_maturity(t, kLimMaturity(o), DATE_NOT_AT_MATURITY);
  NumFunc_1 *limit = kLimLimit(o);
  // The limit is a function of time, so it is evaluated at the model's current date, the date to
  // which the spot belongs.
  const double level = limit->Compute(limit->Par, t);
  if (kLimUp(o) == 0) {
    // Both comparisons are strict, so a spot exactly on the limit passes: with spot 100, a down
    // limit of 105 fails and one of 100 does not. Parisian options are exempt, since being beyond
    // the limit does not by itself settle them; a stay must first outlast the window.
    if (level > spot && parisian == 0) {
      Fprintf(2, "Limit Down greater than spot!\n");
      failures++;
    }
  } else if (level < spot && parisian == 0) {
    Fprintf(2, "Limit Up lower than spot!\n");
    failures++;
  }
  return failures;
}

// Follows the convention of the option checks: 0 accepts and 1 refuses.
int bs1d_lim_not_parisian(Option *opt, Model *) {
  return kLimParisian(opt->OptionParams) == 1 ? 1 : 0;
}

// An option not Parisian and named accepted.
static int bs1d_lim_check_by_name(const Option *opt, const char *accepted) {
  if (kLimParisian(opt->OptionParams) == 1) return 1;
  // The result may be negative or positive on a mismatch, so callers should compare it with 0
  // only.
  return std::strcmp(opt->Name, accepted);
}

// Accepts on flags alone, whatever the payoff or exercise type: in = 1, up = 0 takes every
// down-and-in option that is not Parisian.
int bs1d_lim_check_flags(const Option *opt, int in, int up) {
  const VAR *o = opt->OptionParams;
  return kLimIn(o) == in && kLimUp(o) == up && kLimParisian(o) == 0 ? 0 : 1;
}

// Builds the common tail of the name and tries it with both payoffs: up = true, in = false gives
// "UpOutAmer", so "CallUpOutAmer" and "PutUpOutAmer" pass. The spelling must match the option
// names exactly.
int bs1d_lim_check_american(const Option *opt, bool up, bool in) {
  const std::string kind = std::string(up ? "Up" : "Down") + (in ? "In" : "Out") + "Amer";
  // The temporary strings live until the end of the full expression, so the c_str() pointers stay
  // valid during each comparison.
  return bs1d_lim_check_by_name(opt, ("Call" + kind).c_str()) == 0 ||
                 bs1d_lim_check_by_name(opt, ("Put" + kind).c_str()) == 0
             ? 0
             : 1;
}

// Menu order.
PricingMethod *BS1D_LIM_methods[] = {&BS1D_LIM_CF_CallDownIn,
                                     &BS1D_LIM_CF_CallDownOut,
                                     &BS1D_LIM_CF_CallUpIn,
                                     &BS1D_LIM_CF_CallUpOut,
                                     &BS1D_LIM_CF_PutDownIn,
                                     &BS1D_LIM_CF_PutDownOut,
                                     &BS1D_LIM_CF_PutUpIn,
                                     &BS1D_LIM_CF_PutUpOut,
                                     &BS1D_LIM_FD_Psor_DownOut,
                                     &BS1D_LIM_FD_Psor_UpOut,
                                     &BS1D_LIM_FD_Psor_DownIn,
                                     &BS1D_LIM_FD_Psor_UpIn,
                                     &BS1D_LIM_FD_Cryer_DownOut,
                                     &BS1D_LIM_FD_Cryer_DownIn,
                                     &BS1D_LIM_FD_Cryer_UpOut,
                                     &BS1D_LIM_FD_Cryer_UpIn,
                                     &BS1D_LIM_FD_Gauss_DownIn,
                                     &BS1D_LIM_FD_Gauss_DownOut,
                                     &BS1D_LIM_FD_Gauss_UpIn,
                                     &BS1D_LIM_FD_Gauss_UpOut,
                                     &BS1D_LIM_FD_Fem_Out,
                                     &BS1D_LIM_TR_Ritchken_UpOut,
                                     &BS1D_LIM_TR_Ritchken_UpIn,
                                     &BS1D_LIM_TR_Ritchken_DownOut,
                                     &BS1D_LIM_TR_Ritchken_DownIn,
                                     &BS1D_LIM_TR_DermanKani,
                                     &BS1D_LIM_TR_RogersStapleton_DownOut,
                                     &BS1D_LIM_TR_RogersStapleton_UpOut,
                                     &BS1D_LIM_MC_OutBaldi,
                                     &BS1D_LIM_MC_InBaldi,
                                     &BS1D_LIM_MC_ParisianOut,
                                     &BS1D_LIM_MC_ParisianIn,
                                     &BS1D_LIM_AP_LaplaceParisian,
                                     nullptr};

// Ends with a null pointer, like the method table.
DynamicTest *BS1D_LIM_tests[] = {&BS1D_LIM_test, nullptr};

Pricing BS1D_LIM_pricing = {"BS1D_LIM", BS1D_LIM_methods, BS1D_LIM_tests, BS1D_LIM_ChkMix};
