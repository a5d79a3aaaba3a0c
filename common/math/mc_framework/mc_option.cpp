// Options of the importance-sampling framework: base, payoffs of the basket,
// barrier, digital, Asian, performance and maximum forms, and the factory.
#include "common/math/mc_framework/mc_option.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_text_io.h"

// The label goes through std::cout and the vector through the C stream; flushing each in turn
// keeps them in order on the output.
static void print_row(const char *label, const KovaVect *v) {
  std::cout << label << std::flush;
  kova_vect_print_asrow(v);
  std::fflush(stdout);
}

// Paths are stored row by row, one row per date and one column per asset. The row number is
// widened before the product so that it is not formed in int. The path needs at least one row.
static inline double last_row_entry(const KovaMat *path, int j) {
  return path->array[static_cast<long>(path->m - 1) * path->n + j];
}

// Value at the last date of the basket with weights c. Both c and the path's rows must hold at
// least d entries; d = 0 gives 0.
static double weighted_final(const KovaMat *path, const KovaVect *c, int d) {
  double s = 0.0;
  for (int j = 0; j < d; ++j) s += c->array[j] * last_row_entry(path, j);
  return s;
}

// Knocked out when touching or crossing a non-zero barrier.
static inline bool knocked(const KovaVect *L, const KovaVect *U, int j, double s) {
  // Zero stands for no barrier on that side. With l = 80 and u = 0, a price of 80 is knocked out
  // while 500 is not.
  const double l = L->array[j], u = U->array[j];
  return (l != 0.0 && s <= l) || (u != 0.0 && s >= u);
}

// One asset at its barrier is enough to knock out the whole row. Barriers are compared with the
// raw prices, before any payoff coefficient.
static bool knocked_row(const KovaMat *path, int k, const KovaVect *L, const KovaVect *U, int d) {
  const double *row = path->array + static_cast<long>(k) * path->n;
  for (int j = 0; j < d; ++j)
    if (knocked(L, U, j, row[j])) return true;
  return false;
}

// Reads an optional barrier vector of d entries; absent gives d zeros.
static bool read_barrier(const Param &P, const char *key, KovaVect *&out, int d) {
  // A false result has two meanings: with the error flag set the read failed, without it the key
  // is absent and the zero vector below switches the barrier off. The option that receives the
  // vector frees it in its destructor.
  if (P.extract(key, out, d, true)) return true;
  if (P.error() != 0) return false;
  out = kova_vect_create_from_zero(d);
  if (out == nullptr) {
    P.fail(MEMORY_ALLOCATION_FAILURE);
    return false;
  }
  return true;
}

// ---- BaseOption ---------------------------------------------------------------

BaseOption::BaseOption(const Param &P) {
  // A constructor cannot return a failure, so it is left in P's error flag. Derived constructors
  // test that flag before reading their own keys, which keeps a refused size from being used as a
  // vector length.
  if (!P.extract("option size", size)) return;
  if (!P.extract("timestep number", nTimeSteps)) return;
  if (!P.extract("maturity", maturity)) return;
  if (size < 0) {
    std::cout << "option size out of range: " << size << std::endl;
    P.fail(COMPUTATION_FAILED);
  } else if (nTimeSteps < 1) {
    std::cout << "timestep number out of range: " << nTimeSteps << std::endl;
    P.fail(COMPUTATION_FAILED);
  }
}

void BaseOption::print() const {
  std::cout << " option size : " << size << std::endl;
  std::cout << " maturity time : " << maturity << std::endl;
}

// ---- Asian ----------------------------------------------------------------------

