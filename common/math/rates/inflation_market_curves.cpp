/*
 * Loads two quoted curves from text files, evaluates them at arbitrary dates and samples them on
 * an even reset grid, where they combine into real bond prices. inflation_market_read has to
 * succeed first, since both lookups work from the arrays and counts it fills.
 * inflation_reset_count yields a period count that fits the fixed-size grid arrays, and
 * inflation_market_grid expects such a count. The two lookups share one search and one
 * interpolation and differ only below the first quoted maturity.
 */
#include "common/math/rates/inflation_market_curves.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/error_msg.h"
#include "common/math/rates/zc_market_data.h"
#include "common/paths.h"

namespace {

int refuse(const char *path, int line, const char *why) {
  Fprintf(0, "Inflation market file %s, line %d: %s\n", path, line, why);
  return COMPUTATION_FAILED;
}

// Reads the (value, maturity) entries of one market file. A value must be
// above lowest (prices above 0, swap rates above -1).
int read_file(const char *name, double lowest, double *value, double *time, int *count) {
  *count = 0;
  char path[QUORVEL_MAX_PATH];
  const int len = std::snprintf(path, sizeof path, "%s%s%s", quorvel_data_dir, path_sep, name);
  // snprintf returns the length it needed, so a result equal to the buffer size already means the
  // path was cut. It is refused before a truncated name can be opened.
  if (len < 0 || len >= QUORVEL_MAX_PATH) {
    Fprintf(0, "%s\n", error_msg[PATH_TOO_LONG]);
    return PATH_TOO_LONG;
  }
  std::FILE *f = std::fopen(path, "r");
  if (f == nullptr) {
    Fprintf(0, "Le FICHIER %s N'A PU ETRE OUVERT. VERIFIER LE CHEMIN\n", path);
    return UNABLE_TO_OPEN_FILE;
  }
  std::string line;
  int lineno = 0, n = 0, status = QUORVEL_OK;
  while (status == QUORVEL_OK && curve_file_line(f, &line)) {
    lineno++;
    if (curve_file_blank(line.c_str())) continue;
    double v = 0.0, t = 0.0;
    int used = 0;
    // %n records how many characters were consumed but is not counted in the result, hence 2. The
    // rest of the line must then be blank, so "0.97 t=1 x" is refused.
    if (std::sscanf(line.c_str(), "%lf t=%lf%n", &v, &t, &used) != 2 ||
        !curve_file_blank(line.c_str() + used))
      status = refuse(path, lineno, "expected a value and a maturity as \"0.970446 t=1\"");
    else if (!std::isfinite(v) || !std::isfinite(t) || !(v > lowest) || t < 0.0)
      status = refuse(path, lineno,
                      lowest == 0.0 ? "price must be positive, maturity finite and not negative"
                                    : "rate must be above -1, maturity finite and not negative");
    else if (n > 0 && !(t > time[n - 1]))
      status = refuse(path, lineno, "maturities must be strictly increasing");
    else if (n == INFLATION_CURVE_MAX)
      status = refuse(path, lineno, "more than 100 entries");
    else {
      value[n] = v;
      time[n] = t;
      n++;
    }
  }
  // The stream's error flag has to be read before fclose. A refused line takes precedence over it
  // below.
  const bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (status != QUORVEL_OK) return status;
  if (read_error) return refuse(path, lineno, "read error");
  // linear needs two points even for extrapolation. The count is stored only after this test, so a
  // refused file leaves it at 0.
  if (n < 2) return refuse(path, lineno, "a curve needs at least two entries");
  *count = n;
  return QUORVEL_OK;
}

// Linear interpolation at x on the points (t, v); j the first position with
// t[j] >= x (count when none), 0 < j, straight through the last two points
// beyond the last one.
double linear(const double *v, const double *t, int count, int j, double x) {
  // Past the end the last segment is extended: points (1, 0.97) and (2, 0.94) at x = 3 give 0.97 -
  // 0.03 * 2 = 0.91. The strictly increasing maturities enforced on reading keep the divisor above
  // zero.
  if (j == count) j = count - 1;
  return v[j - 1] + (v[j] - v[j - 1]) * (x - t[j - 1]) / (t[j] - t[j - 1]);
}

int first_at_or_after(const double *t, int count, double x) {
  int j = 0;
  while (j < count && t[j] < x) j++;
  return j;
}

}  // namespace

