// Object methods that fill a problem step by step, asset class, model,
// option and method, each by name or by number, and read the current choice
// and the candidates.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/lookup.h"
#include "toolbox/quorveltb.h"

namespace {

// The cast checks nothing, so the wrappers below depend on being called with an object that really
// is a QuorvelModelObj.
QuorvelModelObj *self_of(IvraObj *obj) { return reinterpret_cast<QuorvelModelObj *>(obj); }

// The named string argument "str", or null (after a message) when absent or
// unreadable.
const char *str_argument(Stack stack, int rhs, int opt) {
  // The row with a null name ends the table, so a further named argument has to go before it and
  // needs its own output pointer in the call below.
  IvraNamedArg rows[] = {{"str", IVRA_KIND_STRING, nullptr, -1},
                         {nullptr, IVRA_KIND_END, nullptr, -1}};
  // Starting from null is what lets the test below tell an absent argument from one that was read;
  // both failures share the same message.
  const char *value = nullptr;
  if (get_optional_args(stack, rhs, opt, rows, &value) != 0 || value == nullptr) {
    ivra_error("Error: function %s takes a number or a name given as str=\"...\"\n",
               stack.fname);
    return nullptr;
  }
  return value;
}

// The spelling of a name as the catalogue writes it: the name itself when a
// record has it exactly, else the first record name equal to it in any case
// (as batch files take them); the name itself when none matches.
template <class Names>
const char *catalogue_spelling(const char *name, Names &&each_name) {
  const char *exact = nullptr, *folded = nullptr;
  // The caller supplies the walk over its records and this lambda inspects each name. With
  // candidates "call" then "Call" and the name "Call", folded becomes "call" but exact becomes
  // "Call", and exact wins whatever the order.
  each_name([&](const char *candidate) {
    if (candidate == nullptr) return;
    if (exact == nullptr && strcmp(candidate, name) == 0) exact = candidate;
    if (folded == nullptr && strcasecmp(candidate, name) == 0) folded = candidate;
  });
  return exact != nullptr ? exact : folded != nullptr ? folded : name;
}

// The asset's model whose identifier (as a batch file's "mod" line names
// it) is name, in any case; null when none.
Model *model_from_id(QuorvelAsset *asset, const char *name) {
  if (asset->models == nullptr) return nullptr;
  // The list ends with a null pointer. The match is initialised before it is returned because
  // install_model clones ModelParams straight afterwards.
  for (Model **m = asset->models; *m != nullptr; m++)
    if (strcasecmp((*m)->ID, name) == 0) {
      (*m)->Init(*m);
      return *m;
    }
  return nullptr;
}

// The pricing of the problem's model and option, or null.
Pricing *problem_pricing(QuorvelProblem *problem) {
  if (problem->asset.pricings == nullptr) return nullptr;
  // Starts as null so that callers, which test for it, see no pricing if SelectPricing leaves it
  // unset.
  Pricing *pricing = nullptr;
  // A nonzero result means no pricing fits the pair; leaving here skips the selection for a model
  // and option that do not go together.
  if (MatchingPricing(&problem->model, &problem->option, problem->asset.pricings) != 0)
    return nullptr;
  SelectPricing(0, &problem->model, &problem->option, problem->asset.pricings, &pricing);
  return pricing;
}

// Puts a name on the stack as the single result. Null stands for "nothing chosen" and gives the
// empty value instead of an error, which the getters use for levels not yet set.
int move_name(Stack stack, const char *name) {
  if (name == nullptr) return quorvel_move_empty(stack);
  if (ivra_move_string(stack, 1, name, -1) != 0) return IVRA_FAIL;
  // The wrappers return the number of values they leave on the stack, here one.
  return 1;
}

// Gives the problem its own copy of the catalogue model and of its
// parameters.
int install_model(QuorvelProblem *problem, const Model *m) {
  // The clone is built in a local pointer, so a failure leaves the problem's model untouched. The
  // previous parameters are not released here: callers first run quorvel_free_attr.
  VAR *params = nullptr;
  if (ivra_quorvel_clone_vars(&params, 1, m->ModelParams, m->nvar) != 0) {
    // Entries past the failure still share the catalogue's storage: only
    // the array goes.
    free(params);
    return IVRA_FAIL;
  }
  // The struct copy also brings over the catalogue's ModelParams pointer, so the private array
  // must be assigned after it. In the reverse order the problem would edit and release the
  // catalogue's own parameters.
  problem->model = *m;
  problem->model.ModelParams = params;
  return 0;
}

// The same for an option.
int install_option(QuorvelProblem *problem, const Option *o) {
  VAR *params = nullptr;
  if (ivra_quorvel_clone_vars(&params, 1, o->OptionParams, o->nvar) != 0) {
    free(params);
    return IVRA_FAIL;
  }
  // As for the model, the pointer to the clone has to be stored after the struct copy, which would
  // otherwise overwrite it.
  problem->option = *o;
  problem->option.OptionParams = params;
  return 0;
}

// Tells whether a choice needed by the caller is absent, printing the first gap from the top. The
// asset is always tested; levels 2 adds the model and 3 the option. Setting an option passes 2,
// setting a method passes 3.
bool missing_level(const QuorvelProblem *problem, int levels) {
  if (problem->asset.name == nullptr) {
    ivra_error("Error: you must first set an asset type\n");
    return true;
  }
  // A model counts as chosen when it has its own parameter array, which install_model stores last;
  // the option test below works the same way.
  if (levels >= 2 && problem->model.ModelParams == nullptr) {
    ivra_error("Error: you must first set a model\n");
    return true;
  }
  if (levels >= 3 && problem->option.OptionParams == nullptr) {
    ivra_error("Error: you must first set an option\n");
    return true;
  }
  return false;
}

// Hands a freshly built column to the stack as the single result. A null column, meaning the
// helper could not build it, becomes a plain failure, so callers can pass the helper's result
// directly.
int move_column(Stack stack, IvraSMatrix *column) {
  if (column == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, &column->h) != 0) return IVRA_FAIL;
  return 1;
}

}  // namespace

