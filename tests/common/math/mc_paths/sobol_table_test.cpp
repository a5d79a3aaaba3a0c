// Sobol sequence read from the binary direction-number table "G_SOBOL_1".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/mc_paths/sobol_table.h"
#include "common/paths.h"
#include "kova/kova_rng.h"

namespace {

class SobolTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_, quorvel_data_dir, sizeof saved_);
    use_dir(std::string(QUORVEL_SOURCE_DIR) + "/data");
    b2_g_sobol_free();
  }
  void TearDown() override {
    b2_g_sobol_free();
    std::memcpy(quorvel_data_dir, saved_, sizeof saved_);
  }
  static void use_dir(const std::string &dir) {
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s", dir.c_str());
  }
  char saved_[QUORVEL_MAX_PATH];
};

// Writes a table file of the reader's layout into a fresh directory.
struct TableFile {
  std::filesystem::path dir;
  explicit TableFile(const std::string &tag) {
    dir = std::filesystem::temp_directory_path() / ("quorvel_sobol_" + tag);
    std::filesystem::create_directories(dir);
  }
  ~TableFile() { std::filesystem::remove_all(dir); }
  void write(const std::vector<char> &bytes) const {
    std::FILE *fp = std::fopen((dir / "T").c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
  }
};

template <typename T>
void put(std::vector<char> &b, T v) {
  const char *p = reinterpret_cast<const char *>(&v);
  b.insert(b.end(), p, p + sizeof v);
}

// A one-dimensional table: the van der Corput sequence (direction vector c
// is 2^-(c+1): generator matrix = identity).
std::vector<char> vdc_table(int32_t dig, int32_t dim, uint16_t base, int32_t skip) {
  std::vector<char> b;
  put(b, dig);
  put(b, dim);
  put(b, base);
  put(b, skip);
  for (int i = 0; i < dim; i++)
    for (int l = 0; l < dig; l++) put(b, static_cast<int32_t>(l < 32 ? uint32_t{1} << l : 0u));
  for (int i = 0; i < dim; i++) put(b, int32_t{0});
  return b;
}

TEST_F(SobolTableTest, MatchesTheLibrarySobolGeneratorPointByPoint) {
  // The 62-bit Sobol generator of the numerical library, built from its own
  // copy of the published table, delivers the same Gray-code sequence; the
  // 32-digit table agrees with it to 2^-32.
  for (int dim : {1111, 7}) {
    const int points = dim == 7 ? 5000 : 40;
    KovaRng *rng = kova_rng_create(KOVA_RNG_SOBOL_I8);
    ASSERT_EQ(kova_rng_sdim(rng, dim), 0);
    std::vector<double> ref(dim), got(dim);
    double worst = 0.0;
    for (int k = 0; k < points; k++) {
      rng->Compute(rng, ref.data());
      ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", dim, got.data()), 0);
      for (int j = 0; j < dim; j++) worst = std::max(worst, std::fabs(got[j] - ref[j]));
      if (k == 0) {
        for (int j = 0; j < dim; j++) ASSERT_EQ(got[j], 0.5) << j;  // SKIP 0: c = 0
      }
    }
    EXPECT_LT(worst, std::ldexp(1.0, -32)) << dim;
    kova_rng_free(&rng);
    b2_g_sobol_free();
  }
}

TEST_F(SobolTableTest, CounterIsSharedAndFreeRestarts) {
  std::vector<double> a(4), b(4), c(4);
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 4, a.data()), 0);  // point 1
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 2, b.data()), 0);  // point 2, dims 0-1 only
  ASSERT_EQ(b2_g_sobol_seq("ignored once loaded", 4, c.data()), 0);
  // Gray-code states: point 1 = v0, point 2 = v0 ^ v1, point 3 = v1. Dims
  // 2-3 skipped point 2 (no v1), so the third call left them at v0 ^ v0 = 0.
  b2_g_sobol_free();
  std::vector<double> r1(4), r2(4), r3(4);
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 4, r1.data()), 0);
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 4, r2.data()), 0);
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 4, r3.data()), 0);
  EXPECT_EQ(a, r1);  // restarted from SKIP
  EXPECT_EQ(b[0], r2[0]);
  EXPECT_EQ(c[0], r3[0]);
  EXPECT_EQ(c[1], r3[1]);
  EXPECT_EQ(c[2], 0.0);
  EXPECT_EQ(c[3], 0.0);
  EXPECT_NE(r3[2], 0.0);
}

