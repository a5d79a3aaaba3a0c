// The pricing record HESHW2D_STD: its method table in menu order, the mixing
// check and the curve prices its methods share.
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/hybrid_rate_tree.h"

int HESHW2D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = mod->ModelParams[HESHW2D_CURRENT_DATE].Vvalue.V_DOUBLE;
  const double maturity = opt->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  // An equal date, or a NaN on either side, is refused too.
  if (!(now < maturity)) {
    Fprintf(2, "Current date greater than maturity!\n");
    return 1;
  }
  return 0;
}

int heshw2d_zero_coupon(const char *method, int choice, double y, const char *path, double T,
                        double *P) {
  if (choice == HESHW2D_FLAT_CURVE) {
    *P = std::exp(-y * T);
  } else {
    // The curve sampled at 0, T and 2T; the price at T is the one used.
    std::vector<double> Pc;
    const int status = read_initial_yield(HESHW2D_FILE_CURVE, y, path, T, T, 1, &Pc);
    if (status != QUORVEL_OK) return status;
    *P = Pc[1];
  }
  if (!(*P > 0.0) || !std::isfinite(*P)) {
    Fprintf(2, "%s: the zero-coupon price at maturity is not a positive number\n", method);
    return COMPUTATION_FAILED;
  }
  return QUORVEL_OK;
}

// Menu order.
PricingMethod *HESHW2D_STD_methods[] = {&HESHW2D_STD_AP_FOURIERCOSINE_HESHW2D, nullptr};

DynamicTest *HESHW2D_STD_tests[] = {nullptr};

Pricing HESHW2D_STD_pricing = {"HESHW2D_STD", HESHW2D_STD_methods, HESHW2D_STD_tests,
                               HESHW2D_STD_ChkMix};
