// Records of the LIBOR market model: a tenor structure of forward rates, its
// volatility, the products priced on it (swaptions, caplets, zero-coupon
// bonds), the quantities derived from a LIBOR state (zero-coupon prices, swap
// rates, swap values, numeraires) and the one-step evolution of a state under
// the spot measure, chosen by measure name.
//
// A state of n rates with tenor delta has the reset dates T_i = i delta
// (i = 0 .. n - 1); rate L_i is the forward rate of the period from T_i to
// T_(i+1). Within a state, P(T_i, T_j) = prod_(k = i .. j - 1) 1 / (1 +
// delta L_k) for i < j and 1 for i >= j.
//
// Record operations return 1 when they have done their work (mallocLibor: 0).
// Messages are printed on the standard output without a trailing newline
// unless shown with one.
#ifndef QUORVEL_COMMON_MATH_LMM_LIBOR_H
#define QUORVEL_COMMON_MATH_LMM_LIBOR_H

#include <string>

#include "kova/kova_vector.h"

// ---- Records ---------------------------------------------------------------

struct Libor {
  int n;               // number of rates
  double tenor;        // delta, the length of every period
  KovaVect *maturity;  // T_i = i delta, i = 0 .. n - 1
  KovaVect *rate;      // L_i
};

// Factor k of a volatility maps (t, T, level) to the volatility of the rate
// resetting at T, seen at t.
typedef double (*LmmFactorFunction)(double t, double T, double level);

// Largest number of factors; the factor array always has this many slots, so
// that copyVolatility never writes past it.
constexpr int LMM_MAX_FACTORS = 2;

struct Volatility {
  int nfactors;               // 1 or 2
  double level;               // sigma
  LmmFactorFunction *factor;  // LMM_MAX_FACTORS slots, nfactors in use
};

struct Swaption {
  double T_option;  // swaption maturity
  double T_swap;    // swap maturity
  double price;
  double strike;
  double tenor;
  int nperiods;  // trunc(T_swap / tenor)
};

struct Caplet {
  double maturity;
  double price;
  double strike;
};

struct ZeroBond {
  int count;
  double tenor;
  double *value;  // element i belongs to the maturity (i + 1) tenor
};

// ---- Creation and release ----------------------------------------------------

// n rates, all L0, maturities i tenor. Returns 0; COMPUTATION_FAILED (after a
// message, *out set to null) for n < 1.
int mallocLibor(Libor **out, int n, double tenor, double L0);
// Frees both vectors and the record, and sets *L to null.
int freeLibor(Libor **L);
int initLibor(Libor *L, double L0);
// Copies n, tenor, maturities and rates into dst, resizing dst's vectors to n.
int copyLibor(const Libor *src, Libor *dst);
int putLiborToZero(Libor *L, int i);
int printLibor(const Libor *L);

// A factor count above 2 prints "only two factors allowed !!!" and gives 2; a
// count below 1 prints "at least one factor needed, one factor used" and
// gives 1. Factor 0 is f1_lmm, factor 1 f2_lmm. Returns 1.
int mallocVolatility(Volatility **out, int nfactors, double level);
// The same with fd1_lmm and fd2_lmm, storing period for fd2_lmm (one period
// for every record of the process). A period that is not positive and finite
// is refused: nothing is created, *out is left as it is and 0 is returned.
int mallocVolatilityInteger(Volatility **out, int nfactors, float period, double level);
int freeVolatility(Volatility **V);
int copyVolatility(const Volatility *src, Volatility *dst);
// Factor k (0-based) at (t, T) with V's level. A k outside 0 .. nfactors - 1
// prints "not enough factors!" and gives NaN.
double evalVolatility(const Volatility *V, int k, double t, double T);

// level when t < T, else 0.
double f1_lmm(double t, double T, double level);
// (0.01 - 0.05 exp(-0.1 (T - t))) / sqrt(0.04 + 0.00075 t) when t < T, else
// 0; the level is not used.
double f2_lmm(double t, double T, double level = 0.0);
// f1_lmm.
double fd1_lmm(double t, double T, double level);
// f2_lmm on period indices i_t = trunc(t / period), i_T = trunc(T / period):
// (0.01 - 0.05 exp(-0.1 (i_T - i_t))) / sqrt(0.04 + 0.00075 i_t) when t < T.
double fd2_lmm(double t, double T, double level = 0.0);

int mallocSwaption(Swaption **out, double T_option, double T_swap, double price, double strike,
                   double tenor);
int freeSwaption(Swaption **S);
int printSwaption(const Swaption *S);
int mallocCaplet(Caplet **out, double maturity, double price, double strike);
int freeCaplet(Caplet **C);
int printCaplet(const Caplet *C);
// count values set to 0 (a negative count is taken as 0).
int mallocZeroBond(ZeroBond **out, int count, double tenor);
// Frees the values and the record and sets *Z to null.
int freeZeroBond(ZeroBond **Z);
int printZeroBond(const ZeroBond *Z);

