// Lookups by name for tests and benchmarks: a pricing by its identifier, a
// method of a pricing by its menu name, a model by its identifier, and the
// parameters and results of a method, a dynamic test, a model, an option or
// a payoff by their labels, read in the field of their storage. Nothing is
// found by its position in a table, so that a record moved in its menu or a
// parameter inserted before another leaves the tests reading what they
// mean. A name that is absent throws std::out_of_range with the name and
// the record, which a test reports as its failure.
#ifndef QUORVEL_TESTS_CATALOGUE_LOOKUP_H
#define QUORVEL_TESTS_CATALOGUE_LOOKUP_H

#include <concepts>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "kova/kova_vector.h"

// The pricing with this identifier ("BS1D_STD") in any asset class, or null.
inline Pricing *find_pricing(const char *id) {
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    for (Pricing **p = a->pricings; p != nullptr && *p != nullptr; p++)
      if (std::strcmp((*p)->ID, id) == 0) return *p;
  return nullptr;
}

// The method of the table with this menu name, or null.
inline PricingMethod *find_method(PricingMethod **table, const char *name) {
  for (PricingMethod **m = table; m != nullptr && *m != nullptr; m++)
    if ((*m)->Name != nullptr && std::strcmp((*m)->Name, name) == 0) return *m;
  return nullptr;
}

// The number of methods of the table.
inline int method_count(PricingMethod **table) {
  int n = 0;
  while (table != nullptr && table[n] != nullptr) n++;
  return n;
}

// The method of the pricing ("BS1D_STD") with this menu name ("CF_Call"),
// or null when the pricing does not offer it.
inline PricingMethod *find_method(const char *pricing_id, const char *name) {
  Pricing *p = find_pricing(pricing_id);
  return p != nullptr ? find_method(p->Methods, name) : nullptr;
}

// The same, for a method the test needs: throws when it is not offered.
inline PricingMethod &catalogue_method(const char *pricing_id, const char *name) {
  if (PricingMethod *m = find_method(pricing_id, name)) return *m;
  throw std::out_of_range(std::string("no method \"") + name + "\" in pricing " + pricing_id);
}

// The dynamic test of the table with this name, or null.
inline DynamicTest *find_test(DynamicTest **table, const char *name) {
  for (DynamicTest **t = table; t != nullptr && *t != nullptr; t++)
    if ((*t)->Name != nullptr && std::strcmp((*t)->Name, name) == 0) return *t;
  return nullptr;
}

// The model with this identifier ("BS1D") in the table, or null.
inline Model *find_model(Model **table, const char *id) {
  for (Model **m = table; m != nullptr && *m != nullptr; m++)
    if (std::strcmp((*m)->ID, id) == 0) return *m;
  return nullptr;
}

// The model with this identifier in any asset class, or null.
inline Model *find_model(const char *id) {
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    if (Model *m = find_model(a->models, id)) return m;
  return nullptr;
}

// The pricing of the table with this identifier, or null.
inline Pricing *find_pricing(Pricing **table, const char *id) {
  for (Pricing **p = table; p != nullptr && *p != nullptr; p++)
    if (std::strcmp((*p)->ID, id) == 0) return *p;
  return nullptr;
}

// The family of the table with this identifier ("STD"), or null.
inline Family find_family(Family *table, const char *id) {
  for (Family *f = table; f != nullptr && *f != nullptr; f++)
    if ((*f)[0] != nullptr && std::strcmp((*f)[0]->ID, id) == 0) return *f;
  return nullptr;
}

// The option of the family with this name ("PutAmer"), or null.
inline Option *find_option(Option **family, const char *name) {
  for (Option **o = family; o != nullptr && *o != nullptr; o++)
    if ((*o)->Name != nullptr && std::strcmp((*o)->Name, name) == 0) return *o;
  return nullptr;
}

// The entry of a parameter or result list labelled name; the list ends at
// its first entry without a label.
inline VAR *find_var(VAR *list, int size, const char *name) {
  return quorvel_find_var(list, size, name);
}

inline VAR &named_var(VAR *list, int size, const char *name, const char *kind, const char *owner) {
  if (VAR *v = find_var(list, size, name)) return *v;
  throw std::out_of_range(std::string("no ") + kind + " \"" + name + "\" in " +
                          (owner != nullptr ? owner : "an unnamed record"));
}

