// The pricing record BS1D_STD: its method table in menu order and the
// mixing check.
#include "mod/BS1D/BS1D_STD/bs1d_std.h"

#include "common/date_check.h"
#include "common/dynamic_tests.h"
#include "common/error_msg.h"
#include "common/size_limits.h"

// Gathers the pricing methods and hedging tests into one record, together with a check that the
// option and model dates fit each other, and supplies the refusals that the methods share. The
// check reads the current date from the model and the maturity from the option, and answers 0 to
// accept the pair or 1 to refuse it. The three helpers below follow the same convention of 0 for a
// pass, so a method can return any other value straight to its caller. The volatility and
// exercise-date tests judge inputs and belong before the computation, while the finiteness test
// judges its outcome.
int BS1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kBs1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  if (date_past_maturity(now, maturity, DATE_NOT_AFTER_MATURITY))
    return 1;  // reason printed by the callee
  // Equal dates mean a zero time to maturity. A lattice would then have step h = T/N = 0, so the
  // hedging lattice, for instance, would get u = d = 1 and divide by u - d = 0.
  if (now == maturity) {
    Fprintf(2, "The maturity must be after the current date!\n");
    return 1;
  }
  return 0;
}

// Menu order.
PricingMethod *BS1D_STD_methods[] = {&BS1D_STD_CF_Call,
                                     &BS1D_STD_CF_Put,
                                     &BS1D_STD_CF_CallSpread,
                                     &BS1D_STD_CF_Digit,
                                     &BS1D_STD_AP_Ju_PutAmer,
                                     &BS1D_STD_AP_BjerksundStensland,
                                     &BS1D_STD_AP_BunchJohnsonn,
                                     &BS1D_STD_AP_HoStapletonSubrahmanyam,
                                     &BS1D_STD_AP_McMillan,
                                     &BS1D_STD_AP_Whaley,
                                     &BS1D_STD_AP_Cosine_Euro,
                                     &BS1D_STD_AP_Carr_PutAmer,
                                     &BS1D_STD_AP_Luba_CallAmer,
                                     &BS1D_STD_AP_Lba_CallAmer,
                                     &BS1D_STD_AP_Cosine_Amer,
                                     &BS1D_STD_FD_BrennanSchwartz,
                                     &BS1D_STD_FD_Explicit,
                                     &BS1D_STD_FD_Gauss,
                                     &BS1D_STD_FD_Psor,
                                     &BS1D_STD_FD_Cryer,
                                     &BS1D_STD_FD_Sor,
                                     &BS1D_STD_FD_Galerkin_Discontinous,
                                     &BS1D_STD_FD_Howard_amer1,
                                     &BS1D_STD_FD_Multigrid_Euro,
                                     &BS1D_STD_FD_FMGH,
                                     &BS1D_STD_FD_FixedPoint,
                                     &BS1D_STD_FD_Trasparent,
                                     &BS1D_STD_MC_Standard,
                                     &BS1D_STD_MC_Antithetic,
                                     &BS1D_STD_TR_ThirdMoment,
                                     &BS1D_STD_TR_LnThirdMoment,
                                     &BS1D_STD_TR_CoxRossRubinstein,
                                     &BS1D_STD_TR_Euler,
                                     &BS1D_STD_TR_KamradRitchken,
                                     &BS1D_STD_TR_ExtendedCRR,
                                     &BS1D_STD_TR_HullWhite,
                                     &BS1D_STD_TR_BBSR,
                                     &BS1D_STD_TR_FiglewskiGao,
                                     &BS1D_STD_TR_MMSR,
                                     &BS1D_STD_TR_ChangPalmer,
                                     &BS1D_STD_TR_Patry,
                                     &BS1D_STD_TR_Patry1,
                                     &BS1D_STD_MC_LongstaffSchwartz,
                                     &BS1D_STD_MC_RandomQuantization,
                                     &BS1D_STD_MC_BarraquandMartineau,
                                     &BS1D_STD_MC_BroadieGlassermann,
                                     &BS1D_STD_MC_TsitsiklisVanRoy,
                                     &BS1D_STD_MC_Rogers,
                                     &BS1D_STD_MC_LionsRegnier,
                                     &BS1D_STD_MC_BGRS,
                                     &BS1D_STD_MC_MLSM_WANGCAFLISCH,
                                     nullptr};

// The dynamic hedging tests, in menu order.
DynamicTest *BS1D_STD_tests[] = {&BS1D_STD_test,  &BS1D_STD_testpatry, &BS1D_STD_testpatry1,
                                 &BS1D_STD_test1, &BS1D_STD_test2,     &BS1D_STD_test3,
                                 nullptr};

// The initialisers are positional: name, methods, tests, check. Both tables carry no length and
// end in nullptr, so a new entry must go before that terminator.
Pricing BS1D_STD_pricing = {"BS1D_STD", BS1D_STD_methods, BS1D_STD_tests, BS1D_STD_ChkMix};

int bs1d_volatility_check(const PricingMethod *met, double sigma) {
  // NaN compares false here and is therefore refused along with zero and negative values; 0.2
  // passes.
  if (sigma > 0.0) return 0;
  return quorvel_refuse_param(met->Name, "Volatility", sigma,
                              "this method takes a positive volatility");
}

int bs1d_finite_check(const PricingMethod *met, double price, double delta) {
  // A caller that passes no delta gets the header's default of 0.0, which is finite, so the price
  // alone decides.
  if (std::isfinite(price) && std::isfinite(delta)) return 0;
  Fprintf(0, "%s: the price or its delta is not finite with these inputs; no price\n", met->Name);
  // The values came in by copy, so nothing stored in the method's results is cleared here; the
  // caller has to pass this code on.
  return COMPUTATION_FAILED;
}

int bs1d_amer_mc_refuse_dates(const char *name, int M, double h) {
  // M is tested before h, so when both are bad only M is reported. M = 0 and M = 2 pass, while M =
  // 1 and M = -3 are refused.
  if (M < 0 || M == 1)
    return quorvel_refuse_param(name, "Number of Exercise Dates (0->Geske Johnson Formulae", M,
                                "it must be 0 (Geske-Johnson) or at least 2");
  // Written as a negation so that a NaN increment is refused too; h <= 0.0 would let it through.
  if (!(h > 0.0))
    return quorvel_refuse_param(name, "Delta Increment Rel", h, "it must be positive");
  return 0;
}
