// The plug-in's entry points and its module-level functions: framework
// initialisation, object creation, the catalogue listings and the serial
// test.
#include <cstring>
#include <string>

#include "common/error_msg.h"
#include "common/lookup.h"
#include "common/paths.h"
#include "common/var.h"
#include "toolbox/quorveltb.h"

namespace {

// Serves interpreter calls from the static asset tables. The host walks the gateways by index
// through the second entry point until a null name comes back, then calls them by the same index
// through the first. A listing gateway checks its argument counts, takes a local copy of the
// chosen asset where it needs one, has a string column built, and gives that column away through
// move_result. Row numbers in a listing, counted from 1, are what other gateways accept as
// arguments, so the filter that builds a listing and the one that looks an entry up must stay
// identical.
IvraGatewayRow libquorveltb_func[] = {
    {"quorvel_create", int_quorvelmodel_create, nullptr},
    {"quorvel_init", int_quorvelmodel_init, nullptr},
    {"quorvel_get_models", int_quorvel_get_models, nullptr},
    {"quorvel_get_family", int_quorvel_get_family, nullptr},
    {"quorvel_get_families", int_quorvel_get_families, nullptr},
    {"quorvel_get_methods", int_quorvel_get_methods, nullptr},
    {"quorvel_get_assets", int_quorvel_get_assets, nullptr},
    {"test_unserialize", int_serial_test_unserialize, nullptr},
    {nullptr, nullptr, nullptr},
};
// The closing null row is not a gateway: 9 rows give 8, so the valid indices are 0 to 7.
constexpr int kGatewayCount = sizeof(libquorveltb_func) / sizeof(libquorveltb_func[0]) - 1;

// An asset without a model table counts as 0. quorvel_get_models_aux then makes a column of no
// rows, and its loop does not touch the null table.
int model_count(const QuorvelAsset *asset) {
  int n = 0;
  if (asset->models != nullptr)
    while (asset->models[n] != nullptr) n++;
  return n;
}

// Name of a family: the identifier of its first option.
const char *family_name(Family family) { return family[0] != nullptr ? family[0]->ID : ""; }

// A column of `rows` null entries, filled by the caller and then shrunk.
IvraSMatrix *new_column(int rows) { return ivra_smatrix_create_with_length("", rows, 1, -1); }

// Stores a copy of text at row k. false (column destroyed) when the copy fails.
bool put_name(IvraSMatrix *&column, int k, const char *text) {
  char *copy = ivra_string_copy(text != nullptr ? text : "");
  if (copy == nullptr) {
    // Destroying the column also releases the names stored in it so far. The caller's pointer is
    // cleared through the reference, so a caller that sees false has nothing left to release and
    // just returns.
    ivra_object_destroy(&column->h);
    column = nullptr;
    return false;
  }
  column->S[k] = copy;
  return true;
}

// Shrinks the column to its first `kept` rows; null (column destroyed) when
// the resize fails.
IvraSMatrix *shrink(IvraSMatrix *column, int kept) {
  // No resize is attempted when nothing was filtered out. With 5 rows made and 3 kept, the resize
  // drops the two trailing null entries.
  if (column->m != kept && ivra_smatrix_resize(column, kept, 1) != 0) {
    ivra_object_destroy(&column->h);
    return nullptr;
  }
  return column;
}

IvraSMatrix *empty_matrix() { return ivra_smatrix_create_with_length("", 0, 0, -1); }

// Accepts the null that a failed builder returns, so gateways can pass a builder's result straight
// in. After MoveObj the column belongs to the host even on failure, which is why it is not
// destroyed here. The 1 returned stands for the single result placed at position 1.
int move_result(Stack stack, IvraSMatrix *column) {
  if (column == nullptr) return IVRA_FAIL;
  if (MoveObj(stack, 1, &column->h) != 0) return IVRA_FAIL;
  return 1;
}

// The o-th option (from 0) of family d that the model accepts, or null.
Option *compatible_option(Model *model, Family family, int o, const QuorvelAsset *asset) {
  // Counts accepted options only, with the same test as quorvel_get_family_aux. If a family holds
  // A, B, C and the model refuses A, then o = 1 gives C, the second row of the family listing made
  // for that model. A listing made without a model also counts A, so its row numbers can differ.
  int seen = 0;
  for (Option **opt = family; *opt != nullptr; opt++) {
    if (Quorvel_match_model_option(model, *opt, asset->pricings) != 0) continue;
    if (seen == o) return *opt;
    seen++;
  }
  return nullptr;
}

}  // namespace

// ---- Entry points.