// ---- Quantities from a state -------------------------------------------------
// Indices are period indices. A zero-coupon price whose indices leave 0 .. n
// is NaN, and so is every quantity built on it.

double computeZeroCoupon(const Libor *L, int i, int j);
// Resizes P to n + 1 and fills P(T_0, T_k), k = 0 .. n.
void Libor_To_ZeroCoupon(const Libor *L, KovaVect *P);
// P(T_0, T_a) + ... + P(T_0, T_b) (no tenor factor).
double Sum_ZC(const Libor *L, int a, int b);
// delta (P(T_i, T_a) + ... + P(T_i, T_b)); 0 when b < a.
double computeZeroCouponSum(const Libor *L, int i, int a, int b);
// (P(T_i, T_a) - P(T_i, T_b)) / A with A = delta sum_(j = a .. b - 1)
// P(T_i, T_(j+1)): the forward swap rate of the periods a to b - 1 seen at T_i.
double computeSwapRate(const Libor *L, int i, int a, int b);
// P(T_i, T_a) - P(T_i, T_b) - A strike: the payer swap at the swaption's strike.
double computeSwapPrice(const Libor *L, const Swaption *S, int i, int a, int b);
// Black's price of the payer swaption S from the state at time t with
// volatility sigma: H (R N(d1) - K N(d1 - v)), v = sigma sqrt(T_option), with
// i = trunc(t / delta), a = trunc(T_option / delta), b = trunc(T_swap /
// delta), H = computeZeroCouponSum(L, i, a + 1, b), R = computeSwapRate(L, i,
// a, b), d1 = (log(R / K) + v^2 / 2) / v. With v = 0 the intrinsic value
// H max(R - K, 0).
double BSFormula(const Swaption *S, const Libor *L, double t, double sigma);
// Stores one numeraire value of path p and index i in values, with m =
// trunc(T_option / delta): under "Spot", when m - 2 <= i <= n - 3, x at
// (i - m + 2) + (n - m) p; under any other name, when i >= m - 1, P(T_(i+1),
// T_n) at (i + 1 - m) + (n - m) p; otherwise nothing.
void computeNumeraire(const char *name, const Libor *L, const Swaption *S, double *values, int i,
                      int p, double x);

double ps_lmm(int count, const double *a, const double *b);
double maxi(double a, double b);
double ppos(double x);
int Set_to_Zero(double *buf, int count);

// ---- Measures ----------------------------------------------------------------

// One step of a state: Z holds one standard normal per factor.
typedef int (*LiborEvolution)(const KovaVect *Z, const Libor *L, Libor *Lnew, const Volatility *V,
                              double dt, double t);

// "Spot" gives evolutionUnderSpotMeasure, "Fwd" evolutionUnderForwardMeasure;
// any other name appends "Measure Error:(" name ") is not good. Please, try
// with a valid Measure Name" to msg and leaves *out as it is. Returns 1 for a
// known name, 0 otherwise.
int Name_To_Measure(std::string &msg, const char *name, LiborEvolution *out);

// For i = 1 .. n - 1: Lnew_i = 0 when L_i is 0; otherwise L_i exp((mu_i -
// |s_i|^2 / 2) dt + sqrt(dt) s_i . Z), s_i the factor vector at (t, T_i) and
// mu_i = sum_(j = 1 .. i) delta L_j (s_i . s_j) / (1 + delta L_j). Lnew_0 is
// not written. L and Lnew may be the same record. Returns 1.
int evolutionUnderSpotMeasure(const KovaVect *Z, const Libor *L, Libor *Lnew, const Volatility *V,
                              double dt, double t);
// Leaves the state as it is. Returns 1.
int evolutionUnderForwardMeasure(const KovaVect *Z, const Libor *L, Libor *Lnew,
                                 const Volatility *V, double dt, double t);

// ---- Rate list file ------------------------------------------------------------

// Reads a rate list into the existing record *out: one rate per line, "%lf
// t=%lf" with the rate then its maturity; at most 100 lines, at least 2;
// blank lines are skipped. Maturities must increase; when a maturity step
// differs from the one before it "WARNING, NO CONSTANT TENOR IN LIBOR LIST!"
// is printed. n becomes the line count and tenor the first maturity step.
// Returns 1; UNABLE_TO_OPEN_FILE after "Le FICHIER N'A PU ETRE OUVERT.
// VERIFIER LE CHEMIN" when the file cannot be opened; 0 after a message naming
// the line when the content is unusable (the record is then left as it was).
int readLiborFromFile(Libor **out, const char *path);

#endif
