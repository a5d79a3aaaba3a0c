// The pricing record CirPP2D_STDc: its method table, its date check, and
// the market data the two methods read.
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"

#include <fstream>
#include <string>

#include "common/date_check.h"
#include "common/error_msg.h"
#include "common/math/credit/cds_entry.h"
#include "common/paths.h"
#include "common/record_builder.h"
#include "opt/STDc/STDc.h"

namespace {

// The constant short rate of the intensity calibration.
constexpr double kCalibrationRate = 0.03;

std::string data_file(const char *name) { return std::string(quorvel_data_dir) + path_sep + name; }

}  // namespace

int CirPP2D_STDc_ChkMix(Option *opt, Model *mod) {
  if (date_past_maturity(kCirpp2dCurrentDate(mod->ModelParams),
                         kStdcMaturity(opt->OptionParams), DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Opt and Mod are the parameter arrays themselves, whereas CirPP2D_STDc_ChkMix gets whole records
// and reaches into their OptionParams and ModelParams.
CirPP2dInputs cirpp2d_inputs(const void *Opt, const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  CirPP2dInputs in;
  in.calibration = kCirpp2dCalibration(mod);
  in.r0 = kCirpp2dR0(mod);
  in.kR = kCirpp2dSpeedR(mod);
  in.thetaR = kCirpp2dMeanR(mod);
  in.sigmaR = kCirpp2dVolatilityR(mod);
  in.l0 = kCirpp2dI0(mod);
  in.kI = kCirpp2dSpeedI(mod);
  in.thetaI = kCirpp2dMeanI(mod);
  in.sigmaI = kCirpp2dVolatilityI(mod);
  in.rho = kCirpp2dRho(mod);
  // Pricing counts time from the current date: a maturity of 5 at date 1 gives tau = 4.
  in.tau = kStdcMaturity(opt) - kCirpp2dCurrentDate(mod);
  in.payments = kStdcNbOfPayments(opt);
  in.recovery = kStdcRecovery(opt);
  return in;
}

// The calibration key is left out, since it only selects the intensity source in cirpp2d_market.
// Designated initializers must follow the member order of CdsInputs.
CdsInputs cirpp2d_cds_inputs(const CirPP2dInputs &in) {
  return {.T = in.tau,
          .n = in.payments,
          .R = in.recovery,
          .kR = in.kR,
          .thetaR = in.thetaR,
          .sigmaR = in.sigmaR,
          .r0 = in.r0,
          .kI = in.kI,
          .thetaI = in.thetaI,
          .sigmaI = in.sigmaI,
          .lambda0 = in.l0,
          .rho = in.rho};
}

bool cirpp2d_read_pairs(const char *path, std::vector<double> &first, std::vector<double> &second) {
  std::ifstream f(path);
  if (!f) return false;
  double a, b;
  // Both numbers must parse before either is stored, so the vectors grow by the same count: "1
  // 0.95 2 0.9 3" appends two pairs. An opened file without numbers appends nothing and still
  // returns true.
  while (f >> a >> b) {
    first.push_back(a);
    second.push_back(b);
  }
  return true;
}

int cirpp2d_market(const CirPP2dInputs &in, CirPP2dMarket *market) {
  // The temporary string of data_file lives until the whole condition is evaluated, so the c_str()
  // pointer stays valid during the call.
  if (!cirpp2d_read_pairs(data_file("zcb.txt").c_str(), market->zc_dates, market->zc_prices))
    return UNABLE_TO_OPEN_FILE;
  // Any key other than CIRPP2D_INTENSITY_FILE takes this branch. The calibration uses the recovery
  // and payment count of the contract being priced, so the intensity curve changes with the
  // option, not only with the quotes.
  if (in.calibration != CIRPP2D_INTENSITY_FILE) {
    std::vector<double> maturities, spreads;
    if (!cirpp2d_read_pairs(data_file("cds.txt").c_str(), maturities, spreads))
      return UNABLE_TO_OPEN_FILE;
    return DefaultIntensityCalibration(in.recovery, in.payments, maturities, spreads,
                                       kCalibrationRate, market->intensity_dates,
                                       market->intensities);
  }
  if (!cirpp2d_read_pairs(data_file("intensity.txt").c_str(), market->intensity_dates,
                          market->intensities))
    return UNABLE_TO_OPEN_FILE;
  return 0;
}

PricingMethod *CirPP2D_STDc_methods[] = {&CirPP2D_STDc_CF_GAUSSMAPPING_CDS, &CirPP2D_STDc_MC_CIRPP,
                                         nullptr};

DynamicTest *CirPP2D_STDc_tests[] = {nullptr};

Pricing CirPP2D_STDc_pricing = {"CirPP2D_STDc", CirPP2D_STDc_methods, CirPP2D_STDc_tests,
                                CirPP2D_STDc_ChkMix};
