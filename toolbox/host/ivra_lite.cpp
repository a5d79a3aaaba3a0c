// The stand-in host: value types, type registry, argument frames, streams,
// serial objects, captured texts and the loading of the plug-in.
#include "toolbox/host/ivra_lite.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Implements the host services in memory and drives the plug-in through them. load_plugin finds
// the entry points and bind_plugin lists the gateways; call and call_method then put the arguments
// in a frame, run the function and move its results and captured texts into a Result. Objects are
// C blocks starting with an IvraObj header, and are printed, copied, saved and destroyed through
// the base type it points to. Saved data start with a type name, which find_base resolves on
// loading. Captured texts, registered types and bound functions are globals, so one call's texts
// are cleared by the next.
struct IvraFrame {
  std::vector<IvraObj *> args;  // positional arguments, borrowed
  lite::Named named;            // named arguments, borrowed
  std::vector<IvraObj *> results;
};

// Owns its elements. n slots of items are in use out of cap allocated, and a new list starts with
// both at 0 and no array.
struct IvraList {
  IvraObj h;
  int n, cap;
  IvraObj **items;
};

// Writers append to the end of buf while readers advance pos. pos stays at or below buf.size(),
// which the subtractions in the readers rely on.
struct IvraStream {
  std::string buf;
  size_t pos = 0;
};

// Starts with input syntax off and a print depth of 1.
IvraUserPref user_pref = {0, 1};

