// Options of the importance-sampling Monte Carlo framework: payoffs of a
// simulated path.
//
// A path is a KovaMat of m rows and n columns: row k holds the asset values
// at time k·T/N (row 0 the initial values, row m - 1 = N the values at
// maturity), column j asset j. instantiate_option builds the option named by
// "option type" from a parameter store.
//
// Construction errors (missing or mistyped keys, wrong vector lengths, an
// unknown option word, inconsistent settings) print their message and raise
// the store's error flag (Param::fail); instantiate_option then deletes the
// half-built option and returns null, and the caller returns P.error().
#ifndef QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_OPTION_H
#define QUORVEL_COMMON_MATH_MC_FRAMEWORK_MC_OPTION_H

#include <string>

#include "common/math/mc_framework/param.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct NumFunc_nd;

class BaseOption {
 public:
  std::string typeName;  // the option's type word
  double maturity = 0.0;
  int size = 0;        // d, the number of assets
  int nTimeSteps = 0;  // N

  BaseOption() = default;
  // Reads "option size", "timestep number" and "maturity", all required.
  explicit BaseOption(const Param &P);
  BaseOption(const BaseOption &) = delete;
  BaseOption &operator=(const BaseOption &) = delete;
  virtual ~BaseOption() = default;

  virtual double payoff(const KovaMat *path) = 0;
  // " option size : " d and " maturity time : " T, one a line.
  virtual void print() const;
};

// max(A - K, 0), A the average over all rows (initial row included) of the
// weighted sum of the assets, each row weighted by its time weight (all 1).
class AsianCallOption : public BaseOption {
 public:
  double strike = 0.0;
  KovaVect *payoffCoeffs = nullptr;
  KovaVect *timeWeights = nullptr;  // N + 1 ones

  AsianCallOption() = default;
  explicit AsianCallOption(const Param &P);
  ~AsianCallOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// max(sum_j c_j S_T[j] - K, 0).
class BasketOption : public BaseOption {
 public:
  double strike = 0.0;
  KovaVect *payoffCoeffs = nullptr;

  BasketOption() = default;
  explicit BasketOption(const Param &P);
  ~BasketOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// G = (product of S_T)^(1/d); call max(G - K, 0), put max(K - G, 0).
class GeometricBasketOption : public BaseOption {
 public:
  double strike = 0.0;
  bool isCall = true;

  GeometricBasketOption() = default;
  GeometricBasketOption(const Param &P, bool call);
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// max(max(0, max_j c_j S_T[j]) - K, 0).
class BestOfOption : public BaseOption {
 public:
  double strike = 0.0;
  KovaVect *payoffCoeffs = nullptr;

  BestOfOption() = default;
  explicit BestOfOption(const Param &P);
  ~BestOfOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// max(K - min_j c_j S_T[j], 0): a put on the worst weighted value.
class WorstOfOption : public BaseOption {
 public:
  double strike = 0.0;
  KovaVect *payoffCoeffs = nullptr;

  WorstOfOption() = default;
  explicit WorstOfOption(const Param &P);
  ~WorstOfOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// 1 + sum over dates of the positive returns of the weighted basket.
class PerformanceOption : public BaseOption {
 public:
  double strike = 0.1;
  KovaVect *payoffCoeffs = nullptr;

  PerformanceOption() = default;
  explicit PerformanceOption(const Param &P);
  ~PerformanceOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// max(K·M - S[m-1][n-1], 0), M the largest entry of the whole path.
class MaxOption : public BaseOption {
 public:
  double strike = 0.0;

  MaxOption() = default;
  explicit MaxOption(const Param &P);
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// Barrier vectors: entry j the barrier of asset j, 0 for no barrier on that
// side; touching a barrier knocks out.

// 1 unless some asset is knocked out on some row (row 0 included).
class DigitalOption : public BaseOption {
 public:
  KovaVect *lowerBarrier = nullptr;
  KovaVect *upperBarrier = nullptr;

  DigitalOption() = default;
  explicit DigitalOption(const Param &P);
  ~DigitalOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// 1 unless some asset is knocked out on the last row.
class DigitalFinalOption : public BaseOption {
 public:
  KovaVect *lowerBarrier = nullptr;
  KovaVect *upperBarrier = nullptr;

  DigitalFinalOption() = default;
  explicit DigitalFinalOption(const Param &P);
  ~DigitalFinalOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// The basket payoff unless some asset is knocked out on the last row.
class DigitalBasketOption : public BaseOption {
 public:
  double strike = 0.0;
  KovaVect *payoffCoeffs = nullptr;
  KovaVect *lowerBarrier = nullptr;
  KovaVect *upperBarrier = nullptr;

  DigitalBasketOption() = default;
  explicit DigitalBasketOption(const Param &P);
  ~DigitalBasketOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// The basket payoff unless some asset is knocked out on some row.
class BarrierOption : public BaseOption {
 public:
  KovaVect *lowerBarrier = nullptr;
  KovaVect *upperBarrier = nullptr;
  double strike = 0.0;
  KovaVect *payoffCoeffs = nullptr;

  BarrierOption() = default;
  explicit BarrierOption(const Param &P);
  ~BarrierOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// A payoff record of the pricing framework evaluated on the final row.
class QuorvelOption : public BaseOption {
 public:
  NumFunc_nd *numfunc = nullptr;  // not owned

  QuorvelOption() = default;
  explicit QuorvelOption(const Param &P);
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// 1.05 × the mean of the performances S_T/S_0 without the `number worst`
// lowest and `number best` highest.
class AtlasOption : public BaseOption {
 public:
  int nbWorst = 0;
  int nbBest = 0;
  KovaVect *perf = nullptr;  // performance workspace

  AtlasOption() = default;
  explicit AtlasOption(const Param &P);
  ~AtlasOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// The nominal unless some asset falls to barrier × its initial value on a
// date of the monitoring window; then 1 + max(mean performance - 1, 0).
class AltiplanoOption : public BaseOption {
 public:
  double nominal = 0.0;
  double barrier = 0.0;
  double startWindow = 0.0;
  double endWindow = 0.0;

  AltiplanoOption() = default;
  explicit AltiplanoOption(const Param &P);
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// 1 + the worst performance S_T/S_0.
class EverestOption : public BaseOption {
 public:
  KovaVect *perf = nullptr;  // performance workspace

  EverestOption() = default;
  explicit EverestOption(const Param &P);
  ~EverestOption() override;
  double payoff(const KovaMat *path) override;
  void print() const override;
};

// The option named by "option type" (compared exactly), owned by the caller;
// null after any construction error, with the store's error flag up.
BaseOption *instantiate_option(const Param &P);

#endif
