/*
 * Creates, copies, prints and frees the records of a LIBOR market model, values swaps and
 * swaptions from a vector of forward rates, and advances that vector by one time step. Valuation
 * rests on computeZeroCoupon: annuities, swap rates, swap values and the Black price are built
 * from it. For a simulation step, Name_To_Measure picks the evolution function, and the spot one
 * collects the factor loadings through evalVolatility before it changes a rate.
 */
#include "common/math/lmm/libor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_normal.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The period of fd2_lmm, shared by every record of the process.
double g_period = 1.0;

// trunc(x) as an int, saturated so that a huge or undefined quotient never
// reaches an out-of-range conversion (the indices it gives are then refused
// by the range checks of their users).
int trunc_index(double x) {
  // Negated so that NaN, for which the comparison is false, also lands on the lower bound.
  if (!(x > -1e9)) return -1000000000;
  if (x > 1e9) return 1000000000;
  return static_cast<int>(std::trunc(x));
}

// n itself is allowed because T_n, the end of the last period, is a date to discount to, although
// the arrays stop at n - 1.
bool valid_index(const Libor *L, int i) { return i >= 0 && i <= L->n; }

double period_factor(const Libor *L, int k) { return 1.0 + L->tenor * L->rate->array[k]; }

}  // namespace

// ---- Creation and release ----------------------------------------------------

int mallocLibor(Libor **out, int n, double tenor, double L0) {
  if (n < 1) {
    std::printf("a LIBOR state needs at least one rate\n");
    *out = nullptr;
    return COMPUTATION_FAILED;
  }
  Libor *L = new Libor;
  L->n = n;
  L->tenor = tenor;
  L->maturity = kova_vect_create(n);
  L->rate = kova_vect_create_from_scalar(n, L0);
  for (int i = 0; i < n; i++) L->maturity->array[i] = i * tenor;
  *out = L;
  return 0;
}

int freeLibor(Libor **L) {
  if (*L == nullptr) return 1;
  kova_vect_free(&(*L)->maturity);
  kova_vect_free(&(*L)->rate);
  delete *L;
  *L = nullptr;
  return 1;
}

int initLibor(Libor *L, double L0) {
  for (int i = 0; i < L->n; i++) L->rate->array[i] = L0;
  return 1;
}

// dst must already own its two vectors, because they are handed to the clone calls as targets.
int copyLibor(const Libor *src, Libor *dst) {
  dst->n = src->n;
  dst->tenor = src->tenor;
  kova_vect_clone(dst->maturity, src->maturity);
  kova_vect_clone(dst->rate, src->rate);
  return 1;
}

int putLiborToZero(Libor *L, int i) {
  // An index outside the state is ignored and still returns 1. A rate set to 0 stays there under
  // evolutionUnderSpotMeasure and adds no drift to the other rates.
  if (i >= 0 && i < L->n) L->rate->array[i] = 0.0;
  return 1;
}

int printLibor(const Libor *L) {
  for (int i = 0; i < L->n; i++)
    std::printf("%lf %lf \n", L->maturity->array[i], L->rate->array[i]);
  std::printf("\n");
  return 1;
}

double f1_lmm(double t, double T, double level) { return t < T ? level : 0.0; }

double f2_lmm(double t, double T, double) {
  if (!(t < T)) return 0.0;
  // The numerator is close to -0.04 just before T and turns positive beyond about 16.1 to reset.
  // For t = 0 and T = 10 the value is (0.01 - 0.018394) / 0.2, about -0.042.
  return (0.01 - 0.05 * std::exp(-0.1 * (T - t))) / std::sqrt(0.04 + 0.00075 * t);
}

double fd1_lmm(double t, double T, double level) { return f1_lmm(t, T, level); }

