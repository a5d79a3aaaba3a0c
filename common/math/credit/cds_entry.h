#ifndef QUORVEL_COMMON_MATH_CREDIT_CDS_ENTRY_H
#define QUORVEL_COMMON_MATH_CREDIT_CDS_ENTRY_H

// Entry points of the credit kit: the bootstrap of a default intensity from
// CDS quotes and the CDS spread under CIR++ rate and intensity, by Gaussian
// mapping, by Monte Carlo with control variate, and with deterministic,
// independent curves.
//
// Each returns 0 or an error index (common/error_msg.h); an error of the kit
// (bad curve points, CIR parameters, correlation, dates) is printed on the
// standard output with a line break and returned as COMPUTATION_FAILED
// (MEMORY_ALLOCATION_FAILURE for tables over the memory budget). Nothing is
// kept between calls. The spread comes back through the last argument.
//
// Premium payments are 1 / n years apart, n the number of payments per year.

#include <vector>

// A CDS of maturity T with n payments a year and recovery R, under the
// CIR++ short rate (mean-reversion speed kR, long-run level thetaR,
// volatility sigmaR, start value r0) and default intensity (kI, thetaI,
// sigmaI, lambda0) whose Brownian drivers have the correlation rho. The
// deterministic spread of cds_spread_CIRPPMC_MKT reads T, n and R only.
struct CdsInputs {
  double T = 0;
  int n = 0;
  double R = 0;
  double kR = 0, thetaR = 0, sigmaR = 0, r0 = 0;
  double kI = 0, thetaI = 0, sigmaI = 0, lambda0 = 0;
  double rho = 0;
};

// The market curves the factors are shifted to: zero-coupon prices
// (zcMat, zcRates) and the intensity (intensityDates, intensities).
struct CdsCurves {
  const std::vector<double> &zcMat, &zcRates, &intensityDates, &intensities;
};

// The Monte Carlo run: nSim >= 2 paths from the indexed generator
// (initialised by the caller), the time-step precision, and barrier the
// intensity bound of the default-time draw, exactly 1 standing for
// 4 sigmaI.
struct CdsMonteCarlo {
  double precision = 0;
  int nSim = 0;
  double barrier = 0;
  int generator = 0;
};

// The two legs of a Monte Carlo run, DL without the loss given default,
// and their sample standard deviations.
struct CdsMcLegs {
  double DL = 0, PL = 0, sDL = 0, sPL = 0;
};

// Bootstraps a piecewise-linear intensity from the quotes (spreadMat[i],
// spreadRates[i]) at the constant short rate r, recovery R, premium dates
// k / n up to the last maturity (each maturity must be one of them), and
// appends its m + 1 knots to intensityDates and intensities. At most
// PIECEWISE_NUMBER quotes.
int DefaultIntensityCalibration(double R, int n, const std::vector<double> &spreadMat,
                                const std::vector<double> &spreadRates, double r,
                                std::vector<double> &intensityDates,
                                std::vector<double> &intensities);

// Gaussian-mapping spread of a CDS of maturity T with n payments a year:
// premium dates k / n, k = 1..c + 1, c the whole periods in T; protection
// receives the protection leg (times the loss given default) and premium
// the premium leg.
int cds_spread_GaussMap(const CdsInputs &cds, const CdsCurves &curves, double &protection,
                        double &premium, double &spread);

// Monte Carlo spread with control variate: a pilot run of 1000 paths for the
// leg means, 100 paths for the coefficients, then the run's nSim paths; legs
// receives the final run's legs.
int cds_spread_CIRPPMC_CV(const CdsInputs &cds, const CdsCurves &curves, const CdsMonteCarlo &mc,
                          CdsMcLegs &legs, double &spread);

// Spread with the deterministic intensity and short rate of the curves.
int cds_spread_CIRPPMC_MKT(const CdsInputs &cds, const CdsCurves &curves, double &protection,
                           double &premium, double &spread);

// Printouts of the calibration inputs and of n pairs; both return 0.
int write_plicData(double r, double Z, int nDates, const double *dates, int nQuotes,
                   const double quotes[][2]);
int Write2DVector(const double pairs[][2], int n);

#endif
