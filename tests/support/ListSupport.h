// ListSupport: adding paths to a list and reading its new names back, the way the tests and the
// plan benchmark want them.
#pragma once

#include <string>
#include <vector>

#include "core/list/FileList.h"

namespace sequora::test {

// Reads the facts of one path and adds its row (a batch of one).
void AddFile(TFileList& list, const std::string& path);
// Adds every path in order as one batch (AddToBatch for each, then EndBatch): the rows are sorted
// in once and Count written once. Whatever part of the batch was read joins the list even when
// reading throws.
void AddFiles(TFileList& list, const std::vector<std::string>& paths);
// Every row's new name, in list order (ComposeNames, one string per name).
std::vector<std::string> ComposeAllNames(const TFileList& list);

}  // namespace sequora::test
