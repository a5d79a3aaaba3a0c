// The mathematical domain of a model's parameters (a correlation between -1
// and 1, a variance or a volatility of variance not negative, a CGMY index
// below 2, a correlation matrix positive semi-definite, ...). A model whose
// parameters have such a domain puts chk_model_domain in its check slot: the
// one check that the menus, the batch reader, every method run and the
// interpreter plug-in go through, so a value outside the domain is refused
// there, once, with a message naming the parameter and its range.
#ifndef QUORVEL_COMMON_MODEL_DOMAIN_H
#define QUORVEL_COMMON_MODEL_DOMAIN_H

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>

#include "common/catalogue.h"
#include "common/planning.h"
#include "common/record_ops.h"
#include "common/var.h"

// The entry of a vector parameter a rule reads; every entry, or the value of
// a scalar parameter.
constexpr int QUORVEL_EVERY_ENTRY = -1;

// An interval that a real parameter (or entries of a real vector parameter)
// must lie in. An infinite bound is no bound; a NaN value is always refused.
struct DomainBound {
  int param;
  int entry;
  double lo, hi;
  bool lo_open, hi_open;
};

constexpr double QUORVEL_NO_BOUND = std::numeric_limits<double>::infinity();

constexpr DomainBound domain_at_least(int param, double lo, int entry = QUORVEL_EVERY_ENTRY) {
  return {param, entry, lo, QUORVEL_NO_BOUND, false, true};
}
constexpr DomainBound domain_above(int param, double lo, int entry = QUORVEL_EVERY_ENTRY) {
  return {param, entry, lo, QUORVEL_NO_BOUND, true, true};
}
constexpr DomainBound domain_below(int param, double hi, int entry = QUORVEL_EVERY_ENTRY) {
  return {param, entry, -QUORVEL_NO_BOUND, hi, true, true};
}
constexpr DomainBound domain_between(int param, double lo, double hi,
                                     int entry = QUORVEL_EVERY_ENTRY) {
  return {param, entry, lo, hi, false, false};
}
constexpr DomainBound domain_open(int param, double lo, double hi,
                                  int entry = QUORVEL_EVERY_ENTRY) {
  return {param, entry, lo, hi, true, true};
}
constexpr DomainBound domain_not_negative(int param, int entry = QUORVEL_EVERY_ENTRY) {
  return domain_at_least(param, 0.0, entry);
}
constexpr DomainBound domain_correlation(int param, int entry = QUORVEL_EVERY_ENTRY) {
  return domain_between(param, -1.0, 1.0, entry);
}

// One correlation of a block: a scalar parameter, or one entry of a vector.
struct DomainEntry {
  int param;
  int entry;
};

// Correlations that form an n by n matrix with unit diagonal, which must be
// positive semi-definite. The entries are the upper triangle row by row:
// (1,2), (1,3), ..., (1,n), (2,3), ..., (n-1,n).
struct CorrelationBlock {
  static constexpr int MAX_ENTRIES = 10;
  int n;
  DomainEntry upper[MAX_ENTRIES];
};

// The domain of one model: interval rules, correlation blocks, and rules
// between parameters that the model writes itself (null when none): they
// print a message for each refused value (quorvel_domain_refuse) and
// return how many they refused.
struct ModelDomain {
  std::span<const DomainBound> bounds{};
  std::span<const CorrelationBlock> blocks{};
  int (*relations)(const VAR *params) = nullptr;
};

// Two lists of bounds as one (a model that extends another's domain).
template <std::size_t A, std::size_t B>
constexpr std::array<DomainBound, A + B> domain_join(const std::array<DomainBound, A> &a,
                                                     const std::array<DomainBound, B> &b) {
  std::array<DomainBound, A + B> r{};
  for (std::size_t i = 0; i < A; i++) r[i] = a[i];
  for (std::size_t i = 0; i < B; i++) r[A + i] = b[i];
  return r;
}

// The four operations of a model record whose check is its own domain
// check (for the Get, FGet, Show and Check slots).
#define QUORVEL_MODEL_DOMAIN_OPS(check) Get_model_gen, FGet_model_gen, Show_model_gen, check

// The number of values of params outside the domain, each reported on the
// screen as "Bad value <x> for <name>: it must be <range>".
int quorvel_domain_bad(const VAR *params, int nvar, const ModelDomain &d);

// The rates entered in percent per year whose continuous rate is
// log(1 + x/100) (the parameters whose name begins with "Annual Interest
// Rate" or "Annual Dividend Rate", scalars or vectors) must be greater than
// -100. Every model check applies this rule; the count of refused values.
int quorvel_annual_rates_bad(const VAR *params, int nvar);

// The check slot of a model with a domain: the checks of chk_model_gen plus
// the domain's.
int chk_model_domain(int user, Planning *p, Model *m, const ModelDomain &d);

// A reader of the domains: called by chk_model_domain with the model and its
// domain before the values are checked. The help-document generator states
// each model's domain through it; null (the default) in every other run.
using ModelDomainObserver = void (*)(const Model *m, const ModelDomain &d);
void quorvel_set_model_domain_observer(ModelDomainObserver observer);

// 1 (after the report) when the real parameter param is below the real
// parameter lower (an upper volatility bound below the lower one), else 0.
int quorvel_domain_not_below(const VAR *params, int param, int lower);

// The report of one refused value.
void quorvel_domain_refuse(const char *name, double value, const char *range);
// The same for a refusal that concerns several values together.
void quorvel_domain_refuse_text(const char *what, const char *range);

// A number as the messages write it (%g).
std::string quorvel_domain_number(double x);

// The range of a bound as text: "between -1 and 1", "at least 0", ...
std::string quorvel_domain_range_text(const DomainBound &b);

// Whether the symmetric n by n matrix a (row by row) is positive
// semi-definite, up to rounding.
bool quorvel_positive_semidefinite(const double *a, int n);

#endif
