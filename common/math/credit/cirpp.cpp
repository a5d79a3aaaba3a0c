#include "common/math/credit/cirpp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"

double cirpp_forward_rate(double k, double theta, double sigma, double x0, double t) {
  const double h = std::sqrt(k * k + 2.0 * sigma * sigma);
  const double e = std::exp(h * t);
  const double D = 0.5 * (k + h) * (e - 1.0) + h;
  return k * theta * (e - 1.0) / D + x0 * h * h * e / (D * D);
}

double cirpp_zero_coupon(double k, double theta, double sigma, double x0, double t,
                         double *derivative) {
  if (sigma == 0.0) {
    // Deterministic factor: x(t) = theta + (x0 - theta) e^(-k t).
    const double ekt = std::exp(-k * t);
    const double B = k != 0.0 ? (1.0 - ekt) / k : t;
    const double P = std::exp(-theta * t - (x0 - theta) * B);
    if (derivative) *derivative = -P * (theta + (x0 - theta) * ekt);
    return P;
  }
  // ln A = p ln(2h e^((k + h) t / 2) / ((k + h)(e^(ht) - 1) + 2h)),
  // p = 2 k theta / sigma^2, is written with u = (h - k) / (h + k) as
  //   p ln(1 + u (1 - e^(-ht)) / (1 + u e^(-ht))) - 2 k theta t / (h + k),
  // h - k = 2 sigma^2 / (h + k): every term keeps its relative precision as
  // sigma falls (the direct form loses p times the rounding of k t, an
  // error of order 1 in ln A at sigma 1e-9, where the price must tend to
  // the deterministic factor's).
  const double h = std::sqrt(k * k + 2.0 * sigma * sigma);
  const double u = 2.0 * sigma * sigma / ((h + k) * (h + k));
  const double enh = std::exp(-h * t), em1 = std::expm1(h * t);
  const double p = 2.0 * k * theta / (sigma * sigma);
  const double logA =
      p * std::log1p(-u * std::expm1(-h * t) / (1.0 + u * enh)) - 2.0 * k * theta * t / (h + k);
  const double B = em1 / (0.5 * (k + h) * em1 + h);
  const double P = std::exp(logA - B * x0);
  if (derivative) {
    // d ln A / dt = -k theta B and dB / dt = h^2 e^(ht) / D^2 with
    // D = (k + h)(e^(ht) - 1) / 2 + h, written with e^(-ht).
    const double De = 0.5 * (k + h) * -std::expm1(-h * t) + h * enh;
    *derivative = P * (-k * theta * B - x0 * h * h * enh / (De * De));
  }
  return P;
}

namespace {

constexpr double kIntegralStep = 0.001;

// Simpson's rule with 20 subintervals of a constant member function.
template <class C>
double simpson20(const C *obj, double (C::*f)(double) const, double a, double b) {
  if (a == b) return 0.0;
  if (b < a) return -simpson20(obj, f, b, a);
  const double H = (b - a) / 20.0;
  double odd = 0.0, even = 0.0;
  for (int i = 1; i <= 19; i += 2) odd += (obj->*f)(a + i * H);
  for (int i = 2; i <= 18; i += 2) even += (obj->*f)(a + i * H);
  return H * ((obj->*f)(a) + (obj->*f)(b) + 4.0 * odd + 2.0 * even) / 3.0;
}

// Integral of phi from 0 to t split at the dates, where the market curve
// jumps or bends; past the last date the last piece runs on to t.
template <class C>
double integral_split(const C *obj, const std::vector<double> &nodes, double t) {
  if (t <= 0.0) return 0.0;
  double a = 0.0, sum = 0.0;
  for (double u : nodes) {
    if (u <= a) continue;  // a date at 0 adds no piece
    if (t <= u) return sum + simpson20(obj, &C::Phi, a, t);
    sum += simpson20(obj, &C::Phi, a, u);
    a = u;
  }
  return sum + simpson20(obj, &C::Phi, a, t);
}

// The shift on the simulation grid: entry i is phi((i + 1) dt).
template <class C>
void fill_phi(const C *obj, std::vector<double> &table, int N, double dt) {
  table.assign(static_cast<std::size_t>(N), 0.0);
  double t = dt;
  for (int i = 0; i < N; ++i, t += dt) table[i] = obj->Phi(t);
}

// Right-end rectangle sums of the shift on the grid of step 0.001.
template <class C>
void fill_integrals(const C *obj, std::vector<double> &table, std::vector<double> *exps, int n) {
  table.assign(static_cast<std::size_t>(n), 0.0);
  if (exps) exps->assign(static_cast<std::size_t>(n), 0.0);
  double t = 0.0, I = 0.0;
  for (int i = 0; i < n; ++i) {
    t += kIntegralStep;
    I += kIntegralStep * obj->Phi(t);
    table[i] = I;
    if (exps) (*exps)[i] = std::exp(-I);
  }
}

}  // namespace

