/*
 * Prices a CDS by replacing each CIR factor with a Gaussian one, so that the expectations in the
 * legs become exponentials of means and variances. The constructors build the two shifted
 * processes and the two mappings, then Adopt stores the plain parameters that the formulas read.
 * Quote drives the calculation: f_Sum gives the premium paid at the dates, and the integrator runs
 * over f2 period by period for protection and accrued premium. Both rest on Evaluate, which maps
 * the volatilities afresh and computes the Gaussian moments at each date asked, without storing
 * them in the object. The deterministic curve shifts multiply the results as separate factors.
 */
#include "common/math/credit/cds_gaussian_mapping.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

constexpr double kLegStep = 0.001;
constexpr double kProcessPrecision = 0.001;

// E(t) = (1 - e^(-2 k t)) / (2 k) is g(2 k, t).
double E_of(double k, double t) { return g(2.0 * k, t); }

// Volatility of the Vasicek factor whose zero-coupon price at t is P.
double mapped_volatility(double k, double theta, double sigma, double x0, double t, double P) {
  // The Vasicek price satisfies ln P = (theta - x0) B - theta t + (s / k)^2 M / 2. Solving for s
  // gives s = k sqrt(2 J / M), where J collects the terms without s.
  const double B = g(k, t);
  const double J = theta * t + std::log(P) - (theta - x0) * B;
  const double M = E_of(k, t) + t - 2.0 * B;
  // M is the integral of (1 - e^(-k u))^2 from 0 to t, so it vanishes at t = 0 and for k = 0. The
  // test keeps both cases away from the division and the square root.
  if (J >= 0.0 && M > 0.0) return k * std::sqrt(2.0 * J / M);
  return sigma * std::sqrt(x0);
}

// Vasicek zero-coupon price with volatility s.
double vasicek_zc(double k, double theta, double x0, double s, double t) {
  // The integrated factor is Gaussian, so its zero-coupon price is exp(variance / 2 - mean). The
  // mean is theta t - (theta - x0) B.
  const double B = g(k, t);
  const double w = k != 0.0 ? s / k : 0.0;
  return std::exp((theta - x0) * B - theta * t + 0.5 * w * w * (t - 2.0 * B + E_of(k, t)));
}

double last_payment_date(const std::vector<double> &dates) {
  // The constructors call this while initialising their first process, so an empty list is refused
  // before any member is built from the dates.
  if (dates.empty()) Fatal_err("CDS_GaussianMapping_Old: no payment dates.");
  return dates.back();
}

}  // namespace

// The k = 0 branch is the limit of the quotient and avoids 0 / 0. For k = 0.5 and t = 2 the value
// is 0.6321 / 0.5 = 1.2642.
double g(double k, double t) { return k != 0.0 ? (1.0 - std::exp(-k * t)) / k : t; }

// ---- CIR_Mapped_toVasicek ----

CIR_Mapped_toVasicek::CIR_Mapped_toVasicek(double k, double theta, double sigma, double x0,
                                           double T)
    : speed(k),
      level(theta),
      vol(sigma),
      mappedVol(0.0),
      start(x0),
      horizon(T),
      hcir(std::sqrt(k * k + 2.0 * sigma * sigma)) {
  // This has to wait for the constructor body: the computation reads start, which is declared
  // after mappedVol and so is initialised later than it.
  mappedVol = Compute_VasicekMappedVolatility(T);
}

double CIR_Mapped_toVasicek::Compute_VasicekMappedVolatility(double t) const {
  const double P = t < 1e-4 ? 1.0 : cirpp_zero_coupon(speed, level, vol, start, t);
  return mapped_volatility(speed, level, vol, start, t, P);
}

double CIR_Mapped_toVasicek::Compute_ZC_CIR(double t) const {
  if (t < 1e-4) return 1.0;
  return cirpp_zero_coupon(speed, level, vol, start, t);
}