// Whether a method has a parameter or a result of this label.
inline bool has_par(PricingMethod &m, const char *name) {
  return find_var(m.Par, QUORVEL_METHOD_NPAR, name) != nullptr;
}
inline bool has_res(PricingMethod &m, const char *name) {
  return find_var(m.Res, QUORVEL_METHOD_NPAR, name) != nullptr;
}

// The labelled entries of a list of at most size entries, for a loop that
// visits each of them: for (VAR &p : entries(m.Par, QUORVEL_METHOD_NPAR))
// ... (the list ends at its first entry without a label).
template <class Entry>
std::span<Entry> entries(Entry *list, int size) {
  if (list == nullptr || size <= 0) return {};
  std::size_t n = 0;
  for (Entry *v = list; n < static_cast<std::size_t>(size) && v->Vname != nullptr; ++v) n++;
  return {list, n};
}
inline std::span<VAR> par_entries(PricingMethod &m) { return entries(m.Par, QUORVEL_METHOD_NPAR); }
inline std::span<VAR> res_entries(PricingMethod &m) { return entries(m.Res, QUORVEL_METHOD_NPAR); }
inline std::span<VAR> par_entries(DynamicTest &t) { return entries(t.Par, QUORVEL_TEST_NPAR); }
inline std::span<VAR> res_entries(DynamicTest &t) { return entries(t.Res, QUORVEL_TEST_NPAR); }
// A model's or an option's parameters.
inline std::span<VAR> par_entries(Model &m) { return entries(m.ModelParams, m.nvar); }
inline std::span<VAR> par_entries(Option &o) { return entries(o.OptionParams, o.nvar); }
// The parameters of a payoff record.
inline std::span<VAR> par_entries(NumFunc_1 &f) { return entries(f.Par, QUORVEL_PAYOFF_NPAR); }
inline std::span<VAR> par_entries(NumFunc_2 &f) { return entries(f.Par, QUORVEL_PAYOFF_NPAR); }
// The list inside a compound parameter (the parameters of a payoff, or a
// nested list, which ends at its first entry without a label); empty for
// any other parameter.
inline std::span<VAR> sub_entries(VAR &v) {
  VAR *list = quorvel_sub_list(&v);
  if (list == nullptr) return {};
  return entries(
      list, v.Vtype == QUORVEL_VARLISTTYPE ? std::numeric_limits<int>::max() : QUORVEL_PAYOFF_NPAR);
}

// The labels of a list's entries in their order, for a test of a record's
// layout: labels(par_entries(BS1D_model)).
inline std::vector<std::string> labels(std::span<const VAR> list) {
  std::vector<std::string> names;
  for (const VAR &v : list) names.emplace_back(v.Vname);
  return names;
}

// The number of parameters or results of a method.
inline int par_count(const PricingMethod &m) {
  return static_cast<int>(entries(m.Par, QUORVEL_METHOD_NPAR).size());
}
inline int res_count(const PricingMethod &m) {
  return static_cast<int>(entries(m.Res, QUORVEL_METHOD_NPAR).size());
}

// A method's parameter or result by its label.
inline VAR &par_of(PricingMethod &m, const char *name) {
  return named_var(m.Par, QUORVEL_METHOD_NPAR, name, "parameter", m.Name);
}
inline VAR &res_of(PricingMethod &m, const char *name) {
  return named_var(m.Res, QUORVEL_METHOD_NPAR, name, "result", m.Name);
}
inline VAR &par_of(PricingMethod *m, const char *name) { return par_of(*m, name); }
inline VAR &res_of(PricingMethod *m, const char *name) { return res_of(*m, name); }

// A dynamic test's parameter or result by its label.
inline VAR &par_of(DynamicTest &t, const char *name) {
  return named_var(t.Par, QUORVEL_TEST_NPAR, name, "parameter", t.Name);
}
inline VAR &res_of(DynamicTest &t, const char *name) {
  return named_var(t.Res, QUORVEL_TEST_NPAR, name, "result", t.Name);
}
inline VAR &par_of(DynamicTest *t, const char *name) { return par_of(*t, name); }
inline VAR &res_of(DynamicTest *t, const char *name) { return res_of(*t, name); }

