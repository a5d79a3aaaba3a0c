// The pricing record NONPAR1D_VOL: its method table, consistency check, the
// readers of the two quote tables and the normalised-strike integration that
// two of its methods share.
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "opt/VOL/VOL.h"

// Carries a pricing request from the option and model records to a formula. The two price
// functions collect and check the inputs, then read one quote table inside quorvel_guard and pass
// it to the formula they were given. A table reaches a formula only after its strikes are known to
// be positive and strictly ascending, which the split index and the strike gaps depend on.
// Formulas working on the normalised strike first select a monotone run of nodes, then integrate
// over it. Failures travel back as nonzero codes, and the output slots are filled by the formula
// alone.
const char *const NONPAR_COULD_NOT_OPEN = "Could not open file %s";

namespace {

// Largest table file read (bytes).
constexpr long kMaxFileBytes = 16L << 20;

// The whitespace-separated words of a file; false when it cannot be opened
// (message printed) or is too large.
int read_words(const char *path, const char *open_message, std::vector<std::string> *words) {
  // A null or empty path takes the same exit as a file that cannot be opened.
  FILE *f = path != nullptr && path[0] != '\0' ? std::fopen(path, "r") : nullptr;
  if (f == nullptr) {
    // Saved before printing, since Fprintf may change errno.
    const int err = errno;
    Fprintf(2, open_message, path != nullptr ? path : "");
    // This compares addresses, not text: only callers passing NONPAR_COULD_NOT_OPEN itself get the
    // system's reason appended.
    if (open_message == NONPAR_COULD_NOT_OPEN) Fprintf(2, ": %s", std::strerror(err));
    Fprintf(2, "\n");
    return UNABLE_TO_OPEN_FILE;
  }
  std::string word;
  long bytes = 0;
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    // Separators count too. A file of exactly 16777216 bytes is still read; the next byte stops
    // it.
    if (++bytes > kMaxFileBytes) {
      std::fclose(f);
      Fprintf(2, "%s is larger than %ld bytes\n", path, kMaxFileBytes);
      return UNTREATED_CASE;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      // A run of separators adds no empty words, and line breaks weigh no more than spaces.
      if (!word.empty()) words->push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(c));
    }
  }
  // Keeps the last word when the file does not end in a separator.
  if (!word.empty()) words->push_back(word);
  std::fclose(f);
  return 0;
}

// The whole word as a finite real.
bool to_real(const std::string &w, double *x) {
  char *end = nullptr;
  errno = 0;
  *x = std::strtod(w.c_str(), &end);
  // Refuses a word with no number, one with a tail such as "12x", and "nan", "inf" or an overflow
  // such as 1e999. *x is written even on failure.
  return end != w.c_str() && *end == '\0' && std::isfinite(*x);
}

int malformed(const char *path, const char *what) {
  Fprintf(2, "%s: %s\n", path, what);
  return UNTREATED_CASE;
}

// Checks the strikes and values of parsed quotes.
int check_quotes(const char *path, const std::vector<NonparQuote> &q) {
  // The comparisons are negated so that a NaN would fail them as well.
  for (std::size_t i = 0; i < q.size(); i++) {
    if (!(q[i].K > 0.0)) return malformed(path, "every strike must be positive");
    if (!(q[i].a >= 0.0) || !(q[i].b >= 0.0))
      return malformed(path, "volatilities and prices must not be negative");
    // Equal strikes are refused too: formulas divide by the gap between neighbours.
    if (i > 0 && !(q[i].K > q[i - 1].K))
      return malformed(path, "strikes must be strictly ascending");
  }
  return 0;
}

}  // namespace

int nonpar_read_implied_vols(const char *path, const char *open_message,
                             std::vector<NonparQuote> *quotes) {
  quotes->clear();
  std::vector<std::string> w;
  if (int err = read_words(path, open_message, &w)) return err;
  if (w.empty()) return malformed(path, "empty implied-volatility table");
  char *end = nullptr;
  errno = 0;
  const long n = std::strtol(w[0].c_str(), &end, 10);
  // "12.5" stops at the point and is refused. The range is checked before n sizes anything.
  if (*end != '\0' || end == w[0].c_str() || errno != 0 || n < 1 || n > NONPAR_MAX_QUOTES)
    return malformed(path, "the first number must be the count of quotes (1 to 100000)");
  // A count of 3 needs exactly 7 words, so both missing and surplus values are refused.
  if (w.size() != 1 + 2 * static_cast<std::size_t>(n))
    return malformed(path,
                     "the table must hold exactly as many strike-volatility pairs as its count");
  quotes->resize(n);
  for (long i = 0; i < n; i++) {
    NonparQuote &q = (*quotes)[i];
    // The unused second value is set to 0, which check_quotes accepts.
    q.b = 0.0;
    if (!to_real(w[1 + 2 * i], &q.K) || !to_real(w[2 + 2 * i], &q.a))
      return malformed(path, "a strike or volatility is not a number");
  }
  return check_quotes(path, *quotes);
}