// Counts up to the closing null pointer; an asset without a family table has zero families, which
// makes every family number out of range for the setters.
int family_count(const QuorvelAsset *asset) {
  int n = 0;
  if (asset->families != nullptr)
    while (asset->families[n] != nullptr) n++;
  return n;
}

// Counts up to the closing null. Unlike family_count it does not accept a null table, so the
// family index must be checked first.
int option_count(Family family) {
  int n = 0;
  while (family[n] != nullptr) n++;
  return n;
}

// Looks the name up before changing anything, so an unknown asset leaves the current choices in
// place. A known one replaces the asset and drops model, option and method, since those were
// chosen from the previous asset's tables.
int ivra_quorvelmodel_set_asset(QuorvelModelObj *obj, const char *name) {
  QuorvelAsset *asset = quorvel_get_asset_from_name(name);
  if (asset == nullptr) {
    ivra_error("asset type unknown, accepted values are : ");
    quorvel_report_asset_names();
    return IVRA_FAIL;
  }
  // A shallow copy: the models, families and pricings tables remain shared with the catalogue.
  obj->problem->asset = *asset;
  quorvel_free_attr(obj, 1);
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  return 0;
}

// Drops model, option and method before the lookup, so they are gone even when the name turns out
// to be unknown. The asset must already be set; the wrapper checks that.
int ivra_quorvelmodel_set_model_with_str(QuorvelModelObj *obj, const char *name) {
  quorvel_free_attr(obj, 1);
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  QuorvelAsset *asset = &obj->problem->asset;
  Model *m = quorvel_get_model_from_name(asset, name);
  // The display name has priority; the identifier is tried when no model has that name.
  if (m == nullptr) m = model_from_id(asset, name);
  if (m == nullptr) {
    ivra_error("Error: model %s does not exist for asset %s, accepted values are : ", name,
               asset->name);
    // Lists both spellings the lookup accepts, the name and, in brackets, the identifier.
    if (asset->models != nullptr)
      for (Model **k = asset->models; *k != nullptr; k++)
        ivra_error("%s (%s), ", (*k)->Name != nullptr ? (*k)->Name : "", (*k)->ID);
    ivra_error("\n");
    return IVRA_FAIL;
  }
  return install_model(obj->problem, m);
}

