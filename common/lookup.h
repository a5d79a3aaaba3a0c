// Catalogue name lookups and model-option matching.
#ifndef QUORVEL_COMMON_LOOKUP_H
#define QUORVEL_COMMON_LOOKUP_H

#include "common/catalogue.h"

// Size of the buffer of a pricing key (model ID, "_", family ID).
constexpr int QUORVEL_PRICING_KEY_SIZE = 540;

// 0 when the table holds the pricing of the model and the option's family.
int MatchingPricing(Model *m, Option *o, Pricing **table);
// Stores the pricing in *out and returns its ChkMix; -1 with "No choice
// available!" when the table has none.
int SelectPricing(int user, Model *m, Option *o, Pricing **table, Pricing **out);
// The pricing of the model and the option's family in the table, or null.
Pricing *quorvel_find_pricing(Model *m, Option *o, Pricing **table);
// 0 when some method of the pricing accepts the option under the model.
int Quorvel_match_model_option(Model *m, Option *o, Pricing **table);
// 0 when the model can price at least one option of the families.
int Quorvel_model_has_products(Model *m, Family *families, Pricing **table);

QuorvelAsset *quorvel_get_asset_from_name(const char *name);
Model *quorvel_get_model_from_name(QuorvelAsset *asset, const char *name);
Option *quorvel_get_option_from_name(QuorvelAsset *asset, Model *m, const char *name);
Option *quorvel_get_option_and_family_from_name(QuorvelAsset *asset, Model *m, const char *name);
PricingMethod *quorvel_get_method_from_name(QuorvelAsset *asset, Model *m, Option *o,
                                            const char *name);

#endif
