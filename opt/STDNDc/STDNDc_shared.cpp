// The initialisation steps shared by the CDO options.
#include <iterator>

#include "opt/STDND/STDND.h"
#include "opt/STDNDc/STDNDc.h"

// Prepares a CDO option in two stages: the model and pool size are refreshed on every call, then
// the defaults are stored only while opt->init is not 1. A true return marks the call that dropped
// the tranches, after which the second function can fill them.
bool STDNDc_init_defaults(VAR *vars, Option *opt, Model *mod, int settable, double date,
                          int defaults) {
  // The pool size follows the model's first parameter at every call.
  if (mod != nullptr && mod->Init != nullptr) mod->Init(mod);
  STDND_size_from_model(&vars[STDNDC_COMPANIES], mod);
  if (opt->init == 1) return false;
  opt->nvar = STDNDC_NVAR;
  opt->init = 1;
  opt->settable_count = settable;
  vars[STDNDC_MATURITY].Vvalue.V_DOUBLE = 5.0;
  vars[STDNDC_DATE].Vvalue.V_DOUBLE = date;
  vars[STDNDC_DEFAULTS].Vvalue.V_INT = defaults;
  // With maturity 5 this gives floor(4 * 5) = 20 payment dates, so the option check accepts the
  // pair.
  vars[STDNDC_COUPONS].Vvalue.V_INT = 4;
  vars[STDNDC_NOMINALS].Vvalue.V_INT = STDNDC_HOMOGENEOUS;
  free_quorvel_var(&vars[STDNDC_TRANCHES]);
  return true;
}

int STDNDc_default_tranches(VAR *vars) {
  // Points already present are kept, so a user's tranches are not overwritten.
  if (vars[STDNDC_TRANCHES].Vvalue.V_VECT != nullptr) return 0;
  static const double tranches[] = {0.0, 0.03, 0.06, 0.1, 1.0};
  vars[STDNDC_TRANCHES].Vvalue.V_VECT =
      kova_vect_create_from_ptr(static_cast<int>(std::size(tranches)), tranches);
  return vars[STDNDC_TRANCHES].Vvalue.V_VECT == nullptr ? 1 : 0;
}
