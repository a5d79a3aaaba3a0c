// The model record VARSWAP3D, its parameters and the working record that
// its pricing methods derive from them.
#include "mod/VARSWAP3D/varswap3d.h"

#include <cmath>
#include <cstdlib>

#include "common/error_msg.h"
#include "common/model_domain.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_bs_impli.h"
#include "opt/STD/STD.h"

namespace {

// Turns the model's parameter slots into a working record that a pricing can use and discard.
// Initialisation fills the slots; a pricing then creates a record from them, completes it from the
// option and finally frees it. Creation stores only minus the current date in T, so completion
// must follow, exactly once, before T, the forward or the discount is used. The record holds its
// own copies of the two vectors, and its derived fields must be recomputed when nu, kappa or
// sigma0 change.
VAR VarSwap3dim[VARSWAP3D_NVAR + 1] = {};

constexpr double kNu[3] = {0.8, 0.5, 0.3};
constexpr double kKappa[3] = {2.0, 1.5, 0.8};

// sqrt(kappa_k) sqrt(2) for each entry; null when memory runs out.
KovaVect *diffusion_scales(const KovaVect *kappa) {
  KovaVect *v = kova_vect_create_from_zero(kappa->size);
  if (v == nullptr) return nullptr;
  // For example, kappa = 2 gives sqrt(2) * sqrt(2) = 2.
  for (int k = 0; k < kappa->size; k++) v->array[k] = std::sqrt(kappa->array[k]) * M_SQRT2;
  return v;
}

}  // namespace

int VARSWAP3D_Init(Model *m) {
  VAR *p = m->ModelParams;
  int status = 0;
  if (quorvel_model_defaults(m, varswap3d_model_params)) {
    status |= quorvel_vector_default(&p[VARSWAP3D_NU], 3, kNu);
    status |= quorvel_vector_default(&p[VARSWAP3D_KAPPA], 3, kKappa);
  }
  // These run on every call, not just the first, so a vector that has gone missing is rebuilt. The
  // statuses are OR-ed, which lets one test below catch a failure in any of the calls.
  status |= quorvel_vector_fill_default(&p[VARSWAP3D_NU], 3, 0.2);
  status |= quorvel_vector_fill_default(&p[VARSWAP3D_KAPPA], 3, 0.2);
  if (status != 0) {
    Fprintf(0, "%s\n", error_msg[MEMORY_ALLOCATION_FAILURE]);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return 0;
}

int varswap3d_check_vectors(const VAR *mod) {
  const KovaVect *nu = kVarswap3dNu(mod);
  const KovaVect *kappa = kVarswap3dKappa(mod);
  if (nu == nullptr || kappa == nullptr) {
    Fprintf(2, "\"Volatility of Volatility\" and \"Mean Reversion Factor\" must be given\n");
    return UNTREATED_CASE;
  }
  if (nu->size != kappa->size) {
    Fprintf(2,
            "\"Volatility of Volatility\" (%d entries) and \"Mean Reversion Factor\" (%d "
            "entries) must have the same length\n",
            nu->size, kappa->size);
    return UNTREATED_CASE;
  }
  return 0;
}

svs_model *svs_model_create_from_Model(const VAR *mod) {
  const KovaVect *nu = kVarswap3dNu(mod);
  const KovaVect *kappa = kVarswap3dKappa(mod);
  if (nu == nullptr || kappa == nullptr) return nullptr;
  // Zeroed memory keeps the vector pointers null until they are set, so initialisation and cleanup
  // never free a stray address.
  svs_model *m = static_cast<svs_model *>(std::calloc(1, sizeof(svs_model)));
  if (m == nullptr) return nullptr;
  m->nb_factors = nu->size;
  // Half of the time to maturity: with a current date of 0.5 and a maturity of 2, T is -0.5 here
  // and 1.5 once the option is added.
  m->T = -kVarswap3dCurrentDate(mod);
  m->S0 = kVarswap3dSpot(mod);
  // Annual percentages become continuous rates: 10 gives log(1.1), about 0.0953. A value of -100
  // or less has no finite logarithm.
  m->divid = std::log(1.0 + kVarswap3dDivid(mod) / 100.0);
  m->r = std::log(1.0 + kVarswap3dR(mod) / 100.0);
  m->sigma0 = kVarswap3dSigma0(mod);
  m->rho = kVarswap3dRho(mod);
  m->nu = kova_vect_copy(nu);
  m->kappa = kova_vect_copy(kappa);
  // The short-circuit runs the initialisation only when both copies exist. On any failure the free
  // nulls m, so the caller receives null.
  if (m->nu == nullptr || m->kappa == nullptr || svs_model_initialise(m) != 0) svs_model_free(&m);
  return m;
}

double svs_model_initialise_from_Option(svs_model *m, const VAR *opt) {
  const NumFunc_1 *payoff = kStdPayoff(opt);
  // The payoff is recognised by its function address; anything other than Call counts as not a
  // call.
  m->is_call = payoff->Compute == &Call ? 1 : 0;
  m->strike = kStdPayoffStrike(payoff->Par);
  m->T += kStdMaturity(opt);
  // Forward and discount both depend on T, so they come after the maturity has been added.
  m->fwd = kova_forward_price(m->S0, m->r, m->divid, m->T);
  m->discount = std::exp(-m->r * m->T);
  return m->discount;
}

double svs_sigma_time(svs_model *m, double) {
  m->sigma = m->sigma0;
  m->sigma2 = m->sigma0 * m->sigma0;
  return m->sigma2;
}

int svs_model_initialise(svs_model *m) {
  // Dropping the old scales first lets the function be called again on the same record without
  // leaking them.
  kova_vect_free(&m->sqrt2kappa);
  m->sqrt2kappa = diffusion_scales(m->kappa);
  if (m->sqrt2kappa == nullptr) return MEMORY_ALLOCATION_FAILURE;
  m->sum_nu = 0.0;
  for (int k = 0; k < m->nu->size; k++) m->sum_nu += m->nu->array[k];
  svs_sigma_time(m, 0.0);
  return 0;
}

void svs_model_free(svs_model **m) {
  if (m == nullptr || *m == nullptr) return;
  kova_vect_free(&(*m)->nu);
  kova_vect_free(&(*m)->kappa);
  kova_vect_free(&(*m)->sqrt2kappa);
  std::free(*m);
  *m = nullptr;
}

namespace {

// The base volatility and every factor's volatility and mean reversion are not negative.
constexpr DomainBound kBounds[] = {domain_not_negative(VARSWAP3D_SIGMA0),
                                   domain_not_negative(VARSWAP3D_NU),
                                   domain_not_negative(VARSWAP3D_KAPPA)};

int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBounds});
}

}  // namespace

Model VARSWAP3D_model = {"VARSWAP3D",
                         "VarSwap3dim",
                         VarSwap3dim,
                         QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                         VARSWAP3D_Init,
                         0,
                         0,
                         nullptr};
