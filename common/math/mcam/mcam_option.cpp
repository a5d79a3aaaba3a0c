// Payoffs of the regression and dual Monte Carlo framework and the option
// factory.
#include "common/math/mcam/mcam_option.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_matrix_ops.h"
#include "kova/kova_text_io.h"
#include "kova/kova_vector_ops.h"

namespace mcam {

namespace {

const char *const RULE = "***************************************";

// B_k = c . S_k
double basket(const KovaMat *path, int k, const KovaVect *c) {
  const double *row = path->array + static_cast<long>(k) * path->n;
  double s = 0.0;
  for (int i = 0; i < c->size; ++i) s += c->array[i] * row[i];
  return s;
}

void print_vect(const char *label, const KovaVect *v) {
  // The label goes through std::cout and the vector is followed by a flush of C's stdout; flushing
  // on both sides keeps the text in order if the two are buffered apart.
  std::cout << label << std::flush;
  kova_vect_print_asrow(v);
  std::fflush(stdout);
}

void print_tail() { std::cout << RULE << std::endl << std::endl; }

// The coefficient vector and the strike that most payoffs read.
bool read_coefficients(const Param &P, int d, KovaVect *&c) {
  // This reads the vector alone. The constructors read a strike in a second extract, which their
  // && skips once this one has failed.
  return P.extract("payoff coefficients", c, d);
}

// The product runs over d columns and the root is of order model_size, so the result is the
// geometric mean when the two agree. Prices 4 and 9 with both equal to 2 give the square root of
// 36, which is 6.
double geometric_mean(const KovaMat *path, int k, int d, int model_size) {
  const double *row = path->array + static_cast<long>(k) * path->n;
  double prod = 1.0;
  for (int i = 0; i < d; ++i) prod *= row[i];
  return std::pow(prod, 1.0 / model_size);
}

}  // namespace

// ---- Option ------------------------------------------------------------------------

Option::Option(const Param &P) {
  // ok_ stays false until the last line, so each early return leaves an object that the subclass
  // constructors and instantiate_option recognise as failed.
  int dates = 0, sub_ticks = 0;
  if (!P.extract("model size", size)) return;
  if (!P.extract("maturity", maturity)) return;
  if (!P.extract("dates", dates)) return;
  if (!P.extract("sub ticks", sub_ticks)) return;
  // The product is formed in long long so that the test itself cannot overflow. The limit leaves
  // room for nb_steps + 1 and similar int sums further on. 10 dates with 5 sub ticks pass and give
  // 50 steps.
  if (size < 1 || dates < 1 || sub_ticks < 1 ||
      static_cast<long long>(dates) * sub_ticks > std::numeric_limits<int>::max() / 4) {
    std::cout << "option grid out of range: model size " << size << ", dates " << dates
              << ", sub ticks " << sub_ticks << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  nb_steps = dates * sub_ticks;
  ok_ = true;
}

void Option::print() const {
  std::cout << " option size : " << size << std::endl;
  std::cout << " maturity time : " << maturity << std::endl;
}

void Option::print_head(const char *title) const {
  std::cout << std::endl << RULE << std::endl << title << std::endl;
  // The qualified call prints the base lines without virtual dispatch. A plain print() would reach
  // the subclass's print, which calls print_head again, and recurse without end.
  Option::print();
}

// ---- Basket ------------------------------------------------------------------------

BasketOption::BasketOption(const Param &P) : Option(P) {
  name = "basket";
  // The base constructor has already reported its error; reading on would use a size that was not
  // validated.
  if (!ok_) return;
  ok_ = read_coefficients(P, size, payoff_coefficients) && P.extract("strike", strike);
}

BasketOption::~BasketOption() { kova_vect_free(&payoff_coefficients); }

// Coefficients may be negative, which makes a spread: c = (1, -1), prices 110 and 100 and a strike
// of 5 pay 5.
double BasketOption::payoff(const KovaMat *path, int k) {
  return std::max(basket(path, k, payoff_coefficients) - strike, 0.0);
}

void BasketOption::print() const {
  print_head("**** Basket Option Characteristics ****");
  print_vect(" payoff coefficients : ", payoff_coefficients);
  std::cout << " strike : " << strike << std::endl;
  print_tail();
}

// ---- Asian ----------------------------------------------------------------------------

AsianOption::AsianOption(const Param &P) : Option(P) {
  name = "asian";
  if (!ok_) return;
  ok_ = read_coefficients(P, size, payoff_coefficients) && P.extract("strike", strike);
  // Exercise at the last step averages rows 0..N, so one weight more than the number of steps is
  // needed.
  if (ok_) ones = kova_vect_create_from_scalar(nb_steps + 1, 1.0);
}

AsianOption::~AsianOption() {
  kova_vect_free(&payoff_coefficients);
  kova_vect_free(&ones);
}

double AsianOption::payoff(const KovaMat *path, int k) {
  // At step 0 there is no time interval to average over and the division by k is impossible, so
  // the average is the initial basket.
  const double b0 = basket(path, 0, payoff_coefficients);
  double average = b0;
  if (k >= 1) {
    // Trapezoidal time average of the basket over steps 0..k.
    double sum = 0.0;
    for (int j = 0; j <= k; ++j) sum += ones->array[j] * basket(path, j, payoff_coefficients);
    // Taking off half of both end values leaves the trapezoidal sum over k intervals. Baskets 100,
    // 110 and 120 at k = 2 sum to 330; less 110 this is 220, and over 2 the average is 110. A
    // strike of 105 then pays 5.
    average = (sum - (b0 + basket(path, k, payoff_coefficients)) / 2.0) / k;
  }
  return std::max(average - strike, 0.0);
}

void AsianOption::print() const {
  print_head("**** Asian Option Characteristics ****");
  print_vect(" payoff coefficients : ", payoff_coefficients);
  std::cout << " strike : " << strike << std::endl;
  print_tail();
}

// ---- Moving average --------------------------------------------------------------------

MovingAverageOption::MovingAverageOption(const Param &P) : Option(P) {
  name = "moving average";
  if (!ok_) return;
  // The base constructor left ok_ true. Clearing it here makes the early returns below count as
  // failures.
  ok_ = false;
  if (!read_coefficients(P, size, payoff_coefficients)) return;
  if (!P.extract("window", window)) return;
  // The delay is optional, so the result of extract is ignored and the store's error flag is
  // tested instead to catch a real failure.
  P.extract("delay", delay, true);
  if (P.error() != 0) return;
  // payoff divides by window, and a negative delay would move the averaging window past step k,
  // against the rule that a payoff reads rows 0..k only.
  if (window < 1 || delay < 0) {
    std::cout << "moving average window out of range: window " << window << ", delay " << delay
              << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  ones = kova_vect_create_from_scalar(window, 1.0);
  ok_ = true;
}

MovingAverageOption::~MovingAverageOption() {
  kova_vect_free(&payoff_coefficients);
  kova_vect_free(&ones);
}

double MovingAverageOption::payoff(const KovaMat *path, int k) {
  // This bound keeps first at 1 or above, so the window never starts before the path does. With
  // window 3 and delay 2 the first step that can pay is 5.
  if (k < window + delay) return 0.0;
  // Mean basket over the window of steps that ends delay steps before k.
  const int last = k - delay, first = last - window + 1;
  // For window 3, delay 2 and k = 5 the mean covers steps 1, 2 and 3. It takes the place of a
  // fixed strike, and the basket at step 5 is compared with it.
  double sum = 0.0;
  for (int j = first; j <= last; ++j)
    sum += ones->array[j - first] * basket(path, j, payoff_coefficients);
  return std::max(basket(path, k, payoff_coefficients) - sum / window, 0.0);
}

void MovingAverageOption::print() const {
  print_head("**** MovingAverage Option Characteristics ****");
  print_vect(" payoff coefficients : ", payoff_coefficients);
  std::cout << " window : " << window << std::endl;
  std::cout << " delay : " << delay << std::endl;
  print_tail();
}

// ---- Geometric ---------------------------------------------------------------------------

namespace {
// Shared by the put and the call. The strike and the model size come before the volatility because
// the model size is passed along when the vector is read.
bool read_geometric(const Param &P, double &strike, int &model_size, KovaVect *&volatility) {
  if (!P.extract("strike", strike)) return false;
  if (!P.extract("model size", model_size)) return false;
  // geometric_mean divides by model_size in its exponent, so zero must not get through.
  if (model_size < 1) {
    std::cout << "model size out of range: " << model_size << std::endl;
    P.fail(COMPUTATION_FAILED);
    return false;
  }
  return P.extract("volatility", volatility, model_size);
}
}  // namespace

GeometricPutOption::GeometricPutOption(const Param &P) : Option(P) {
  name = "geometric";
  if (!ok_) return;
  ok_ = read_geometric(P, strike, model_size, volatility);
}

GeometricPutOption::~GeometricPutOption() { kova_vect_free(&volatility); }

// size and model_size are both read from the key "model size", so the number of factors and the
// order of the root match.
double GeometricPutOption::payoff(const KovaMat *path, int k) {
  return std::max(strike - geometric_mean(path, k, size, model_size), 0.0);
}

void GeometricPutOption::print() const {
  print_head("**** GeometricPut Option Characteristics ****");
  std::cout << " strike : " << strike << std::endl;
  print_tail();
}

GeometricCallOption::GeometricCallOption(const Param &P) : Option(P) {
  // The put carries the same label, so name does not tell the two apart; the printed titles do.
  name = "geometric";
  if (!ok_) return;
  ok_ = read_geometric(P, strike, model_size, volatility);
}

GeometricCallOption::~GeometricCallOption() { kova_vect_free(&volatility); }

double GeometricCallOption::payoff(const KovaMat *path, int k) {
  return std::max(geometric_mean(path, k, size, model_size) - strike, 0.0);
}

void GeometricCallOption::print() const {
  print_head("**** GeometricCall Option Characteristics ****");
  std::cout << " strike : " << strike << std::endl;
  print_tail();
}

// ---- Best of, worst of -------------------------------------------------------------------

BestOfOption::BestOfOption(const Param &P) : Option(P) {
  name = "bestof";
  if (!ok_) return;
  ok_ = read_coefficients(P, size, payoff_coefficients) && P.extract("strike", strike);
}

BestOfOption::~BestOfOption() { kova_vect_free(&payoff_coefficients); }

double BestOfOption::payoff(const KovaMat *path, int k) {
  const double *row = path->array + static_cast<long>(k) * path->n;
  // Starting from 0 means that negative weighted prices never count. With unit coefficients,
  // prices 90 and 120 and a strike of 100, the best is 120 and the payoff 20.
  double x = 0.0;
  for (int i = 0; i < size; ++i) x = std::max(x, payoff_coefficients->array[i] * row[i]);
  return std::max(x - strike, 0.0);
}

void BestOfOption::print() const {
  print_head("**** Best Of Option Characteristics ****");
  print_vect(" payoff coefficients : ", payoff_coefficients);
  std::cout << " strike : " << strike << std::endl;
  print_tail();
}

WorstOfOption::WorstOfOption(const Param &P) : Option(P) {
  name = "worstof";
  if (!ok_) return;
  ok_ = read_coefficients(P, size, payoff_coefficients) && P.extract("strike", strike);
}

WorstOfOption::~WorstOfOption() { kova_vect_free(&payoff_coefficients); }

double WorstOfOption::payoff(const KovaMat *path, int k) {
  const double *row = path->array + static_cast<long>(k) * path->n;
  // The base constructor guarantees size >= 1, so the loop compares at least one asset with this
  // starting value. The payoff is a put on the minimum: prices 90 and 120 with strike 100 pay 10.
  double y = std::numeric_limits<double>::max();
  for (int i = 0; i < size; ++i) y = std::min(y, payoff_coefficients->array[i] * row[i]);
  return std::max(strike - y, 0.0);
}

void WorstOfOption::print() const {
  print_head("**** worst Of Option Characteristics ****");
  print_vect(" payoff coefficients : ", payoff_coefficients);
  std::cout << " strike : " << strike << std::endl;
  print_tail();
}

// ---- Performance -----------------------------------------------------------------------------

PerformanceOption::PerformanceOption(const Param &P) : Option(P) {
  name = "performance";
  if (!ok_) return;
  ok_ = read_coefficients(P, size, payoff_coefficients);
}

PerformanceOption::~PerformanceOption() { kova_vect_free(&payoff_coefficients); }

double PerformanceOption::payoff(const KovaMat *path, int k) {
  // The sum starts at 1, so exercise pays something even at step 0, where the loop does not run.
  double sum = 1.0;
  double previous = basket(path, 0, payoff_coefficients);
  for (int s = 1; s <= k; ++s) {
    const double current = basket(path, s, payoff_coefficients);
    // Gains are added per simulation step, not per exercise date, and losses count as zero.
    // Baskets 100, 110, 99 and 108.9 give 1 + 0.1 + 0 + 0.1 = 1.2. The previous basket must not be
    // zero.
    sum += std::max(current / previous - 1.0, 0.0);
    previous = current;
  }
  return sum;
}

// The strike is not part of this payoff, so its print has no strike line.
void PerformanceOption::print() const {
  print_head("**** Performance Option Characteristics ****");
  print_vect(" payoff coefficients : ", payoff_coefficients);
  print_tail();
}

// ---- Payoff record --------------------------------------------------------------------------

QuorvelOption::QuorvelOption(const Param &P) : Option(P) {
  name = "QuorvelOption";
  if (!ok_) return;
  ok_ = false;
  void *p = nullptr;
  if (!P.extract("payoff numfunc", p)) return;
  // The store hands back an untyped pointer, so whoever fills this key must have put a NumFunc_nd
  // there; the cast cannot check it. The record stays with its owner and must outlive the option.
  payoff_func = static_cast<NumFunc_nd *>(p);
  if (payoff_func == nullptr || payoff_func->Compute == nullptr) {
    std::cout << "payoff numfunc is null" << std::endl;
    P.fail(COMPUTATION_FAILED);
    return;
  }
  void *f = nullptr;
  // A store without a floor is valid: the member then stays null and continuation_floor returns 0.
  if (P.extract("continuation floor", f, true)) floor = static_cast<const ContinuationFloor *>(f);
  ok_ = true;
}

double QuorvelOption::payoff(const KovaMat *path, int k) {
  // Compute receives a vector over row k alone, so this payoff cannot depend on earlier steps.
  KovaVect row = kova_vect_wrap_mat_row(path, k);
  return payoff_func->Compute(payoff_func->Par, &row);
}

double QuorvelOption::continuation_floor(const KovaMat *path, int k) {
  if (floor == nullptr || floor->fn == nullptr || nb_steps < 1) return 0.0;
  // The product is a double before the division, so no integer truncation occurs. Maturity 2 with
  // 50 steps at k = 25 leaves 1 year. The floor returned is undiscounted, like the payoff;
  // backward_price_dpp discounts both.
  const double tau = maturity * (nb_steps - k) / nb_steps;
  const KovaVect row = kova_vect_wrap_mat_row(path, k);
  return floor->fn(floor->context, row.array, row.size, tau);
}

void QuorvelOption::print() const {
  std::cout << "**** QuorvelOption Characteristics ****" << std::endl;
  Option::print();
}

// ---- Factory -----------------------------------------------------------------------------------

Option *instantiate_option(const Param &P) {
  std::string type;
  if (!P.extract("option type", type)) return nullptr;
  Option *option = nullptr;
  // An exchange option is a basket whose coefficients have opposite signs, so both names share one
  // class.
  if (type == "exchange" || type == "basket")
    option = new BasketOption(P);
  else if (type == "geometric_put")
    option = new GeometricPutOption(P);
  else if (type == "geometric_call")
    option = new GeometricCallOption(P);
  else if (type == "bestof")
    option = new BestOfOption(P);
  else if (type == "worstof")
    option = new WorstOfOption(P);
  else if (type == "asian")
    option = new AsianOption(P);
  else if (type == "moving_average")
    option = new MovingAverageOption(P);
  else if (type == "performance")
    option = new PerformanceOption(P);
  else if (type == "QuorvelOption")
    option = new QuorvelOption(P);
  else {
    std::cout << "Option type not found." << std::endl;
    P.fail(COMPUTATION_FAILED);
    return nullptr;
  }
  // The error flag is tested as well as ok(), so an error already in the store also prevents an
  // option from being returned.
  if (!option->ok() || P.error() != 0) {
    // Callers return P.error() after a null result, so the flag must be nonzero here or the
    // failure would read as success.
    if (P.error() == 0) P.fail(COMPUTATION_FAILED);
    delete option;
    return nullptr;
  }
  // The caller owns the new object.
  return option;
}

}  // namespace mcam