extern "C" int libquorveltb_Interf(int i, Stack stack, int rhs, int opt, int lhs) {
  // The upper bound also keeps out the closing row, whose function pointer is null.
  if (i < 0 || i >= kGatewayCount) return IVRA_FAIL;
  return libquorveltb_func[i].fn(stack, rhs, opt, lhs);
}

extern "C" void libquorveltb_Interf_Info(int i, const char **name, IvraGateway *fn) {
  // A null name is how the host learns that the table has ended, so an index past the last gateway
  // must be answered this way and not treated as an error.
  if (i < 0 || i >= kGatewayCount) {
    *name = nullptr;
    *fn = nullptr;
    return;
  }
  *name = libquorveltb_func[i].name;
  *fn = libquorveltb_func[i].fn;
}

// ---- Shared messages.

int quorvel_bad_arg_count(Stack stack, int count) {
  ivra_error("Error: %d arguments is incorrect for function %s\n", count, stack.fname);
  return IVRA_FAIL;
}

// Returns IVRA_FAIL so that a gateway can report and leave in a single return statement.
int quorvel_bad_opt_count(Stack stack, int opt) {
  ivra_error("Error: %d optional arguments is incorrect for function %s\n", opt, stack.fname);
  return IVRA_FAIL;
}

int quorvel_move_empty(Stack stack) { return move_result(stack, empty_matrix()); }

void quorvel_report_asset_names(void) {
  for (const QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++) ivra_error("%s, ", a->name);
}

void quorvel_accepted_assets(void) { quorvel_report_asset_names(); }

// ---- Asset choice and list builders.

