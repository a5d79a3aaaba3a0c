// The catalogue walk: every (method, option) pair that an asset table offers,
// priced from a batch file by the built command-line program.
#ifndef QUORVEL_TESTS_CATALOGUE_WALK_H
#define QUORVEL_TESTS_CATALOGUE_WALK_H

#include <string>
#include <vector>

#include "common/catalogue.h"

// The real asset table with the make-believe trading model added (test build
// only, see fake_catalogue.cpp).
constexpr int WALK_TEST_ASSETS_SIZE = 32;
extern QuorvelAsset walk_test_assets[WALK_TEST_ASSETS_SIZE];

// Which pairs to price: glob patterns (fnmatch) on the model ID and on the
// method name; an empty pattern takes everything.
struct WalkFilter {
  std::string model;
  std::string method;
};

// One pair the session would offer: the pricing's ChkMix and the method's
// ChkOpt both accept the option under the model.
struct WalkPair {
  const QuorvelAsset *asset;
  Model *model;
  Option *option;
  PricingMethod *method;
  // "m <name> <value>" lines that shrink the method's sizes.
  std::vector<std::string> size_lines;
  // "m <name> <value>" lines that set model parameters (see walk_model_lines).
  std::vector<std::string> model_lines;

  std::string label() const;       // "<asset> <model> <option> <method>"
  std::string batch_text() const;  // the batch file that prices the pair
};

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

// How a finished run of the program ended.
struct WalkRun {
  bool timed_out = false;
  int wait_status = 0;  // as waitpid gives it
  std::string output;   // standard output and error together
  double seconds = 0;   // wall time
};

// "" when the run priced the pair with finite results; else why not.
std::string walk_judge(const WalkPair &pair, const WalkRun &run);

struct WalkOptions {
  std::string cli;      // the program to run
  double seconds = 60;  // per-pair time limit
  int jobs = 2;         // programs run at the same time
};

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
  std::string slowest;                   // the pair that took longest, and its wall time
  double slowest_seconds = 0;
  int pairs_of_model(const std::string &model_id) const;
};

// Prices every pair of the table with the program and reports per asset class.
WalkReport walk_catalogue(QuorvelAsset *assets, const WalkFilter &filter,
                          const WalkOptions &options);

#endif
