// Domain checks of model parameters: interval rules on scalars and vector
// entries, positive semi-definite correlation blocks, and the model's own
// rules between parameters.
#include "common/model_domain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/record_ops.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace {

// NaN is refused first because an infinite bound accepts its side without comparing, so a rule
// with no finite bound would otherwise let NaN through.
bool inside(const DomainBound &b, double x) {
  if (std::isnan(x)) return false;
  const bool lo_ok = std::isinf(b.lo) ? true : b.lo_open ? x > b.lo : x >= b.lo;
  const bool hi_ok = std::isinf(b.hi) ? true : b.hi_open ? x < b.hi : x <= b.hi;
  return lo_ok && hi_ok;
}

// The value a rule reads: the parameter's real value, or one entry of its
// real vector. False when the parameter holds no such value.
bool value_at(const VAR &v, int entry, double *x) {
  if (v.Vtype == QUORVEL_VECTORTYPE) {
    const KovaVect *vec = v.Vvalue.V_VECT;
    // A missing vector or an entry past its end yields no value rather than a bad one, so the
    // callers skip the rule.
    if (vec == nullptr || entry < 0 || entry >= vec->size) return false;
    *x = vec->array[entry];
    return true;
  }
  if (quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_DOUBLE) {
    *x = v.Vvalue.V_DOUBLE;
    return true;
  }
  if (quorvel_storage_kind(v.Vtype) == QUORVEL_STORE_INT) {
    *x = v.Vvalue.V_INT;
    return true;
  }
  return false;
}

// Entries are counted from 0 in the code and from 1 in messages: entry 0 of a vector reads "entry
// 1 of" its name.
std::string entry_name(const VAR &v, int entry) {
  const std::string name = v.Vname != nullptr ? v.Vname : "";
  if (v.Vtype != QUORVEL_VECTORTYPE) return name;
  return "entry " + std::to_string(entry + 1) + " of " + name;
}

// Returns the number of values refused, each with its own message. A rule on a position outside
// the parameters or on a hidden parameter counts nothing.
int bound_bad(const VAR *params, int nvar, const DomainBound &b) {
  if (b.param < 0 || b.param >= nvar) return 0;
  const VAR &v = params[b.param];
  if (v.Viterable == QUORVEL_HIDDEN) return 0;
  int first = b.entry, last = b.entry;
  if (v.Vtype == QUORVEL_VECTORTYPE && b.entry == QUORVEL_EVERY_ENTRY) {
    first = 0;
    // A null vector gives last = -1, so the loop below does not run.
    last = v.Vvalue.V_VECT != nullptr ? v.Vvalue.V_VECT->size - 1 : -1;
  }
  int bad = 0;
  // A scalar passes through once whatever its entry number, since value_at ignores the entry for
  // scalars.
  for (int k = first; k <= last; k++) {
    double x = 0;
    if (!value_at(v, k, &x) || inside(b, x)) continue;
    quorvel_domain_refuse(entry_name(v, k).c_str(), x, quorvel_domain_range_text(b).c_str());
    bad++;
  }
  return bad;
}

// Builds the full symmetric matrix from the entries above the diagonal, stored row by row: for n =
// 3, upper[0], upper[1] and upper[2] are the pairs (0,1), (0,2) and (1,2). A block counts as one
// refusal at most, and as none when an entry cannot be read.
int block_bad(const VAR *params, int nvar, const CorrelationBlock &c) {
  const int n = c.n;
  // n assets need n(n-1)/2 entries, so this bound keeps k inside the upper array.
  if (n < 2 || n * (n - 1) / 2 > CorrelationBlock::MAX_ENTRIES) return 0;
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  std::string names;
  int k = 0;
  for (int i = 0; i < n; i++) {
    a[i * n + i] = 1.0;
    for (int j = i + 1; j < n; j++, k++) {
      const DomainEntry &e = c.upper[k];
      if (e.param < 0 || e.param >= nvar) return 0;
      double x = 0;
      if (!value_at(params[e.param], e.entry, &x)) return 0;
      // A correlation outside [-1, 1] (or NaN) is refused by its own rule.
      if (!(x >= -1.0 && x <= 1.0)) return 0;
      a[i * n + j] = a[j * n + i] = x;
      if (!names.empty()) names += ", ";
      names += entry_name(params[e.param], e.entry);
    }
  }
  // Entries can each be valid and still not fit together: 0.9, 0.9 and -0.9 give the determinant 1
  // - 1.458 - 2.43 = -2.888, which is negative.
  if (quorvel_positive_semidefinite(a.data(), n)) return 0;
  quorvel_domain_refuse_text(("the correlations " + names).c_str(),
                             "a positive semi-definite correlation matrix");
  return 1;
}

// Returning a reference to the local static lets the setter assign through it and the check read
// the same pointer; it is null until one is set.
ModelDomainObserver &domain_observer() {
  static ModelDomainObserver observer = nullptr;
  return observer;
}

}  // namespace

