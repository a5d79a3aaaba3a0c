/*
 * Prices a CDS from curves held as lists of dated points. Both constructors load the curves and
 * the payment dates, and the pricing calls then read them. Legs does the central work: it hands f1
 * and f2 to the integrator one payment period at a time and takes the premium sum from f_Sum, all
 * of which rest on shortRate and the intensity points. The CdsRate overloads and CDS only combine
 * the three numbers Legs returns, and CDS also stores them in the object.
 */
#include "common/math/credit/cds_nocorr.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace {
constexpr double kLegStep = 0.001;
}

CDS_NoCorr_MarketData::CDS_NoCorr_MarketData(double lgd_, const std::vector<double> &dates,
                                             const std::string &intensityFile,
                                             const std::string &zcFile)
    : lgd(lgd_), paymentDates(dates), shortRate(zcFile), integrator(this, kLegStep) {
  ReadData(intensityPoints, intensityFile);
  // Pricing discounts through shortRate, which is built from zcFile on its own, so a later change
  // to zcCurvePoints moves no price. The intensity points, by contrast, are read afresh on each
  // call.
  ReadData(zcCurvePoints, zcFile);
}

CDS_NoCorr_MarketData::CDS_NoCorr_MarketData(const std::vector<double> &intensityDates,
                                             const std::vector<double> &intensities,
                                             const std::vector<double> &zcMat,
                                             const std::vector<double> &zcRates, double T,
                                             double paymentsPerYear, double recovery)
    : lgd(1.0 - recovery), shortRate(zcMat, zcRates), integrator(this, kLegStep) {
  ReadData(intensityPoints, intensityDates, intensities);
  ReadData(zcCurvePoints, zcMat, zcRates);
  // The period is a year over the number of payments a year (the other CDS
  // pricers of the kit space their dates the same way).
  const double periods = std::floor(T * paymentsPerYear + 1e-9);
  // Must come before the division and the cast to int below, since a count above the int range
  // could not be converted. With T = 5 and 4 payments a year, periods is 20, D is 0.25 and the
  // dates run from 0 to 5.
  if (!(paymentsPerYear > 0.0) || !std::isfinite(T) || !std::isfinite(periods) || periods > 1e6)
    Fatal_err("CDS_NoCorr_MarketData: bad payment schedule.");
  const double D = 1.0 / paymentsPerYear;
  nPayments = periods > 0.0 ? static_cast<int>(periods) : 0;
  paymentDates.assign(1, 0.0);
  for (int k = 1; k <= nPayments; ++k) paymentDates.push_back(k * D);
}

void CDS_NoCorr_MarketData::ReadData(std::vector<DateRate> &points, const std::string &fileName) {
  std::vector<std::pair<double, double>> pairs;
  const int status = credit_read_pairs(fileName, pairs);
  if (status == CREDIT_READ_NO_FILE) Fatal_err("I Error: no file named " + fileName);
  if (status == CREDIT_READ_NO_DATA) Fatal_err("I Error: no data in input file named " + fileName);
  const std::size_t first = points.size();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // The negated test rejects a date that is not a number as well as an equal or falling one.
    if (points.size() > first && !(pairs[i].first > points.back().date)) {
      std::cout << fileName << ": aici: " << pairs[i].first << " " << points.back().date
                << std::endl;
      Fatal_err("*** Error: Market zero-coupon curve is corrupted!");
    }
    points.emplace_back(pairs[i].first, pairs[i].second);
  }
  if (status == CREDIT_READ_MALFORMED)
    Fatal_err("*** Error: Market zero-coupon curve is corrupted!");
}

void CDS_NoCorr_MarketData::ReadData(std::vector<DateRate> &points,
                                     const std::vector<double> &dates,
                                     const std::vector<double> &values) {
  if (dates.size() != values.size())
    throw std::logic_error(
        "*** Error: CIRppSR: zcMat and zcRates arrays have not the same dimension.\\n");
  for (std::size_t i = 0; i < dates.size(); ++i) {
    if (i >= 1 && dates[i - 1] >= dates[i])
      throw std::logic_error("*** Error: CDS_NoCorr_MarketData: input curve is corrupted!\\n");
    points.emplace_back(dates[i], values[i]);
  }
}

void CDS_NoCorr_MarketData::Write(const std::vector<DateRate> &points,
                                  const std::string &fileName) {
  std::ofstream out(fileName, std::ios::trunc);
  if (!out.is_open()) return;
  for (std::size_t i = 0; i < points.size(); ++i) {
    out << points[i].date << " " << points[i].rate;
    if (i + 1 < points.size()) out << "\n";
  }
}

