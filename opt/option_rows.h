// Option families written as one table: the descriptions each parameter
// position of the family takes, the payoff records each record slot takes,
// and one row per option choosing among them. The storage of every option
// (its parameter list and its payoff records) is built from the table at
// compile time and holds what a record holds before its first
// initialisation; the family's one initialiser writes the defaults of the
// option it is given, in position order.
#ifndef QUORVEL_OPT_OPTION_ROWS_H
#define QUORVEL_OPT_OPTION_ROWS_H

#include "common/catalogue.h"
#include "common/param_binder.h"
#include "common/payoff.h"

// A value a parameter holds: none, an integer, a real number, the option's
// payoff record of a slot, or a real number computed from the option's
// parameters written before it.
enum OptionValueKind {
  OPTION_VALUE_NONE = 0,
  OPTION_VALUE_INT = 1,
  OPTION_VALUE_REAL = 2,
  OPTION_VALUE_RECORD = 3,
  OPTION_VALUE_COMPUTED = 4
};

struct OptionValue {
  OptionValueKind kind = OPTION_VALUE_NONE;
  int i = 0;     // the integer, or the record slot
  double x = 0;  // the real number
  double (*computed)(const VAR *opt) = nullptr;
};

constexpr OptionValue option_int(int v) { return {OPTION_VALUE_INT, v, 0, nullptr}; }
constexpr OptionValue option_real(double v) { return {OPTION_VALUE_REAL, 0, v, nullptr}; }
constexpr OptionValue option_record(int slot) { return {OPTION_VALUE_RECORD, slot, 0, nullptr}; }
constexpr OptionValue option_computed(double (*f)(const VAR *opt)) {
  return {OPTION_VALUE_COMPUTED, 0, 0, f};
}

// One parameter: label, type, state, read-only flag, the value it holds
// before the first initialisation and the one the initialiser writes.
struct OptionCell {
  const char *label;
  int type;
  int state;
  int readonly;
  OptionValue initial;
  OptionValue value;
};

// A payoff record of kind Rec (NumFunc_1, NumFunc_2 or NumFunc_nd): its
// function, its check and its parameters (ended by a cell without label).
template <class Rec>
struct OptionRecordRow {
  decltype(Rec::Compute) compute;
  decltype(Rec::Check) check;
  OptionCell par[QUORVEL_PAYOFF_NPAR - 1];
};

// Steps of an option's initialiser beyond its defaults: entry(&par[entry_at],
// model) at every call; reinit(par, record of slot rebind) when the option
// is initialised already, after(par, that record) once the defaults are
// written; finish(par) gives the initialiser's result.
template <class Rec>
struct OptionHooks {
  void (*entry)(VAR *par, const Model *mod);
  int entry_at;
  void (*reinit)(VAR *opt, const Rec *rec);
  void (*after)(VAR *opt, const Rec *rec);
  int rebind;
  int (*finish)(VAR *opt);
};

constexpr int OPTION_ROW_MAX_PARAMS = 32;
constexpr int OPTION_ROW_MAX_RECORDS = 4;

// One option: its record, its parameter count, settable count and help
// name, the description it takes at each position (an index into the
// position's descriptions) and the record it takes at each slot it uses.
template <class Rec>
struct OptionRow {
  Option *option;
  int nvar;
  int settable;
  const char *help;
  unsigned char cell[OPTION_ROW_MAX_PARAMS];
  unsigned char record[OPTION_ROW_MAX_RECORDS];
  const OptionHooks<Rec> *hooks = nullptr;
};

// The parameter lists and payoff records of the NOPT options of a family.
template <class Rec, int NOPT, int NVAR, int NREC>
struct OptionFamilyStore {
  VAR par[NOPT][NVAR + 1];
  Rec rec[NOPT][NREC > 0 ? NREC : 1];
};

