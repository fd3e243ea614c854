/*
 * Covers the parameter collection and the binding that lines its values up with the placeholders
 * of a statement. The collection finds parameters by name and keeps their values in one array. The
 * binding hands out that array itself when parameters and placeholders match one to one, and
 * otherwise builds a sequence mapped by name and by nameless order. A binding can be used again
 * for later calls, so the tests also change values and names between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Values.h"
#include "dataset/Errors.h"
#include "dataset/ParamBinding.h"
#include "dataset/Params.h"

namespace tarlic {
namespace {

using test::Int;

TEST(ParamsTest, LookupByNameIgnoresCaseAndNamesTheMissingOne) {
  TParams params;
  params.CreateParam(DataType::Integer, "ID");
  params.CreateParam(DataType::Text, "Name");
  params.CreateParam(DataType::Integer, "id");
  EXPECT_EQ(params.FindParam("name"), &params.Items(1));
  // With duplicates the first one wins: iD matches both items 0 and 2 and gives item 0.
  // ParamsNamed is the way to reach the later ones, in collection order.
  EXPECT_EQ(&params.ParamByName("iD"), &params.Items(0));
  EXPECT_EQ(params.ParamsNamed("ID"), (std::vector<TParam*>{&params[0], &params[2]}));
  EXPECT_EQ(params.FindParam("missing"), nullptr);
  try {
    params.ParamByName("missing");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Parameter 'missing' not found");
  }
  EXPECT_THROW(params.Items(3), Error);
  EXPECT_THROW(params.Items(-1), Error);
}

TEST(ParamsTest, ClearKeepsTheTypeAndValuesSurviveGrowth) {
  TParams params;
  TParam& first = params.CreateParam(DataType::Decimal, "A");
  first.SetValue(Int(5));
  EXPECT_EQ(first.DataType(), DataType::Decimal);               // a typed parameter keeps its type
  for (int i = 0; i < 100; ++i) params.Add().SetValue(Int(i));  // the value array grows
  EXPECT_EQ(params.Items(0).AsVariant(), Int(5));
  // Item 0 was created before the loop, so the hundred added parameters take indexes 1 to 100 and
  // the last holds 99.
  EXPECT_EQ(params.Items(100).AsVariant(), Int(99));
  EXPECT_EQ(params.Items(100).DataType(), DataType::Integer);  // taken from the first value
  params.Items(0).Clear();
  EXPECT_TRUE(params.Items(0).IsNull());
  EXPECT_EQ(params.Items(0).DataType(), DataType::Decimal);
}

TEST(ParamBindingTest, OneToOneCollectionsGoThroughUncopied) {
  TParams params;
  params.CreateParam(DataType::Integer, "ID").SetValue(Int(1));
  params.CreateParam(DataType::Integer, "NAME").SetValue(Int(2));
  params.CreateParam(DataType::Integer, "ID").SetValue(Int(3));
  ParamBinding binding;
  const std::vector<std::string> placeholders{"ID", "NAME", "ID"};
  const auto values = binding.Bind(placeholders, params);
  // Equal data pointers show that the result views the collection's own array, so no value was
  // copied.
  EXPECT_EQ(values.data(), params.Values().data());
  EXPECT_EQ(values[2], Int(3));  // each duplicate keeps its own position

  // Nameless parameters match any placeholders one to one.
  TParams positional;
  positional.Add().SetValue(Int(7));
  positional.Add().SetValue(Int(8));
  const std::vector<std::string> named{"A", "B"};
  EXPECT_EQ(binding.Bind(named, positional).data(), positional.Values().data());
}

TEST(ParamBindingTest, OtherCollectionsMapByNameAndNamelessOrder) {
  TParams params;
  params.CreateParam(DataType::Integer, "b").SetValue(Int(2));
  params.CreateParam(DataType::Integer, "a").SetValue(Int(1));
  params.Add().SetValue(Int(9));
  ParamBinding binding;
  const std::vector<std::string> placeholders{"A", "", "B", "a"};
  // Four placeholders meet three parameters, so the values must be mapped. A and a both take item
  // 1 whatever their case, B takes item 0, and the empty placeholder takes the nameless parameter,
  // giving 1, 9, 2, 1.
  auto values = binding.Bind(placeholders, params);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], Int(1));
  EXPECT_EQ(values[1], Int(9));
  EXPECT_EQ(values[2], Int(2));
  EXPECT_EQ(values[3], Int(1));

  // New values are seen without remapping; a renamed parameter is remapped.
  params.Items(1).SetValue(Int(11));
  EXPECT_EQ(binding.Bind(placeholders, params)[0], Int(11));
  params.Items(1).SetName("c");
  // Nothing matches A once its parameter is called c. A mapping kept from the earlier call would
  // still return 11 here instead of throwing.
  EXPECT_THROW(binding.Bind(placeholders, params), Error);
}

TEST(ParamBindingTest, MissingValuesRaiseClearErrors) {
  TParams params;
  params.CreateParam(DataType::Integer, "A");
  ParamBinding binding;
  try {
    binding.Bind({"A", "NOPE"}, params);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Parameter 'NOPE' not found");
  }
  TParams none;
  // An empty placeholder needs a nameless parameter to take, so an empty collection is an error
  // here, while no placeholders and no parameters bind to an empty result.
  EXPECT_THROW(binding.Bind({""}, none), Error);
  EXPECT_TRUE(binding.Bind({}, none).empty());
}

}  // namespace
}  // namespace tarlic
