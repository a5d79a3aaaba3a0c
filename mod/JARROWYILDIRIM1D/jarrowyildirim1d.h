// The Jarrow-Yildirim inflation model JarrowYildirim1D: a one-factor
// Gaussian (Hull-White type) nominal short rate, a one-factor Gaussian real
// short rate and a lognormal consumer price index, correlated. The initial
// nominal and real curves come from the inflation market files.
#ifndef QUORVEL_MOD_JARROWYILDIRIM1D_JARROWYILDIRIM1D_H
#define QUORVEL_MOD_JARROWYILDIRIM1D_JARROWYILDIRIM1D_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum JarrowYildirim1dParam {
  JY1D_CURRENT_DATE = 0,
  JY1D_CURRENT_CPI = 1,
  JY1D_A_NOMINAL = 2,      // a_n, mean reversion of the nominal rate
  JY1D_A_REAL = 3,         // a_r, mean reversion of the real rate
  JY1D_SIGMA_NOMINAL = 4,  // sigma_n
  JY1D_SIGMA_REAL = 5,     // sigma_r
  JY1D_SIGMA_CPI = 6,      // sigma_I
  JY1D_RHO_NR = 7,         // nominal and real rates
  JY1D_RHO_NI = 8,         // nominal rate and index
  JY1D_RHO_RI = 9,         // real rate and index
  JY1D_NVAR = 10
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList jarrowyildirim1d_model_params =
    quorvel_list({quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
                  quorvel_real_var("Current CPI", QUORVEL_NONNEGTYPE, 0.04),
                  quorvel_real_var("Volatility Parameter a Nominal", QUORVEL_NONNEGTYPE, 0.07676),
                  quorvel_real_var("Volatility Parameter a Creal", QUORVEL_NONNEGTYPE, 1.057),
                  quorvel_real_var("Volatility Parameter sigma Nominal", QUORVEL_NONNEGTYPE, 0.007),
                  quorvel_real_var("Volatility Parameter sigma Creal", QUORVEL_NONNEGTYPE, 0.0111),
                  quorvel_real_var("Volatility of CPI", QUORVEL_NONNEGTYPE, 0.038),
                  quorvel_real_var("Rho Nominal Creal", QUORVEL_REALTYPE, -0.11),
                  quorvel_real_var("Rho Nominal CPI", QUORVEL_REALTYPE, 0.0),
                  quorvel_real_var("Rho Creal CPI", QUORVEL_REALTYPE, 0.0932)});
static_assert(jarrowyildirim1d_model_params.n == JY1D_NVAR);
inline constexpr auto kJy1dCurrentDate =
    quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_CURRENT_DATE, "Current Date");
inline constexpr auto kJy1dCurrentCpi =
    quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_CURRENT_CPI, "Current CPI");
inline constexpr auto kJy1dANominal = quorvel_param<double>(
    jarrowyildirim1d_model_params, JY1D_A_NOMINAL, "Volatility Parameter a Nominal");
inline constexpr auto kJy1dAReal = quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_A_REAL,
                                                         "Volatility Parameter a Creal");
inline constexpr auto kJy1dSigmaNominal = quorvel_param<double>(
    jarrowyildirim1d_model_params, JY1D_SIGMA_NOMINAL, "Volatility Parameter sigma Nominal");
inline constexpr auto kJy1dSigmaReal = quorvel_param<double>(
    jarrowyildirim1d_model_params, JY1D_SIGMA_REAL, "Volatility Parameter sigma Creal");
inline constexpr auto kJy1dSigmaCpi =
    quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_SIGMA_CPI, "Volatility of CPI");
inline constexpr auto kJy1dRhoNr =
    quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_RHO_NR, "Rho Nominal Creal");
inline constexpr auto kJy1dRhoNi =
    quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_RHO_NI, "Rho Nominal CPI");
inline constexpr auto kJy1dRhoRi =
    quorvel_param<double>(jarrowyildirim1d_model_params, JY1D_RHO_RI, "Rho Creal CPI");

int JarrowYildirim1D_Init(Model *m);
extern Model JarrowYildirim1D_model;

#endif
