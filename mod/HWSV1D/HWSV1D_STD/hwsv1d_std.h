// The pricing HW1D_STD: European calls and puts under the Hull-White
// stochastic-variance model by a Monte Carlo with Gaussian importance
// sampling whose drift a Robbins-Monro algorithm tunes first.
#ifndef QUORVEL_MOD_HWSV1D_HWSV1D_STD_HWSV1D_STD_H
#define QUORVEL_MOD_HWSV1D_HWSV1D_STD_HWSV1D_STD_H

#include "common/catalogue.h"

extern Pricing HWSV1D_STD_pricing;
extern PricingMethod *HWSV1D_STD_methods[];
int HWSV1D_STD_ChkMix(Option *opt, Model *mod);

// Initial gain of the Robbins-Monro drift search: 5 out of the money, 0.001
// in the money, and at the money 0.01 for a call, 0.1 for a put.
double hwsv1d_rm_initial_gain(bool call, double S0, double K);

// Value of every drift component after the c-th refused step (c from 0):
// 0.0925 for even c, 0.725 for odd c.
double hwsv1d_rm_reset_value(int c);

// One Euler step of the spot and the capped variance, driven by the standard
// normals x1 (spot) and x2 (independent part of the variance):
//   S <- S (1 + (r - q) dt + sqrt(V dt) x1),
//   V <- min(V exp((mu - xi^2/2) dt + xi sqrt(dt) (rho x1 + sqrt(1 - rho^2) x2)), 2).
void hwsv1d_euler_step(double &S, double &V, double drift_dt, double dt, double mu, double xi,
                       double rho, double x1, double x2);

extern PricingMethod HWSV1D_STD_MC_RobbinsMonro_HullWhite;

#endif