double fd2_lmm(double t, double T, double) {
  if (!(t < T)) return 0.0;
  // Expiry was tested on the raw times, so t < T inside one period still gives a value, with
  // exponent 0. With period 0.5, t = 0.6 and T = 1.3 become indices 1 and 2, and the result is
  // about -0.175.
  const double it = std::trunc(t / g_period), iT = std::trunc(T / g_period);
  return (0.01 - 0.05 * std::exp(-0.1 * (iT - it))) / std::sqrt(0.04 + 0.00075 * it);
}

namespace {

Volatility *new_volatility(int nfactors, double level, LmmFactorFunction f1, LmmFactorFunction f2) {
  if (nfactors > LMM_MAX_FACTORS) {
    std::printf("only two factors allowed !!!");
    nfactors = LMM_MAX_FACTORS;
  } else if (nfactors < 1) {
    std::printf("at least one factor needed, one factor used");
    nfactors = 1;
  }
  Volatility *V = new Volatility;
  V->nfactors = nfactors;
  V->level = level;
  V->factor = new LmmFactorFunction[LMM_MAX_FACTORS];
  V->factor[0] = f1;
  // A one-factor record holds null in slot 1; evalVolatility refuses k = 1 before it could be
  // called.
  V->factor[1] = nfactors > 1 ? f2 : nullptr;
  return V;
}

}  // namespace

int mallocVolatility(Volatility **out, int nfactors, double level) {
  *out = new_volatility(nfactors, level, f1_lmm, f2_lmm);
  return 1;
}

int mallocVolatilityInteger(Volatility **out, int nfactors, float period, double level) {
  // The negated test also turns away NaN. It comes before g_period is written, so a refused call
  // leaves existing fd2_lmm records unaffected.
  if (!(period > 0.0f) || !std::isfinite(period)) return 0;
  g_period = period;
  *out = new_volatility(nfactors, level, fd1_lmm, fd2_lmm);
  return 1;
}

int freeVolatility(Volatility **V) {
  if (*V == nullptr) return 1;
  delete[](*V)->factor;
  delete *V;
  *V = nullptr;
  return 1;
}

int copyVolatility(const Volatility *src, Volatility *dst) {
  dst->level = src->level;
  dst->nfactors = src->nfactors;
  for (int k = 0; k < LMM_MAX_FACTORS; k++) dst->factor[k] = src->factor[k];
  return 1;
}

double evalVolatility(const Volatility *V, int k, double t, double T) {
  if (k < 0 || k >= V->nfactors) {
    std::printf("not enough factors!");
    return kNaN;
  }
  return V->factor[k](t, T, V->level);
}

int mallocSwaption(Swaption **out, double T_option, double T_swap, double price, double strike,
                   double tenor) {
  Swaption *S = new Swaption;
  S->T_option = T_option;
  S->T_swap = T_swap;
  S->price = price;
  S->strike = strike;
  S->tenor = tenor;
  // Counts from time 0 to the end of the swap: T_option 1, T_swap 5 and tenor 0.5 give 10, while
  // BSFormula on a state of that tenor values the 8 periods 2 to 9. A tenor that is not positive
  // gives 0 instead of a division by zero.
  S->nperiods = tenor > 0.0 ? trunc_index(T_swap / tenor) : 0;
  *out = S;
  return 1;
}

int freeSwaption(Swaption **S) {
  delete *S;
  *S = nullptr;
  return 1;
}

int printSwaption(const Swaption *S) {
  std::printf("swaption maturity %f\n", S->T_option);
  std::printf("swap maturity  %f\n", S->T_swap);
  std::printf("price  %f\n", S->price);
  std::printf("swaption strike %f\n", S->strike);
  std::printf("\n");
  return 1;
}

int mallocCaplet(Caplet **out, double maturity, double price, double strike) {
  *out = new Caplet{maturity, price, strike};
  return 1;
}

int freeCaplet(Caplet **C) {
  delete *C;
  *C = nullptr;
  return 1;
}

