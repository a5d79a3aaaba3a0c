// The model record TEMPEREDSTABLE1D, its parameters and the exponent its
// methods share.
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"

#include "common/error_msg.h"
#include "common/record_builder.h"
#include "kova/kova_specfun.h"

namespace {

// Provides the storage and record of the model, and the constants of its jump exponent. The record
// points at this array, and TEMPEREDSTABLE1D_Init loads the parameter defaults into the model. A
// method that needs the power-form exponent calls ts1d_check_exponent first and ts1d_exponent
// after it succeeds.
VAR TemperedStable1dim[TS1D_NVAR + 1] = {};

}  // namespace

int ts1d_check_exponent(const Ts1dModelInputs &in) {
  // The spot is tested for finiteness but not for sign, so a caller that needs a positive spot
  // must check that itself.
  for (double v : {in.S, in.r, in.d, in.alpha_plus, in.alpha_minus, in.lambda_plus, in.lambda_minus,
                   in.c_plus, in.c_minus})
    if (!std::isfinite(v)) {
      Fprintf(2, "Tempered stable model: non-finite parameter\n");
      return COMPUTATION_FAILED;
    }
  if (!(in.alpha_plus > 0.0 && in.alpha_plus < 2.0 && in.alpha_minus > 0.0 &&
        in.alpha_minus < 2.0) ||
      !(in.lambda_plus > 1.0) || !(in.lambda_minus > 0.0) || !(in.c_plus >= 0.0) ||
      !(in.c_minus >= 0.0)) {
    Fprintf(2, "Tempered stable model: parameters out of range\n");
    return COMPUTATION_FAILED;
  }
  // Gamma(-1) is infinite: an index of 1 has a logarithmic exponent that
  // this form does not cover.
  if (in.alpha_plus == 1.0 || in.alpha_minus == 1.0) {
    Fprintf(2, "Tempered stable model: AlphaPlus and AlphaMinus must differ from 1\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

Ts1dExponent ts1d_exponent(const Ts1dModelInputs &in) {
  Ts1dExponent e;
  e.alpha_plus = in.alpha_plus;
  e.alpha_minus = in.alpha_minus;
  e.lambda_plus = in.lambda_plus;
  e.lambda_minus = in.lambda_minus;
  e.g_plus = in.c_plus * kova_tgamma(-in.alpha_plus);
  e.g_minus = in.c_minus * kova_tgamma(-in.alpha_minus);
  return e;
}

int TEMPEREDSTABLE1D_Init(Model *m) {
  quorvel_model_defaults(m, temperedstable1d_model_params);
  return 0;
}

Model TEMPEREDSTABLE1D_model = {"TEMPEREDSTABLE1D",
                                "TemperedStable1dim",
                                TemperedStable1dim,
                                QUORVEL_MODEL_GEN_OPS,
                                TEMPEREDSTABLE1D_Init,
                                0,
                                0,
                                nullptr};