namespace {

std::string g_err, g_out;
std::string g_exec_dir;
std::vector<IvraType *> g_types;
// Starts well above the identifiers 1 to 6 of the built-in types, so ivra_object_type cannot
// confuse a new type with one of them.
int g_next_type_id = 100;

// Formats twice: once to measure, once to write. The measuring pass consumes its argument list, so
// it works on a copy and leaves ap for the second pass. An empty or failed format adds nothing.
void append(std::string &to, const char *format, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  const int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return;
  // One more byte than the text, for the terminating zero that vsnprintf writes; it is cut off
  // again before appending.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, ap);
  text.resize(static_cast<size_t>(n));
  to += text;
}

// Copies len bytes as they are, zeros included, and adds a terminator. The memory comes from
// malloc because the strings are released with free.
char *dup_text(const char *text, size_t len) {
  char *copy = static_cast<char *>(malloc(len + 1));
  if (copy == nullptr) return nullptr;
  memcpy(copy, text, len);
  copy[len] = '\0';
  return copy;
}

// Null is read as the empty string, so a null result can only mean that memory ran out.
char *dup_text(const char *text) {
  return dup_text(text != nullptr ? text : "", text != nullptr ? strlen(text) : 0);
}

// ---- Default operations of a base type.

int default_init(IvraObj *obj, IvraBaseType *self) {
  obj->name = nullptr;
  obj->basetype = self;
  obj->type = nullptr;
  obj->ret_pos = 0;
  return 0;
}
int default_print(IvraObj *obj, int indent, const char *name, int depth) {
  (void)depth;
  ivra_printf1(indent, "%s\t= <%s>\n", name != nullptr ? name : obj->name,
               type_get_name(obj->basetype));
  return 1;
}
// Releases the name and the block itself. Types that own more memory free it first and then end
// with this call, since the object is gone afterwards.
void default_destroy(IvraObj *obj) {
  ivra_object_destroy_name(obj);
  free(obj);
}
// A type that keeps this default cannot be copied: MaybeObjCopy fails on it, and so does copying a
// list that contains one.
IvraObj *default_copy(const IvraObj *) { return nullptr; }
int default_size(const IvraObj *, int) { return 0; }
const char *default_type_name() { return "Object"; }
IvraObj *default_conv(IvraObj *obj) { return obj; }
int default_eq(const IvraObj *a, const IvraObj *b) { return a == b; }
int default_neq(const IvraObj *a, const IvraObj *b) { return a != b; }
// Reports failure, so an object whose type keeps this default cannot be saved, nor can a list
// holding it.
int default_save(IvraStream *, IvraObj *) { return 1; }
IvraObj *default_load(IvraStream *) { return nullptr; }

// Fills the operations but leaves id and parent untouched. Both callers pass records that start
// zeroed, so parent is null unless it is set later.
void fill_defaults(IvraBaseType *b) {
  b->init = default_init;
  b->print = default_print;
  b->destroy = default_destroy;
  b->copy = default_copy;
  b->size = default_size;
  b->type_as_string = default_type_name;
  b->type_short_string = default_type_name;
  b->info = default_print;
  b->path_extract = object_path_extract;
  b->object_conv = default_conv;
  b->eq = default_eq;
  b->neq = default_neq;
  b->save = default_save;
  b->load = default_load;
  b->create = nullptr;
}

// T must begin with its IvraObj header. The zeroed block matters: data pointers and sizes start at
// null and 0, so a constructor that fails halfway can hand the object to its normal destroy.
template <class T>
T *alloc_obj(IvraBaseType *base, const char *name) {
  T *obj = static_cast<T *>(calloc(1, sizeof(T)));
  if (obj == nullptr) return nullptr;
  base->init(&obj->h, base);
  if (ivra_object_set_initial_name(&obj->h, name) != 0) {
    // Plain free is enough here, as the object owns nothing yet.
    free(obj);
    return nullptr;
  }
  return obj;
}

// Divides rather than multiplies so that the test itself cannot overflow. Once it passes, m * n
// fits an int, which the constructors and resizers count on. A zero dimension is allowed.
bool dims_ok(int m, int n) { return m >= 0 && n >= 0 && (n == 0 || m <= INT_MAX / n); }

// ---- Streams: big-endian integers, length-prefixed strings.

bool put_u32(IvraStream *f, std::uint32_t v) {
  // Highest byte first: 258 is written as 0, 0, 1, 2.
  for (int s = 24; s >= 0; s -= 8) f->buf.push_back(static_cast<char>((v >> s) & 0xff));
  return true;
}
bool get_u32(IvraStream *f, std::uint32_t *v) {
  // Checks for all four bytes before reading any, so a short stream leaves pos and *v as they
  // were.
  if (f->buf.size() - f->pos < 4) return false;
  std::uint32_t r = 0;
  // The cast to unsigned char keeps bytes of 128 and above from being sign-extended into the upper
  // bits.
  for (int k = 0; k < 4; k++) r = (r << 8) | static_cast<unsigned char>(f->buf[f->pos++]);
  *v = r;
  return true;
}
bool put_double(IvraStream *f, double d) {
  std::uint64_t bits;
  // memcpy reads the bit pattern without breaking the aliasing rules. The high word goes first,
  // giving eight big-endian bytes.
  memcpy(&bits, &d, 8);
  return put_u32(f, static_cast<std::uint32_t>(bits >> 32)) &&
         put_u32(f, static_cast<std::uint32_t>(bits));
}
bool get_double(IvraStream *f, double *d) {
  std::uint32_t hi, lo;
  if (!get_u32(f, &hi) || !get_u32(f, &lo)) return false;
  const std::uint64_t bits = (static_cast<std::uint64_t>(hi) << 32) | lo;
  memcpy(d, &bits, 8);
  return true;
}
// Reads the same four bytes as a signed value, so four bytes of 255 give -1. Callers that expect a
// size must therefore test for negatives.
bool get_int(IvraStream *f, int *v) {
  std::uint32_t u;
  if (!get_u32(f, &u)) return false;
  *v = static_cast<int>(static_cast<std::int32_t>(u));
  return true;
}
bool get_text(IvraStream *f, std::string *text) {
  std::uint32_t len;
  // The length is compared with what remains before any copying, so a damaged length cannot cause
  // a read past the end. The length itself has been consumed by then, and callers give up on
  // failure.
  if (!get_u32(f, &len) || f->buf.size() - f->pos < len) return false;
  text->assign(f->buf, f->pos, len);
  f->pos += len;
  return true;
}
// Dimensions of a saved matrix whose elements take `unit` bytes at least.
bool get_dims(IvraStream *f, int unit, int *m, int *n) {
  if (!get_int(f, m) || !get_int(f, n) || !dims_ok(*m, *n)) return false;
  // Refuses dimensions that the remaining bytes cannot back, before anything is allocated for
  // them. A 3 by 2 real matrix needs 3 * 2 * 8 = 48 bytes left. For strings the unit is 4, the
  // length prefix that even an empty string takes.
  return static_cast<size_t>(*m) * static_cast<size_t>(*n) * unit <= f->buf.size() - f->pos;
}

// ---- Real matrices.

IvraBaseType matrix_base;
IvraBaseType bmatrix_base;
IvraBaseType smatrix_base;
IvraBaseType list_base;
IvraBaseType serial_base;
IvraBaseType hobj_base;

void matrix_destroy(IvraObj *obj) {
  free(reinterpret_cast<IvraMatrix *>(obj)->R);
  default_destroy(obj);
}
IvraObj *matrix_copy(const IvraObj *obj) {
  const IvraMatrix *a = reinterpret_cast<const IvraMatrix *>(obj);
  IvraMatrix *c = ivra_matrix_create_from_array(obj->name, a->m, a->n, a->R);
  return c != nullptr ? &c->h : nullptr;
}
int matrix_print(IvraObj *obj, int indent, const char *name, int) {
  const IvraMatrix *a = reinterpret_cast<const IvraMatrix *>(obj);
  ivra_printf1(indent, "%s\t= [", name != nullptr ? name : obj->name);
  for (int i = 0; i < a->m; i++)
    for (int j = 0; j < a->n; j++)
      ivra_printf(j + 1 < a->n ? "%g, " : (i + 1 < a->m ? "%g; " : "%g"), a->R[i + a->m * j]);
  ivra_printf("]\n");
  return 1;
}
int matrix_save(IvraStream *f, IvraObj *obj) {
  const IvraMatrix *a = reinterpret_cast<const IvraMatrix *>(obj);
  // The type name is written here but is not read by matrix_load: ivra_object_xdr_load has already
  // consumed it to choose the loader. The same holds for the other types.
  if (ivra_xdr_save_id(f, obj) != 0 || ivra_xdr_save_string(f, obj->name) != 0) return 1;
  put_u32(f, static_cast<std::uint32_t>(a->m));
  put_u32(f, static_cast<std::uint32_t>(a->n));
  // Elements go out in storage order, column after column, and matrix_load fills R in the same
  // order.
  for (int k = 0; k < a->mn; k++) put_double(f, a->R[k]);
  return 0;
}
IvraObj *matrix_load(IvraStream *f) {
  std::string name;
  int m, n;
  if (!get_text(f, &name) || !get_dims(f, 8, &m, &n)) return nullptr;
  IvraMatrix *a = ivra_matrix_create(name.c_str(), 'r', m, n);
  if (a == nullptr) return nullptr;
  for (int k = 0; k < a->mn; k++)
    if (!get_double(f, &a->R[k])) {
      ivra_object_destroy(&a->h);
      return nullptr;
    }
  return &a->h;
}
const char *matrix_name() { return "Mat"; }

// ---- Boolean matrices.

void bmatrix_destroy(IvraObj *obj) {
  free(reinterpret_cast<IvraBMatrix *>(obj)->B);
  default_destroy(obj);
}
IvraObj *bmatrix_copy(const IvraObj *obj) {
  const IvraBMatrix *a = reinterpret_cast<const IvraBMatrix *>(obj);
  IvraBMatrix *c = ivra_bmatrix_create(obj->name, a->m, a->n);
  if (c == nullptr) return nullptr;
  if (a->mn > 0) memcpy(c->B, a->B, sizeof(int) * a->mn);
  return &c->h;
}
int bmatrix_print(IvraObj *obj, int indent, const char *name, int) {
  const IvraBMatrix *a = reinterpret_cast<const IvraBMatrix *>(obj);
  ivra_printf1(indent, "%s\t= [", name != nullptr ? name : obj->name);
  for (int i = 0; i < a->m; i++)
    for (int j = 0; j < a->n; j++)
      ivra_printf(j + 1 < a->n ? "%d, " : (i + 1 < a->m ? "%d; " : "%d"),
                  a->B[i + a->m * j] != 0 ? 1 : 0);
  ivra_printf("]\n");
  return 1;
}
int bmatrix_save(IvraStream *f, IvraObj *obj) {
  const IvraBMatrix *a = reinterpret_cast<const IvraBMatrix *>(obj);
  if (ivra_xdr_save_id(f, obj) != 0 || ivra_xdr_save_string(f, obj->name) != 0) return 1;
  put_u32(f, static_cast<std::uint32_t>(a->m));
  put_u32(f, static_cast<std::uint32_t>(a->n));
  for (int k = 0; k < a->mn; k++) put_u32(f, static_cast<std::uint32_t>(a->B[k]));
  return 0;
}
IvraObj *bmatrix_load(IvraStream *f) {
  std::string name;
  int m, n;
  if (!get_text(f, &name) || !get_dims(f, 4, &m, &n)) return nullptr;
  IvraBMatrix *a = ivra_bmatrix_create(name.c_str(), m, n);
  if (a == nullptr) return nullptr;
  // The result needs no test, because get_dims has confirmed that four bytes remain for each
  // element.
  for (int k = 0; k < a->mn; k++) get_int(f, &a->B[k]);
  return &a->h;
}
const char *bmatrix_name() { return "BMat"; }

// ---- String matrices.

void smatrix_destroy(IvraObj *obj) {
  IvraSMatrix *a = reinterpret_cast<IvraSMatrix *>(obj);
  // Null elements are allowed, as free ignores them. This lets a partly filled matrix be destroyed
  // after a failure.
  for (int k = 0; k < a->mn; k++) free(a->S[k]);
  free(a->S);
  default_destroy(obj);
}
IvraObj *smatrix_copy(const IvraObj *obj) {
  const IvraSMatrix *a = reinterpret_cast<const IvraSMatrix *>(obj);
  IvraSMatrix *c = ivra_smatrix_create_with_length(obj->name, a->m, a->n, -1);
  if (c == nullptr) return nullptr;
  for (int k = 0; k < a->mn; k++)
    if ((c->S[k] = dup_text(a->S[k])) == nullptr) {
      ivra_object_destroy(&c->h);
      return nullptr;
    }
  return &c->h;
}
int smatrix_print(IvraObj *obj, int indent, const char *name, int) {
  const IvraSMatrix *a = reinterpret_cast<const IvraSMatrix *>(obj);
  ivra_printf1(indent, "%s\t= [", name != nullptr ? name : obj->name);
  for (int k = 0; k < a->mn; k++)
    ivra_printf(k + 1 < a->mn ? "\"%s\"; " : "\"%s\"", a->S[k] ? a->S[k] : "");
  ivra_printf("]\n");
  return 1;
}
int smatrix_save(IvraStream *f, IvraObj *obj) {
  const IvraSMatrix *a = reinterpret_cast<const IvraSMatrix *>(obj);
  if (ivra_xdr_save_id(f, obj) != 0 || ivra_xdr_save_string(f, obj->name) != 0) return 1;
  put_u32(f, static_cast<std::uint32_t>(a->m));
  put_u32(f, static_cast<std::uint32_t>(a->n));
  // A null element is saved as an empty string and comes back as one after loading.
  for (int k = 0; k < a->mn; k++) ivra_xdr_save_string(f, a->S[k] != nullptr ? a->S[k] : "");
  return 0;
}
IvraObj *smatrix_load(IvraStream *f) {
  std::string name, text;
  int m, n;
  if (!get_text(f, &name) || !get_dims(f, 4, &m, &n)) return nullptr;
  IvraSMatrix *a = ivra_smatrix_create_with_length(name.c_str(), m, n, -1);
  if (a == nullptr) return nullptr;
  for (int k = 0; k < a->mn; k++)
    if (!get_text(f, &text) || (a->S[k] = dup_text(text.c_str(), text.size())) == nullptr) {
      ivra_object_destroy(&a->h);
      return nullptr;
    }
  return &a->h;
}
const char *smatrix_name() { return "SMat"; }

// ---- Lists.

void list_destroy(IvraObj *obj) {
  IvraList *l = reinterpret_cast<IvraList *>(obj);
  // Elements are destroyed before the array that holds them. A nested list is taken down by
  // recursion.
  for (int k = 0; k < l->n; k++) ivra_object_destroy(l->items[k]);
  free(l->items);
  default_destroy(obj);
}
IvraObj *list_copy(const IvraObj *obj) {
  IvraList *c = ivra_list_copy(reinterpret_cast<const IvraList *>(obj));
  return c != nullptr ? &c->h : nullptr;
}
int list_print(IvraObj *obj, int indent, const char *name, int depth) {
  const IvraList *l = reinterpret_cast<const IvraList *>(obj);
  ivra_printf1(indent, "%s\t= list(\n", name != nullptr ? name : obj->name);
  // Elements are printed one step further in and with a null name, which makes the matrix and list
  // printers fall back on the element's own name.
  for (int k = 0; k < l->n; k++) ivra_object_print(l->items[k], indent + 1, nullptr, depth);
  ivra_printf1(indent, ")\n");
  return 1;
}
int list_save(IvraStream *f, IvraObj *obj) {
  const IvraList *l = reinterpret_cast<const IvraList *>(obj);
  if (ivra_xdr_save_id(f, obj) != 0 || ivra_xdr_save_string(f, obj->name) != 0) return 1;
  put_u32(f, static_cast<std::uint32_t>(l->n));
  for (int k = 0; k < l->n; k++)
    if (ivra_object_xdr_save(f, l->items[k]) != 0) return 1;
  return 0;
}
IvraObj *list_load(IvraStream *f) {
  std::string name;
  int n;
  if (!get_text(f, &name) || !get_int(f, &n) || n < 0) return nullptr;
  IvraList *l = ivra_list_create(name.c_str());
  if (l == nullptr) return nullptr;
  for (int k = 0; k < n; k++) {
    // Each element carries its own type name, so lists can mix types and nest. A count larger than
    // the data ends in a null element, and the partial list is destroyed.
    IvraObj *e = ivra_object_xdr_load(f);
    if (e == nullptr || ivra_list_end_insert(l, e) != 0) {
      ivra_list_destroy(l);
      return nullptr;
    }
  }
  return &l->h;
}
const char *list_name() { return "List"; }

// ---- Serial objects.

void serial_destroy(IvraObj *obj) {
  free(reinterpret_cast<IvraSerial *>(obj)->val);
  default_destroy(obj);
}
IvraSerial *serial_from_data(const char *name, const char *data, int nbytes) {
  IvraSerial *s = alloc_obj<IvraSerial>(&serial_base, name);
  if (s == nullptr) return nullptr;
  // Asks for at least one byte, since malloc(0) may return null and would look like a failure.
  s->val = static_cast<char *>(malloc(nbytes > 0 ? nbytes : 1));
  if (s->val == nullptr) {
    ivra_object_destroy(&s->h);
    return nullptr;
  }
  if (nbytes > 0) memcpy(s->val, data, nbytes);
  // nbytes is the size as given. Callers that build a serial object pass a size that already
  // includes the header.
  s->nbytes = nbytes;
  return s;
}
IvraObj *serial_copy(const IvraObj *obj) {
  const IvraSerial *s = reinterpret_cast<const IvraSerial *>(obj);
  IvraSerial *c = serial_from_data(obj->name, s->val, s->nbytes);
  return c != nullptr ? &c->h : nullptr;
}
int serial_save(IvraStream *f, IvraObj *obj) {
  const IvraSerial *s = reinterpret_cast<const IvraSerial *>(obj);
  if (ivra_xdr_save_id(f, obj) != 0 || ivra_xdr_save_string(f, obj->name) != 0) return 1;
  put_u32(f, static_cast<std::uint32_t>(s->nbytes));
  // A length followed by raw bytes is the layout get_text reads, so serial_load can use it. Zero
  // bytes inside the data survive.
  f->buf.append(s->val, s->nbytes);
  return 0;
}
IvraObj *serial_load(IvraStream *f) {
  std::string name, data;
  if (!get_text(f, &name) || !get_text(f, &data)) return nullptr;
  IvraSerial *s = serial_from_data(name.c_str(), data.data(), static_cast<int>(data.size()));
  return s != nullptr ? &s->h : nullptr;
}
const char *serial_name() { return "Serial"; }

// ---- Handles: they stand for an object they do not own.

IvraObj *hobj_copy(const IvraObj *obj) {
  return lite::handle(reinterpret_cast<const IvraHobj *>(obj)->target);
}
const char *hobj_name() { return "Hobj"; }

// Its constructor fills the built-in type records during static initialisation, before any object
// can be made through them from main. Each record gets the defaults first and then its own
// operations, so an operation missing from the table, such as eq, keeps the default.
struct BuiltinInit {
  BuiltinInit() {
    struct Row {
      IvraBaseType *b;
      int id;
      void (*destroy)(IvraObj *);
      IvraObj *(*copy)(const IvraObj *);
      int (*print)(IvraObj *, int, const char *, int);
      int (*save)(IvraStream *, IvraObj *);
      IvraObj *(*load)(IvraStream *);
      const char *(*name)();
    } rows[] = {
        {&matrix_base, 1, matrix_destroy, matrix_copy, matrix_print, matrix_save, matrix_load,
         matrix_name},
        {&bmatrix_base, 2, bmatrix_destroy, bmatrix_copy, bmatrix_print, bmatrix_save, bmatrix_load,
         bmatrix_name},
        {&smatrix_base, 3, smatrix_destroy, smatrix_copy, smatrix_print, smatrix_save, smatrix_load,
         smatrix_name},
        {&list_base, 4, list_destroy, list_copy, list_print, list_save, list_load, list_name},
        {&serial_base, 5, serial_destroy, serial_copy, default_print, serial_save, serial_load,
         serial_name},
        {&hobj_base, 6, default_destroy, hobj_copy, default_print, default_save, default_load,
         hobj_name},
    };
    for (const Row &r : rows) {
      fill_defaults(r.b);
      r.b->id = r.id;
      r.b->destroy = r.destroy;
      r.b->copy = r.copy;
      r.b->print = r.print;
      // These types have no separate info display, so info prints the object.
      r.b->info = r.print;
      r.b->save = r.save;
      r.b->load = r.load;
      r.b->type_as_string = r.name;
      r.b->type_short_string = r.name;
    }
  }
} builtin_init;

IvraBaseType *builtin_bases[] = {&matrix_base, &bmatrix_base, &smatrix_base,
                                 &list_base,   &serial_base,  &hobj_base};

// Types are found by name and not by identifier, so saved data do not depend on the order of
// registration. Built-in types are tried first, then registered ones in order, and the first match
// wins.
IvraBaseType *find_base(const std::string &name) {
  for (IvraBaseType *b : builtin_bases)
    if (name == b->type_as_string()) return b;
  for (IvraType *t : g_types)
    if (name == type_get_name(t->base)) return t->base;
  return nullptr;
}

// Counts from 1 and sees positional arguments only. An index out of range, or a call without a
// frame, gives null, which the type tests built on has_base accept.
IvraObj *positional(Stack stack, int i) {
  if (stack.frame == nullptr || i < 1 || i > static_cast<int>(stack.frame->args.size()))
    return nullptr;
  return stack.frame->args[i - 1];
}

// An exact match on the type record. It does not climb the parent chain as ivra_object_type does.
bool has_base(const IvraObj *obj, const IvraBaseType *b) {
  return obj != nullptr && obj->basetype == b;
}

// ---- The loaded plug-in.

typedef int (*InterfFn)(int, Stack, int, int, int);
typedef void (*InterfInfoFn)(int, const char **, IvraGateway *);
InterfFn g_interf = nullptr;
// The position in this list is the gateway index passed to g_interf, so entries must stay in the
// order the plug-in reports them.
std::vector<std::pair<std::string, IvraGateway>> g_bound;

}  // namespace