double CIR_Mapped_toVasicek::Compute_ZC_CIRn(double t) const {
  return cirpp_zero_coupon(speed, level, vol, start, t);
}

double CIR_Mapped_toVasicek::A_CIR(double t) const {
  const double h = hcir, e = std::exp(h * t);
  // With B_CIR this forms the closed CIR price A exp(-B x0). At t = 0, D equals h, which gives A =
  // 1 and B = 0. The exponent divides by vol squared, so vol must not be 0.
  const double D = 0.5 * (speed + h) * (e - 1.0) + h;
  return std::pow(h * std::exp(0.5 * (speed + h) * t) / D, 2.0 * speed * level / (vol * vol));
}

double CIR_Mapped_toVasicek::B_CIR(double t) const {
  const double h = hcir, e = std::exp(h * t);
  return (e - 1.0) / (0.5 * (speed + h) * (e - 1.0) + h);
}

double CIR_Mapped_toVasicek::Compute_ZC_CIR_d(double t) const {
  double d = 0.0;
  cirpp_zero_coupon(speed, level, vol, start, t, &d);
  return d;
}

double CIR_Mapped_toVasicek::Compute_ZC_CIR_d_num(double t) const {
  if (!(t - 5e-7 > 0.0)) return 1.0 / 1e-6;
  // The difference uses the price without the small-t rule. Compute_ZC_CIR returns 1 at both
  // points for a t such as 5e-5, which would make the slope 0.
  return (Compute_ZC_CIRn(t + 5e-7) - Compute_ZC_CIRn(t - 5e-7)) / 1e-6;
}

double CIR_Mapped_toVasicek::Compute_ZC_Vasicek(double t) const {
  // mappedVol belongs to the horizon given at construction, so this price is matched to the CIR
  // one at that horizon and not at each t.
  return vasicek_zc(speed, level, start, mappedVol, t);
}

double CIR_Mapped_toVasicek::Compute_ZC_Vasicekn(double t) const { return Compute_ZC_Vasicek(t); }

double CIR_Mapped_toVasicek::A_Vasicek(double t) const { return std::log(Compute_ZC_Vasicek(t)); }

// ---- CDS_GaussianMapping_Old ----

struct CDS_GaussianMapping_Old::Pieces {
  double sI, sR;  // mapped volatilities at t
  // The suffixes tell the factors apart: B is g(k, t), E is g(2 k, t), and EIR is g at the sum of
  // the two speeds, needed for the cross terms.
  double BI, BR, EI, ER, EIR;
  double A, V;        // mean and variance of Y = int (x_I + x_R)
  double mI, vI;      // mean and variance of x_I(t)
  double C;           // Cov(x_I(t), Y)
  double Ad, Vd, Cd;  // the same for the intensity factor alone
  double SI, SR;      // CIR zero-coupon prices of the two factors
};

