// CIR++ processes of the credit kits: a Cox-Ingersoll-Ross factor x(t)
// (speed k, long-term mean theta, volatility sigma, start x0) plus a
// deterministic shift phi(t) that makes the model reproduce a market curve.
// CIRppSR is a short rate fitted to a zero-coupon curve, CIRppDI a default
// intensity fitted to an intensity curve. Both tabulate, at construction, the
// shift on the simulation grid (step dt) and the running integral of the
// shift on a grid of step 0.001, for the simulation schemes and the CDS
// pricers.
//
// Bad input raises std::logic_error (texts "*** Error: ..." through
// Fatal_err, and the point checks of credit_curve.h).
#ifndef QUORVEL_COMMON_MATH_CREDIT_CIRPP_H
#define QUORVEL_COMMON_MATH_CREDIT_CIRPP_H

#include <string>
#include <vector>

#include "common/math/credit/credit_curve.h"

// Instantaneous forward rate of a CIR factor seen from 0:
// k theta (e^(h t) - 1) / D + x0 h^2 e^(h t) / D^2, h = sqrt(k^2 + 2 sigma^2),
// D = (k + h) / 2 (e^(h t) - 1) + h.
double cirpp_forward_rate(double k, double theta, double sigma, double x0, double t);

// Zero-coupon price E[exp(-integral of x from 0 to t)] of a CIR factor,
// (h e^((k + h) t / 2) / D)^(2 k theta / sigma^2) exp(-x0 (e^(h t) - 1) / D);
// its limit exp(-theta t - (x0 - theta)(1 - e^(-k t)) / k) when sigma = 0.
// When derivative is not null it receives the exact time derivative.
double cirpp_zero_coupon(double k, double theta, double sigma, double x0, double t,
                         double *derivative = nullptr);

// The part both processes share: parameters, grid sizes and shift tables.
class CIRppBase {
 public:
  double _k, _theta, _sigma, _x0;
  double _xt;  // current factor value of a simulation; x0 after construction
  int _step;   // last simulated step; -1 after construction
  double _T;
  double _precision;  // dt, the step of the shift table
  int _N;             // ceil(T / dt)
  int _nIntegral;     // floor(T / 0.001)
  double _hIntegral;  // 0.001
  std::string _fileName;
  std::vector<double> _arrayIntegralsPhi;  // entry i: integral of phi to (i + 1) 0.001
  std::vector<double> _arrayPhi;           // entry i: phi((i + 1) dt)

  virtual ~CIRppBase() = default;
  CIRppBase(const CIRppBase &) = delete;
  CIRppBase &operator=(const CIRppBase &) = delete;

  // _T = T and _N = ceil(T / dt); no table is rebuilt, so a horizon whose
  // step count exceeds the shift table (or a negative one) raises an error.
  virtual void Set_T(double T);
  // Replaces the step of the shift table and rebuilds it.
  void SetPrecision(double dt);
  // Tabulates the shift on the simulation grid.
  virtual void Fill_arrayPhi() = 0;

  // The integral of the shift from 0 to t read from the table at the first
  // grid point 0.001 k >= t (capped at the last one); 0 when t < 0.001 or
  // the table is empty.
  double GetIntegral_ofPhi(double t) const;
  // exp(-GetIntegral_ofPhi(t)) Compute_ZC_CIR(t).
  double Compute_ZC_NI(double t) const;

  // P_CIR(t) of the factor; 1 when t < 1e-4.
  double Compute_ZC_CIR(double t) const;

  // CIR forward rate f_CIR(t) of the factor.
  double ForwardCIR(double t) const;

 protected:
  CIRppBase(double k, double theta, double sigma, double x0, double T, double dt,
            const std::string &fileName);
  // The Feller condition (2 k theta >= sigma^2, failing with fellerMessage)
  // and x0 > 0.
  void CheckParameters(const char *fellerMessage) const;
  // Sizes _N and _nIntegral from _T, _precision; "Out of memory!" when the
  // sizes are negative, not finite or over the memory budget.
  void SizeTables();
};

class CIRppSR : public CIRppBase {
 public:
  std::vector<DateRate> _zcPoints;
  std::vector<DateRate> _fwdPoints;
  std::vector<double> _arrayExpIntegralsPhi;  // exp(-_arrayIntegralsPhi[i])

  CIRppSR(double k, double theta, double sigma, double x0, double T, const std::string &fileName,
          double dt);
  CIRppSR(double k, double theta, double sigma, double x0, double T,
          const std::vector<double> &zcMat, const std::vector<double> &zcRates, double dt);

  void ReadData(const std::string &fileName);
  void ReadData(const std::vector<double> &zcMat, const std::vector<double> &zcRates);
  void ComputePConstShortRate();
  void Fill_arrayPhi() override;
  void Fill_arrayIntegralsPhi();

  // Market forward rate: r_1 up to t_1, r_i on (t_(i-1), t_i], the last rate
  // beyond the last date.
  double f0_t(double t) const;
  // f0_t(t) - f_CIR(t).
  double Phi(double t) const;
  // Integral of f0_t from t_0 to t; MarketZC(t) = exp(-IntegralPConst(t)).
  double IntegralPConst(double t) const;
  double MarketZC(double t) const;
  // Simpson's rule, 20 subintervals, of a member function from a to b.
  double NumericalIntegration_S(double (CIRppSR::*f)(double) const, double a, double b) const;
  // Integral of Phi from 0 to t, piece by piece between the forward dates
  // (the last rate holding after the last one): the market part exactly,
  // the CIR forward rate by NumericalIntegration_S.
  double NumericalIntegration_ofPhi_SS(double t) const;
  // f_CIR(t), as a member function for NumericalIntegration_S.
  double ForwardCIRAt(double t) const;

  void VerifyParameters() const;
};

class CIRppDI : public CIRppBase {
 public:
  std::vector<DateRate> _intensityPoints;

  CIRppDI(double k, double theta, double sigma, double x0, double T, const std::string &fileName,
          double dt);
  CIRppDI(double k, double theta, double sigma, double x0, double T,
          const std::vector<double> &spreadMat, const std::vector<double> &spreadRates, double dt);

  void ReadData(const std::string &fileName);
  void ReadData(const std::vector<double> &spreadMat, const std::vector<double> &spreadRates);
  void Fill_arrayPhi() override;
  void Fill_arrayIntegralsPhi();

  // Market intensity: linear between the points, flat before the first and
  // after the last one (a single point gives a flat curve).
  double PLinShortRate(double t) const;
  // Integral of PLinShortRate from 0 to t (0 for t <= 0), so that
  // exp(-IntegralPLin(t)) is the market survival probability.
  double IntegralPLin(double t) const;
  // PLinShortRate(t) - f_CIR(t).
  double Phi(double t) const;
  double NumericalIntegration_S(double (CIRppDI::*f)(double) const, double a, double b) const;
  // Integral of Phi from 0 to t, piece by piece between the intensity dates.
  double NumericalIntegration_ofPhi_SS(double t) const;

  void VerifyParameters() const;
  // Writes the parameters to a text file; a file that cannot be opened is
  // skipped silently.
  void Write(const std::string &fileName) const;
};

#endif