int nonpar_read_option_prices(const char *path, const char *open_message,
                              std::vector<NonparQuote> *quotes) {
  quotes->clear();
  std::vector<std::string> w;
  if (int err = read_words(path, open_message, &w)) return err;
  // With no count in the file, the word total decides: 6 words make 2 quotes, 7 are refused.
  if (w.empty() || w.size() % 3 != 0)
    return malformed(path, "the table must hold strike, call and put on every line");
  const std::size_t n = w.size() / 3;
  if (n > static_cast<std::size_t>(NONPAR_MAX_QUOTES))
    return malformed(path, "more than 100000 quotes");
  quotes->resize(n);
  for (std::size_t i = 0; i < n; i++) {
    NonparQuote &q = (*quotes)[i];
    if (!to_real(w[3 * i], &q.K) || !to_real(w[3 * i + 1], &q.a) || !to_real(w[3 * i + 2], &q.b))
      return malformed(path, "a strike or price is not a number");
  }
  return check_quotes(path, *quotes);
}

NonparInputs nonpar_inputs(const void *Opt, const void *Mod, bool swap) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  NonparInputs in;
  in.S0 = kNonpar1dSpot(mod);
  in.S = kNonpar1dIndexSpot(mod);
  // Turns the annual percentage into a continuous rate: 10 gives ln(1.1), about 0.0953. At -100 or
  // below the result is not finite, and nonpar_check_inputs refuses it.
  in.r = std::log(1.0 + kNonpar1dR(mod) / 100.0);
  in.T = kVolMaturity(opt);
  // The payoff is read only for swaps; the 0 otherwise passes the finite check.
  in.Kvol = swap ? kVolPayoffStrike(kVolPayoff(opt)->Par) : 0.0;
  // Both paths are the record's own pointers, not copies.
  in.iv_path = kNonpar1dImpliedVol(mod);
  in.prices_path = kNonpar1dOptionPrices(mod);
  return in;
}

// The spot is a separate argument because swaps use S0 and the index uses S; only the one in use
// is checked.
int nonpar_check_inputs(const NonparInputs &in, double spot, const char *method) {
  const char *why = nullptr;
  if (!(in.T > 0.0) || !std::isfinite(in.T))
    why = "the maturity must be positive";
  else if (!(spot > 0.0) || !std::isfinite(spot))
    why = "the spot must be positive";
  else if (!std::isfinite(in.r))
    why = "\"Annual Interest Rate\" must be above -100";
  else if (!std::isfinite(in.Kvol))
    why = "the strike must be finite";
  if (why == nullptr) return 0;
  Fprintf(2, "%s: %s\n", method, why);
  return UNTREATED_CASE;
}

int nonpar_split_index(const std::vector<NonparQuote> &q, double S0) {
  const int n = static_cast<int>(q.size());
  for (int i = 0; i < n; i++)
    if (q[i].K >= S0) return i;
  // With strikes 90, 100, 110, S0 = 100 gives 1 and S0 = 120 gives 2, though that strike lies
  // below S0, so callers needing a bracket must test for it. An empty table gives -1.
  return n - 1;
}

// ---------------------------------------------------------------- normalised strike

int nonpar_normal_strike_integral(const std::vector<double> &x, const std::vector<double> &y,
                                  double *I) {
  const int U = static_cast<int>(x.size());
  if (U < 2 || y.size() != x.size()) return UNTREATED_CASE;
  for (int j = 1; j < U; j++)
    if (!(x[j] > x[j - 1])) return UNTREATED_CASE;
  // Slopes: flat at the ends; inside, the slope of the bisector of the two
  // unit chords meeting at the node, that is of their sum (the chords point
  // to increasing x, so the sum never is vertical, and collinear nodes get
  // their common chord slope).
  std::vector<double> m(U, 0.0);
  // Chords of slope 0 and 1 give 0.7071 / 1.7071 = 0.4142, the tangent of 22.5 degrees.
  for (int j = 1; j + 1 < U; j++) {
    const double dx1 = x[j] - x[j - 1], dy1 = y[j] - y[j - 1];
    const double dx2 = x[j + 1] - x[j], dy2 = y[j + 1] - y[j];
    const double r1 = std::hypot(dx1, dy1), r2 = std::hypot(dx2, dy2);
    m[j] = (dy1 / r1 + dy2 / r2) / (dx1 / r1 + dx2 / r2);
  }
  // The two flat tails. Together with the dPhi of the intervals their weights add up to 1, so a
  // constant y = 0.04 integrates to 0.04.
  double sum = y[0] * kova_cdfnor(x[0]) + y[U - 1] * (1.0 - kova_cdfnor(x[U - 1]));
  for (int j = 0; j + 1 < U; j++) {
    const double a = x[j], b = x[j + 1], dx = b - a, dy = y[j + 1] - y[j];
    // In t = x - a the cubic is y[j] + m[j] t + c2 t^2 + c3 t^3, matching value and slope at both
    // nodes. With dx = dy = 1 and flat slopes, c2 = 3 and c3 = -2.
    const double c2 = (3.0 * dy - (2.0 * m[j] + m[j + 1]) * dx) / (dx * dx);
    const double c3 = (dy - m[j] * dx - c2 * dx * dx) / (dx * dx * dx);
    const double pa = kova_normal_density(a), pb = kova_normal_density(b);
    const double dPhi = kova_cdfnor(b) - kova_cdfnor(a), dphi = pb - pa;
    const double dxphi = b * pb - a * pa;
    // i0 to i3 are the integrals of (x - a)^k times the density over [a, b], in closed form
    // because the density's derivative is -x times itself.
    const double i0 = dPhi;
    const double i1 = -dphi - a * dPhi;
    const double i2 = (1.0 + a * a) * dPhi + 2.0 * a * dphi - dxphi;
    const double i3 = 3.0 * a * dxphi + (1.0 - b * b) * pb - (1.0 - a * a) * pa -
                      3.0 * (1.0 + a * a) * dphi - (a * a + 3.0) * a * dPhi;
    sum += y[j] * i0 + m[j] * i1 + c2 * i2 + c3 * i3;
  }
  *I = sum;
  return 0;
}

