// Monte Carlo of lookback and Asian options under the Variance Gamma model
// by exact simulation of the log-price as a difference of gamma processes:
// jumps larger than a truncation level eps arrive as two compound Poisson
// processes (one per sign) whose sizes are drawn from tabulated tail
// integrals of e^(-lambda x)/x, jumps below eps are replaced by their mean
// drift, and the path runs on a straight line between events.
#ifndef QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_PAD_VG_EVENT_MC_H
#define QUORVEL_MOD_VARIANCEGAMMA1D_VARIANCEGAMMA1D_PAD_VG_EVENT_MC_H

#include <vector>

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"

// Parameters of the four methods, in this order; each method chooses its
// default number of paths.
enum VgEventMcParam { VG_MC_GENERATOR = 0, VG_MC_ITERATIONS = 1, VG_MC_NPAR = 2 };
constexpr QuorvelVarList vg_event_mc_params(long paths) {
  return quorvel_list({quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                       quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, paths)});
}
inline constexpr QuorvelVarList kVgEventMcParams = vg_event_mc_params(10000);
static_assert(kVgEventMcParams.n == VG_MC_NPAR);
inline constexpr auto kVgMcGenerator =
    quorvel_param<int>(kVgEventMcParams, VG_MC_GENERATOR, "RandomGenerator");
inline constexpr auto kVgMcIterations =
    quorvel_param<long>(kVgEventMcParams, VG_MC_ITERATIONS, "N iterations");

// Results of the four methods.
enum VgEventMcResult {
  VG_MC_PRICE = 0,
  VG_MC_DELTA = 1,
  VG_MC_PRICE_ERROR = 2,
  VG_MC_DELTA_ERROR = 3,
  VG_MC_NRES = 4
};
inline constexpr QuorvelVarList kVgEventMcResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Price Error"),
                  quorvel_result("Delta Error")});
static_assert(kVgEventMcResults.n == VG_MC_NRES);
inline constexpr auto kVgMcPrice = quorvel_param<double>(kVgEventMcResults, VG_MC_PRICE, "Price");
inline constexpr auto kVgMcDelta = quorvel_param<double>(kVgEventMcResults, VG_MC_DELTA, "Delta");
inline constexpr auto kVgMcPriceError =
    quorvel_param<double>(kVgEventMcResults, VG_MC_PRICE_ERROR, "Price Error");
inline constexpr auto kVgMcDeltaError =
    quorvel_param<double>(kVgEventMcResults, VG_MC_DELTA_ERROR, "Delta Error");

// The truncation constants of a method: the first eps tried, the expected
// number of large jumps per side over [0, T] that eps must give, and the
// integer at which the search of the upper cut starts.
struct VgTruncation {
  double eps_start;
  double required_jumps;
  int xmax_start;
};

// One simulated path: the values just before and just after each event,
// in time order, and the event times; X_T the final value.
struct VgEventPath {
  std::vector<double> times, pre, post;
  double X_T;
};

// The simulator of one model over [0, T].
class VgEventSimulator {
 public:
  // 0, or UNTREATED_CASE after a message when no eps above the smallest
  // double gives the required jumps or the upper cut is not found.
  int setup(const Vg1dModelInputs &m, double T, const VgTruncation &trunc);
  // Draws one path with the generator gen.
  void path(int gen, VgEventPath *out);
  double drift() const { return b_; }
  double eps() const { return eps_; }
  double xmax() const { return xmax_; }
  double intensity(bool positive) const { return positive ? Lp_ : Lm_; }
  // The size of a jump of the side for a uniform U of [0, 1].
  double size(bool positive, double U) const;

 private:
  static constexpr int kCells = 100000;
  double T_ = 0, b_ = 0, eps_ = 0, xmax_ = 0, lp_ = 0, lm_ = 0, Lp_ = 0, Lm_ = 0;
  std::vector<double> x_, Fp_, Fm_;
  std::vector<double> tp_, tm_;
};

// Sample statistics of a sample Y with a control Z of known mean.
struct VgControlled {
  double sy = 0, sz = 0, syy = 0, szz = 0, syz = 0;
  long n = 0;
  void add(double y, double z) {
    sy += y;
    sz += z;
    syy += y * y;
    szz += z * z;
    syz += y * z;
    n++;
  }
  // Y's mean corrected by the control: mean(Y) - beta (mean(Z) - EZ).
  double corrected(double EZ) const;
  // 1.96 sqrt((1 - rho^2) V_Y)/sqrt(n).
  double half_width() const;
};

// Mean and 95 % half-width 1.96 sqrt(V)/sqrt(n) of a plain sample.
struct VgPlain {
  double s = 0, ss = 0;
  long n = 0;
  void add(double v) {
    s += v;
    ss += v * v;
    n++;
  }
  double mean() const { return s / n; }
  double half_width() const;
};

// The checks every method makes before simulating: n >= 2, a positive spot
// and time to maturity, and a model with a finite mean price. 0 or the
// error index after a message naming method.
int vg_event_mc_check(const char *method, const Vg1dModelInputs &m, double T, long n);

// The extremes of a path (0 and X_T included). The drift b is not needed:
// every segment's ends are looked at.
void vg_path_extremes(const VgEventPath &p, double b, double *max, double *min);

// The average of e^(X) over [0, T] of a path, the path running with slope b
// between events.
double vg_path_average(const VgEventPath &p, double b, double T);

// The simulator set up for a method, or the error index: the model's
// checks, the truncation and the generator reset for n paths.
int vg_event_mc_start(const char *method, const Vg1dModelInputs &m, double T, long n, int gen,
                      const VgTruncation &trunc, VgEventSimulator *sim);

// The lookback samples of n paths, each averaged with its time reversal:
// with high (the maximum matters: fixed call, floating put)
// Y = (max(c, S e^M) + max(c, S e^(X_T - m)))/2 and I the mean of the
// indicators that c stays above those; otherwise
// Y = (min(c, S e^m) + min(c, S e^(X_T - M)))/2 and I the mean of the
// indicators that c stays below them. The control is S e^(X_T).
int vg_lookback_samples(const char *method, const Vg1dModelInputs &m, double T, long n, int gen,
                        const VgTruncation &trunc, bool high, double c, VgControlled *Y,
                        VgPlain *I);

// Writes the lookback results: the price and delta given, the price's
// half-width discounted and the delta's from those of I and the price.
void vg_lookback_write(PricingMethod *met, double price, double delta, double disc, double c,
                       double S, const VgControlled &Y, const VgPlain &I);

// Integral over one segment of length dt of e^(x + b s), divided by e^x:
// dt (e^(b dt) - 1)/(b dt), dt when b dt is 0.
double vg_segment_integral(double b, double dt);

#endif
