// The pricing record BS2D_STD2D: its method table in menu order, the mixing
// check and the delta operator of the two-asset lattices.
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

#include <cmath>

#include "common/date_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_amer_mc.h"

// Joins the two-asset methods, tests and date check into one record through which they are
// reached, and holds two numerical helpers that depend only on their arguments. The date check
// reads the current date from the model and the maturity from the option, and returns 1 on
// refusal, 0 otherwise. The record's mixing check forwards to it, so both give the same answer.
int bs2d_chk_dates(Option *opt, Model *mod) {
  const double now = kBs2dCurrentDate(mod->ModelParams);
  const double maturity = kStd2dMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

int BS2D_STD2D_ChkMix(Option *opt, Model *mod) { return bs2d_chk_dates(opt, mod); }

// Control-variate mean from running sums of y, the control z, z squared and y z, with z0 the
// control's known mean. For y = 1, 3 and z = 2, 4 with z0 = 2.5, the means are 2 and 3, variance
// and covariance are 1, and the result is 2 - 1 * 0.5 = 1.5.
double bs2d_controlled_mean(double sy, double sz, double szz, double syz, long n, double z0) {
  if (n < 1) return 0.0;
  const double N = static_cast<double>(n), my = sy / N, mz = sz / N;
  // Both moments divide by N, not N - 1; the factor cancels in the ratio cyz / vz.
  const double vz = szz / N - mz * mz, cyz = syz / N - my * mz;
  // A control that could not be valued everywhere, or that does not move,
  // corrects nothing.
  if (!std::isfinite(mz) || !std::isfinite(z0) || !std::isfinite(cyz)) return my;
  // The threshold scales with the second moment because the subtraction in vz leaves rounding
  // noise of that size. The negated test also sends a NaN variance to the plain mean.
  if (!(vz > 1e-14 * (szz / N + 1e-300))) return my;
  return my - cyz / vz * (mz - z0);
}

// Each delta averages two slopes, weighted by where the current price of the other asset falls
// between its down and up nodes. With s1 = 100, factors 1.25 and 0.75 for both assets and values
// uu 30, ud 20, du 10, dd 0, delta1 is (20 * 0.25 + 20 * 0.25) / (100 * 0.25) = 0.4.
int BS2D_STD2D_Delta_Operator(double *delta1, double *delta2, const Bs2dStepFactors &f, double s1,
                              double s2, const Bs2dNodeValues &v) {
  const double u1 = f.u1, d1 = f.d1, u2 = f.u2, d2 = f.d2;
  const double v_uu = v.uu, v_ud = v.ud, v_du = v.du, v_dd = v.dd;
  // Divides both deltas, so each asset's up and down factors must differ.
  const double area = (u1 - d1) * (u2 - d2);
  *delta1 = ((v_ud - v_dd) * (u2 - 1) + (v_uu - v_du) * (1 - d2)) / (s1 * area);
  *delta2 = ((v_du - v_dd) * (u1 - 1) + (v_uu - v_ud) * (1 - d1)) / (s2 * area);
  return 0;
}

// Menu order.
PricingMethod *BS2D_STD2D_methods[] = {&BS2D_STD2D_CF_CallMax,
                                       &BS2D_STD2D_CF_Exchange,
                                       &BS2D_STD2D_CF_PutMin,
                                       &BS2D_STD2D_FD_Adi,
                                       &BS2D_STD2D_FD_Explicit,
                                       &BS2D_STD2D_FD_VFExplicit,
                                       &BS2D_STD2D_FD_Howard,
                                       &BS2D_STD2D_FD_Multigrid,
                                       &BS2D_STD2D_FD_FMGH,
                                       &BS2D_STD2D_FD_GMRES,
                                       &BS2D_STD2D_FD_Psor,
                                       &BS2D_STD2D_FD_BCGStab,
                                       &BS2D_STD2D_MC_Standard2D,
                                       &BS2D_STD2D_TR_BoyleEvnineGibbs,
                                       &BS2D_STD2D_TR_KamradRitchken,
                                       &BS2D_STD2D_TR_ProductTR,
                                       &BS2D_STD2D_MC_LongstaffSchwartz2D,
                                       &BS2D_STD2D_MC_RandomQuantization2D,
                                       &BS2D_STD2D_MC_BarraquandMartineau2D,
                                       &BS2D_STD2D_MC_BroadieGlassermann2D,
                                       &BS2D_STD2D_MC_LionsRegnier2D,
                                       &BS2D_STD2D_MC_BGRS2D,
                                       &BS2D_STD2D_MC_JainOosterlee2D,
                                       nullptr};

// The null entry stays last, as in the method table; new tests go before it.
DynamicTest *BS2D_STD2D_tests[] = {&BS2D_STD2D_test, nullptr};

Pricing BS2D_STD2D_pricing = {"BS2D_STD2D", BS2D_STD2D_methods, BS2D_STD2D_tests,
                              BS2D_STD2D_ChkMix};
