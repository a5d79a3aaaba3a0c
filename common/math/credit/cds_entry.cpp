/*
 * Turns plain contract, curve and quote arguments into runs of the credit kit's calibrator and
 * pricers, and turns raised errors into integer return codes. The calibration and the three spread
 * routines put their work in a lambda run by guarded, so an error raised while a pricer is built
 * or evaluated ends in the same place. Checks come first in those lambdas where array sizes,
 * divisions and integer casts depend on them. The knots appended by the calibration have the form
 * the spread routines read as the intensity curve. The two print routines stand apart and do not
 * go through guarded.
 */
#include "common/math/credit/cds_entry.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/error_msg.h"
#include "common/math/credit/cds_cirpp_mc.h"
#include "common/math/credit/cds_gaussian_mapping.h"
#include "common/math/credit/cds_nocorr.h"
#include "common/math/credit/cds_plini.h"

namespace {

// Largest number of premium dates an entry point builds.
constexpr double kMaxPayments = 1e6;

int report(const std::logic_error &e) {
  // The code is chosen by exact comparison with the message text, so a change of wording where the
  // memory error is raised would turn it into COMPUTATION_FAILED.
  const std::string text = e.what();
  std::cout << text << std::endl;
  return text == "Out of memory!" ? MEMORY_ALLOCATION_FAILURE : COMPUTATION_FAILED;
}

// Runs a computation that may raise the kit's errors.
template <class F>
int guarded(F f) {
  try {
    // Results that f has already written through its captured references stay written when it
    // raises afterwards.
    f();
  } catch (const std::logic_error &e) {
    return report(e);
  } catch (const std::bad_alloc &) {
    std::cout << "Out of memory!" << std::endl;
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

void check_payments_per_year(const char *who, int n) {
  if (n < 1)
    throw std::logic_error(std::string("*** Error: ") + who +
                           ": the number of payments per year must be positive.");
}

}  // namespace

int DefaultIntensityCalibration(double R, int n, const std::vector<double> &spreadMat,
                                const std::vector<double> &spreadRates, double r,
                                std::vector<double> &intensityDates,
                                std::vector<double> &intensities) {
  // Two kinds of failure are kept apart: rc holds an error raised inside the lambda, status the
  // code returned by cds_plini_cali. The raised error takes precedence in the final return.
  int status = 0;
  const int rc = guarded([&] {
    if (spreadMat.size() != spreadRates.size())
      throw std::logic_error(
          "*** Error: DefaultIntensityCalibration: spreadMat and spreadRates arrays have not the "
          "same dimension.\\n");
    const std::size_t m = spreadMat.size();
    // The lower bound makes spreadMat[m - 1] valid below, and the upper bound keeps the copy
    // inside the fixed quotes array.
    if (m < 1 || m > static_cast<std::size_t>(PIECEWISE_NUMBER))
      throw std::logic_error(
          "*** Error: DefaultIntensityCalibration: the number of CDS quotes must lie in 1.." +
          std::to_string(PIECEWISE_NUMBER) + ".");
    check_payments_per_year("DefaultIntensityCalibration", n);
    double quotes[PIECEWISE_NUMBER][2];
    for (std::size_t i = 0; i < m; ++i) {
      quotes[i][0] = spreadMat[i];
      quotes[i][1] = spreadRates[i];
    }
    // Premium dates k / n up to the last maturity; the table is sized from
    // their count.
    const double K = std::floor(spreadMat[m - 1] * n + 1e-9);
    // The negated test also refuses a NaN maturity, and the upper limit refuses an infinite one,
    // both before K is cast to an integer. The 1e-9 in K absorbs rounding: a maturity of 0.29 with
    // n = 100 gives 28.999999999999996, which still counts as 29 dates.
    if (!(K >= 1.0) || K > kMaxPayments)
      throw std::logic_error(
          "*** Error: DefaultIntensityCalibration: the last maturity must hold between one and "
          "a million premium dates.");
    std::vector<double> U(static_cast<std::size_t>(K) + 1, 0.0);
    // U[0] stays 0 as the start date. With n = 4 and a last maturity of 5, K is 20 and U holds 21
    // entries, 0, 0.25, ..., 5.
    for (std::size_t k = 1; k < U.size(); ++k) U[k] = static_cast<double>(k) / n;
    double knots[PIECEWISE_NUMBER + 1][2] = {};
    status = cds_plini_cali(r, 1.0 - R, static_cast<int>(K), U.data(), static_cast<int>(m), quotes,
                            knots, {.tolF = 1e-7, .tolX = 1e-4, .maxIter = 50});
    // A failed calibration leaves before the appends, so the caller's vectors keep their contents.
    // On success the m + 1 knots go after whatever the vectors already hold.
    if (status != 0) return;
    for (std::size_t i = 0; i <= m; ++i) {
      intensityDates.push_back(knots[i][0]);
      intensities.push_back(knots[i][1]);
    }
  });
  return rc != 0 ? rc : status;
}

int cds_spread_GaussMap(const CdsInputs &cds, const CdsCurves &curves, double &protection,
                        double &premium, double &spread) {
  const double T = cds.T, R = cds.R;
  const int n = cds.n;
  return guarded([&] {
    check_payments_per_year("cds_spread_GaussMap", n);
    // Premium dates T_k = k / n, k = 1..c + 1, c the whole periods in T.
    const double c = T >= 0.0 ? std::floor(T * n + 1e-9) : -1.0;
    // A negative T passes this test with c = -1 and is refused later by the premium sum in Quote,
    // as is a T shorter than one period (c = 0).
    if (!std::isfinite(T) || c + 1.0 > kMaxPayments)
      throw std::logic_error("*** Error: cds_spread_GaussMap: bad CDS maturity.");
    std::vector<double> dates(1, 0.0);
    // One date more than the c whole periods is built, so the grid reaches past a T lying between
    // two dates. For T = 5 and n = 4, c is 20 and the last date is 5.25.
    for (int k = 1; k <= static_cast<int>(c) + 1; ++k) dates.push_back(static_cast<double>(k) / n);
    CDS_GaussianMapping_Old pricer(cds, curves, dates, 1.0 - R);
    spread = pricer.Quote(T, static_cast<int>(c), protection, premium);
  });
}

int cds_spread_CIRPPMC_CV(const CdsInputs &cds, const CdsCurves &curves, const CdsMonteCarlo &mc,
                          CdsMcLegs &legs, double &spread) {
  const int n = cds.n, nSim = mc.nSim;
  return guarded([&] {
    check_payments_per_year("cds_spread_CIRPPMC_CV", n);
    if (nSim < 2)
      throw std::logic_error("*** Error: cds_spread_CIRPPMC_CV: at least two paths are needed.");
    // The pricer takes the bound literally, so the value 1 has to be resolved here. With sigmaI =
    // 0.1 it becomes 0.4.
    const double b = mc.barrier == 1.0 ? 4.0 * cds.sigmaI : mc.barrier;
    auto build = [&](int paths) {
      CdsMonteCarlo run = mc;
      run.nSim = paths;
      run.barrier = b;
      return std::make_unique<CDS_CIRpp_MC>(cds, curves, run);
    };
    double A, P, F;
    auto pilot = build(1000);
    pilot->MonteCarlo(A, P, F, 1000);
    auto coefficients = build(100);
    // The slopes are centred at the pilot's means, so the pilot has to run before this call.
    coefficients->Estimate_b_and_c(A, P, F, 100);
    auto final_run = build(nSim);
    // Each run has its own pricer object, so the slopes must be copied over before the final
    // spread is computed.
    final_run->_b = coefficients->_b;
    final_run->_c = coefficients->_c;
    spread = final_run->CdsRate_ControlVariate(legs.DL, legs.PL, legs.sDL, legs.sPL);
  });
}

int cds_spread_CIRPPMC_MKT(const CdsInputs &cds, const CdsCurves &curves, double &protection,
                           double &premium, double &spread) {
  return guarded([&] {
    CDS_NoCorr_MarketData pricer(curves.intensityDates, curves.intensities, curves.zcMat,
                                 curves.zcRates, cds.T, static_cast<double>(cds.n), cds.R);
    if (pricer.nPayments < 1)
      throw std::logic_error(
          "*** Error: cds_spread_CIRPPMC_MKT: the maturity holds no premium payment date.");
    // The pricing end is the last premium date, not cds.T. The legs are passed premium first, the
    // reverse of this function's own parameter order.
    spread = pricer.CdsRate(pricer.paymentDates[static_cast<std::size_t>(pricer.nPayments)],
                            pricer.nPayments, premium, protection);
  });
}

int write_plicData(double r, double Z, int nDates, const double *dates, int nQuotes,
                   const double quotes[][2]) {
  std::cout << "\n> The maximum number of calibrating CDS market data cannot "
            << "exceed: " << PIECEWISE_NUMBER
            << ".\nTo effectively change this number, you have to:\n"
            << "  1. change the value of the constant PIECEWISE_NUMBER in the header of the "
               "calibration kit;\n"
            << "  2. rebuild that kit.\n\n";
  std::cout << "> Short-rate characteristics:\n"
            << "constant r = " << r << "\n\n";
  std::cout << "> Calibrating CDS market data characteristics:\n"
            << "Z = " << Z << "\n";
  std::cout << "We have " << nQuotes << " CDS quotes (i.e. R_f's), which are as "
            << "follows:\n";
  for (int i = 0; i < nQuotes; ++i)
    std::cout << "Maturity T = " << quotes[i][0] << ", R_f = " << quotes[i][1] << "\n";
  std::cout << "R_f is paid at times: ";
  // Printing starts at index 1 because dates[0] is the start date; the array must therefore hold
  // nDates + 1 entries.
  for (int i = 1; i <= nDates; ++i) std::cout << " " << dates[i];
  std::cout << " (" << nDates << " payment dates)\n";
  std::cout.flush();
  return 0;
}

int Write2DVector(const double pairs[][2], int n) {
  for (int i = 0; i < n; ++i) std::cout << pairs[i][0] << " " << pairs[i][1] << "\n";
  std::cout.flush();
  return 0;
}
