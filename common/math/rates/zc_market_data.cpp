/*
 * Builds the discount curve P(0, t) and reads prices and rates off it. SetInitYieldCurve chooses
 * between a flat rate and a file; from_file records that choice, and BondPrice and
 * DeleteZCMarketData both branch on it. A file passes line by line through curve_file_line,
 * curve_file_blank and the checks of ReadMarketData, and reaches the record only once the whole of
 * it has been accepted. ForwardRate and ATMSwaptionStrike see the curve through BondPrice alone,
 * so a change to its interpolation changes them too.
 */
#include "common/math/rates/zc_market_data.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_specfun.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool blank(const std::string &s) { return curve_file_blank(s.c_str()); }
bool read_line(std::FILE *f, std::string *line) { return curve_file_line(f, line); }

// Prints zc->filename, so it may be called only once the file has been opened, which rules out a
// null name.
int refuse(ZCMarketData *zc, int line, const char *why) {
  std::printf("Curve file %s, line %d: %s\n", zc->filename, line, why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

}  // namespace

int SetInitYieldCurve(int flag, ZCMarketData *zc, double rate) {
  if (flag != 0) {
    zc->from_file = 1;
    return ReadMarketData(zc);
  }
  zc->from_file = 0;
  zc->flat_rate = rate;
  return QUORVEL_OK;
}

int ReadMarketData(ZCMarketData *zc) {
  // A record read before keeps no stale points.
  kova_vect_free(&zc->tm);
  kova_vect_free(&zc->Pm);
  zc->Nvalue = 0;
  // The points read are the curve, and DeleteZCMarketData releases them.
  zc->from_file = 1;
  std::FILE *f = zc->filename != nullptr ? std::fopen(zc->filename, "r") : nullptr;
  if (f == nullptr) {
    std::printf("Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN\n");
    std::fflush(stdout);
    return UNABLE_TO_OPEN_FILE;
  }
  std::vector<double> P, T;
  std::string line;
  int lineno = 0, status = QUORVEL_OK;
  while (status == QUORVEL_OK && read_line(f, &line)) {
    lineno++;
    if (blank(line)) continue;
    double p = 0.0, t = 0.0;
    int used = 0;
    // %n is not counted by sscanf, hence the comparison with 2. It is stored only after both
    // numbers have matched, so used may be read only when the first test passes. For "0.951229
    // t=1" used is 12 and the rest must be blank.
    if (std::sscanf(line.c_str(), "%lf t=%lf%n", &p, &t, &used) != 2 || !blank(line.substr(used))) {
      status = refuse(zc, lineno, "expected a price and a maturity as \"0.951229 t=1\"");
    } else if (!std::isfinite(p) || !std::isfinite(t) || p <= 0.0 || t <= 0.0) {
      status = refuse(zc, lineno, "price and maturity must be positive numbers");
    } else if (!T.empty() && t <= T.back()) {
      status = refuse(zc, lineno, "maturities must be strictly increasing");
    } else if (static_cast<int>(T.size()) == ZC_MAX_POINTS) {
      status = refuse(zc, lineno, "more than 100 points");
    } else {
      P.push_back(p);
      T.push_back(t);
    }
  }
  // fgets ends the loop in the same way at end of file and on an error; ferror tells them apart
  // and must be asked before fclose.
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (status != QUORVEL_OK) return status;
  if (read_error) return refuse(zc, lineno, "read error");
  if (T.size() < 2) return refuse(zc, lineno, "a curve needs at least two points");
  const int n = static_cast<int>(T.size());
  zc->Pm = kova_vect_create_from_ptr(n, P.data());
  zc->tm = kova_vect_create_from_ptr(n, T.data());
  if (zc->Pm == nullptr || zc->tm == nullptr) {
    kova_vect_free(&zc->tm);
    kova_vect_free(&zc->Pm);
    return MEMORY_ALLOCATION_FAILURE;
  }
  // Set last, so every failure above leaves Nvalue at 0.
  zc->Nvalue = n;
  return QUORVEL_OK;
}

double BondPrice(const ZCMarketData *zc, double t) {
  // Written as a negation so that a NaN t also ends here.
  if (!(t > 0.0)) return 1.0;
  if (zc->from_file == 0) return std::exp(-zc->flat_rate * t);
  const int n = zc->Nvalue;
  if (zc->tm == nullptr || zc->Pm == nullptr || n < 1 || zc->tm->size < n || zc->Pm->size < n)
    return kNaN;
  const double *tm = zc->tm->array, *Pm = zc->Pm->array;
  // i becomes the first point with maturity >= t. With prices 0.95 at 1 and 0.90 at 2, t = 0.5
  // gives 0.975, t = 1.5 gives 0.925 and t = 3 gives 0.85.
  int i = 0;
  while (i < n && tm[i] < t) i++;
  if (i == 0) return (t / tm[0]) * Pm[0] + (1.0 - t / tm[0]);
  if (i < n)
    return Pm[i - 1] * (tm[i] - t) / (tm[i] - tm[i - 1]) +
           Pm[i] * (t - tm[i - 1]) / (tm[i] - tm[i - 1]);
  if (n < 2) return kNaN;
  return Pm[n - 1] + (Pm[n - 1] - Pm[n - 2]) * (t - tm[n - 1]) / (tm[n - 1] - tm[n - 2]);
}

double ForwardRate(const ZCMarketData *zc, double t) {
  const double h = 1e-5;
  return -(std::log(BondPrice(zc, t + h)) - std::log(BondPrice(zc, t))) / h;
}

double ATMSwaptionStrike(const ZCMarketData *zc, double T0, double Tn, double tau) {
  if (!(tau > 0.0)) return kNaN;
  const double steps = (Tn - T0) / tau;
  // The negated test also stops NaN and Tn <= T0; the upper limit bounds the loop and keeps the
  // rounding within int.
  if (!(steps >= 0.5) || steps > 1e7) return kNaN;
  const int n = kova_iround(steps);
  if (n < 1) return kNaN;
  double S = 0.0, tk = T0;
  for (int k = 1; k <= n; k++) {
    tk += tau;
    S += BondPrice(zc, tk);
  }
  // The numerator uses Tn itself, the sum the stepped dates: T0 = 1, Tn = 3.1, tau = 0.5 gives 4
  // payments, the last at 3.0.
  return (BondPrice(zc, T0) - BondPrice(zc, Tn)) / (tau * S);
}

bool curve_file_line(std::FILE *f, std::string *line) {
  line->clear();
  char buf[256];
  // A line longer than the buffer arrives in pieces of at most 255 characters, and only the
  // newline ends it. A last line without a newline is still returned as a line.
  while (std::fgets(buf, sizeof buf, f) != nullptr) {
    line->append(buf);
    if (!line->empty() && line->back() == '\n') return true;
  }
  return !line->empty();
}

bool curve_file_blank(const char *s) {
  for (; *s != '\0'; s++)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  return true;
}

int DeleteZCMarketData(ZCMarketData *zc) {
  // from_file acts as the ownership flag, so it must not be changed by hand between reading a file
  // and this call.
  if (zc->from_file != 0) {
    kova_vect_free(&zc->tm);
    kova_vect_free(&zc->Pm);
  }
  return 1;
}