int inflation_market_read(InflationMarketCurves *c, double T) {
  // Both counts are cleared up front, so a failure in the first file cannot leave the second count
  // from an earlier read.
  c->Nvalue = c->Nvalue1 = 0;
  if (int err = read_file("nominal_zcb_prices.dat", 0.0, c->PN, c->tm, &c->Nvalue)) return err;
  if (int err = read_file("zcii_swap_rates.dat", -1.0, c->ZCSR, c->tm_zcsr, &c->Nvalue1))
    return err;
  const int m = c->Nvalue < c->Nvalue1 ? c->Nvalue : c->Nvalue1;
  if (!(T <= c->tm[m - 1])) {
    Fprintf(0,
            "\nError : time bigger than the last time value entered in "
            "market_inflation_data.txt\n");
    return TIME_BIGGER_THAN_LAST_INITIAL_YIELD_TIME;
  }
  return QUORVEL_OK;
}

int inflation_reset_count(double span, double delta, int *n) {
  *n = 0;
  if (!(delta > 0.0)) {
    Fprintf(0, "\"Reset Period\" must be positive\n");
    return UNTREATED_CASE;
  }
  const double periods = std::trunc(span / delta);
  // The bound is tested in double, before the cast to int, and the negated form also catches NaN.
  // A span of 30 with delta 0.25 needs 120 periods and is refused; 99 is the limit because
  // position 0 takes one of the 100 slots.
  if (!(periods < INFLATION_CURVE_MAX)) {
    Fprintf(0, "The reset grid holds at most %d periods\n", INFLATION_CURVE_MAX - 1);
    return UNTREATED_CASE;
  }
  *n = periods > 0.0 ? static_cast<int>(periods) : 0;
  return QUORVEL_OK;
}

double inflation_nominal_price(const InflationMarketCurves *c, double x) {
  const int j = first_at_or_after(c->tm, c->Nvalue, x);
  // A first quote of 0.97 at maturity 1 gives 0.985 at x = 0.5. A first maturity of 0 is never
  // divided by here when x > 0, because the search then moves past it.
  if (j == 0) return (x / c->tm[0]) * c->PN[0] + (1.0 - x / c->tm[0]);
  return linear(c->PN, c->tm, c->Nvalue, j, x);
}

double inflation_swap_rate(const InflationMarketCurves *c, double x) {
  const int j = first_at_or_after(c->tm_zcsr, c->Nvalue1, x);
  if (j == 0) return c->ZCSR[0];
  return linear(c->ZCSR, c->tm_zcsr, c->Nvalue1, j, x);
}

void inflation_market_grid(InflationMarketCurves *c, int n, double delta) {
  c->PNT[0] = 1.0;
  c->ZCSRT[0] = 0.0;
  c->PR[0] = 1.0;
  for (int l = 1; l <= n; l++) {
    const double x = l * delta;
    // The lookups expect x > 0, so a date that is not positive takes the time 0 values directly.
    if (x <= 0.0) {
      c->PNT[l] = 1.0;
      c->ZCSRT[l] = 0.0;
    } else {
      c->PNT[l] = inflation_nominal_price(c, x);
      c->ZCSRT[l] = inflation_swap_rate(c, x);
    }
    // With a swap rate of 0.02, x = 2 and a nominal price of 0.94, the real price is 1.0404 * 0.94
    // = 0.977976.
    c->PR[l] = std::pow(1.0 + c->ZCSRT[l], x) * c->PNT[l];
  }
}
