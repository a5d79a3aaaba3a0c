// The pricing HES4over2_STD: European calls and puts under the 4/2 model.
#ifndef QUORVEL_MOD_HES4OVER2_HES4OVER2_STD_HES4OVER2_STD_H
#define QUORVEL_MOD_HES4OVER2_HES4OVER2_STD_HES4OVER2_STD_H

#include "common/catalogue.h"
#include "common/payoff.h"
#include "mod/HES4over2/hes4over2.h"
#include "opt/STD/STD.h"

extern Pricing HES4over2_STD_pricing;
extern PricingMethod *HES4over2_STD_methods[];
extern DynamicTest *HES4over2_STD_tests[];
int HES4over2_STD_ChkMix(Option *opt, Model *mod);

// Price and delta of a Monte Carlo run with their standard errors and
// confidence intervals.
struct Hes4over2McOut {
  double price = 0, delta = 0, error_price = 0, error_delta = 0;
  double inf_price = 0, sup_price = 0, inf_delta = 0, sup_delta = 0;
};

// One variance sub-step of length dt (the second-order scheme for the
// square-root process: Gaussian above the switching level, a two-point law
// below) followed by the log-spot drift and the part of its noise correlated
// with the variance, both written with the variance's increments; that
// factor is divided by its conditional mean under the scheme's law of the
// new variance (exact on the two-point law, Gauss-Hermite on the Gaussian
// one), so that the spot's mean grows by exp((r - q) dt) exactly. Draws one
// uniform and then one normal of generator gen. Reads a, b, r, q, rho,
// kappa, theta and sigma of the model.
void HW1(double *V, double *S, int gen, const Hes4over2Inputs &m, double dt);

// N paths of M steps; each step takes the variance sub-step and the
// independent spot sub-step in an order drawn at random. The generator is
// initialised here. Returns 0; UNTREATED_CASE when sigma^2 > 2 kappa theta
// (nothing written), or with a message for inputs the scheme cannot take
// (a = b = 0, sigma not positive, V0 not positive while b != 0, fewer than 2
// paths or no time step); the generator's code when it cannot start.
int MCAlfonsi4over2(NumFunc_1 *payoff, long N, int M, int generator, const Hes4over2Inputs &m,
                    double T, double confidence, Hes4over2McOut *out);

extern PricingMethod HES4over2_STD_MC_Alfonsi_Heston4over2;

#endif