// ======== Host services.

extern "C" {

// Gives null without a message when the argument is missing or is not a single string. Otherwise
// the caller owns the copy.
char *GetString(Stack stack, int i) {
  IvraObj *obj = positional(stack, i);
  if (!IsString(obj)) return nullptr;
  return dup_text(reinterpret_cast<IvraSMatrix *>(obj)->S[0]);
}
// The list is lent, not copied: it still belongs to the frame and goes away when the call ends.
IvraList *GetList(Stack stack, int i) {
  IvraObj *obj = positional(stack, i);
  return IsList(obj) ? reinterpret_cast<IvraList *>(obj) : nullptr;
}
IvraSerial *GetSerial(Stack stack, int i) {
  IvraObj *obj = positional(stack, i);
  return IsSerial(obj) ? reinterpret_cast<IvraSerial *>(obj) : nullptr;
}
int GetScalarInt(Stack stack, int i, int *value) {
  double d;
  // Written as a negated range test so that NaN, which fails every comparison, is refused too. The
  // range must be checked before the conversion to int. 3.0 is accepted as 3, while 2.5 and 3e9
  // are refused.
  if (Mat2double(positional(stack, i), &d) != 0 || !(d >= INT_MIN && d <= INT_MAX) ||
      std::floor(d) != d) {
    ivra_error("Error: argument %d of function %s must be an integer\n", i, stack.fname);
    return 1;
  }
  *value = static_cast<int>(d);
  return 0;
}
int get_optional_args(Stack stack, int rhs, int opt, IvraNamedArg *rows, ...) {
  (void)rhs;
  (void)opt;
  // Output pointers are collected in row order, so outs[k] belongs to rows[k]. Defaults are stored
  // in this first pass, and the named values then replace them.
  std::vector<const char **> outs;
  va_list ap;
  va_start(ap, rows);
  for (IvraNamedArg *r = rows; r->kind != IVRA_KIND_END; r++) {
    const char **out = va_arg(ap, const char **);
    *out = static_cast<const char *>(r->default_value);
    outs.push_back(out);
  }
  va_end(ap);
  if (stack.frame == nullptr) return 0;
  for (const auto &[name, value] : stack.frame->named) {
    size_t k = 0;
    while (k < outs.size() && name != rows[k].name) k++;
    // The bound is tested first, which stops an unknown name from being used as an index. Outputs
    // set before the failure keep their new values.
    if (k == outs.size() || !IsString(value)) return 1;
    const char *text = reinterpret_cast<IvraSMatrix *>(value)->S[0];
    *outs[k] = text != nullptr ? text : "";
  }
  return 0;
}
IvraObj *ivra_get_object(Stack stack, int i) { return positional(stack, i); }
void ArgMessage(Stack stack, int i) {
  ivra_error("Error: argument %d of function %s is refused\n", i, stack.fname);
}
// Copies without testing for other references. When the type cannot be copied it returns 1 and
// leaves *obj pointing at the original.
int MaybeObjCopy(IvraObj **obj) {
  // Arguments stay referenced by the caller's frame: the callee gets a copy.
  IvraObj *copy = (*obj)->basetype->copy(*obj);
  if (copy == nullptr) return 1;
  *obj = copy;
  return 0;
}

int MoveObj(Stack stack, int pos, IvraObj *obj) {
  if (stack.frame == nullptr || pos < 1 || obj == nullptr) {
    // The object is destroyed on failure as well, so the caller gives it up in either case.
    ivra_object_destroy(obj);
    return 1;
  }
  std::vector<IvraObj *> &res = stack.frame->results;
  // Positions skipped on the way are filled with null, and a Result can therefore contain null
  // values.
  if (res.size() < static_cast<size_t>(pos)) res.resize(pos, nullptr);
  // A second result for the same position replaces the first, which must be released here or be
  // lost.
  ivra_object_destroy(res[pos - 1]);
  res[pos - 1] = obj;
  return 0;
}
int ivra_move_string(Stack stack, int pos, const char *text, int len) {
  IvraSMatrix *s = ivra_smatrix_create_with_length("", 1, 1, -1);
  if (s == nullptr) return 1;
  // A negative length means the whole zero-terminated text. Otherwise exactly len bytes are taken.
  s->S[0] = len < 0 ? dup_text(text) : dup_text(text, static_cast<size_t>(len));
  if (s->S[0] == nullptr) {
    ivra_object_destroy(&s->h);
    return 1;
  }
  return MoveObj(stack, pos, &s->h);
}

IvraMatrix *ivra_matrix_create(const char *name, char letter, int m, int n) {
  if ((letter != 'r' && letter != 'R') || !dims_ok(m, n)) return nullptr;
  IvraMatrix *a = alloc_obj<IvraMatrix>(&matrix_base, name);
  if (a == nullptr) return nullptr;
  a->m = m;
  a->n = n;
  a->mn = m * n;
  // At least one element is allocated, so an empty matrix still has a non-null R and a null result
  // always means failure. calloc provides the starting zeros.
  a->R = static_cast<double *>(calloc(a->mn > 0 ? a->mn : 1, sizeof(double)));
  if (a->R == nullptr) {
    ivra_object_destroy(&a->h);
    return nullptr;
  }
  return a;
}
IvraMatrix *ivra_matrix_create_from_array(const char *name, int m, int n, const double *data) {
  IvraMatrix *a = ivra_matrix_create(name, 'r', m, n);
  if (a != nullptr && a->mn > 0) memcpy(a->R, data, sizeof(double) * a->mn);
  return a;
}
// Elements keep their place in storage, not their (i, j) position. A 3 by 1 column grown to 5 by 1
// keeps its values and gains two zeros, but when the row count of a matrix with several columns
// changes, its values shift to other positions.
int ivra_matrix_resize(IvraMatrix *a, int m, int n) {
  if (!dims_ok(m, n)) return 1;
  double *r = static_cast<double *>(calloc(m * n > 0 ? m * n : 1, sizeof(double)));
  if (r == nullptr) return 1;
  memcpy(r, a->R, sizeof(double) * (a->mn < m * n ? a->mn : m * n));
  // The old array is released only once the new one is filled, so a failed allocation leaves the
  // matrix unchanged.
  free(a->R);
  a->R = r;
  a->m = m;
  a->n = n;
  a->mn = m * n;
  return 0;
}
IvraMatrix *ivra_matrix_transpose(const IvraMatrix *a) {
  IvraMatrix *t = ivra_matrix_create(a->h.name, 'r', a->n, a->m);
  if (t == nullptr) return nullptr;
  for (int i = 0; i < a->m; i++)
    for (int j = 0; j < a->n; j++) t->R[j + a->n * i] = a->R[i + a->m * j];
  return t;
}
void ivra_matrix_destroy(IvraMatrix *a) {
  if (a != nullptr) ivra_object_destroy(&a->h);
}
int Mat2double(const IvraObj *obj, double *value) {
  // Only real matrices pass; a boolean 1 by 1 matrix is refused. *value is left unset on failure.
  if (!IsMat(obj)) return 1;
  const IvraMatrix *a = reinterpret_cast<const IvraMatrix *>(obj);
  if (a->mn != 1) return 1;
  *value = a->R[0];
  return 0;
}
IvraBMatrix *ivra_bmatrix_create(const char *name, int m, int n) {
  if (!dims_ok(m, n)) return nullptr;
  IvraBMatrix *a = alloc_obj<IvraBMatrix>(&bmatrix_base, name);
  if (a == nullptr) return nullptr;
  a->m = m;
  a->n = n;
  a->mn = m * n;
  a->B = static_cast<int *>(calloc(a->mn > 0 ? a->mn : 1, sizeof(int)));
  if (a->B == nullptr) {
    ivra_object_destroy(&a->h);
    return nullptr;
  }
  return a;
}

IvraSMatrix *ivra_smatrix_create_with_length(const char *name, int m, int n, int len) {
  if (!dims_ok(m, n)) return nullptr;
  IvraSMatrix *a = alloc_obj<IvraSMatrix>(&smatrix_base, name);
  if (a == nullptr) return nullptr;
  a->m = m;
  a->n = n;
  a->mn = m * n;
  a->S = static_cast<char **>(calloc(a->mn > 0 ? a->mn : 1, sizeof(char *)));
  if (a->S == nullptr) {
    ivra_object_destroy(&a->h);
    return nullptr;
  }
  // A negative length leaves the elements null for the caller to fill. Otherwise each element gets
  // its own string of len spaces, because elements are freed one by one.
  if (len >= 0) {
    const std::string blank(static_cast<size_t>(len), ' ');
    for (int k = 0; k < a->mn; k++)
      if ((a->S[k] = dup_text(blank.c_str())) == nullptr) {
        ivra_object_destroy(&a->h);
        return nullptr;
      }
  }
  return a;
}
IvraSMatrix *ivra_smatrix_create(const char *name, int m, int n) {
  // Length 0 gives empty strings rather than null elements.
  return ivra_smatrix_create_with_length(name, m, n, 0);
}
int ivra_smatrix_resize(IvraSMatrix *a, int m, int n) {
  if (!dims_ok(m, n)) return 1;
  const int mn = m * n;
  char **s = static_cast<char **>(calloc(mn > 0 ? mn : 1, sizeof(char *)));
  if (s == nullptr) return 1;
  for (int k = 0; k < mn; k++)
    if (k < a->mn) {
      // Strings are moved, not copied. Clearing the old slot keeps one owner per string, so the
      // release loop further down cannot free one that has moved.
      s[k] = a->S[k];
      a->S[k] = nullptr;
    } else if ((s[k] = dup_text("")) == nullptr) {
      // Undo after a failed allocation: strings taken from the old array go back to it and the new
      // empty ones are freed, so the matrix is as it was before the call.
      for (int j = 0; j < k; j++)
        if (j < a->mn)
          a->S[j] = s[j];
        else
          free(s[j]);
      free(s);
      return 1;
    }
  // Runs only when shrinking. Going from 5 to 3 elements frees those at indices 3 and 4.
  for (int k = mn; k < a->mn; k++) free(a->S[k]);
  free(a->S);
  a->S = s;
  a->m = m;
  a->n = n;
  a->mn = mn;
  return 0;
}
IvraSMatrix *ivra_smatrix_create_from_struct(const char *name, const void *records,
                                             int record_size) {
  const char *base = static_cast<const char *>(records);
  int count = 0;
  // Reads the pointer at the start of each record and stops at a null label. record_size must be
  // the full size of the record, padding included, or the steps land between records.
  while (*reinterpret_cast<const char *const *>(base + static_cast<size_t>(count) * record_size) !=
         nullptr)
    count++;
  IvraSMatrix *a = ivra_smatrix_create_with_length(name, count, 1, -1);
  if (a == nullptr) return nullptr;
  for (int k = 0; k < count; k++)
    if ((a->S[k] = dup_text(*reinterpret_cast<const char *const *>(
             base + static_cast<size_t>(k) * record_size))) == nullptr) {
      ivra_object_destroy(&a->h);
      return nullptr;
    }
  return a;
}
// Unlike dup_text, null stays null here. A caller that wants an empty string must pass one.
char *ivra_string_copy(const char *text) { return text != nullptr ? dup_text(text) : nullptr; }
// Clears the caller's pointer, so a second call on the same variable does nothing.
void ivra_string_destroy(char **text) {
  if (text == nullptr) return;
  free(*text);
  *text = nullptr;
}

IvraList *ivra_list_create(const char *name) { return alloc_obj<IvraList>(&list_base, name); }
IvraList *ivra_list_copy(const IvraList *list) {
  IvraList *c = ivra_list_create(list->h.name);
  if (c == nullptr) return nullptr;
  for (int k = 0; k < list->n; k++) {
    // Copies in depth through each element's own type. If one element cannot be copied, the
    // partial list is destroyed and null returned.
    IvraObj *e = list->items[k]->basetype->copy(list->items[k]);
    if (e == nullptr || ivra_list_end_insert(c, e) != 0) {
      ivra_list_destroy(c);
      return nullptr;
    }
  }
  return c;
}
int ivra_list_length(const IvraList *list) { return list->n; }
IvraObj *ivra_list_get_element(const IvraList *list, int i) {
  return i >= 1 && i <= list->n ? list->items[i - 1] : nullptr;
}
// Takes the object over even when it fails, so the caller must not release it afterwards.
int ivra_list_end_insert(IvraList *list, IvraObj *obj) {
  if (obj == nullptr) return 1;
  if (list->n == list->cap) {
    // Capacity goes 4, 8, 16 and so on, which keeps repeated insertion cheap.
    const int cap = list->cap > 0 ? 2 * list->cap : 4;
    IvraObj **items = static_cast<IvraObj **>(realloc(list->items, sizeof(IvraObj *) * cap));
    // A failed realloc leaves the old array in place, so the list keeps its earlier elements and
    // only the new object is destroyed.
    if (items == nullptr) {
      ivra_object_destroy(obj);
      return 1;
    }
    list->items = items;
    list->cap = cap;
  }
  list->items[list->n++] = obj;
  return 0;
}
int ivra_list_concat(IvraList *list, IvraList *tail) {
  // Once an insertion has failed, the remaining elements are destroyed instead of moved. Those
  // inserted earlier stay in list.
  int failed = 0;
  for (int k = 0; k < tail->n; k++) {
    if (failed == 0)
      failed = ivra_list_end_insert(list, tail->items[k]);
    else
      ivra_object_destroy(tail->items[k]);
  }
  // The elements now belong to list or are gone. Without this reset, destroying tail would destroy
  // them again.
  tail->n = 0;
  ivra_list_destroy(tail);
  return failed;
}
void ivra_list_remove_first(IvraList *list) {
  if (list->n == 0) return;
  ivra_object_destroy(list->items[0]);
  // The regions overlap, which memmove allows and memcpy does not.
  memmove(list->items, list->items + 1, sizeof(IvraObj *) * (list->n - 1));
  list->n--;
}
void ivra_list_destroy(IvraList *list) {
  if (list != nullptr) ivra_object_destroy(&list->h);
}
// Reads pairs of kind and value up to IVRA_KIND_END and returns the complete list or null, not a
// partial one. The kinds 0 and 3 followed by 7 and "a" give a list of a 1 by 1 matrix and a string
// when passed as 0, 7, 3, "a", 28.
IvraList *BuildListFromArgs(const char *name, ...) {
  IvraList *list = ivra_list_create(name);
  if (list == nullptr) return nullptr;
  va_list ap;
  va_start(ap, name);
  bool ok = true;
  // Every argument is read, also after a failure, so that the objects handed
  // over (kind 7) are destroyed rather than lost.
  for (int kind = va_arg(ap, int); kind != IVRA_KIND_END; kind = va_arg(ap, int)) {
    if (!ok) {
      switch (kind) {
        case IVRA_KIND_INT:
        case IVRA_KIND_BOOL:
          (void)va_arg(ap, int);
          break;
        case IVRA_KIND_DOUBLE:
          (void)va_arg(ap, double);
          break;
        case IVRA_KIND_OBJECT:
          ivra_object_destroy(va_arg(ap, IvraObj *));
          break;
        // The remaining kinds, strings and string matrices, are pointers that stay with the
        // caller, so they are skipped without being released.
        default:
          (void)va_arg(ap, void *);
          break;
      }
      continue;
    }
    IvraObj *e = nullptr;
    switch (kind) {
      case IVRA_KIND_INT: {
        IvraMatrix *m = ivra_matrix_create("", 'r', 1, 1);
        if (m != nullptr) m->R[0] = va_arg(ap, int);
        e = m != nullptr ? &m->h : nullptr;
        break;
      }
      case IVRA_KIND_DOUBLE: {
        IvraMatrix *m = ivra_matrix_create("", 'r', 1, 1);
        if (m != nullptr) m->R[0] = va_arg(ap, double);
        e = m != nullptr ? &m->h : nullptr;
        break;
      }
      case IVRA_KIND_BOOL: {
        IvraBMatrix *b = ivra_bmatrix_create("", 1, 1);
        // Stored as 1 or 0, whatever nonzero value was given.
        if (b != nullptr) b->B[0] = va_arg(ap, int) != 0;
        e = b != nullptr ? &b->h : nullptr;
        break;
      }
      case IVRA_KIND_STRING:
      case IVRA_KIND_STRING_OR_NULL: {
        const char *text = va_arg(ap, const char *);
        // Leaves e null, which the test after the switch turns into a failure. The other string
        // kind lets dup_text store an empty string instead.
        if (text == nullptr && kind == IVRA_KIND_STRING) break;
        IvraSMatrix *s = ivra_smatrix_create_with_length("", 1, 1, -1);
        if (s != nullptr && (s->S[0] = dup_text(text)) == nullptr) {
          ivra_object_destroy(&s->h);
          s = nullptr;
        }
        e = s != nullptr ? &s->h : nullptr;
        break;
      }
      case IVRA_KIND_OBJECT:
        e = va_arg(ap, IvraObj *);
        break;
      case IVRA_KIND_SMATRIX: {
        const IvraObj *s = va_arg(ap, IvraObj *);
        // The list gets its own copy, and the matrix passed in still belongs to the caller.
        e = s != nullptr ? s->basetype->copy(s) : nullptr;
        break;
      }
      default:
        ok = false;
        break;
    }
    if (!ok) break;  // an unknown kind: what follows cannot be read
    if (e == nullptr || ivra_list_end_insert(list, e) != 0) ok = false;
  }
  va_end(ap);
  if (!ok) {
    // Also destroys the objects already inserted, including those handed over by the caller.
    ivra_list_destroy(list);
    return nullptr;
  }
  return list;
}
int IsList(const IvraObj *obj) { return has_base(obj, &list_base); }
int IsMat(const IvraObj *obj) { return has_base(obj, &matrix_base); }
int IsString(const IvraObj *obj) {
  // The single-element test is what allows callers to read S[0]. That element may still be null.
  return has_base(obj, &smatrix_base) && reinterpret_cast<const IvraSMatrix *>(obj)->mn == 1;
}
int IsSerial(const IvraObj *obj) { return has_base(obj, &serial_base); }

IvraSerial *ivra_serial_create(const char *name, const char *bytes, int n) {
  if (n < 0) return nullptr;
  std::string data(IVRA_SERIAL_HEADER, IVRA_SERIAL_HEADER_SIZE);
  // Appends by length, since the bytes are binary and may contain zeros. Ten bytes give nbytes =
  // 18 with the 8-byte header.
  data.append(bytes, static_cast<size_t>(n));
  return serial_from_data(name, data.data(), static_cast<int>(data.size()));
}
IvraObj *ivra_object_unserialize(const IvraSerial *serial) {
  // The size is checked before the comparison, so data shorter than a header are not read past
  // their end.
  if (serial->nbytes < IVRA_SERIAL_HEADER_SIZE ||
      memcmp(serial->val, IVRA_SERIAL_HEADER, IVRA_SERIAL_HEADER_SIZE) != 0)
    return nullptr;
  IvraStream f;
  // The stream starts after the header, at the type name. Bytes left over once the object is
  // loaded are ignored.
  f.buf.assign(serial->val + IVRA_SERIAL_HEADER_SIZE, serial->nbytes - IVRA_SERIAL_HEADER_SIZE);
  return ivra_object_xdr_load(&f);
}

int ivra_xdr_save_id(IvraStream *stream, const IvraObj *obj) {
  return ivra_xdr_save_string(stream, type_get_name(obj->basetype));
}
int ivra_xdr_save_string(IvraStream *stream, const char *text) {
  if (text == nullptr) text = "";
  const size_t len = strlen(text);
  put_u32(stream, static_cast<std::uint32_t>(len));
  stream->buf.append(text, len);
  return 0;
}
int ivra_xdr_save_i(IvraStream *stream, int value) {
  put_u32(stream, static_cast<std::uint32_t>(value));
  return 0;
}
int ivra_object_xdr_save(IvraStream *stream, IvraObj *obj) {
  // Each type's save writes its type name first.
  if (obj == nullptr) return 1;
  return obj->basetype->save(stream, obj);
}
int ivra_xdr_load_string(IvraStream *stream, char *buffer, int size) {
  std::string text;
  // size counts the terminator: a buffer of 8 takes at most 7 characters. When the text is too
  // long the buffer is untouched, but the stream has moved past the text.
  if (!get_text(stream, &text) || text.size() + 1 > static_cast<size_t>(size)) return 1;
  memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}
int ivra_xdr_load_i(IvraStream *stream, int *value) { return get_int(stream, value) ? 0 : 1; }
IvraObj *ivra_object_xdr_load(IvraStream *stream) {
  std::string type;
  if (!get_text(stream, &type)) return nullptr;
  // The name chooses the loader, which continues from the bytes after it. A type must be
  // registered before its saved objects can be loaded.
  IvraBaseType *b = find_base(type);
  if (b == nullptr || b->load == nullptr) return nullptr;
  return b->load(stream);
}

IvraBaseType *new_type_object(int mode) {
  (void)mode;
  IvraBaseType *b = static_cast<IvraBaseType *>(calloc(1, sizeof(IvraBaseType)));
  if (b != nullptr) fill_defaults(b);
  return b;
}
int ivra_new_type_id(void) { return g_next_type_id++; }
// Returns 1 on success, the reverse of most calls here. The pointer is kept, so the record must
// outlive later loads. Its id is copied to the base type, where ivra_object_type looks for it.
int ivra_register_type(IvraType *type) {
  if (type == nullptr || type->base == nullptr) return 0;
  type->base->id = type->id;
  g_types.push_back(type);
  return 1;
}
int int_get_attribute(IvraObj *obj, const char *attr, Stack, int) {
  ivra_error("Error: %s has no attribute %s\n", type_get_name(obj->basetype), attr);
  return IVRA_FAIL;
}
int int_set_attribute(IvraObj *obj, const char *attr, IvraObj *) {
  ivra_error("Error: %s has no attribute %s\n", type_get_name(obj->basetype), attr);
  return 1;
}
IvraObj *object_path_extract(IvraObj *, int, IvraObj *) { return nullptr; }
const char *type_get_name(const IvraBaseType *type) {
  return type != nullptr && type->type_as_string != nullptr ? type->type_as_string() : "unknown";
}
int ivra_object_type(const IvraObj *obj, int id) {
  if (obj == nullptr) return 0;
  // Climbs from the object's own type through its parents, so an object also counts as each of its
  // parent types.
  for (const IvraBaseType *b = obj->basetype; b != nullptr; b = b->parent)
    if (b->id == id) return 1;
  return 0;
}
int ivra_type_hobj_id(void) { return hobj_base.id; }
int ivra_object_set_initial_name(IvraObj *obj, const char *name) {
  // Does not release an earlier name, so it is meant for a fresh header. ivra_object_set_name is
  // the call for an object that already has one.
  obj->name = dup_text(name);
  return obj->name == nullptr ? 1 : 0;
}
int ivra_object_set_name(IvraObj *obj, const char *name) {
  // Copied before the old name is freed: a failure keeps the old name, and name may even be the
  // object's current one.
  char *copy = dup_text(name);
  if (copy == nullptr) return 1;
  free(obj->name);
  obj->name = copy;
  return 0;
}
void ivra_object_destroy_name(IvraObj *obj) {
  free(obj->name);
  obj->name = nullptr;
}
IvraObj *ivra_object_copy_and_name(const char *name, const IvraObj *obj) {
  IvraObj *copy = obj->basetype->copy(obj);
  if (copy != nullptr && ivra_object_set_name(copy, name) != 0) {
    ivra_object_destroy(copy);
    return nullptr;
  }
  return copy;
}
int ivra_object_print(IvraObj *obj, int indent, const char *name, int depth) {
  return obj->basetype->print(obj, indent, name, depth);
}
void ivra_object_destroy(IvraObj *obj) {
  // Dispatches to the type's own destroy and accepts null, which MoveObj and Result rely on.
  if (obj != nullptr) obj->basetype->destroy(obj);
}

int ivra_error(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  // Messages are collected without being shown, so a text built by several calls reads as one
  // string.
  append(g_err, format, ap);
  va_end(ap);
  return 0;
}
int ivra_printf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  append(g_out, format, ap);
  va_end(ap);
  return 0;
}
int ivra_printf1(int indent, const char *format, ...) {
  if (indent > 0) g_out.append(static_cast<size_t>(indent), ' ');
  va_list ap;
  va_start(ap, format);
  append(g_out, format, ap);
  va_end(ap);
  return 0;
}
int ivra_expand_file_with_exec_dir(const char *in, char *out) {
  std::string path = in;
  // An absolute path is kept as it is. Anything else, including an empty path, is put under the
  // executable directory.
  if (path.empty() || path[0] != '/') path = g_exec_dir + "/" + path;
  // The limit counts the terminator, so the longest path that fits has 1023 characters.
  if (path.size() >= static_cast<size_t>(IVRA_PATH_SIZE)) {
    out[0] = '\0';
    return 1;
  }
  memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}