// A model's or an option's parameter by its label ("Spot", "Maturity").
inline VAR &par_of(Model &m, const char *name) {
  return named_var(m.ModelParams, m.nvar, name, "model parameter", m.ID);
}
inline VAR &par_of(Option &o, const char *name) {
  return named_var(o.OptionParams, o.nvar, name, "option parameter", o.Name);
}
inline VAR &par_of(Model *m, const char *name) { return par_of(*m, name); }
inline VAR &par_of(Option *o, const char *name) { return par_of(*o, name); }

// The entry labelled name of the list inside a compound parameter (a
// payoff's "Strike", an entry of a nested list).
inline VAR &sub_par_of(VAR &compound, const char *name) {
  std::span<VAR> list = sub_entries(compound);
  return named_var(list.data(), static_cast<int>(list.size()), name, "entry", compound.Vname);
}

// A payoff's parameter by its label ("Strike").
inline VAR &par_of(NumFunc_1 &f, const char *name) {
  return named_var(f.Par, QUORVEL_PAYOFF_NPAR, name, "payoff parameter", "a payoff");
}
inline VAR &par_of(NumFunc_2 &f, const char *name) {
  return named_var(f.Par, QUORVEL_PAYOFF_NPAR, name, "payoff parameter", "a payoff");
}
inline VAR &par_of(NumFunc_1 *f, const char *name) { return par_of(*f, name); }
inline VAR &par_of(NumFunc_2 *f, const char *name) { return par_of(*f, name); }

// The value of a parameter or result by its label, in the field of the
// type the caller names (double, long, int for integers and enumeration
// keys, KovaVect *, ...): par_value<int>(met, "StepNumber") = 200. A label
// that is absent, or a parameter stored otherwise than as T, throws
// std::out_of_range naming it, so that a test cannot write an int into a
// real parameter or read a count as a double.
template <class T>
T &typed_value(VAR &v, const char *kind, const char *owner) {
  if (T *field = quorvel_value_field<T>(v)) return *field;
  throw std::out_of_range(std::string("the ") + kind + " \"" + v.Vname + "\" of " +
                          (owner != nullptr ? owner : "an unnamed record") +
                          " is not stored as the type read (storage kind " +
                          std::to_string(quorvel_storage_kind(v.Vtype)) + ")");
}
template <class T>
T &par_value(PricingMethod &m, const char *name) {
  return typed_value<T>(par_of(m, name), "parameter", m.Name);
}
template <class T>
T &res_value(PricingMethod &m, const char *name) {
  return typed_value<T>(res_of(m, name), "result", m.Name);
}
template <class T>
T &par_value(PricingMethod *m, const char *name) {
  return par_value<T>(*m, name);
}
template <class T>
T &res_value(PricingMethod *m, const char *name) {
  return res_value<T>(*m, name);
}
template <class T>
T &par_value(DynamicTest &t, const char *name) {
  return typed_value<T>(par_of(t, name), "parameter", t.Name);
}
template <class T>
T &res_value(DynamicTest &t, const char *name) {
  return typed_value<T>(res_of(t, name), "result", t.Name);
}
template <class T>
T &par_value(DynamicTest *t, const char *name) {
  return par_value<T>(*t, name);
}
template <class T>
T &res_value(DynamicTest *t, const char *name) {
  return res_value<T>(*t, name);
}
template <class T>
T &par_value(Model &m, const char *name) {
  return typed_value<T>(par_of(m, name), "model parameter", m.ID);
}
template <class T>
T &par_value(Option &o, const char *name) {
  return typed_value<T>(par_of(o, name), "option parameter", o.Name);
}
template <class T>
T &par_value(Model *m, const char *name) {
  return par_value<T>(*m, name);
}
template <class T>
T &par_value(Option *o, const char *name) {
  return par_value<T>(*o, name);
}
// A model's vector parameter (the spots of a basket) as its values, and
// set to the values given, its vector resized to their count.
inline std::vector<double> vector_values(Model &m, const char *name) {
  const KovaVect *v = par_value<KovaVect *>(m, name);
  return std::vector<double>(v->array, v->array + v->size);
}
inline void set_vector(Model &m, const char *name, const std::vector<double> &values) {
  KovaVect *v = par_value<KovaVect *>(m, name);
  kova_vect_resize(v, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); i++) v->array[i] = values[i];
}
// The value of the entry labelled name of a list of at most size entries
// (a record's list built in a test): list_value<double>(list, 2, "Spot").
template <class T>
T &list_value(VAR *list, int size, const char *name) {
  return typed_value<T>(named_var(list, size, name, "entry", "the list"), "entry", "the list");
}
// The value of the entry labelled name inside a compound parameter:
// sub_value<double>(par_of(STD_CallEuro, "Payoff"), "Strike").
template <class T>
T &sub_value(VAR &compound, const char *name) {
  return typed_value<T>(sub_par_of(compound, name), "entry", compound.Vname);
}
template <class T>
T &par_value(NumFunc_1 &f, const char *name) {
  return typed_value<T>(par_of(f, name), "payoff parameter", "a payoff");
}
template <class T>
T &par_value(NumFunc_2 &f, const char *name) {
  return typed_value<T>(par_of(f, name), "payoff parameter", "a payoff");
}