std::string quorvel_domain_number(double x) {
  char buf[64];
  snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

// Both positions must be valid and hold real values, as neither is checked here. The result, 0 or
// 1, can be added to a count of bad values.
int quorvel_domain_not_below(const VAR *params, int param, int lower) {
  const double lo = params[lower].Vvalue.V_DOUBLE;
  const double x = params[param].Vvalue.V_DOUBLE;
  // Written as an acceptance test so that a NaN on either side fails it and is refused.
  if (x >= lo) return 0;
  const std::string range = std::string("at least ") +
                            (params[lower].Vname != nullptr ? params[lower].Vname : "") + " (" +
                            quorvel_domain_number(lo) + ")";
  quorvel_domain_refuse(params[param].Vname, x, range.c_str());
  return 1;
}

void quorvel_domain_refuse(const char *name, double value, const char *range) {
  Fprintf(0, "\nBad value %s for %s: it must be %s\n", quorvel_domain_number(value).c_str(),
          name != nullptr ? name : "", range);
}

void quorvel_domain_refuse_text(const char *what, const char *range) {
  Fprintf(0, "\nBad values: %s must form %s\n", what, range);
}

// The wording follows which ends are finite and open: 0 to 1 closed reads "between 0 and 1", and
// with 0 excluded "greater than 0 and at most 1".
std::string quorvel_domain_range_text(const DomainBound &b) {
  const bool lo = !std::isinf(b.lo), hi = !std::isinf(b.hi);
  const std::string l = quorvel_domain_number(b.lo), h = quorvel_domain_number(b.hi);
  if (lo && hi) {
    if (!b.lo_open && !b.hi_open) return "between " + l + " and " + h;
    return std::string(b.lo_open ? "greater than " : "at least ") + l +
           (b.hi_open ? " and less than " : " and at most ") + h;
  }
  if (lo) return (b.lo_open ? "greater than " : "at least ") + l;
  if (hi) return (b.hi_open ? "less than " : "at most ") + h;
  return "a number";
}

// Decides by the sign of the smallest eigenvalues, up to rounding. An empty matrix passes; a
// matrix with a non-finite entry, or one whose eigenvalues cannot be computed, does not.
bool quorvel_positive_semidefinite(const double *a, int n) {
  if (n <= 0) return true;
  double scale = 0;
  for (int i = 0; i < n * n; i++) {
    if (!std::isfinite(a[i])) return false;
    scale = std::fmax(scale, std::fabs(a[i]));
  }
  KovaMat *A = kova_mat_create_from_ptr(n, n, a);
  KovaVect *v = kova_vect_create(n);
  bool ok = false;
  if (A != nullptr && v != nullptr && kova_mat_eigen(v, nullptr, A, 0) == 0) {
    ok = true;
    // Rounding leaves a singular matrix (two correlations of 1) with an
    // eigenvalue a few ulps below zero.
    const double tol = 1e-12 * n * (scale > 0 ? scale : 1.0);
    // The tolerance grows with the size and the largest entry: for a 3 x 3 correlation matrix it
    // is 3e-12, so an eigenvalue of -1e-15 passes and -0.01 fails.
    for (int i = 0; i < n; i++) ok = ok && v->array[i] >= -tol;
  }
  kova_mat_free(&A);
  kova_vect_free(&v);
  return ok;
}

int quorvel_annual_rates_bad(const VAR *params, int nvar) {
  if (params == nullptr) return 0;
  int bad = 0;
  for (int i = 0; i < nvar; i++) {
    const char *name = params[i].Vname != nullptr ? params[i].Vname : "";
    // Only the first 20 characters are compared, the length of either label, so a name that
    // continues after it is matched too.
    if (strncmp(name, "Annual Interest Rate", 20) != 0 &&
        strncmp(name, "Annual Dividend Rate", 20) != 0)
      continue;
    if (params[i].Vtype != QUORVEL_VECTORTYPE &&
        quorvel_storage_kind(params[i].Vtype) != QUORVEL_STORE_DOUBLE)
      continue;
    DomainBound b = domain_above(i, -100.0);
    bad += bound_bad(params, nvar, b);
  }
  return bad;
}

// Every rule runs even after a refusal, so one pass reports all of them. The relations function
// therefore also sees values that their own bounds have just refused.
int quorvel_domain_bad(const VAR *params, int nvar, const ModelDomain &d) {
  if (params == nullptr) return 0;
  int bad = 0;
  for (const DomainBound &b : d.bounds) bad += bound_bad(params, nvar, b);
  for (const CorrelationBlock &c : d.blocks) bad += block_bad(params, nvar, c);
  if (d.relations != nullptr) bad += d.relations(params);
  return bad;
}

void quorvel_set_model_domain_observer(ModelDomainObserver observer) {
  domain_observer() = observer;
}

// The observer is told of the model and its domain before any check, whatever the outcome. The
// count then adds up refusals, not parameters: a value that breaks several rules is counted for
// each.
int chk_model_domain(int user, Planning *p, Model *m, const ModelDomain &d) {
  if (domain_observer() != nullptr) domain_observer()(m, d);
  int bad = 0;
  for (int i = 0; i < m->nvar; i++) bad += ChkVar(p, &m->ModelParams[i]);
  bad += quorvel_annual_rates_bad(m->ModelParams, m->nvar);
  bad += quorvel_domain_bad(m->ModelParams, m->nvar, d);
  return quorvel_model_check_result(user, m, bad);
}
