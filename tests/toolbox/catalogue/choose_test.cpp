// Choosing by number over the make-believe catalogue: models without
// products, families the model cannot price, options and methods that
// refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/catalogue_lookup.h"
#include "tests/toolbox/catalogue/test_catalogue.h"
#include "tests/toolbox/toolbox_fixture.h"
#include "toolbox/quorveltb.h"

namespace {

using lite::call;
using lite::call_method;
using lite::num;
using lite::str;

class Choose : public Toolbox {
 protected:
  void SetUp() override {
    Toolbox::SetUp();
    lite::Result r = call("quorvel_create");
    ASSERT_EQ(r.rc, 1) << r.err;
    obj_ = r.take(0);
    ASSERT_EQ(call_method(obj_, "set_asset", {}, {{"str", str("toolbox_test")}}).rc, 0);
  }
  void TearDown() override { ivra_object_destroy(obj_); }

  std::vector<std::string> column(const std::string &method, std::vector<IvraObj *> args = {}) {
    lite::Result r = call_method(obj_, method, args);
    EXPECT_EQ(r.rc, 1) << r.err;
    return r.values.empty() ? std::vector<std::string>{"<fail>"} : lite::strings(r.values[0]);
  }
  std::string name(const std::string &getter) {
    const std::vector<std::string> names = column(getter);
    return names.empty() ? "" : names[0];
  }

  IvraObj *obj_ = nullptr;
};

TEST_F(Choose, ModelsAreNumberedAmongThoseWithProducts) {
  EXPECT_EQ(column("get_models"), std::vector<std::string>{"TbTest1dim"});
  ASSERT_EQ(call_method(obj_, "set_model", {num(1)}).rc, 0);
  EXPECT_EQ(name("get_model"), "TbTest1dim");
  lite::Result two = call_method(obj_, "set_model", {num(2)});
  EXPECT_EQ(two.err, "Error: model 2 does not exist\n");
  EXPECT_EQ(name("get_model"), "");
  // By name every model of the table is found, with or without products.
  ASSERT_EQ(call_method(obj_, "set_model", {}, {{"str", str("TbBare1dim")}}).rc, 0);
  EXPECT_EQ(name("get_model"), "TbBare1dim");
}

TEST_F(Choose, OptionNumbersFollowTheFamilyListing) {
  ASSERT_EQ(call_method(obj_, "set_model", {num(1)}).rc, 0);
  // Family 1 (TBX) has nothing the model can price; family 2 lists the
  // accepted options of TBT only.
  EXPECT_TRUE(column("get_family", {num(1)}).empty());
  EXPECT_EQ(column("get_family", {num(2)}), std::vector<std::string>{"TbOption"});
  EXPECT_TRUE(column("get_family", {num(3)}).empty());
  // The same numbers choose: family 2, option 1.
  ASSERT_EQ(call_method(obj_, "set_option", {num(2), num(1)}).rc, 0);
  EXPECT_EQ(name("get_option"), "TbOption");
  EXPECT_EQ(call_method(obj_, "set_option", {num(1), num(1)}).err,
            "Error: option 1 does not exist in family 1\n");
  EXPECT_EQ(name("get_option"), "");
  EXPECT_EQ(call_method(obj_, "set_option", {num(2), num(2)}).err,
            "Error: option 2 does not exist in family 2\n");
  EXPECT_EQ(call_method(obj_, "set_option", {num(3), num(1)}).err,
            "Error: family 3 does not exist\n");
  EXPECT_EQ(call_method(obj_, "set_option", {num(0), num(1)}).err,
            "Error: family 0 does not exist\n");

  // An option that exists but that the model refuses, by name.
  lite::Result refused = call_method(obj_, "set_option", {}, {{"str", str("TbRefused")}});
  EXPECT_EQ(refused.rc, IVRA_FAIL);
  // The message, then the options the model takes.
  EXPECT_EQ(refused.err,
            "Error: option TbRefused does not exist in any family \n"
            "the options of model TbTest1dim are : TbOption, \n");
  EXPECT_EQ(name("get_option"), "");
}

TEST_F(Choose, MethodNumbersCountTheAcceptingMethods) {
  ASSERT_EQ(call_method(obj_, "set_model", {num(1)}).rc, 0);
  ASSERT_EQ(call_method(obj_, "set_option", {}, {{"str", str("TbOption")}}).rc, 0);
  EXPECT_EQ(column("get_methods"), (std::vector<std::string>{"TB_First", "TB_Second"}));
  ASSERT_EQ(call_method(obj_, "set_method", {num(2)}).rc, 0);
  EXPECT_EQ(name("get_method"), "TB_Second");
  // The copy's parameters are the method's own, up to the end entry.
  PricingMethod &copy = reinterpret_cast<QuorvelModelObj *>(obj_)->problem->method;
  ASSERT_EQ(par_entries(copy).size(), 1u);
  EXPECT_STREQ(par_entries(copy).front().Vname, "Paths");

  lite::Result past = call_method(obj_, "set_method", {num(3)});
  EXPECT_EQ(past.err, "Error: method 3 does not exist\n");
  EXPECT_EQ(name("get_method"), "TB_Second");
  lite::Result refused = call_method(obj_, "set_method", {}, {{"str", str("TB_Refuse")}});
  EXPECT_EQ(refused.err,
            "Error: method TB_Refuse does not exist\n"
            "the methods of option TbOption are : TB_First, TB_Second, \n");
  EXPECT_EQ(name("get_method"), "TB_Second");

  // Method values edit the copy, never the catalogue's record.
  ASSERT_EQ(call_method(obj_, "set_method", {}, {{"str", str("TB_First")}}).rc, 0);
  lite::Result values = call_method(obj_, "get_method_values");
  ASSERT_EQ(values.rc, 1);
  IvraList *list = reinterpret_cast<IvraList *>(values.take(0));
  reinterpret_cast<IvraMatrix *>(
      ivra_list_get_element(reinterpret_cast<IvraList *>(ivra_list_get_element(list, 1)), 3))
      ->R[0] = 7;
  ASSERT_EQ(call_method(obj_, "set_method_values", {reinterpret_cast<IvraObj *>(list)}).rc, 0);
  EXPECT_EQ(par_value<int>(copy, "N Steps"), 7);
  EXPECT_EQ(par_value<int>(tb_first, "N Steps"), 100);
  ASSERT_EQ(call_method(obj_, "set_method", {num(1)}).rc, 0);
  EXPECT_EQ(par_value<int>(copy, "N Steps"), 100);
}

}  // namespace