CDS_GaussianMapping_Old::Pieces CDS_GaussianMapping_Old::Evaluate(double t) const {
  Pieces q;
  const double kI = kIntensity, kR = kRate;
  q.SI = cirpp_zero_coupon(kI, thetaIntensity, sigmaIntensity, x0Intensity, t);
  q.SR = cirpp_zero_coupon(kR, thetaRate, sigmaRate, x0Rate, t);
  // The price 1 for t < 1e-4 is used for the mapping alone; SI and SR keep the computed CIR
  // prices.
  q.sI =
      mapped_volatility(kI, thetaIntensity, sigmaIntensity, x0Intensity, t, t < 1e-4 ? 1.0 : q.SI);
  q.sR = mapped_volatility(kR, thetaRate, sigmaRate, x0Rate, t, t < 1e-4 ? 1.0 : q.SR);
  q.BI = g(kI, t);
  q.BR = g(kR, t);
  q.EI = E_of(kI, t);
  q.ER = E_of(kR, t);
  q.EIR = g(kI + kR, t);
  const double wI = kI != 0.0 ? q.sI / kI : 0.0, wR = kR != 0.0 ? q.sR / kR : 0.0;
  // This is the mean of Y, the sum over both factors of theta t - (theta - x0) B.
  q.A = (thetaIntensity + thetaRate) * t - (thetaIntensity - x0Intensity) * q.BI -
        (thetaRate - x0Rate) * q.BR;
  // Variance of the integrated intensity factor. With kI = 0.5, t = 2 and sI = 0.1, BI is 1.2642
  // and EI 0.8647, so the bracket is 0.3362 and Vd is 0.04 * 0.3362 = 0.01345.
  q.Vd = wI * wI * (t - 2.0 * q.BI + q.EI);
  // The cross term comes from the integral of (1 - e^(-kI u)) (1 - e^(-kR u)), which is t - BI -
  // BR + EIR. It is the place where correlation enters the variance.
  q.V = q.Vd + wR * wR * (t - 2.0 * q.BR + q.ER) +
        2.0 * correlation * wI * wR * (t - q.BI - q.BR + q.EIR);
  q.mI = thetaIntensity - (thetaIntensity - x0Intensity) * std::exp(-kI * t);
  q.vI = q.sI * q.sI * q.EI;
  // The covariance integrates e^(-k u) (1 - e^(-k u)) / k, giving (B - E) / k. For kI = 0.5, t = 2
  // and sI = 0.1 this is 0.02 * 0.3996 = 0.00799.
  q.Cd = kI != 0.0 ? q.sI * q.sI / kI * (q.BI - q.EI) : 0.0;
  q.C = q.Cd + (kR != 0.0 ? correlation * q.sI * q.sR / kR * (q.BI - q.EIR) : 0.0);
  q.Ad = thetaIntensity * t - (thetaIntensity - x0Intensity) * q.BI;
  return q;
}

// The processes and mappings cover the span up to the last payment date. The integrator is handed
// this object's address, and Adopt must fill the parameters before any leg function is evaluated.
CDS_GaussianMapping_Old::CDS_GaussianMapping_Old(const CdsInputs &cds, const CdsCurves &curves,
                                                 const std::vector<double> &dates, double lgd_)
    : intensityProcess(cds.kI, cds.thetaI, cds.sigmaI, cds.lambda0, last_payment_date(dates),
                       curves.intensityDates, curves.intensities, kProcessPrecision),
      rateProcess(cds.kR, cds.thetaR, cds.sigmaR, cds.r0, last_payment_date(dates), curves.zcMat,
                  curves.zcRates, kProcessPrecision),
      rateMapping(cds.kR, cds.thetaR, cds.sigmaR, cds.r0, last_payment_date(dates)),
      intensityMapping(cds.kI, cds.thetaI, cds.sigmaI, cds.lambda0, last_payment_date(dates)),
      integrator(this, kLegStep) {
  Adopt(cds, dates, lgd_);
}

CDS_GaussianMapping_Old::CDS_GaussianMapping_Old(const CdsInputs &cds,
                                                 const std::string &intensityFile,
                                                 const std::string &zcFile,
                                                 const std::vector<double> &dates, double lgd_)
    : intensityProcess(cds.kI, cds.thetaI, cds.sigmaI, cds.lambda0, last_payment_date(dates),
                       intensityFile, kProcessPrecision),
      rateProcess(cds.kR, cds.thetaR, cds.sigmaR, cds.r0, last_payment_date(dates), zcFile,
                  kProcessPrecision),
      rateMapping(cds.kR, cds.thetaR, cds.sigmaR, cds.r0, last_payment_date(dates)),
      intensityMapping(cds.kI, cds.thetaI, cds.sigmaI, cds.lambda0, last_payment_date(dates)),
      integrator(this, kLegStep) {
  Adopt(cds, dates, lgd_);
}

