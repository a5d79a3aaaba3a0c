// The thirty-stock random-correlation model record.
#include "mod/MRC30D/mrc30d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR mrc30d[MRC30D_NVAR];

// The file each file parameter names in the data directory.
constexpr struct {
  int position;
  const char *file;
} kDataFiles[] = {{MRC30D_INITIAL_WEIGHTS, "InitialStocksWeights.dat"},
                  {MRC30D_LOCAL_VOLATILITIES, "LocalVolatilities.dat"},
                  {MRC30D_BASKET_CORRELATION, "Basket_Correlation.dat"},
                  {MRC30D_BASKET_LOCAL_VOLATILITY, "BasketLocalVolatility.dat"}};

}  // namespace

// Every call completes the file-name buffers that are missing, so that a
// buffer that could not be allocated once is allocated by a later call.
int MRC30D_Init(Model *m) {
  quorvel_model_defaults(m, mrc30d_model_params);
  int status = 0;
  for (const auto &d : kDataFiles)
    status |= quorvel_data_file_default(&m->ModelParams[d.position], d.file);
  return status != 0 ? 2 : 0;
}

namespace {

// The correlations revert at a speed, and move with a volatility, that are
// not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(MRC30D_KAPPA),
                                   domain_not_negative(MRC30D_A)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model MRC30D_model = {"MRC30D",    "mrc30d", mrc30d, QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                      MRC30D_Init, 0,        0,      nullptr};
