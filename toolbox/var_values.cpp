// The problem's own parameter copies, single values, and the setting of a
// parameter array from an interpreter list (the list "X" that
// ivra_quorvel_get_var_names makes), with the registration of parameters
// given a row or a column of values for iteration.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/var.h"
#include "toolbox/quorveltb.h"

namespace {

IvraList *as_list(IvraObj *obj) { return reinterpret_cast<IvraList *>(obj); }
IvraMatrix *as_matrix(IvraObj *obj) { return reinterpret_cast<IvraMatrix *>(obj); }
const char *first_string(IvraObj *obj) {
  const char *text = reinterpret_cast<IvraSMatrix *>(obj)->S[0];
  return text != nullptr ? text : "";
}

bool is_compound(int code) {
  return code == QUORVEL_PAYOFF1TYPE || code == QUORVEL_PAYOFF2TYPE ||
         code == QUORVEL_PAYOFFNDTYPE || code == QUORVEL_VARLISTTYPE;
}

enum class Stored { ok, unsupported, out_of_range };

// A double held by the integer kinds only when it truncates to a
// representable value (the conversion is undefined otherwise).
bool fits_int(double x) { return std::isfinite(x) && x > INT_MIN - 1.0 && x < INT_MAX + 1.0; }
bool fits_long(double x) {
  return std::isfinite(x) && x >= -9223372036854775808.0 && x < 9223372036854775808.0;
}

Stored store_number(VAR *var, double x) {
  switch (quorvel_storage_kind(var->Vtype)) {
    case QUORVEL_STORE_INT:
      if (!fits_int(x)) return Stored::out_of_range;
      var->Vvalue.V_INT = static_cast<int>(x);
      return Stored::ok;
    case QUORVEL_STORE_LONG:
      if (!fits_long(x)) return Stored::out_of_range;
      var->Vvalue.V_LONG = static_cast<long>(x);
      return Stored::ok;
    case QUORVEL_STORE_DOUBLE:
      var->Vvalue.V_DOUBLE = x;
      return Stored::ok;
    default:
      return Stored::unsupported;
  }
}

void report_out_of_range(const VAR *var, double x) {
  ivra_error("Error: %s takes an integer value, %g cannot be stored\n", var->Vname, x);
}

// ---- Iteration slots.

// Takes the parameter out of the iteration record. The slots stay packed
// (a second slot only with a first one) and a record without slots goes.
void unregister(QuorvelProblem *problem, const VAR *v) {
  QuorvelIteration *it = problem->iteration;
  if (it == nullptr) return;
  if (it->first.param == v) {
    if (it->first.values != nullptr) ivra_matrix_destroy(it->first.values);
    it->first = it->second;
    it->second = QuorvelIterationSlot{nullptr, nullptr};
  } else if (it->second.param == v) {
    if (it->second.values != nullptr) ivra_matrix_destroy(it->second.values);
    it->second = QuorvelIterationSlot{nullptr, nullptr};
  } else {
    return;
  }
  if (it->results != nullptr) {
    ivra_matrix_destroy(it->results);
    it->results = nullptr;
  }
  if (it->first.values == nullptr) quorvel_drop_iteration(problem);
}

// Registers the parameter for iteration over the entries of a row or a
// column. A parameter registered already gets its new values in its own
// slot; with two other parameters iterated it keeps its single value and the
// user is told. false after an allocation failure.
bool register_values(QuorvelProblem *problem, VAR *v, const IvraMatrix *values) {
  QuorvelIteration *it = problem->iteration;
  if (it != nullptr && it->first.param != v && it->second.param != v &&
      it->first.values != nullptr && it->second.values != nullptr) {
    ivra_printf("Warning: two parameters are iterated already, %s is not iterated\n", v->Vname);
    return true;
  }
  IvraObj *copy = ivra_object_copy_and_name(v->Vname, &values->h);
  if (copy == nullptr) return false;
  IvraMatrix *column = as_matrix(copy);
  if (ivra_matrix_resize(column, column->mn, 1) != 0) {
    ivra_matrix_destroy(column);
    return false;
  }
  if (it == nullptr) {
    it = static_cast<QuorvelIteration *>(calloc(1, sizeof(QuorvelIteration)));
    if (it == nullptr) {
      ivra_matrix_destroy(column);
      return false;
    }
    problem->iteration = it;
  }
  QuorvelIterationSlot *slot = nullptr;
  if (it->first.param == v || it->first.values == nullptr)
    slot = &it->first;
  else
    slot = &it->second;
  if (slot->values != nullptr) ivra_matrix_destroy(slot->values);
  slot->param = v;
  slot->values = column;
  if (it->results != nullptr) {
    ivra_matrix_destroy(it->results);
    it->results = nullptr;
  }
  return true;
}

// ---- Files carried inside a list.

// Whether path names a regular file (not a link) holding exactly these bytes.
bool same_content(const std::string &path, const char *bytes, size_t count) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == count;
  std::vector<char> held(count > 0 ? count : 1);
  size_t got = 0;
  while (same && got < count) {
    const ssize_t n = read(fd, held.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      same = false;
    else
      got += static_cast<size_t>(n);
  }
  close(fd);
  return same && memcmp(held.data(), bytes, count) == 0;
}

bool write_all(int fd, const char *bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the bytes a loaded list carries for a file-valued parameter into
// the directory named by IVRA_TMPDIR, under the file's own name, and returns
// the new path (released with free), or null after a message. The name comes
// from outside (a saved problem): only a plain file name is taken, and no
// existing file is ever written over. When the name is taken by a file with
// other contents, the bytes go to a new file "XXXXXX-<name>".
bool g_carry_files = true;

char *carry_file(const VAR *v, const char *name, const IvraSerial *serial) {
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strchr(name, '/') != nullptr) {
    ivra_error("Error: refused file name \"%s\" for %s\n", name, v->Vname);
    return nullptr;
  }
  if (!g_carry_files) return strdup(name);
  const char *dir = getenv("IVRA_TMPDIR");
  struct stat st;
  if (dir == nullptr || dir[0] == '\0' || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ivra_error("Error: IVRA_TMPDIR must name a directory to receive the file of %s\n", v->Vname);
    return nullptr;
  }
  const size_t header = IVRA_SERIAL_HEADER_SIZE;
  const char *bytes = serial->val + header;
  const size_t count =
      serial->nbytes > static_cast<int>(header) ? static_cast<size_t>(serial->nbytes) - header : 0;
  std::string path = std::string(dir) + path_sep + name;
  // The unique name is 7 characters longer.
  if (path.size() + 7 >= static_cast<size_t>(QUORVEL_PATH_SIZE)) {
    ivra_error("path too long\n");
    return nullptr;
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    if (same_content(path, bytes, count)) return strdup(path.c_str());
    path = std::string(dir) + path_sep + "XXXXXX-" + name;
    fd = mkstemps(path.data(), static_cast<int>(strlen(name)) + 1);
  }
  if (fd < 0) {
    ivra_error("Error: cannot create %s for %s\n", path.c_str(), v->Vname);
    return nullptr;
  }
  const bool written = write_all(fd, bytes, count);
  if (close(fd) != 0 || !written) {
    unlink(path.c_str());
    ivra_error("Error: cannot write %s for %s\n", path.c_str(), v->Vname);
    return nullptr;
  }
  return strdup(path.c_str());
}

// ---- Setting one parameter from its element.

struct Setting {
  QuorvelModelObj *obj;
  int load;
  VAR *owner;
};

int set_vars(const Setting &s, VAR *vars, int n, IvraList *list);

// A file name: plain mode takes the path as given; load mode takes the name
// and the serial element after it. An empty name stands for no path. The
// element (and the serial) are dropped.
bool set_file(const Setting &s, VAR *v, IvraObj *value, IvraList *list) {
  if (!IsString(value)) return false;
  const std::string given = first_string(value);
  ivra_list_remove_first(list);
  char *path = nullptr;
  if (s.load == 0) {
    if (!given.empty() && (path = strdup(given.c_str())) == nullptr) return false;
  } else {
    IvraObj *next = ivra_list_get_element(list, 1);
    if (!IsSerial(next)) return false;
    if (!given.empty() &&
        (path = carry_file(v, given.c_str(), reinterpret_cast<IvraSerial *>(next))) == nullptr)
      return false;
    ivra_list_remove_first(list);
  }
  free(v->Vvalue.V_FILENAME);
  v->Vvalue.V_FILENAME = path;
  return true;
}

bool set_enum(const Setting &s, VAR *v, IvraList *e, IvraObj *value) {
  if (!IsMat(value) || as_matrix(value)->mn != 1) return false;
  const double x = as_matrix(value)->R[0];
  if (!fits_int(x)) return false;
  const int key = static_cast<int>(x);
  int index = 0;
  QuorvelEnumMember *member = lookup_quorvel_enum_with_index(v, key, &index);
  if (member == nullptr) return false;
  const int nv = member->nvar < 0 ? 0 : (member->nvar > 2 ? 2 : member->nvar);
  if (nv > 0) {
    IvraObj *pars = ivra_list_get_element(e, 7);
    if (!IsList(pars)) return false;
    IvraObj *mine = ivra_list_get_element(as_list(pars), index + 1);
    if (!IsList(mine) || set_vars(s, member->Par, nv, as_list(mine)) != 0) return false;
  }
  v->Vvalue.V_INT = key;
  return true;
}

// A vector or matrix given a value of other dimensions keeps its entries
// (a setter may have sized it after another parameter); the user is told.
void report_kept_size(const VAR *v, int held, int given) {
  ivra_printf("Warning: %s keeps its %d entries, %d were given\n", v->Vname, held, given);
}
void report_kept_shape(const VAR *v, int m, int n, const IvraMatrix *given) {
  ivra_printf("Warning: %s keeps its %d by %d entries, %d by %d were given\n", v->Vname, m, n,
              given->m, given->n);
}

bool set_vector(VAR *v, IvraObj *value) {
  if (!IsMat(value)) return false;
  const IvraMatrix *x = as_matrix(value);
  KovaVect *vect = v->Vvalue.V_VECT;
  const int held = vect != nullptr ? vect->size : 0;
  if (x->mn != held) {
    report_kept_size(v, held, x->mn);
    return true;
  }
  for (int k = 0; k < held; k++) vect->array[k] = x->R[k];
  return true;
}

// The host's matrix is stored by columns, the parameter's by rows.
bool set_matrix(VAR *v, IvraObj *value) {
  if (!IsMat(value)) return false;
  const IvraMatrix *x = as_matrix(value);
  KovaMat *mat = v->Vvalue.V_MAT;
  const int m = mat != nullptr ? mat->m : 0, n = mat != nullptr ? mat->n : 0;
  if (x->m != m || x->n != n) {
    if (x->mn != 0 || m * n != 0) report_kept_shape(v, m, n, x);
    return true;
  }
  if (mat == nullptr || x->mn == 0) return true;
  IvraMatrix *t = ivra_matrix_transpose(x);
  if (t == nullptr) return false;
  for (int k = 0; k < t->mn; k++) mat->array[k] = t->R[k];
  ivra_matrix_destroy(t);
  return true;
}

// A number, or a row or column of numbers: the first is stored and a row or
// column registers the parameter for iteration. An integer vector takes no
// value, but can be registered.
bool set_number(const Setting &s, VAR *v, IvraObj *value) {
  if (!IsMat(value) || as_matrix(value)->mn < 1) return false;
  const IvraMatrix *x = as_matrix(value);
  if (v->Vtype <= QUORVEL_ABOVETWOTYPE) {
    switch (store_number(v, x->R[0])) {
      case Stored::ok:
        break;
      case Stored::unsupported:
        ivra_error("Warning: unknown truetype in the var system\n");
        break;
      case Stored::out_of_range:
        report_out_of_range(v, x->R[0]);
        return false;
    }
  }
  if (s.obj == nullptr) return true;
  if ((x->m == 1 || x->n == 1) && x->mn >= 2) return register_values(s.obj->problem, v, x);
  unregister(s.obj->problem, v);
  return true;
}

void call_setter(const Setting &s, VAR *v) {
  // Setters rebuild their owner's array; without an owner there is nothing
  // for them to work on.
  if (v->Vsetter != nullptr && s.owner != nullptr) v->Vsetter(s.owner);
}

int set_vars(const Setting &s, VAR *vars, int n, IvraList *list) {
  for (int k = 0; k < n; k++) {
    VAR *v = &vars[k];
    if (v->Viterable == QUORVEL_HIDDEN) continue;
    // A payoff or a nested list has no element of its own (it may have none
    // at all): its parameters' elements come next.
    if (is_compound(v->Vtype)) {
      VAR *sub = quorvel_sub_list(v);
      if (sub != nullptr && set_vars(s, sub, ivra_quorvel_get_nvar(sub), list) != 0) return 1;
      call_setter(s, v);
      continue;
    }
    IvraObj *first = ivra_list_length(list) > 0 ? ivra_list_get_element(list, 1) : nullptr;
    if (!IsList(first) || ivra_list_length(as_list(first)) < 3) return 1;
    IvraList *e = as_list(first);
    if (v->Vreadonly != 0) {
      ivra_list_remove_first(list);
      continue;
    }
    IvraObj *name = ivra_list_get_element(e, 2);
    if (!IsString(name) || v->Vname == nullptr || strcmp(first_string(name), v->Vname) != 0)
      return 1;
    IvraObj *value = ivra_list_get_element(e, 3);
    bool ok = false;
    switch (v->Vtype) {
      case QUORVEL_FILETYPE:
        ok = set_file(s, v, value, list);
        break;  // drops its elements
      case QUORVEL_ENUMTYPE:
        ok = set_enum(s, v, e, value);
        break;
      case QUORVEL_VECTORTYPE:
        ok = set_vector(v, value);
        break;
      case QUORVEL_MATRIXTYPE:
        ok = set_matrix(v, value);
        break;
      default:
        ok = set_number(s, v, value);
        break;
    }
    if (!ok) return 1;
    if (v->Vtype != QUORVEL_FILETYPE) ivra_list_remove_first(list);
    call_setter(s, v);
  }
  return 0;
}

}  // namespace