void CDS_GaussianMapping_Old::Adopt(const CdsInputs &cds, const std::vector<double> &dates,
                                    double lgd_) {
  kIntensity = cds.kI;
  thetaIntensity = cds.thetaI;
  sigmaIntensity = cds.sigmaI;
  x0Intensity = cds.lambda0;
  kRate = cds.kR;
  thetaRate = cds.thetaR;
  sigmaRate = cds.sigmaR;
  x0Rate = cds.r0;
  paymentDates = dates;
  lgd = lgd_;
  correlation = cds.rho;
  horizon = last_payment_date(dates);
  // Written as a negated range test so that a NaN correlation is refused too. The error leaves the
  // constructor, so no pricer with a bad correlation exists.
  if (!(correlation >= -1.0 && correlation <= 1.0))
    Fatal_err("CDS_GaussianMapping_Old: Correlation must be in [-1, 1].");
}

// Each of these accessors runs a full Evaluate for one number; code that needs several moments at
// the same t should call Evaluate once, as f2 does.
double CDS_GaussianMapping_Old::mean_A(double t) const { return Evaluate(t).A; }
double CDS_GaussianMapping_Old::variance_A(double t) const { return Evaluate(t).V; }
double CDS_GaussianMapping_Old::mean_B(double t) const { return Evaluate(t).mI; }
double CDS_GaussianMapping_Old::variance_B(double t) const { return Evaluate(t).vI; }
double CDS_GaussianMapping_Old::mean_Ad(double t) const { return Evaluate(t).Ad; }
double CDS_GaussianMapping_Old::variance_Ad(double t) const { return Evaluate(t).Vd; }

double CDS_GaussianMapping_Old::rho_bar(double t) const {
  const Pieces q = Evaluate(t);
  const double a = std::sqrt(q.vI), b = std::sqrt(q.V);
  // Both deviations are 0 at t = 0, where no variance has built up, so the correlation is
  // undefined there and the call raises an error.
  if (a == 0.0 || b == 0.0) Fatal_err("CDS_GaussianMapping_Old::rho_bar: division by 0.");
  return q.C / (b * a);
}

double CDS_GaussianMapping_Old::rho_bard(double t) const {
  const Pieces q = Evaluate(t);
  const double a = std::sqrt(q.vI), b = std::sqrt(q.Vd);
  if (a == 0.0 || b == 0.0) Fatal_err("CDS_GaussianMapping_Old::rho_bar: division by 0.");
  return q.Cd / (b * a);
}

double CDS_GaussianMapping_Old::Compute_M2_Vasicek(double t) const {
  if (t == 0.0) return 1.0;
  const Pieces q = Evaluate(t);
  // Mean of a lognormal variable: with E[Y] = 0.1 and Var[Y] = 0.02 the result is exp(0.01 - 0.1)
  // = 0.9139.
  return std::exp(0.5 * q.V - q.A);
}

// For a Gaussian pair (X, Y): E[X exp(-Y)] = exp(Var Y / 2 - E Y) (E X - Cov(X, Y)).
double CDS_GaussianMapping_Old::Compute_M1_Vasicek(double t) const {
  if (t == 0.0) return x0Intensity;
  const Pieces q = Evaluate(t);
  return std::exp(0.5 * q.V - q.A) * (q.mI - q.C);
}

double CDS_GaussianMapping_Old::Compute_M2_Vasicek_Deg(double t) const {
  if (t == 0.0) return 1.0;
  const Pieces q = Evaluate(t);
  // Ad and Vd hold the intensity factor alone, so neither the short rate nor the correlation
  // affects this value.
  return std::exp(0.5 * q.Vd - q.Ad);
}

double CDS_GaussianMapping_Old::Compute_M1_Vasicek_Deg(double t) const {
  if (t == 0.0) return x0Intensity;
  const Pieces q = Evaluate(t);
  return std::exp(0.5 * q.Vd - q.Ad) * (q.mI - q.Cd);
}