char *ivra_absolute_file_name(const char *path) {
  // realpath allocates its result with malloc, so ivra_string_destroy can release it like a copied
  // string. It fails for a path that does not exist, and the text is then returned as given.
  char *resolved = realpath(path, nullptr);
  if (resolved != nullptr) return resolved;
  return dup_text(path);
}
char *ivra_tail(const char *path) {
  // "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
  const char *slash = strrchr(path, '/');
  return dup_text(slash != nullptr ? slash + 1 : path);
}

}  // extern "C"

// ======== Test-facing side.

namespace lite {

// On success the library stays open, because g_interf and the bound functions point into it.
bool load_plugin(const std::string &path, std::string *error) {
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = dlerror();
    return false;
  }
  // The entry points are named after the file: lib<x>.so gives lib<x>_Interf.
  std::string stem = path.substr(path.find_last_of('/') + 1);
  // Cut at the first dot: "/x/libquorveltb.so" becomes "libquorveltb", and the symbols looked up
  // are libquorveltb_Interf and libquorveltb_Interf_Info.
  stem = stem.substr(0, stem.find('.'));
  auto interf = reinterpret_cast<InterfFn>(dlsym(handle, (stem + "_Interf").c_str()));
  auto info = reinterpret_cast<InterfInfoFn>(dlsym(handle, (stem + "_Interf_Info").c_str()));
  if (interf == nullptr || info == nullptr) {
    *error = "entry points not found";
    return false;
  }
  bind_plugin(interf, info);
  return true;
}

