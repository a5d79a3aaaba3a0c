// The check of the STDNDc options: the framework's checks of the values, then
// the tranches and the payment dates every tranche pricer needs.
#include <cmath>
#include <string>

#include "common/model_domain.h"
#include "common/record_ops.h"
#include "opt/STDNDc/STDNDc.h"

namespace {

// Payment dates are the integer part of f T, allowing for the rounding of
// the product (11 x 15/11 is 14.999999999999998 in doubles).
constexpr double kDateCountSlack = 1e-9;

std::string entry(int k, const VAR &v) {
  return "entry " + std::to_string(k + 1) + " of " + v.Vname;
}

}  // namespace

int STDNDc_check_cdo(int user, Planning *p, Option *o) {
  int bad = chk_option_gen(1, p, o);
  const VAR &tranches = o->OptionParams[STDNDC_TRANCHES];
  const KovaVect *K = tranches.Vvalue.V_VECT;
  if (K == nullptr || K->size < 2) {
    quorvel_domain_refuse_text((std::string(tranches.Vname) + " of " +
                                std::to_string(K != nullptr ? K->size : 0) + " entries")
                                   .c_str(),
                               "at least two attachment points");
    bad++;
  } else {
    for (int k = 0; k < K->size; k++) {
      const double a = K->array[k];
      if (!(a >= 0.0 && a <= 1.0)) {
        quorvel_domain_refuse(entry(k, tranches).c_str(), a,
                              "between 0 and 1 (a fraction of the pool's nominal)");
        bad++;
      } else if (k > 0 && !(a > K->array[k - 1])) {
        quorvel_domain_refuse(entry(k, tranches).c_str(), a,
                              ("greater than " + entry(k - 1, tranches) + " (" +
                               quorvel_domain_number(K->array[k - 1]) + "): the points increase")
                                  .c_str());
        bad++;
      }
    }
  }
  const VAR &coupons = o->OptionParams[STDNDC_COUPONS];
  const VAR &maturity = o->OptionParams[STDNDC_MATURITY];
  const int f = coupons.Vvalue.V_INT;
  const double T = maturity.Vvalue.V_DOUBLE;
  if (f < 1) {
    quorvel_domain_refuse(coupons.Vname, f, "at least 1");
    bad++;
  } else if (!(std::floor(f * T + kDateCountSlack) >= 1.0) && T >= 0.0) {
    quorvel_domain_refuse(maturity.Vname, T,
                          ("at least one coupon period, 1/" + std::to_string(f) +
                           " of a year: no premium is paid before the first payment date")
                              .c_str());
    bad++;
  }
  return quorvel_option_check_result(user, o, bad);
}
