// The interpreter plug-in: gateways, the QuorvelModel object type and the
// pricing problem behind each object.
#ifndef QUORVEL_TOOLBOX_QUORVELTB_H
#define QUORVEL_TOOLBOX_QUORVELTB_H

#include <cstdint>

#include "common/catalogue.h"
#include "toolbox/host/ivra_host.h"

// Up to two iterated parameters of a problem and the grid of first results.
struct QuorvelIterationSlot {
  VAR *param;          // one of the problem's parameter copies, or null
  IvraMatrix *values;  // real column of its values, or null
};

struct QuorvelIteration {
  QuorvelIterationSlot first;
  QuorvelIterationSlot second;
  IvraMatrix *results;  // p by 1 or p by q, null until computed
};

// The pricing problem behind QuorvelModel objects, shared by every copy.
struct QuorvelProblem {
  std::int32_t refcount;
  QuorvelAsset asset;    // no asset while asset.name is null
  Model model;           // no model while model.ModelParams is null
  Option option;         // no option while option.OptionParams is null
  PricingMethod method;  // no method while method.Name is null
  QuorvelIteration *iteration;
  std::int32_t compute_err;  // -1 until the first computation
  // What the last failed computation said (its own message, or the text of
  // its code); empty after a success.
  char compute_msg[1024];
};

// The interpreter object: host header and the problem it holds.
struct QuorvelModelObj {
  IvraObj h;
  QuorvelProblem *problem;
};

// ---- Gateways and their helpers.
int int_quorvelmodel_create(Stack stack, int rhs, int opt, int lhs);
int int_quorvelmodel_init(Stack stack, int rhs, int opt, int lhs);
int int_quorvel_get_models(Stack stack, int rhs, int opt, int lhs);
int int_quorvel_get_family(Stack stack, int rhs, int opt, int lhs);
int int_quorvel_get_families(Stack stack, int rhs, int opt, int lhs);
int int_quorvel_get_methods(Stack stack, int rhs, int opt, int lhs);
int int_quorvel_get_assets(Stack stack, int rhs, int opt, int lhs);
int int_serial_test_unserialize(Stack stack, int rhs, int opt, int lhs);

int quorvel_get_asset_type(int rhs, int opt, QuorvelAsset *asset, Stack stack);
IvraSMatrix *quorvel_get_models_aux(const QuorvelAsset *asset);
IvraSMatrix *quorvel_get_family_aux(Model *model, int family, const QuorvelAsset *asset);
IvraSMatrix *quorvel_get_methods_aux(Model *model, Option *option, const QuorvelAsset *asset);
Model *quorvel_get_model_from_index(int k, const QuorvelAsset *asset);
void quorvel_accepted_assets(void);

// Number of option families of an asset and of options in a family (each
// list is null-terminated).
int family_count(const QuorvelAsset *asset);
int option_count(Family family);

// ---- The QuorvelModel type.
extern int ivra_type_quorvelmodel_id;
extern const char quorvelmodel_type_name[];
extern const char quorvelmodel_short_type_name[];
extern IvraMethod quorvelmodel_methods[];

IvraType *new_type_quorvelmodel(int mode);
IvraMethod *quorvelmodel_get_methods(void);
IvraObj *new_quorvelmodel(void);
int init_quorvelmodel(IvraObj *obj, IvraType *type);
QuorvelModelObj *quorvelmodel_create(const char *name, IvraType *type);
IvraObj *ivra_quorvelmodel_copy(const IvraObj *obj);
void ivra_quorvelmodel_destroy(IvraObj *obj);
int ivra_quorvelmodel_print(IvraObj *obj, int indent, const char *name, int depth);
int ivra_quorvelmodel_info(IvraObj *obj, int indent, const char *name, int depth);
int ivra_quorvelmodel_size(const IvraObj *obj, int dim);
const char *ivra_quorvelmodel_type_as_string(void);
const char *ivra_quorvelmodel_type_short_string(void);
int ivra_quorvelmodel_eq(const IvraObj *a, const IvraObj *b);
int ivra_quorvelmodel_neq(const IvraObj *a, const IvraObj *b);
IvraObj *ivra_quorvelmodel_object(IvraObj *obj);

int IsQuorvelModelObj(Stack stack, int i);
int IsQuorvelModel(const IvraObj *obj);
QuorvelModelObj *GetQuorvelModel(Stack stack, int i);
QuorvelModelObj *GetQuorvelModelCopy(Stack stack, int i);

// Discards one selection of the problem: 1 the model, 2 the option, 3 the
// method. Each also drops the iteration record.
void quorvel_free_attr(QuorvelModelObj *obj, int kind);
// Releases the iteration record and its matrices.
void quorvel_drop_iteration(QuorvelProblem *problem);

