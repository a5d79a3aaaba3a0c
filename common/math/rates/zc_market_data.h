// The initial zero-coupon curve of the rate models: P(0, t) for every
// maturity t, read from a text file of zero-coupon prices or given by one
// flat, continuously compounded rate.
//
// Curve file: one point per line, the price then the maturity in years,
// "%lf t=%lf" (for instance "0.951229 t=1"); blank lines are skipped. The
// reader takes whole lines of any length and refuses a file that does not
// give at least 2 and at most ZC_MAX_POINTS points with positive prices and
// positive, strictly increasing maturities.
#ifndef QUORVEL_COMMON_MATH_RATES_ZC_MARKET_DATA_H
#define QUORVEL_COMMON_MATH_RATES_ZC_MARKET_DATA_H

#include <cstdio>
#include <string>

#include "kova/kova_vector.h"

constexpr int ZC_MAX_POINTS = 100;

// Owned by its user (usually on the stack). filename is set by the user and
// not owned; tm and Pm are owned when from_file is 1.
struct ZCMarketData {
  char *filename = nullptr;
  int from_file = 0;
  double flat_rate = 0.0;
  KovaVect *tm = nullptr;
  KovaVect *Pm = nullptr;
  int Nvalue = 0;
};

// flag non-zero: from_file = 1 and the file named by filename is read (as
// ReadMarketData, whose result is returned); flag 0: a flat curve of the
// given rate (returns 0).
int SetInitYieldCurve(int flag, ZCMarketData *zc, double rate);

// Reads the file named by filename into tm and Pm (Nvalue points, in file
// order) and sets from_file to 1. Returns 0; UNABLE_TO_OPEN_FILE after "Le FICHIER N'A PU ETRE
// OUVERT. VERIFIER LE CHEMIN" when the file cannot be opened; or
// COMPUTATION_FAILED after a message naming the line when the content is
// unusable. On an error the record holds no points (Nvalue 0, null vectors)
// and DeleteZCMarketData may still be called.
int ReadMarketData(ZCMarketData *zc);

// P(0, t): 1 for t <= 0 (and for a NaN t); exp(-flat_rate t) for a flat
// curve; otherwise linear in the price between (0, 1), the points of the
// file, and straight extrapolation through the last two points beyond the
// last maturity (not clamped). NaN for a file curve that holds no usable
// points.
double BondPrice(const ZCMarketData *zc, double t);

// Instantaneous forward rate -(log P(t + h) - log P(t)) / h, h = 1e-5.
double ForwardRate(const ZCMarketData *zc, double t);

// Forward swap rate of the swap from T0 to Tn paying every tau years, with
// n = round((Tn - T0) / tau) payment dates T0 + tau, T0 + 2 tau, ...:
// (P(T0) - P(Tn)) / (tau sum P(t_k)). NaN when n < 1 or tau is not positive.
double ATMSwaptionStrike(const ZCMarketData *zc, double T0, double Tn, double tau);

// Frees tm and Pm of a file curve (pointers set to null); a flat curve is
// left as it is. Returns 1.
int DeleteZCMarketData(ZCMarketData *zc);

// The line readers of the curve files: one line of any length into line
// (false at end of file with nothing read), and whether a text holds only
// blanks and line ends.
bool curve_file_line(std::FILE *f, std::string *line);
bool curve_file_blank(const char *s);

#endif
