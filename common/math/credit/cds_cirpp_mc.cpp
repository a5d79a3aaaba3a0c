/*
 * Prices a credit default swap by Monte Carlo with a random default intensity and a correlated
 * random short rate. Path draws the default time first, then a short-rate path that reuses the
 * same increments, and reduces both to an accrued premium, a discount factor at default and a sum
 * of discounted premiums. The estimators accumulate these over many paths and form the rate as
 * protection over premium leg. Estimate_b_and_c must run before the control-variate estimators for
 * the correction to have any effect. Paths share work buffers and the state of both simulators, so
 * one object cannot run them concurrently.
 */
#include "common/math/credit/cds_cirpp_mc.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace {

std::vector<double> premium_dates(double T, double paymentsPerYear) {
  if (!(paymentsPerYear > 0.0) || !std::isfinite(paymentsPerYear))
    throw std::logic_error("CDS_CIRpp_MC: the number of payments per year must be positive.");
  // The small offset saves products that round just below an integer: 0.29 * 100 evaluates to
  // 28.999999999999996 but must count 29 dates.
  const double M = std::floor(T * paymentsPerYear + 1e-9);
  if (!(M >= 1.0))
    throw std::logic_error("CDS_CIRpp_MC: the maturity holds no premium payment date.");
  if (M > 1e6) throw std::logic_error("CDS_CIRpp_MC: too many premium payment dates.");
  std::vector<double> dates(static_cast<std::size_t>(M) + 1, 0.0);
  // Dividing the index avoids the rounding drift of repeated addition; dates[0] stays 0 as the
  // start of the first period.
  for (std::size_t k = 1; k < dates.size(); ++k)
    dates[k] = static_cast<double>(k) / paymentsPerYear;
  return dates;
}

void check_paths(int n, int least) {
  if (n < least)
    throw std::logic_error(least > 1 ? "CDS_CIRpp_MC: at least two paths are needed."
                                     : "CDS_CIRpp_MC: the number of paths must be positive.");
}

double sample_sd(double sum, double sum2, int n) {
  const double mean = sum / n;
  // Divides by n - 1, hence the minimum of two paths. Rounding can push the difference slightly
  // below zero when all samples are nearly equal, so it is clamped before the root. The result is
  // the deviation of one sample, not of the mean.
  const double v = (sum2 - n * mean * mean) / (n - 1);
  return std::sqrt(v > 0.0 ? v : 0.0);
}

}  // namespace

CDS_CIRpp_MC::CDS_CIRpp_MC(const CdsInputs &cds, const CdsCurves &curves, const CdsMonteCarlo &mc)
    : _defaultTime(mc.generator,
                   {.x0 = cds.lambda0, .kappa = cds.kI, .theta = cds.thetaI, .sigma = cds.sigmaI},
                   cds.T, curves.intensityDates, curves.intensities, mc.precision, mc.barrier),
      _shortRate(mc.generator,
                 {.x0 = cds.r0, .kappa = cds.kR, .theta = cds.thetaR, .sigma = cds.sigmaR}, cds.T,
                 cds.rho, curves.zcMat, curves.zcRates, mc.precision),
      _paymentDates(premium_dates(cds.T, static_cast<double>(cds.n))),
      _lgd(1.0 - cds.R),
      _nMC(mc.nSim),
      _b(0.0),
      _c(0.0) {
  // The last premium date lies at or before T, inside both shift tables.
  _Z.assign(_paymentDates.size(), 0.0);
  // Holds the increments of one default-time path, for Path to replay in the short rate.
  _w.assign(static_cast<std::size_t>(_defaultTime._intensity._N), 0.0);
}

// Runs to the last premium date rather than to the maturity, because Path treats later defaults as
// no default.
double CDS_CIRpp_MC::MarketDefaultProb() const {
  return 1.0 - std::exp(-_defaultTime._intensity.IntegralPLin(_paymentDates.back()));
}

