#include "matching/row_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "xlsx/model/style_table.h"

namespace matching {
namespace {

class RowText : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_.set_value(1, 1, std::string("Tokyo"));
    ws_.set_value(1, 2, std::int64_t{100});
    ws_.set_value(1, 4, 2.5);
    ws_.set_value(1, 5, true);
    ws_.set_value(2, 3, std::string());
  }
  TargetColumns columns_;
  xlsx::StyleTable styles_;
  xlsx::Worksheet ws_{"s", &styles_};
};

TEST_F(RowText, JoinsTextFormsWithASpaceForEmptyCells) {
  ASSERT_TRUE(set_target_columns(columns_, ""));
  EXPECT_EQ(gt(ws_, 1, 5, columns_), "Tokyo100 2.5True");
  EXPECT_EQ(gt(ws_, 1, 7, columns_), "Tokyo100 2.5True  ");
  EXPECT_EQ(gt(ws_, 2, 3, columns_), "  ");  // an empty text is a value with an empty text form
  EXPECT_EQ(gt(ws_, 9, 3, columns_), "   ");
}

TEST_F(RowText, AlignmentPartFiltersColumns) {
  ASSERT_TRUE(set_target_columns(columns_, "A,C/B"));
  EXPECT_EQ(gt(ws_, 1, 5, columns_), "Tokyo ");
  ASSERT_TRUE(set_target_columns(columns_, ","));
  EXPECT_EQ(gt(ws_, 1, 5, columns_), "");
  // A failed parse turns the filter off whatever list is left.
  ASSERT_FALSE(set_target_columns(columns_, "A B"));
  EXPECT_EQ(gt(ws_, 1, 5, columns_), "Tokyo100 2.5True");
}

}  // namespace
}  // namespace matching
