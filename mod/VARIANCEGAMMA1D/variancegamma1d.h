// The Variance Gamma model VARIANCEGAMMA1D: the log-price is a Brownian
// motion with drift theta and volatility sigma run on a gamma clock of
// variance rate kappa, plus the deterministic drift that makes the
// discounted price a martingale. Its Levy density is
// nu(x) = exp(A x - B |x|)/(kappa |x|), A = theta/sigma^2,
// B = sqrt(theta^2 + 2 sigma^2/kappa)/sigma^2: positive jumps decay at rate
// lambda+ = B - A, negative ones at lambda- = B + A.
#ifndef QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_H
#define QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_H

#include <cmath>

#include "common/catalogue.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum VarianceGamma1dParam {
  VG1D_CURRENT_DATE = 0,
  VG1D_SPOT = 1,
  VG1D_TREND = 2,  // shown and stored; no method reads it
  VG1D_DIVIDEND = 3,
  VG1D_INTEREST = 4,
  VG1D_SIGMA = 5,
  VG1D_THETA = 6,
  VG1D_KAPPA = 7,
  VG1D_NVAR = 8
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList variancegamma1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Trend", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Dividend Rate", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
                  quorvel_real_var("Sigma", QUORVEL_POSITIVETYPE, 0.12),
                  quorvel_real_var("Theta", QUORVEL_REALTYPE, -0.33),
                  quorvel_real_var("Kappa", QUORVEL_POSITIVETYPE, 0.16)});
static_assert(variancegamma1d_model_params.n == VG1D_NVAR);
inline constexpr auto kVg1dCurrentDate =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_CURRENT_DATE, "Current Date");
inline constexpr auto kVg1dSpot =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_SPOT, "Spot");
inline constexpr auto kVg1dTrend =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_TREND, "Trend");
inline constexpr auto kVg1dDividend =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kVg1dInterest =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_INTEREST, "Annual Interest Rate");
inline constexpr auto kVg1dSigma =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_SIGMA, "Sigma");
inline constexpr auto kVg1dTheta =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_THETA, "Theta");
inline constexpr auto kVg1dKappa =
    quorvel_param<double>(variancegamma1d_model_params, VG1D_KAPPA, "Kappa");

// The model's inputs as the pricing methods use them: spot, continuous
// rates r = ln(1 + R/100) and d = ln(1 + D/100), sigma, theta, kappa and
// the current date.
struct Vg1dModelInputs {
  double S, r, d, sigma, theta, kappa, t0;
};

inline Vg1dModelInputs vg1d_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  Vg1dModelInputs in;
  in.S = kVg1dSpot(mod);
  in.r = std::log(1.0 + kVg1dInterest(mod) / 100.0);
  in.d = std::log(1.0 + kVg1dDividend(mod) / 100.0);
  in.sigma = kVg1dSigma(mod);
  in.theta = kVg1dTheta(mod);
  in.kappa = kVg1dKappa(mod);
  in.t0 = kVg1dCurrentDate(mod);
  return in;
}

// The quantities several methods derive from the model.
struct Vg1dDerived {
  double A, B;          // tilt and decay of the Levy density
  double lambda_plus;   // B - A, decay rate of the positive jumps
  double lambda_minus;  // B + A, decay rate of the negative jumps
  double omega;         // martingale correction ln(1 - theta kappa - sigma^2 kappa/2)/kappa
  double mu;            // log-price drift r - d + omega
  double r, d, kappa;
  int u, v;  // drift-sign pair: (1, 0) when mu >= 0, else (0, 1)

  // Discount rate after the change of measure by exp(c x):
  // r + ln((B^2 - (A + c)^2)/(B^2 - A^2))/kappa - c mu (|A + c| < B).
  double q(double c) const;
  // Damping exponent of a price that lives below an upper level (the call
  // side): -1 when lambda- > 1, else -lambda-/2.
  double damping_up() const { return lambda_minus > 1.0 ? -1.0 : -lambda_minus / 2.0; }
  // Damping exponent of a price that lives above a lower level (the put
  // side): 2 when lambda+ > 2, else (1 + lambda+)/2.
  double damping_down() const { return lambda_plus > 2.0 ? 2.0 : (1.0 + lambda_plus) / 2.0; }
};

