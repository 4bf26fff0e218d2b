// ReportForms: the forms a report takes, each in a file of its own, and the choice among them
// (ReportForms.cpp).
#pragma once

#include <memory>

#include "cli/CliOptions.h"
#include "cli/OutputStream.h"
#include "cli/Report.h"

namespace sequora {

// The report in the form the options chose, written to `out` (standard output) and, for what
// the form keeps off it, standard error.
std::unique_ptr<TReport> MakeReport(const TCliOptions& options, TOutputStream& out);

// Lined up for a person at a terminal (TerminalReport.cpp).
std::unique_ptr<TReport> MakeTerminalReport(TOutputStream& out);
// Tab-separated: a header line, then one line per row (TsvReport.cpp).
std::unique_ptr<TReport> MakeTsvReport(TOutputStream& out);
// One JSON object (JsonReport.cpp).
std::unique_ptr<TReport> MakeJsonReport(TOutputStream& out);
// --print0: the new full paths, NUL-terminated; --quiet: the counts only (BriefReports.cpp).
std::unique_ptr<TReport> MakePathsReport(TOutputStream& out);
std::unique_ptr<TReport> MakeQuietReport(TOutputStream& out, bool forPeople);

}  // namespace sequora
