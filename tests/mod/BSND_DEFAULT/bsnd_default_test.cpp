// The basket model with default risk: its "Model Size" setter takes the
// sizes whose correlation matrix fits the memory budget and refuses the
// others before anything is allocated for them.
#include <gtest/gtest.h>

#include <string>

#include "common/error_msg.h"
#include "common/record_ops.h"
#include "common/run_status.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"

namespace {

// The size of the model's vector parameter of this name.
int vector_size(Model &m, const char *name) {
  const VAR *p = quorvel_find_var(m.ModelParams, m.nvar, name);
  const KovaVect *v = p != nullptr ? p->Vvalue.V_VECT : nullptr;
  return v != nullptr ? v->size : -1;
}

TEST(BsndDefault, ModelSizeSetterRefusesSizesPastTheMemoryBudget) {
  InitErrorMsg();
  Model &m = BSND_DEFAULT_model;
  struct Case {
    int size;
    int kept;  // the size after the setter
    bool refused;
  };
  // 23170^2 doubles fit the default budget of 4 GiB, 23171^2 do not.
  const Case cases[] = {{5, 5, false},         {23170, 23170, false}, {23171, 3, true},
                        {2147483647, 3, true}, {0, 3, true},          {-1, 3, true}};
  for (const Case &c : cases) {
    free_quorvel_model(&m);
    m.init = 0;
    m.Init(&m);
    VAR *params = m.ModelParams;
    ASSERT_NE(params[BSND_DEFAULT_SIZE].Vsetter, nullptr);
    quorvel_run_status_reset();
    params[BSND_DEFAULT_SIZE].Vvalue.V_INT = c.size;
    testing::internal::CaptureStdout();
    params[BSND_DEFAULT_SIZE].Vsetter(params);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(params[BSND_DEFAULT_SIZE].Vvalue.V_INT, c.kept) << c.size;
    for (const char *name : {params[BSND_DEFAULT_SPOT].Vname, params[BSND_DEFAULT_VOLATILITY].Vname,
                             params[BSND_DEFAULT_DIVIDEND].Vname})
      EXPECT_EQ(vector_size(m, name), c.kept) << c.size;
    EXPECT_EQ(quorvel_run_status_failed(), c.refused ? 1 : 0) << c.size;
    if (c.refused)
      EXPECT_NE(text.find("it must be an integer from 1 to 23170"), std::string::npos) << text;
  }
  free_quorvel_model(&m);
  quorvel_run_status_reset();
}

// The adjustments' work grows with the assets times the paths and dates: at
// the default 200000 paths of 10 dates 83 assets are the most taken, and a
// larger model is refused with that range before any path is drawn.
TEST(BsndDefault, AdjustmentsRefuseMoreAssetsThanTheirPathsAllowInAMinute) {
  InitErrorMsg();
  Model &m = BSND_DEFAULT_model;
  free_quorvel_model(&m);
  m.init = 0;
  m.Init(&m);
  m.ModelParams[BSND_DEFAULT_SIZE].Vvalue.V_INT = 84;
  m.ModelParams[BSND_DEFAULT_SIZE].Vsetter(m.ModelParams);
  Option *opt = STDNDr_family[0];
  opt->init = 0;
  opt->Init(opt, &m);
  PricingMethod &met = BSND_DEFAULT_STDNDr_MC_JainOosterlee1NDCVA;
  met.init = 0;
  met.Init(&met, opt);
  testing::internal::CaptureStdout();
  EXPECT_EQ(met.Compute(opt->OptionParams, m.ModelParams, &met), COMPUTATION_FAILED);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("\"Model Size\" is 84; it takes from 1 to 83"), std::string::npos) << text;
  free_quorvel_model(&m);
  quorvel_run_status_reset();
}

}  // namespace
