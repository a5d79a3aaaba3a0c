/*
 * Simulates the CIR++ short rate and default intensity path by path, and draws default times from
 * the intensity. Both processes run through one shared step, which reads and updates the factor
 * _xt and the counter _step, then adds the shift table entry for that step. The Monte Carlo loops
 * reset both fields before each path; callers that step a process themselves must do the same.
 * Setting a horizon fixes the step count _N, and the scheme terms must match the step length
 * before any path starts. A default occurs when the summed intensity passes a random threshold.
 */
#include "common/math/credit/cirpp_simulation.h"

#include <cmath>
#include <stdexcept>

#include "kova/kova_rand.h"

// A real fraction still rounds up: 2.5 gives 3. A zero horizon gives a negative zero, which the
// callers' cast to int turns into 0 steps.
double cirpp_step_count(double x) { return std::ceil(x - 1e-9); }

namespace {

const char kCorrelationRange[] = "Correlation must be in [-1, 1].\n";

// Shared step of both schemes: y = sigma w / (2 alpha) + alpha sqrt(x),
// x = y^2 + beta, then the shift of the step.
inline double scheme_step(CIRppBase &p, const std::vector<double> &phi, double alpha, double beta,
                          double w) {
  // With _step at -1 the first step reads entry 0. The bound is the table size, not _N, and the
  // check precedes every update, so a refused step leaves the factor and counter as they were.
  const std::size_t next = static_cast<std::size_t>(p._step + 1);
  if (next >= phi.size())
    throw std::logic_error("CIR++ scheme: a path has at most N steps (the shift table).");
  const double y = p._sigma * w / (2.0 * alpha) + alpha * std::sqrt(p._xt);
  p._xt = y * y + beta;
  p._step = static_cast<int>(next);
  return p._xt + phi[next];
}

// alpha and beta of the scheme for step length Delta.
inline void scheme_terms(const CIRppBase &p, double Delta, double &sqrtDelta, double &alpha,
                         double &beta) {
  // Example: k = 0.5, theta = 0.04, sigma = 0.1 and Delta = 0.01 give alpha = 0.9975 and beta =
  // 0.000175. From x = 0.04 with w = 0, y is 0.1995 and the new factor 0.03997525.
  sqrtDelta = std::sqrt(Delta);
  alpha = 1.0 - p._k * Delta / 2.0;
  beta = (p._k * p._theta - p._sigma * p._sigma / 4.0) * Delta;
}

// Horizon T with a step count that ignores rounding excess; the base Set_T
// checks the horizon against the shift table.
template <class Base>
void set_horizon_steps(Base &p, double T) {
  // The qualified call bypasses virtual dispatch. The Set_T overrides call this helper, so a plain
  // p.Set_T(T) would recurse without end. _N is written afterwards because the base sets it with
  // its own rounding.
  p.Base::Set_T(T);
  p._N = static_cast<int>(cirpp_step_count(T / p._precision));
}

void check_paths(int n) {
  if (n < 1) throw std::logic_error("CIR++ simulation: the number of paths must be positive.");
}

// The negated test also rejects NaN, which would pass a test written as rho < -1 || rho > 1.
void check_correlation(double rho) {
  if (!(rho >= -1.0 && rho <= 1.0)) throw std::logic_error(kCorrelationRange);
}

// Averages exp(-dt S) over the paths, S being the sum of the simulated values. Next is virtual, so
// a correlated process uses its own draws here. The horizon stays at T after the call, and _xt and
// _step stay where the last path ended. With T = 0 there are no steps and the result is 1.
template <class P>
double zero_coupon_mc(P &p, double T, int n) {
  check_paths(n);
  p.Set_T(T);
  const double dt = p._precision;
  const int N = p._N;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    p._xt = p._x0;
    p._step = -1;
    double S = 0.0;
    for (int j = 0; j < N; ++j) S += p.Next();
    sum += std::exp(-dt * S);
  }
  return sum / n;
}

}  // namespace

// ---- CIRppSR_Explicit0 ----

CIRppSR_Explicit0::CIRppSR_Explicit0(int generator, const CirFactor &factor, double T,
                                     const std::string &fileName, double dt)
    : CIRppSR(factor.kappa, factor.theta, factor.sigma, factor.x0, T, fileName, dt),
      _generator(generator) {
  Set_T(_T);
}

CIRppSR_Explicit0::CIRppSR_Explicit0(int generator, const CirFactor &factor, double T,
                                     const std::vector<double> &zcMat,
                                     const std::vector<double> &zcRates, double dt)
    : CIRppSR(factor.kappa, factor.theta, factor.sigma, factor.x0, T, zcMat, zcRates, dt),
      _generator(generator) {
  Set_T(_T);
}