// Finds the first later point at or after t and follows the line from the point before it. For
// points (1, 0.02) and (3, 0.04), t = 2 gives s = 0.01 and 0.01 * 2 + (0.02 - 0.01) = 0.03. A
// single point gives 0 even at its own date.
double CDS_NoCorr_MarketData::ComputeIntensity(double t) const {
  const std::vector<DateRate> &x = intensityPoints;
  if (x.empty() || t < x.front().date) return 0.0;
  for (std::size_t k = 1; k < x.size(); ++k) {
    if (t <= x[k].date) {
      if (t == x[k].date) return x[k].rate;
      const double s = (x[k - 1].rate - x[k].rate) / (x[k - 1].date - x[k].date);
      return s * t + (x[k - 1].rate - x[k - 1].date * s);
    }
  }
  return 0.0;
}

double CDS_NoCorr_MarketData::IntegralPLin(double t) const {
  const std::vector<DateRate> &x = intensityPoints;
  if (x.empty() || t <= x.front().date) return 0.0;
  double sum = 0.0;
  for (std::size_t k = 1; k < x.size(); ++k) {
    const double s = (x[k - 1].rate - x[k].rate) / (x[k - 1].date - x[k].date);
    const double c = x[k - 1].rate - x[k - 1].date * s;
    const double a = x[k - 1].date;
    const double b = x[k].date < t ? x[k].date : t;
    // Exact integral of the line c + s u from a to b. With points (1, 0.02) and (3, 0.04) and t =
    // 2, c and s are both 0.01 and the piece is 0.01 + 3 * 0.01 / 2 = 0.025.
    sum += (b - a) * c + (b * b - a * a) * s / 2.0;
    // Without this stop the next segment would start past t and add a piece of negative length.
    if (x[k].date >= t) break;
  }
  return sum;
}

double CDS_NoCorr_MarketData::f2(double t) const {
  return shortRate.ComputeZC(t) * ComputeIntensity(t) * std::exp(-IntegralPLin(t));
}

double CDS_NoCorr_MarketData::f1(double t) const {
  // T_j < t <= T_(j+1); past the last date the last one is T_j.
  std::size_t j = 0;
  while (j + 1 < paymentDates.size() && paymentDates[j + 1] < t) ++j;
  return (t - paymentDates[j]) * f2(t);
}

double CDS_NoCorr_MarketData::f_Sum(int m, int n) const {
  if (n < m || m < 1 || static_cast<std::size_t>(n) >= paymentDates.size())
    Fatal_err("** Error: in the routine CDS_NoCorr_MarketData::f_Sum. Exit.");
  double sum = 0.0;
  for (int i = m; i <= n; ++i) {
    const double Ti = paymentDates[i];
    sum += (Ti - paymentDates[i - 1]) * shortRate.ComputeZC(Ti) * std::exp(-IntegralPLin(Ti));
  }
  return sum;
}

void CDS_NoCorr_MarketData::Legs(double T, int n, double &A, double &P, double &F) const {
  A = 0.0;
  P = 0.0;
  double a = 0.0;
  // Whole payment periods up to the first payment date at or after T (or
  // the last payment date).
  for (std::size_t i = 1; i < paymentDates.size(); ++i) {
    const double b = paymentDates[i];
    // The weight in f1 starts again from 0 after each payment date, so integrating period by
    // period keeps that jump at the ends of the ranges.
    A += integrator.compute(&CDS_NoCorr_MarketData::f1, a, b);
    P += integrator.compute(&CDS_NoCorr_MarketData::f2, a, b);
    a = b;
    if (!(b < T)) break;
  }
  // T sets the range of A and P while n alone sets the premium sum, so the caller must pass a pair
  // that belongs together. An n of 0 raises the f_Sum error.
  F = f_Sum(1, n);
}

double CDS_NoCorr_MarketData::CdsRate(double T, int n) const {
  double A, P, F;
  Legs(T, n, A, P, F);
  return lgd * P / (A + F);
}

// Here premium is per unit of spread and protection already includes lgd. The overload with A, P
// and F returns the bare integrals, so its P still has to be multiplied by lgd.
double CDS_NoCorr_MarketData::CdsRate(double T, int n, double &premium, double &protection) const {
  double A, P, F;
  Legs(T, n, A, P, F);
  premium = A + F;
  protection = lgd * P;
  return lgd * P / (A + F);
}

double CDS_NoCorr_MarketData::CdsRate(double T, int n, double &A, double &P, double &F) const {
  Legs(T, n, A, P, F);
  return lgd * P / (F + A);
}

double CDS_NoCorr_MarketData::CDS(double T, int n, double spread) {
  Legs(T, n, accrualLeg, protectionLeg, premiumSum);
  return (premiumSum + accrualLeg) * spread - lgd * protectionLeg;
}