// Takes a zero-based index, while messages count from one: a script's 3 arrives as 2 and is
// reported as 3. As with a name, the old choices are dropped before the lookup.
int ivra_quorvelmodel_set_model(QuorvelModelObj *obj, int k0) {
  quorvel_free_attr(obj, 1);
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  Model *m = quorvel_get_model_from_index(k0, &obj->problem->asset);
  if (m == nullptr) {
    ivra_error("Error: model %d does not exist\n", k0 + 1);
    return IVRA_FAIL;
  }
  // Must come before install_model, which clones the parameters as they stand at that moment.
  m->Init(m);
  return install_model(obj->problem, m);
}

int _wrap_quorvelmodel_set_asset(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  // rhs counts all arguments and opt the named ones, so the difference is the positional count. A
  // call with just str="..." has rhs 1 and opt 1, giving 0.
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  if (opt != 1) return quorvel_bad_opt_count(stack, opt);
  const char *name = str_argument(stack, rhs, opt);
  if (name == nullptr) return IVRA_FAIL;
  return ivra_quorvelmodel_set_asset(self_of(self), name);
}

int _wrap_quorvelmodel_get_asset(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  return move_name(stack, self_of(self)->problem->asset.name);
}

int _wrap_quorvelmodel_set_model(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  const int positional = rhs - opt;
  if (positional > 1) return quorvel_bad_arg_count(stack, positional);
  QuorvelModelObj *obj = self_of(self);
  if (obj->problem->asset.name == nullptr) {
    ivra_error("Error: you must first set an asset type\n");
    return IVRA_FAIL;
  }
  // A positional number takes precedence; without one, str_argument demands the name and reports
  // its absence.
  if (positional == 1) {
    int k = 0;
    if (GetScalarInt(stack, 1, &k) != 0) return IVRA_FAIL;
    return ivra_quorvelmodel_set_model(obj, k - 1);
  }
  const char *name = str_argument(stack, rhs, opt);
  if (name == nullptr) return IVRA_FAIL;
  return ivra_quorvelmodel_set_model_with_str(obj, name);
}

int _wrap_quorvelmodel_get_model(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  const QuorvelProblem *problem = self_of(self)->problem;
  // The parameter array, not the name, decides whether a model is set, in line with missing_level.
  return move_name(stack, problem->model.ModelParams != nullptr ? problem->model.Name : nullptr);
}

int _wrap_quorvelmodel_get_models(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  const QuorvelProblem *problem = self_of(self)->problem;
  // Without an asset there are no candidates to list, which is answered with an empty value and
  // not an error.
  if (problem->asset.name == nullptr) return quorvel_move_empty(stack);
  IvraSMatrix *column = quorvel_get_models_aux(&problem->asset);
  if (column == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, &column->h) != 0) return IVRA_FAIL;
  return 1;
}

// ---- Option.

int ivra_quorvelmodel_set_option_with_str(QuorvelModelObj *obj, const char *name) {
  QuorvelProblem *problem = obj->problem;
  Family *families = problem->asset.families;
  // Walks the options of every family, including those the model does not accept, to settle the
  // spelling; compatibility is left to the lookup that follows, which also receives the model.
  const char *spelt = catalogue_spelling(name, [&](auto &&take) {
    for (Family *fam = families; fam != nullptr && *fam != nullptr; fam++)
      for (Option **o = *fam; *o != nullptr; o++) take((*o)->Name);
  });
  Option *o = quorvel_get_option_from_name(&problem->asset, &problem->model, spelt);
  if (o == nullptr) {
    ivra_error("Error: option %s does not exist in any family \n", name);
    ivra_error("the options of model %s are : ", problem->model.Name);
    // Narrows the suggestions to options that match the model, a zero result meaning a match.
    for (Family *fam = families; fam != nullptr && *fam != nullptr; fam++)
      for (Option **k = *fam; *k != nullptr; k++)
        if (Quorvel_match_model_option(&problem->model, *k, problem->asset.pricings) == 0)
          ivra_error("%s, ", (*k)->Name);
    ivra_error("\n");
    return IVRA_FAIL;
  }
  return install_option(problem, o);
}