// -P_R S_I' - M1_Deg Q_R at t, with dS the time derivative of S_I.
double CDS_GaussianMapping_Old::DeltaFrom(const Pieces &q, double t, double dS) const {
  // For independent factors the expectation splits into a rate price times an intensity term. On
  // the CIR side that term is -S_I', since differentiating E[exp(-int x_I)] in t brings down
  // -x_I(t).
  const double m1Deg = std::exp(0.5 * q.Vd - q.Ad) * (q.mI - q.Cd);
  // The rate price takes the volatility mapped at the last payment date, while m1Deg takes the one
  // mapped at t.
  const double QR = vasicek_zc(kRate, thetaRate, x0Rate, rateMapping.mappedVol, t);
  return -q.SR * dS - m1Deg * QR;
}

double CDS_GaussianMapping_Old::Delta(double t) const {
  if (t == 0.0) return 0.0;
  const Pieces q = Evaluate(t);
  double dS = 0.0;
  // The price itself is discarded; the call is made for the exact derivative written to dS, which
  // Delta_num replaces with a finite difference.
  cirpp_zero_coupon(kIntensity, thetaIntensity, sigmaIntensity, x0Intensity, t, &dS);
  return DeltaFrom(q, t, dS);
}

double CDS_GaussianMapping_Old::Delta_num(double t) const {
  if (t == 0.0) return 0.0;
  const Pieces q = Evaluate(t);
  double dS = 1.0 / 1e-6;
  if (t - 5e-7 > 0.0)
    dS = (cirpp_zero_coupon(kIntensity, thetaIntensity, sigmaIntensity, x0Intensity, t + 5e-7) -
          cirpp_zero_coupon(kIntensity, thetaIntensity, sigmaIntensity, x0Intensity, t - 5e-7)) /
         1e-6;
  return DeltaFrom(q, t, dS);
}

double CDS_GaussianMapping_Old::Compute_M1_Vasicek_Corrected(double t) const {
  if (t == 0.0) return 1.0;
  return Compute_M1_Vasicek(t) + Delta(t);
}

double CDS_GaussianMapping_Old::Compute_M1_Vasicek_Corrected_num(double t) const {
  if (t == 0.0) return 1.0;
  return Compute_M1_Vasicek(t) + Delta_num(t);
}

void CDS_GaussianMapping_Old::Get_sigmas(double t) const {
  // The volatilities are mapped at the t given, so they can differ from the stored mappedVol
  // values, which belong to the last payment date.
  std::cout << "sigma_v  intensity, in " << t << ": "
            << intensityMapping.Compute_VasicekMappedVolatility(t) << std::endl;
  std::cout << "sigma_v short-rate, in " << t << ": "
            << rateMapping.Compute_VasicekMappedVolatility(t) << std::endl;
}

// Discounted default density under the mapped model: the shifts enter
// through their integrals from 0 and the intensity shift phi_I(t).
double CDS_GaussianMapping_Old::f2(double t) const {
  // The shifts are deterministic, so their integrals leave the expectation as plain discount
  // factors.
  const double shift = std::exp(-intensityProcess.NumericalIntegration_ofPhi_SS(t)) *
                       std::exp(-rateProcess.NumericalIntegration_ofPhi_SS(t));
  const double phiI = intensityProcess.Phi(t);
  if (t == 0.0) return shift * (phiI + 1.0);
  const Pieces q = Evaluate(t);
  // M2 and M1 repeat the formulas of Compute_M2_Vasicek and Compute_M1_Vasicek so that one
  // Evaluate serves them and the correction. A change to either formula has to be made in both
  // places.
  const double M2 = std::exp(0.5 * q.V - q.A);
  const double M1 = M2 * (q.mI - q.C);
  double dS = 0.0;
  cirpp_zero_coupon(kIntensity, thetaIntensity, sigmaIntensity, x0Intensity, t, &dS);
  // The intensity is x_I + phi_I, hence phi_I M2 + M1 plus the correction. With phi_I = 0.005, M2
  // = 0.9, M1 = 0.018, a correction of 0.0002 and shift 0.99, the density is 0.99 * 0.0227 =
  // 0.02247.
  return shift * (phiI * M2 + M1 + DeltaFrom(q, t, dS));
}