// 0 when the model can be priced: sigma and kappa positive and finite, theta
// finite, and a finite exponential moment of the price (lambda+ > 1, that is
// 1 - theta kappa - sigma^2 kappa/2 > 0), so that the martingale correction
// exists. Otherwise prints which condition fails and returns
// COMPUTATION_FAILED.
int vg1d_check_model(double sigma, double theta, double kappa);

// The derived quantities of a model that passed vg1d_check_model.
Vg1dDerived vg1d_derived(double sigma, double theta, double kappa, double r, double d);

// The contract and the grid of the explicit-implicit pricer: the contract
// with its log-price grid Al .. Ar and M time steps (its node count N is
// set from n), n nodes (step (Ar - Al)/(n - 1), which the callers make
// equal to dx), the one-sided jump-drift difference when decentered, else
// the central one, the method's name and its requested step h0.
struct Vg1dFdGrid {
  PideInputs contract;
  double dx = 0, n = 0;
  bool decentered = false;
  const char *method = nullptr;
  double h0 = 0;
};

// The explicit-implicit finite-difference pricer of grid.contract (product
// Call or Put; barrier None, UpOut or DownOut) with the Variance Gamma
// measure built for the step dx. The node count is checked (a count beyond
// an int is refused as over the memory budget), a step dx that does not
// resolve the law refuses the method's requested step h0
// (pide_step_check), and a measure or a pricer refusal is returned as its
// error index. 0 on success.
int vg1d_fd_price(double theta, double sigma, double kappa, const Vg1dFdGrid &grid, double *price,
                  double *delta);

// The two pricers on the damped log-price grid of scale ln 2 around the
// strike or barrier: fast Wiener-Hopf factorisation of each implicit time
// step, or backward induction in Fourier space (each step multiplies the
// damped values' transform by the discounted transform of the increment).
enum Vg1dGridPricer { VG1D_FAST_WIENER_HOPF, VG1D_BACKWARD_FOURIER };

// American call or put (option.payoff) by the pricer chosen, on the grid
// option.grid, for the spot, maturity and strike of option; the exponent,
// the damping of the side the price lives on and the rates are g's.
// Returns the pricer's status.
int vg1d_grid_american(Vg1dGridPricer pricer, const Vg1dDerived &g, const WienerHopfInputs &option,
                       double *price, double *delta);

// Knock-out call or put with one barrier (option.payoff, side, barrier)
// and its rebate paid at the touch, by the pricer chosen; the payoff
// TouchDigital is the first-touch digital (an up barrier at the strike, no
// terminal payoff). Both pricers are European. The exponent, the damping
// and the rates are g's. Returns the pricer's status (COMPUTATION_FAILED,
// after one line on the screen, for a spot on the live side that the grid
// does not reach).
int vg1d_grid_barrier(Vg1dGridPricer pricer, const Vg1dDerived &g, const WienerHopfInputs &option,
                      double *price, double *delta);

// Knock-out call (call != 0) or put with one barrier L, above the spot when
// up != 0, and rebate R paid at the touch, by the pricer chosen; call 2 is
// the first-touch digital (an up barrier at the strike, no terminal
// payoff). Both pricers are European: american has no effect. Returns the
// pricer's status (COMPUTATION_FAILED, after one line on the screen, for a
// spot on the live side that the grid does not reach).
int vg1d_grid_barrier(Vg1dGridPricer pricer, const Vg1dDerived &g, int american, int up, int call,
                      int M, double S, double T, double h, double K, double L, double R,
                      double scale, double *price, double *delta);

int VARIANCEGAMMA1D_Init(Model *m);
extern Model VARIANCEGAMMA1D_model;

#endif