// "payoff coefficients" may be left out for one asset only (coefficient 1):
// with several assets there is no weighting to fall back on, so the key is
// then required.
AsianCallOption::AsianCallOption(const Param &P) : BaseOption(P) {
  typeName = "asian";
  if (P.error() != 0) return;
  if (!P.extract("strike", strike)) return;
  // The last argument makes the key optional for a single asset. False without an error therefore
  // means one asset and no key, and a vector of one entry is enough.
  if (!P.extract("payoff coefficients", payoffCoeffs, size, size == 1)) {
    if (P.error() != 0) return;
    payoffCoeffs = kova_vect_create_from_scalar(1, 1.0);
  }
  // One weight per date, counting the starting date as well as the nTimeSteps later ones.
  timeWeights = kova_vect_create_from_scalar(nTimeSteps + 1, 1.0);
  if (payoffCoeffs == nullptr || timeWeights == nullptr) P.fail(MEMORY_ALLOCATION_FAILURE);
}

AsianCallOption::~AsianCallOption() {
  kova_vect_free(&payoffCoeffs);
  kova_vect_free(&timeWeights);
}

// Call on the time average of the basket, the first row included. With one asset of coefficient 1,
// a path of 100, 110, 120 and strike 105, the sum 330 over 3 rows gives 110 and a payoff of 5.
double AsianCallOption::payoff(const KovaMat *path) {
  const int m = path->m, d = size;
  // The row count is held to the number of weights so that the loop cannot read past timeWeights.
  const int rows = std::min(m, timeWeights->size);
  double sum = 0.0;
  for (int k = 0; k < rows; ++k) {
    const double *row = path->array + static_cast<long>(k) * path->n;
    double b = 0.0;
    for (int j = 0; j < d; ++j) b += payoffCoeffs->array[j] * row[j];
    sum += timeWeights->array[k] * b;
  }
  return std::max(sum / m - strike, 0.0);
}

void AsianCallOption::print() const {
  std::cout << "**** Asian Option Characteristics ****" << std::endl;
  BaseOption::print();
  std::cout << " strike : " << strike << std::endl;
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << std::endl;
}

// ---- Basket -----------------------------------------------------------------------

BasketOption::BasketOption(const Param &P) : BaseOption(P) {
  typeName = "basket";
  if (P.error() != 0) return;
  if (!P.extract("payoff coefficients", payoffCoeffs, size)) return;
  P.extract("strike", strike);
}

BasketOption::~BasketOption() { kova_vect_free(&payoffCoeffs); }

// Looks at the last date only. Coefficients may be negative: with 1 and -1, strike 0 and final
// prices 120 and 100, the payoff is 20, the gain from exchanging one asset for the other.
double BasketOption::payoff(const KovaMat *path) {
  return std::max(weighted_final(path, payoffCoeffs, size) - strike, 0.0);
}

void BasketOption::print() const {
  std::cout << "**** Basket Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << " strike : " << strike << std::endl;
}

// ---- Geometric basket --------------------------------------------------------

GeometricBasketOption::GeometricBasketOption(const Param &P, bool call) : BaseOption(P) {
  // This name is shared with BasketOption and PerformanceOption, so typeName alone does not tell
  // the three classes apart.
  typeName = "basket";
  isCall = call;
  if (P.error() != 0) return;
  P.extract("strike", strike);
}

// Call or put on the geometric mean of the final prices. The product runs over the path's columns
// and the root is taken with size, so the two must agree. Final prices 4 and 9 give a mean of 6;
// with strike 5 the call pays 1 and the put 0.
double GeometricBasketOption::payoff(const KovaMat *path) {
  double prod = 1.0;
  for (int j = 0; j < path->n; ++j) prod *= last_row_entry(path, j);
  const double g = std::pow(prod, 1.0 / size);
  return isCall ? std::max(g - strike, 0.0) : std::max(strike - g, 0.0);
}

void GeometricBasketOption::print() const {
  std::cout << "**** GeometricBasket Option Characteristics ****" << std::endl;
  BaseOption::print();
  std::cout << " strike : " << strike << std::endl;
}

// ---- Best of, worst of --------------------------------------------------------

BestOfOption::BestOfOption(const Param &P) : BaseOption(P) {
  typeName = "bestof";
  if (P.error() != 0) return;
  if (!P.extract("payoff coefficients", payoffCoeffs, size)) return;
  P.extract("strike", strike);
}

BestOfOption::~BestOfOption() { kova_vect_free(&payoffCoeffs); }

