// ReportForms: the form of the report the options and standard output choose.
#include "cli/ReportForms.h"

#include "cli/Progress.h"

namespace sequora {

std::unique_ptr<TReport> MakeReport(const TCliOptions& options, TOutputStream& out) {
  switch (options.Form) {
    case TOutputForm::Json: return MakeJsonReport(out);
    case TOutputForm::Paths: return MakePathsReport(out);
    case TOutputForm::Quiet: return MakeQuietReport(out, StandardOutputIsTerminal());
    case TOutputForm::Table: break;
  }
  // A person reads a terminal; a pipe or a file is read by a program.
  return StandardOutputIsTerminal() ? MakeTerminalReport(out) : MakeTsvReport(out);
}

}  // namespace sequora
