// CDS pricer for a deterministic default intensity and deterministic,
// independent interest rates: the intensity is piecewise linear through
// market points (0 before the first and after the last point), discounting
// uses the piecewise-constant short rate fitted to a zero-coupon curve.
//
// Legs, for premium payment dates T_0 = 0 < T_1 < ... and a maturity T:
//   protection P = integral of Z(t) lambda(t) exp(-Lambda(t)),
//   accrual    A = integral of (t - T_j) Z(t) lambda(t) exp(-Lambda(t)),
//                  T_j the last payment date before t,
//   premiums   F = sum over i = 1..n of (T_i - T_(i-1)) Z(T_i) exp(-Lambda(T_i)),
// the integrals running over whole payment periods up to the first payment
// date at or after T. The fair spread is lgd P / (A + F).
#ifndef QUORVEL_COMMON_MATH_CREDIT_CDS_NOCORR_H
#define QUORVEL_COMMON_MATH_CREDIT_CDS_NOCORR_H

#include <string>
#include <vector>

#include "common/math/credit/credit_curve.h"
#include "common/math/credit/num_int.h"

class CDS_NoCorr_MarketData {
 public:
  double lgd;
  std::vector<DateRate> intensityPoints;
  std::vector<DateRate> zcCurvePoints;
  int nPayments = 0;
  std::vector<double> paymentDates;
  double accrualLeg = 0.0;
  double protectionLeg = 0.0;
  double premiumSum = 0.0;
  PConstShortRate shortRate;
  NumInt<CDS_NoCorr_MarketData> integrator;

  // Curves from two files of pairs; paymentDates holds T_0 = 0 first.
  // nPayments stays 0: the pricing calls take n.
  CDS_NoCorr_MarketData(double lgd, const std::vector<double> &paymentDates,
                        const std::string &intensityFile, const std::string &zcFile);
  // Curves from arrays; lgd = 1 - recovery; payment dates every
  // 1 / paymentsPerYear years: T_k = k / paymentsPerYear, k = 0..n, with n the
  // whole number of periods in T (nPayments). A count of payments per year
  // that is not positive, or more than a million payments, raises an error.
  CDS_NoCorr_MarketData(const std::vector<double> &intensityDates,
                        const std::vector<double> &intensities, const std::vector<double> &zcMat,
                        const std::vector<double> &zcRates, double T, double paymentsPerYear,
                        double recovery);

  CDS_NoCorr_MarketData(const CDS_NoCorr_MarketData &) = delete;
  CDS_NoCorr_MarketData &operator=(const CDS_NoCorr_MarketData &) = delete;

  // Pairs of a market-curve file (date, value), appended to points.
  static void ReadData(std::vector<DateRate> &points, const std::string &fileName);
  static void ReadData(std::vector<DateRate> &points, const std::vector<double> &dates,
                       const std::vector<double> &values);
  // "date value" lines, the last one without a line break; a file that
  // cannot be opened is skipped silently.
  static void Write(const std::vector<DateRate> &points, const std::string &fileName);

  double ComputeIntensity(double t) const;
  double IntegralPLin(double t) const;

  double f2(double t) const;
  double f1(double t) const;
  // Premium sum over i = m..n; n < m, m < 1 or n past the last payment date
  // raises the f_Sum error.
  double f_Sum(int m, int n) const;

  double CdsRate(double T, int n) const;
  double CdsRate(double T, int n, double &premium, double &protection) const;
  double CdsRate(double T, int n, double &A, double &P, double &F) const;
  // Value of the premium leg minus the protection leg at the given spread;
  // stores A, P and F in the three leg fields.
  double CDS(double T, int n, double spread);

 private:
  void Legs(double T, int n, double &A, double &P, double &F) const;
};

#endif
