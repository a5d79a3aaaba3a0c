// The model record LMM1D and its parameters.
#include "mod/LMM1D/lmm1d.h"

#include "common/record_builder.h"

namespace {

// The keys are those of Lmm1dFactorKey, whose LMM1D_ONE_FACTOR is the default in
// lmm1d_model_params; the null label closes the list.
QuorvelEnumMember nbfact_members[] = {
    {"1: Flat Volatility", LMM1D_ONE_FACTOR, 0, {}},
    {"2: Second Volatility factor", LMM1D_TWO_FACTORS, 0, {}},
    {nullptr, 0, 0, {}},
};

VAR LMM1d[LMM1D_NVAR + 1] = {};

}  // namespace

QuorvelEnum nbfact = {sizeof(QuorvelEnumMember), nbfact_members, "nbfact"};

// Returns 0 whatever quorvel_model_defaults reports; that result only decides whether the help
// name is set.
int LMM1D_Init(Model *m) {
  if (quorvel_model_defaults(m, lmm1d_model_params)) m->HelpDocName = "LMM1D";
  return 0;
}

Model LMM1D_model = {"LMM1D", "LMM1d", LMM1d, QUORVEL_MODEL_GEN_OPS, LMM1D_Init, 0, 0, nullptr};
