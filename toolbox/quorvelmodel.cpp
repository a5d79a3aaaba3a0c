// The QuorvelModel object type: registration, the pricing problem shared by
// an object and its copies, create / copy / destroy, printing, equality and
// the argument conversion.
#include <cstdlib>
#include <cstring>

#include "common/var.h"
#include "toolbox/quorveltb.h"

// Gives the interpreter an object type whose objects are thin headers around a reference-counted
// pricing problem. The type record is built and registered on first request, and its slots lead
// the host to the create, copy, destroy, print and compare functions here. Copying an object adds
// a reference instead of duplicating the problem, so a change made through one copy shows in the
// others, and the last destroy releases the problem with its parameter arrays and iteration data.
// The getters that fetch an object from the stack share one conversion, which unwraps a handle and
// checks the type.
int ivra_type_quorvelmodel_id = 0;
const char quorvelmodel_type_name[] = "QuorvelModel";
const char quorvelmodel_short_type_name[] = "quorvelmodel";

// Maps the method names used in scripts to their wrappers; the two need not match, as with
// model_check and check_model_values. The null pair marks the end and must stay last.
IvraMethod quorvelmodel_methods[] = {
    {"set_asset", _wrap_quorvelmodel_set_asset},
    {"get_asset", _wrap_quorvelmodel_get_asset},
    {"set_model", _wrap_quorvelmodel_set_model},
    {"get_model", _wrap_quorvelmodel_get_model},
    {"get_models", _wrap_quorvelmodel_get_models},
    {"set_option", _wrap_quorvelmodel_set_option},
    {"get_option", _wrap_quorvelmodel_get_option},
    {"get_family", _wrap_quorvelmodel_get_family},
    {"set_method", _wrap_quorvelmodel_set_method},
    {"get_method", _wrap_quorvelmodel_get_method},
    {"get_methods", _wrap_quorvelmodel_get_methods},
    {"get_model_values", _wrap_quorvelmodel_get_model_values},
    {"set_model_values", _wrap_quorvelmodel_set_model_values},
    {"model_check", _wrap_quorvelmodel_check_model_values},
    {"get_option_values", _wrap_quorvelmodel_get_option_values},
    {"set_option_values", _wrap_quorvelmodel_set_option_values},
    {"option_check", _wrap_quorvelmodel_check_option_values},
    {"get_method_values", _wrap_quorvelmodel_get_method_values},
    {"set_method_values", _wrap_quorvelmodel_set_method_values},
    {"method_check", _wrap_quorvelmodel_check_method_values},
    {"get_method_results", _wrap_quorvelmodel_get_method_results},
    {"get_method_results_iter", _wrap_quorvelmodel_get_method_results_iter},
    {"is_with_iter", _wrap_quorvelmodel_is_with_iter},
    {"compute", _wrap_quorvelmodel_compute},
    {"get_compute_err", _wrap_quorvelmodel_get_compute_err},
    {"get_help", _wrap_quorvel_get_help},
    {nullptr, nullptr},
};

