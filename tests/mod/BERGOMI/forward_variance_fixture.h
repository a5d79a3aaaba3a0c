// Forward-variance files of the BERGOMIREV2D tests, written to the test
// temporary directory.
#ifndef QUORVEL_TESTS_MOD_BERGOMI_FORWARD_VARIANCE_FIXTURE_H
#define QUORVEL_TESTS_MOD_BERGOMI_FORWARD_VARIANCE_FIXTURE_H

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Writes text to name in the temporary directory; returns its path.
inline std::string write_forward_variance_file(const std::string &name, const std::string &text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

// Four data lines: times 0.5, 1, 2, 4 with vols of vol 2, 1.5, 1.2, 1 and
// forward variances 0.04 to 0.07.
inline constexpr char kForwardVarianceData[] =
    "4\n0.5\t2.0\t0.04\n1\t1.5\t0.05\n2\t1.2\t0.06\n4\t1.0\t0.07\n";

#endif
