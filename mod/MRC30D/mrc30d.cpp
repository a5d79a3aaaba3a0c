// The thirty-stock random-correlation model record.
#include "mod/MRC30D/mrc30d.h"

#include "common/model_domain.h"
#include "common/record_builder.h"

namespace {

VAR mrc30d[MRC30D_NVAR];

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_read_only(quorvel_int_var("Size", QUORVEL_POSINTTYPE, 30, QUORVEL_FIXED)),
     quorvel_real_var("Current Date", QUORVEL_DATETYPE, 0.0),
     quorvel_real_var("Annual Interest Rate", QUORVEL_REALTYPE, 10.0),
     quorvel_real_var("kappa", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("eta", QUORVEL_REALTYPE, 1.0),
     quorvel_real_var("gamma", QUORVEL_REALTYPE, 8.0), quorvel_real_var("a", QUORVEL_REALTYPE, 0.2),
     quorvel_storage_var("InitialStocksWeights", QUORVEL_FILETYPE),
     quorvel_storage_var("LocalVolatilities", QUORVEL_FILETYPE),
     quorvel_storage_var("Basket_Correlation", QUORVEL_FILETYPE),
     quorvel_storage_var("BasketLocalVolatility", QUORVEL_FILETYPE)});
static_assert(kParams.n == MRC30D_NVAR);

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
  quorvel_model_defaults(m, kParams);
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