// Reads _T and _N, so it must run after both are set. The guard avoids 0 / 0 for a zero horizon,
// where alpha becomes 1 and beta 0. For T = 1 and dt = 0.3, _N is 4 and Delta 0.25.
void CIRppSR_Explicit0::SetTerms() {
  const double Delta = _N > 0 ? _T / _N : 0.0;
  scheme_terms(*this, Delta, _sqrtDelta, _alpha, _beta);
}

void CIRppSR_Explicit0::Set_T(double T) {
  set_horizon_steps<CIRppSR>(*this, T);
  SetTerms();
}

double CIRppSR_Explicit0::Step(double w) { return scheme_step(*this, _arrayPhi, _alpha, _beta, w); }

double CIRppSR_Explicit0::Next() { return Step(_sqrtDelta * kova_rand_normal(_generator)); }

double CIRppSR_Explicit0::NextI(double w) { return Step(w); }

double CIRppSR_Explicit0::ZeroCoupon_MC(double T, int n) { return zero_coupon_mc(*this, T, n); }

// ---- CIRppSR_Explicit0_Correlated ----

CIRppSR_Explicit0_Correlated::CIRppSR_Explicit0_Correlated(int generator, const CirFactor &factor,
                                                           double T, double rho,
                                                           const std::string &fileName, double dt)
    : CIRppSR_Explicit0(generator, factor, T, fileName, dt), _rho(rho), _rhoBar(0.0) {
  // Checked before the square root below, whose argument would be negative for a rho outside the
  // range.
  check_correlation(rho);
  _rhoBar = std::sqrt(1.0 - rho * rho);
}

CIRppSR_Explicit0_Correlated::CIRppSR_Explicit0_Correlated(int generator, const CirFactor &factor,
                                                           double T, double rho,
                                                           const std::vector<double> &zcMat,
                                                           const std::vector<double> &zcRates,
                                                           double dt)
    : CIRppSR_Explicit0(generator, factor, T, zcMat, zcRates, dt), _rho(rho), _rhoBar(0.0) {
  check_correlation(rho);
  _rhoBar = std::sqrt(1.0 - rho * rho);
}

double CIRppSR_Explicit0_Correlated::Next() {
  // Separate statements fix the order of the draws; inside one expression the compiler could
  // evaluate the two calls either way and change the path obtained from a given generator state.
  const double G1 = kova_rand_normal(_generator);
  const double G2 = kova_rand_normal(_generator);
  return Step(_rho * _sqrtDelta * G1 + _rhoBar * _sqrtDelta * G2);
}

// The weights satisfy rho^2 + rhoBar^2 = 1, so w has variance Delta provided wI has that variance
// too. The intensity's increments have variance dt, which equals Delta when the horizon is a whole
// number of steps.
double CIRppSR_Explicit0_Correlated::Next(double wI) {
  const double G = kova_rand_normal(_generator);
  return Step(_rhoBar * _sqrtDelta * G + _rho * wI);
}

// ---- CIRppDI_Explicit0 ----

CIRppDI_Explicit0::CIRppDI_Explicit0(int generator, const CirFactor &factor, double T,
                                     const std::string &fileName, double dt)
    : CIRppDI(factor.kappa, factor.theta, factor.sigma, factor.x0, T, fileName, dt),
      _generator(generator) {
  set_horizon_steps<CIRppDI>(*this, _T);
  SetTerms();
}

CIRppDI_Explicit0::CIRppDI_Explicit0(int generator, const CirFactor &factor, double T,
                                     const std::vector<double> &spreadMat,
                                     const std::vector<double> &spreadRates, double dt)
    : CIRppDI(factor.kappa, factor.theta, factor.sigma, factor.x0, T, spreadMat, spreadRates, dt),
      _generator(generator) {
  set_horizon_steps<CIRppDI>(*this, _T);
  SetTerms();
}

void CIRppDI_Explicit0::SetTerms() { scheme_terms(*this, _precision, _sqrtDelta, _alpha, _beta); }

// The scheme terms depend on _precision and the parameters, not on the horizon, so they need no
// refresh here. Changing any of those does require SetTerms again.
void CIRppDI_Explicit0::Set_T(double T) { set_horizon_steps<CIRppDI>(*this, T); }

double CIRppDI_Explicit0::Step(double w) { return scheme_step(*this, _arrayPhi, _alpha, _beta, w); }

double CIRppDI_Explicit0::Next() { return Step(_sqrtDelta * kova_rand_normal(_generator)); }

double CIRppDI_Explicit0::Next(double &w) {
  w = _sqrtDelta * kova_rand_normal(_generator);
  return Step(w);
}

double CIRppDI_Explicit0::NextI(double w) { return Step(w); }

