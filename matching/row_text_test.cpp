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

// The row texts of a sheet are gt()'s, row by row, under every column filter and option; where
// one column alone makes them and no option changes its texts, a row showing a long text shares
// the cell's storage instead of copying it.
TEST_F(RowText, RowTextsAreGtsAndShareAOneCellRowsText) {
  const xlsx::Text long_text(std::string(100, 'x') + " Tokyo");
  ws_.set_value(3, 2, long_text);
  ws_.set_value(4, 2, std::string("Tokyo"));
  ws_.set_value(5, 2, 7.5);
  CompareOptions folded;
  folded.ignore_case = true;
  CompareOptions ignoring;
  ignoring.ignored_columns = {1, 3, 4, 5};
  const struct {
    const char* columns;
    int cmax;
    CompareOptions options;
    bool shares;  // row 3's text is the cell's own
  } cases[] = {
      {"", 5, {}, false},      {"B", 5, {}, true},      {"B/A", 5, {}, true},  {"", 2, {}, false},
      {"", 5, ignoring, true}, {"B", 5, folded, false}, {"A,B", 5, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.columns) + " " + std::to_string(c.cmax));
    ASSERT_TRUE(set_target_columns(columns_, c.columns));
    const std::vector<xlsx::Text> texts = row_texts(ws_, 6, c.cmax, columns_, c.options);
    ASSERT_EQ(texts.size(), 6u);
    for (int r = 1; r <= 6; ++r) {
      EXPECT_EQ(texts[static_cast<std::size_t>(r - 1)], gt(ws_, r, c.cmax, columns_, c.options))
          << "row " << r;
    }
    EXPECT_EQ(texts[2].storage() == long_text.storage(), c.shares);
  }
  // One column wide by its extent: the sheet's only column shares its texts too.
  xlsx::Worksheet narrow{"n", &styles_};
  narrow.set_value(1, 1, long_text);
  narrow.set_value(3, 1, long_text);
  ASSERT_TRUE(set_target_columns(columns_, ""));
  const std::vector<xlsx::Text> texts = row_texts(narrow, 3, 1, columns_, {});
  EXPECT_EQ(texts[0].storage(), long_text.storage());
  EXPECT_EQ(texts[1], " ");
  EXPECT_EQ(texts[2].storage(), long_text.storage());
}

}  // namespace
}  // namespace matching