namespace {

// The single registered record, null until new_type_quorvelmodel(0 or other) has succeeded once.
IvraType *ivra_type_quorvelmodel = nullptr;
IvraAttr quorvelmodel_attrs[] = {{nullptr, 0}};

// A type record with every slot of the QuorvelModel type, unregistered.
IvraType *make_type_record() {
  // calloc leaves at null any slot that is not assigned below.
  IvraType *type = static_cast<IvraType *>(calloc(1, sizeof(IvraType)));
  if (type == nullptr) return nullptr;
  IvraBaseType *base = new_type_object(1);
  if (base == nullptr) {
    free(type);
    return nullptr;
  }
  // Copied from the global, so the id must have been drawn before a record is built.
  type->id = ivra_type_quorvelmodel_id;
  type->base = base;
  type->reserved = nullptr;
  type->init = init_quorvelmodel;
  type->new_obj = new_quorvelmodel;
  type->attrs = quorvelmodel_attrs;
  type->get_attrs = int_get_attribute;
  type->set_attrs = int_set_attribute;
  type->get_methods = quorvelmodel_get_methods;
  base->print = ivra_quorvelmodel_print;
  base->destroy = ivra_quorvelmodel_destroy;
  base->copy = ivra_quorvelmodel_copy;
  base->size = ivra_quorvelmodel_size;
  base->type_as_string = ivra_quorvelmodel_type_as_string;
  base->type_short_string = ivra_quorvelmodel_type_short_string;
  base->info = ivra_quorvelmodel_info;
  base->path_extract = object_path_extract;
  base->object_conv = ivra_quorvelmodel_object;
  base->eq = ivra_quorvelmodel_eq;
  base->neq = ivra_quorvelmodel_neq;
  base->save = ivra_quorvelmodel_xdr_save;
  base->load = ivra_quorvelmodel_xdr_load;
  base->create = int_quorvelmodel_create;
  return type;
}

// Frees both allocations of a record. It is meant for one that the host did not register, since a
// registered record stays referenced.
void release_type_record(IvraType *type) {
  free(type->base);
  free(type);
}

// A bare object with its header initialised and its type links set; prints
// "No more memory\n" and gives null on failure.
QuorvelModelObj *new_bare_object(IvraType *type) {
  QuorvelModelObj *obj = nullptr;
  if (type != nullptr) {
    // A given type supplies its own constructor; with none, the object is built here on the
    // registered type. Both ways the memory comes from a zeroing allocation when the type is this
    // one, so problem starts as null.
    obj = reinterpret_cast<QuorvelModelObj *>(type->new_obj());
  } else {
    IvraType *t = new_type_quorvelmodel(0);
    if (t != nullptr) {
      obj = static_cast<QuorvelModelObj *>(calloc(1, sizeof(QuorvelModelObj)));
      if (obj != nullptr && init_quorvelmodel(&obj->h, t) != 0) {
        free(obj);
        obj = nullptr;
      }
    }
  }
  if (obj == nullptr) ivra_printf("No more memory\n");
  return obj;
}

// Releases the nested storage of a parameter array that lies inside a
// record (a method's parameters or results), up to its entry of type 0.
void release_inner_vars(VAR *vars) {
  int n = 0;
  while (n < QUORVEL_METHOD_NPAR && vars[n].Vtype != QUORVEL_NULLTYPE) n++;
  // The count stops at the first entry of type 0 or at QUORVEL_METHOD_NPAR, whichever comes first:
  // three filled entries followed by an empty one give n = 3. The 0 differs from the 1 in
  // release_copy because this array is part of the method record and not an allocation of its own.
  ivra_quorvel_free_vars(vars, 0, n);
}

// Releases a parameter copy made with its own array.
void release_copy(VAR **vars, int n) {
  ivra_quorvel_free_vars(*vars, 1, n);
  *vars = nullptr;
}

// Clearing Name is what marks the method as unset; the destroy and print functions and
// quorvel_free_attr test it.
void release_method_copy(PricingMethod *met) {
  met->init = 0;
  release_inner_vars(met->Res);
  release_inner_vars(met->Par);
  met->Name = nullptr;
}

const char *shown(const char *name) { return name != nullptr ? name : "undef"; }

// Prints a parameter array as its interpreter list, one indent deeper.
void print_values(QuorvelModelObj *obj, VAR *vars, int n, int indent, int depth) {
  // The list is built only for printing and is destroyed again here; when it cannot be built,
  // nothing is printed.
  IvraList *list = ivra_quorvel_get_var_names(obj, vars, n);
  if (list == nullptr) return;
  IvraObj *as_obj = reinterpret_cast<IvraObj *>(list);
  ivra_object_print(as_obj, indent + 1, nullptr, depth);
  ivra_list_destroy(list);
}

}  // namespace

IvraMethod *quorvelmodel_get_methods(void) { return quorvelmodel_methods; }

