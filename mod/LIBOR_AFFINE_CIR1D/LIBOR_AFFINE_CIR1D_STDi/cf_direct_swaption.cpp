// Payer and receiver swaptions in closed form by Jamshidian's decomposition:
// the swap at the option date is a decreasing sum of exponentials of the CIR
// factor, worth 0 at one factor level x*, and each cash flow's option is a
// tail of the factor's noncentral chi-square law beyond x*.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_func.h"
#include "kova/kova_roots.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"

namespace {

constexpr char kHelp[] = "cf_libor_affine_cir1d_swaption_direct";

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

// The swap seen at the option date: cash flows c_k at the tenor dates Ti +
// k delta, whose prices relative to the first one are exp((Phi_k - Phi_0) +
// (Psi_k - Psi_0) x) at factor level x.
struct SwapCoefficients {
  std::vector<double> c, Phi, Psi;
};

// g(x) = 1 - sum_{k >= 1} c_k exp((Phi_k - Phi_0) + (Psi_k - Psi_0) x): the
// payer swap's value at the option date over P(Ti, Ti); it increases with x.
double func_payoff(double x, void *p) {
  const SwapCoefficients &s = *static_cast<const SwapCoefficients *>(p);
  const int d = static_cast<int>(s.c.size()) - 1;
  double g = 1.0;
  for (int k = 1; k <= d; k++)
    g -= s.c[k] * std::exp((s.Phi[k] - s.Phi[0]) + (s.Psi[k] - s.Psi[0]) * x);
  return g;
}

// The critical level x* with g(x*) = 0 over the factor's range x >= 0:
// -infinity when the payer swap is worth something at x = 0 (g is increasing,
// so it is exercised at every level), +infinity when it is worth nothing at
// any level. Returns 0, or COMPUTATION_FAILED after a message.
int critical_level(SwapCoefficients &s, double *xstar) {
  const int d = static_cast<int>(s.c.size()) - 1;
  const double *c = s.c.data(), *Phi = s.Phi.data(), *Psi = s.Psi.data();
  if (func_payoff(0.0, &s) >= 0.0) {
    *xstar = -INFINITY;
    return 0;
  }
  if (d == 1 && c[1] > 0.0 && Psi[1] < Psi[0]) {
    *xstar = -(std::log(c[1]) + (Phi[1] - Phi[0])) / (Psi[1] - Psi[0]);
    return 0;
  }
  // At b every positive cash flow is at most 1/d, so g is not negative
  // there; where that level is not defined the bracket is widened.
  double b = -INFINITY;
  for (int k = 1; k <= d; k++)
    if (c[k] > 0.0 && Psi[k] < Psi[0])
      b = std::fmax(b, -(std::log(d * c[k]) + (Phi[k] - Phi[0])) / (Psi[k] - Psi[0]));
  if (!std::isfinite(b) || !(func_payoff(b, &s) >= 0.0)) {
    b = 1.0;
    for (int it = 0; it < 1000 && !(func_payoff(b, &s) >= 0.0); it++) b *= 2.0;
    if (!(func_payoff(b, &s) >= 0.0)) {
      *xstar = INFINITY;  // the swap stays below 0 at every level
      return 0;
    }
  }
  KovaFunc f = {func_payoff, &s};
  double tol = 1e-9;
  *xstar = kova_root_brent(&f, 0.0, b, &tol);
  if (!std::isfinite(*xstar) || !(std::fabs(func_payoff(*xstar, &s)) <= 1e-8)) {
    Fprintf(0, "Affine LIBOR swaption: no factor level where the swap is worth 0 was found\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int price_swaption(const void *Opt, const void *Mod, double *price) {
  const LiborAffineSetup m = libaffcir1d_setup(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const bool receiver = libaff_call_side(Opt);
  const double Ti = in.T - m.t0, Tm = in.S - m.t0;
  if (int err = libaff_swaption_dates(Ti, Tm)) return err;
  LiborAffineFit fit;
  if (int err = libaff_fit(m, Ti, Tm, in.delta, &fit)) return err;
  const StructLiborAffine &S = fit.S;
  const int n = S.dates->size;
  const double TN = S.dates->array[n - 1];
  const int i = indiceTimeLiborAffine(&S, Ti), j = indiceTimeLiborAffine(&S, Tm);
  if (i >= n || j >= n) {
    Fprintf(0,
            "Affine LIBOR swaption: the contract maturity is not a tenor date from the option "
            "maturity\n");
    return COMPUTATION_FAILED;
  }
  const int d = j - i;
  *price = 0.0;
  if (d == 0) return 0;  // no swap
  if (int err = quorvel_check_budget(quorvel_size_bytes(3 * (std::size_t(d) + 1), 8))) return err;
  SwapCoefficients s;
  s.c.assign(d + 1, in.X * in.delta);
  s.c[0] = -1.0;
  s.c[d] = 1.0 + in.X * in.delta;
  s.Phi.resize(d + 1);
  s.Psi.resize(d + 1);
  for (int k = 0; k <= d; k++) {
    dcomplex phi, psi;
    S.phi_psi(S.params, &phi, &psi, TN - Ti, Complex(S.u->array[i + k], 0.0));
    s.Phi[k] = phi.r;
    s.Psi[k] = psi.r;
  }
  double xstar;
  if (int err = critical_level(s, &xstar)) return err;
  const CirFactorLaw law{m.factor[0], m.factor[1], m.factor[2], m.factor[3], Ti};
  double sum = 0.0;
  for (int k = 0; k <= d; k++) {
    double F, G;
    if (int err = cir_tilted_tail(law, s.Psi[k], xstar, &F, &G)) return err;
    const double P = BondPrice(S.zc, Ti + k * in.delta);
    sum += receiver ? s.c[k] * P * F : -s.c[k] * P * G;
  }
  *price = in.N * sum;
  return 0;
}

}  // namespace

int CALC_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption(void *Opt, void *Mod,
                                                                PricingMethod *met) {
  double &price = kResultPrice(met->Res);
  return quorvel_guard([&] {
    if (int err = price_swaption(Opt, Mod, &price)) return err;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption_accepts =
    quorvel_accepts({"PayerSwaption", "ReceiverSwaption"});

PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption = quorvel_method(
    "CF_LibAffCir1d_Direct_Swaption", quorvel_no_params,
    CALC_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption, kResults,
    quorvel_chk_accepts<LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_Swaption_accepts>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
