// Parameter arrays as interpreter lists: one element per visible parameter,
// tagged "DOUBLE", "ENUM", "ARRAY" or "FILENAME".
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/var.h"
#include "kova/kova_matrix_ops.h"
#include "toolbox/quorveltb.h"

namespace {

// Turns parameter arrays into interpreter lists for display and for saving.
// ivra_quorvel_get_var_names_util walks an array and append_parameter picks the element's form
// from the parameter's type. Nested parameter lists and the parameters of enum members go back
// through the same walk with the same save flag, so files at any depth are treated alike. A
// failure at any level travels up as false or null, and the walk then destroys its partial list.
IvraObj *as_obj(IvraList *list) { return reinterpret_cast<IvraObj *>(list); }

// The values of the iteration slot that iterates v, or null.
IvraMatrix *iterated_values(const QuorvelModelObj *obj, const VAR *v) {
  const QuorvelIteration *it =
      obj != nullptr && obj->problem != nullptr ? obj->problem->iteration : nullptr;
  if (it == nullptr) return nullptr;
  // The match is by address: v must be the problem's own parameter, and a copy of it with equal
  // contents would not be found.
  if (it->first.param == v && it->first.values != nullptr) return it->first.values;
  if (it->second.param == v && it->second.values != nullptr) return it->second.values;
  return nullptr;
}

// Stands in for a vector or matrix that is not there, so that a null result from the helpers below
// is left to mean failure.
IvraMatrix *empty_real() { return ivra_matrix_create("M", 'R', 0, 0); }

IvraMatrix *vector_row(const KovaVect *x) {
  if (x == nullptr) return empty_real();
  return ivra_matrix_create_from_array("M", 1, x->size, x->array);
}

// A matrix handed over by columns: the transposed array, read with the
// untransposed row and column counts.
IvraMatrix *matrix_by_columns(const KovaMat *a) {
  if (a == nullptr) return empty_real();
  KovaMat *t = kova_mat_transpose(a);
  if (t == nullptr) return nullptr;
  // For rows 1 2 3 and 4 5 6 the transposed array reads 1 4 2 5 3 6, which is a taken column by
  // column; the counts therefore stay 2 and 3. The transpose is freed next, so the result must not
  // keep pointing into it.
  IvraMatrix *out = ivra_matrix_create_from_array("M", a->m, a->n, t->array);
  kova_mat_free(&t);
  return out;
}

// The bytes of a file as a serial object "X", or null.
IvraSerial *file_as_serial(const char *path) {
  FILE *f = fopen(path, "rb");
  if (f == nullptr) return nullptr;
  std::vector<char> bytes;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  // fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart,
  // and before fclose. A partly read file gives null, not shortened contents.
  const bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) return nullptr;
  return ivra_serial_create("X", bytes.data(), static_cast<int>(bytes.size()));
}

// A null element counts as a failure, so callers can pass the result of a builder straight in.
bool append(IvraList *list, IvraList *element) {
  return element != nullptr && ivra_list_end_insert(list, as_obj(element)) == 0;
}