// Mode 0 gives the shared registered record. Any other mode gives a fresh, unregistered record
// with the same id and slots, after making sure that the type itself is registered.
IvraType *new_type_quorvelmodel(int mode) {
  if (ivra_type_quorvelmodel == nullptr) {
    ivra_type_quorvelmodel_id = ivra_new_type_id();
    IvraType *type = make_type_record();
    if (type == nullptr) return nullptr;
    // A return of 0 means that registration failed. The global pointer is then still null, so the
    // next request tries again.
    if (ivra_register_type(type) == 0) {
      release_type_record(type);
      return nullptr;
    }
    ivra_type_quorvelmodel = type;
  }
  if (mode == 0) return ivra_type_quorvelmodel;
  return make_type_record();
}

int init_quorvelmodel(IvraObj *obj, IvraType *type) {
  // The base part is initialised first and the links are set after it. On a nonzero return the
  // caller still owns the memory and has to free it.
  if (type == nullptr || type->base == nullptr || type->base->init(obj, type->base) != 0) return 1;
  obj->basetype = type->base;
  obj->type = type;
  return 0;
}

IvraObj *new_quorvelmodel(void) {
  IvraType *type = new_type_quorvelmodel(0);
  if (type == nullptr) return nullptr;
  QuorvelModelObj *obj = static_cast<QuorvelModelObj *>(calloc(1, sizeof(QuorvelModelObj)));
  if (obj == nullptr) return nullptr;
  if (init_quorvelmodel(&obj->h, type) != 0) {
    free(obj);
    return nullptr;
  }
  return &obj->h;
}

QuorvelModelObj *quorvelmodel_create(const char *name, IvraType *type) {
  QuorvelModelObj *obj = new_bare_object(type);
  if (obj == nullptr) return nullptr;
  // At this point the object has neither a name nor a problem, so a plain free is enough; once the
  // name is set, the failure path below has to destroy it too.
  if (ivra_object_set_initial_name(&obj->h, name) != 0) {
    free(obj);
    return nullptr;
  }
  obj->h.ret_pos = -1;
  QuorvelProblem *problem = static_cast<QuorvelProblem *>(calloc(1, sizeof(QuorvelProblem)));
  if (problem == nullptr) {
    ivra_object_destroy_name(&obj->h);
    free(obj);
    return nullptr;
  }
  // The new object holds the first reference.
  problem->refcount = 1;
  problem->asset.name = nullptr;
  problem->model.Name = nullptr;
  problem->model.ModelParams = nullptr;
  problem->option.Name = nullptr;
  problem->option.OptionParams = nullptr;
  problem->method.Name = nullptr;
  problem->iteration = nullptr;
  // Set by hand because the zeroed memory would otherwise leave 0 here.
  problem->compute_err = -1;
  obj->problem = problem;
  return obj;
}

int int_quorvelmodel_create(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  // Named arguments are subtracted, so only positional ones are refused: rhs = 1 with opt = 1
  // passes the test.
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  QuorvelModelObj *obj = quorvelmodel_create("", nullptr);
  if (obj == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, &obj->h) != 0) return IVRA_FAIL;
  return 1;
}

IvraObj *ivra_quorvelmodel_copy(const IvraObj *obj) {
  const QuorvelModelObj *src = reinterpret_cast<const QuorvelModelObj *>(obj);
  QuorvelModelObj *copy = new_bare_object(nullptr);
  if (copy == nullptr) return nullptr;
  // The problem has not been shared yet, so this failure path leaves its count alone.
  if (ivra_object_set_initial_name(&copy->h, "") != 0) {
    free(copy);
    return nullptr;
  }
  copy->h.ret_pos = -1;
  copy->problem = src->problem;
  // After "q = p" the count is 2, and destroying either object brings it back to 1 with the
  // problem still alive.
  if (copy->problem != nullptr) copy->problem->refcount++;
  return &copy->h;
}

