// The values typed in an interactive session whose pricing failed (a check
// refused the records, or the computation returned an error): the records'
// storage is released at the session's end as usual, and their values come
// back when the next session chooses the same model, option or method, so
// that a refusal never costs the user the edits of the session.
#include <cstdlib>
#include <cstring>

#include "common/catalogue.h"
#include "common/var.h"
#include "frontend/session.h"

namespace {

// A deep copy of one record's parameter list.
struct KeptList {
  const void *record = nullptr;
  VAR *values = nullptr;
  int n = 0;

  void drop() {
    quorvel_free_cloned_vars(&values, n);
    record = nullptr;
    n = 0;
  }
  void keep(const void *r, const VAR *list, int count) {
    drop();
    if (list == nullptr || count <= 0) return;
    if (quorvel_clone_vars(&values, 1, list, count) != 0) {
      quorvel_free_cloned_vars(&values, count);
      return;
    }
    record = r;
    n = count;
  }
};

KeptList kept_model, kept_option, kept_method;

int list_length(const VAR *list) {
  int n = 0;
  while (list != nullptr && list[n].Vtype != QUORVEL_NULLTYPE) n++;
  return n;
}

// Copies the values of the kept list src into the live list dst, entry by
// entry while their types agree; the entries' iteration states and flags
// are the live ones (a new session plans nothing yet).
void restore_values(VAR *dst, const VAR *src, int n) {
  for (int i = 0; i < n; i++) {
    VAR *d = &dst[i];
    const VAR *s = &src[i];
    if (d->Vtype != s->Vtype) continue;
    switch (quorvel_storage_kind(d->Vtype)) {
      case QUORVEL_STORE_DOUBLE:
      case QUORVEL_STORE_INT:
      case QUORVEL_STORE_LONG:
        d->Vvalue = s->Vvalue;
        break;
      case QUORVEL_STORE_ENUM:
        d->Vvalue = s->Vvalue;
        if (d->Venum != nullptr && s->Venum != nullptr && d->Venum->members != nullptr &&
            s->Venum->members != nullptr)
          for (int k = 0;
               d->Venum->members[k].label != nullptr && s->Venum->members[k].label != nullptr;
               k++) {
            const int nv = d->Venum->members[k].nvar;
            restore_values(d->Venum->members[k].Par, s->Venum->members[k].Par,
                           nv < 0 ? 0 : (nv > 2 ? 2 : nv));
          }
        break;
      case QUORVEL_STORE_PATH:
        if (d->Vvalue.V_FILENAME != nullptr && s->Vvalue.V_FILENAME != nullptr) {
          char *text = strdup(s->Vvalue.V_FILENAME);
          if (text != nullptr) {
            free(d->Vvalue.V_FILENAME);
            d->Vvalue.V_FILENAME = text;
          }
        }
        break;
      case QUORVEL_STORE_VECT:
        if (d->Vvalue.V_VECT != nullptr && s->Vvalue.V_VECT != nullptr &&
            d->Vvalue.V_VECT->size == s->Vvalue.V_VECT->size)
          memcpy(d->Vvalue.V_VECT->array, s->Vvalue.V_VECT->array,
                 sizeof(double) * static_cast<size_t>(s->Vvalue.V_VECT->size));
        break;
      case QUORVEL_STORE_MAT:
        if (d->Vvalue.V_MAT != nullptr && s->Vvalue.V_MAT != nullptr &&
            d->Vvalue.V_MAT->mn == s->Vvalue.V_MAT->mn)
          memcpy(d->Vvalue.V_MAT->array, s->Vvalue.V_MAT->array,
                 sizeof(double) * static_cast<size_t>(s->Vvalue.V_MAT->mn));
        break;
      default: {
        // Payoff records and nested lists: their entries one by one.
        VAR *dl = quorvel_sub_list(d);
        const VAR *sl = quorvel_sub_list(s);
        const int dn = list_length(dl), sn = list_length(sl);
        if (dl != nullptr && sl != nullptr) restore_values(dl, sl, dn < sn ? dn : sn);
        break;
      }
    }
  }
}

void restore(const KeptList &k, const void *record, VAR *list, int n) {
  if (k.record != record || list == nullptr) return;
  restore_values(list, k.values, n < k.n ? n : k.n);
}

}  // namespace

void quorvel_keep_edits(Model *m, Option *o, PricingMethod *met) {
  if (m != nullptr) kept_model.keep(m, m->ModelParams, m->nvar);
  if (o != nullptr) kept_option.keep(o, o->OptionParams, o->nvar);
  if (met != nullptr) kept_method.keep(met, met->Par, list_length(met->Par));
}

void quorvel_drop_edits(void) {
  kept_model.drop();
  kept_option.drop();
  kept_method.drop();
}

void quorvel_restore_model_edits(Model *m) { restore(kept_model, m, m->ModelParams, m->nvar); }

void quorvel_restore_option_edits(Option *o) { restore(kept_option, o, o->OptionParams, o->nvar); }

void quorvel_restore_method_edits(PricingMethod *met) {
  restore(kept_method, met, met->Par, list_length(met->Par));
}
