// The catalogue the fuzz target links against. The batch reader only looks
// the asset classes up by their letter, so two classes with empty model,
// family and pricing tables stand in for the full registry (whose models
// the reader never reaches), and the target builds without the models.
#include "common/catalogue.h"

namespace {

Model *no_models[] = {nullptr};
Family no_families[] = {nullptr};
Pricing *no_pricings[] = {nullptr};

}  // namespace

QuorvelAsset quorvel_assets[] = {
    {"equity_Black_Scholes_type", no_models, no_families, no_pricings, 'e'},
    {"interest", no_models, no_families, no_pricings, 'i'},
    {nullptr, nullptr, nullptr, nullptr, '\0'},
};