double CDS_GaussianMapping_Old::AccrualFactor(double t) const {
  // T_j < t <= T_(j+1): the last date before t after T_0 (T_0 itself when
  // none is), by bisection of the increasing dates; past the last date the
  // last one.
  const auto first_at_or_after = std::lower_bound(paymentDates.begin() + 1, paymentDates.end(), t);
  // The search starts at the second date, so stepping back one is valid. With dates 0, 0.5, 1,
  // 1.5, t = 0.75 gives 0.25, and t = 1 gives 0.5, because a payment date closes its own period.
  // The dates must be sorted.
  return t - *(first_at_or_after - 1);
}

// Quote's paired pass multiplies the same two factors itself, so a change to this product has to
// be repeated there.
double CDS_GaussianMapping_Old::f1(double t) const { return AccrualFactor(t) * f2(t); }

double CDS_GaussianMapping_Old::f_Sum(int m, int n) const {
  // The order of the tests matters: n is known to be at least 1 before it is cast to an unsigned
  // type, so a negative n cannot wrap. m must be at least 1 because the loop reads the date before
  // T_m.
  if (n < m || m < 1 || static_cast<std::size_t>(n) >= paymentDates.size())
    Fatal_err("** Error: in the routine CDS_GaussianMapping::f_Sum. Bad input data!");
  double sum = 0.0;
  for (int i = m; i <= n; ++i) {
    const double Ti = paymentDates[i];
    // Each term is the period length times the value of 1 paid at Ti if no default has occurred,
    // that is the two shift factors times E[exp(-Y)].
    sum += (Ti - paymentDates[i - 1]) *
           std::exp(-intensityProcess.NumericalIntegration_ofPhi_SS(Ti)) *
           std::exp(-rateProcess.NumericalIntegration_ofPhi_SS(Ti)) * Compute_M2_Vasicek(Ti);
  }
  return sum;
}

double CDS_GaussianMapping_Old::Quote(double T, int n, double &protection, double &premium) {
  // The premium sum first: a bad n is refused before the integration.
  const double F = f_Sum(1, n);
  double A = 0.0, P = 0.0;
  double a = paymentDates.front();
  for (std::size_t i = 1; i < paymentDates.size(); ++i) {
    const double b = paymentDates[i];
    // f1 = (t - T_j) f2 on the period: both integrals from one pass.
    double Ip = 0.0, Ia = 0.0;
    // compute_pair is used just for a period of positive length; dates that repeat or step back go
    // through the two single integrals.
    if (a < b) {
      integrator.compute_pair(
          &CDS_GaussianMapping_Old::f2, [this](double t) { return AccrualFactor(t); }, a, b, &Ip,
          &Ia);
    } else {
      Ia = integrator.compute(&CDS_GaussianMapping_Old::f1, a, b);
      Ip = integrator.compute(&CDS_GaussianMapping_Old::f2, a, b);
    }
    A += Ia;
    P += Ip;
    // The loop ends with the first period that reaches T. For T = 5 and quarterly dates up to
    // 5.25, the period ending at 5 is the last one integrated.
    if (!(b < T)) break;
    a = b;
  }
  // The members keep the raw parts: protectionLeg is without lgd, and the accrued premium and the
  // premium sum stay separate, unlike in the output arguments.
  accrualLeg = A;
  protectionLeg = P;
  premiumSum = F;
  protection = lgd * P;
  premium = A + F;
  // With lgd = 0.6, P = 0.05, A = 0.006 and F = 4.394, the spread is 0.03 / 4.4 = 0.00682.
  return lgd * P / (A + F);
}
