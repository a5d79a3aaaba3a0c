// Dated curve points of the credit kits, their error raiser, the pair reader
// of market-curve text files, and a short rate that is piecewise constant
// between the dates of a zero-coupon curve.
//
// The CIR++ and CDS kits report bad input by raising std::logic_error; the
// callers that reach them from a pricing method catch it and turn it into an
// error index. Nothing here ends the process.
#ifndef QUORVEL_COMMON_MATH_CREDIT_CREDIT_CURVE_H
#define QUORVEL_COMMON_MATH_CREDIT_CREDIT_CURVE_H

#include <string>
#include <utility>
#include <vector>

// Raises std::logic_error whose text is "*** Error: " followed by message.
[[noreturn]] void Fatal_err(const std::string &message);

// A dated value: date >= 0 and rate > 0 (a rate, an intensity or a
// zero-coupon price). A pair that breaks this (a NaN included) raises
// std::logic_error "DateRate Constructor: Incorrect input data!".
struct DateRate {
  double date;
  double rate;
  DateRate(double d, double r);
};

// The same, with the field value; a bad pair raises
// "DateCreal Constructor: Incorrect input data!".
struct DateCreal {
  double date;
  double value;
  DateCreal(double d, double v);
};

// Result of credit_read_pairs.
enum CreditReadStatus {
  CREDIT_READ_OK = 0,
  CREDIT_READ_NO_FILE = 1,   // the file cannot be opened
  CREDIT_READ_NO_DATA = 2,   // no complete pair in the file
  CREDIT_READ_MALFORMED = 3  // pairs, then text that is not a pair of numbers
};

// Reads the white-space separated numbers of a market-curve file two at a
// time (date, value) into pairs, in file order, until the end of the file.
// White space after the last pair is accepted. On CREDIT_READ_MALFORMED the
// pairs read before the bad part are in pairs.
int credit_read_pairs(const std::string &fileName, std::vector<std::pair<double, double>> &pairs);

// Short rate r(t) constant on each interval (t_(i-1), t_i] of a zero-coupon
// curve (t_0, P_0), ..., (t_(N-1), P_(N-1)). The curve is taken to start at
// date 0 with price 1: r_1 = -ln(P_1) / t_1 and
// r_i = -ln(P_i / P_(i-1)) / (t_i - t_(i-1)), and the discount factor
// ComputeZC(t) = exp(-integral of r from 0 to t) gives P_i at every date t_i,
// i >= 1. Beyond the last date the last rate holds.
class PConstShortRate {
 public:
  std::vector<DateCreal> zcPoints;
  std::vector<DateCreal> fwdPoints;
  std::string fileName;
  int count = 0;

  // Reads the curve from a file of pairs "date price" and builds the rates.
  explicit PConstShortRate(const std::string &fileName);
  // zcMat holds the dates, zcRates the prices.
  PConstShortRate(const std::vector<double> &zcMat, const std::vector<double> &zcRates);

  void ReadData(const std::string &fileName);
  void ReadData(const std::vector<double> &zcMat, const std::vector<double> &zcRates);

  // The short rate in force at t (r_1 up to t_1).
  double f0_t(double t) const;
  // The integral of the short rate from 0 to t.
  double ComputeShortRate(double t) const;
  // exp(-ComputeShortRate(t)).
  double ComputeZC(double t) const;

 private:
  void Build();
};

#endif
