// Named, typed reads of a record's parameters and results. A method declares
// one slot per entry it reads, bound at compile time to the list it
// registers: the slot names the entry's label, its position and the C++ type
// of the value, and binding fails to compile when the list holds another
// label at that position or stores the value in another field. Every read
// and write then goes through the slot, never through a hand-picked member
// of the value union.
//
//   enum Param { STEPS = 0, NPAR };
//   constexpr QuorvelVarList kParams =
//       quorvel_list({quorvel_int_var("StepNumber", QUORVEL_POSINTTYPE, 100)});
//   constexpr auto kSteps = quorvel_param<int>(kParams, STEPS, "StepNumber");
//   ...
//   const int n = kSteps(met->Par);
//   kResPrice(met->Res) = price;
#ifndef QUORVEL_COMMON_PARAM_BINDER_H
#define QUORVEL_COMMON_PARAM_BINDER_H

#include "common/record_builder.h"

// The value field that holds a T, and the storage codes it serves.
template <class T>
struct QuorvelValueField;

template <>
struct QuorvelValueField<double> {
  static constexpr bool holds(int code) {
    return quorvel_code_storage(code) == QUORVEL_STORE_DOUBLE;
  }
  static constexpr double VarValue::*member = &VarValue::V_DOUBLE;
};
template <>
struct QuorvelValueField<int> {
  static constexpr bool holds(int code) {
    return quorvel_code_storage(code) == QUORVEL_STORE_INT ||
           quorvel_code_storage(code) == QUORVEL_STORE_ENUM;
  }
  static constexpr int VarValue::*member = &VarValue::V_INT;
};
template <>
struct QuorvelValueField<long> {
  static constexpr bool holds(int code) { return quorvel_code_storage(code) == QUORVEL_STORE_LONG; }
  static constexpr long VarValue::*member = &VarValue::V_LONG;
};
template <>
struct QuorvelValueField<char *> {
  static constexpr bool holds(int code) { return quorvel_code_storage(code) == QUORVEL_STORE_PATH; }
  static constexpr char *VarValue::*member = &VarValue::V_FILENAME;
};
template <>
struct QuorvelValueField<KovaVect *> {
  static constexpr bool holds(int code) { return quorvel_code_storage(code) == QUORVEL_STORE_VECT; }
  static constexpr KovaVect *VarValue::*member = &VarValue::V_VECT;
};
template <>
struct QuorvelValueField<KovaVectInt *> {
  static constexpr bool holds(int code) {
    return quorvel_code_storage(code) == QUORVEL_STORE_INTVECT;
  }
  static constexpr KovaVectInt *VarValue::*member = &VarValue::V_INTVECT;
};
template <>
struct QuorvelValueField<KovaMat *> {
  static constexpr bool holds(int code) { return quorvel_code_storage(code) == QUORVEL_STORE_MAT; }
  static constexpr KovaMat *VarValue::*member = &VarValue::V_MAT;
};
template <>
struct QuorvelValueField<NumFunc_1 *> {
  static constexpr bool holds(int code) { return code == QUORVEL_PAYOFF1TYPE; }
  static constexpr NumFunc_1 *VarValue::*member = &VarValue::V_NUMFUNC_1;
};
template <>
struct QuorvelValueField<NumFunc_2 *> {
  static constexpr bool holds(int code) { return code == QUORVEL_PAYOFF2TYPE; }
  static constexpr NumFunc_2 *VarValue::*member = &VarValue::V_NUMFUNC_2;
};
template <>
struct QuorvelValueField<NumFunc_nd *> {
  static constexpr bool holds(int code) { return code == QUORVEL_PAYOFFNDTYPE; }
  static constexpr NumFunc_nd *VarValue::*member = &VarValue::V_NUMFUNC_ND;
};
template <>
struct QuorvelValueField<VAR *> {
  static constexpr bool holds(int code) { return code == QUORVEL_VARLISTTYPE; }
  static constexpr VAR *VarValue::*member = &VarValue::V_VARLIST;
};

// A checked slot: the entry at pos of a list, whose value is a T.
template <class T>
struct QuorvelParam {
  int pos;
  const char *name;

  T &operator()(VAR *list) const { return list[pos].Vvalue.*QuorvelValueField<T>::member; }
  const T &operator()(const VAR *list) const {
    return list[pos].Vvalue.*QuorvelValueField<T>::member;
  }
  // The same for an untyped parameter array (a compute function's model
  // and option arguments).
  T &operator()(void *list) const { return (*this)(static_cast<VAR *>(list)); }
  const T &operator()(const void *list) const { return (*this)(static_cast<const VAR *>(list)); }
};

namespace quorvel_binder_detail {
constexpr bool same_label(const char *a, const char *b) {
  if (a == nullptr || b == nullptr) return a == b;
  while (*a != '\0' && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}
}  // namespace quorvel_binder_detail

// Whether the entry at pos of list is labelled name and stores a T.
template <class T>
constexpr bool quorvel_slot_fits(const VAR *list, int n, int pos, const char *name) {
  return pos >= 0 && pos < n && quorvel_binder_detail::same_label(list[pos].Vname, name) &&
         QuorvelValueField<T>::holds(list[pos].Vtype);
}

// Binds a slot to a list known at compile time. A label, position or
// storage that does not match the list is a compile error.
template <class T>
consteval QuorvelParam<T> quorvel_param(const QuorvelVarList &list, int pos, const char *name) {
  if (pos < 0 || pos >= list.n) throw "quorvel_param: the position is outside the list";
  if (!quorvel_binder_detail::same_label(list.v[pos].Vname, name))
    throw "quorvel_param: the list holds another label at this position";
  if (!QuorvelValueField<T>::holds(list.v[pos].Vtype))
    throw "quorvel_param: the entry's value is not stored as this type";
  return QuorvelParam<T>{pos, name};
}
template <class T, int N>
consteval QuorvelParam<T> quorvel_param(const VAR (&list)[N], int pos, const char *name) {
  if (pos < 0 || pos >= N) throw "quorvel_param: the position is outside the list";
  if (!quorvel_binder_detail::same_label(list[pos].Vname, name))
    throw "quorvel_param: the list holds another label at this position";
  if (!QuorvelValueField<T>::holds(list[pos].Vtype))
    throw "quorvel_param: the entry's value is not stored as this type";
  return QuorvelParam<T>{pos, name};
}

// The shared result lists' slots.
inline constexpr auto kResPrice = quorvel_param<double>(quorvel_price_delta, RES_PRICE, "Price");
inline constexpr auto kResDelta = quorvel_param<double>(quorvel_price_delta, RES_DELTA, "Delta");
inline constexpr auto kResErrorPrice =
    quorvel_param<double>(quorvel_mc_results, RES_ERROR_PRICE, "Error Price");
inline constexpr auto kResErrorDelta =
    quorvel_param<double>(quorvel_mc_results, RES_ERROR_DELTA, "Error Delta");
inline constexpr auto kResInfPrice =
    quorvel_param<double>(quorvel_mc_results, RES_INF_PRICE, "Inf Price");
inline constexpr auto kResSupPrice =
    quorvel_param<double>(quorvel_mc_results, RES_SUP_PRICE, "Sup Price");
inline constexpr auto kResInfDelta =
    quorvel_param<double>(quorvel_mc_results, RES_INF_DELTA, "Inf Delta");
inline constexpr auto kResSupDelta =
    quorvel_param<double>(quorvel_mc_results, RES_SUP_DELTA, "Sup Delta");

#endif