CIRppBase::CIRppBase(double k, double theta, double sigma, double x0, double T, double dt,
                     const std::string &fileName)
    : _k(k),
      _theta(theta),
      _sigma(sigma),
      _x0(x0),
      _xt(x0),
      _step(-1),
      _T(T),
      _precision(dt),
      _N(0),
      _nIntegral(0),
      _hIntegral(kIntegralStep),
      _fileName(fileName) {}

void CIRppBase::CheckParameters(const char *fellerMessage) const {
  // Equality is accepted, also when decimal inputs such as k = 0.5,
  // theta = 0.04, sigma = 0.2 round the two sides a few ulps apart.
  if (2.0 * _k * _theta < _sigma * _sigma * (1.0 - 1e-12)) Fatal_err(fellerMessage);
  if (_x0 <= 0.0) Fatal_err("Starting point for CIR process must be strictly positive.");
  // A parameter that is not a number passes the comparisons above.
  if (!std::isfinite(_k) || !std::isfinite(_theta) || !std::isfinite(_sigma) || !std::isfinite(_x0))
    Fatal_err(fellerMessage);
}

void CIRppBase::SizeTables() {
  const double N = std::ceil(_T / _precision);
  const double nI = std::floor(_T / kIntegralStep);
  if (!(_precision > 0.0) || !(_T >= 0.0) || !std::isfinite(N) || !std::isfinite(nI) || N > 1e9 ||
      nI > 1e9)
    throw std::logic_error("Out of memory!");
  const std::size_t bytes = quorvel_size_bytes(
      static_cast<std::size_t>(N) + 2 * static_cast<std::size_t>(nI), sizeof(double));
  if (quorvel_check_budget(bytes) != 0) throw std::logic_error("Out of memory!");
  _N = static_cast<int>(N);
  _nIntegral = static_cast<int>(nI);
  _hIntegral = kIntegralStep;
}

double CIRppBase::Compute_ZC_CIR(double t) const {
  if (t < 1e-4) return 1.0;
  return cirpp_zero_coupon(_k, _theta, _sigma, _x0, t);
}

double CIRppBase::ForwardCIR(double t) const {
  return cirpp_forward_rate(_k, _theta, _sigma, _x0, t);
}

namespace {

// New horizon of a process whose shift table holds capacity entries.
void set_horizon(CIRppBase &p, double T, std::size_t capacity) {
  const double N = std::ceil(T / p._precision);
  if (!(T >= 0.0) || !(N <= static_cast<double>(capacity)))
    Fatal_err("Set_T: the horizon lies beyond the shift table built at construction.");
  p._T = T;
  p._N = static_cast<int>(N);
}

double integral_lookup(const std::vector<double> &table, int n, double t) {
  if (t < kIntegralStep || n <= 0 || table.empty()) return 0.0;
  // First grid point 0.001 k at or after t; a t within rounding of a grid
  // point takes that point.
  double k = std::ceil(t / kIntegralStep - 1e-9);
  if (k < 1.0) k = 1.0;
  const double cap =
      static_cast<double>(std::min<std::size_t>(static_cast<std::size_t>(n), table.size()));
  if (k > cap) k = cap;
  return table[static_cast<std::size_t>(k) - 1];
}

}  // namespace

