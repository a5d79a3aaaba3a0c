// The model record BSDISDIV1D, its dividend-count setter and the reading of
// its dividend schedule.
#include "mod/BSDISDIV1D/bsdisdiv1d.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/memory_budget.h"
#include "common/model_domain.h"
#include "common/record_builder.h"
#include "common/size_limits.h"
#include "kova/kova_vector.h"

namespace {

VAR BlackScholesDisDiv1dim[BSDISDIV1D_NVAR + 1] = {};

// Sizes one dividend vector to n as set_Nb_Divid describes.
void size_vector(VAR *v, int n, double fill) {
  KovaVect *&vect = kBsdisdiv1dVector(v);
  if (vect == nullptr) {
    vect = kova_vect_create_from_scalar(n, fill);
  } else if (vect->size != n) {
    kova_vect_resize_from_scalar(vect, n, fill);
  }
}

}  // namespace

void set_Nb_Divid(VAR *params) {
  const int n = kBsdisdiv1dNbDivid(params);
  if (n <= 0) return;                           // refused by the parameter's range rule
  if (n > bsdisdiv1d_most_dividends()) return;  // refused when the pricing reads it
  size_vector(&params[BSDISDIV1D_AMOUNTS], n, BSDISDIV1D_DEFAULT_AMOUNT);
  size_vector(&params[BSDISDIV1D_DATES], n, BSDISDIV1D_DEFAULT_DATE);
}

int BSDISDIV1D_Init(Model *m) {
  quorvel_model_defaults(m, kBsdisdiv1dModelParams);
  set_Nb_Divid(m->ModelParams);
  return 0;
}

namespace {

// A dividend is a cash amount paid out of the stock: not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(BSDISDIV1D_AMOUNTS)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model BSDISDIV1D_model = {"BSDISDIV1D",
                          "BlackScholesDisDiv1dim",
                          BlackScholesDisDiv1dim,
                          QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                          BSDISDIV1D_Init,
                          0,
                          0,
                          nullptr};

long long bsdisdiv1d_most_dividends() {
  return static_cast<long long>(quorvel_memory_budget() / (4 * sizeof(double)));
}

int bsdisdiv1d_model_inputs(const VAR *params, BsdisdivInputs *in) {
  const int count = kBsdisdiv1dNbDivid(params);
  if (count > bsdisdiv1d_most_dividends())
    return quorvel_count_range_check("BSDISDIV1D", "Number of Discrete Dividends", count, 1,
                                     bsdisdiv1d_most_dividends(),
                                     "(the dividend vectors and schedule must fit the memory "
                                     "budget)");
  in->S = kBsdisdiv1dSpot(params);
  in->sigma = kBsdisdiv1dVolatility(params);
  in->r = std::log(1.0 + kBsdisdiv1dInterest(params) / 100.0);
  in->t0 = kBsdisdiv1dCurrentDate(params);
  in->dividends.clear();
  const KovaVect *dates = kBsdisdiv1dDates(params);
  const KovaVect *amounts = kBsdisdiv1dAmounts(params);
  if (dates == nullptr || dates->size < 1) {
    Fprintf(0, "Dividend Dates: at least one date is needed\n");
    return COMPUTATION_FAILED;
  }
  if (amounts == nullptr || amounts->size < dates->size) {
    Fprintf(0, "Dividend Amounts: one amount is needed for each of the %d dividend dates\n",
            dates->size);
    return COMPUTATION_FAILED;
  }
  in->dividends.reserve(dates->size);
  for (int l = 0; l < dates->size; l++)
    in->dividends.push_back({dates->array[l], amounts->array[l]});
  return QUORVEL_OK;
}

int bsdisdiv1d_dividend_step(double t, double dt, int N) {
  if (!(t >= 0)) return -1;  // also a date that is not a number
  // j: the first grid index whose time is at or after t (N past the grid).
  const double q = std::ceil(t / dt);
  int j = q >= N ? N : static_cast<int>(q);
  while (j > 0 && (j - 1) * dt >= t) j--;
  while (j < N && j * dt < t) j++;
  if (j == 0) return 0;
  const double tj = j * dt, tprev = (j - 1) * dt;
  if (std::fabs(t - tj) < 1e-10 || tj - t < t - tprev) return j;
  return j - 1;
}
