// Helpers of the credit-kit tests: a scratch directory and the text of a
// raised logic_error.
#ifndef QUORVEL_TESTS_COMMON_MATH_CREDIT_CREDIT_TEST_UTIL_H
#define QUORVEL_TESTS_COMMON_MATH_CREDIT_CREDIT_TEST_UTIL_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/math/credit/cds_entry.h"

// A directory under the system's temporary directory, removed with its
// content at the end of the scope.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "credit-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  bool ok() const { return !path_.empty(); }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  std::string write(const std::string &name, const std::string &content) const {
    const std::string p = file(name);
    std::ofstream(p) << content;
    return p;
  }

 private:
  std::string path_;
};

// A CDS of recovery 0.4 under factors reverting at 0.5 to 0.04 (rate, from
// 0.04) and 0.02 (intensity, from 0.02), both of volatility sigma.
inline CdsInputs cds_inputs(double T, int n, double sigma, double rho) {
  // T, n, R; the rate's kR, thetaR, sigmaR, r0; the intensity's kI, thetaI,
  // sigmaI, lambda0; rho.
  return {T, n, 0.4, 0.5, 0.04, sigma, 0.04, 0.5, 0.02, sigma, 0.02, rho};
}

// The text of the std::logic_error that call raises; "" when none.
inline std::string logic_error_text(const std::function<void()> &call) {
  try {
    call();
  } catch (const std::logic_error &e) {
    return e.what();
  }
  return std::string();
}

inline std::string read_file(const std::string &path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#endif
