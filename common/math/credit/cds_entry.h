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
#ifndef QUORVEL_COMMON_MATH_CREDIT_CDS_ENTRY_H
#define QUORVEL_COMMON_MATH_CREDIT_CDS_ENTRY_H

#include <vector>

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
int cds_spread_GaussMap(double T, int n, double R, double kR, double kI, double sigmaR,
                        double sigmaI, double thetaR, double thetaI, double r0, double lambda0,
                        double rho, const std::vector<double> &zcMat,
                        const std::vector<double> &zcRates,
                        const std::vector<double> &intensityDates,
                        const std::vector<double> &intensities, double &protection, double &premium,
                        double &spread);

// Monte Carlo spread with control variate: a pilot run of 1000 paths for the
// leg means, 100 paths for the coefficients, then nSim >= 2 paths, all from
// the indexed generator (initialised by the caller). barrier is the
// intensity bound of the default-time draw, exactly 1 standing for
// 4 sigmaI. DL, PL receive the two legs, sDL (without the loss given
// default) and sPL their sample standard deviations.
int cds_spread_CIRPPMC_CV(double T, int n, double R, double precision, int nSim, double kR,
                          double kI, double sigmaR, double sigmaI, double thetaR, double thetaI,
                          double r0, double lambda0, double rho, const std::vector<double> &zcMat,
                          const std::vector<double> &zcRates,
                          const std::vector<double> &intensityDates,
                          const std::vector<double> &intensities, double &DL, double &PL,
                          double &sDL, double &sPL, double barrier, int generator, double &spread);

// Spread with the deterministic intensity and short rate of the curves.
int cds_spread_CIRPPMC_MKT(double T, int n, double R, const std::vector<double> &zcMat,
                           const std::vector<double> &zcRates,
                           const std::vector<double> &intensityDates,
                           const std::vector<double> &intensities, double &protection,
                           double &premium, double &spread);

// Printouts of the calibration inputs and of n pairs; both return 0.
int write_plicData(double r, double Z, int nDates, const double *dates, int nQuotes,
                   const double quotes[][2]);
int Write2DVector(const double pairs[][2], int n);

#endif
