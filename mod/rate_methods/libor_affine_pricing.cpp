// Caps, floors and swaptions of the affine LIBOR models by Fourier inversion.
#include "mod/rate_methods/libor_affine_pricing.h"

#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/rate_methods/rate_chkmix.h"

int libaff_fit(const LiborAffineSetup &m, double Ts, double TN, double delta, LiborAffineFit *fit) {
  // The horizon is NaN and its test is off, so a file curve that ends before TN is not refused
  // here.
  if (int err = rate_curve(m.curve_key, m.flat, m.file, NAN, false, &fit->curve)) return err;
  KovaVect *params = kova_vect_create_from_ptr(4, m.factor);
  // The structure is given the address of the curve inside fit, so the curve must be built first.
  const int err = CreateStructLiborAffine(&fit->S, &fit->curve.zc, params, m.phi_psi, m.max_mgf_arg,
                                          Ts, TN, delta);
  fit->S.atom = m.atom;
  return err;
}

bool libaff_call_side(const void *Opt) {
  const NumFunc_1 *payoff = kStdiPayoff(Opt);
  // A null payoff counts as not a call, so the pricers then take the payer side.
  return payoff != nullptr && payoff->Compute == Call;
}

int libaff_swaption_dates(double Ti, double Tm) {
  // The negated tests refuse NaN dates as well; equality passes, so Ti = 0 is accepted.
  if (!(Ti >= 0.0)) {
    Fprintf(0, "Affine LIBOR swaption: the option maturity is before the current date\n");
    return COMPUTATION_FAILED;
  }
  if (!(Tm >= Ti)) {
    Fprintf(0, "Affine LIBOR swaption: the contract maturity is before the option maturity\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int libaff_chkmix(const Option *opt, const Model *mod) {
  int bad = rate_stdi_chkmix(opt, mod, RATE_CHK_CAPS_FLOORS);
  // Swaptions leave here with a count of 0, since the caps-and-floors group skips them;
  // libaff_fourier_swaption tests their dates instead.
  if (std::strcmp(opt->Name, "Cap") != 0 && std::strcmp(opt->Name, "Floor") != 0) return bad;
  const StdiInputs in = stdi_inputs(opt->OptionParams);
  if (!(in.delta > 0.0)) {
    Fprintf(2, "Reset Period must be positive!\n");
    return bad + 1;
  }
  // The caplets' count as the pricers take it: the nearest whole number of
  // periods. A schedule without one would be priced 0.
  if (!(std::round((in.S - in.F) / in.delta) >= 1.0) && in.F < in.S) {
    // With F = 1, S = 1.1 and delta = 0.25 the ratio 0.4 rounds to 0 and lands here; an F at or
    // after S was already counted by rate_stdi_chkmix.
    Fprintf(2,
            "The cap or floor holds no caplet: First Reset Date to Contract Maturity must span at "
            "least half a Reset Period!\n");
    bad++;
  }
  return bad;
}

int libaff_caplet_count(double Ts, double TN, double delta, int *count) {
  *count = 0;
  if (!(delta > 0.0)) {
    Fprintf(0, "Affine LIBOR cap/floor: the reset period must be positive\n");
    return COMPUTATION_FAILED;
  }
  // Rounding absorbs floating-point error: 0.3 / 0.1 falls just below 3, and truncation would lose
  // a caplet.
  const double n = std::round((TN - Ts) / delta);
  // The bound is tested on the double, before the cast to int, and a NaN is refused here too.
  if (!(n <= RATE_MAX_PERIODS)) {
    Fprintf(0, "Affine LIBOR cap/floor: too many caplets (at most %g)\n", RATE_MAX_PERIODS);
    return COMPUTATION_FAILED;
  }
  if (!(n >= 1.0)) {
    Fprintf(0, "Affine LIBOR cap/floor: the schedule holds no caplet\n");
    return COMPUTATION_FAILED;
  }
  *count = static_cast<int>(n);
  return 0;
}

int libaff_fourier_swaption(const LiborAffineSetup &m, const void *Opt, double *price) {
  const StdiInputs in = stdi_inputs(Opt);
  const double Ti = in.T - m.t0, Tm = in.S - m.t0;
  if (int err = libaff_swaption_dates(Ti, Tm)) return err;
  LiborAffineFit fit;
  if (int err = libaff_fit(m, Ti, Tm, in.delta, &fit)) return err;
  int status = 0;
  *price = cf_swaption_fourier_libaff(&fit.S, libaff_call_side(Opt) ? 1 : 0, Ti, Tm, in.delta, in.X,
                                      in.N, &status);
  return status;
}

int libaff_fourier_capfloor(const LiborAffineSetup &m, const void *Opt, double *price) {
  const StdiInputs in = stdi_inputs(Opt);
  const double Ts = in.F - m.t0, TN = in.S - m.t0;
  int J = 0;
  if (int err = libaff_caplet_count(Ts, TN, in.delta, &J)) return err;
  LiborAffineFit fit;
  if (int err = libaff_fit(m, Ts, TN, in.delta, &fit)) return err;
  // Each caplet is a one-period payer swaption, each floorlet a one-period
  // receiver swaption, at the cap rate.
  const int flag = libaff_call_side(Opt) ? 1 : 0;
  double sum = 0.0;
  for (int j = 0; j < J; j++) {
    int status = 0;
    // With Ts = 0.25, delta = 0.25 and J = 3 the periods run 0.25 to 0.5, 0.5 to 0.75 and 0.75 to
    // 1, all priced on the one fit.
    sum += cf_swaption_fourier_libaff(&fit.S, flag, Ts + j * in.delta, Ts + (j + 1) * in.delta,
                                      in.delta, in.X, in.N, &status);
    // A failed caplet returns before price is written, so no partial sum gets out.
    if (status != 0) return status;
  }
  *price = sum;
  return 0;
}
