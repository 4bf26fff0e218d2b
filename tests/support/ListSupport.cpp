// ListSupport: adding paths to a list and reading its new names back.
#include "support/ListSupport.h"

#include "core/list/ListNames.h"
#include "core/names/NewNames.h"

namespace sequora::test {

void AddFile(TFileList& list, const std::string& path) { AddFiles(list, {path}); }

void AddFiles(TFileList& list, const std::vector<std::string>& paths) {
  // Whatever part of the batch was read joins the list even when reading stops with an error.
  try {
    for (const std::string& path : paths) list.AddToBatch(path);
  } catch (...) {
    list.EndBatch();
    throw;
  }
  list.EndBatch();
}

std::vector<std::string> ComposeAllNames(const TFileList& list) {
  const TNewNames composed = ComposeNames(list);
  std::vector<std::string> names;
  names.reserve(composed.size());
  for (std::size_t i = 0; i < composed.size(); ++i) names.emplace_back(composed[i]);
  return names;
}

}  // namespace sequora::test
