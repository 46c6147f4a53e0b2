#pragma once
// Record selection: a formula parsed once and evaluated on each fetched row. It never becomes
// SQL, so nothing typed into it can change a query.
//
//   {TABLE.FIELD}  {?Parameter}  "text"  (a "" inside is one ")  12  -3.5  [a, b, ...]
//   = <> < <= > >=   in (a list, or a text parameter written "[a,b]")
//   like (a text or a list of patterns; * any characters, ? one)   and  or  not  ( )
//
// An empty formula selects every row; one that begins with "and" extends an empty one. Fields
// read as text; a comparison with a number compares numerically when the field reads as one.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace printengine {

struct Value {
    enum Kind { kText, kNumber, kBool, kList } kind = kText;
    std::string text;
    double number = 0;
    bool flag = false;
    std::vector<Value> list;
};

struct FormulaNode;

class SelectionFormula {
  public:
    SelectionFormula();
    ~SelectionFormula();
    SelectionFormula(SelectionFormula&&) noexcept;
    SelectionFormula& operator=(SelectionFormula&&) noexcept;

    // False with a reason when the text is not a formula.
    bool Parse(std::string_view text, std::string& error);
    // Resolves fields to row positions and parameters to their values; false with a reason when
    // one is not known.
    bool Bind(const std::vector<std::string>& fields,
              const std::vector<std::pair<std::string, Value>>& parameters, std::string& error);
    // True when the bound formula selects the row (one text per bound field).
    bool Selects(const std::vector<std::string>& row) const;

  private:
    std::unique_ptr<FormulaNode> root_;
};

// "*" any run of characters, "?" one; case-sensitive.
bool LikeMatch(std::string_view text, std::string_view pattern);

}  // namespace printengine
