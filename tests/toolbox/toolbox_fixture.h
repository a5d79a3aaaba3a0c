// The plug-in loaded once into the stand-in host (or, in a test program
// that links the plug-in's sources, bound directly), with a temporary install
// root that every test starts from.
#ifndef QUORVEL_TESTS_TOOLBOX_TOOLBOX_FIXTURE_H
#define QUORVEL_TESTS_TOOLBOX_TOOLBOX_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolbox/host/ivra_lite.h"

#ifndef QUORVELTB_PATH
extern "C" int libquorveltb_Interf(int i, Stack stack, int rhs, int opt, int lhs);
extern "C" void libquorveltb_Interf_Info(int i, const char **name, IvraGateway *fn);
#endif

class Toolbox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool loaded = false;
    if (!loaded) {
#ifdef QUORVELTB_PATH
      std::string error;
      ASSERT_TRUE(lite::load_plugin(QUORVELTB_PATH, &error)) << error;
#else
      lite::bind_plugin(libquorveltb_Interf, libquorveltb_Interf_Info);
#endif
      loaded = true;
    }
  }

  void SetUp() override {
    ASSERT_FALSE(root().empty());
    lite::set_exec_dir(std::filesystem::current_path().string());
    lite::Result r = lite::call("quorvel_init", {lite::str(root())});
    ASSERT_EQ(r.rc, 0) << r.err;
  }

  // A temporary install root with data/ and man/pdf_html/.
  static const std::string &root() {
    struct TempDir {
      std::string path;
      ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
      }
    };
    static TempDir dir{[] {
      std::string pattern = (std::filesystem::temp_directory_path() / "quorveltb-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return std::string();
      std::filesystem::create_directories(std::filesystem::path(pattern) / "data");
      std::filesystem::create_directories(std::filesystem::path(pattern) / "man" / "pdf_html");
      return pattern;
    }()};
    return dir.path;
  }
  static std::string root_real() { return std::filesystem::canonical(root()).string(); }
};

#endif
