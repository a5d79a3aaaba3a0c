// Helpers shared by the framework tests: temporary directories, stdin
// feeding and output capture.
#ifndef QUORVEL_TESTS_COMMON_TEST_UTIL_H
#define QUORVEL_TESTS_COMMON_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qtest {

// A fresh temporary directory removed at the end of the scope.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/quorvel_test_XXXXXX";
    char *p = mkdtemp(tmpl);
    if (p != nullptr) path = p;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
};

inline void write_file(const std::filesystem::path &p, const std::string &text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

inline std::string read_file(const std::filesystem::path &p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the standard input read the given text (then end of input).
struct StdinFeed {
  std::string file;
  explicit StdinFeed(const std::string &text) {
    char tmpl[] = "/tmp/quorvel_stdin_XXXXXX";
    int fd = mkstemp(tmpl);
    file = tmpl;
    FILE *f = fdopen(fd, "w");
    fputs(text.c_str(), f);
    fclose(f);
    if (freopen(file.c_str(), "r", stdin) == nullptr) ADD_FAILURE() << "cannot feed stdin";
  }
  ~StdinFeed() {
    if (freopen("/dev/null", "r", stdin) == nullptr) ADD_FAILURE() << "cannot reset stdin";
    std::remove(file.c_str());
  }
};

// What the program writes on the screen: its results and prompts (standard
// output), then its messages (standard error, where the framework's
// refusals and a method's messages go).
inline void capture() {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
}
inline std::string captured() {
  fflush(stdout);
  fflush(stderr);
  const std::string out = testing::internal::GetCapturedStdout();
  return out + testing::internal::GetCapturedStderr();
}
// The two streams of a capture apart: standard output and standard error.
struct Streams {
  std::string out, err;
};
inline Streams captured_apart() {
  fflush(stdout);
  fflush(stderr);
  Streams s;
  s.out = testing::internal::GetCapturedStdout();
  s.err = testing::internal::GetCapturedStderr();
  return s;
}

}  // namespace qtest

#endif