// A value to set by label, in a list such as {{"StepNumber", n},
// {"Space Step", 0.01}}. A count or a code is given as the integer it is:
// an int or a long variable needs no cast (held as a double, exact below
// 2^53).
struct NamedValue {
  const char *name;
  double value;
  constexpr NamedValue(const char *label, double v) : name(label), value(v) {}
  template <std::integral Whole>
  constexpr NamedValue(const char *label, Whole v) : name(label), value(static_cast<double>(v)) {}
};

// Sets each named parameter of the list to its value, in the field its
// storage uses (a double, a long count, an int or an enumeration key). A
// fraction given to a whole-number parameter, or a parameter that holds no
// number, throws std::out_of_range naming it instead of being written.
inline void set_named_value(VAR &p, double v, const char *owner) {
  switch (quorvel_storage_kind(p.Vtype)) {
    case QUORVEL_STORE_DOUBLE:
      p.Vvalue.V_DOUBLE = v;
      return;
    case QUORVEL_STORE_LONG:
      if (v == static_cast<double>(static_cast<long>(v))) {
        p.Vvalue.V_LONG = static_cast<long>(v);
        return;
      }
      break;
    case QUORVEL_STORE_INT:
    case QUORVEL_STORE_ENUM:
      if (v == static_cast<double>(static_cast<int>(v))) {
        p.Vvalue.V_INT = static_cast<int>(v);
        return;
      }
      break;
    default:
      throw std::out_of_range(std::string("the parameter \"") + p.Vname + "\" of " +
                              (owner != nullptr ? owner : "an unnamed record") +
                              " holds no number");
  }
  throw std::out_of_range(std::string("the parameter \"") + p.Vname + "\" of " +
                          (owner != nullptr ? owner : "an unnamed record") +
                          " takes a whole number, not " + std::to_string(v));
}
// set_pars(met, {{"StepNumber", 200}}) sets the parameters of a braced
// list, a vector or an array of values.
inline void set_pars(PricingMethod &m, std::span<const NamedValue> values) {
  for (const NamedValue &v : values) set_named_value(par_of(m, v.name), v.value, m.Name);
}
inline void set_pars(PricingMethod &m, std::initializer_list<NamedValue> values) {
  set_pars(m, std::span<const NamedValue>(values.begin(), values.size()));
}
inline void set_pars(DynamicTest &t, std::span<const NamedValue> values) {
  for (const NamedValue &v : values) set_named_value(par_of(t, v.name), v.value, t.Name);
}
inline void set_pars(DynamicTest &t, std::initializer_list<NamedValue> values) {
  set_pars(t, std::span<const NamedValue>(values.begin(), values.size()));
}
// One parameter of a method set by its label: set_par(met, "N iterations", n).
template <class Number>
requires std::is_arithmetic_v<Number>
void set_par(PricingMethod &m, const char *name, Number value) {
  set_named_value(par_of(m, name), NamedValue(name, value).value, m.Name);
}

#endif
