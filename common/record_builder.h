// Builders of catalogue records: one parameter or result (name, type code,
// default value, iteration state), fixed-size lists of them, the shared
// price/delta result list, and whole pricing-method records. Everything is
// constexpr, so a record built with them is initialised at compile time.
#ifndef QUORVEL_COMMON_RECORD_BUILDER_H
#define QUORVEL_COMMON_RECORD_BUILDER_H

#include <initializer_list>

#include "common/catalogue.h"

// One parameter or result. The value is the default: an int (integer, enum
// key and step-count codes), a double or a long according to the type's
// storage kind.
// Each builder writes the field of its value's type, and takes only a code
// stored in that field: a record that declared a count with a code stored
// as an int (or a real with an integer code) would have its value read and
// written through another field than the one holding it. In a record built
// at compile time a mismatch does not compile.
constexpr VAR quorvel_int_var(const char *name, int type, int value, int state = QUORVEL_ITERABLE) {
  if (quorvel_code_storage(type) != QUORVEL_STORE_INT)
    throw "quorvel_int_var: the code is not stored as an int";
  return VAR{name, type, VarValue{.V_INT = value}, nullptr, state, 0, nullptr};
}
constexpr VAR quorvel_real_var(const char *name, int type, double value,
                               int state = QUORVEL_ITERABLE) {
  if (quorvel_code_storage(type) != QUORVEL_STORE_DOUBLE)
    throw "quorvel_real_var: the code is not stored as a double";
  return VAR{name, type, VarValue{.V_DOUBLE = value}, nullptr, state, 0, nullptr};
}
constexpr VAR quorvel_long_var(const char *name, int type, long value,
                               int state = QUORVEL_ITERABLE) {
  if (quorvel_code_storage(type) != QUORVEL_STORE_LONG)
    throw "quorvel_long_var: the code is not stored as a long";
  return VAR{name, type, VarValue{.V_LONG = value}, nullptr, state, 0, nullptr};
}
constexpr VAR quorvel_enum_var(const char *name, QuorvelEnum *values, int key,
                               int state = QUORVEL_ITERABLE) {
  return VAR{name, QUORVEL_ENUMTYPE, VarValue{.V_INT = key}, values, state, 0, nullptr};
}
// A real result (written by the compute function, 0 until then).
constexpr VAR quorvel_result(const char *name) {
  return quorvel_real_var(name, QUORVEL_REALTYPE, 0.0);
}

// Up to QUORVEL_METHOD_NPAR - 1 entries, ended by a null entry.
struct QuorvelVarList {
  VAR v[QUORVEL_METHOD_NPAR] = {};
  int n = 0;
};

constexpr QuorvelVarList quorvel_list(std::initializer_list<VAR> vars) {
  QuorvelVarList list;
  for (const VAR &v : vars) {
    if (list.n + 1 >= QUORVEL_METHOD_NPAR) throw "too many entries for a record list";
    list.v[list.n++] = v;
  }
  return list;
}

// The entries of a followed by those of b.
constexpr QuorvelVarList quorvel_join(const QuorvelVarList &a, const QuorvelVarList &b) {
  QuorvelVarList list = a;
  for (int i = 0; i < b.n; i++) {
    if (list.n + 1 >= QUORVEL_METHOD_NPAR) throw "too many entries for a record list";
    list.v[list.n++] = b.v[i];
  }
  return list;
}

// A record without parameters.
inline constexpr QuorvelVarList quorvel_no_params{};

// The results of most pricing methods: "Price" then "Delta".
enum QuorvelPriceDeltaResult { RES_PRICE = 0, RES_DELTA = 1, RES_PRICE_DELTA_N = 2 };
inline constexpr QuorvelVarList quorvel_price_delta =
    quorvel_list({quorvel_result("Price"), quorvel_result("Delta")});

