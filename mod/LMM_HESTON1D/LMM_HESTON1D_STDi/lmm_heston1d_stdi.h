// The pricing LMM_HESTON1D_STDi: the European payer swaption under the LIBOR
// market model with Heston volatility.
#ifndef QUORVEL_MOD_LMM_HESTON1D_LMM_HESTON1D_STDI_LMM_HESTON1D_STDI_H
#define QUORVEL_MOD_LMM_HESTON1D_LMM_HESTON1D_STDI_LMM_HESTON1D_STDI_H

#include <complex>
#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/LMM_HESTON1D/lmm_heston1d.h"

extern Pricing LMM_HESTON1D_STDi_pricing;
extern PricingMethod *LMM_HESTON1D_STDi_methods[];
extern DynamicTest *LMM_HESTON1D_STDi_tests[];
int LMM_HESTON1D_STDi_ChkMix(Option *opt, Model *mod);

// The one result of the method: "Price".
enum LmmHeston1dResult { LMM_HESTON1D_PRICE = 0, LMM_HESTON1D_NRES };

// The working state of one computation of AP_WuZhang_LMMHeston: the swap
// rate's weights frozen at their initial values, the piecewise-constant
// coefficients of its Heston dynamics under the swap measure on the tenor
// grid, and the branch counters that keep the complex logarithms of the
// Riccati solution continuous along the Fourier integral.
struct LmmHestonWz {
  // Model copies.
  double epsilon = 0, kappa = 0, theta = 0, V0 = 0, rho1_lmm = 0;
  int nfactors = 1;
  double L0 = 0, sigma = 0;
  // Option: maturities from the current date, nominal, strike, tenor.
  double Topt = 0, Tsw = 0, N0 = 0, K = 0, delta = 0;
  // Grid: m coefficient steps (periods before the option date), N periods
  // to the swap's end; P_m - P_N and the annuity.
  int nb_time = 0, N = 0;
  double Pm_minus_PN = 0, annuity = 0;
  double spot = 0, strike = 0;
  std::vector<double> omega, alpha, ptCor;
  std::vector<double> beta, zeta, lambda;
  // Fourier state: the integral selector (1 or 2) and the per-step arrays.
  int int_type = 1;
  // The last piece of each integral (index int_type - 1) when it stopped
  // after 1000 pieces without converging, else 0.
  double tail[2] = {0, 0};
  std::vector<std::complex<double>> A, g, a, d, B, e;
  std::vector<int> initlog, initSqrt, bk, sk;
  std::vector<std::complex<double>> lk_1, sk_1;

  // Reads the inputs, checks the dates and builds the weights and the
  // coefficients. Returns 0, or COMPUTATION_FAILED after a message for a
  // date or factor count the method cannot price, a strike or a variance
  // the Fourier inversion cannot resolve, MEMORY_ALLOCATION_FAILURE over the
  // memory budget.
  int setup(const void *Opt, const void *Mod);
  // The expected integrated variance of the log swap rate to the option
  // date: sum over the steps of lambda_l^2 times the integral of the
  // variance's mean theta + (V0 - theta) e^(-kappa t) over the step.
  double total_variance() const;
  // Sizes the branch-tracking arrays to n entries, counters at 0.
  void init_log(int n);
  // The integrand of the Fourier inversion at u > 0 for int_type.
  double func(double u);
  // The integral of func over (0, infinity) in unit pieces of a 10-point
  // Gauss-Legendre rule, stopping after the first piece below 1e-12 in
  // absolute value or after 1000 pieces (reported on the screen).
  double integral(int type);
  // The swaption price per unit nominal from the two integrals.
  double unit_price();
  // 0 when the integrals of the last unit_price converged closely enough
  // for the price; otherwise COMPUTATION_FAILED after a message.
  int check_tail() const;
};

// The method records, in menu order.
extern PricingMethod LMM_HESTON1D_STDi_AP_WZ;

#endif
