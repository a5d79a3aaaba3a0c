// What the plug-in needs of the interpreter that loads it: the calling
// convention of gateways and object methods, the object header and type
// records, the value types it builds and reads, streams and serial objects,
// preferences, and the text and path services.
//
// This header is the plug-in's whole contract with its host. Every host
// service the plug-in calls is declared here and nowhere else, so that a
// difference with a given host is mended in this one place.
//
// Conventions fixed here where the host leaves them open:
// - Strings. GetString, ivra_string_copy, ivra_absolute_file_name and
//   ivra_tail return a new string that the caller owns and releases with
//   ivra_string_destroy. Strings read by get_optional_args point into the
//   host's argument objects: valid until the gateway returns, never released
//   by the plug-in.
// - Results. MoveObj hands the object to the host (the plug-in must not touch
//   it again, even when MoveObj fails: the host then destroys it).
// - String matrices own their elements. Made with a length of -1 the elements
//   are null and the caller stores strings from ivra_string_copy into them; a
//   null element reads as the empty string. Growing fills with empty strings,
//   shrinking releases the dropped elements.
// - Real matrices: type letter 'r' and 'R' both make a real matrix whose
//   elements start at 0 ('R' is the letter the plug-in uses for a matrix that
//   may stay empty). Elements are stored by columns: (i, j) is R[i + m j].
// - Lists own their elements. ivra_list_end_insert and ivra_list_concat take
//   ownership of what they are given (concat empties and destroys L2), even
//   when they fail. ivra_list_remove_first destroys the removed element.
// - BuildListFromArgs kinds: 0 int, 1 double, 2 boolean (an int), 3 string
//   (must not be null), 4 string that may be null (an empty string is then
//   stored), 7 object (ownership passes to the list), 9 string matrix (copied),
//   28 ends the arguments.
// - Serial objects: data are IVRA_SERIAL_HEADER_SIZE header bytes
//   (IVRA_SERIAL_HEADER) followed by the bytes given to ivra_serial_create;
//   nbytes counts both.
// - Streams: big-endian 4-byte integers, strings as a 4-byte length and the
//   bytes, doubles as 8 big-endian bytes. ivra_object_xdr_save hands the
//   object to its type's save, which writes the type name first
//   (ivra_xdr_save_id; names, so saved data load in a new process whatever
//   the type identifiers) and then its own encoding; ivra_object_xdr_load
//   reads the type name and hands the rest to that type's load.
// - Every call returning int returns 0 on success and 1 on failure unless its
//   comment says otherwise.
#ifndef QUORVEL_TOOLBOX_HOST_IVRA_HOST_H
#define QUORVEL_TOOLBOX_HOST_IVRA_HOST_H

#include <cstdarg>