bool CDS_CIRpp_MC::Path(double &a, double &P, double &F, bool &defaulted) {
  const std::vector<double> &T = _paymentDates;
  const int M = static_cast<int>(T.size()) - 1;
  const double TM = T[M];
  const double dt = _shortRate._precision;
  a = P = F = 0.0;

  CIRppDI_Explicit0 &I = _defaultTime._intensity;
  I._step = -1;  // stays -1 when the barrier test skips the path
  double tau = _defaultTime.Next(_w);
  const int drawn = I._step + 1;
  // A default after the last premium date is outside the schedule.
  if (tau > TM + 1e-9) tau = 0.0;

  // From here on tau = 0 stands for no default within the schedule.
  const bool hit = tau > 0.0;
  int k = M;
  double Tj = 0.0;
  if (!hit) {
    _shortRate.Set_T(TM);
  } else {
    // Finds the first payment date not before tau. With quarterly dates and tau = 0.6 it stops at
    // i = 3, so Tj = 0.5 and the accrued time is 0.1.
    int i = 1;
    while (i < M && T[i] < tau - 1e-12) ++i;
    const int j = i - 1;
    Tj = T[j];
    // A default within one step after a payment date: that payment is not
    // counted.
    k = (i >= 2 && tau <= Tj + dt + 1e-12) ? j : i;
    _shortRate.Set_T(tau);
  }
  defaulted = hit;

  // Short-rate path, driven on each step by the intensity's increment of
  // that step where the default-time path drew one.
  CIRppSR_Explicit0_Correlated &R = _shortRate;
  // The simulator is reused, so its state must return to the start before each path.
  R._xt = R._x0;
  R._step = -1;
  const int N = R._N;
  int step = 0;
  // step advances in both branches, so increment number step of the intensity always drives the
  // same step of the rate; once the drawn ones run out, the rate draws its own.
  auto next = [&]() { return step < drawn ? R.Next(_w[step++]) : (++step, R.Next()); };
  const int m = static_cast<int>(cirpp_step_count(T[1] / dt));
  double S = 0.0;
  for (int p = 1; p < k; ++p) {
    // S is the running sum of simulated rates, stored at each payment date; multiplied by dt it
    // approximates the integral in the discount factor.
    for (int s = 0; s < m && step < N; ++s) S += next();
    _Z[p] = S;
  }
  while (step < N) S += next();
  // The remaining steps run to the horizon set above, so on default this entry discounts from tau,
  // not from a payment date.
  _Z[k] = S;

  const double period = T[1] - T[0];
  // On default the payment at index k is not made; the accrued amount a takes its place.
  const int last = hit ? k - 1 : k;
  for (int p = 1; p <= last; ++p) F += std::exp(-dt * _Z[p]);
  F *= period;
  if (hit) {
    const double Dk = std::exp(-dt * _Z[k]);
    a = (tau - Tj) * Dk;
    P = Dk;
  }
  return hit;
}

// Adds to the sums without clearing them; the caller must zero them first.
bool CDS_CIRpp_MC::Generate_Yi(double &A, double &P, double &F, bool &defaulted) {
  double a, p, f;
  const bool hit = Path(a, p, f, defaulted);
  A += a;
  P += p;
  F += f;
  return hit;
}

bool CDS_CIRpp_MC::Generate_Yi(double &A, double &P, double &F, double &A2, double &P2, double &F2,
                               bool &defaulted) {
  double a, p, f;
  const bool hit = Path(a, p, f, defaulted);
  A += a;
  P += p;
  F += f;
  A2 += a * a;
  P2 += p * p;
  F2 += f * f;
  return hit;
}

bool CDS_CIRpp_MC::MonteCarlo(double &A, double &P, double &F, int n) {
  check_paths(n, 1);
  A = P = F = 0.0;
  bool defaulted = false;
  for (int i = 0; i < n; ++i) Generate_Yi(A, P, F, defaulted);
  // P is the mean discount factor at default, without loss given default, which is the form
  // Estimate_b_and_c expects for its means.
  A /= n;
  P /= n;
  F /= n;
  return true;
}

bool CDS_CIRpp_MC::MonteCarlo(double &DL, double &PL, double &sDL, double &sPL, int n) {
  check_paths(n, 2);
  double SA = 0, SP = 0, SF = 0, SA2 = 0, SP2 = 0, SF2 = 0;
  bool defaulted = false;
  for (int i = 0; i < n; ++i) Generate_Yi(SA, SP, SF, SA2, SP2, SF2, defaulted);
  DL = _lgd * SP / n;
  PL = (SF + SA) / n;
  sDL = sample_sd(SP, SP2, n);
  const double v = (SF2 + SA2 - n * PL * PL) / (n - 1);
  sPL = std::sqrt(v > 0.0 ? v : 0.0);
  return true;
}

double CDS_CIRpp_MC::CdsRate(double &DL, double &PL, double &sDL, double &sPL) {
  MonteCarlo(DL, PL, sDL, sPL, _nMC);
  // A ratio of two averages over the same paths, not an average of per-path ratios.
  return DL / PL;
}

