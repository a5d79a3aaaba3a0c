// Double knock-out option, European or American: linear finite elements on
// a mesh refined toward both limits, moving with them.
#include <cmath>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fem.h"

namespace {

// Each enumerator is the position of its entry in kParams, so a new parameter goes before NPAR
// here and at the same place in the list. The assertion below compares only the number of entries.
enum Param { SPACE_STEP_NUMBER, TIME_STEP_NUMBER, THETA, REFINEMENT, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_real_var("Refinement", QUORVEL_ONETOFOURTYPE, 1.5)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");
constexpr auto kRefinement = quorvel_param<double>(kParams, REFINEMENT, "Refinement");

// A named array is needed because a string literal cannot be a template argument, and the record
// below passes this text as one.
constexpr char kHelp[] = "fd_fem_updownout_bs";

}  // namespace

int CALC_BS1D_DOUBLIM_FD_Fem_Out(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dDoublimInputs in = bs1d_doublim_inputs(Opt, Mod);
  const VAR *par = met->Par;
  const double tau = in.T;  // time to maturity
  // The limits are read with the time to maturity as their argument, the
  // rebate at the current date.
  const double lo = in.lower->Compute(in.lower->Par, tau);
  const double up = in.upper->Compute(in.upper->Par, tau);
  const double b = in.r - in.q;
  Bs1dFemProblem pb;
  pb.kind = BS1D_FEM_DOUBLE;
  pb.s = in.S;
  pb.sigma = in.sigma;
  pb.r = in.r;
  pb.q = in.q;
  pb.tau = tau;
  pb.payoff = in.payoff;
  pb.rebate = in.rebate->Compute(in.rebate->Par, in.t);
  // Log distance of each limit from the forward S exp(b tau), not from the spot. With S = 100,
  // limits 90 and 110, b = 0.05 and tau = 1, y_lo = -0.1054 - 0.05 = -0.1554 and y_hi = 0.0953 -
  // 0.05 = 0.0453.
  pb.y_lo = std::log(lo / in.S) - b * tau;
  pb.y_hi = std::log(up / in.S) - b * tau;
  pb.american = in.american != 0;
  pb.method = met->Name;
  // The condition on the limits fixes the value and not the slope, since a knock-out is worth a
  // known amount there.
  pb.dirichlet = 1;
  pb.neumann = 0;
  return bs1d_fem(pb, kSpaceStepNumber(par), kTimeStepNumber(par), kTheta(par), kRefinement(par),
                  &kResPrice(met->Res), &kResDelta(met->Res));
}

// Returns 0 to accept and 1 to refuse. The exercise type is not tested, so European and American
// options both pass, and pb.american tells the solver which one it has.
int CHK_OPT_BS1D_DOUBLIM_FD_Fem_Out(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return kDoublimTwoStep(o) == 0 && kDoublimIn(o) == 0 && kDoublimParisian(o) == 0 ? 0 : 1;
}

PricingMethod BS1D_DOUBLIM_FD_Fem_Out = quorvel_method(
    "FD_Fem_Out", kParams, CALC_BS1D_DOUBLIM_FD_Fem_Out, quorvel_price_delta,
    CHK_OPT_BS1D_DOUBLIM_FD_Fem_Out, CHK_split, quorvel_method_init_help<kParams, kHelp>);
