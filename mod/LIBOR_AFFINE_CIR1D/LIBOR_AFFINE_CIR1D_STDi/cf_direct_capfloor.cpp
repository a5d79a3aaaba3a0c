// Cap and floor in closed form: each caplet pays when the factor at its reset
// date is above the level at which the forward LIBOR equals the cap rate, so
// it is a difference of two tails of the factor's noncentral chi-square law.
#include <cmath>

#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"

namespace {

constexpr char kHelp[] = "cf_libor_affine_cir1d_capfloor_direct";

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

// Real parts of the exponent coefficients at horizon t for the argument u.
void coefficients(const StructLiborAffine &S, double t, double u, double *Phi, double *Psi) {
  dcomplex phi, psi;
  S.phi_psi(S.params, &phi, &psi, t, Complex(u, 0.0));
  *Phi = phi.r;
  *Psi = psi.r;
}

int price_capfloor(const void *Opt, const void *Mod, double *price) {
  const LiborAffineSetup m = libaffcir1d_setup(Mod);
  const StdiInputs in = stdi_inputs(Opt);
  const bool floor = libaff_call_side(Opt);
  const double Ts = in.F - m.t0, Tend = in.S - m.t0;
  int J = 0;
  if (int err = libaff_caplet_count(Ts, Tend, in.delta, &J)) return err;
  LiborAffineFit fit;
  if (int err = libaff_fit(m, Ts, Tend, in.delta, &fit)) return err;
  const StructLiborAffine &S = fit.S;
  const int n = S.dates->size;
  const double TN = S.dates->array[n - 1];
  CirFactorLaw law{m.factor[0], m.factor[1], m.factor[2], m.factor[3], 0.0};
  double sum = 0.0;
  for (int j = 0; j < J; j++) {
    const double T = Ts + j * in.delta, Tp = T + in.delta;
    const int i = indiceTimeLiborAffine(&S, T);
    if (i + 1 >= n) {
      Fprintf(0, "Affine LIBOR cap/floor: the caplet dates are not tenor dates of the model\n");
      return COMPUTATION_FAILED;
    }
    const double c = 1.0 + (Tp - T) * in.X;
    const double P1 = BondPrice(S.zc, T), P2 = BondPrice(S.zc, Tp);
    double Phi_a, Psi_a, Phi_b, Psi_b;
    coefficients(S, TN - T, S.u->array[i], &Phi_a, &Psi_a);
    coefficients(S, TN - T, S.u->array[i + 1], &Phi_b, &Psi_b);
    // The caplet is exercised when the factor at T is above x*, where
    // c P(T, T') = 1.
    const double dPsi = Psi_a - Psi_b;
    const double xstar = dPsi > 0.0 ? (std::log(c) - (Phi_a - Phi_b)) / dPsi
                         : 1.0 - c * std::exp(Phi_b - Phi_a) > 0.0 ? -INFINITY
                                                                   : INFINITY;
    law.T = T;
    double Fa, Ga, Fb, Gb;
    if (int err = cir_tilted_tail(law, Psi_a, xstar, &Fa, &Ga)) return err;
    if (int err = cir_tilted_tail(law, Psi_b, xstar, &Fb, &Gb)) return err;
    const double v = floor ? c * P2 * Fb - P1 * Fa : P1 * Ga - c * P2 * Gb;
    sum += in.N * v;
  }
  *price = sum;
  return 0;
}

}  // namespace

int CALC_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor(void *Opt, void *Mod,
                                                                PricingMethod *met) {
  double &price = kResultPrice(met->Res);
  return quorvel_guard([&] {
    if (int err = price_capfloor(Opt, Mod, &price)) return err;
    return quorvel_finite({price});
  });
}

static constexpr QuorvelAccepts LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor_accepts =
    quorvel_accepts({"Cap", "Floor"});

PricingMethod LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor = quorvel_method(
    "CF_LibAffCir1d_Direct_CapFloor", quorvel_no_params,
    CALC_LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor, kResults,
    quorvel_chk_accepts<LIBOR_AFFINE_CIR1D_STDi_CF_LibAffCir1d_Direct_CapFloor_accepts>, CHK_ok,
    quorvel_method_init_help<quorvel_no_params, kHelp>);
