#pragma once
// The report program's string table, made at build time from the delivered table.
namespace fwd {

void RegisterReportStrings();

}  // namespace fwd