void bind_plugin(InterfFn interf, InterfInfoFn info) {
  g_interf = interf;
  g_bound.clear();
  // Has no bound of its own: the plug-in must answer with a null name once the index is past its
  // table.
  for (int i = 0;; i++) {
    const char *name = nullptr;
    IvraGateway fn = nullptr;
    info(i, &name, &fn);
    if (name == nullptr) break;
    g_bound.emplace_back(name, fn);
  }
}

const std::vector<std::pair<std::string, IvraGateway>> &bound_functions() { return g_bound; }

void reset_capture() {
  g_err.clear();
  g_out.clear();
}
const std::string &errors() { return g_err; }
const std::string &output() { return g_out; }

void set_exec_dir(const std::string &dir) { g_exec_dir = dir; }

// Copies by size, so zero bytes inside the text are kept.
IvraObj *str(const std::string &text) {
  IvraSMatrix *s = ivra_smatrix_create_with_length("", 1, 1, -1);
  s->S[0] = dup_text(text.c_str(), text.size());
  return &s->h;
}
IvraObj *num(double value) {
  IvraMatrix *m = ivra_matrix_create("", 'r', 1, 1);
  m->R[0] = value;
  return &m->h;
}
// Gives one row per text. Each is copied up to its first zero byte, unlike in str.
IvraObj *column(const std::vector<std::string> &texts) {
  IvraSMatrix *s = ivra_smatrix_create_with_length("", static_cast<int>(texts.size()), 1, -1);
  for (size_t k = 0; k < texts.size(); k++) s->S[k] = dup_text(texts[k].c_str());
  return &s->h;
}

