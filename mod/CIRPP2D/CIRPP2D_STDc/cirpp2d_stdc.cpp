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
  if (date_past_maturity(mod->ModelParams[CIRPP2D_CURRENT_DATE].Vvalue.V_DOUBLE,
                         opt->OptionParams[STDC_MATURITY].Vvalue.V_DOUBLE, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

CirPP2dInputs cirpp2d_inputs(const void *Opt, const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  CirPP2dInputs in;
  in.calibration = mod[CIRPP2D_CALIBRATION].Vvalue.V_INT;
  in.r0 = mod[CIRPP2D_R0].Vvalue.V_DOUBLE;
  in.kR = mod[CIRPP2D_SPEED_R].Vvalue.V_DOUBLE;
  in.thetaR = mod[CIRPP2D_MEAN_R].Vvalue.V_DOUBLE;
  in.sigmaR = mod[CIRPP2D_VOLATILITY_R].Vvalue.V_DOUBLE;
  in.l0 = mod[CIRPP2D_I0].Vvalue.V_DOUBLE;
  in.kI = mod[CIRPP2D_SPEED_I].Vvalue.V_DOUBLE;
  in.thetaI = mod[CIRPP2D_MEAN_I].Vvalue.V_DOUBLE;
  in.sigmaI = mod[CIRPP2D_VOLATILITY_I].Vvalue.V_DOUBLE;
  in.rho = mod[CIRPP2D_RHO].Vvalue.V_DOUBLE;
  in.tau = kStdcMaturity(opt) - mod[CIRPP2D_CURRENT_DATE].Vvalue.V_DOUBLE;
  in.payments = kStdcNbOfPayments(opt);
  in.recovery = kStdcRecovery(opt);
  return in;
}

bool cirpp2d_read_pairs(const char *path, std::vector<double> &first, std::vector<double> &second) {
  std::ifstream f(path);
  if (!f) return false;
  double a, b;
  while (f >> a >> b) {
    first.push_back(a);
    second.push_back(b);
  }
  return true;
}

int cirpp2d_market(const CirPP2dInputs &in, CirPP2dMarket *market) {
  if (!cirpp2d_read_pairs(data_file("zcb.txt").c_str(), market->zc_dates, market->zc_prices))
    return UNABLE_TO_OPEN_FILE;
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