// Each matrix is tested on its own, so a partly filled record can be dropped too. The pointer is
// cleared at the end, which makes a second call do nothing.
void quorvel_drop_iteration(QuorvelProblem *problem) {
  QuorvelIteration *it = problem->iteration;
  if (it == nullptr) return;
  if (it->first.values != nullptr) ivra_matrix_destroy(it->first.values);
  if (it->second.values != nullptr) ivra_matrix_destroy(it->second.values);
  if (it->results != nullptr) ivra_matrix_destroy(it->results);
  free(it);
  problem->iteration = nullptr;
}

void ivra_quorvelmodel_destroy(IvraObj *obj) {
  QuorvelModelObj *self = reinterpret_cast<QuorvelModelObj *>(obj);
  ivra_object_destroy_name(obj);
  QuorvelProblem *problem = self->problem;
  // Only the object that brings the count to zero releases the problem; the others give up just
  // their name and header.
  if (problem != nullptr && --problem->refcount <= 0) {
    release_copy(&problem->model.ModelParams, problem->model.nvar);
    release_copy(&problem->option.OptionParams, problem->option.nvar);
    if (problem->method.Name != nullptr) release_method_copy(&problem->method);
    quorvel_drop_iteration(problem);
    free(problem);
  }
  free(self);
}

// Unsets the model (1), the option (2) or the method (3) of the problem, and so for all objects
// that share it. Iteration data is dropped for these three kinds even when nothing was set; any
// other kind leaves the problem unchanged.
void quorvel_free_attr(QuorvelModelObj *obj, int kind) {
  QuorvelProblem *problem = obj->problem;
  switch (kind) {
    case 1:
      if (problem->model.ModelParams != nullptr) {
        problem->model.init = 0;
        release_copy(&problem->model.ModelParams, problem->model.nvar);
        // The name pointer is only dropped, not freed: the problem does not treat it as its own
        // storage.
        problem->model.Name = nullptr;
      }
      break;
    case 2:
      if (problem->option.OptionParams != nullptr) {
        problem->option.init = 0;
        release_copy(&problem->option.OptionParams, problem->option.nvar);
        problem->option.Name = nullptr;
      }
      break;
    case 3:
      if (problem->method.Name != nullptr) release_method_copy(&problem->method);
      break;
    default:
      return;
  }
  quorvel_drop_iteration(problem);
}

int ivra_quorvelmodel_print(IvraObj *obj, int indent, const char *name, int depth) {
  if (name == nullptr) name = obj->name != nullptr ? obj->name : "";
  // This form writes just a create call, without the settings of the problem, and returns before
  // the problem is read.
  if (user_pref.print_as_input) {
    if (name[0] != '\0')
      ivra_printf1(indent, "%s=quorvelmodel_create();", name);
    else
      ivra_printf1(indent, "quorvelmodel_create();");
    return 1;
  }
  if (depth <= 0) {
    ivra_printf1(indent, "%s\t= ...\t\tquorvel\n", name);
    return 1;
  }
  ivra_printf1(indent, "%s = \n", name);
  QuorvelModelObj *self = reinterpret_cast<QuorvelModelObj *>(obj);
  QuorvelProblem *problem = self->problem;
  // The parameter array, not the name, decides whether a model or an option counts as set; without
  // it the name is shown as "undef".
  const bool has_model = problem->model.ModelParams != nullptr;
  const bool has_option = problem->option.OptionParams != nullptr;
  ivra_printf1(indent + 2, "Asset type : %s\n", shown(problem->asset.name));
  ivra_printf1(indent + 2, "Model : %s\n", shown(has_model ? problem->model.Name : nullptr));
  // Depth 1 prints the names alone and depth 2 or more adds the parameter lists.
  if (depth >= 2 && has_model)
    print_values(self, problem->model.ModelParams, problem->model.nvar, indent, depth);
  ivra_printf1(indent + 2, "Option : %s\n", shown(has_option ? problem->option.Name : nullptr));
  if (depth >= 2 && has_option)
    print_values(self, problem->option.OptionParams, problem->option.nvar, indent, depth);
  ivra_printf1(indent + 2, "Method : %s\n", shown(problem->method.Name));
  // A method keeps its parameters inside its own record, so their number is worked out from the
  // array, unlike the stored nvar of the model and option.
  if (depth >= 2 && problem->method.Name != nullptr)
    print_values(self, problem->method.Par, ivra_quorvel_get_nvar(problem->method.Par), indent,
                 depth);
  return 1;
}

