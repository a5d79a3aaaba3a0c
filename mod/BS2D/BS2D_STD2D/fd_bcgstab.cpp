// Implicit Euler on the log-price grid for every two-asset option, each
// step's nine-point system solved by preconditioned BiCGStab.
#include "common/compute_guard.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_fd.h"

namespace {

// Gathers the solver settings from the method's parameters and leaves the time stepping and linear
// solves to bs2d_fd_krylov, which receives the result array directly. The enumerators are
// positions in kParams, and the typed accessors below read through them, so a parameter that moves
// in one must move in the other.
enum Param { SPACE_STEP_NUMBER = 0, TIME_STEP_NUMBER, MAX_ITER, TOL, PRECONDITIONER, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_int_var("Max Iter", QUORVEL_ATLEASTTWOTYPE, 50),
                  quorvel_real_var("Tol", QUORVEL_NONNEGTYPE, 1e-6),
                  quorvel_enum_var("Precondtioner", &QuorvelEnumPrecond, 1)});
// Stops the build if a parameter is added to the list without an enumerator, or the reverse.
static_assert(kParams.n == NPAR);
constexpr auto kSpaceSteps = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEP_NUMBER, "TimeStepNumber");
constexpr auto kMaxIter = quorvel_param<int>(kParams, MAX_ITER, "Max Iter");
constexpr auto kTol = quorvel_param<double>(kParams, TOL, "Tol");
// The label repeats the one in kParams letter for letter; change both together.
constexpr auto kPrecond = quorvel_param<int>(kParams, PRECONDITIONER, "Precondtioner");

}  // namespace

int CALC_BS2D_STD2D_FD_BCGStab(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  // A nonzero status ends the call before any parameter is read or any result written.
  if (const int status = bs2d_fd_check_log(in)) return status;
  const VAR *p = met->Par;
  // The values are matched to the fields by position, so their order here matters.
  const Bs2dKrylov kr{"FD_BCGStab",
                      kSpaceSteps(p),
                      kTimeSteps(p),
                      kMaxIter(p),
                      kTol(p),
                      kPrecond(p),
                      0};
  // The lambda captures in and kr by reference; both are locals of this function.
  return quorvel_guard([&]() -> int { return bs2d_fd_krylov(in, kr, met->Res); });
}

PricingMethod BS2D_STD2D_FD_BCGStab =
    quorvel_method("FD_BCGStab", kParams, CALC_BS2D_STD2D_FD_BCGStab, bs2d_price_deltas,
                   bs2d_any_option, CHK_ok, quorvel_method_init<kParams>);
