// Knock-out option with a down or an up limit, European or American: linear
// finite elements on a mesh refined toward the limit, moving with it, and a
// weighted Dirichlet/Neumann condition at the far node.
#include <cmath>

#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fem.h"

namespace {

// These values index kParams and, through it, met->Par, so their order has to follow the list
// below. NPAR stays last because it serves as the count.
enum Param { SPACE_STEP_NUMBER, TIME_STEP_NUMBER, THETA, DIRICHLET, NEUMANN, REFINEMENT, NPAR };
// With the default weights of 1 and 0, the far node carries a pure Dirichlet condition.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Theta", QUORVEL_HALFTOONETYPE, 0.5),
                  quorvel_real_var("Dirichlet Weights", QUORVEL_UNITRANGETYPE, 1.0),
                  quorvel_real_var("Neumann Weights", QUORVEL_UNITRANGETYPE, 0.0),
                  quorvel_real_var("Refinement", QUORVEL_ONETOFOURTYPE, 1.5)});
// A parameter added to only one of the enum and the list stops the build here. Two swapped entries
// keep the count and pass this test.
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeStepNumber = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kTheta = quorvel_param<double>(kParams, THETA, "Theta");
constexpr auto kDirichlet = quorvel_param<double>(kParams, DIRICHLET, "Dirichlet Weights");
constexpr auto kNeumann = quorvel_param<double>(kParams, NEUMANN, "Neumann Weights");
constexpr auto kRefinement = quorvel_param<double>(kParams, REFINEMENT, "Refinement");

// A named array with static storage can be a template argument, which a string literal cannot,
// hence this constant for the init function below.
constexpr char kHelp[] = "fd_fem_out_bs";

}  // namespace

int CALC_BS1D_LIM_FD_Fem_Out(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimInputs in = bs1d_lim_inputs(Opt, Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *par = met->Par;
  // The limit is read with the time to maturity as its argument.
  NumFunc_1 *limit = kLimLimit(opt);
  const double L = limit->Compute(limit->Par, in.tau);
  const double b = in.r - in.q, margin = bs1d_lim_far_margin(in);
  Bs1dFemProblem pb;
  pb.kind = in.up ? BS1D_FEM_UP : BS1D_FEM_DOWN;
  pb.s = in.S;
  pb.sigma = in.sigma;
  pb.r = in.r;
  pb.q = in.q;
  pb.tau = in.tau;
  pb.payoff = in.payoff;
  pb.rebate = in.R;
  // The mesh coordinate is the log-price relative to the spot with the drift over the whole
  // maturity taken out. With S = 100, L = 90, b = 0.05 and tau = 1, the limit lies at ln 0.9 -
  // 0.05 = -0.155.
  const double y_limit = std::log(L / in.S) - b * in.tau;
  // The limit closes the mesh on its own side and the margin closes the other: a down limit gives
  // [y_limit, margin], an up limit [-margin, y_limit].
  pb.y_lo = in.up ? -margin : y_limit;
  pb.y_hi = in.up ? y_limit : margin;
  pb.american = in.american != 0;
  pb.method = met->Name;
  pb.dirichlet = kDirichlet(par);
  pb.neumann = kNeumann(par);
  // Price and delta are written straight into the method's result slots, and the solver's status
  // is returned unchanged.
  return bs1d_fem(pb, kSpaceStepNumber(par), kTimeStepNumber(par), kTheta(par), kRefinement(par),
                  &kResPrice(met->Res), &kResDelta(met->Res));
}

int CHK_OPT_BS1D_LIM_FD_Fem_Out(Option *opt, Model *) {
  // Zero means accepted. Exercise style and limit side are not tested, since the calculation reads
  // both from the option.
  const VAR *o = opt->OptionParams;
  return kLimIn(o) == 0 && kLimParisian(o) == 0 ? 0 : 1;
}

PricingMethod BS1D_LIM_FD_Fem_Out = quorvel_method(
    "FD_Fem_Out", kParams, CALC_BS1D_LIM_FD_Fem_Out, quorvel_price_delta,
    CHK_OPT_BS1D_LIM_FD_Fem_Out, CHK_split, quorvel_method_init_help<kParams, kHelp>);
