// The pricing Cir1D_STDi: bonds, bond options, caps, floors and swaptions
// under the one-factor CIR model, by closed forms, an explicit trinomial
// lattice in sqrt(r), a theta-scheme in r and a forward-curve cubature Monte
// Carlo; and the lattices the finite-difference methods share.
#ifndef QUORVEL_MOD_CIR1D_CIR1D_STDI_CIR1D_STDI_H
#define QUORVEL_MOD_CIR1D_CIR1D_STDI_CIR1D_STDI_H

#include <vector>

#include "common/catalogue.h"
#include "mod/CIR1D/cir1d.h"
#include "mod/rate_methods/stdi_inputs.h"

extern Pricing Cir1D_STDi_pricing;
extern PricingMethod *Cir1D_STDi_methods[];
extern DynamicTest *Cir1D_STDi_tests[];
// The date checks of the rate pricings: bond options, the zero-coupon bond,
// swaptions, caps and floors.
int Cir1D_STDi_ChkMix(Option *opt, Model *mod);

// A European option at T on the zero-coupon bond maturing at S, strike K, in
// closed form (non-central chi-square laws): the price and its sensitivity
// to the bond price P(t, S), q1 for the call and q1 - 1 for the put.
struct Cir1dBondOption {
  double price, delta;
};
Cir1dBondOption cir1d_zbc(const Cir1dInputs &m, double T, double S, double K);
Cir1dBondOption cir1d_zbp(const Cir1dInputs &m, double T, double S, double K);

// Date arithmetic of the grids, with a relative rounding guard so that a
// quotient that is an integer up to rounding counts as that integer: the
// number of whole periods in span (floor; negative for a negative span) into
// *count, refusing a period that is not positive or too many periods with a
// message (COMPUTATION_FAILED); and the first level at or after a date.
int cir1d_whole_periods(double span, double period, long *count);
long cir1d_level_at_or_after(double span, double dt);

// The explicit trinomial lattice in x = sqrt(r) with constant spacing
// dx = sigma sqrt(0.75 dt): nodes x_0 .. x_n between the two points where
// the drift of x moves it by half a step per time step, and the branch
// weights of each node (the end nodes branch inward).
struct Cir1dLattice {
  int n = 0;
  double dt = 0, dx = 0;
  std::vector<double> x, disc, mu, pu, pm, pd;

  // Builds the lattice for the time step dt. It needs 4 kappa theta > sigma^2
  // (the drift of x is undefined at 0) and at least three nodes; otherwise
  // prints why and returns COMPUTATION_FAILED. The size is checked against
  // the memory budget for levels + 1 value vectors of the lattice.
  int build(const Cir1dInputs &m, double dt, long levels);
  // One step back: out receives level k - 1 from in (level k).
  void step(const double *in, double *out) const;
  // The value at the rate r0, linear in the rate between the two nodes
  // around it; a rate outside [x_0^2, x_n^2] is refused with a message
  // (COMPUTATION_FAILED).
  int value_at(const double *V, double r0, double *out) const;
};

// The theta-scheme on the rate grid r_i = i h, h = 2 / M: one tridiagonal
// system per step, solved by elimination from the last row upward; node M
// (r = 2) keeps its terminal value.
struct Cir1dThetaGrid {
  int M = 0;
  double h = 0, dt = 0, Theta = 0.5;
  std::vector<double> ex_sub, ex_diag, ex_sup, im_sub, im_diag, im_sup;
  mutable std::vector<double> y, beta, z;

  // Coefficients for M space intervals of the rates [0, top] and the time
  // step dt; the working storage (with `levels` stored vectors of M + 1
  // values) is checked against the memory budget. Returns 0 or an error
  // index.
  int build(const Cir1dInputs &m, int M, double top, double dt, double Theta, long levels);
  // One step back, in place, on V[0 .. M].
  void step(double *V) const;
  // The value at r0, linear between the nodes around it; r0 above the top
  // rate is refused with a message (COMPUTATION_FAILED).
  int value_at(const double *V, double r0, double *out) const;
};

// The top rate of the theta scheme's grid of M intervals, from the law of r
// up to the horizon H: kCirGridDeviations standard deviations of r(H) above
// the larger of r0 and its mean, the step then shortened so that r0 is a
// node (the price is read there without interpolation).
inline constexpr double kCirGridDeviations = 10.0;
double cir1d_grid_top(const Cir1dInputs &m, double H, int M);
// That top before the step is shortened (the grid's span from 0), and the
// standard deviation of r(H) in *sd.
double cir1d_grid_span(const Cir1dInputs &m, double H, double *sd);

// The method records, in menu order.
extern PricingMethod Cir1D_STDi_CF_ZCBond;
extern PricingMethod Cir1D_STDi_CF_ZCCallBondEuro;
extern PricingMethod Cir1D_STDi_CF_ZCPutBondEuro;
extern PricingMethod Cir1D_STDi_FD_ZBO;
extern PricingMethod Cir1D_STDi_FD_ZCBond;
extern PricingMethod Cir1D_STDi_FD_CAPFLOOR;
extern PricingMethod Cir1D_STDi_FD_SWAPTION;
extern PricingMethod Cir1D_STDi_FD_GaussZBO;
extern PricingMethod Cir1D_STDi_FD_GaussZCBond;
extern PricingMethod Cir1D_STDi_FD_GaussCAPFLOOR;
extern PricingMethod Cir1D_STDi_FD_GaussSWAPTION;
extern PricingMethod Cir1D_STDi_MC_TEICHMANNBAYER;

#endif