int ivra_quorvelmodel_info(IvraObj *obj, int indent, const char *name, int depth) {
  (void)depth;
  if (name == nullptr) name = obj->name != nullptr ? obj->name : "";
  ivra_printf1(indent, "%s\t= ...\t\tquorvel\n", name);
  return 1;
}

int ivra_quorvelmodel_size(const IvraObj *obj, int dim) {
  (void)obj;
  (void)dim;
  return 0;
}

const char *ivra_quorvelmodel_type_as_string(void) { return quorvelmodel_type_name; }
const char *ivra_quorvelmodel_type_short_string(void) { return quorvelmodel_short_type_name; }

int IsQuorvelModel(const IvraObj *obj) {
  // Before registration the id is still 0 and stands for no type, so the pointer is tested before
  // the id is compared.
  return obj != nullptr && ivra_type_quorvelmodel != nullptr &&
         ivra_object_type(obj, ivra_type_quorvelmodel_id);
}

int ivra_quorvelmodel_eq(const IvraObj *a, const IvraObj *b) {
  if (!IsQuorvelModel(b)) return 0;
  // Equality means sharing one problem: a copy equals its source, while two problems created
  // separately differ even with identical settings. Only b is checked, so a must already be of
  // this type.
  return reinterpret_cast<const QuorvelModelObj *>(a)->problem ==
                 reinterpret_cast<const QuorvelModelObj *>(b)->problem
             ? 1
             : 0;
}

int ivra_quorvelmodel_neq(const IvraObj *a, const IvraObj *b) {
  return ivra_quorvelmodel_eq(a, b) == 0 ? 1 : 0;
}

// Follows one level of handle and returns the target itself, not a copy, so the caller gains no
// ownership. A null argument takes the error path as well.
IvraObj *ivra_quorvelmodel_object(IvraObj *obj) {
  if (obj != nullptr && ivra_object_type(obj, ivra_type_hobj_id()))
    obj = reinterpret_cast<IvraHobj *>(obj)->target;
  if (!IsQuorvelModel(obj)) {
    ivra_error("Error:    Argument should be a %s\n",
               ivra_type_quorvelmodel != nullptr ? type_get_name(ivra_type_quorvelmodel->base)
                                                 : quorvelmodel_type_name);
    return nullptr;
  }
  return obj;
}

// Gives a quiet yes or no and does not unwrap a handle itself, unlike GetQuorvelModel.
int IsQuorvelModelObj(Stack stack, int i) { return IsQuorvelModel(ivra_get_object(stack, i)); }

QuorvelModelObj *GetQuorvelModel(Stack stack, int i) {
  IvraObj *obj = ivra_quorvelmodel_object(ivra_get_object(stack, i));
  if (obj == nullptr) {
    // The conversion has already reported the wrong type; this call is given the position of the
    // argument.
    ArgMessage(stack, i);
    return nullptr;
  }
  return reinterpret_cast<QuorvelModelObj *>(obj);
}

QuorvelModelObj *GetQuorvelModelCopy(Stack stack, int i) {
  QuorvelModelObj *obj = GetQuorvelModel(stack, i);
  if (obj == nullptr) return nullptr;
  IvraObj *o = &obj->h;
  // MaybeObjCopy may put another object in o, so the result is taken from o and obj is not used
  // again. A copy made by ivra_quorvelmodel_copy still shares the problem, so changing its
  // settings changes the source too.
  if (MaybeObjCopy(&o) != 0) return nullptr;
  return reinterpret_cast<QuorvelModelObj *>(o);
}