double CIRppBase::GetIntegral_ofPhi(double t) const {
  return integral_lookup(_arrayIntegralsPhi, _nIntegral, t);
}

double CIRppBase::Compute_ZC_NI(double t) const {
  return std::exp(-GetIntegral_ofPhi(t)) * Compute_ZC_CIR(t);
}

void CIRppBase::Set_T(double T) { set_horizon(*this, T, _arrayPhi.size()); }

void CIRppBase::SetPrecision(double dt) {
  const double oldPrecision = _precision;
  const int oldN = _N, oldNI = _nIntegral;
  _precision = dt;
  try {
    SizeTables();
  } catch (...) {
    _precision = oldPrecision;
    _N = oldN;
    _nIntegral = oldNI;
    throw;
  }
  _nIntegral = oldNI;
  Fill_arrayPhi();
}

// ---- CIRppSR ----

static const char kFellerSR[] = "Parameters of CIR process do not satisfy initial conditions.";
static const char kFellerDI[] =
    "Parameters of CIR process do not satisfy initial condition: 2*_k*_theta >= SQR(_sigma).";

CIRppSR::CIRppSR(double k, double theta, double sigma, double x0, double T,
                 const std::string &fileName, double dt)
    : CIRppBase(k, theta, sigma, x0, T, dt, fileName) {
  CheckParameters(kFellerSR);
  ReadData(fileName);
  ComputePConstShortRate();
  SizeTables();
  Fill_arrayPhi();
  Fill_arrayIntegralsPhi();
}

CIRppSR::CIRppSR(double k, double theta, double sigma, double x0, double T,
                 const std::vector<double> &zcMat, const std::vector<double> &zcRates, double dt)
    : CIRppBase(k, theta, sigma, x0, T, dt, std::string()) {
  CheckParameters(kFellerSR);
  ReadData(zcMat, zcRates);
  ComputePConstShortRate();
  SizeTables();
  Fill_arrayPhi();
  Fill_arrayIntegralsPhi();
}

void CIRppSR::ReadData(const std::string &fileName) {
  std::vector<std::pair<double, double>> pairs;
  const int status = credit_read_pairs(fileName, pairs);
  if (status == CREDIT_READ_NO_FILE)
    throw std::logic_error("CIRppSR::ReadData(string fileName): I Error! ");
  if (status == CREDIT_READ_NO_DATA)
    throw std::logic_error("CIRppSR::ReadData(string fileName): No data in input file! ");
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0 && !(pairs[i].first > _zcPoints.back().date))
      throw std::logic_error("*** Error: Market zero-coupon curve is corrupted!");
    _zcPoints.emplace_back(pairs[i].first, pairs[i].second);
  }
  if (status == CREDIT_READ_MALFORMED)
    throw std::logic_error("*** Error: Market zero-coupon curve is corrupted!");
}

void CIRppSR::ReadData(const std::vector<double> &zcMat, const std::vector<double> &zcRates) {
  if (zcMat.size() != zcRates.size())
    throw std::logic_error(
        "*** Error: CIRppSR: zcMat and zcRates arrays have not the same dimension.\\n");
  for (std::size_t i = 0; i < zcMat.size(); ++i) {
    if (i >= 1 && zcMat[i] <= zcMat[i - 1])
      throw std::logic_error("*** Error: CIRppSR: Market zero-coupon curve is corrupted!\\n");
    _zcPoints.emplace_back(zcMat[i], zcRates[i]);
  }
}

