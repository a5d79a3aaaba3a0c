// Single-barrier options on a log-price grid from (or up to) the limit, by
// three solvers of the theta scheme: projected successive over-relaxation
// and Cryer's complementarity algorithm (American options only) and direct
// elimination with payoff projection when American (European or American).
// A knock-in grid holds the (American) vanilla value on the limit, and
// nothing is exercised before activation. One computation and one option
// check over a table of the twelve records.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_fd.h"

namespace {

struct FdRecord {
  Bs1dLimFdSolver solver;
  bool up, knock_in;
  // Over-relaxation: how the delta is read from the grid.
  Bs1dLimFdDelta delta;
  // Elimination: whether the diffusion is raised against a strong drift (the
  // up-and-out grid keeps it as it is).
  bool raise_diffusion;
  const char *name;
};

constexpr FdRecord kRecords[] = {
    {BS1D_LIM_FD_PSOR, false, false, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Psor_DownOut"},
    {BS1D_LIM_FD_PSOR, true, false, BS1D_LIM_FD_DELTA_NODES, false, "FD_Psor_UpOut"},
    {BS1D_LIM_FD_PSOR, false, true, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Psor_DownIn"},
    {BS1D_LIM_FD_PSOR, true, true, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Psor_UpIn"},
    {BS1D_LIM_FD_CRYER, false, false, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Cryer_DownOut"},
    {BS1D_LIM_FD_CRYER, false, true, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Cryer_DownIn"},
    {BS1D_LIM_FD_CRYER, true, false, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Cryer_UpOut"},
    {BS1D_LIM_FD_CRYER, true, true, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Cryer_UpIn"},
    {BS1D_LIM_FD_GAUSS, false, true, BS1D_LIM_FD_DELTA_CENTRED, true, "FD_Gauss_DownIn"},
    {BS1D_LIM_FD_GAUSS, false, false, BS1D_LIM_FD_DELTA_CENTRED, true, "FD_Gauss_DownOut"},
    {BS1D_LIM_FD_GAUSS, true, true, BS1D_LIM_FD_DELTA_CENTRED, true, "FD_Gauss_UpIn"},
    {BS1D_LIM_FD_GAUSS, true, false, BS1D_LIM_FD_DELTA_CENTRED, false, "FD_Gauss_UpOut"},
};

constexpr const QuorvelVarList &params_of(Bs1dLimFdSolver solver) {
  return solver == BS1D_LIM_FD_PSOR    ? bs1d_barrier_psor_params
         : solver == BS1D_LIM_FD_CRYER ? bs1d_barrier_cryer_params
                                       : bs1d_lim_gauss_params;
}

template <int I>
int CALC_BS1D_LIM_FD(void *Opt, void *Mod, PricingMethod *met) {
  constexpr FdRecord r = kRecords[I];
  switch (r.solver) {
    case BS1D_LIM_FD_PSOR:
      return bs1d_lim_fd_psor_method(Opt, Mod, met, r.up, r.knock_in, r.delta, r.name);
    case BS1D_LIM_FD_CRYER:
      return bs1d_lim_fd_cryer_method(Opt, Mod, met, r.up, r.knock_in);
    case BS1D_LIM_FD_GAUSS:
      break;
  }
  return bs1d_lim_fd_gauss_method(Opt, Mod, met, r.up, r.knock_in, r.raise_diffusion);
}

// Over-relaxation and Cryer take the American call and put of their barrier
// kind; elimination takes the European one too.
template <int I>
int CHK_OPT_BS1D_LIM_FD(Option *opt, Model *) {
  constexpr FdRecord r = kRecords[I];
  if (r.solver == BS1D_LIM_FD_GAUSS) return bs1d_lim_check_flags(opt, r.knock_in, r.up);
  return bs1d_lim_check_american(opt, r.up, r.knock_in);
}

template <int I>
constexpr PricingMethod fd_method() {
  constexpr FdRecord r = kRecords[I];
  using MethodCheck = int (*)(int, Planning *, PricingMethod *);
  const MethodCheck check =
      r.solver == BS1D_LIM_FD_PSOR ? MethodCheck{CHK_psor} : MethodCheck{CHK_split};
  return quorvel_method(r.name, params_of(r.solver), CALC_BS1D_LIM_FD<I>, quorvel_price_delta,
                        CHK_OPT_BS1D_LIM_FD<I>, check, quorvel_method_init<params_of(r.solver)>);
}

}  // namespace

PricingMethod BS1D_LIM_FD_Psor_DownOut = fd_method<0>();
PricingMethod BS1D_LIM_FD_Psor_UpOut = fd_method<1>();
PricingMethod BS1D_LIM_FD_Psor_DownIn = fd_method<2>();
PricingMethod BS1D_LIM_FD_Psor_UpIn = fd_method<3>();
PricingMethod BS1D_LIM_FD_Cryer_DownOut = fd_method<4>();
PricingMethod BS1D_LIM_FD_Cryer_DownIn = fd_method<5>();
PricingMethod BS1D_LIM_FD_Cryer_UpOut = fd_method<6>();
PricingMethod BS1D_LIM_FD_Cryer_UpIn = fd_method<7>();
PricingMethod BS1D_LIM_FD_Gauss_DownIn = fd_method<8>();
PricingMethod BS1D_LIM_FD_Gauss_DownOut = fd_method<9>();
PricingMethod BS1D_LIM_FD_Gauss_UpIn = fd_method<10>();
PricingMethod BS1D_LIM_FD_Gauss_UpOut = fd_method<11>();
