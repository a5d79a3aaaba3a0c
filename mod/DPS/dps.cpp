// The model record DPS and its parameters.
#include "mod/DPS/dps.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

// Twenty slots: the 19 parameters and one beyond the last.
VAR dps[DPS_NVAR + 1] = {};

}  // namespace

// Installs the defaults only while init is not 1, so repeated calls do not install them again. The
// count is passed separately because kDpsParams is a plain array and not a parameter list.
int DPS_Init(Model *m) {
  if (m->init != 1) {
    m->init = 1;
    quorvel_model_params(m, kDpsParams, DPS_NVAR);
  }
  return 0;
}

namespace {

// The variance process, the jump intensities, the variances of the spot jumps and the means of the
// (exponential) variance jumps.
constexpr DomainBound kBounds[] = {domain_correlation(DPS_RHO),
                                   domain_not_negative(DPS_CURRENT_VARIANCE),
                                   domain_not_negative(DPS_MEAN_REVERSION),
                                   domain_not_negative(DPS_LONG_RUN_VARIANCE),
                                   domain_not_negative(DPS_VOL_OF_VOL),
                                   domain_not_negative(DPS_LAMBDA_SPOT_JUMP),
                                   domain_not_negative(DPS_VARIANCE_SPOT_JUMP),
                                   domain_not_negative(DPS_LAMBDA_VARIANCE_JUMP),
                                   domain_not_negative(DPS_MEAN_VARIANCE_JUMP),
                                   domain_not_negative(DPS_LAMBDA_CORRELATED_JUMP),
                                   domain_not_negative(DPS_VARIANCE_SPOT_JUMP_CORRELATED),
                                   domain_not_negative(DPS_MEAN_VARIANCE_JUMP_CORRELATED)};

// The two mean spot jumps have no entry in kBounds, as a jump in the price may go either way. The
// table asks only that the volatility of volatility be not negative; an exact zero is turned down
// later, in dps_std_fourier.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

// check_domain has to be defined above this record, which names it in the operations macro.
Model DPS_model = {"DPS",    "dps", dps, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                   DPS_Init, 0,     0,   nullptr};