void CIRppSR::ComputePConstShortRate() {
  const std::size_t m = _zcPoints.size();
  if (m < 2) throw std::logic_error("Insufficient data!");
  _fwdPoints.clear();
  for (std::size_t i = 1; i < m; ++i)
    _fwdPoints.emplace_back(_zcPoints[i].date,
                            -std::log(_zcPoints[i].rate / _zcPoints[i - 1].rate) /
                                (_zcPoints[i].date - _zcPoints[i - 1].date));
}

void CIRppSR::Fill_arrayPhi() { fill_phi(this, _arrayPhi, _N, _precision); }

void CIRppSR::Fill_arrayIntegralsPhi() {
  fill_integrals(this, _arrayIntegralsPhi, &_arrayExpIntegralsPhi, _nIntegral);
}

double CIRppSR::f0_t(double t) const {
  for (const DateRate &p : _fwdPoints)
    if (p.date >= t) return p.rate;
  return _fwdPoints.back().rate;
}

double CIRppSR::Phi(double t) const { return f0_t(t) - ForwardCIR(t); }

double CIRppSR::IntegralPConst(double t) const {
  double prev = _zcPoints.front().date, sum = 0.0;
  for (const DateRate &p : _fwdPoints) {
    if (t <= p.date) return sum + (t - prev) * p.rate;
    sum += (p.date - prev) * p.rate;
    prev = p.date;
  }
  return sum + (t - prev) * _fwdPoints.back().rate;
}

double CIRppSR::MarketZC(double t) const { return std::exp(-IntegralPConst(t)); }

double CIRppSR::NumericalIntegration_S(double (CIRppSR::*f)(double) const, double a,
                                       double b) const {
  return simpson20(this, f, a, b);
}

double CIRppSR::NumericalIntegration_ofPhi_SS(double t) const {
  // On each piece the market rate is that piece's constant rate (also at its
  // left end, where f0_t still gives the rate of the piece before); Simpson's
  // rule then integrates the smooth CIR forward rate.
  if (t <= 0.0) return 0.0;
  double a = 0.0, sum = 0.0;
  for (const DateRate &p : _fwdPoints) {
    if (p.date <= a) continue;
    const double b = t <= p.date ? t : p.date;
    sum += (b - a) * p.rate - NumericalIntegration_S(&CIRppSR::ForwardCIRAt, a, b);
    if (t <= p.date) return sum;
    a = p.date;
  }
  return sum + (t - a) * _fwdPoints.back().rate -
         NumericalIntegration_S(&CIRppSR::ForwardCIRAt, a, t);
}

double CIRppSR::ForwardCIRAt(double t) const { return ForwardCIR(t); }

void CIRppSR::VerifyParameters() const { CheckParameters(kFellerSR); }

// ---- CIRppDI ----

CIRppDI::CIRppDI(double k, double theta, double sigma, double x0, double T,
                 const std::string &fileName, double dt)
    : CIRppBase(k, theta, sigma, x0, T, dt, fileName) {
  CheckParameters(kFellerDI);
  ReadData(fileName);
  SizeTables();
  Fill_arrayPhi();
  Fill_arrayIntegralsPhi();
}

CIRppDI::CIRppDI(double k, double theta, double sigma, double x0, double T,
                 const std::vector<double> &spreadMat, const std::vector<double> &spreadRates,
                 double dt)
    : CIRppBase(k, theta, sigma, x0, T, dt, std::string()) {
  CheckParameters(kFellerDI);
  ReadData(spreadMat, spreadRates);
  SizeTables();
  Fill_arrayPhi();
  Fill_arrayIntegralsPhi();
}

void CIRppDI::ReadData(const std::string &fileName) {
  std::vector<std::pair<double, double>> pairs;
  const int status = credit_read_pairs(fileName, pairs);
  if (status == CREDIT_READ_NO_FILE) Fatal_err("I Error: no file named " + fileName);
  if (status == CREDIT_READ_NO_DATA) Fatal_err("I Error: no data in input file named " + fileName);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0 && !(pairs[i].first > _intensityPoints.back().date)) {
      std::cout << fileName << ": aici: " << pairs[i].first << " " << _intensityPoints.back().date
                << std::endl;
      Fatal_err("*** Error: Market zero-coupon curve is corrupted!");
    }
    _intensityPoints.emplace_back(pairs[i].first, pairs[i].second);
  }
  if (status == CREDIT_READ_MALFORMED)
    Fatal_err("*** Error: Market zero-coupon curve is corrupted!");
}