TEST_F(SobolTableTest, DimensionBeyondTheTableIsRefusedWithItsMessage) {
  std::vector<double> out(1112, -1.0);
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 1111, out.data()), 0);  // d = DIM accepted
  testing::internal::CaptureStderr();
  EXPECT_EQ(b2_g_sobol_seq("G_SOBOL_1", 1112, out.data()), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error in b2_g_sobol_seq():\nspecified dimension is greater than tables'sdimension.\n");
  // The refused call did not advance the counter: the next point is point 2.
  std::vector<double> p2(2);
  ASSERT_EQ(b2_g_sobol_seq("G_SOBOL_1", 2, p2.data()), 0);
  EXPECT_EQ(p2[0], 0.75);  // van der Corput: 0.5, 0.75 (Gray order), 0.25
}

TEST_F(SobolTableTest, MissingOrMalformedFilesAreReportedNotFatal) {
  double out[2];
  testing::internal::CaptureStderr();
  EXPECT_EQ(b2_g_sobol_seq("NO_SUCH_TABLE", 1, out), UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error in b2_g_sobol_seq(): cannot open file NO_SUCH_TABLE\n");

  TableFile file("malformed");
  use_dir(file.dir.string());
  const std::vector<char> good = vdc_table(32, 2, 2, 0);
  struct Case {
    const char *what;
    std::vector<char> bytes;
    const char *message;
  };
  const char *fread_msg = "error in b2_g_sobol_seq(): failed in fread().\n";
  const char *header_msg = "error in b2_g_sobol_seq(): invalid table header.\n";
  const Case cases[] = {
      {"empty", {}, fread_msg},
      {"header cut", std::vector<char>(good.begin(), good.begin() + 9), fread_msg},
      {"directions cut", std::vector<char>(good.begin(), good.begin() + 14 + 4 * 40), fread_msg},
      {"states cut", std::vector<char>(good.begin(), good.end() - 3), fread_msg},
      {"DIG 33", vdc_table(33, 1, 2, 0), header_msg},
      {"DIG 0", vdc_table(0, 1, 2, 0), header_msg},
      {"DIM 0", vdc_table(32, 0, 2, 0), header_msg},
      {"P 1", vdc_table(32, 1, 1, 0), header_msg},
      {"P 3", vdc_table(32, 1, 3, 0), header_msg},
      {"SKIP -1", vdc_table(32, 1, 2, -1), header_msg},
      {"SKIP beyond the table", vdc_table(3, 1, 2, 7), header_msg},
  };
  for (const Case &c : cases) {
    file.write(c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(b2_g_sobol_seq("T", 1, out), UNABLE_TO_OPEN_FILE) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
  }
  // A good file after the failures loads.
  file.write(good);
  ASSERT_EQ(b2_g_sobol_seq("T", 2, out), 0);
  EXPECT_EQ(out[0], 0.5);
}

TEST_F(SobolTableTest, SkipAndExhaustionOfAShortTable) {
  TableFile file("short");
  use_dir(file.dir.string());
  // DIG = 3: the 2^3 - 1 points after 0 of the van der Corput sequence, read
  // as 3-digit numbers over 2^32 (the layout scales by 2^-32 whatever DIG).
  file.write(vdc_table(3, 1, 2, 0));
  const double unit = std::ldexp(1.0, -32);
  std::vector<double> seen;
  double x;
  for (int k = 0; k < 7; k++) {
    ASSERT_EQ(b2_g_sobol_seq("T", 1, &x), 0);
    seen.push_back(x / unit);
  }
  EXPECT_EQ(seen, (std::vector<double>{4, 6, 2, 3, 7, 5, 1}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(b2_g_sobol_seq("T", 1, &x), 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error in b2_g_sobol_seq():\nsequence exhausted.\n");
  b2_g_sobol_free();

  // SKIP 1 with initial state v0 (the state after point 1): the sequence
  // goes on with point 2.
  std::vector<char> b = vdc_table(32, 1, 2, 1);
  const uint32_t half = uint32_t{1};  // bit 0 of the state is digit 1
  std::memcpy(b.data() + b.size() - 4, &half, 4);
  file.write(b);
  ASSERT_EQ(b2_g_sobol_seq("T", 1, &x), 0);
  EXPECT_EQ(x, 0.75);
}

}  // namespace