Result::Result(Result &&other) noexcept
    : rc(other.rc),
      values(std::move(other.values)),
      err(std::move(other.err)),
      out(std::move(other.out)) {
  // Both objects would otherwise destroy the same values, so the source is left with none.
  other.values.clear();
}
Result::~Result() {
  for (IvraObj *v : values) ivra_object_destroy(v);
}
IvraObj *Result::take(size_t i) {
  if (i >= values.size()) return nullptr;
  IvraObj *v = values[i];
  // The slot is set to null rather than erased, so the other results keep their positions and the
  // destructor skips this one. The caller owns what it takes.
  values[i] = nullptr;
  return v;
}

namespace {

template <class F>
Result run(const std::string &fname, std::vector<IvraObj *> args, Named named, F &&invoke) {
  IvraFrame frame;
  frame.args = std::move(args);
  frame.named = std::move(named);
  Stack stack{&frame, fname.c_str()};
  // Cleared before the call, so err and out hold just what this call produced.
  reset_capture();
  // rhs counts named arguments as well. Two positional arguments plus asset=... give rhs = 3 and
  // opt = 1.
  const int rhs = static_cast<int>(frame.args.size() + frame.named.size());
  const int opt = static_cast<int>(frame.named.size());
  Result r;
  r.rc = invoke(stack, rhs, opt);
  r.values = std::move(frame.results);
  r.err = g_err;
  r.out = g_out;
  for (IvraObj *a : frame.args) ivra_object_destroy(a);
  for (auto &[name, v] : frame.named) ivra_object_destroy(v);
  return r;
}

}  // namespace

