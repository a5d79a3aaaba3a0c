// Parameter storage: release of what parameters own, and deep copies.
#include <cstdlib>
#include <cstring>

#include "common/catalogue.h"
#include "common/payoff.h"
#include "common/var.h"

namespace {

// Parameters are released in two layers and deep-copied by a recursive clone. quorvel_clone_vars
// copies each VAR by assignment, then swaps the pointers it owns for fresh copies, descending into
// enum members, payoff records and lists. free_quorvel_var releases the contents but leaves enum
// tables, payoff records and list arrays standing. For clones, free_clone_containers removes those
// afterwards, so that order must hold. Nested lists end at a QUORVEL_NULLTYPE entry, which
// count_list leaves out of its count.
int count_list(const VAR *list) {
  int n = 0;
  if (list != nullptr)
    while (list[n].Vtype != QUORVEL_NULLTYPE) n++;
  return n;
}

// Copies a payoff record whole and deep-copies its parameters.
template <class F>
int clone_payoff(F **slot) {
  // A null record stays null in the clone and counts as success.
  if (*slot == nullptr) return 0;
  F *copy = static_cast<F *>(malloc(sizeof(F)));
  if (copy == nullptr) return 1;
  memcpy(static_cast<void *>(copy), static_cast<const void *>(*slot), sizeof(F));
  const F *src = *slot;
  *slot = copy;
  // Par was already copied along with the record, end marker included, so the clone works in place
  // (alloc 0) and only has to replace the owned pointers of the counted entries.
  VAR *dst = copy->Par;
  return quorvel_clone_vars(&dst, 0, src->Par, count_list(src->Par));
}

// Releases, inside one cloned parameter, the containers the clone created.
void free_clone_containers(VAR *v) {
  switch (v->Vtype) {
    case QUORVEL_ENUMTYPE:
      if (v->Venum != nullptr) {
        free(v->Venum->members);
        free(v->Venum);
        v->Venum = nullptr;
      }
      break;
    case QUORVEL_PAYOFF1TYPE:
    case QUORVEL_PAYOFF2TYPE:
    case QUORVEL_PAYOFFNDTYPE:
    case QUORVEL_VARLISTTYPE: {
      VAR *list = quorvel_sub_list(v);
      // Works from the inside out: the entries of the nested list are handled first, because they
      // can no longer be reached once the block holding them is freed.
      if (list != nullptr)
        for (VAR *w = list; w->Vtype != QUORVEL_NULLTYPE; w++) free_clone_containers(w);
      if (v->Vtype == QUORVEL_VARLISTTYPE)
        free(v->Vvalue.V_VARLIST);
      else
        free(v->Vvalue.V_NUMFUNC_1);  // the payoff record (any of the three kinds)
      v->Vvalue.V_NUMFUNC_1 = nullptr;
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Gives the nested parameter list of a payoff or list parameter, or null for other types and for
// unset pointers. The result points into v's own storage, so the caller must not free it as a
// separate block.
VAR *quorvel_sub_list(const VAR *v) {
  switch (v->Vtype) {
    case QUORVEL_PAYOFF1TYPE:
      return v->Vvalue.V_NUMFUNC_1 ? v->Vvalue.V_NUMFUNC_1->Par : nullptr;
    case QUORVEL_PAYOFF2TYPE:
      return v->Vvalue.V_NUMFUNC_2 ? v->Vvalue.V_NUMFUNC_2->Par : nullptr;
    case QUORVEL_PAYOFFNDTYPE:
      return v->Vvalue.V_NUMFUNC_ND ? v->Vvalue.V_NUMFUNC_ND->Par : nullptr;
    case QUORVEL_VARLISTTYPE:
      return v->Vvalue.V_VARLIST;
    default:
      return nullptr;
  }
}

// Frees what the parameter holds but not the enum table, payoff record or list array around it,
// which remain readable. free_clone_containers depends on this, since it walks the same structures
// next.
void free_quorvel_var(VAR *v) {
  if (v == nullptr) return;
  switch (v->Vtype) {
    case QUORVEL_FILETYPE:
      free(v->Vvalue.V_FILENAME);
      v->Vvalue.V_FILENAME = nullptr;
      break;
    case QUORVEL_ENUMTYPE:
      if (v->Venum != nullptr && v->Venum->members != nullptr)
        for (QuorvelEnumMember *m = v->Venum->members; m->label != nullptr; m++)
          for (int k = 0; k < m->nvar && k < 2; k++) free_quorvel_var(&m->Par[k]);
      break;
    case QUORVEL_PAYOFF1TYPE:
    case QUORVEL_PAYOFF2TYPE:
    case QUORVEL_PAYOFFNDTYPE:
    case QUORVEL_VARLISTTYPE:
      free_quorvel_par_var(quorvel_sub_list(v));
      break;
    case QUORVEL_VECTORTYPE:
      kova_vect_free(&v->Vvalue.V_VECT);
      break;
    case QUORVEL_MATRIXTYPE:
      kova_mat_free(&v->Vvalue.V_MAT);
      break;
    default:
      break;
  }
}

void free_quorvel_par_var(VAR *list) {
  if (list == nullptr) return;
  for (VAR *v = list; v->Vtype != QUORVEL_NULLTYPE; v++) free_quorvel_var(v);
}

// Walks nvar entries instead of looking for an end marker. The ModelParams array itself stays
// allocated; only the contents of its entries go.
void free_quorvel_model(Model *m) {
  if (m->ModelParams != nullptr)
    for (int i = 0; i < m->nvar; i++) free_quorvel_var(&m->ModelParams[i]);
  m->init = 0;
}

void free_quorvel_option(Option *o) {
  if (o->OptionParams != nullptr)
    for (int i = 0; i < o->nvar; i++) free_quorvel_var(&o->OptionParams[i]);
  // Option parameter names are scoped in the batch session with nvar only while init is nonzero,
  // so clearing it also withdraws that count.
  o->init = 0;
}

void free_quorvel_method(PricingMethod *met) {
  free_quorvel_par_var(met->Par);
  free_quorvel_par_var(met->Res);
  met->init = 0;
}

// Deep-copies n entries of src into *dst, which is allocated here when alloc is 1 and otherwise
// must already have room for n. Returns 0, or 1 as soon as an allocation fails, with later entries
// not yet processed.
int quorvel_clone_vars(VAR **dst, int alloc, const VAR *src, int n) {
  // At least one entry is requested, because calloc of zero bytes may return null and would look
  // like a failure. No end marker is added for n entries, so callers keep n for the release.
  if (alloc == 1) {
    *dst = static_cast<VAR *>(calloc(n > 0 ? n : 1, sizeof(VAR)));
    if (*dst == nullptr) return 1;
  }
  for (int k = 0; k < n; k++) {
    VAR *d = &(*dst)[k];
    *d = src[k];
    // At this point d still shares every pointer with src[k]. Each case below gives d its own
    // copy; types without a case need nothing beyond the assignment.
    switch (d->Vtype) {
      case QUORVEL_FILETYPE:
        if (src[k].Vvalue.V_FILENAME != nullptr) {
          size_t len = strlen(src[k].Vvalue.V_FILENAME);
          char *text = static_cast<char *>(malloc(len + 1));
          if (text == nullptr) {
            // Drops the pointer shared with the source, so that releasing the clone cannot free
            // the source's text.
            d->Vvalue.V_FILENAME = nullptr;
            return 1;
          }
          memcpy(text, src[k].Vvalue.V_FILENAME, len + 1);
          d->Vvalue.V_FILENAME = text;
        }
        break;
      case QUORVEL_ENUMTYPE: {
        if (src[k].Venum == nullptr) break;
        d->Venum = nullptr;
        QuorvelEnum *table = static_cast<QuorvelEnum *>(malloc(sizeof(QuorvelEnum)));
        if (table == nullptr) return 1;
        *table = *src[k].Venum;
        // With labels "a", "b" and then null, count goes from 1 to 3: all three members are
        // copied, and the loop over their parameters visits the first two.
        int count = 1;  // the end member included
        if (table->members != nullptr)
          while (table->members[count - 1].label != nullptr) count++;
        QuorvelEnumMember *members = nullptr;
        if (table->members != nullptr) {
          members = static_cast<QuorvelEnumMember *>(malloc(count * sizeof(QuorvelEnumMember)));
          if (members == nullptr) {
            free(table);
            return 1;
          }
          memcpy(static_cast<void *>(members), table->members, count * sizeof(QuorvelEnumMember));
        }
        table->members = members;
        d->Venum = table;
        for (int i = 0; members != nullptr && i < count - 1; i++) {
          VAR *par = members[i].Par;
          // Clamped to the two parameters that free_quorvel_var also stops at: -1 becomes 0 and 5
          // becomes 2.
          int nv = members[i].nvar < 0 ? 0 : (members[i].nvar > 2 ? 2 : members[i].nvar);
          if (quorvel_clone_vars(&par, 0, src[k].Venum->members[i].Par, nv) != 0) return 1;
        }
        break;
      }
      case QUORVEL_PAYOFF1TYPE:
        if (clone_payoff(&d->Vvalue.V_NUMFUNC_1) != 0) return 1;
        break;
      case QUORVEL_PAYOFF2TYPE:
        if (clone_payoff(&d->Vvalue.V_NUMFUNC_2) != 0) return 1;
        break;
      case QUORVEL_PAYOFFNDTYPE:
        if (clone_payoff(&d->Vvalue.V_NUMFUNC_ND) != 0) return 1;
        break;
      case QUORVEL_VARLISTTYPE: {
        const VAR *list = src[k].Vvalue.V_VARLIST;
        if (list == nullptr) break;
        int count = count_list(list);
        // One extra entry carries the end marker: a list of two parameters needs three. Without
        // it, later walks over the copy would run past its end.
        VAR *copy = static_cast<VAR *>(malloc((count + 1) * sizeof(VAR)));
        if (copy == nullptr) {
          d->Vvalue.V_VARLIST = nullptr;
          return 1;
        }
        memcpy(static_cast<void *>(copy), list, (count + 1) * sizeof(VAR));
        d->Vvalue.V_VARLIST = copy;
        if (quorvel_clone_vars(&copy, 0, list, count) != 0) return 1;
        break;
      }
      case QUORVEL_VECTORTYPE:
        if (src[k].Vvalue.V_VECT != nullptr) {
          d->Vvalue.V_VECT = kova_vect_copy(src[k].Vvalue.V_VECT);
          if (d->Vvalue.V_VECT == nullptr) return 1;
        }
        break;
      case QUORVEL_MATRIXTYPE:
        if (src[k].Vvalue.V_MAT != nullptr) {
          d->Vvalue.V_MAT = kova_mat_copy(src[k].Vvalue.V_MAT);
          if (d->Vvalue.V_MAT == nullptr) return 1;
        }
        break;
      default:
        break;
    }
  }
  return 0;
}

// Counterpart of a clone made with alloc 1: releases contents, then containers, then the array.
// *vars ends up null, so a repeated call does nothing.
void quorvel_free_cloned_vars(VAR **vars, int n) {
  if (vars == nullptr || *vars == nullptr) return;
  for (int k = 0; k < n; k++) {
    free_quorvel_var(&(*vars)[k]);
    free_clone_containers(&(*vars)[k]);
  }
  free(*vars);
  *vars = nullptr;
}

// For clones written into storage the caller provides (alloc 0): the entries are emptied, but the
// array is left to its owner.
void quorvel_release_cloned_vars(VAR *vars, int n) {
  if (vars == nullptr) return;
  for (int k = 0; k < n; k++) {
    free_quorvel_var(&vars[k]);
    free_clone_containers(&vars[k]);
  }
}

// Stops at the first result of type 0 or after QUORVEL_TEST_NPAR entries, and releases only the
// vectors of type 33. A null test is accepted, and the return value is 0 in every case.
int FreeTest(DynamicTest *t) {
  if (t == nullptr) return 0;
  for (int i = 0; i < QUORVEL_TEST_NPAR && t->Res[i].Vtype != 0; i++)
    if (t->Res[i].Vtype == 33) kova_vect_free(&t->Res[i].Vvalue.V_VECT);
  return 0;
}