// The maximum starts from 0, so weighted prices below zero count as 0. With unit coefficients,
// final prices 90 and 130 and strike 100 the payoff is 30.
double BestOfOption::payoff(const KovaMat *path) {
  double best = 0.0;
  for (int j = 0; j < size; ++j)
    best = std::max(best, payoffCoeffs->array[j] * last_row_entry(path, j));
  return std::max(best - strike, 0.0);
}

void BestOfOption::print() const {
  std::cout << "**** Best Of Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << " strike : " << strike << std::endl;
}

WorstOfOption::WorstOfOption(const Param &P) : BaseOption(P) {
  typeName = "worstof";
  if (P.error() != 0) return;
  if (!P.extract("payoff coefficients", payoffCoeffs, size)) return;
  P.extract("strike", strike);
}

WorstOfOption::~WorstOfOption() { kova_vect_free(&payoffCoeffs); }

// A put on the lowest weighted final price: with unit coefficients, prices 90 and 130 and strike
// 100 it pays 10. Starting from DBL_MAX lets the first asset replace the start value.
double WorstOfOption::payoff(const KovaMat *path) {
  double worst = DBL_MAX;
  for (int j = 0; j < size; ++j)
    worst = std::min(worst, payoffCoeffs->array[j] * last_row_entry(path, j));
  return std::max(strike - worst, 0.0);
}

void WorstOfOption::print() const {
  std::cout << "**** worst Of Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << " strike : " << strike << std::endl;
}

// ---- Performance --------------------------------------------------------------

PerformanceOption::PerformanceOption(const Param &P) : BaseOption(P) {
  typeName = "basket";
  // Set before the reads because the strike key is optional here; this value stands when the key
  // is left out.
  strike = 0.1;
  if (P.error() != 0) return;
  if (!P.extract("payoff coefficients", payoffCoeffs, size)) return;
  P.extract("strike", strike, true);
}

PerformanceOption::~PerformanceOption() { kova_vect_free(&payoffCoeffs); }

// Pays 1 plus the basket's positive returns from one date to the next; falls count as 0. Basket
// values 100, 110, 99, 108.9 give 1 + 0.1 + 0 + 0.1 = 1.2.
double PerformanceOption::payoff(const KovaMat *path) {
  double result = 1.0, prev = 0.0;
  for (int k = 0; k < path->m; ++k) {
    const double *row = path->array + static_cast<long>(k) * path->n;
    double b = 0.0;
    for (int j = 0; j < size; ++j) b += payoffCoeffs->array[j] * row[j];
    // The first row has no predecessor and only fills prev. The basket must be non-zero at each
    // date but the last, since it becomes the divisor of the next return.
    if (k > 0) result += std::max(b / prev - 1.0, 0.0);
    prev = b;
  }
  return result;
}

void PerformanceOption::print() const {
  std::cout << "**** Performance Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << " strike : " << strike << std::endl;
}

// ---- Maximum ----------------------------------------------------------------------

MaxOption::MaxOption(const Param &P) : BaseOption(P) {
  typeName = "maximum";
  if (P.error() != 0) return;
  P.extract("strike", strike);
}

// The strike is a factor on the running maximum, not a price level. A one-asset path of 100, 130,
// 110 pays 20 with strike 1 and 117 - 110 = 7 with strike 0.9. With several assets the maximum
// spans all of them, while the final value is that of the last column.
double MaxOption::payoff(const KovaMat *path) {
  // An empty path has no last entry, and the final line would index before the array.
  if (path->mn == 0) return 0.0;
  double M = -std::numeric_limits<double>::infinity();
  for (int e = 0; e < path->mn; ++e) {
    const double x = path->array[e];
    // A NaN compares false with M and would drop out of the maximum unnoticed; returning it lets
    // the caller see it.
    if (std::isnan(x)) return x;
    if (x > M) M = x;
  }
  return std::max(strike * M - path->array[path->mn - 1], 0.0);
}

