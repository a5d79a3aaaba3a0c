// Catalogue name lookups and model-option matching.
#include "common/lookup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/error_msg.h"

namespace {

// The pricing of the model and the option's family, or null. A key that
// would not fit its buffer is reported and matches nothing.
Pricing *find_pricing(const Model *m, const Option *o, Pricing **table) {
  // The 1 is for the underscore, and the comparison leaves room for a terminator: IDs of 269 and
  // 269 characters make a key of 539 and pass, 270 and 269 are refused.
  if (strlen(m->ID) + strlen(o->ID) + 1 >= static_cast<size_t>(QUORVEL_PRICING_KEY_SIZE)) {
    Fprintf(0, "%s\n", quorvel_error_text(PATH_TOO_LONG));
    return nullptr;
  }
  const std::string key = std::string(m->ID) + "_" + o->ID;
  if (table == nullptr) return nullptr;
  for (Pricing **pr = table; *pr != nullptr; pr++)
    if (key == (*pr)->ID) return *pr;
  return nullptr;
}

}  // namespace

Pricing *quorvel_find_pricing(Model *m, Option *o, Pricing **table) {
  return find_pricing(m, o, table);
}

int MatchingPricing(Model *m, Option *o, Pricing **table) {
  return find_pricing(m, o, table) != nullptr ? 0 : 1;
}

// *out is written only when a pricing is found, so callers set it to null first if they test it
// afterwards.
int SelectPricing(int user, Model *m, Option *o, Pricing **table, Pricing **out) {
  (void)user;
  Pricing *pr = find_pricing(m, o, table);
  if (pr == nullptr) {
    Fprintf(0, "No choice available!\n");
    return -1;
  }
  *out = pr;
  return pr->ChkMix(o, m);
}

// Checks the option by initialising it for the model and asking the pricing's methods in turn
// until one accepts it.
int Quorvel_match_model_option(Model *m, Option *o, Pricing **table) {
  const int was_init = o->init;
  o->Init(o, m);
  int result = 1;
  Pricing *pr = find_pricing(m, o, table);
  if (pr != nullptr && pr->Methods != nullptr)
    for (PricingMethod **met = pr->Methods; *met != nullptr; met++)
      if ((*met)->ChkOpt(o, m) == 0) {
        result = 0;
        break;
      }
  // Only an option that came in uninitialised is released; one the caller had already set up stays
  // allocated.
  if (was_init == 0) free_quorvel_option(o);
  return result;
}

int Quorvel_model_has_products(Model *m, Family *families, Pricing **table) {
  if (families == nullptr) return 1;
  for (Family *fam = families; *fam != nullptr; fam++) {
    // The first option stands for its whole family, since the pricing key uses the option's ID. A
    // family without a pricing is skipped before any of its options is initialised.
    if ((*fam)[0] == nullptr || MatchingPricing(m, (*fam)[0], table) != 0) continue;
    for (Option **o = *fam; *o != nullptr; o++)
      if (Quorvel_match_model_option(m, *o, table) == 0) {
        // The model is released once a match is found, so a caller that goes on to use it must
        // initialise it again.
        free_quorvel_model(m);
        return 0;
      }
  }
  return 1;
}

QuorvelAsset *quorvel_get_asset_from_name(const char *name) {
  if (name == nullptr) return nullptr;
  // The asset table ends at an entry whose name is null, unlike the other tables here, which end
  // at a null pointer.
  for (QuorvelAsset *a = quorvel_assets; a->name != nullptr; a++)
    if (strcmp(a->name, name) == 0) return a;
  return nullptr;
}

Model *quorvel_get_model_from_name(QuorvelAsset *asset, const char *name) {
  if (asset == nullptr || name == nullptr || asset->models == nullptr) return nullptr;
  for (Model **m = asset->models; *m != nullptr; m++)
    if ((*m)->Name != nullptr && strcmp((*m)->Name, name) == 0) {
      (*m)->Init(*m);
      return *m;
    }
  return nullptr;
}

Option *quorvel_get_option_from_name(QuorvelAsset *asset, Model *m, const char *name) {
  if (asset == nullptr || m == nullptr || name == nullptr || asset->families == nullptr)
    return nullptr;
  for (Family *fam = asset->families; *fam != nullptr; fam++)
    for (Option **o = *fam; *o != nullptr; o++) {
      // The first option with this name decides: if it does not suit the model, the result is null
      // and later families are not searched.
      if ((*o)->Name == nullptr || strcmp((*o)->Name, name) != 0) continue;
      // Fresh defaults: release what an earlier initialisation holds first.
      free_quorvel_option(*o);
      (*o)->Init(*o, m);
      if (Quorvel_match_model_option(m, *o, asset->pricings) == 0) return *o;
      printf("Error: option %s is not compatible with model %s.\n", name, m->Name);
      return nullptr;
    }
  return nullptr;
}

Option *quorvel_get_option_and_family_from_name(QuorvelAsset *asset, Model *m, const char *name) {
  return quorvel_get_option_from_name(asset, m, name);
}

PricingMethod *quorvel_get_method_from_name(QuorvelAsset *asset, Model *m, Option *o,
                                            const char *name) {
  if (asset == nullptr || m == nullptr || o == nullptr || name == nullptr) return nullptr;
  Pricing *pr = nullptr;
  // pr stays null when the table has no pricing for the pair; SelectPricing has then already
  // printed its message.
  SelectPricing(0, m, o, asset->pricings, &pr);
  if (pr == nullptr) return nullptr;
  // Model and option are set up before the loop because the method's Init receives the option and
  // its ChkOpt reads both.
  m->Init(m);
  o->Init(o, m);
  if (pr->Methods == nullptr) return nullptr;
  for (PricingMethod **met = pr->Methods; *met != nullptr; met++) {
    if ((*met)->Name == nullptr || strcmp((*met)->Name, name) != 0) continue;
    (*met)->Init(*met, o);
    // An incompatible method does not end the search, so a later entry with the same name can
    // still be returned.
    if ((*met)->ChkOpt(o, m) == 0) return *met;
    printf("Error: Method %s is not compatible.\n", name);
  }
  return nullptr;
}