Result call(const std::string &fname, std::vector<IvraObj *> args, Named named, int lhs) {
  int index = -1;
  for (size_t i = 0; i < g_bound.size(); i++)
    if (g_bound[i].first == fname) index = static_cast<int>(i);
  if (index < 0 || g_interf == nullptr) {
    Result r;
    r.rc = IVRA_FAIL;
    r.err = "unknown function " + fname;
    // The arguments are consumed for an unknown function too, so a caller hands them over whatever
    // the outcome.
    for (IvraObj *a : args) ivra_object_destroy(a);
    for (auto &[name, v] : named) ivra_object_destroy(v);
    return r;
  }
  return run(fname, std::move(args), std::move(named),
             [&](Stack stack, int rhs, int opt) { return g_interf(index, stack, rhs, opt, lhs); });
}

Result call_method(IvraObj *obj, const std::string &method, std::vector<IvraObj *> args,
                   Named named, int lhs) {
  IvraMethodFn fn = nullptr;
  // Only a type with a method table can answer; the table ends at a null name. obj stays with the
  // caller, unlike args and named.
  if (obj->type != nullptr && obj->type->get_methods != nullptr)
    for (IvraMethod *m = obj->type->get_methods(); m->name != nullptr; m++)
      if (method == m->name) fn = m->fn;
  if (fn == nullptr) {
    Result r;
    r.rc = IVRA_FAIL;
    r.err = "unknown method " + method;
    for (IvraObj *a : args) ivra_object_destroy(a);
    for (auto &[name, v] : named) ivra_object_destroy(v);
    return r;
  }
  return run(method, std::move(args), std::move(named),
             [&](Stack stack, int rhs, int opt) { return fn(obj, stack, rhs, opt, lhs); });
}

