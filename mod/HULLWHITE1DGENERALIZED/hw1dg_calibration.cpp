// Caplet-volatility data, calibration and pricing formulas of the
// generalized Hull-White model.
#include "mod/HULLWHITE1DGENERALIZED/hw1dg_calibration.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_normal.h"

namespace {

// Turns quoted Black caplet volatilities into a piecewise constant short-rate volatility, and
// prices bonds and bond options with it. ReadCapletMarketData must fill the data first;
// From_Black_To_HW1dG_volatility then converts each quote to a forward bond volatility by matching
// prices, and hw1dg_calibrate_volatility strips these, in order of maturity, into model->sigmas.
// Integrale condenses the sigmas into the one quantity that DiscountFactor and the bond option
// formulas need, so calibration comes before them. A failed solve travels as NaN and becomes a
// status code in the calibration functions.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPriceTolerance = 1e-10;
constexpr int kMaxIterations = 100;

// The carriage return counts as blank, so a line ending in CR LF still passes the checks on
// trailing text.
bool blank(const std::string &s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

int refuse_line(const char *file, int line, const char *why) {
  Fprintf(2, "%s, line %d: %s\n", file, line, why);
  return COMPUTATION_FAILED;
}

// Solves price(sigma) = target for an increasing price function by Newton's
// method on the vega from start, a step leaving the bracket known so far
// replaced by bisection. NaN when the residual does not fall below the
// tolerance within the iteration cap, or the target is out of reach.
template <class Price, class Vega>
double implied_vol(double target, double start, Price price, Vega vega) {
  // lo and hi hold sigmas known to price below and above the target; hi stays NaN until a first
  // price comes out too high.
  double lo = 0.0, hi = kNaN, sigma = start;
  for (int it = 0; it < kMaxIterations; it++) {
    const double residual = target - price(sigma);
    if (!std::isfinite(residual)) return kNaN;
    if (std::fabs(residual) < kPriceTolerance) return sigma;
    if (residual > 0.0)
      lo = sigma;
    else
      hi = sigma;
    double next = sigma + residual / vega(sigma);
    // Until hi is known a step must stay below 2 sigma + 1, and a rejected step doubles sigma:
    // from 0.5 the limit is 2 and the fallback 1.
    const double upper = std::isnan(hi) ? 2.0 * sigma + 1.0 : hi;
    // Written as a negation so that a NaN step, or an infinite one after a vanishing vega, is also
    // replaced.
    if (!(next > lo && next < upper)) next = std::isnan(hi) ? 2.0 * sigma : (lo + hi) / 2.0;
    if (next == sigma) return kNaN;
    sigma = next;
  }
  return kNaN;
}

// (1 - exp(-a x)) / a.
double decay(double a, double x) { return -std::expm1(-a * x) / a; }

}  // namespace

int ReadCapletMarketData(MktATMCapletVolData *data, int key) {
  // Clearing first means that a refused file leaves no data of an earlier read behind.
  DeleteMktATMCapletVolData(data);
  const char *name = key == 2 ? "impliedcapletvol_2.dat" : "impliedcapletvol_1.dat";
  const std::string path = std::string(quorvel_data_dir) + path_sep + name;
  std::ifstream f(path);
  if (!f) {
    std::printf("Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN\n");
    std::fflush(stdout);
    return UNABLE_TO_OPEN_FILE;
  }
  std::vector<double> T, vol;
  std::string line;
  int lineno = 0;
  double period = kNaN;
  while (std::getline(f, line)) {
    lineno++;
    if (blank(line)) continue;
    int used = 0;
    if (std::isnan(period)) {
      if (std::sscanf(line.c_str(), " periodicity=%lf%n", &period, &used) != 1 ||
          !blank(line.substr(used)) || !(period > 0.0) || !std::isfinite(period))
        return refuse_line(name, lineno, "expected \"periodicity=\" and a positive period");
      continue;
    }
    double v = 0.0, t = 0.0;
    if (std::sscanf(line.c_str(), "%lf t=%lf%n", &v, &t, &used) != 2 || !blank(line.substr(used)))
      return refuse_line(name, lineno, "expected \"volatility t=maturity\"");
    if (!(v > 0.0) || !std::isfinite(v))
      return refuse_line(name, lineno, "the volatility must be positive");
    // Strict increase matters later: two equal maturities would make 1 - r zero in the
    // calibration.
    if (!(t > 0.0) || !std::isfinite(t) || (!T.empty() && !(t > T.back())))
      return refuse_line(name, lineno, "the maturities must be positive and increasing");
    T.push_back(t);
    vol.push_back(v);
  }
  if (T.empty()) return refuse_line(name, lineno, "no caplet");
  data->maturities = kova_vect_create_from_ptr(static_cast<int>(T.size()), T.data());
  data->volatilities = kova_vect_create_from_ptr(static_cast<int>(vol.size()), vol.data());
  if (data->maturities == nullptr || data->volatilities == nullptr) {
    DeleteMktATMCapletVolData(data);
    return MEMORY_ALLOCATION_FAILURE;
  }
  data->periodicity = period;
  data->count = static_cast<int>(T.size());
  return 0;
}

int DeleteMktATMCapletVolData(MktATMCapletVolData *data) {
  kova_vect_free(&data->maturities);
  kova_vect_free(&data->volatilities);
  data->count = 0;
  return 1;
}

double hw1dg_caplet_price(const ZCMarketData *curve, double sigma, double K, double delta,
                          double T) {
  // The caplet is the right to give up 1 + K delta at T + delta, worth Q today, for 1 at T, worth
  // PT today. sigma is the volatility of the forward bond, and sd must not be 0.
  const double PT = BondPrice(curve, T), Q = (1.0 + K * delta) * BondPrice(curve, T + delta);
  const double sd = sigma * std::sqrt(T);
  const double d = (sd * sd / 2.0 + std::log(Q) - std::log(PT)) / sd;
  return PT * cdf_nor(sd - d) - Q * cdf_nor(-d);
}

double hw1dg_floorlet_price(const ZCMarketData *curve, double sigma, double K, double delta,
                            double T) {
  // d is the same as for the caplet, so floorlet minus caplet is Q - PT, whatever sigma is.
  const double PT = BondPrice(curve, T), Q = (1.0 + K * delta) * BondPrice(curve, T + delta);
  const double sd = sigma * std::sqrt(T);
  const double d = (sd * sd / 2.0 + std::log(Q) - std::log(PT)) / sd;
  return Q * cdf_nor(d) - PT * cdf_nor(d - sd);
}

double black_caplet_price(const ZCMarketData *curve, double sigma, double K, double delta,
                          double T) {
  const double PT = BondPrice(curve, T), PU = BondPrice(curve, T + delta);
  // F is the simple forward rate of the period: PT = 0.95, PU = 0.93 and delta = 0.5 give 0.0215 /
  // 0.5 = 0.043. The logarithm below needs F / K positive.
  const double F = (PT / PU - 1.0) / delta, sd = sigma * std::sqrt(T);
  const double d1 = (std::log(F / K) + sd * sd / 2.0) / sd;
  return PU * delta * (F * cdf_nor(d1) - K * cdf_nor(d1 - sd));
}

double hw1dg_fwd_zc_vol_implied_newton(const ZCMarketData *curve, double price, double K,
                                       double delta, double T) {
  const double PT = BondPrice(curve, T), Q = (1.0 + K * delta) * BondPrice(curve, T + delta);
  const double sqT = std::sqrt(T);
  return implied_vol(
      price, 0.5, [&](double s) { return hw1dg_caplet_price(curve, s, K, delta, T); },
      [&](double s) {
        // The derivative of the price in s reduces to one term because PT times the density at d -
        // s sqrt(T) equals Q times the density at d.
        const double d = (s * s * T / 2.0 + std::log(Q) - std::log(PT)) / (s * sqT);
        return Q * sqT * kova_normal_density(d);
      });
}

double bk_caplet_vol_implied_newton(const ZCMarketData *curve, double price, double K, double delta,
                                    double T) {
  const double PT = BondPrice(curve, T), PU = BondPrice(curve, T + delta);
  const double F = (PT / PU - 1.0) / delta, sqT = std::sqrt(T);
  return implied_vol(
      price, 0.1, [&](double s) { return black_caplet_price(curve, s, K, delta, T); },
      [&](double s) {
        const double d1 = (std::log(F / K) + s * s * T / 2.0) / (s * sqT);
        return PU * delta * F * sqT * kova_normal_density(d1);
      });
}

int From_Black_To_HW1dG_volatility(const ZCMarketData *curve, const MktATMCapletVolData *data,
                                   KovaVect *times, KovaVect *vols) {
  const int n = data->count;
  if (kova_vect_resize(times, n) != 0 || kova_vect_resize(vols, n) != 0)
    return MEMORY_ALLOCATION_FAILURE;
  const double delta = data->periodicity;
  for (int i = 0; i < n; i++) {
    const double T = data->maturities->array[i], sB = data->volatilities->array[i];
    const double PU = BondPrice(curve, T + delta);
    const double F = (BondPrice(curve, T) / PU - 1.0) / delta;
    const double half = sB * std::sqrt(T) / 2.0;
    // At the money K = F, so d1 is half and d1 - sd is -half. PU delta F equals PT - PU: with 0.95
    // and 0.93, a volatility of 0.2 and T = 4, half is 0.2 and C = 0.02 * 0.1585 = 0.0032.
    const double C = PU * delta * F * (cdf_nor(half) - cdf_nor(-half));
    const double sF = hw1dg_fwd_zc_vol_implied_newton(curve, C, F, delta, T);
    if (!std::isfinite(sF)) {
      Fprintf(2, "No forward bond volatility reprices the caplet of maturity %g!\n", T);
      return COMPUTATION_FAILED;
    }
    times->array[i] = T;
    vols->array[i] = sF;
  }
  return 0;
}

int hw1dg_calibrate_volatility(ModelHW1dG *model, const ZCMarketData *curve,
                               const MktATMCapletVolData *data, double a) {
  DeletModelHW1dG(model);
  model->a = a;
  if (!(a != 0.0) || !std::isfinite(a)) {
    Fprintf(2, "The calibration needs a non-zero, finite speed of mean reversion!\n");
    return COMPUTATION_FAILED;
  }
  const int n = data->count;
  if (n < 1) return COMPUTATION_FAILED;
  model->times = kova_vect_create(n);
  model->sigmas = kova_vect_create(n);
  KovaVect *sF = kova_vect_create(n);
  int status = model->times == nullptr || model->sigmas == nullptr || sF == nullptr
                   ? static_cast<int>(MEMORY_ALLOCATION_FAILURE)
                   : From_Black_To_HW1dG_volatility(curve, data, model->times, sF);
  const double delta = data->periodicity, E = -std::expm1(-a * delta);
  const double *T = model->times != nullptr ? model->times->array : nullptr;
  for (int i = 0; status == 0 && i < n; i++) {
    const double s = sF->array[i];
    double sigma;
    if (i == 0) {
      // Inverts s^2 T = sigma^2 E^2 (1 - exp(-2 a T)) / (2 a^3), the variance of the forward bond
      // up to T under one constant sigma.
      sigma = s * a / (std::exp(-a * T[0]) * E) *
              std::sqrt(2.0 * a * T[0] / std::expm1(2.0 * a * T[0]));
    } else {
      // Written relative to exp(2 a T_i), so that no exponential overflows.
      const double sp = sF->array[i - 1], r = std::exp(2.0 * a * (T[i - 1] - T[i]));
      // Takes from the total variance what the earlier periods gave, faded by r. A steep fall in
      // volatility leaves nothing positive: a = 0.1, T = 1 and 2, sp = 0.02 and s = 0.01 give
      // 0.0002 - 0.0004 * 0.819 < 0, hence NaN.
      const double radicand =
          2.0 * a * a * a * (s * s * T[i] - sp * sp * T[i - 1] * r) / (E * E * (1.0 - r));
      sigma = radicand >= 0.0 ? std::sqrt(radicand) : kNaN;
    }
    if (!(sigma > 0.0) || !std::isfinite(sigma)) {
      Fprintf(2,
              "The caplet volatilities give no real short-rate volatility on the period ending "
              "at %g!\n",
              T[i]);
      status = COMPUTATION_FAILED;
    } else {
      model->sigmas->array[i] = sigma;
    }
  }
  kova_vect_free(&sF);
  if (status != 0) DeletModelHW1dG(model);
  model->a = a;
  return status;
}

// Returns half the variance of the short rate at t, which is why the volatility formulas double it
// under a square root. sigmas must have at least one entry, since it is read even when there are
// no times.
double Integrale(const ModelHW1dG *model, double t) {
  const double a = model->a;
  const double *sig = model->sigmas->array;
  if (model->times == nullptr || model->times->size < 1) {
    std::printf("FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
    std::fflush(stdout);
    return sig[0] * sig[0] * -std::expm1(-2.0 * a * t) / (4.0 * a);
  }
  const double *T = model->times->array;
  const int last = model->times->size - 1;
  // A time on a boundary belongs to the period ending there, and the last volatility holds beyond
  // the grid: with times 1, 2, 3, t = 2 gives i = 1 and t = 5 gives i = 2.
  int i = 0;
  while (i < last && !(t <= T[i])) i++;
  if (i == 0) return sig[0] * sig[0] * -std::expm1(-2.0 * a * t) / (4.0 * a);
  // Every exponential is taken relative to exp(2 a t).
  auto e = [&](double s) { return std::exp(2.0 * a * (s - t)); };
  double sum = sig[0] * sig[0] * (e(T[0]) - e(0.0));
  for (int k = 1; k < i; k++) sum += sig[k] * sig[k] * (e(T[k]) - e(T[k - 1]));
  sum += sig[i] * sig[i] * (1.0 - e(T[i - 1]));
  return sum / (4.0 * a);
}

double DiscountFactor(const ZCMarketData *curve, const ModelHW1dG *model, double t, double T,
                      double r) {
  // B is the bond's sensitivity to the rate; at t = T it is 0 and the result is 1.
  const double B = decay(model->a, T - t);
  return BondPrice(curve, T) / BondPrice(curve, t) *
         std::exp(B * ForwardRate(curve, t) - B * B * Integrale(model, t) - B * r);
}

double hw1dg_fwd_zc_average_vol(const ModelHW1dG *model, double t, double T) {
  // Divides by t, so t must be positive; zc_options uses the undivided variance instead, which
  // also works at S = 0.
  return std::sqrt(2.0 * Integrale(model, t) / t) * decay(model->a, T - t);
}

namespace {

// Call and put of the same bond and strike; without bond volatility (an
// expiry at 0) each is its discounted intrinsic value.
void zc_options(const ZCMarketData *curve, const ModelHW1dG *model, double X, double S, double T,
                double *call, double *put) {
  const double PT = BondPrice(curve, T), PS = BondPrice(curve, S);
  const double sp = std::sqrt(2.0 * Integrale(model, S)) * decay(model->a, T - S);
  if (!(sp > 0.0)) {
    *call = std::fmax(PT - X * PS, 0.0);
    *put = std::fmax(X * PS - PT, 0.0);
    return;
  }
  const double h = (std::log(PT / (X * PS)) + sp * sp / 2.0) / sp;
  *call = PT * cdf_nor(h) - X * PS * cdf_nor(h - sp);
  *put = X * PS * cdf_nor(sp - h) - PT * cdf_nor(-h);
}

}  // namespace

double hw1dg_zc_call_price(const ZCMarketData *curve, const ModelHW1dG *model, double X, double S,
                           double T) {
  double call, put;
  zc_options(curve, model, X, S, T, &call, &put);
  return call;
}

// A caplet is 1 + K delta of these puts, with X = 1 / (1 + K delta), S its reset date and T its
// payment date.
double hw1dg_zc_put_price(const ZCMarketData *curve, const ModelHW1dG *model, double X, double S,
                          double T) {
  double call, put;
  zc_options(curve, model, X, S, T, &call, &put);
  return put;
}
