// What the affine LIBOR pricings share: the model's inputs, the fitted
// structure of one computation over its curve, and the caps, floors and
// swaptions priced by the affine-LIBOR kit's Fourier inversion.
#ifndef QUORVEL_MOD_RATE_METHODS_LIBOR_AFFINE_PRICING_H
#define QUORVEL_MOD_RATE_METHODS_LIBOR_AFFINE_PRICING_H

#include "common/math/libor_fourier/libor_affine.h"
#include "mod/rate_methods/rate_curve.h"
#include "mod/rate_methods/stdi_inputs.h"

// A model's inputs: current date, curve choice (key 0 flat at flat, key 1
// the file), x0 and the factor's three other parameters in list order, and
// the factor's coefficient and bound functions, and its law's atom (null:
// none).
struct LiborAffineSetup {
  double t0;
  int curve_key;
  double flat;
  char *file;
  double factor[4];
  LiborAffinePhiPsi phi_psi;
  LiborAffineMaxMgfArg max_mgf_arg;
  LiborAffineAtom atom;
};

// The structure of one computation with its curve, released when it goes out
// of scope.
struct LiborAffineFit {
  RateCurve curve;
  StructLiborAffine S{};
  LiborAffineFit() = default;
  LiborAffineFit(const LiborAffineFit &) = delete;
  LiborAffineFit &operator=(const LiborAffineFit &) = delete;
  ~LiborAffineFit() { FreeStructLiborAffine(&S); }
};

// Builds the curve and fits the structure on the tenor dates Ts + k delta up
// to TN (dates measured from the current date). Returns 0 or the error index
// of the curve reader or of the fit.
int libaff_fit(const LiborAffineSetup &m, double Ts, double TN, double delta, LiborAffineFit *fit);

// True when the option's payoff is the call: a receiver swaption or a floor.
bool libaff_call_side(const void *Opt);

// Checks the dates of a swaption (option date Ti and swap end Tm, measured
// from the current date): Ti not before the current date, Tm not before Ti.
// Returns 0, or COMPUTATION_FAILED after a message.
int libaff_swaption_dates(double Ti, double Tm);

// The number of caplets of a cap or floor from Ts to TN: the nearest integer
// to (TN - Ts) / delta, between 1 and RATE_MAX_PERIODS. Returns 0, or
// COMPUTATION_FAILED after a message.
int libaff_caplet_count(double Ts, double TN, double delta, int *count);

// The date check of the affine LIBOR pricings: the caps-and-floors group of
// rate_stdi_chkmix, and a cap or floor whose schedule holds at least one
// caplet (a positive reset period, the first reset date at least half a
// period before the contract maturity); each failure is printed. Returns
// the number of failures.
int libaff_chkmix(const Option *opt, const Model *mod);

// The payer or receiver swaption (by its payoff) and the cap or floor, as sums
// of one-period swaptions, by the kit's Fourier inversion; nominal included.
// Each returns 0 or an error index.
int libaff_fourier_swaption(const LiborAffineSetup &m, const void *Opt, double *price);
int libaff_fourier_capfloor(const LiborAffineSetup &m, const void *Opt, double *price);

#endif
