// Payoffs of the regression and dual Monte Carlo framework: the undiscounted
// amount paid on exercise at simulation step k of a path (the model's path
// matrix, N+1 rows and d columns). A payoff reads rows 0..k only.
//
// Construction errors print their message and raise the store's error flag;
// instantiate_option then returns null and the caller returns P.error().
#ifndef QUORVEL_COMMON_MATH_MCAM_MCAM_OPTION_H
#define QUORVEL_COMMON_MATH_MCAM_MCAM_OPTION_H

#include "common/math/mc_framework/param.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

struct NumFunc_nd;

namespace mcam {

class Option {
 public:
  const char *name = "";  // label of the subclass
  double maturity = 0.0;
  int nb_steps = 0;  // N = dates x sub ticks
  int size = 0;      // d

  Option() = default;
  // Reads "model size", "maturity", "dates", "sub ticks".
  explicit Option(const Param &P);
  Option(const Option &) = delete;
  Option &operator=(const Option &) = delete;
  virtual ~Option() = default;
  virtual double payoff(const KovaMat *path, int k) = 0;
  // A known lower bound of the value of holding the option at step k of the
  // path (0 when none is known): the regression estimators do not exercise
  // where the payoff is below it.
  virtual double continuation_floor(const KovaMat *, int) { return 0.0; }
  virtual void print() const;
  bool ok() const { return ok_; }

 protected:
  bool ok_ = false;
  // The shared tail of the subclasses' print: title, base lines.
  void print_head(const char *title) const;
};

class BasketOption : public Option {
 public:
  double strike = 0.0;
  KovaVect *payoff_coefficients = nullptr;

  BasketOption() = default;
  explicit BasketOption(const Param &P);
  ~BasketOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class AsianOption : public Option {
 public:
  double strike = 0.0;
  KovaVect *payoff_coefficients = nullptr;
  KovaVect *ones = nullptr;  // N+1 ones

  AsianOption() = default;
  explicit AsianOption(const Param &P);
  ~AsianOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class MovingAverageOption : public Option {
 public:
  KovaVect *payoff_coefficients = nullptr;
  int window = 1;
  int delay = 0;
  KovaVect *ones = nullptr;  // window ones

  MovingAverageOption() = default;
  explicit MovingAverageOption(const Param &P);
  ~MovingAverageOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class GeometricPutOption : public Option {
 public:
  double strike = 0.0;
  KovaVect *volatility = nullptr;  // read and kept; not used by the payoff
  int model_size = 0;

  GeometricPutOption() = default;
  explicit GeometricPutOption(const Param &P);
  ~GeometricPutOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class GeometricCallOption : public Option {
 public:
  double strike = 0.0;
  KovaVect *volatility = nullptr;
  int model_size = 0;

  GeometricCallOption() = default;
  explicit GeometricCallOption(const Param &P);
  ~GeometricCallOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class BestOfOption : public Option {
 public:
  double strike = 0.0;
  KovaVect *payoff_coefficients = nullptr;

  BestOfOption() = default;
  explicit BestOfOption(const Param &P);
  ~BestOfOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class WorstOfOption : public Option {
 public:
  double strike = 0.0;
  KovaVect *payoff_coefficients = nullptr;

  WorstOfOption() = default;
  explicit WorstOfOption(const Param &P);
  ~WorstOfOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

class PerformanceOption : public Option {
 public:
  double strike = 0.0;  // not read
  KovaVect *payoff_coefficients = nullptr;

  PerformanceOption() = default;
  explicit PerformanceOption(const Param &P);
  ~PerformanceOption() override;
  double payoff(const KovaMat *path, int k) override;
  void print() const override;
};

// A lower bound of the value of holding an option at the prices x (d
// entries) with tau years left, with the context it reads.
struct ContinuationFloor {
  double (*fn)(const void *context, const double *x, int d, double tau) = nullptr;
  const void *context = nullptr;
};

// The payoff record of the pricing framework, evaluated on row k. The
// optional key "continuation floor" (a ContinuationFloor, not owned) gives
// its continuation floor.
class QuorvelOption : public Option {
 public:
  NumFunc_nd *payoff_func = nullptr;         // not owned
  const ContinuationFloor *floor = nullptr;  // not owned

  QuorvelOption() = default;
  explicit QuorvelOption(const Param &P);
  double payoff(const KovaMat *path, int k) override;
  double continuation_floor(const KovaMat *path, int k) override;
  void print() const override;
};

// "option type": "exchange", "basket", "geometric_put", "geometric_call",
// "bestof", "worstof", "asian", "moving_average", "performance",
// "QuorvelOption". Null after "Option type not found." or a construction
// error.
Option *instantiate_option(const Param &P);

}  // namespace mcam

#endif
