/*
 * Turns a zero-coupon curve, read from a text file or passed as two arrays, into forward rates and
 * evaluates discount factors from them. Each constructor of the curve class runs ReadData and then
 * Build, which needs the finished point list. The queries afterwards read only the rates. Bad
 * input leaves as std::logic_error, either from the explicit checks or from the point
 * constructors, which refuse a non-positive value.
 */
#include "common/math/credit/credit_curve.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

void Fatal_err(const std::string &message) { throw std::logic_error("*** Error: " + message); }

// The comparisons are written so that a NaN fails them.
DateRate::DateRate(double d, double r) : date(d), rate(r) {
  if (!(d >= 0.0) || !(r > 0.0) || !std::isfinite(d) || !std::isfinite(r))
    throw std::logic_error("DateRate Constructor: Incorrect input data!");
}

DateCreal::DateCreal(double d, double v) : date(d), value(v) {
  if (!(d >= 0.0) || !(v > 0.0) || !std::isfinite(d) || !std::isfinite(v))
    throw std::logic_error("DateCreal Constructor: Incorrect input data!");
}

int credit_read_pairs(const std::string &fileName, std::vector<std::pair<double, double>> &pairs) {
  std::ifstream in(fileName);
  if (!in.is_open()) return CREDIT_READ_NO_FILE;
  std::vector<double> numbers;
  double x;
  // Extraction until it fails: a trailing line break or blank is no pair.
  while (in >> x) numbers.push_back(x);
  // A failed extraction at the end of the file sets eof, while one stopped by a non-numeric
  // character leaves it clear.
  const bool text_left = !in.eof();
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
    pairs.emplace_back(numbers[i], numbers[i + 1]);
  // Tested before the malformed case, so a file that opens with text, or holds one lone number,
  // reports no data. The numbers 0 1 1 0.95 2 give two pairs and a malformed status, because the
  // count is odd.
  if (pairs.empty()) return CREDIT_READ_NO_DATA;
  if (text_left || numbers.size() % 2 != 0) return CREDIT_READ_MALFORMED;
  return CREDIT_READ_OK;
}

PConstShortRate::PConstShortRate(const std::string &name) : fileName(name) {
  ReadData(name);
  Build();
}

PConstShortRate::PConstShortRate(const std::vector<double> &zcMat,
                                 const std::vector<double> &zcRates) {
  ReadData(zcMat, zcRates);
  Build();
}

// Points are appended to zcPoints, never replaced, and fwdPoints changes only in Build.
void PConstShortRate::ReadData(const std::string &name) {
  std::vector<std::pair<double, double>> pairs;
  const int status = credit_read_pairs(name, pairs);
  if (status == CREDIT_READ_NO_FILE) Fatal_err("I Error: no file named " + name);
  if (status == CREDIT_READ_NO_DATA) Fatal_err("I Error: no data in input file named " + name);
  const bool malformed = status == CREDIT_READ_MALFORMED;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Dates must increase strictly, since Build divides by their differences.
    if (i > 0 && zcPoints.back().date >= pairs[i].first)
      Fatal_err("*** Error: Market zero-coupon curve is corrupted!");
    zcPoints.emplace_back(pairs[i].first, pairs[i].second);
  }
  // The reader of the original layout stumbled on an unreadable tail as on
  // a date that does not increase, and so does this one.
  if (malformed) Fatal_err("*** Error: Market zero-coupon curve is corrupted!");
}

void PConstShortRate::ReadData(const std::vector<double> &zcMat,
                               const std::vector<double> &zcRates) {
  if (zcMat.size() != zcRates.size())
    throw std::logic_error(
        "*** Error: CIRppSR: zcMat and zcRates arrays have not the same dimension.\\n");
  for (std::size_t i = 0; i < zcMat.size(); ++i) {
    if (i >= 1 && zcMat[i - 1] >= zcMat[i])
      throw std::logic_error("*** Error: CDS_NoCorr_MarketData: input curve is corrupted!\\n");
    zcPoints.emplace_back(zcMat[i], zcRates[i]);
  }
}

void PConstShortRate::Build() {
  count = static_cast<int>(zcPoints.size());
  if (count < 2) Fatal_err("Insufficient data!");
  fwdPoints.reserve(count - 1);
  // The first point supplies no rate. Prices 0.95 at date 1 and 0.90 at date 2 give -ln(0.95) =
  // 0.0513 and -ln(0.90 / 0.95) = 0.0541. DateCreal refuses a value that is not positive, so P_1
  // must be below 1 and the later prices must fall strictly, or construction throws.
  fwdPoints.emplace_back(zcPoints[1].date, -std::log(zcPoints[1].value) / zcPoints[1].date);
  for (int i = 2; i < count; ++i)
    fwdPoints.emplace_back(zcPoints[i].date, -std::log(zcPoints[i].value / zcPoints[i - 1].value) /
                                                 (zcPoints[i].date - zcPoints[i - 1].date));
}

double PConstShortRate::f0_t(double t) const {
  for (const DateCreal &p : fwdPoints)
    if (t <= p.date) return p.value;
  return fwdPoints.back().value;
}

double PConstShortRate::ComputeShortRate(double t) const {
  // The first interval runs from date 0, where the rate r_1 was fitted, so
  // that the discount factor reproduces every price P_i, i >= 1.
  double prev = 0.0, sum = 0.0;
  for (const DateCreal &p : fwdPoints) {
    // With the rates 0.0513 up to date 1 and 0.0541 up to date 2, t = 1.5 gives 0.0513 + 0.5 *
    // 0.0541 = 0.0783, a discount factor of 0.925.
    if (t <= p.date) return sum + (t - prev) * p.value;
    sum += (p.date - prev) * p.value;
    prev = p.date;
  }
  return sum + (t - prev) * fwdPoints.back().value;
}

double PConstShortRate::ComputeZC(double t) const { return std::exp(-ComputeShortRate(t)); }
