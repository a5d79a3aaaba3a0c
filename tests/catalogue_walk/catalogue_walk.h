// The catalogue walk: every (method, option) pair that an asset table offers,
// priced from a batch file by the built command-line program.
#ifndef QUORVEL_TESTS_CATALOGUE_WALK_CATALOGUE_WALK_H
#define QUORVEL_TESTS_CATALOGUE_WALK_CATALOGUE_WALK_H

#include <string>
#include <vector>

#include "common/catalogue.h"
#include "tools/catalogue/catalogue_run.h"

// The real asset table with the make-believe trading model added (test build
// only, see fake_catalogue.cpp).
constexpr int WALK_TEST_ASSETS_SIZE = 32;
extern QuorvelAsset walk_test_assets[WALK_TEST_ASSETS_SIZE];

// Which pairs to price: glob patterns on the model ID and on the method name
// (see PairFilter); an empty pattern takes everything.
using WalkFilter = PairFilter;

// One pair the session would offer, with the lines that set its sizes (after
// the method's name) and, where the walk needs them, model values (after the
// model's ID).
using WalkPair = CataloguePair;

// The model lines of a method whose grids cannot carry the model's defaults:
// the walk prices it at these values; at the defaults it stops with an error.
std::vector<std::string> walk_model_lines(const char *model_id, const char *method_name);

// Size lines of a method whose grids multiply across dimensions, added after
// the per-parameter size lines.
std::vector<std::string> walk_method_lines(const char *model_id, const char *method_name);

// The pairs of the table in menu order (asset, model, family, option,
// method), with their size lines.
std::vector<WalkPair> walk_pairs(QuorvelAsset *assets, const WalkFilter &filter);

// Size line for one method parameter, or "" when the parameter is not a size
// or already small. Sizes are recognised by name, so that every model's
// methods are covered as they are registered.
std::string walk_size_line(const VAR &par);

// The program to run, the time limit per pair and the runs side by side.
using WalkOptions = RunOptions;

struct WalkReport {
  struct AssetCount {
    std::string asset;
    int priced = 0;
    int failed = 0;
  };
  std::vector<AssetCount> assets;  // one per row of the table
  int priced = 0;
  std::vector<std::string> failures;     // "<pair label>: <reason>" and the output's tail
  std::vector<std::string> pair_labels;  // every pair walked, priced or not
  std::vector<std::string> pair_models;  // the model ID of each
  std::string slowest;                   // the program run that took longest, and its wall time
  double slowest_seconds = 0;
  int pairs_of_model(const std::string &model_id) const;
};

// Prices every pair of the table with the program and reports per asset class.
// The methods of one model and option run a few to a program; a session that
// is not clean in every method is run again one pair to a program, so that a
// failure is judged as the pair's own run.
WalkReport walk_catalogue(QuorvelAsset *assets, const WalkFilter &filter,
                          const WalkOptions &options);

#endif
