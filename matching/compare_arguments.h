#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "matching/compare_options.h"

namespace matching {

// The options that say what counts as a difference, as a front end takes them from the user:
// the command line's arguments or the window's fields.
struct CompareArguments {
  std::string tolerance;  // "ABS" or "ABS,REL"; empty for none
  bool ignore_case = false;
  bool ignore_space = false;
  std::string ignore_columns;  // "C,F:H"; empty for none
  bool formulas = false;
};

// An option text that cannot be used; what() says why in the command line's words, field() says
// which option it is so that a front end can word it its own way.
class CompareArgumentError : public std::invalid_argument {
 public:
  enum class Field {
    tolerance,       // not ABS or ABS,REL
    ignore_columns,  // not in the target-column notation
    no_column_left,  // the ignored columns leave a part of the target columns empty
  };
  CompareArgumentError(Field field, const std::string& what)
      : std::invalid_argument(what), field_(field) {}
  Field field() const { return field_; }
  // The command-line option the text belongs to: "--tolerance" or "--ignore-columns".
  const char* option() const {
    return field_ == Field::tolerance ? "--tolerance" : "--ignore-columns";
  }

 private:
  Field field_;
};

// `options` with the comparison settings of `arguments` added. Throws CompareArgumentError for a
// tolerance or a column list that does not parse, and for ignored columns that leave a part of
// the target-column text `diffcols` without any column (a target-column text that does not parse
// itself is left to the run, which logs it and goes on without it). Columns matched by their
// header need a header row: without one given, the first row is the header.
CompareOptions compare_options(const CompareArguments& arguments, std::string_view diffcols,
                               CompareOptions options = {});

}  // namespace matching