void quorvel_set_carry_files(bool write) { g_carry_files = write; }

int ivra_quorvel_clone_vars(VAR **target, int allocate, const VAR *source, int n) {
  // The framework's deep copy owns what the table of copies asks for; a
  // nested list gets a block of its own length (plus its end entry).
  return quorvel_clone_vars(target, allocate, source, n);
}

void ivra_quorvel_free_vars(VAR *vars, int release_array, int n) {
  if (vars == nullptr) return;
  quorvel_release_cloned_vars(vars, n);
  if (release_array == 1) free(vars);
}

int _ivra_quorvel_set_value(VAR *var, double x) {
  if (var->Vtype > QUORVEL_ABOVETWOTYPE) return 0;
  switch (store_number(var, x)) {
    case Stored::ok:
      return 0;
    case Stored::unsupported:
      ivra_error("Warning: unknown truetype in the var system\n");
      return 1;
    case Stored::out_of_range:
      report_out_of_range(var, x);
      return 1;
  }
  return 1;
}

int ivra_quorvel_set_var_names_util(QuorvelModelObj *obj, VAR *vars, int n, IvraList *list,
                                    int load, VAR *owner) {
  if (list == nullptr) return 1;
  if (vars == nullptr) return 0;
  return set_vars(Setting{obj, load, owner}, vars, n, list);
}

int ivra_quorvel_set_var_names(QuorvelModelObj *obj, VAR *vars, int n, IvraList *list, VAR *owner) {
  return ivra_quorvel_set_var_names_util(obj, vars, n, list, 0, owner);
}
