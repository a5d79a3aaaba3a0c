/*
 * Checks the discount curve behind the rate models, read from a text file of "price t=maturity"
 * lines or flat at a given rate. Each test fills a ZCMarketData through SetInitYieldCurve, queries
 * bond prices, forward rates or swap rates, and releases it with DeleteZCMarketData. A refused
 * file must leave the structure without points, yet still fit to be queried and deleted.
 */
#include "common/math/rates/zc_market_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/error_msg.h"

namespace {

// A curve file in the test's working directory, removed at the end.
struct CurveFile {
  std::string path;
  explicit CurveFile(const std::string &name, const std::string &text) : path(name) {
    std::FILE *f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    // Closing flushes the text, so the curve reader finds the whole file.
    std::fclose(f);
  }
  ~CurveFile() { std::remove(path.c_str()); }
};

// The first argument 1 of SetInitYieldCurve selects the file, so the rate 0.0 plays no part.
// zc->filename points into path and is valid only as long as that string lives.
int read_curve(ZCMarketData *zc, const std::string &path) {
  zc->filename = const_cast<char *>(path.c_str());
  return SetInitYieldCurve(1, zc, 0.0);
}

}  // namespace

TEST(ZCMarketData, ThreePointFileInterpolatesAndExtrapolatesLinearlyInPrice) {
  CurveFile file("zc_three.dat", "0.99 t=0.5\n0.97 t=1\n0.93 t=2\n");
  ZCMarketData zc;
  ASSERT_EQ(read_curve(&zc, file.path), 0);
  EXPECT_EQ(zc.from_file, 1);
  ASSERT_EQ(zc.Nvalue, 3);
  const double tm[] = {0.5, 1, 2}, Pm[] = {0.99, 0.97, 0.93};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(zc.tm->array[i], tm[i]);
    EXPECT_EQ(zc.Pm->array[i], Pm[i]);
  }
  EXPECT_DOUBLE_EQ(BondPrice(&zc, 1.0), 0.97);
  // Halfway between 0.97 and 0.93.
  EXPECT_DOUBLE_EQ(BondPrice(&zc, 1.5), 0.95);
  // Before the first point the line starts from P(0) = 1, so 0.25 lies halfway between 1 and 0.99.
  EXPECT_DOUBLE_EQ(BondPrice(&zc, 0.25), 0.995);
  // Past the last point the last segment goes on: it loses 0.04 per year, and 0.93 - 0.04 = 0.89.
  EXPECT_DOUBLE_EQ(BondPrice(&zc, 3.0), 0.89);
  EXPECT_EQ(BondPrice(&zc, 0.0), 1.0);
  EXPECT_EQ(BondPrice(&zc, NAN), 1.0);
  // The strike is (P(1) - P(2)) / (0.5 (P(1.5) + P(2))): the fixed leg pays at 1.5 and 2.
  EXPECT_NEAR(ATMSwaptionStrike(&zc, 1.0, 2.0, 0.5), 0.04 / (0.5 * (0.95 + 0.93)), 1e-15);
  // A swap that ends where it starts has no payment dates, so no rate exists.
  EXPECT_TRUE(std::isnan(ATMSwaptionStrike(&zc, 1.0, 1.0, 0.5)));
  EXPECT_EQ(DeleteZCMarketData(&zc), 1);
  EXPECT_EQ(zc.tm, nullptr);
  EXPECT_EQ(zc.Pm, nullptr);
}

TEST(ZCMarketData, FlatCurve) {
  ZCMarketData zc;
  ASSERT_EQ(SetInitYieldCurve(0, &zc, 0.05), 0);
  EXPECT_DOUBLE_EQ(BondPrice(&zc, 2.0), std::exp(-0.1));
  EXPECT_EQ(BondPrice(&zc, 0.0), 1.0);
  EXPECT_EQ(BondPrice(&zc, -1.0), 1.0);
  EXPECT_NEAR(ForwardRate(&zc, 1.0), 0.05, 1e-9);
  // Swap rate of a flat curve: continuously compounded 5 % paid yearly.
  EXPECT_NEAR(ATMSwaptionStrike(&zc, 1.0, 3.0, 1.0), std::exp(0.05) - 1.0, 1e-12);
  EXPECT_EQ(DeleteZCMarketData(&zc), 1);
}

