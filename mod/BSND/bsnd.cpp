// The N-dimensional Black-Scholes model record.
#include "mod/BSND/bsnd.h"

#include <cmath>
#include <string>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/var.h"
#include "kova/kova_vector.h"

namespace {

// Holds a basket model's parameter list, keeps its per-asset vectors in step with the asset count,
// and turns it into the plain numbers the pricing methods read. BSND_Init sets the defaults and
// then creates the vectors; set_Model_Size refills them when the count changes. The size check and
// the domain relations each add up their errors instead of stopping at the first bad parameter.
// bsnd_model_inputs copies the values out and converts annual percentages to continuous rates.
VAR BlackScholesndim[BSND_NVAR];

// Every asset's default spot, volatility and dividend rate.
constexpr QuorvelParam<KovaVect *> kAssetVectors[3] = {kBsndSpot, kBsndVolatility, kBsndDividend};
// Entry k belongs to kAssetVectors[k], so both arrays must keep the same order.
constexpr double kAssetDefaults[3] = {100.0, 0.2, 0.0};

}  // namespace

void set_Model_Size(VAR *params) {
  const int n = kBsndSize(params);
  // Reading the same size again (a second pass over the model's parameters)
  // must not wipe the spots, volatilities and dividends entered for it.
  bool same = true;
  for (int k = 0; k < 3; k++) {
    const KovaVect *v = kAssetVectors[k](params);
    // A vector not yet created is no mismatch; if all three are null the function returns without
    // creating them.
    if (v != nullptr && v->size != n) same = false;
  }
  if (same) return;
  // One mismatch resets all three vectors, so entered values survive in none of them.
  for (int k = 0; k < 3; k++) {
    KovaVect *v = kAssetVectors[k](params);
    if (v == nullptr) continue;
    kova_vect_resize(v, n);
    kova_vect_set_all(v, kAssetDefaults[k]);
  }
}

int bsnd_check_sizes(int user, Planning *p, Model *m) {
  char help[QUORVEL_MAX_PATH] = "";
  // The path is left empty (after the message) when it does not fit.
  get_model_helpfile(m, help);
  if (help[0] == '\0') return PATH_TOO_LONG;
  int bad = 0;
  for (int i = 0; i < m->nvar; i++) bad += ChkVar(p, &m->ModelParams[i]);
  const int n = kBsndSize(m->ModelParams);
  for (int i = 0; i < m->nvar; i++) {
    const VAR &v = m->ModelParams[i];
    if (v.Vtype != QUORVEL_VECTORTYPE) continue;
    const KovaVect *x = v.Vvalue.V_VECT;  // raw: every vector entry of the list, by its type
    // A null vector counts as one error, like a wrong size.
    if (x == nullptr || x->size != n) bad++;
  }
  return Valid(user, bad, help);
}

int BSND_Check(int user, Planning *p, Model *m) { return bsnd_check_sizes(user, p, m); }

int bsnd_domain_relations(const VAR *params) {
  const int n = kBsndSize(params);
  int bad = 0;
  for (const QuorvelParam<KovaVect *> &slot : kAssetVectors) {
    const VAR &v = params[slot.pos];
    const KovaVect *x = slot(params);
    // A null vector is reported as having 0 entries.
    const int size = x != nullptr ? x->size : 0;
    if (size == n) continue;
    const std::string range = std::to_string(n) + " entries (the Model Size)";
    quorvel_domain_refuse_text(
        (std::string(v.Vname) + " of " + std::to_string(size) + " entries").c_str(), range.c_str());
    bad++;
  }
  const double rho = kBsndCorrelation(params);
  // The test n > 1 keeps the division away from zero. With n = 3 the bound is -0.5: a rho of -0.6
  // is refused, -0.5 passes.
  if (n > 1 && rho < -1.0 / (n - 1)) {
    const std::string range =
        "at least -1/(Model Size - 1) = " + quorvel_domain_number(-1.0 / (n - 1)) +
        " (a positive semi-definite correlation matrix)";
    quorvel_domain_refuse(params[BSND_CORRELATION].Vname, rho, range.c_str());
    bad++;
  }
  return bad;
}

BsndInputs bsnd_model_inputs(const VAR *params) {
  BsndInputs in;
  const KovaVect *s = kBsndSpot(params);
  const KovaVect *v = kBsndVolatility(params);
  const KovaVect *q = kBsndDividend(params);
  // A null Spot gives d = 0, so the loop below never dereferences it.
  in.d = s != nullptr ? s->size : 0;
  in.t0 = kBsndCurrentDate(params);
  in.spot.assign(in.d, 0.0);
  in.sigma.assign(in.d, 0.0);
  in.q.assign(in.d, 0.0);
  for (int i = 0; i < in.d; i++) {
    in.spot[i] = s->array[i];
    // Assets beyond the end of a shorter vector keep the 0.0 assigned above.
    if (v != nullptr && i < v->size) in.sigma[i] = v->array[i];
    if (q != nullptr && i < q->size) in.q[i] = std::log(1.0 + q->array[i] / 100.0);
  }
  in.rho = kBsndCorrelation(params);
  // The default of 5.0 gives ln(1.05), about 0.0488.
  in.r = std::log(1.0 + kBsndInterest(params) / 100.0);
  return in;
}

int bsnd_inputs_consistent(const VAR *params) {
  const KovaVect *s = kBsndSpot(params);
  const KovaVect *v = kBsndVolatility(params);
  const KovaVect *q = kBsndDividend(params);
  // The null tests come first because the size tests dereference the pointers.
  if (s == nullptr || v == nullptr || q == nullptr || s->size < 1 || v->size != s->size ||
      q->size != s->size) {
    Fprintf(0, "Spot, Volatility and Annual Dividend Rate need one entry per asset\n");
    return COMPUTATION_FAILED;
  }
  return QUORVEL_OK;
}

int bsnd_asset_vectors(VAR *params) {
  int status = 0;
  // OR-ing the statuses lets the remaining vectors be tried after one fails.
  for (int k = 0; k < 3; k++)
    status |= quorvel_vector_fill_default(&params[kAssetVectors[k].pos], kBsndSize(params),
                                          kAssetDefaults[k]);
  return status;
}

int BSND_Init(Model *m) {
  // The defaults must come first, since bsnd_asset_vectors reads Model Size from the list.
  if (quorvel_model_defaults(m, bsnd_params)) bsnd_asset_vectors(m->ModelParams);
  return 0;
}

namespace {

// Joins the fixed bounds of kBsndDomain with the relations that depend on Model Size, which
// constant bounds cannot express.
int check_domain(int user, Planning *p, Model *m) {
  return chk_model_domain(user, p, m, {kBsndDomain, {}, bsnd_domain_relations});
}

}  // namespace

Model BSND_model = {"BSND",
                    "BlackScholesndim",
                    BlackScholesndim,
                    QUORVEL_MODEL_DOMAIN_OPS(check_domain),
                    BSND_Init,
                    0,
                    0,
                    nullptr};
