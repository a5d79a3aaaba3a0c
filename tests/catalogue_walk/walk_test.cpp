// Every pricing method of the catalogue on every option it accepts, priced
// from a batch file by the built quorvel-cli.
//
// The walk reads the registries (the asset table quorvel_assets with its
// model, family and pricing tables) and keeps each (method, option) pair
// that the session would offer: the pricing's ChkMix takes the option under
// the model and the method's ChkOpt takes the option. A model, option or
// method is covered as soon as it is registered, with no edit here. Sizes
// are shrunk by parameter name (paths, iterations, tree/time/space steps,
// exercise dates, mesh, grid and basis sizes; see walk_size_line); every
// other parameter keeps its default. The methods of one model and option run
// a few to a program with a time limit; a session that is not clean in every
// method runs again one pair to a program. A pair fails on a crash, a
// sanitizer report, a hang, a model, option or value the batch did not take,
// a missing result line, an error text instead of a result, a non-finite
// result or a non-zero exit status. The walk prints one line per asset class with the pairs priced,
// and the total.
//
// Run it alone, for one model or one method (glob patterns):
//   QUORVEL_WALK_MODEL=BS1D QUORVEL_WALK_METHOD='TR_*' build/test/tests/test_catalogue_walk
//   QUORVEL_WALK_MODEL=HES1D ctest --test-dir build/test -R CatalogueWalk --output-on-failure -V
// QUORVEL_WALK_SECONDS sets the time limit of one program run (default 60) and
// QUORVEL_WALK_JOBS the number of programs run at once (default 2).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/catalogue_walk/catalogue_walk.h"

namespace {

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr ? v : "";
}

WalkOptions options_from_env(const char *cli) {
  WalkOptions o;
  o.cli = cli;
  if (!env("QUORVEL_WALK_SECONDS").empty())
    o.seconds = std::atof(env("QUORVEL_WALK_SECONDS").c_str());
  if (!env("QUORVEL_WALK_JOBS").empty()) o.jobs = std::atoi(env("QUORVEL_WALK_JOBS").c_str());
  return o;
}

void print_counts(const WalkReport &report) {
  for (const WalkReport::AssetCount &a : report.assets)
    printf("%-30s %4d pairs priced%s\n", a.asset.c_str(), a.priced,
           a.failed > 0 ? (", " + std::to_string(a.failed) + " failed").c_str() : "");
  printf("%-30s %4d pairs priced\n", "total", report.priced);
  if (!report.slowest.empty())
    printf("slowest run: %s (%.1f s)\n", report.slowest.c_str(), report.slowest_seconds);
  fflush(stdout);
}

}  // namespace

TEST(CatalogueWalk, EveryOfferedPairPricesWithFiniteResults) {
  const WalkFilter filter{env("QUORVEL_WALK_MODEL"), env("QUORVEL_WALK_METHOD"), ""};
  const WalkReport report = walk_catalogue(quorvel_assets, filter, options_from_env(QUORVEL_CLI));
  print_counts(report);
  for (const std::string &f : report.failures) ADD_FAILURE() << f;
  if (filter.model.empty() && filter.method.empty()) {
    // Every method-option pair of the Black-Scholes 1D standard pricing.
    EXPECT_GE(report.pairs_of_model("BS1D"), 218);
  } else {
    EXPECT_GT(report.pair_labels.size(), 0u) << "the filter keeps no pair";
  }
}

// A model, family and pricing registered only in the test build (see
// fake_catalogue.cpp) are found and priced by the same walk; the broken
// methods fail with their pair named, and the pairs their option check
// refuses are not priced.
TEST(CatalogueWalk, FindsAModelRegisteredInTheTestBuildAndNamesItsBrokenPairs) {
  WalkOptions options;
  options.cli = QUORVEL_CLI_WALK;
  // Long enough for the priced pairs of a sanitized build on a loaded
  // machine; the hanging pair runs alongside them.
  options.seconds = 30;
  options.jobs = 6;
  const WalkReport report =
      walk_catalogue(walk_test_assets, WalkFilter{"WALKFAKE1D", "", ""}, options);
  print_counts(report);
  const std::vector<std::string> expected = {
      "trading WALKFAKE1D WalkNear WK_Sum",   "trading WALKFAKE1D WalkNear WK_Nan",
      "trading WALKFAKE1D WalkNear WK_Error", "trading WALKFAKE1D WalkNear WK_Crash",
      "trading WALKFAKE1D WalkNear WK_Hang",  "trading WALKFAKE1D WalkFar WK_Sum",
  };
  EXPECT_EQ(report.pair_labels, expected);
  // WK_Sum prices only with "N iterations" shrunk.
  EXPECT_EQ(report.priced, 2);
  const std::vector<std::pair<std::string, std::string>> failures = {
      // A result that is not finite fails the computation, with its reason.
      {"trading WALKFAKE1D WalkNear WK_Nan: ", "error: WK_Nan: a result is not finite"},
      {"trading WALKFAKE1D WalkNear WK_Error: ",
       "error: WK_Error: its working storage could not be allocated"},
      {"trading WALKFAKE1D WalkNear WK_Crash: ", "sanitizer report: "},
      {"trading WALKFAKE1D WalkNear WK_Hang: ", "hang: "},
  };
  ASSERT_EQ(report.failures.size(), failures.size());
  for (size_t i = 0; i < failures.size(); i++) {
    const std::string &f = report.failures[i];
    EXPECT_EQ(f.rfind(failures[i].first + failures[i].second, 0), 0u) << f;
  }
}