IvraList *enum_element(QuorvelModelObj *obj, const VAR *v, int settable, int save) {
  const QuorvelEnum *table = v->Venum;
  if (table == nullptr || table->members == nullptr) return nullptr;
  // The member table ends at a null label.
  int count = 0;
  while (table->members[count].label != nullptr) count++;
  IvraSMatrix *labels =
      ivra_smatrix_create_from_struct("S", table->members, static_cast<int>(table->size));
  IvraMatrix *keys = ivra_matrix_create("M", 'r', count, 1);
  IvraList *pars = ivra_list_create("X");
  bool ok = labels != nullptr && keys != nullptr && pars != nullptr;
  for (int k = 0; ok && k < count; k++) {
    const QuorvelEnumMember &member = table->members[k];
    keys->R[k] = member.key;
    // Limits the count to 0, 1 or 2: -1 becomes 0 and 5 becomes 2.
    const int nv = member.nvar < 0 ? 0 : (member.nvar > 2 ? 2 : member.nvar);
    // A member without parameters still adds an empty list, so entry k of pars, row k of keys and
    // label k belong to the same member.
    ok =
        append(pars, ivra_quorvel_get_var_names_util(obj, const_cast<VAR *>(member.Par), nv, save));
  }
  IvraList *e = nullptr;
  if (ok) {
    // The order is tag, name, current key, settable flag, labels and keys; the members' parameter
    // lists follow as the seventh element.
    e = BuildListFromArgs("lel", IVRA_KIND_STRING, "ENUM", IVRA_KIND_STRING, v->Vname,
                          IVRA_KIND_INT, v->Vvalue.V_INT, IVRA_KIND_BOOL, settable,
                          IVRA_KIND_SMATRIX, &labels->h, IVRA_KIND_OBJECT, &keys->h, IVRA_KIND_END);
    keys = nullptr;  // the list took it, or destroyed it
    if (e != nullptr && ivra_list_end_insert(e, as_obj(pars)) != 0) {
      ivra_list_destroy(e);
      e = nullptr;
    }
    pars = nullptr;
  }
  // labels is released on success too, unlike keys and pars, which were handed over and set to
  // null above. After an early failure this releases whatever had been created.
  if (labels != nullptr) ivra_object_destroy(&labels->h);
  if (keys != nullptr) ivra_matrix_destroy(keys);
  if (pars != nullptr) ivra_list_destroy(pars);
  return e;
}