extern "C" {

struct IvraFrame;  // the host's argument frame of a call

// Handed by value to every gateway and object method, and on unchanged to the
// argument readers. Its second word is the called function's name.
typedef struct Stack {
  IvraFrame *frame;
  const char *fname;
} Stack;

struct IvraType;
struct IvraBaseType;
struct IvraStream;

// The header that starts every interpreter object.
typedef struct IvraObj {
  char *name;
  IvraBaseType *basetype;
  IvraType *type;
  int ret_pos;  // return position, -1 when none
} IvraObj;

typedef int (*IvraGateway)(Stack stack, int rhs, int opt, int lhs);
typedef int (*IvraMethodFn)(IvraObj *self, Stack stack, int rhs, int opt, int lhs);

// A row of a type's method table, or of a plug-in's gateway table (which adds
// a third, null slot).
typedef struct IvraMethod {
  const char *name;
  IvraMethodFn fn;
} IvraMethod;

typedef struct IvraGatewayRow {
  const char *name;
  IvraGateway fn;
  void *reserved;
} IvraGatewayRow;

typedef struct IvraAttr {
  const char *name;
  int rw;
} IvraAttr;

// Base type record: the operations the host applies to objects of a type.
// new_type_object fills every slot with the host's defaults.
typedef struct IvraBaseType {
  int id;                                         // the type identifier (set on registration)
  IvraBaseType *parent;                           // next link of the type chain, or null
  int (*init)(IvraObj *obj, IvraBaseType *self);  // initialises a header; 0 or 1
  int (*print)(IvraObj *obj, int indent, const char *name, int depth);
  void (*destroy)(IvraObj *obj);
  IvraObj *(*copy)(const IvraObj *obj);
  int (*size)(const IvraObj *obj, int dim);
  const char *(*type_as_string)(void);
  const char *(*type_short_string)(void);
  int (*info)(IvraObj *obj, int indent, const char *name, int depth);
  IvraObj *(*path_extract)(IvraObj *obj, int n, IvraObj *path);
  IvraObj *(*object_conv)(IvraObj *obj);  // argument conversion
  int (*eq)(const IvraObj *a, const IvraObj *b);
  int (*neq)(const IvraObj *a, const IvraObj *b);
  int (*save)(IvraStream *stream, IvraObj *obj);
  IvraObj *(*load)(IvraStream *stream);
  int (*create)(Stack stack, int rhs, int opt, int lhs);
} IvraBaseType;

// Type record.
typedef struct IvraType {
  int id;
  IvraBaseType *base;
  void *reserved;  // always 0
  int (*init)(IvraObj *obj, IvraType *type);
  IvraObj *(*new_obj)(void);
  IvraAttr *attrs;
  int (*get_attrs)(IvraObj *obj, const char *attr, Stack stack, int pos);
  int (*set_attrs)(IvraObj *obj, const char *attr, IvraObj *value);
  IvraMethod *(*get_methods)(void);
} IvraType;

// Value types whose elements the plug-in reads and writes.
typedef struct IvraMatrix {
  IvraObj h;
  int m, n, mn;
  double *R;
} IvraMatrix;

typedef struct IvraBMatrix {
  IvraObj h;
  int m, n, mn;
  int *B;
} IvraBMatrix;

typedef struct IvraSMatrix {
  IvraObj h;
  int m, n, mn;
  char **S;
} IvraSMatrix;

typedef struct IvraSerial {
  IvraObj h;
  int nbytes;  // header included
  char *val;
} IvraSerial;

// A handle: an object standing for another one.
typedef struct IvraHobj {
  IvraObj h;
  IvraObj *target;
} IvraHobj;

// A list starts with its IvraObj header (a list pointer is also the list as
// an object); its other fields are the host's, reached through the list
// calls only.
struct IvraList;

#define IVRA_SERIAL_HEADER "IVRAser1"
#define IVRA_SERIAL_HEADER_SIZE 8

// Named argument descriptor of get_optional_args: rows {name, kind, default,
// position}, ended by a row of kind IVRA_KIND_END.
typedef struct IvraNamedArg {
  const char *name;
  int kind;
  const void *default_value;
  int position;
} IvraNamedArg;

enum IvraKind {
  IVRA_KIND_INT = 0,
  IVRA_KIND_DOUBLE = 1,
  IVRA_KIND_BOOL = 2,
  IVRA_KIND_STRING = 3,
  IVRA_KIND_STRING_OR_NULL = 4,
  IVRA_KIND_OBJECT = 7,
  IVRA_KIND_SMATRIX = 9,
  IVRA_KIND_END = 28
};

// Printing preferences of the host.
typedef struct IvraUserPref {
  int print_as_input;  // nonzero: print objects in input syntax
  int print_depth;     // how deep compound values are printed
} IvraUserPref;
extern IvraUserPref user_pref;

// ---- Arguments, counted from 1.
char *GetString(Stack stack, int i);
IvraList *GetList(Stack stack, int i);
IvraSerial *GetSerial(Stack stack, int i);
// 0, or 1 after the host's message when the argument is not an integer.
int GetScalarInt(Stack stack, int i, int *value);
// For each row, an extra argument of type const char ** receives the named
// string (or the row's default when the argument is absent). 1 when a named
// argument has no row or is not a string.
int get_optional_args(Stack stack, int rhs, int opt, IvraNamedArg *rows, ...);
// The object at position i as given (a handle is not followed), or null.
IvraObj *ivra_get_object(Stack stack, int i);
// Reports which argument was refused, after a conversion message.
void ArgMessage(Stack stack, int i);
// When the host still refers to *obj elsewhere, replaces *obj by a copy that
// the caller owns. 0 or 1.
int MaybeObjCopy(IvraObj **obj);

// ---- Results, counted from 1.
int MoveObj(Stack stack, int pos, IvraObj *obj);
int ivra_move_string(Stack stack, int pos, const char *text, int len);

// ---- Real and boolean matrices.
IvraMatrix *ivra_matrix_create(const char *name, char letter, int m, int n);
IvraMatrix *ivra_matrix_create_from_array(const char *name, int m, int n, const double *data);
int ivra_matrix_resize(IvraMatrix *a, int m, int n);
IvraMatrix *ivra_matrix_transpose(const IvraMatrix *a);
void ivra_matrix_destroy(IvraMatrix *a);
// The value of a 1 by 1 real matrix. 0 or 1.
int Mat2double(const IvraObj *obj, double *value);
IvraBMatrix *ivra_bmatrix_create(const char *name, int m, int n);

// ---- String matrices and strings.
IvraSMatrix *ivra_smatrix_create_with_length(const char *name, int m, int n, int len);
IvraSMatrix *ivra_smatrix_create(const char *name, int m, int n);
int ivra_smatrix_resize(IvraSMatrix *a, int m, int n);
// An n by 1 column of the labels found at offset 0 of records of
// record_size bytes, up to the first null label.
IvraSMatrix *ivra_smatrix_create_from_struct(const char *name, const void *records,
                                             int record_size);
char *ivra_string_copy(const char *text);
void ivra_string_destroy(char **text);

// ---- Lists.
IvraList *ivra_list_create(const char *name);
IvraList *ivra_list_copy(const IvraList *list);
int ivra_list_length(const IvraList *list);
IvraObj *ivra_list_get_element(const IvraList *list, int i);  // from 1; null past the end
int ivra_list_end_insert(IvraList *list, IvraObj *obj);
int ivra_list_concat(IvraList *list, IvraList *tail);
void ivra_list_remove_first(IvraList *list);
void ivra_list_destroy(IvraList *list);
IvraList *BuildListFromArgs(const char *name, ...);
int IsList(const IvraObj *obj);
int IsMat(const IvraObj *obj);
int IsString(const IvraObj *obj);
int IsSerial(const IvraObj *obj);

// ---- Serial objects.
IvraSerial *ivra_serial_create(const char *name, const char *bytes, int n);
IvraObj *ivra_object_unserialize(const IvraSerial *serial);

// ---- Streams.
int ivra_xdr_save_id(IvraStream *stream, const IvraObj *obj);
int ivra_xdr_save_string(IvraStream *stream, const char *text);
int ivra_xdr_save_i(IvraStream *stream, int value);
int ivra_object_xdr_save(IvraStream *stream, IvraObj *obj);
int ivra_xdr_load_string(IvraStream *stream, char *buffer, int size);
int ivra_xdr_load_i(IvraStream *stream, int *value);
IvraObj *ivra_object_xdr_load(IvraStream *stream);

// ---- Types and objects.
IvraBaseType *new_type_object(int mode);
int ivra_new_type_id(void);
int ivra_register_type(IvraType *type);  // nonzero on success
int int_get_attribute(IvraObj *obj, const char *attr, Stack stack, int pos);
int int_set_attribute(IvraObj *obj, const char *attr, IvraObj *value);
IvraObj *object_path_extract(IvraObj *obj, int n, IvraObj *path);
const char *type_get_name(const IvraBaseType *type);
int ivra_object_type(const IvraObj *obj, int id);  // 1 when the type chain holds id
int ivra_type_hobj_id(void);
int ivra_object_set_initial_name(IvraObj *obj, const char *name);
int ivra_object_set_name(IvraObj *obj, const char *name);
void ivra_object_destroy_name(IvraObj *obj);
IvraObj *ivra_object_copy_and_name(const char *name, const IvraObj *obj);
int ivra_object_print(IvraObj *obj, int indent, const char *name, int depth);
void ivra_object_destroy(IvraObj *obj);

// ---- Text and paths.
int ivra_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
int ivra_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int ivra_printf1(int indent, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Writes into out (IVRA_PATH_SIZE bytes) the path, taken from the host's
// executable directory when relative. 1 when it does not fit (out empty).
int ivra_expand_file_with_exec_dir(const char *in, char *out);
char *ivra_absolute_file_name(const char *path);
char *ivra_tail(const char *path);

}  // extern "C"

constexpr int IVRA_PATH_SIZE = 1024;
constexpr int IVRA_FAIL = -100;  // what a gateway or method returns after an error

#endif