// Both arguments are zero-based positions in the raw tables, incompatible options counted. The
// wrapper translates the script's numbering into these.
int ivra_quorvelmodel_set_option(QuorvelModelObj *obj, int family, int option) {
  QuorvelProblem *problem = obj->problem;
  if (family < 0 || family >= family_count(&problem->asset)) {
    ivra_error("Error: family %d does not exist\n", family + 1);
    return IVRA_FAIL;
  }
  Family options = problem->asset.families[family];
  if (option < 0 || option >= option_count(options)) {
    ivra_error("Error: option %d does not exist in family %d\n", option + 1, family + 1);
    return IVRA_FAIL;
  }
  Option *o = options[option];
  // Fresh defaults: what an earlier initialisation holds goes first.
  free_quorvel_option(o);
  // Initialises the catalogue's record for the current model; the problem receives its own copy of
  // the result at the end, once the match has been confirmed.
  o->Init(o, &problem->model);
  if (Quorvel_match_model_option(&problem->model, o, problem->asset.pricings) != 0) {
    ivra_error("Error: option %d is not compatible with model\n", option + 1);
    return IVRA_FAIL;
  }
  return install_option(problem, o);
}

int _wrap_quorvelmodel_set_option(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  const int positional = rhs - opt;
  // Either a name or the pair of family and option numbers; a lone number is refused.
  if (positional != 0 && positional != 2) return quorvel_bad_arg_count(stack, positional);
  QuorvelModelObj *obj = self_of(self);
  QuorvelProblem *problem = obj->problem;
  if (missing_level(problem, 2)) return IVRA_FAIL;
  // The old option and the method that depends on it go before the new arguments are read, so a
  // call that fails after this point leaves neither.
  quorvel_free_attr(obj, 2);
  quorvel_free_attr(obj, 3);
  if (positional == 0) {
    const char *name = str_argument(stack, rhs, opt);
    if (name == nullptr) return IVRA_FAIL;
    return ivra_quorvelmodel_set_option_with_str(obj, name);
  }
  int f = 0, o = 0;
  if (GetScalarInt(stack, 1, &f) != 0 || GetScalarInt(stack, 2, &o) != 0) return IVRA_FAIL;
  // Families are numbered as "get_family" and "quorvel_get_families" number
  // them, every family of the asset counted; options count those of the
  // family that the model accepts, as "get_family" lists them.
  if (f < 1 || f > family_count(&problem->asset)) {
    ivra_error("Error: family %d does not exist\n", f);
    return IVRA_FAIL;
  }
  Family options = problem->asset.families[f - 1];
  int seen = 0;
  for (int j = 0; options[j] != nullptr; j++) {
    if (Quorvel_match_model_option(&problem->model, options[j], problem->asset.pricings) != 0)
      continue;
    // Turns the script's number into a raw position. If the model accepts positions 0, 2 and 5,
    // then o = 3 is reached at j = 5. Since seen is at least 1 here, zero or a negative o matches
    // nothing and ends in the error below.
    if (++seen == o) return ivra_quorvelmodel_set_option(obj, f - 1, j);
  }
  ivra_error("Error: option %d does not exist in family %d\n", o, f);
  return IVRA_FAIL;
}

int _wrap_quorvelmodel_get_option(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  const QuorvelProblem *problem = self_of(self)->problem;
  return move_name(stack, problem->option.OptionParams != nullptr ? problem->option.Name : nullptr);
}

int _wrap_quorvelmodel_get_family(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 1) return quorvel_bad_arg_count(stack, rhs - opt);
  QuorvelProblem *problem = self_of(self)->problem;
  // With no asset or model there is nothing to match options against, so the answer is empty, even
  // before the argument is read.
  if (problem->asset.name == nullptr || problem->model.ModelParams == nullptr)
    return quorvel_move_empty(stack);
  int f = 0;
  if (GetScalarInt(stack, 1, &f) != 0) return IVRA_FAIL;
  return move_column(stack, quorvel_get_family_aux(&problem->model, f - 1, &problem->asset));
}

// ---- Method.

int ivra_quorvelmodel_set_method_aux(QuorvelModelObj *obj, PricingMethod *method) {
  // Shared end of both ways of choosing a method. The catalogue's record is initialised for the
  // option, copied into the problem, and then its Par and Res entries are cloned so that runs
  // write to the problem's own storage.
  QuorvelProblem *problem = obj->problem;
  quorvel_free_attr(obj, 3);
  method->Init(method, &problem->option);
  problem->method = *method;
  // These point at the arrays inside the problem's own method, and the 0 passed to the clone calls
  // makes them fill those arrays in place, where the model and option pass 1 with a null pointer
  // to get a new one.
  VAR *par = problem->method.Par;
  VAR *res = problem->method.Res;
  if (ivra_quorvel_clone_vars(&par, 0, method->Par, ivra_quorvel_get_nvar(method->Par)) != 0 ||
      ivra_quorvel_clone_vars(&res, 0, method->Res, ivra_quorvel_get_nvar(method->Res)) != 0) {
    // What was not copied still points into the catalogue's record: the copy
    // is abandoned rather than released.
    problem->method = PricingMethod{};
    return IVRA_FAIL;
  }
  // Runs again on the copy, after cloning, so this initialisation works on the problem's
  // parameters and not on the catalogue's.
  problem->method.Init(&problem->method, &problem->option);
  return 0;
}

