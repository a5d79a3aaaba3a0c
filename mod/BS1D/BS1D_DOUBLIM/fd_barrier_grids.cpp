// Double-barrier options on a log-price grid between the limits, by three
// solvers of the theta scheme: projected successive over-relaxation and
// Cryer's complementarity algorithm (American options only), and direct
// elimination with payoff projection when American (European or American,
// fully implicit by default). A knock-out grid holds the rebate on the
// limits, or the exercise value there when larger; a knock-in grid holds the
// (American) vanilla value, and nothing is exercised before activation. One
// computation and one option check over a table of the six records.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_fd.h"

namespace {

enum Solver { PSOR, CRYER, GAUSS };

struct FdRecord {
  Solver solver;
  bool knock_in;
  const char *name;
};

constexpr FdRecord kRecords[] = {
    {PSOR, false, "FD_Psor_Out"}, {PSOR, true, "FD_Psor_In"},     {CRYER, false, "FD_Cryer_Out"},
    {CRYER, true, "FD_Cryer_In"}, {GAUSS, false, "FD_Gauss_Out"}, {GAUSS, true, "FD_Gauss_In"},
};

constexpr const QuorvelVarList &params_of(Solver solver) {
  return solver == PSOR    ? bs1d_barrier_psor_params
         : solver == CRYER ? bs1d_barrier_cryer_params
                           : bs1d_doublim_gauss_params;
}

template <int I>
int CALC_BS1D_DOUBLIM_FD(void *Opt, void *Mod, PricingMethod *met) {
  constexpr FdRecord r = kRecords[I];
  switch (r.solver) {
    case PSOR:
      return bs1d_doublim_fd_psor_method(Opt, Mod, met, r.knock_in, r.name);
    case CRYER:
      return bs1d_doublim_fd_cryer_method(Opt, Mod, met, r.knock_in);
    case GAUSS:
      break;
  }
  return bs1d_doublim_fd_gauss_method(Opt, Mod, met, r.knock_in);
}

template <int I>
int CHK_OPT_BS1D_DOUBLIM_FD(Option *opt, Model *) {
  constexpr FdRecord r = kRecords[I];
  if (r.solver == GAUSS) return bs1d_doublim_fd_check_in_flag(opt, r.knock_in ? 1 : 0);
  return bs1d_doublim_fd_check_american(opt, r.knock_in, r.solver == PSOR);
}

template <int I>
constexpr PricingMethod fd_method() {
  constexpr FdRecord r = kRecords[I];
  using MethodCheck = int (*)(int, Planning *, PricingMethod *);
  const MethodCheck check = r.solver == PSOR ? MethodCheck{CHK_psor} : MethodCheck{CHK_split};
  return quorvel_method(r.name, params_of(r.solver), CALC_BS1D_DOUBLIM_FD<I>, quorvel_price_delta,
                        CHK_OPT_BS1D_DOUBLIM_FD<I>, check,
                        quorvel_method_init<params_of(r.solver)>);
}

}  // namespace

PricingMethod BS1D_DOUBLIM_FD_Psor_Out = fd_method<0>();
PricingMethod BS1D_DOUBLIM_FD_Psor_In = fd_method<1>();
PricingMethod BS1D_DOUBLIM_FD_Cryer_Out = fd_method<2>();
PricingMethod BS1D_DOUBLIM_FD_Cryer_In = fd_method<3>();
PricingMethod BS1D_DOUBLIM_FD_Gauss_Out = fd_method<4>();
PricingMethod BS1D_DOUBLIM_FD_Gauss_In = fd_method<5>();