int nonpar_normal_strike_run(const std::vector<double> &d, const std::vector<double> &y,
                             const std::vector<bool> &used, int pivot, std::vector<double> *x_nodes,
                             std::vector<double> *y_nodes) {
  // The quotes that take part, in strike order, and the pivot among them:
  // the last one at or below the pivot quote, else the first one.
  std::vector<int> idx;
  int p = -1;
  for (int i = 0; i < static_cast<int>(d.size()); i++) {
    if (!used[i]) continue;
    // Translates the pivot into a position in idx: with quote 1 left out and pivot 1, p points to
    // quote 0.
    if (i <= pivot) p = static_cast<int>(idx.size());
    idx.push_back(i);
  }
  if (p < 0 && !idx.empty()) p = 0;
  int lo = p, hi = p;
  // The run grows until the order first breaks; quotes beyond are dropped even if they would fit.
  // For d = 0.9, 1.0, 0.3, -0.2, -0.1 and pivot 2, quotes 1 to 3 remain.
  if (p >= 0) {
    while (lo > 0 && d[idx[lo - 1]] > d[idx[lo]]) lo--;
    while (hi + 1 < static_cast<int>(idx.size()) && d[idx[hi + 1]] < d[idx[hi]]) hi++;
  }
  if (p < 0 || hi - lo + 1 < 2) {
    Fprintf(2, "Number of points must be at least 2\n");
    return UNTREATED_CASE;
  }
  x_nodes->clear();
  y_nodes->clear();
  // d falls as the strike rises, so walking backwards yields the increasing x that the integral
  // demands.
  for (int j = hi; j >= lo; j--) {
    x_nodes->push_back(d[idx[j]]);
    y_nodes->push_back(y[idx[j]]);
  }
  return 0;
}

// ---------------------------------------------------------------- records

int NONPAR1D_VOL_ChkMix(Option *, Model *) { return 0; }

// Menu order.
PricingMethod *NONPAR1D_VOL_methods[] = {
    &NONPAR1D_VOL_AP_NONPAR_VARIANCESWAP,         &NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP,
    &NONPAR1D_VOL_AP_NONPAR_VOLATILITYSWAP1,      &NONPAR1D_VOL_AP_NONPAR_VOLATILITYINDEX,
    &NONPAR1D_VOL_AP_NONPAR_LEVY_VOLATILITYINDEX, nullptr};

DynamicTest *NONPAR1D_VOL_tests[] = {nullptr};

Pricing NONPAR1D_VOL_pricing = {"NONPAR1D_VOL", NONPAR1D_VOL_methods, NONPAR1D_VOL_tests,
                                NONPAR1D_VOL_ChkMix};

int nonpar_vol_index_price(void *Opt, void *Mod, const char *method, NonparIndexFormula formula,
                           double *index) {
  const NonparInputs in = nonpar_inputs(Opt, Mod, false);
  // Uses S, the index spot, where the swaps check S0.
  if (int err = nonpar_check_inputs(in, in.S, method)) return err;
  return quorvel_guard([&]() -> int {
    std::vector<NonparQuote> q;
    if (int err = nonpar_read_option_prices(in.prices_path, NONPAR_COULD_NOT_OPEN, &q)) return err;
    return formula(q, in.S, in.T, in.r, index);
  });
}

int nonpar_vol_swap_price(void *Opt, void *Mod, const char *method, const char *open_message,
                          NonparSwapFormula formula, double *fair, double *price) {
  const NonparInputs in = nonpar_inputs(Opt, Mod, true);
  if (int err = nonpar_check_inputs(in, in.S0, method)) return err;
  return quorvel_guard([&]() -> int {
    std::vector<NonparQuote> q;
    if (int err = nonpar_read_implied_vols(in.iv_path, open_message, &q)) return err;
    // The doubles go by position, strike before maturity and rate. nonpar_variance_swap takes T,
    // r, Kvol instead, and the compiler would not notice if it were passed directly.
    return formula(q, in.S0, in.Kvol, in.T, in.r, fair, price);
  });
}
