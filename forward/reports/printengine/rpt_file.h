#pragma once
// The report file: a main report and named subreports, each a query, a selection formula, sorts,
// printed columns, parameter fields and an optional boolean parameter that hides it.
//
//   # comment
//   [report] Transaction                 main report, its title
//   [subreport TransactionDetail] Detail  a subreport, its title
//   sql = SELECT ...                      lines that begin with a blank or tab continue a value
//   fields = T.A, T.B                     the names of the query's columns, in order
//   selection = {T.A} = "x"
//   sort = T.A ascending                  the file's own sorts, replaced by SetSortField
//   column = T.A | Heading | width [| mask|money]   mask: "*" for all but the last four
//                                         characters; money: a number with two decimals
//   parameter = Name string|number|boolean
//   hidden-by = Name                      hidden while that boolean parameter is false
#include <string>
#include <string_view>
#include <vector>

namespace printengine {

enum class ParameterType { kNumber = 0, kBoolean = 2, kString = 4 };

struct SortSpec {
    std::string field;
    bool ascending = true;
};

struct ColumnSpec {
    std::string field;
    std::string heading;
    int width = 10;
    bool mask = false;
    bool money = false;
};

struct ParameterSpec {
    std::string name;
    ParameterType type = ParameterType::kString;
};

struct SectionSpec {
    std::string name;  // empty for the main report
    std::string title;
    std::string sql;
    std::vector<std::string> fields;
    std::string selection;
    std::vector<SortSpec> sorts;
    std::vector<ColumnSpec> columns;
    std::vector<ParameterSpec> parameters;
    std::string hidden_by;
};

struct ReportSpec {
    SectionSpec main;
    std::vector<SectionSpec> subreports;
};

// False with a reason ("line N: ...") when the text is not a report file.
bool ParseReport(std::string_view text, ReportSpec& report, std::string& error);

}  // namespace printengine