int printCaplet(const Caplet *C) {
  std::printf("option maturity %f\n", C->maturity);
  std::printf("price  %f\n", C->price);
  std::printf("strike %f\n", C->strike);
  std::printf("\n");
  return 1;
}

int mallocZeroBond(ZeroBond **out, int count, double tenor) {
  if (count < 0) count = 0;
  ZeroBond *Z = new ZeroBond;
  Z->count = count;
  Z->tenor = tenor;
  Z->value = new double[count > 0 ? count : 1]();
  *out = Z;
  return 1;
}

int freeZeroBond(ZeroBond **Z) {
  if (*Z != nullptr) {
    delete[](*Z)->value;
    delete *Z;
  }
  *Z = nullptr;
  return 1;
}

int printZeroBond(const ZeroBond *Z) {
  for (int i = 0; i < Z->count; i++)
    std::printf("maturity %lf value %lf \n", (i + 1) * Z->tenor, Z->value[i]);
  std::printf("\n");
  return 1;
}

// ---- Quantities from a state -------------------------------------------------

double computeZeroCoupon(const Libor *L, int i, int j) {
  if (!valid_index(L, i) || !valid_index(L, j)) return kNaN;
  double p = 1.0;
  // Two periods of 0.5 at 4% give 1 / (1.02 * 1.02) = 0.96117. With i >= j the body does not run
  // and p stays 1.
  for (int k = i; k < j; k++) p /= period_factor(L, k);
  return p;
}

void Libor_To_ZeroCoupon(const Libor *L, KovaVect *P) {
  kova_vect_resize(P, L->n + 1);
  P->array[0] = 1.0;
  // Each price extends the previous one by a single period, so the whole curve takes one pass.
  for (int k = 0; k < L->n; k++) P->array[k + 1] = P->array[k] / period_factor(L, k);
}

double Sum_ZC(const Libor *L, int a, int b) {
  double s = 0.0;
  for (int j = a; j <= b; j++) s += computeZeroCoupon(L, 0, j);
  return s;
}

double computeZeroCouponSum(const Libor *L, int i, int a, int b) {
  if (b < a) return 0.0;
  // Refusing here also spares a loop of up to a billion terms when trunc_index has saturated b.
  if (!valid_index(L, i) || !valid_index(L, a) || !valid_index(L, b)) return kNaN;
  double s = 0.0;
  for (int j = a; j <= b; j++) s += computeZeroCoupon(L, i, j);
  return L->tenor * s;
}

double computeSwapRate(const Libor *L, int i, int a, int b) {
  // Payments fall at the end of each period, hence a + 1. At a flat 4% with tenor 0.5, i = a = 0
  // and b = 2, the annuity is 0.5 (0.98039 + 0.96117) = 0.97078 and the rate 0.03883 / 0.97078 =
  // 0.04. With a = b the quotient is 0 / 0, NaN.
  const double annuity = computeZeroCouponSum(L, i, a + 1, b);
  return (computeZeroCoupon(L, i, a) - computeZeroCoupon(L, i, b)) / annuity;
}

double computeSwapPrice(const Libor *L, const Swaption *S, int i, int a, int b) {
  const double annuity = computeZeroCouponSum(L, i, a + 1, b);
  return computeZeroCoupon(L, i, a) - computeZeroCoupon(L, i, b) - annuity * S->strike;
}

double BSFormula(const Swaption *S, const Libor *L, double t, double sigma) {
  const double delta = L->tenor;
  const int i = trunc_index(t / delta);
  const int a = trunc_index(S->T_option / delta);
  const int b = trunc_index(S->T_swap / delta);
  const double H = computeZeroCouponSum(L, i, a + 1, b);
  const double R = computeSwapRate(L, i, a, b);
  const double K = S->strike;
  const double v = sigma * std::sqrt(S->T_option);
  // A variance of 0 leaves the payer swap's intrinsic value; otherwise Black's
  // formula, which stays accurate far into the money and far out of it.
  if (!(v > 0.0)) return H * ppos(R - K);
  // The logarithm needs R / K above 0. At the money R = K, so d1 = v / 2 and the price becomes H R
  // (2 N(v / 2) - 1).
  const double d1 = (std::log(R / K) + 0.5 * v * v) / v;
  return H * (R * cdf_nor(d1) - K * cdf_nor(d1 - v));
}

