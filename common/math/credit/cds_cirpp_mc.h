// Monte Carlo CDS spread when the short rate and the default intensity are
// both CIR++ processes. A path draws a default time from the intensity, runs
// the short rate up to the default or the last premium date, and yields
//   a = (tau - T_j) D(tau) on default (accrued premium, T_j the premium date
//       before tau), 0 otherwise;
//   P = D(tau) on default (protection before the loss given default);
//   F = (T_1 - T_0) times the sum of D over the premium dates reached,
// with D(s) = exp(-dt times the sum of the short-rate values up to s). The
// spread is lgd E[P] / E[a + F]. The control variate is the default
// indicator, whose mean 1 - exp(-integral of the market intensity to T_M) is
// known.
//
// Premium dates are 1 / paymentsPerYear years apart: T_k = k / paymentsPerYear
// for the whole periods in T. The short rate is driven by the increments of
// the intensity's Brownian motion through the correlation rho (rho G_I +
// sqrt(1 - rho^2) G_R on each step), so rho acts on the price. A default time
// after the last premium date counts as no default within the schedule.
//
// Bad input raises std::logic_error: the process errors, fewer than one
// premium date, path counts too small for the estimates asked.
#ifndef QUORVEL_COMMON_MATH_CREDIT_CDS_CIRPP_MC_H
#define QUORVEL_COMMON_MATH_CREDIT_CDS_CIRPP_MC_H

#include <vector>

#include "common/math/credit/cds_entry.h"
#include "common/math/credit/cirpp_simulation.h"

class CDS_CIRpp_MC {
 public:
  DefaultTimeCIRpp _defaultTime;
  CIRppSR_Explicit0_Correlated _shortRate;
  std::vector<double> _paymentDates;  // T_0 = 0, T_1, ..., T_M
  double _lgd;
  int _nMC;
  double _b;  // control-variate coefficient of the protection value
  double _c;  // control-variate coefficient of the premium value

  // The CDS (maturity, cds.n payments a year, recovery, the factors) on the
  // curves; mc gives the generator, the time-step precision, nSim the paths
  // _nMC and barrier the intensity bound itself (no 1 convention here).
  CDS_CIRpp_MC(const CdsInputs &cds, const CdsCurves &curves, const CdsMonteCarlo &mc);

  // One path: adds a, P and F to A, P and F; returns whether it defaulted.
  // defaulted keeps the flag of the last default.
  bool Generate_Yi(double &A, double &P, double &F, bool &defaulted);
  // The same, also adding a^2, P^2 and F^2 to A2, P2 and F2.
  bool Generate_Yi(double &A, double &P, double &F, double &A2, double &P2, double &F2,
                   bool &defaulted);

  // Means of a, P and F over n >= 1 paths.
  bool MonteCarlo(double &A, double &P, double &F, int n);
  // DL = lgd mean P, PL = mean (a + F), and the standard deviations of P and
  // of a + F (the latter from the squares of the two parts), n >= 2 paths.
  bool MonteCarlo(double &DL, double &PL, double &sDL, double &sPL, int n);
  double CdsRate(double &DL, double &PL, double &sDL, double &sPL);
  // The spread over _nMC paths with a printout of the legs.
  double CdsRate();

  // Regression slopes _b, _c of P and a + F on the default indicator over n
  // paths, centred at the given means. A market default probability of 0
  // leaves both at 0 (no control variate).
  void Estimate_b_and_c(double A_mean, double P_mean, double F_mean, int n);
  // The spread with control variate over _nMC >= 2 paths.
  double CdsRate_ControlVariate(double &DL, double &PL, double &sDL, double &sPL);
  double CdsRate_ControlVariate();

  double DefaultableZC_MC(double T);
  double DefaultableZC_Mkt(double T);
  void WriteCharacteristics();

  // Market probability of default before the last premium date.
  double MarketDefaultProb() const;

 private:
  // One path's a, P, F.
  bool Path(double &a, double &P, double &F, bool &defaulted);
  // Sums of the control-variate values Y_P, Y_L and their squares.
  void ControlVariateSums(double &sP, double &sL, double &sP2, double &sL2);

  std::vector<double> _w;  // intensity increments of the current path
  std::vector<double> _Z;  // integrated short rate at the period ends
};

#endif