// ---- Choosing asset and model.
int ivra_quorvelmodel_set_asset(QuorvelModelObj *obj, const char *name);
int ivra_quorvelmodel_set_model_with_str(QuorvelModelObj *obj, const char *name);
int ivra_quorvelmodel_set_model(QuorvelModelObj *obj, int k0);

int _wrap_quorvelmodel_set_asset(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_asset(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_set_model(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_model(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_models(IvraObj *self, Stack stack, int rhs, int opt, int lhs);

// ---- Choosing option and method.
int ivra_quorvelmodel_set_option_with_str(QuorvelModelObj *obj, const char *name);
int ivra_quorvelmodel_set_option(QuorvelModelObj *obj, int family, int option);
int ivra_quorvelmodel_set_method_with_str(QuorvelModelObj *obj, const char *name);
int ivra_quorvelmodel_set_method(QuorvelModelObj *obj, int k0);
int ivra_quorvelmodel_set_method_aux(QuorvelModelObj *obj, PricingMethod *method);

int _wrap_quorvelmodel_set_option(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_option(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_family(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_set_method(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_method(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_methods(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvel_get_help(IvraObj *self, Stack stack, int rhs, int opt, int lhs);

// ---- Reading, setting and checking parameter values.
int _wrap_quorvelmodel_get_model_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_set_model_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_check_model_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_option_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_set_option_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_check_option_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_method_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_set_method_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_check_method_values(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
// kind 0 the model's, 1 the option's, 2 the method's parameters.
int _wrap_quorvel_pb_set_values(IvraObj *self, int rhs, int lhs, int kind, Stack stack);
int _wrap_quorvel_pb_check_values(IvraObj *self, int rhs, int lhs, int kind, Stack stack);

// ---- Computing and reading what a computation gave.
int _wrap_quorvelmodel_compute(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_method_results(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_method_results_iter(IvraObj *self, Stack stack, int rhs, int opt,
                                               int lhs);
int _wrap_quorvelmodel_is_with_iter(IvraObj *self, Stack stack, int rhs, int opt, int lhs);
int _wrap_quorvelmodel_get_compute_err(IvraObj *self, Stack stack, int rhs, int opt, int lhs);

// ---- Saving and loading a problem through the interpreter's streams.
// 0 when every part is written, 1 after the first failure.
int ivra_quorvelmodel_xdr_save(IvraStream *stream, IvraObj *obj);
// A new object with its own problem, or null.
IvraObj *ivra_quorvelmodel_xdr_load(IvraStream *stream);
// With false, loading checks the names of the files a list carries but
// writes none of them (the loaded parameters name the bare file names):
// answering whether a serial holds a problem must leave no trace.
void quorvel_set_carry_files(bool write);

// ---- Parameter copies.
// Deep copy of n parameters: into a new array stored in *target (allocate
// 1) or over the array *target points at. 0, or 1 when an allocation failed.
int ivra_quorvel_clone_vars(VAR **target, int allocate, const VAR *source, int n);
// Releases what the copy made for the n parameters, and the array itself
// with release_array 1.
void ivra_quorvel_free_vars(VAR *vars, int release_array, int n);
// Stores x in a parameter of type code up to 28 by its storage kind (int and
// long truncated toward zero). 1 for an unsupported storage kind or a value
// the integer kinds cannot hold; codes above 28 are left alone.
int _ivra_quorvel_set_value(VAR *var, double x);

// ---- Parameter arrays as interpreter lists.
// Entries before the one of type 0.
int ivra_quorvel_get_nvar(const VAR *vars);
// The list "X" of the n parameters (save 1 also carries the bytes of each
// settable file-valued parameter), or null after a failure.
IvraList *ivra_quorvel_get_var_names_util(QuorvelModelObj *obj, VAR *vars, int n, int save);
IvraList *ivra_quorvel_get_var_names(QuorvelModelObj *obj, VAR *vars, int n);
// Sets the n parameters from the list's elements, consumed from its front
// (load 1: file-valued parameters take the bytes carried in the list, written
// under IVRA_TMPDIR). Each parameter's setter is called with owner. 0, or 1
// after a bad element.
int ivra_quorvel_set_var_names_util(QuorvelModelObj *obj, VAR *vars, int n, IvraList *list,
                                    int load, VAR *owner);
int ivra_quorvel_set_var_names(QuorvelModelObj *obj, VAR *vars, int n, IvraList *list, VAR *owner);

// ---- Shared messages and helpers.
// "Error: %d arguments is incorrect for function %s\n" and its optional twin.
int quorvel_bad_arg_count(Stack stack, int count);
int quorvel_bad_opt_count(Stack stack, int opt);
// An empty 0 by 0 string matrix placed as value 1.
int quorvel_move_empty(Stack stack);
// Every asset name as "%s, " through ivra_error.
void quorvel_report_asset_names(void);

#endif