void computeNumeraire(const char *name, const Libor *L, const Swaption *S, double *values, int i,
                      int p, double x) {
  const int n = L->n;
  const int m = trunc_index(S->T_option / L->tenor);
  if (std::strcmp(name, "Spot") == 0) {
    // Each path owns a row of n - m slots. With n = 10 and m = 4, i runs from 2 to 7 and fills
    // slots 0 to 5, and path p starts at 6 p.
    if (m - 2 <= i && i <= n - 3) values[(i - m + 2) + (n - m) * p] = x;
  } else if (i >= m - 1) {
    values[(i + 1 - m) + (n - m) * p] = computeZeroCoupon(L, i + 1, n);
  }
}

double ps_lmm(int count, const double *a, const double *b) {
  double s = 0.0;
  for (int k = 0; k < count; k++) s += a[k] * b[k];
  return s;
}

double maxi(double a, double b) { return a > b ? a : b; }

double ppos(double x) { return x > 0.0 ? x : 0.0; }

int Set_to_Zero(double *buf, int count) {
  for (int k = 0; k < count; k++) buf[k] = 0.0;
  return 1;
}

// ---- Measures ----------------------------------------------------------------

int Name_To_Measure(std::string &msg, const char *name, LiborEvolution *out) {
  if (std::strcmp(name, "Spot") == 0) {
    *out = evolutionUnderSpotMeasure;
    return 1;
  }
  if (std::strcmp(name, "Fwd") == 0) {
    *out = evolutionUnderForwardMeasure;
    return 1;
  }
  msg += "Measure Error:";
  msg += "(";
  msg += name;
  msg += ") is not good. Please, try with a valid Measure Name";
  return 0;
}

int evolutionUnderSpotMeasure(const KovaVect *Z, const Libor *L, Libor *Lnew, const Volatility *V,
                              double dt, double t) {
  // Lnew needs room for n rates. Its n, tenor, maturities and rate 0 are not written here, so a
  // separate record must be filled beforehand, for example by copyLibor.
  const int n = L->n, nf = V->nfactors;
  const double delta = L->tenor, sdt = std::sqrt(dt);
  // Every new rate is built from the rates before the step, even when Lnew
  // is L itself.
  const std::vector<double> old(L->rate->array, L->rate->array + n);
  std::vector<double> s(static_cast<size_t>(n) * nf, 0.0);
  for (int i = 1; i < n; i++)
    for (int f = 0; f < nf; f++)
      s[static_cast<size_t>(i) * nf + f] = evalVolatility(V, f, t, L->maturity->array[i]);
  for (int i = 1; i < n; i++) {
    if (old[i] == 0.0) {
      Lnew->rate->array[i] = 0.0;
      continue;
    }
    const double *si = &s[static_cast<size_t>(i) * nf];
    double mu = 0.0;
    for (int j = 1; j <= i; j++) {
      const double dl = delta * old[j];
      // With one factor of level 0.2, rates of 4%, delta 0.5 and t = 0, each term is 0.02 * 0.04 /
      // 1.02 = 0.000784, so rate 2 gets mu = 0.001569.
      mu += dl * ps_lmm(nf, si, &s[static_cast<size_t>(j) * nf]) / (1.0 + dl);
    }
    const double s2 = ps_lmm(nf, si, si);
    // The exponential keeps the sign of the old rate, and a rate past its reset keeps its value
    // because its loadings are 0. Continuing the numbers above with dt = 0.25 and Z = 0, rate 2
    // becomes 0.04 exp(-0.004608), about 0.039816.
    Lnew->rate->array[i] = old[i] * std::exp((mu - 0.5 * s2) * dt + sdt * ps_lmm(nf, si, Z->array));
  }
  return 1;
}