double CIRppDI_Explicit0::ZeroCoupon_MC(double T, int n) { return zero_coupon_mc(*this, T, n); }

double CIRppDI_Explicit0::ComputeSup(double T, int n) {
  check_paths(n);
  Set_T(T);
  // Values include the shift and can be negative; starting from 0 means the result is never below
  // 0, and it is 0 when there are no steps.
  double M = 0.0;
  for (int i = 0; i < n; ++i) {
    _xt = _x0;
    _step = -1;
    for (int j = 0; j < _N; ++j) {
      const double v = Next();
      if (v > M) M = v;
    }
  }
  return M;
}

// ---- CIRppDI_Explicit0_Correlated ----

CIRppDI_Explicit0_Correlated::CIRppDI_Explicit0_Correlated(int generator, const CirFactor &factor,
                                                           double T, double rho,
                                                           const std::vector<double> &spreadMat,
                                                           const std::vector<double> &spreadRates,
                                                           double dt)
    : CIRppDI_Explicit0(generator, factor, T, spreadMat, spreadRates, dt), _rho(rho) {
  check_correlation(rho);
}

double CIRppDI_Explicit0_Correlated::Next() {
  const double G1 = kova_rand_normal(_generator);
  const double G2 = kova_rand_normal(_generator);
  const double s = _N > 0 ? std::sqrt(_T / _N) : 0.0;
  return Step(_rho * s * G1 + std::sqrt(1.0 - _rho * _rho) * s * G2);
}

// ---- DefaultTimeCIRpp ----

DefaultTimeCIRpp::DefaultTimeCIRpp(int generator, const CirFactor &factor, double T,
                                   const std::vector<double> &spreadMat,
                                   const std::vector<double> &spreadRates, double dt,
                                   double barrier)
    : _intensity(generator, factor, T, spreadMat, spreadRates, dt), _barrier(barrier) {}

template <class Step>
double DefaultTimeCIRpp::Draw(Step step) {
  CIRppDI_Explicit0 &I = _intensity;
  // E = ln U is the negative threshold and L falls from 0 by intensity times dt. With dt = 0.5, a
  // constant intensity of 0.4 and U = 0.7, E is about -0.357; L reaches -0.2, then -0.4, so the
  // default time is 1.0.
  const double E = std::log(kova_rand_uni(I._generator));
  // For T = 5 and a barrier of 0.5, any U below about 0.082 ends here, before a normal is drawn or
  // the process reset. A barrier below the intensities actually reached would discard real
  // defaults.
  if (E < -I._T * _barrier) return 0.0;
  I._xt = I._x0;
  I._step = -1;
  const double dt = I._precision;
  double L = 0.0;
  for (int i = 0; i < I._N; ++i) {
    L -= step(i) * dt;
    // (i + 1) dt rather than a running sum: the time stays a whole number of
    // steps for the short-rate horizon that follows it.
    if (L < E) return (i + 1) * dt;
  }
  return 0.0;
}

double DefaultTimeCIRpp::Next() {
  return Draw([this](int) { return _intensity.CIRppDI_Explicit0::Next(); });
}

// The buffer never shrinks, so it can be reused between paths, but entries past the default step
// may hold values from an earlier one. Passing w[i] selects the overload that writes the increment
// back through its reference.
double DefaultTimeCIRpp::Next(std::vector<double> &w) {
  if (w.size() < static_cast<std::size_t>(_intensity._N))
    w.resize(static_cast<std::size_t>(_intensity._N));
  return Draw([this, &w](int i) { return _intensity.CIRppDI_Explicit0::Next(w[i]); });
}

double DefaultTimeCIRpp::SurvivalProb_MC(double T, int n) {
  check_paths(n);
  // Validates before assigning, so a refused horizon leaves _T and _N unchanged; the negated
  // comparison also catches NaN. An accepted horizon stays in force for later Next calls.
  if (!(T >= 0.0) || cirpp_step_count(T / _intensity._precision) > _intensity._arrayPhi.size())
    throw std::logic_error("Set_T: the horizon lies beyond the shift table built at construction.");
  _intensity._T = T;
  _intensity._N = static_cast<int>(cirpp_step_count(T / _intensity._precision));
  // Comparing with exactly 0.0 works because Draw returns that literal for no default, while the
  // earliest default time is dt.
  int survived = 0;
  for (int i = 0; i < n; ++i)
    if (Next() == 0.0) ++survived;
  return static_cast<double>(survived) / n;
}

// Uses the market intensity curve alone, with no simulation, so it serves as a reference for
// SurvivalProb_MC. A flat intensity of 0.02 gives exp(-0.1), about 0.905, at t = 5.
double DefaultTimeCIRpp::SurvivalProb_CF(double t) const {
  return std::exp(-_intensity.IntegralPLin(t));
}
