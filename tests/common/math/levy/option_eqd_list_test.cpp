// Lists of option quotes: market-data files (grouping, line counting,
// refusals), views on the caller's data, saving and printing, and implied
// volatilities against Black-Scholes prices and the single-quote search.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/levy/option_eqd_list.h"
#include "kova/kova_bs.h"

namespace {

// Binary mode keeps the bytes exactly as given, which matters for the cases about final newlines.
// The stream is a temporary, closed at the end of its statement, so the file is complete before
// the path is returned. Reusing a name overwrites the earlier file.
std::string write_file(const std::string &name, const std::string &text) {
  const std::string path = ::testing::TempDir() + "quote_list_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The element type is deduced from the array pointer, so one helper serves both the int and the
// double vectors. Copying into std::vector lets a single comparison cover size and contents.
template <class V>
auto values(const V *v) {
  return std::vector<std::remove_pointer_t<decltype(v->array)>>(v->array, v->array + v->size);
}

TEST(OptionQuoteList, ReadsAndGroupsAMarketDataFile) {
  list_option_eqd *l = list_option_eqd_create(0, 100.0);
  const std::string path = write_file("four.txt",
                                      "0.5 90 12.5 0.21\n"
                                      "0.5\t110 3.25 0.19\n"
                                      "1 80 24 0.25\n"
                                      "1 100 10.5 0.22\n"
                                      "1 120 4 0.2\n");
  // The columns are maturity, strike, price and implied volatility, and spaces and tabs may be
  // mixed as separators.
  EXPECT_EQ(list_option_eqd_readmarketdata(l, path.c_str()), 0);
  EXPECT_EQ(l->nb_options, 5);
  EXPECT_EQ(l->nb_maturities, 2);
  // Each entry is the index of the first quote of a maturity group: two quotes at 0.5 occupy 0 and
  // 1, so the group at 1.0 starts at 2. Maturities are stored once per group, while strikes and
  // prices are stored once per quote.
  EXPECT_EQ(values(l->group_starts), (std::vector<int>{0, 2}));
  EXPECT_EQ(values(l->maturities), (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(values(l->strikes), (std::vector<double>{90, 110, 80, 100, 120}));
  EXPECT_EQ(values(l->prices), (std::vector<double>{12.5, 3.25, 24, 10.5, 4}));
  EXPECT_EQ(values(l->implied_vols), (std::vector<double>{0.21, 0.19, 0.25, 0.22, 0.2}));
  // The file has no payoff column, so the reader gives each quote code 1, a call. Lists with puts
  // must have their codes set after reading.
  EXPECT_EQ(values(l->payoffs), (std::vector<int>(5, 1)));

  option_eqd o{};
  // The arguments are the group and then the index in the whole list, not within the group: index
  // 3 is the second quote of group 1, strike 100. On success the caller's own struct is filled and
  // its address returned.
  ASSERT_EQ(list_option_eqd_get_value(&o, l, 1, 3), &o);
  EXPECT_EQ(o.strike, 100.0);
  EXPECT_EQ(o.maturity, 1.0);
  EXPECT_EQ(o.price, 10.5);
  EXPECT_EQ(o.implied_vol, 0.22);
  EXPECT_EQ(o.product, 1);
  EXPECT_EQ(o.payoff, 1);
  EXPECT_EQ(o.spot, 100.0);
  // Groups run from 0 to 1 and quotes from 0 to 4, so each of these two calls exceeds one bound by
  // one and must return null.
  EXPECT_EQ(list_option_eqd_get_value(&o, l, 2, 0), nullptr);
  EXPECT_EQ(list_option_eqd_get_value(&o, l, 0, 5), nullptr);
  list_option_eqd_free(&l);
  EXPECT_EQ(l, nullptr);
  // The pointer is already null here; freeing again must be harmless.
  list_option_eqd_free(&l);
}

TEST(OptionQuoteList, CountsTheDataLines) {
  struct Case {
    const char *name, *text;
    int options, groups;
  } cases[] = {
      // Three columns; a last line without a newline is not read.
      {"three.txt", "1 90 12\n1 100 7\n2 100 9", 2, 1},
      // A lone first line counts even without a newline.
      {"one.txt", "0.25 100 4", 1, 1},
      // A line without a digit ends the data.
      {"stop.txt", "1 90 12 0.2\n2 95 9 0.2\n\n3 100 7 0.2\n", 2, 2},
      // Unsorted maturities open a group at each change.
      {"unsorted.txt", "1 90 12\n2 95 9\n1 100 7\n", 3, 3},
  };
  for (const Case &c : cases) {
    list_option_eqd *l = list_option_eqd_create(0, 100.0);
    EXPECT_EQ(list_option_eqd_readmarketdata(l, write_file(c.name, c.text).c_str()), 0) << c.name;
    EXPECT_EQ(l->nb_options, c.options) << c.name;
    EXPECT_EQ(l->nb_maturities, c.groups) << c.name;
    // The size of the maturity vector follows the number of groups, not of quotes: three.txt
    // yields two quotes but a size of 1.
    EXPECT_EQ(l->maturities->size, c.groups) << c.name;
    list_option_eqd_free(&l);
  }
}

TEST(OptionQuoteList, RefusedFilesLeaveTheListAsItWas) {
  // The cases keep only a pointer to the text, so this string needs a name and must live as long
  // as they do. Its three values are well formed; the 5000 trailing spaces make the line too long
  // to accept.
  const std::string long_line = "1 90 12\n1 100 7" + std::string(5000, ' ') + "\n";
  // The message depends on where reading fails. A first line with no digit or with other than
  // three or four columns means that no data were found; a later line that is short, not numeric,
  // NaN or too long is bad data.
  struct Case {
    const char *name, *text, *message;
    int error;
  } cases[] = {
      {"five.txt", "1 90 12 0.2 7\n1 100 7 0.2 7\n", "No data found in input file",
       COMPUTATION_FAILED},
      {"empty.txt", "", "No data found in input file", COMPUTATION_FAILED},
      {"nodigit.txt", "maturity strike price\n", "No data found in input file", COMPUTATION_FAILED},
      {"two.txt", "1 90\n", "No data found in input file", COMPUTATION_FAILED},
      {"short.txt", "1 90 12 0.2\n1 100\n", "Bad data in input file", COMPUTATION_FAILED},
      {"word.txt", "1 90 12\n1 abc 7\n", "Bad data in input file", COMPUTATION_FAILED},
      {"nan.txt", "1 90 12\n1 nan 7\n", "Bad data in input file", COMPUTATION_FAILED},
      {"long.txt", long_line.c_str(), "Bad data in input file", COMPUTATION_FAILED},
  };
  for (const Case &c : cases) {
    list_option_eqd *l = list_option_eqd_create(0, 100.0);
    // A valid quote is loaded first, so that a refused file can be seen to leave it in place. A
    // reader that filled the list while still parsing would fail the checks at the end of the
    // loop.
    ASSERT_EQ(list_option_eqd_readmarketdata(l, write_file("base.txt", "1 95 8\n").c_str()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(list_option_eqd_readmarketdata(l, write_file(c.name, c.text).c_str()), c.error)
        << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(c.message) + " in function list_option_eqd_readmarketdata \n")
        << c.name;
    EXPECT_EQ(l->nb_options, 1) << c.name;
    EXPECT_EQ(values(l->strikes), std::vector<double>{95.0}) << c.name;
    list_option_eqd_free(&l);
  }
  list_option_eqd *l = list_option_eqd_create(0, 100.0);
  ::testing::internal::CaptureStderr();
  // The directory itself is missing, so the same path serves for saving below: with only the file
  // missing, opening for writing would create it.
  EXPECT_EQ(list_option_eqd_readmarketdata(l, (::testing::TempDir() + "no/such/file").c_str()),
            UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot open file in function list_option_eqd_readmarketdata \n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(list_option_eqd_savemarketdata(l, (::testing::TempDir() + "no/such/file").c_str()),
            UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot open file in function list_option_eqd_savemarketdata \n");
  list_option_eqd_free(&l);
}

TEST(OptionQuoteList, ViewsCopiesAndSizes) {
  int pay[4] = {1, 2, 1, 2};
  // Each quote forms its own group here, so the group starts are simply 0 to 3 and there are as
  // many maturities as strikes.
  int starts[4] = {0, 1, 2, 3};
  double mat[4] = {0.25, 0.5, 1.0, 2.0};
  double K[4] = {90, 95, 105, 110};
  KovaVectInt p = kova_vect_int_wrap_array(pay, 4), g = kova_vect_int_wrap_array(starts, 4);
  KovaVect m = kova_vect_wrap_array(mat, 4), k = kova_vect_wrap_array(K, 4);
  // The first argument is the exercise code, read back from the copy below. The wrapped vectors
  // point at the local arrays, which must therefore outlive the list.
  list_option_eqd *l = list_option_eqd_create_with_data(1, &p, &g, &m, &k, 100.0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->product, 1);
  EXPECT_EQ(l->nb_options, 4);
  EXPECT_EQ(l->nb_maturities, 4);
  EXPECT_EQ(l->strikes->array, K);  // a view, not a copy
  EXPECT_EQ(l->strikes->owner, 0);
  // Prices are not among the arguments, so the list provides its own storage for them, one per
  // strike.
  EXPECT_EQ(l->prices->size, 4);
  list_option_eqd_set_rate(l, 0.03, 0.01);
  // A copy is deep only for what the list owns: it gets its own prices, but its strikes still
  // point at K. Rates and the exercise code are carried over.
  list_option_eqd *c = list_option_eqd_copy(l);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->strikes->array, K);
  EXPECT_NE(c->prices->array, l->prices->array);
  EXPECT_EQ(c->rate, 0.03);
  EXPECT_EQ(c->exercise, 1);
  // Reading a file into a list of views would overwrite the caller's data.
  ::testing::internal::CaptureStderr();
  EXPECT_NE(list_option_eqd_readmarketdata(c, write_file("v.txt", "1 95 8\n").c_str()), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(K[0], 90.0);
  // The copy is freed before the original while both refer to the same arrays; neither call may
  // release them.
  list_option_eqd_free(&c);
  list_option_eqd_free(&l);
  EXPECT_EQ(K[3], 110.0);  // freeing views leaves the caller's arrays

  // This view covers only three of the four maturities, so its size disagrees with the four
  // strikes and the constructor must return null.
  KovaVect m3 = kova_vect_wrap_array(mat, 3);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(list_option_eqd_create_with_data(0, &p, &g, &m3, &k, 100.0), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "size of list option_eqds are not consistent  in function list_option_eqd_create \n");
  KovaVect s3 = kova_vect_wrap_array(mat, 3);
  ::testing::internal::CaptureStderr();
  // Start dates must match the maturities in number too; three against four is refused.
  EXPECT_EQ(list_option_eqd_create_forwardstart_with_data(0, &p, &g, &m, &s3, &k, 100.0), nullptr);
  ::testing::internal::GetCapturedStderr();
}

TEST(OptionQuoteList, SavesAndPrintsInMoneynessForm) {
  list_option_eqd *l = list_option_eqd_create(0, 100.0);
  ASSERT_EQ(
      list_option_eqd_readmarketdata(
          l, write_file("save_in.txt", "0.5 90 12.5 0.21\n0.5 110 3.25 0.19\n1 100 10.5 0.22\n")
                 .c_str()),
      0);
  const std::string out = ::testing::TempDir() + "quote_list_saved.txt";
  EXPECT_EQ(list_option_eqd_savemarketdata(l, out.c_str()), 0);
  // The expected text is built with the same six-decimal format, so rounding agrees and the output
  // can be compared exactly. Strikes are written as 100 ln(K / S): 90 becomes about -10.536, 110
  // about 9.531, and 100 gives zero.
  char line[3][200];
  std::snprintf(line[0], 200, "%lf   %lf   %lf   %lf \n", 0.5, 100 * std::log(0.9), 12.5, 0.21);
  std::snprintf(line[1], 200, "%lf   %lf   %lf   %lf \n", 0.5, 100 * std::log(1.1), 3.25, 0.19);
  std::snprintf(line[2], 200, "%lf   %lf   %lf   %lf \n", 1.0, 0.0, 10.5, 0.22);
  const std::string want = std::string(line[0]) + line[1] + line[2];
  EXPECT_EQ(read_file(out), want);
  ::testing::internal::CaptureStdout();
  list_option_eqd_print(l);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), want);
  // The saved second column is the log-moneyness in percent: read back, it
  // lands in the strikes.
  list_option_eqd *back = list_option_eqd_create(0, 100.0);
  EXPECT_EQ(list_option_eqd_readmarketdata(back, out.c_str()), 0);
  // Six decimals were written, so the value read back can be off by up to 5e-7; the tolerance
  // covers that.
  EXPECT_NEAR(back->strikes->array[0], 100 * std::log(0.9), 1e-6);
  list_option_eqd_free(&back);

  ::testing::internal::CaptureStdout();
  list_option_eqd_print_ivra(l);
  const std::string ivra = ::testing::internal::GetCapturedStdout();
  char strikes[100];
  // Quotes of one maturity share a row. The width of seven is a minimum: -10.5361 takes eight
  // characters and is not cut.
  std::snprintf(strikes, sizeof strikes, "[ %7.4f; %7.4f;  ]; \n", 100 * std::log(0.9),
                100 * std::log(1.1));
  // rfind with position 0 can only match at the start, so this checks that the output begins with
  // the spot and the first maturity.
  EXPECT_EQ(ivra.rfind(" S = 100.000000 \n maturity = 0.500000 \n log strike / S0 = ", 0), 0u)
      << ivra;
  EXPECT_NE(ivra.find(strikes), std::string::npos) << ivra;
  EXPECT_NE(ivra.find(" price = [ "), std::string::npos) << ivra;
  EXPECT_NE(ivra.find(" maturity = 1.000000 \n"), std::string::npos) << ivra;
  list_option_eqd_free(&l);
  list_option_eqd *empty = list_option_eqd_create(0, 100.0);
  ::testing::internal::CaptureStdout();
  // A list without quotes must print nothing at all, not even the spot line.
  list_option_eqd_print_ivra(empty);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  list_option_eqd_free(&empty);
}

TEST(OptionQuoteList, ImpliedVolatilitiesTodayStart) {
  // Two groups of calls and puts priced by the closed form with known
  // volatilities; the search must give them back.
  const double S = 100, r = 0.04, q = 0.01;
  // Code 1 is a call and 2 a put, as the choice of pricing function below shows. The first two
  // quotes use maturity 0.5 and the other three 1.5.
  int pay[5] = {1, 2, 1, 2, 1};
  double mat[2] = {0.5, 1.5};
  double K[5] = {90, 100, 80, 110, 130};
  const double sig[5] = {0.25, 0.2, 0.35, 0.18, 0.3};
  // The constructor from caller vectors wants as many maturities as strikes:
  // build the list from a file and set its payoff codes.
  list_option_eqd *l = list_option_eqd_create(0, S);
  std::ostringstream text;
  // Seventeen significant digits let a double survive the trip through text unchanged. With the
  // default six, the prices would be rounded and the recovered volatilities could miss the 1e-6
  // tolerance.
  text.precision(17);
  for (int j = 0; j < 5; ++j) {
    const double T = mat[j < 2 ? 0 : 1];
    const double price = pay[j] == 1 ? kova_bs_call(S, K[j], T, r, q, sig[j])
                                     : kova_bs_put(S, K[j], T, r, q, sig[j]);
    text << T << ' ' << K[j] << ' ' << price << '\n';
  }
  ASSERT_EQ(list_option_eqd_readmarketdata(l, write_file("iv.txt", text.str()).c_str()), 0);
  // The reader marked the quotes as calls, so the real codes must be set before the search, or the
  // puts would be inverted with the wrong formula.
  for (int j = 0; j < 5; ++j) l->payoffs->array[j] = pay[j];
  // The file holds no rates. They must be the ones used for pricing and be set before the search.
  list_option_eqd_set_rate(l, r, q);
  EXPECT_EQ(list_option_eqd_compute_implied_vol(l), 0);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(l->implied_vols->array[j], sig[j], 1e-6) << j;

  // A put below its discounted intrinsic value: -1.0 and one failure.
  l->prices->array[3] = 1.0;
  // The put with strike 110 is worth at least 110 exp(-0.06) - 100 exp(-0.015), about 5.08, so no
  // volatility gives a price of 1. The return value counts such failures, and the search goes on:
  // the quote after it is still solved.
  EXPECT_EQ(list_option_eqd_compute_implied_vol_todaystart(l), 1);
  EXPECT_EQ(l->implied_vols->array[3], -1.0);
  EXPECT_NEAR(l->implied_vols->array[4], sig[4], 1e-6);

  // American lists are not computed.
  l->exercise = 1;
  // The value 7.0 is a marker: if it survives, the refused call wrote no volatilities. The code
  // 100 is distinct from the failure count returned above.
  l->implied_vols->array[0] = 7.0;
  EXPECT_EQ(list_option_eqd_compute_implied_vol(l), 100);
  EXPECT_EQ(l->implied_vols->array[0], 7.0);
  list_option_eqd_free(&l);
}

TEST(OptionQuoteList, ImpliedVolatilitiesForwardStart) {
  // One forward-start call per group: the list's search agrees with the
  // single-quote computation and with the closed form it inverts.
  const double r = 0.05, q = 0.02;
  int pay[3] = {1, 2, 1};
  int starts[3] = {0, 1, 2};
  double mat[3] = {1.0, 1.5, 2.0}, start[3] = {0.5, 0.5, 1.0};
  double K[3] = {1.0, 1.05, 0.9};
  const double sig[3] = {0.2, 0.3, 0.25};
  KovaVectInt p = kova_vect_int_wrap_array(pay, 3), g = kova_vect_int_wrap_array(starts, 3);
  KovaVect m = kova_vect_wrap_array(mat, 3), s = kova_vect_wrap_array(start, 3),
           k = kova_vect_wrap_array(K, 3);
  list_option_eqd *l = list_option_eqd_create_forwardstart_with_data(0, &p, &g, &m, &s, &k, 100.0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->product, 7);
  list_option_eqd_set_rate(l, r, q);
  for (int j = 0; j < 3; ++j) {
    // Volatility acts only from the start date to maturity, so tau is 0.5, 1.0 and 1.0. Strikes
    // are fractions of the spot at the start date, hence a spot of 1 in the closed form.
    const double tau = mat[j] - start[j];
    const double unit = pay[j] == 1 ? kova_bs_call(1.0, K[j], tau, r, q, sig[j])
                                    : kova_bs_put(1.0, K[j], tau, r, q, sig[j]);
    // The unit price is discounted from the start date at r, for the first quote by exp(-0.025),
    // about 0.975. It is not multiplied by the spot of 100, so quotes are per unit of spot.
    l->prices->array[j] = std::exp(-r * start[j]) * unit;
  }
  EXPECT_EQ(list_option_eqd_compute_implied_vol(l), 0);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(l->implied_vols->array[j], sig[j], 1e-6) << j;
    option_eqd *o =
        option_eqd_create_forwardstart(0, pay[j], 7, 100.0, K[j], mat[j], start[j], 0.0, 0.0);
    // The single quote gets its rates and its price after creation, and both must be in place
    // before the search, which stores its result in implied_vol.
    option_eqd_set_rate(o, r, q);
    o->price = l->prices->array[j];
    option_eqd_compute_implied_vol(o);
    // The two searches are compared more tightly with each other (1e-7) than with the true
    // volatility (1e-6).
    EXPECT_NEAR(o->implied_vol, l->implied_vols->array[j], 1e-7) << j;
    std::free(o);
  }
  // A list without start dates cannot take the forward-start computation.
  list_option_eqd *today = list_option_eqd_create(0, 100.0);
  ASSERT_EQ(list_option_eqd_readmarketdata(today, write_file("fs.txt", "1 95 8\n").c_str()), 0);
  // The result -1 cannot be confused with a count of failed quotes, which starts at zero.
  EXPECT_EQ(list_option_eqd_compute_implied_vol_forwardstart(today), -1);
  list_option_eqd_free(&today);
  list_option_eqd_free(&l);
}

}  // namespace