int evolutionUnderForwardMeasure(const KovaVect *, const Libor *, Libor *, const Volatility *,
                                 double, double) {
  return 1;
}

// ---- Rate list file ------------------------------------------------------------

namespace {

constexpr int kMaxLiborLines = 100;

bool read_line(std::FILE *f, std::string *line) {
  line->clear();
  char buf[256];
  // fgets delivers at most 255 characters at a time, so a longer line is joined from several reads
  // until its newline arrives.
  while (std::fgets(buf, sizeof buf, f) != nullptr) {
    line->append(buf);
    if (!line->empty() && line->back() == '\n') return true;
  }
  // A last line without a newline still counts; the next call then reads nothing and returns
  // false.
  return !line->empty();
}

bool blank(const std::string &s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

int refuse_file(const char *path, int line, const char *why) {
  std::printf("LIBOR list %s, line %d: %s\n", path, line, why);
  return 0;
}

}  // namespace

int readLiborFromFile(Libor **out, const char *path) {
  std::FILE *f = std::fopen(path, "r");
  if (f == nullptr) {
    std::printf("Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN");
    return UNABLE_TO_OPEN_FILE;
  }
  std::vector<double> rates, dates;
  std::string line;
  int lineno = 0, status = 1;
  while (read_line(f, &line)) {
    lineno++;
    if (blank(line)) continue;
    double r = 0.0, T = 0.0;
    char extra = 0;
    // The final %c catches trailing text, the space before it skipping blanks and the newline:
    // "0.04 t=0.5" yields 2, while "0.04 t=0.5 x" yields 3 and is refused.
    const int got = std::sscanf(line.c_str(), "%lf t=%lf %c", &r, &T, &extra);
    if (got != 2 || !std::isfinite(r) || !std::isfinite(T)) {
      status = refuse_file(path, lineno, "expected a rate then \"t=\" and its maturity");
      break;
    }
    // Tested before the append, so the 100th rate is accepted and the 101st refused.
    if (static_cast<int>(rates.size()) == kMaxLiborLines) {
      status = refuse_file(path, lineno, "more than 100 rates");
      break;
    }
    if (!dates.empty() && !(T > dates.back())) {
      status = refuse_file(path, lineno, "maturities must increase");
      break;
    }
    rates.push_back(r);
    dates.push_back(T);
  }
  std::fclose(f);
  if (status != 1) return status;
  if (rates.size() < 2) return refuse_file(path, lineno, "at least two rates are needed");
  const int n = static_cast<int>(rates.size());
  for (int i = 2; i < n; i++) {
    const double step = dates[i] - dates[i - 1], before = dates[i - 1] - dates[i - 2];
    // The tolerance is 1e-9 for steps up to 1 and relative above that, which absorbs decimal
    // rounding. Uneven dates bring one warning, and loading goes on.
    if (std::fabs(step - before) > 1e-9 * std::fmax(1.0, std::fabs(before))) {
      std::printf("WARNING, NO CONSTANT TENOR IN LIBOR LIST!");
      break;
    }
  }
  Libor *L = *out;
  // Until here the values sat in local vectors, which is what keeps *out intact on failure. It
  // must be an existing record, as its old vectors are released now.
  kova_vect_free(&L->maturity);
  kova_vect_free(&L->rate);
  L->maturity = kova_vect_create_from_ptr(n, dates.data());
  L->rate = kova_vect_create_from_ptr(n, rates.data());
  L->n = n;
  // With uneven dates the maturities keep the file's values, while discounting applies this first
  // step to each period.
  L->tenor = dates[1] - dates[0];
  return 1;
}
