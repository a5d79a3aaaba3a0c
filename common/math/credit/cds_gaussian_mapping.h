// CDS spread when the short rate and the default intensity are two
// correlated CIR++ processes. Each CIR factor is mapped to a Vasicek factor
// with the same speed, mean and start whose volatility makes the Vasicek
// zero-coupon price equal to the CIR one at the date considered; with
// Gaussian factors the expectations in the legs have closed forms, and the
// protection density is corrected by the difference between the exact CIR
// value and its Vasicek counterpart for independent factors.
#ifndef QUORVEL_COMMON_MATH_CREDIT_CDS_GAUSSIAN_MAPPING_H
#define QUORVEL_COMMON_MATH_CREDIT_CDS_GAUSSIAN_MAPPING_H

#include <string>
#include <vector>

#include "common/math/credit/cds_entry.h"
#include "common/math/credit/cirpp.h"
#include "common/math/credit/num_int.h"

// (1 - e^(-k t)) / k (t when k = 0).
double g(double k, double t);

// A CIR factor (speed k, level theta, volatility sigma, start x0) and its
// Vasicek volatility at a horizon.
class CIR_Mapped_toVasicek {
 public:
  double speed;
  double level;
  double vol;
  double mappedVol;
  double start;
  double horizon;
  double hcir;

  CIR_Mapped_toVasicek(double k, double theta, double sigma, double x0, double T);

  // The volatility s for which the Vasicek zero-coupon price at t equals the
  // CIR one (the CIR price taken as 1 when t < 1e-4): k sqrt(2 J / M) with
  // J = theta t + ln P - (theta - x0) B(t), M = E(t) + t - 2 B(t); sigma sqrt(x0)
  // when J < 0 or M <= 0.
  double Compute_VasicekMappedVolatility(double t) const;

  double Compute_ZC_CIR(double t) const;   // 1 when t < 1e-4
  double Compute_ZC_CIRn(double t) const;  // no small-t rule
  double A_CIR(double t) const;
  double B_CIR(double t) const;
  double Compute_ZC_CIR_d(double t) const;      // exact time derivative
  double Compute_ZC_CIR_d_num(double t) const;  // central difference, step 1e-6
  double Compute_ZC_Vasicek(double t) const;    // with mappedVol
  double Compute_ZC_Vasicekn(double t) const;
  double A_Vasicek(double t) const;  // logarithm of Compute_ZC_Vasicek
};

class CDS_GaussianMapping_Old {
 public:
  double kIntensity, thetaIntensity, sigmaIntensity, x0Intensity;
  double kRate, thetaRate, sigmaRate, x0Rate;
  std::vector<double> paymentDates;
  double lgd;
  CIRppDI intensityProcess;
  CIRppSR rateProcess;
  CIR_Mapped_toVasicek rateMapping;
  CIR_Mapped_toVasicek intensityMapping;
  double correlation;
  double horizon;
  double accrualLeg = 0.0;
  double protectionLeg = 0.0;
  double premiumSum = 0.0;
  NumInt<CDS_GaussianMapping_Old> integrator;

  // Both processes and mappings use the horizon T_last = the last payment
  // date; paymentDates holds T_0 (0) first and may not be empty. A
  // correlation outside [-1, 1] raises
  // "*** Error: CDS_GaussianMapping_Old: Correlation must be in [-1, 1].".
  // The factors' parameters and rho come from cds (its T, n and R are not
  // read); the curves from curves, or from the two files.
  CDS_GaussianMapping_Old(const CdsInputs &cds, const CdsCurves &curves,
                          const std::vector<double> &paymentDates, double lgd);
  CDS_GaussianMapping_Old(const CdsInputs &cds, const std::string &intensityFile,
                          const std::string &zcFile, const std::vector<double> &paymentDates,
                          double lgd);

  CDS_GaussianMapping_Old(const CDS_GaussianMapping_Old &) = delete;
  CDS_GaussianMapping_Old &operator=(const CDS_GaussianMapping_Old &) = delete;

  // Fair spread lgd P / (A + F) of the CDS of maturity T with n premium
  // payments; protection = lgd P, premium = A + F. n < 1 or past the last
  // payment date raises the f_Sum error.
  double Quote(double T, int n, double &protection, double &premium);

  double f1(double t) const;
  double f2(double t) const;
  double f_Sum(int m, int n) const;

  // Gaussian pieces at t > 0 (integrated factors Y = int x_I + x_R).
  double mean_A(double t) const;              // E[Y]
  double variance_A(double t) const;          // Var[Y]
  double mean_B(double t) const;              // E[x_I(t)]
  double variance_B(double t) const;          // Var[x_I(t)]
  double rho_bar(double t) const;             // corr(x_I(t), Y)
  double Compute_M2_Vasicek(double t) const;  // E[exp(-Y)]; 1 at t = 0
  double Compute_M1_Vasicek(double t) const;  // E[x_I(t) exp(-Y)]; lam0 at t = 0
  // The same for the intensity factor alone.
  double mean_Ad(double t) const;
  double variance_Ad(double t) const;
  double rho_bard(double t) const;
  double Compute_M2_Vasicek_Deg(double t) const;
  double Compute_M1_Vasicek_Deg(double t) const;
  // Independence correction: exact CIR value of E[x_I exp(-Y)] for
  // independent factors minus its Vasicek counterpart; 0 at t = 0.
  double Delta(double t) const;
  double Delta_num(double t) const;
  double Compute_M1_Vasicek_Corrected(double t) const;
  double Compute_M1_Vasicek_Corrected_num(double t) const;
  // Prints both mapped volatilities at t.
  void Get_sigmas(double t) const;

  struct Pieces;

 private:
  Pieces Evaluate(double t) const;
  // The factors, the dates and the loss given default; refuses a
  // correlation outside [-1, 1].
  void Adopt(const CdsInputs &cds, const std::vector<double> &dates, double lgd);
  // t - T_j, T_j the last payment date before t.
  double AccrualFactor(double t) const;
  double DeltaFrom(const Pieces &q, double t, double dS) const;
};

#endif