std::vector<std::string> strings(const IvraObj *obj) {
  std::vector<std::string> out;
  if (!has_base(obj, &smatrix_base)) return out;
  const IvraSMatrix *s = reinterpret_cast<const IvraSMatrix *>(obj);
  // A null element reads as an empty string. An object of another type gives an empty vector.
  for (int k = 0; k < s->mn; k++) out.emplace_back(s->S[k] != nullptr ? s->S[k] : "");
  return out;
}
// Works for real, boolean and string matrices alike, because all three place m and n right after
// the header. Other objects must not be passed.
int rows(const IvraObj *obj) { return reinterpret_cast<const IvraMatrix *>(obj)->m; }
int cols(const IvraObj *obj) { return reinterpret_cast<const IvraMatrix *>(obj)->n; }
bool is_smatrix(const IvraObj *obj) { return has_base(obj, &smatrix_base); }
bool is_bmatrix(const IvraObj *obj) { return has_base(obj, &bmatrix_base); }

// Searches depth first for a list whose second element is the wanted name, and returns the address
// of its third element so that the caller can replace the value. Whoever replaces it must destroy
// the old one. The address points into the list's array and is lost when that array grows or the
// list is destroyed.
IvraObj **named_value(IvraObj *list, const std::string &name) {
  if (list == nullptr || !IsList(list)) return nullptr;
  IvraList *l = reinterpret_cast<IvraList *>(list);
  if (l->n >= 3 && IsString(l->items[1])) {
    const std::vector<std::string> s = strings(l->items[1]);
    if (s.size() == 1 && s[0] == name) return &l->items[2];
  }
  for (int k = 0; k < l->n; k++)
    if (IvraObj **slot = named_value(l->items[k], name); slot != nullptr) return slot;
  return nullptr;
}

IvraSerial *serialize(IvraObj *obj) {
  IvraStream f;
  // Fails for objects whose type has no save of its own, such as handles. The caller owns the
  // serial object returned otherwise.
  if (ivra_object_xdr_save(&f, obj) != 0) return nullptr;
  return ivra_serial_create("", f.buf.data(), static_cast<int>(f.buf.size()));
}

IvraObj *handle(IvraObj *obj) {
  IvraHobj *h = alloc_obj<IvraHobj>(&hobj_base, "");
  if (h == nullptr) return nullptr;
  // The target is lent: destroying the handle leaves it alone, and it must outlive the handle's
  // use.
  h->target = obj;
  return &h->h;
}

std::string print(IvraObj *obj, const char *name, int depth, bool as_input) {
  // The preferences are global, so they are put back after printing to keep one print from
  // affecting the next.
  const IvraUserPref saved = user_pref;
  user_pref.print_as_input = as_input ? 1 : 0;
  user_pref.print_depth = depth;
  // Also discards texts captured earlier, so the returned string holds this object's print alone.
  reset_capture();
  ivra_object_print(obj, 0, name, depth);
  user_pref = saved;
  return g_out;
}

}  // namespace lite