// A family's table and its storage.
template <class Rec>
struct OptionFamily {
  const OptionRow<Rec> *rows;
  int nrows;
  const OptionCell *const *columns;          // per position, its descriptions
  const OptionRecordRow<Rec> *const *slots;  // per slot, its records
  VAR *par;                                  // rows' parameter lists, one after the other
  int par_stride;
  Rec *rec;  // rows' records, one after the other
  int rec_stride;
};

namespace option_rows_detail {

constexpr VarValue initial_value(const OptionValue &v) {
  if (v.kind == OPTION_VALUE_INT) return VarValue{.V_INT = v.i};
  if (v.kind == OPTION_VALUE_REAL) return VarValue{.V_DOUBLE = v.x};
  return VarValue{};
}

constexpr VAR initial_var(const OptionCell &c) {
  return VAR{c.label, c.type, initial_value(c.initial), nullptr, c.state, c.readonly, nullptr};
}

// The number of record slots a row uses: those its parameters point at.
template <class Rec>
constexpr int slots_used(const OptionRow<Rec> &row, const OptionCell *const *columns) {
  int n = 0;
  for (int k = 0; k < row.nvar; k++) {
    const OptionCell &c = columns[k][row.cell[k]];
    if (c.value.kind == OPTION_VALUE_RECORD && c.value.i + 1 > n) n = c.value.i + 1;
  }
  return n;
}

inline void point_at(VarValue &v, NumFunc_1 *rec) { v.V_NUMFUNC_1 = rec; }
inline void point_at(VarValue &v, NumFunc_2 *rec) { v.V_NUMFUNC_2 = rec; }
inline void point_at(VarValue &v, NumFunc_nd *rec) { v.V_NUMFUNC_ND = rec; }

// Writes the value of a cell of an integer or real type.
inline void write_value(VAR &var, const OptionValue &v, const VAR *opt) {
  if (v.kind == OPTION_VALUE_INT) var.Vvalue.V_INT = v.i;
  if (v.kind == OPTION_VALUE_REAL) var.Vvalue.V_DOUBLE = v.x;
  if (v.kind == OPTION_VALUE_COMPUTED) var.Vvalue.V_DOUBLE = v.computed(opt);
}

}  // namespace option_rows_detail

// The storage of the rows, built at compile time: every parameter and record
// parameter with its label, type, state, read-only flag and initial value.
template <class Rec, int NVAR, int NREC, int NOPT>
constexpr OptionFamilyStore<Rec, NOPT, NVAR, NREC> option_rows_store(
    const OptionRow<Rec> (&rows)[NOPT], const OptionCell *const *columns,
    const OptionRecordRow<Rec> *const *slots) {
  OptionFamilyStore<Rec, NOPT, NVAR, NREC> s{};
  for (int r = 0; r < NOPT; r++) {
    const OptionRow<Rec> &row = rows[r];
    for (int k = 0; k < row.nvar; k++)
      s.par[r][k] = option_rows_detail::initial_var(columns[k][row.cell[k]]);
    const int used = option_rows_detail::slots_used(row, columns);
    for (int j = 0; j < used; j++) {
      const OptionRecordRow<Rec> &rec = slots[j][row.record[j]];
      s.rec[r][j].Compute = rec.compute;
      s.rec[r][j].Check = rec.check;
      for (int q = 0; q < QUORVEL_PAYOFF_NPAR - 1 && rec.par[q].label != nullptr; q++)
        s.rec[r][j].Par[q] = option_rows_detail::initial_var(rec.par[q]);
    }
  }
  return s;
}

template <class Rec, int NOPT, int NVAR, int NREC>
constexpr OptionFamily<Rec> option_family(const OptionRow<Rec> (&rows)[NOPT],
                                          const OptionCell *const *columns,
                                          const OptionRecordRow<Rec> *const *slots,
                                          OptionFamilyStore<Rec, NOPT, NVAR, NREC> &store) {
  return {rows,
          NOPT,
          columns,
          slots,
          &store.par[0][0],
          NVAR + 1,
          &store.rec[0][0],
          NREC > 0 ? NREC : 1};
}