void CIRppDI::ReadData(const std::vector<double> &spreadMat,
                       const std::vector<double> &spreadRates) {
  if (spreadMat.size() != spreadRates.size())
    throw std::logic_error(
        "*** Error: CIRppDI: spreadMat and spreadRates arrays have not the same dimension.\\n");
  // The intensity curve needs at least one point.
  if (spreadMat.empty()) throw std::logic_error("Insufficient data!");
  for (std::size_t i = 0; i < spreadMat.size(); ++i) {
    if (i >= 1 && spreadMat[i] <= spreadMat[i - 1])
      throw std::logic_error("*** Error: CIRppDI: Market cerdit curve curve is corrupted!\\n");
    _intensityPoints.emplace_back(spreadMat[i], spreadRates[i]);
  }
}

void CIRppDI::Fill_arrayPhi() { fill_phi(this, _arrayPhi, _N, _precision); }

void CIRppDI::Fill_arrayIntegralsPhi() {
  fill_integrals(this, _arrayIntegralsPhi, nullptr, _nIntegral);
}

double CIRppDI::PLinShortRate(double t) const {
  const std::vector<DateRate> &q = _intensityPoints;
  if (t <= q.front().date) return q.front().rate;
  for (std::size_t j = 1; j < q.size(); ++j) {
    if (q[j].date >= t) {
      if (q[j].date == t) return q[j].rate;
      const double s = (q[j - 1].rate - q[j].rate) / (q[j - 1].date - q[j].date);
      return s * t + (q[j - 1].rate - q[j - 1].date * s);
    }
  }
  return q.back().rate;
}

double CIRppDI::IntegralPLin(double t) const {
  const std::vector<DateRate> &q = _intensityPoints;
  if (t <= 0.0) return 0.0;
  // Flat piece before the first date.
  if (t <= q.front().date) return t * q.front().rate;
  double sum = q.front().date * q.front().rate;
  for (std::size_t j = 1; j < q.size(); ++j) {
    const double s = (q[j - 1].rate - q[j].rate) / (q[j - 1].date - q[j].date);
    const double c = q[j - 1].rate - q[j - 1].date * s;
    const double b = q[j].date < t ? q[j].date : t;
    const double a = q[j - 1].date;
    sum += (b - a) * c + (b * b - a * a) * s / 2.0;
    if (q[j].date >= t) return sum;
  }
  // Flat piece after the last date.
  return sum + (t - q.back().date) * q.back().rate;
}

double CIRppDI::Phi(double t) const { return PLinShortRate(t) - ForwardCIR(t); }

double CIRppDI::NumericalIntegration_S(double (CIRppDI::*f)(double) const, double a,
                                       double b) const {
  return simpson20(this, f, a, b);
}

double CIRppDI::NumericalIntegration_ofPhi_SS(double t) const {
  std::vector<double> nodes;
  nodes.reserve(_intensityPoints.size());
  for (const DateRate &p : _intensityPoints) nodes.push_back(p.date);
  return integral_split(this, nodes, t);
}

void CIRppDI::VerifyParameters() const { CheckParameters(kFellerDI); }

void CIRppDI::Write(const std::string &fileName) const {
  std::ofstream out(fileName, std::ios::trunc);
  if (!out.is_open()) return;
  out << "CIRppDI process {x_t, t>=0}. The parameters of x:\n k = " << _k << "\n theta = " << _theta
      << "\n sigma = " << _sigma << "\n x_0 = " << _x0 << "\n T = " << _T
      << "\n precision = " << _precision << "\n N = " << _N << "\n";
}