int quorvel_get_asset_type(int rhs, int opt, QuorvelAsset *asset, Stack stack) {
  // There is one descriptor row before the end row, so exactly one output pointer must follow rows
  // in the call below. A further row needs a further pointer.
  IvraNamedArg rows[] = {{"asset", IVRA_KIND_STRING, nullptr, -1},
                         {nullptr, IVRA_KIND_END, nullptr, -1}};
  const char *value = nullptr;
  if (get_optional_args(stack, rhs, opt, rows, &value) != 0) {
    ivra_error("argument must be given in the form asset=str where str \n can only be ");
    quorvel_report_asset_names();
    ivra_error("\n");
    return 1;
  }
  // Without the named argument the first asset of the table is the default, so the order of that
  // table matters.
  if (value == nullptr) {
    *asset = quorvel_assets[0];
    return 0;
  }
  // The comparison is case-sensitive. A match copies the record, but the model, family and pricing
  // tables it points to remain shared with the global table.
  for (const QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    if (strcmp(a->name, value) == 0) {
      *asset = *a;
      return 0;
    }
  ivra_error("asset type unknown, accepted values are : ");
  quorvel_report_asset_names();
  ivra_error("\n");
  return 1;
}

// k counts from 0 over the models that have products, the same selection as in
// quorvel_get_models_aux. If the second of three models has none, k = 1 gives the third. A
// negative k, a missing table or a k past the end gives null.
Model *quorvel_get_model_from_index(int k, const QuorvelAsset *asset) {
  if (k < 0 || asset->models == nullptr) return nullptr;
  int seen = 0;
  for (Model **m = asset->models; *m != nullptr; m++) {
    if (Quorvel_model_has_products(*m, asset->families, asset->pricings) != 0) continue;
    if (seen == k) return *m;
    seen++;
  }
  return nullptr;
}

// The column is first made large enough for the whole model table, then cut to the rows used.
// column->m stays at the full count during the loop, so it also serves as the bound on
// asset->models.
IvraSMatrix *quorvel_get_models_aux(const QuorvelAsset *asset) {
  IvraSMatrix *column = new_column(model_count(asset));
  if (column == nullptr) return nullptr;
  int kept = 0;
  for (int i = 0; i < column->m; i++) {
    Model *m = asset->models[i];
    if (Quorvel_model_has_products(m, asset->families, asset->pricings) != 0) continue;
    if (!put_name(column, kept++, m->Name)) return nullptr;
  }
  return shrink(column, kept);
}

// A family index out of range yields an empty matrix and not a failure. A null model means no
// filtering, so the family's whole option list is returned.
IvraSMatrix *quorvel_get_family_aux(Model *model, int family, const QuorvelAsset *asset) {
  if (family < 0 || family >= family_count(asset)) return empty_matrix();
  Family options = asset->families[family];
  IvraSMatrix *column = new_column(option_count(options));
  if (column == nullptr) return nullptr;
  int kept = 0;
  for (Option **o = options; *o != nullptr; o++) {
    if (model != nullptr && Quorvel_match_model_option(model, *o, asset->pricings) != 0) continue;
    if (!put_name(column, kept++, (*o)->Name)) return nullptr;
  }
  return shrink(column, kept);
}

// Expects the model and the option to be initialised already, since ChkOpt is handed both. When no
// pricing fits the pair the answer is an empty matrix; null is kept for a failed allocation.
IvraSMatrix *quorvel_get_methods_aux(Model *model, Option *option, const QuorvelAsset *asset) {
  Pricing *pricing = nullptr;
  if (SelectPricing(0, model, option, asset->pricings, &pricing) == -1 || pricing == nullptr)
    return empty_matrix();
  int count = 0;
  if (pricing->Methods != nullptr)
    while (pricing->Methods[count] != nullptr) count++;
  IvraSMatrix *column = new_column(count);
  if (column == nullptr) return nullptr;
  int kept = 0;
  for (int i = 0; i < count; i++) {
    PricingMethod *met = pricing->Methods[i];
    // A nonzero result means that the method refuses this option and model. kept advances on
    // accepted methods alone, so the names stay contiguous from row 0.
    if (met->ChkOpt(option, model) != 0) continue;
    if (!put_name(column, kept++, met->Name)) return nullptr;
  }
  return shrink(column, kept);
}

// ---- Gateways.

int int_quorvelmodel_init(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  // rhs counts named arguments too, so rhs - opt is the number of positional ones.
  if (rhs - opt != 1) return quorvel_bad_arg_count(stack, rhs - opt);
  if (opt > 1) return quorvel_bad_opt_count(stack, opt);
  if (new_type_quorvelmodel(0) == nullptr) return IVRA_FAIL;
  char *dir = GetString(stack, 1);
  if (dir == nullptr) return IVRA_FAIL;
  char expanded[IVRA_PATH_SIZE];
  const int too_long = ivra_expand_file_with_exec_dir(dir, expanded);
  // The given path is released before the result is tested, so both outcomes free it.
  ivra_string_destroy(&dir);
  if (too_long != 0) {
    ivra_error("path too long\n");
    return IVRA_FAIL;
  }
  char *absolute = ivra_absolute_file_name(expanded);
  if (absolute == nullptr) return IVRA_FAIL;
  // The framework's path buffers hold at most 1023 characters.
  if (strlen(absolute) >= static_cast<size_t>(QUORVEL_MAX_PATH)) {
    ivra_string_destroy(&absolute);
    ivra_error("path too long\n");
    return IVRA_FAIL;
  }
  char root[QUORVEL_MAX_PATH];
  // The length test above leaves room for the terminating zero. A local array is used because the
  // next step may shorten the text.
  strcpy(root, absolute);
  ivra_string_destroy(&absolute);
  ivra_printf("Quorvel directory: %s\n", root);
  quorvel_self_set_global_vars(root);  // may cut root in place
  InitErrorMsg();
  InitVar();
  return 0;
}

int int_quorvel_get_assets(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  if (opt > 1) return quorvel_bad_opt_count(stack, opt);
  int count = 0;
  while (quorvel_assets[count].name != nullptr) count++;
  // The assets are not filtered, so the column has its final size from the start and needs no
  // shrinking.
  IvraSMatrix *column = new_column(count);
  if (column == nullptr) return IVRA_FAIL;
  for (int k = 0; k < count; k++)
    if (!put_name(column, k, quorvel_assets[k].name)) return IVRA_FAIL;
  return move_result(stack, column);
}

int int_quorvel_get_models(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (rhs - opt != 0) return quorvel_bad_arg_count(stack, rhs - opt);
  if (opt > 1) return quorvel_bad_opt_count(stack, opt);
  QuorvelAsset asset;
  if (quorvel_get_asset_type(rhs, opt, &asset, stack) != 0) return IVRA_FAIL;
  return move_result(stack, quorvel_get_models_aux(&asset));
}

int int_quorvel_get_families(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  const int positional = rhs - opt;
  if (positional != 0 && positional != 1) return quorvel_bad_arg_count(stack, positional);
  if (opt > 1) return quorvel_bad_opt_count(stack, opt);
  QuorvelAsset asset;
  if (quorvel_get_asset_type(rhs, opt, &asset, stack) != 0) return IVRA_FAIL;
  const int count = family_count(&asset);
  if (positional == 1) {
    int f = 0;
    if (GetScalarInt(stack, 1, &f) != 0) return IVRA_FAIL;
    // Unlike quorvel_get_family, an unknown family number is an error here.
    if (f < 1 || f > count) {
      ivra_error("Error: family %d does not exist\n", f);
      return IVRA_FAIL;
    }
    IvraSMatrix *one = new_column(1);
    if (one == nullptr || !put_name(one, 0, family_name(asset.families[f - 1]))) return IVRA_FAIL;
    return move_result(stack, one);
  }
  IvraSMatrix *column = new_column(count);
  if (column == nullptr) return IVRA_FAIL;
  for (int k = 0; k < count; k++)
    if (!put_name(column, k, family_name(asset.families[k]))) return IVRA_FAIL;
  return move_result(stack, column);
}

int int_quorvel_get_family(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  const int positional = rhs - opt;
  if (positional != 1 && positional != 2) return quorvel_bad_arg_count(stack, positional);
  if (opt > 1) return quorvel_bad_opt_count(stack, opt);
  QuorvelAsset asset;
  if (quorvel_get_asset_type(rhs, opt, &asset, stack) != 0) return IVRA_FAIL;
  int f = 0;
  if (GetScalarInt(stack, 1, &f) != 0) return IVRA_FAIL;
  Model *model = nullptr;
  if (positional == 2) {
    int k = 0;
    if (GetScalarInt(stack, 2, &k) != 0) return IVRA_FAIL;
    // Model numbers count from 1 for the user and from 0 in the lookup, so a given 0 becomes -1
    // and is reported as missing.
    model = quorvel_get_model_from_index(k - 1, &asset);
    if (model == nullptr) {
      ivra_error("Error: model %d does not exist\n", k);
      return IVRA_FAIL;
    }
    // The product test above released the model's values; the option
    // initialisers run by the matching may read them.
    model->Init(model);
  }
  return move_result(stack, quorvel_get_family_aux(model, f - 1, &asset));
}

int int_quorvel_get_methods(Stack stack, int rhs, int opt, int lhs) {
  (void)lhs;
  if (opt > 1) return quorvel_bad_opt_count(stack, opt);
  if (rhs - opt != 3) return quorvel_bad_arg_count(stack, rhs - opt);
  QuorvelAsset asset;
  if (quorvel_get_asset_type(rhs, opt, &asset, stack) != 0) return IVRA_FAIL;
  int f = 0, o = 0, k = 0;
  if (GetScalarInt(stack, 1, &f) != 0 || GetScalarInt(stack, 2, &o) != 0 ||
      GetScalarInt(stack, 3, &k) != 0)
    return IVRA_FAIL;
  // The model is checked before the family and option: a bad model number is an error, while a bad
  // family or option number gives an empty matrix.
  Model *model = quorvel_get_model_from_index(k - 1, &asset);
  if (model == nullptr) {
    ivra_error("Error: model %d does not exist\n", k);
    return IVRA_FAIL;
  }
  // Must come after the lookup, whose product test releases the model's values, and before the
  // option matching, which may read them.
  model->Init(model);
  if (f < 1 || f > family_count(&asset) || o < 1) return quorvel_move_empty(stack);
  Option *option = compatible_option(model, asset.families[f - 1], o - 1, &asset);
  if (option == nullptr) return quorvel_move_empty(stack);
  InitErrorMsg();
  InitVar();
  // The method checks run by quorvel_get_methods_aux receive this option, so its values are set up
  // first.
  option->Init(option, model);
  return move_result(stack, quorvel_get_methods_aux(model, option, &asset));
}

int int_serial_test_unserialize(Stack stack, int rhs, int opt, int lhs) {
  (void)opt;
  if (rhs != 1) return quorvel_bad_arg_count(stack, rhs);
  if (lhs < -1 || lhs > 1) {
    ivra_error("Error %d returned values is incorrect for function %s\n", lhs, stack.fname);
    return IVRA_FAIL;
  }
  IvraBMatrix *answer = ivra_bmatrix_create("", 1, 1);
  if (answer == nullptr) return IVRA_FAIL;
  IvraSerial *serial = GetSerial(stack, 1);
  if (serial == nullptr) {
    ivra_object_destroy(&answer->h);
    return IVRA_FAIL;
  }
  // Turned off for this one load and turned on again right after, before any return, so a failed
  // load cannot leave it off. The closing call sets true whatever the state was before.
  quorvel_set_carry_files(false);
  IvraObj *obj = ivra_object_unserialize(serial);
  quorvel_set_carry_files(true);
  // Data that cannot be decoded is a normal answer of 0, not a failure of the function.
  answer->B[0] = obj != nullptr ? 1 : 0;
  if (obj != nullptr) {
    const int named = ivra_object_set_name(obj, "");
    // The object only answers the question: it is not handed back.
    ivra_object_destroy(obj);
    if (named != 0) {
      ivra_object_destroy(&answer->h);
      return IVRA_FAIL;
    }
  }
  if (MoveObj(stack, 1, &answer->h) != 0) return IVRA_FAIL;
  return 1;
}