// The parameter list of the option whose record is f, or null.
template <class Rec>
VAR *option_rows_owner(const OptionFamily<Rec> &fam, const Rec *f) {
  for (int r = 0; r < fam.nrows; r++)
    for (int j = 0; j < fam.rec_stride; j++)
      if (&fam.rec[r * fam.rec_stride + j] == f) return &fam.par[r * fam.par_stride];
  return nullptr;
}

// The family's initialiser: on the first call (opt->init not 1) writes the
// option's count, settable count, help name and defaults; at every call the
// row's entry step; on later calls its reinit step. 1 for an option that is
// not a row of the family.
template <class Rec>
int option_rows_init(const OptionFamily<Rec> &fam, Option *opt, Model *mod) {
  int r = 0;
  while (r < fam.nrows && fam.rows[r].option != opt) r++;
  if (r == fam.nrows) return 1;
  const OptionRow<Rec> &row = fam.rows[r];
  VAR *par = &fam.par[r * fam.par_stride];
  Rec *rec = &fam.rec[r * fam.rec_stride];
  const OptionHooks<Rec> *hooks = row.hooks;
  if (hooks != nullptr && hooks->entry != nullptr) hooks->entry(&par[hooks->entry_at], mod);
  if (opt->init == 1) {
    if (hooks != nullptr && hooks->reinit != nullptr) hooks->reinit(par, &rec[hooks->rebind]);
    return 0;
  }
  opt->nvar = row.nvar;
  opt->init = 1;
  opt->settable_count = row.settable;
  if (row.help != nullptr) opt->HelpDocName = row.help;
  for (int k = 0; k < row.nvar; k++) {
    const OptionCell &c = fam.columns[k][row.cell[k]];
    if (c.value.kind != OPTION_VALUE_RECORD) {
      option_rows_detail::write_value(par[k], c.value, par);
      continue;
    }
    Rec *target = &rec[c.value.i];
    option_rows_detail::point_at(par[k].Vvalue, target);
    const OptionRecordRow<Rec> &desc = fam.slots[c.value.i][row.record[c.value.i]];
    for (int q = 0; q < QUORVEL_PAYOFF_NPAR - 1 && desc.par[q].label != nullptr; q++)
      option_rows_detail::write_value(target->Par[q], desc.par[q].value, par);
  }
  if (hooks != nullptr && hooks->after != nullptr) hooks->after(par, &rec[hooks->rebind]);
  if (hooks != nullptr && hooks->finish != nullptr) return hooks->finish(par);
  return 0;
}

// Whether a slot fits every option of a family's table that holds its
// position: the cell each row takes there has the slot's label (any label
// for a slot without one) and stores the slot's type. The family's source
// checks the slots its header declares with it at compile time.
template <class T, class Rec, int N>
constexpr bool option_slot_fits(const OptionRow<Rec> (&rows)[N], const OptionCell *const *columns,
                                QuorvelParam<T> slot) {
  for (const OptionRow<Rec> &row : rows) {
    if (slot.pos >= row.nvar) continue;
    const OptionCell &cell = columns[slot.pos][row.cell[slot.pos]];
    if (slot.name != nullptr && !quorvel_binder_detail::same_label(cell.label, slot.name))
      return false;
    if (!QuorvelValueField<T>::holds(cell.type)) return false;
  }
  return true;
}

// The same for the payoff records a family's options take at a slot: every
// record that has a parameter at the slot's position stores its type there
// (and has its label, for a slot with one).
template <class T, class Rec, int N>
constexpr bool option_record_slot_fits(const OptionRecordRow<Rec> (&records)[N],
                                       QuorvelParam<T> slot) {
  for (const OptionRecordRow<Rec> &record : records) {
    const OptionCell &cell = record.par[slot.pos];
    if (cell.label == nullptr) continue;
    if (slot.name != nullptr && !quorvel_binder_detail::same_label(cell.label, slot.name))
      return false;
    if (!QuorvelValueField<T>::holds(cell.type)) return false;
  }
  return true;
}

#endif