void MaxOption::print() const {
  std::cout << "**** Maximum Option Characteristics ****" << std::endl;
  BaseOption::print();
  std::cout << " strike : " << strike << std::endl;
}

// ---- Digital forms ------------------------------------------------------------------

DigitalOption::DigitalOption(const Param &P) : BaseOption(P) {
  typeName = "digital";
  if (P.error() != 0) return;
  // On failure the constructor stops with the error in P, and instantiate_option then deletes the
  // half-built object.
  if (!read_barrier(P, "upper barrier", upperBarrier, size)) return;
  read_barrier(P, "lower barrier", lowerBarrier, size);
}

DigitalOption::~DigitalOption() {
  kova_vect_free(&lowerBarrier);
  kova_vect_free(&upperBarrier);
}

// Pays 1 unless some asset touches a barrier at a stored date, the first row included. A crossing
// between two dates goes unseen. With both barriers absent the payoff is 1.
double DigitalOption::payoff(const KovaMat *path) {
  for (int k = 0; k < path->m; ++k)
    if (knocked_row(path, k, lowerBarrier, upperBarrier, size)) return 0.0;
  return 1.0;
}

void DigitalOption::print() const {
  std::cout << "**** Digital Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" lower barrier : ", lowerBarrier);
  print_row(" upper barrier : ", upperBarrier);
}

DigitalFinalOption::DigitalFinalOption(const Param &P) : BaseOption(P) {
  typeName = "digitalfinal";
  if (P.error() != 0) return;
  if (!read_barrier(P, "upper barrier", upperBarrier, size)) return;
  read_barrier(P, "lower barrier", lowerBarrier, size);
}

DigitalFinalOption::~DigitalFinalOption() {
  kova_vect_free(&lowerBarrier);
  kova_vect_free(&upperBarrier);
}

// Tests the last date only. With a lower barrier of 80, the path 100, 75, 90 pays 1 here and 0 in
// DigitalOption.
double DigitalFinalOption::payoff(const KovaMat *path) {
  return knocked_row(path, path->m - 1, lowerBarrier, upperBarrier, size) ? 0.0 : 1.0;
}

void DigitalFinalOption::print() const {
  std::cout << "**** Digitalfinal Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" lower barrier : ", lowerBarrier);
  print_row(" upper barrier : ", upperBarrier);
}

DigitalBasketOption::DigitalBasketOption(const Param &P) : BaseOption(P) {
  typeName = "digitalbasket";
  if (P.error() != 0) return;
  if (!P.extract("payoff coefficients", payoffCoeffs, size)) return;
  if (!read_barrier(P, "upper barrier", upperBarrier, size)) return;
  if (!read_barrier(P, "lower barrier", lowerBarrier, size)) return;
  P.extract("strike", strike);
}

DigitalBasketOption::~DigitalBasketOption() {
  kova_vect_free(&payoffCoeffs);
  kova_vect_free(&lowerBarrier);
  kova_vect_free(&upperBarrier);
}

// Each asset must end inside its own barriers before the basket call is paid; excursions at
// earlier dates do not matter, unlike in BarrierOption.
double DigitalBasketOption::payoff(const KovaMat *path) {
  if (knocked_row(path, path->m - 1, lowerBarrier, upperBarrier, size)) return 0.0;
  return std::max(weighted_final(path, payoffCoeffs, size) - strike, 0.0);
}

void DigitalBasketOption::print() const {
  std::cout << "**** Digitalbasket Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" lower barrier : ", lowerBarrier);
  print_row(" upper barrier : ", upperBarrier);
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << " strike : " << strike << std::endl;
}

BarrierOption::BarrierOption(const Param &P) : BaseOption(P) {
  typeName = "barrier";
  if (P.error() != 0) return;
  if (!P.extract("payoff coefficients", payoffCoeffs, size)) return;
  if (!P.extract("strike", strike)) return;
  if (!read_barrier(P, "upper barrier", upperBarrier, size)) return;
  read_barrier(P, "lower barrier", lowerBarrier, size);
}

