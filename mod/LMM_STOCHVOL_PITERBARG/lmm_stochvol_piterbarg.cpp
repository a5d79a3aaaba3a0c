// The model record LMM_STOCHVOL_PITERBARG and its parameters.
#include "mod/LMM_STOCHVOL_PITERBARG/lmm_stochvol_piterbarg.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR Lmm_StochVol_Piterbarg[LMMPIT_NVAR + 1] = {};

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_enum_var("Initial Yield Curve", &QuorvelEnumFlat, LMMPIT_FLAT_CURVE),
     quorvel_real_var("Variance Speed of Mean Reversion", QUORVEL_REALTYPE, 2.0),
     quorvel_real_var("Variance Volatility", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Skews:(a(Tn-t)+b)exp(-c(Tn-t))+d : a", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("b", QUORVEL_REALTYPE, 0.1), quorvel_real_var("c", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("d", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("Vols:(a(Tn-t)+b)exp(-c(Tn-t))+d : a", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("b", QUORVEL_REALTYPE, 0.1), quorvel_real_var("c", QUORVEL_REALTYPE, 0.1),
     quorvel_real_var("d", QUORVEL_REALTYPE, 0.1)});
static_assert(kParams.n == LMMPIT_NVAR);

// The member parameter of a curve choice. The members live in the shared
// enumeration, so every model offering this choice reads the same storage.
VAR *member(VAR *choice, int key) { return lookup_quorvel_enum_par(choice, key); }

}  // namespace

int LMM_STOCHVOL_PITERBARG_Init(Model *m) {
  VAR *choice = &m->ModelParams[LMMPIT_INITIAL_YIELD_CURVE];
  if (quorvel_model_defaults(m, kParams)) {
    *member(choice, LMMPIT_FLAT_CURVE) =
        quorvel_real_var("Yield Value", QUORVEL_NONNEGTYPE, 0.05, QUORVEL_FIXED);
    // Back to the default curve file: a path another record left is released.
    VAR *curve = member(choice, LMMPIT_FILE_CURVE);
    if (curve->Vtype == QUORVEL_FILETYPE) free(curve->Vvalue.V_FILENAME);
    *curve = quorvel_storage_var("Yield Curve", QUORVEL_FILETYPE);
  }
  if (quorvel_data_file_default(member(choice, LMMPIT_FILE_CURVE), "initialyield.dat") != 0)
    return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

double LMM_STOCHVOL_PITERBARG_GetYield(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LMMPIT_INITIAL_YIELD_CURVE], LMMPIT_FLAT_CURVE)
      ->Vvalue.V_DOUBLE;
}

char *LMM_STOCHVOL_PITERBARG_GetCurve(const VAR *model_params) {
  return lookup_quorvel_enum_par(&model_params[LMMPIT_INITIAL_YIELD_CURVE], LMMPIT_FILE_CURVE)
      ->Vvalue.V_FILENAME;
}

namespace {

// The variance reverts to 1 at a speed and with a volatility that are not
// negative.
constexpr DomainBound kBounds[] = {domain_not_negative(LMMPIT_VAR_SPEED),
                                   domain_not_negative(LMMPIT_VAR_VOLATILITY)};

// The largest volatility the Fourier pricing of the approximation resolves:
// above it (100, that is 10 000 % a year) the integral loses the option's
// value and returns about 0 where the price tends to its upper bound.
constexpr double kMaxVolatility = 100.0;

// The least and the greatest value of g(s) = (a s + b) e^(-c s) + d over
// s >= 0 (infinite when g is unbounded).
void function_range(double a, double b, double c, double d, double *lo, double *hi) {
  auto g = [&](double s) { return (a * s + b) * std::exp(-c * s) + d; };
  *lo = *hi = g(0.0);
  // The limit as s grows.
  double tail;
  if (c > 0.0)
    tail = d;
  else if (a != 0.0)
    tail = a > 0.0 ? INFINITY : -INFINITY;
  else if (c < 0.0 && b != 0.0)
    tail = b > 0.0 ? INFINITY : -INFINITY;
  else
    tail = b + d;
  *lo = std::fmin(*lo, tail);
  *hi = std::fmax(*hi, tail);
  // The one turning point of (a s + b) e^(-c s): s = 1/c - b/a.
  if (a != 0.0 && c != 0.0) {
    const double s = 1.0 / c - b / a;
    if (s > 0.0 && std::isfinite(s)) {
      *lo = std::fmin(*lo, g(s));
      *hi = std::fmax(*hi, g(s));
    }
  }
}

// Every forward rate's volatility (a (Tn - t) + b) exp(-c (Tn - t)) + d
// must lie between 0 and kMaxVolatility at every time to its reset.
int volatility_function(const VAR *params) {
  const double a = params[LMMPIT_VOL_A].Vvalue.V_DOUBLE, b = params[LMMPIT_VOL_B].Vvalue.V_DOUBLE,
               c = params[LMMPIT_VOL_C].Vvalue.V_DOUBLE, d = params[LMMPIT_VOL_D].Vvalue.V_DOUBLE;
  double lo = 0.0, hi = 0.0;
  function_range(a, b, c, d, &lo, &hi);
  if (lo >= 0.0 && hi <= kMaxVolatility) return 0;
  const std::string what = "the volatility (a s + b) exp(-c s) + d with a = " +
                           quorvel_domain_number(a) + ", b = " + quorvel_domain_number(b) +
                           ", c = " + quorvel_domain_number(c) + ", d = " +
                           quorvel_domain_number(d) + " (it ranges from " +
                           quorvel_domain_number(lo) + " to " + quorvel_domain_number(hi) +
                           " over s >= 0)";
  quorvel_domain_refuse_text(what.c_str(), ("a function between 0 and " +
                                            quorvel_domain_number(kMaxVolatility) +
                                            " at every time s >= 0 to a reset date")
                                               .c_str());
  return 1;
}

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds, {}, volatility_function});
}

}  // namespace

Model LMM_STOCHVOL_PITERBARG_model = {"LMM_STOCHVOL_PITERBARG",
                                      "Lmm_StochVol_Piterbarg",
                                      Lmm_StochVol_Piterbarg,
                                      QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                                      LMM_STOCHVOL_PITERBARG_Init,
                                      0,
                                      0,
                                      nullptr};