TEST(ZCMarketData, WholeLinesBlankLinesAndCarriageReturns) {
  // Full-precision lines are longer than 19 characters; they stay one point.
  CurveFile file("zc_long.dat", "0.951229424500714 t=1.0\r\n\n0.904837418035960 t=2.0\r\n\n   \n");
  ZCMarketData zc;
  ASSERT_EQ(read_curve(&zc, file.path), 0);
  // Five lines but two points: the blank line, the bare carriage return and the line of spaces do
  // not count.
  ASSERT_EQ(zc.Nvalue, 2);
  EXPECT_DOUBLE_EQ(BondPrice(&zc, 2.0), 0.904837418035960);
  DeleteZCMarketData(&zc);
}

TEST(ZCMarketData, UnusableFilesAreRefusedAndLeaveNoPoints) {
  std::string many;
  // The maturities increase and the prices are valid, so the number of points is the one rule this
  // text breaks.
  for (int i = 1; i <= 101; i++) many += "0.99 t=" + std::to_string(i) + "\n";
  const struct {
    const char *name, *text;
  } cases[] = {
      {"empty", ""},
      {"one point", "0.97 t=1\n"},
      {"not the format", "0.97 1\n0.93 t=2\n"},
      {"trailing words", "0.97 t=1 x\n0.93 t=2\n"},
      {"header", "price maturity\n0.97 t=1\n0.93 t=2\n"},
      {"maturities out of order", "0.97 t=2\n0.99 t=1\n"},
      {"repeated maturity", "0.97 t=1\n0.96 t=1\n"},
      {"negative price", "-0.97 t=1\n0.93 t=2\n"},
      {"zero maturity", "1 t=0\n0.93 t=2\n"},
      {"more than 100 points", many.c_str()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CurveFile file("zc_bad.dat", c.text);
    ZCMarketData zc;
    EXPECT_EQ(read_curve(&zc, file.path), COMPUTATION_FAILED);
    EXPECT_EQ(zc.Nvalue, 0);
    EXPECT_EQ(zc.tm, nullptr);
    // A curve without points answers NaN, so a failed read cannot pass for a price.
    EXPECT_TRUE(std::isnan(BondPrice(&zc, 1.0)));
    EXPECT_EQ(DeleteZCMarketData(&zc), 1);
  }
}

TEST(ZCMarketData, MissingFileReturnsTheOpenErrorWithItsMessage) {
  ZCMarketData zc;
  testing::internal::CaptureStdout();
  const int status = read_curve(&zc, "no_such_dir/initialyield.dat");
  const std::string out = testing::internal::GetCapturedStdout();
  // An unopened file has its own code, distinct from the COMPUTATION_FAILED of a file with
  // unusable contents.
  EXPECT_EQ(status, UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(out, "Le FICHIER N'A PU ETRE OUVERT. VERIFIER LE CHEMIN\n");
  EXPECT_EQ(DeleteZCMarketData(&zc), 1);
}

TEST(ZCMarketData, ShippedDefaultCurveIsReadable) {
  const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/initialyield.dat";
  ZCMarketData zc;
  ASSERT_EQ(read_curve(&zc, path), 0);
  ASSERT_GE(zc.Nvalue, 2);
  EXPECT_GE(zc.tm->array[zc.Nvalue - 1], 30.0);
  // Strictly falling prices mean a positive forward rate between any two points.
  for (int i = 1; i < zc.Nvalue; i++) EXPECT_LT(zc.Pm->array[i], zc.Pm->array[i - 1]);
  const double r = ForwardRate(&zc, 5.0);
  EXPECT_GT(r, 0.0);
  EXPECT_LT(r, 0.1);
  DeleteZCMarketData(&zc);
}