// Appends the element(s) of one visible parameter. false on any failure.
bool append_parameter(IvraList *list, QuorvelModelObj *obj, VAR *v, int save) {
  const int settable = v->Vreadonly == 0 ? 1 : 0;
  switch (v->Vtype) {
    case QUORVEL_PAYOFF1TYPE:
    case QUORVEL_PAYOFF2TYPE:
    case QUORVEL_PAYOFFNDTYPE:
    case QUORVEL_VARLISTTYPE: {
      VAR *sub = quorvel_sub_list(v);
      if (sub == nullptr) return true;
      IvraList *inner = ivra_quorvel_get_var_names_util(obj, sub, ivra_quorvel_get_nvar(sub), save);
      // The inner elements are joined straight into the list: a payoff with two visible parameters
      // adds two elements and none for itself.
      return inner != nullptr && ivra_list_concat(list, inner) == 0;
    }
    case QUORVEL_INTVECTORTYPE:
      return append(
          list, BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING, v->Vname,
                                  IVRA_KIND_DOUBLE, 0.0, IVRA_KIND_BOOL, settable, IVRA_KIND_END));
    case QUORVEL_VECTORTYPE:
    case QUORVEL_MATRIXTYPE: {
      IvraMatrix *m = v->Vtype == QUORVEL_VECTORTYPE ? vector_row(v->Vvalue.V_VECT)
                                                     : matrix_by_columns(v->Vvalue.V_MAT);
      if (m == nullptr) return false;
      return append(list, BuildListFromArgs("lel", IVRA_KIND_STRING, "ARRAY", IVRA_KIND_STRING,
                                            v->Vname, IVRA_KIND_OBJECT, &m->h, IVRA_KIND_BOOL,
                                            settable, IVRA_KIND_END));
    }
    case QUORVEL_FILETYPE: {
      // Outside save mode, and for a read-only file in either mode, the element carries the stored
      // path and the file is not opened.
      if (save == 0 || v->Vreadonly != 0)
        return append(
            list, BuildListFromArgs("lel", IVRA_KIND_STRING, "FILENAME", IVRA_KIND_STRING, v->Vname,
                                    IVRA_KIND_STRING_OR_NULL, v->Vvalue.V_FILENAME, IVRA_KIND_BOOL,
                                    settable, IVRA_KIND_END));
      char *tail = ivra_tail(v->Vvalue.V_FILENAME != nullptr ? v->Vvalue.V_FILENAME : "");
      if (tail == nullptr) return false;
      IvraList *e =
          BuildListFromArgs("lel", IVRA_KIND_STRING, "FILENAME", IVRA_KIND_STRING, v->Vname,
                            IVRA_KIND_STRING_OR_NULL, tail, IVRA_KIND_BOOL, 1, IVRA_KIND_END);
      ivra_string_destroy(&tail);
      if (!append(list, e)) return false;
      // No path: an empty name and no bytes, which a load gives back as no
      // path.
      IvraSerial *bytes = v->Vvalue.V_FILENAME != nullptr ? file_as_serial(v->Vvalue.V_FILENAME)
                                                          : ivra_serial_create("X", "", 0);
      // The bytes form a separate element right after the "FILENAME" one, so a saved file takes
      // two places in the list and a reader must consume both. A file that cannot be read makes
      // the whole list fail.
      return bytes != nullptr && ivra_list_end_insert(list, &bytes->h) == 0;
    }
    case QUORVEL_ENUMTYPE:
      return append(list, enum_element(obj, v, settable, save));
    default:
      break;
  }
  // The types left here are single numbers, all handed over as a double.
  double value = 0;
  switch (quorvel_storage_kind(v->Vtype)) {
    case QUORVEL_STORE_INT:
      value = v->Vvalue.V_INT;
      break;
    case QUORVEL_STORE_LONG:
      // A double holds whole numbers exactly up to 2^53; beyond that a 64-bit long may be rounded,
      // as 9007199254740993 is to 9007199254740992.
      value = static_cast<double>(v->Vvalue.V_LONG);
      break;
    case QUORVEL_STORE_DOUBLE:
      value = v->Vvalue.V_DOUBLE;
      break;
    default:
      // Despite the word "Warning", returning false discards the whole list.
      ivra_error("Warning: unknown truetype in the var system\n");
      return false;
  }
  if (IvraMatrix *values = iterated_values(obj, v)) {
    // The new list takes over the object it is given, while the iteration record must keep its
    // column, hence the copy. The tag stays "DOUBLE", so a reader tells an iterated parameter by
    // finding a matrix where a number would be.
    IvraObj *copy = values->h.basetype->copy(&values->h);
    if (copy == nullptr) return false;
    return append(
        list, BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING, v->Vname,
                                IVRA_KIND_OBJECT, copy, IVRA_KIND_BOOL, settable, IVRA_KIND_END));
  }
  return append(
      list, BuildListFromArgs("lel", IVRA_KIND_STRING, "DOUBLE", IVRA_KIND_STRING, v->Vname,
                              IVRA_KIND_DOUBLE, value, IVRA_KIND_BOOL, settable, IVRA_KIND_END));
}

}  // namespace

// The array must end with an entry of type QUORVEL_NULLTYPE; a null array counts as 0.
int ivra_quorvel_get_nvar(const VAR *vars) {
  int n = 0;
  if (vars != nullptr)
    while (vars[n].Vtype != QUORVEL_NULLTYPE) n++;
  return n;
}

// The walk is bounded by n and does not look for a terminator, so vars may be null when n is 0.
// That gives an empty list; null is returned just for a failure.
IvraList *ivra_quorvel_get_var_names_util(QuorvelModelObj *obj, VAR *vars, int n, int save) {
  IvraList *list = ivra_list_create("X");
  if (list == nullptr) return nullptr;
  for (int k = 0; k < n; k++) {
    // Hidden parameters leave no gap: with the middle one of three hidden, the list's second
    // element is vars[2]. List positions are therefore not array indexes.
    if (vars[k].Viterable == QUORVEL_HIDDEN) continue;
    if (!append_parameter(list, obj, &vars[k], save)) {
      ivra_list_destroy(list);
      return nullptr;
    }
  }
  return list;
}

IvraList *ivra_quorvel_get_var_names(QuorvelModelObj *obj, VAR *vars, int n) {
  return ivra_quorvel_get_var_names_util(obj, vars, n, 0);
}