double CDS_CIRpp_MC::CdsRate() {
  double A, P, F;
  MonteCarlo(A, P, F, _nMC);
  std::cout << "DL: " << _lgd * P << "\n"
            << "PL: " << A + F << "\n"
            << "I1, I2, S: " << A << " " << P << " " << F << "\n";
  return _lgd * P / (A + F);
}

void CDS_CIRpp_MC::Estimate_b_and_c(double A_mean, double P_mean, double F_mean, int n) {
  check_paths(n, 1);
  const double p = MarketDefaultProb(), q = 1.0 - p;
  const double s = A_mean + F_mean;
  double B = 0.0, C = 0.0, V = 0.0;
  bool defaulted = false;
  // Accumulates the covariance with the centred default indicator, which is -p without default and
  // q with it. For p = 0.1 these add 0.01 and 0.81 to V. Without default P and a are zero, which
  // gives the shorter formulas.
  for (int i = 0; i < n; ++i) {
    double a, P, F;
    if (!Path(a, P, F, defaulted)) {
      B += p * P_mean;
      C += p * (s - F);
      V += p * p;
    } else {
      B += q * (P - P_mean);
      C += q * (a + F - s);
      V += q * q;
    }
  }
  // With no default possible under the market curve the indicator carries
  // no information: no control variate.
  if (V > 0.0 && p > 0.0) {
    _b = B / V;
    _c = C / V;
  } else {
    _b = _c = 0.0;
  }
}

void CDS_CIRpp_MC::ControlVariateSums(double &sP, double &sL, double &sP2, double &sL2) {
  const double p = MarketDefaultProb(), q = 1.0 - p;
  sP = sL = sP2 = sL2 = 0.0;
  bool defaulted = false;
  for (int i = 0; i < _nMC; ++i) {
    double a, P, F;
    double YP, YL;
    if (!Path(a, P, F, defaulted)) {
      // Subtracts _b times the centred indicator, which leaves the mean unchanged if simulated
      // defaults occur with probability p. With p = 0.1 and _b = 0.9, a path without default gives
      // 0.09 and one with P = 0.95 gives 0.14.
      YP = P + _b * p;
      YL = a + F + _c * p;
    } else {
      YP = P - _b * q;
      YL = a + F - _c * q;
    }
    sP += YP;
    sL += YL;
    sP2 += YP * YP;
    sL2 += YL * YL;
  }
}

double CDS_CIRpp_MC::CdsRate_ControlVariate(double &DL, double &PL, double &sDL, double &sPL) {
  check_paths(_nMC, 2);
  double sP, sL, sP2, sL2;
  ControlVariateSums(sP, sL, sP2, sL2);
  const int n = _nMC;
  DL = _lgd * sP / n;
  PL = sL / n;
  sDL = sample_sd(sP, sP2, n);
  sPL = sample_sd(sL, sL2, n);
  // The path count cancels in the ratio, so the raw sums suffice.
  return _lgd * sP / sL;
}

double CDS_CIRpp_MC::CdsRate_ControlVariate() {
  check_paths(_nMC, 1);
  double sP, sL, sP2, sL2;
  ControlVariateSums(sP, sL, sP2, sL2);
  std::cout << "DL: " << _lgd * sP / _nMC << "\n"
            << "PL: " << sL / _nMC << "\n";
  return _lgd * sP / sL;
}

double CDS_CIRpp_MC::DefaultableZC_MC(double T) {
  // Multiplies two separate estimates, so the correlation between rate and intensity does not
  // enter.
  return _shortRate.ZeroCoupon_MC(T, _nMC) * _defaultTime.SurvivalProb_MC(T, _nMC);
}

double CDS_CIRpp_MC::DefaultableZC_Mkt(double T) {
  // The counterpart of DefaultableZC_MC computed from the input curves, without simulation.
  return _shortRate.MarketZC(T) * std::exp(-_defaultTime._intensity.IntegralPLin(T));
}

void CDS_CIRpp_MC::WriteCharacteristics() {
  std::cout << "CDS_CIRpp_MC: \n"
            << "nMC: " << _nMC << "\n"
            << "scheme precision: " << _defaultTime._intensity._precision << "\n"
            << "barrier: " << _defaultTime._barrier << "\n"
            << "correlation: " << _shortRate._rho << "\n";
}