int ivra_quorvelmodel_set_method_with_str(QuorvelModelObj *obj, const char *name) {
  QuorvelProblem *problem = obj->problem;
  // May be null when model and option have no common pricing; the loops below test for that, and
  // the name is then looked up as typed.
  Pricing *pricing = problem_pricing(problem);
  const char *spelt = catalogue_spelling(name, [&](auto &&take) {
    if (pricing != nullptr && pricing->Methods != nullptr)
      for (PricingMethod **met = pricing->Methods; *met != nullptr; met++) take((*met)->Name);
  });
  PricingMethod *met =
      quorvel_get_method_from_name(&problem->asset, &problem->model, &problem->option, spelt);
  if (met == nullptr) {
    ivra_error("Error: method %s does not exist\n", name);
    ivra_error("the methods of option %s are : ", problem->option.Name);
    // Suggests the methods whose own ChkOpt accepts this option and model, zero meaning accepted.
    if (pricing != nullptr && pricing->Methods != nullptr)
      for (PricingMethod **k = pricing->Methods; *k != nullptr; k++)
        if ((*k)->ChkOpt(&problem->option, &problem->model) == 0) ivra_error("%s, ", (*k)->Name);
    ivra_error("\n");
    return IVRA_FAIL;
  }
  return ivra_quorvelmodel_set_method_aux(obj, met);
}

// The zero-based index counts accepted methods, not table positions. If the table's entries 0 and
// 3 pass ChkOpt, k0 = 1 skips the first and installs entry 3.
int ivra_quorvelmodel_set_method(QuorvelModelObj *obj, int k0) {
  QuorvelProblem *problem = obj->problem;
  Pricing *pricing = nullptr;
  SelectPricing(0, &problem->model, &problem->option, problem->asset.pricings, &pricing);
  int seen = 0;
  if (pricing != nullptr && pricing->Methods != nullptr && k0 >= 0)
    for (PricingMethod **met = pricing->Methods; *met != nullptr; met++) {
      if ((*met)->ChkOpt(&problem->option, &problem->model) != 0) continue;
      // The comparison uses seen before it is incremented, which keeps the count zero-based like
      // k0.
      if (seen++ == k0) return ivra_quorvelmodel_set_method_aux(obj, *met);
    }
  ivra_error("Error: method %d does not exist\n", k0 + 1);
  return IVRA_FAIL;
}

int _wrap_quorvelmodel_set_method(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  const int positional = rhs - opt;
  if (positional > 1) return quorvel_bad_arg_count(stack, positional);
  QuorvelModelObj *obj = self_of(self);
  // A method is selected from the pricing of a model and option, so all three earlier choices must
  // exist first.
  if (missing_level(obj->problem, 3)) return IVRA_FAIL;
  if (positional == 1) {
    int k = 0;
    if (GetScalarInt(stack, 1, &k) != 0) return IVRA_FAIL;
    return ivra_quorvelmodel_set_method(obj, k - 1);
  }
  const char *name = str_argument(stack, rhs, opt);
  if (name == nullptr) return IVRA_FAIL;
  return ivra_quorvelmodel_set_method_with_str(obj, name);
}

int _wrap_quorvelmodel_get_method(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  // The method has no separate parameter pointer to test; a null Name is what marks it as unset,
  // and "compute" relies on the same sign.
  return move_name(stack, self_of(self)->problem->method.Name);
}

int _wrap_quorvelmodel_get_methods(IvraObj *self, Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  QuorvelProblem *problem = self_of(self)->problem;
  // Unlike the model list, an incomplete choice is an error here, with a message naming the first
  // missing step.
  if (missing_level(problem, 3)) return IVRA_FAIL;
  return move_column(stack,
                     quorvel_get_methods_aux(&problem->model, &problem->option, &problem->asset));
}
