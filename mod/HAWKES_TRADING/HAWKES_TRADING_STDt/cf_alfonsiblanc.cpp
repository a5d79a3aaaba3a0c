// The expected cost of the optimal execution in closed form, for order
// flows without cross excitation whose self excitation equals the decay
// speed of the intensities.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HAWKES_TRADING/HAWKES_TRADING_STDt/hawkes_trading_stdt.h"
#include "opt/STDt/STDt.h"

namespace {

// Evaluates the expected execution cost as an explicit polynomial-and-logarithm expression, with
// no simulation or time grid, and publishes it as a pricing method. The calculation routine
// unpacks the option and model records and hands them to the formula, which writes straight into
// the result slot. The slot is tested for a finite value only after that write. Parameters outside
// the formula's special case are refused before anything is written.
enum CfResult { CF_COST = 0 };
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Cost")});
constexpr auto kResultCost = quorvel_param<double>(kResults, CF_COST, "Cost");

}  // namespace

// X counts as a position to sell, so proceeds enter with a minus sign and the cost is normally
// negative. Divides by rho, q and 1 - eps, so none of them may be zero.
int Theoretical_Cost(double *cost, double T, double X, const HawkesTradingInputs &p) {
  const double rho = p.rho, nu = p.nu, eps = p.eps, D0 = p.D0, P0 = p.P0, mu = p.mu,
               kappa = p.kappa, phi = p.phi, psi = p.psi, lb0 = p.lb0, ls0 = p.ls0, q = p.q,
               m = p.m;
  // Written as a negated conjunction so that a NaN parameter is refused too. In this case kappa -
  // phi + psi is almost 0: the expected buy-sell imbalance does not decay.
  if (!(psi <= 1e-8 && std::fabs(kappa - phi) <= 1e-8)) {
    Fprintf(0,
            "CF_AlfonsiBlanc: the closed form needs no cross excitation (Cross Excitation at "
            "most 1e-8) and a self excitation equal to the average speed (within 1e-8)\n");
    return UNTREATED_CASE;
  }
  const double rT = rho * T;
  const double rT2 = rT * rT, rT3 = rT2 * rT, rT4 = rT3 * rT, rT5 = rT4 * rT;
  const double m2 = m * m;
  const double L = std::log(1.0 + rT / 2.0);
  const double Gt = T / 2.0 - L / rho;
  // Equals m^2 (1 + (1 - kappa/rho)^2), so it is never below m^2: m = 700, kappa = 20 and rho = 70
  // give 740000.
  const double Q = 2.0 * m2 - (2.0 * rho - kappa) * kappa * m2 / (rho * rho);
  const double A = (lb0 - ls0) * m / rho;
  const double s = 1.0 / (rT + 2.0);
  // With D0 = -0.005, q = 200000, nu = 0.4, rT = 70 and A = -100, this is -1000 + 15 * 100 = 500.
  const double B = D0 * q - (nu * rT / 2.0 + 1.0) * A;
  const double a = 1.0 / (1.0 - eps);
  // X1 and X2 are proportional to the baseline mu and do not depend on the position.
  const double X1 = (rT5 / 40.0 + rT4 / 4.0 + rT3) *
                    (-kappa * kappa * kappa * mu * nu * nu * m2 * a / (12.0 * std::pow(rho, 4)));
  const double X2 =
      (kappa * kappa * mu * nu * (1.0 - nu) * m2 * a / (6.0 * rho * rho * rho)) *
          (1.0 - kappa / rho) * rT3 -
      2.0 * kappa * mu * (1.0 - nu) * (1.0 - nu) * a * Q * ((2.0 / rho + T) * Gt - T * T / 4.0);
  // At T = 0 only X * X / 2 survives, and the cost becomes X^2 / (2q) - (P0 + D0) X, a single
  // block sale.
  const double X3 = -a * nu * nu * rT3 * A * A / 48.0 + rT * s * B * X +
                    (eps / 2.0 + (1.0 - eps) * s) * X * X - (a / 2.0) * rT * s * B * B +
                    (lb0 + ls0) * (-(rT4 / 24.0 + rT3 / 3.0 + rT2) * kappa * kappa * nu * nu * m2 *
                                       a / (8.0 * rho * rho * rho) +
                                   (nu * kappa * (1.0 - nu) * m2 * a / (4.0 * rho * rho)) *
                                       (1.0 - kappa / rho) * rT2 -
                                   (1.0 - nu) * (1.0 - nu) * a * Q * Gt);
  *cost = (X1 + X2 + X3) / q - (P0 + D0) * X;
  return 0;
}

namespace {

int CALC_HAWKES_TRADING_STDt_CF_AlfonsiBlanc(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const HawkesTradingInputs p = hawkes_trading_inputs(static_cast<const VAR *>(Mod));
  double *cost = &kResultCost(met->Res);
  // The refusal has already printed its message, so the code is just passed on.
  if (int err = Theoretical_Cost(cost, kStdtMaturity(opt), kStdtInitialPosition(opt), p))
    return err;
  if (int err = quorvel_finite({*cost})) {
    Fprintf(0, "CF_AlfonsiBlanc gave a cost that is not a number for these inputs\n");
    return err;
  }
  return 0;
}

}  // namespace

static constexpr QuorvelAccepts HAWKES_TRADING_STDt_CF_AlfonsiBlanc_accepts =
    quorvel_accepts({"OptimalExecution"});

PricingMethod HAWKES_TRADING_STDt_CF_AlfonsiBlanc =
    quorvel_method("CF_AlfonsiBlanc", quorvel_no_params, CALC_HAWKES_TRADING_STDt_CF_AlfonsiBlanc,
                   kResults, quorvel_chk_accepts<HAWKES_TRADING_STDt_CF_AlfonsiBlanc_accepts>,
                   CHK_ok, quorvel_method_init<quorvel_no_params>);