BarrierOption::~BarrierOption() {
  kova_vect_free(&payoffCoeffs);
  kova_vect_free(&lowerBarrier);
  kova_vect_free(&upperBarrier);
}

// Barriers are watched at every stored date, but the call itself depends on the last row alone.
// One asset knocked out cancels the payoff of the whole basket.
double BarrierOption::payoff(const KovaMat *path) {
  for (int k = 0; k < path->m; ++k)
    if (knocked_row(path, k, lowerBarrier, upperBarrier, size)) return 0.0;
  return std::max(weighted_final(path, payoffCoeffs, size) - strike, 0.0);
}

void BarrierOption::print() const {
  std::cout << "**** Barrier Option Characteristics ****" << std::endl;
  BaseOption::print();
  print_row(" lower barrier : ", lowerBarrier);
  print_row(" upper barrier : ", upperBarrier);
  print_row(" payoff coefficients : ", payoffCoeffs);
  std::cout << " strike : " << strike << std::endl;
}

// ---- Payoff record of the pricing framework ------------------------------------

QuorvelOption::QuorvelOption(const Param &P) : BaseOption(P) {
  typeName = "QuorvelOption";
  if (P.error() != 0) return;
  void *p = nullptr;
  if (!P.extract("payoff numfunc", p)) return;
  // The store hands back an untyped pointer and the cast cannot check it, so the key must have
  // been filled with a NumFunc_nd. The pointer is kept for payoff, so the record has to outlive
  // the option.
  numfunc = static_cast<NumFunc_nd *>(p);
  // Checked once here so that payoff can call Compute for each path without testing it again.
  if (numfunc == nullptr || numfunc->Compute == nullptr) {
    std::cout << "payoff numfunc is null" << std::endl;
    P.fail(COMPUTATION_FAILED);
  }
}

// Compute receives the last row only, so a payoff that depends on earlier dates cannot be
// expressed through this class.
double QuorvelOption::payoff(const KovaMat *path) {
  KovaVect last = kova_vect_wrap_mat_row(path, path->m - 1);
  return numfunc->Compute(numfunc->Par, &last);
}

void QuorvelOption::print() const {
  std::cout << "**** QuorvelOption Characteristics ****" << std::endl;
  BaseOption::print();
}

// ---- Factory ---------------------------------------------------------------------

BaseOption *instantiate_option(const Param &P) {
  // Builds the option named by the exact, case-sensitive "option type" string. The caller owns the
  // result; null means failure.
  std::string type;
  if (!P.extract("option type", type)) return nullptr;
  BaseOption *option = nullptr;
  if (type == "exchange" || type == "basket")
    option = new BasketOption(P);
  else if (type == "geometriccall")
    option = new GeometricBasketOption(P, true);
  else if (type == "geometricput")
    option = new GeometricBasketOption(P, false);
  else if (type == "atlas")
    option = new AtlasOption(P);
  else if (type == "altiplano")
    option = new AltiplanoOption(P);
  else if (type == "everest")
    option = new EverestOption(P);
  else if (type == "digital")
    option = new DigitalOption(P);
  else if (type == "digitalfinal")
    option = new DigitalFinalOption(P);
  else if (type == "digitalbasket")
    option = new DigitalBasketOption(P);
  else if (type == "barrier")
    option = new BarrierOption(P);
  else if (type == "asian")
    option = new AsianCallOption(P);
  else if (type == "maximum")
    option = new MaxOption(P);
  else if (type == "bestof")
    option = new BestOfOption(P);
  else if (type == "worstof")
    option = new WorstOfOption(P);
  else if (type == "performance")
    option = new PerformanceOption(P);
  else if (type == "QuorvelOption")
    option = new QuorvelOption(P);
  else {
    std::cout << "BaseOption " << type << " unknow. Abort." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return nullptr;
  }
  // Constructors report failure only through P, so the flag is read after construction. An error
  // already present in P also ends here, and the object is deleted so the caller never receives
  // one that is partly set up.
  if (P.error() != 0) {
    delete option;
    return nullptr;
  }
  return option;
}