// The results of the Monte Carlo methods: price and delta, their errors and
// their confidence intervals.
enum QuorvelMcResult {
  RES_ERROR_PRICE = 2,
  RES_ERROR_DELTA = 3,
  RES_INF_PRICE = 4,
  RES_SUP_PRICE = 5,
  RES_INF_DELTA = 6,
  RES_SUP_DELTA = 7,
  RES_MC_N = 8
};
inline constexpr QuorvelVarList quorvel_mc_results = quorvel_join(
    quorvel_price_delta, quorvel_list({quorvel_result("Error Price"), quorvel_result("Error Delta"),
                                       quorvel_result("Inf Price"), quorvel_result("Sup Price"),
                                       quorvel_result("Inf Delta"), quorvel_result("Sup Delta")}));

// A pricing-method record. Its parameters start at their defaults; Init
// restores them with quorvel_method_defaults after the record was released.
constexpr PricingMethod quorvel_method(const char *name, const QuorvelVarList &params,
                                       int (*compute)(void *, void *, PricingMethod *),
                                       const QuorvelVarList &results,
                                       int (*chk_opt)(Option *, Model *),
                                       int (*check)(int, Planning *, PricingMethod *),
                                       int (*init)(PricingMethod *, Option *)) {
  PricingMethod m{};
  m.Name = name;
  for (int i = 0; i < QUORVEL_METHOD_NPAR; i++) m.Par[i] = params.v[i];
  m.Compute = compute;
  for (int i = 0; i < QUORVEL_METHOD_NPAR; i++) m.Res[i] = results.v[i];
  m.ChkOpt = chk_opt;
  m.Check = check;
  m.Init = init;
  m.init = 0;
  m.HelpDocName = nullptr;
  return m;
}

// Init step shared by method records: on the first call (init 0) marks the
// record initialised and sets each parameter value to its default in
// params. Returns true on that first call, false afterwards.
inline bool quorvel_method_defaults(PricingMethod *met, const QuorvelVarList &params) {
  if (met->init != 0) return false;
  met->init = 1;
  for (int i = 0; i < params.n; i++) met->Par[i].Vvalue = params.v[i].Vvalue;
  return true;
}

// Model Init step: copies the n entries of params (names, types, defaults,
// states, enumerations and setters) into the model's parameter array and
// sets nvar to n.
inline void quorvel_model_params(Model *m, const VAR *params, int n) {
  for (int i = 0; i < n; i++) m->ModelParams[i] = params[i];
  m->nvar = n;
}
inline void quorvel_model_params(Model *m, const QuorvelVarList &params) {
  quorvel_model_params(m, params.v, params.n);
}

// Model Init step: on first use (init not 1) marks the record initialised
// and copies params into it. Returns true on that first use, false
// afterwards (the user's values are kept).
inline bool quorvel_model_defaults(Model *m, const QuorvelVarList &params) {
  if (m->init == 1) return false;
  m->init = 1;
  quorvel_model_params(m, params);
  return true;
}

// What model parameters need besides: a setter, a read-only flag, and
// storage (a vector, a file name) that Init creates after the copy.
constexpr VAR quorvel_with_setter(VAR v, VarSetter setter) {
  v.Vsetter = setter;
  return v;
}
constexpr VAR quorvel_read_only(VAR v) {
  v.Vreadonly = 1;
  return v;
}
// A vector or file parameter without its storage yet.
constexpr VAR quorvel_storage_var(const char *name, int type, int state = QUORVEL_FIXED) {
  return VAR{name, type, VarValue{.V_VECT = nullptr}, nullptr, state, 0, nullptr};
}

// Default storage of a vector or file parameter, created only when the
// parameter holds none (storage it holds is kept with its value). Each
// returns 0, or 1 when the storage cannot be allocated.
//  - the n values;
int quorvel_vector_default(VAR *v, int n, const double *values);
//  - n copies of value;
int quorvel_vector_fill_default(VAR *v, int n, double value);
//  - a path buffer naming file in the data directory (left empty when the
//    name does not fit, rather than cut to another path).
int quorvel_data_file_default(VAR *v, const char *file);

#endif
