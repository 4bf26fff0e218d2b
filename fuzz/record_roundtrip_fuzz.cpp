// Fuzz target: whatever names, folders and identities a run records (names of any bytes a
// file system allows), the record reads back exactly as it was written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "core/records/RecordWriter.h"
#include "core/records/RecordReader.h"

namespace {

// Takes the input a piece at a time: numbers, and texts up to a NUL byte.
class TInput {
 public:
  TInput(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  // Reads big-endian and stops at the end of the input: the bytes 01 02 give 258 for two bytes, a
  // lone 01 gives 1, and no bytes left give 0.
  std::uint64_t Number(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes && at_ < size_; ++i) value = value << 8 | data_[at_++];
    return value;
  }
  std::string Text(std::size_t longest) {
    std::string text;
    // A text cut at `longest` leaves the next byte for the following read, unless it is the NUL,
    // which is consumed below: Text(2) on "abc" gives "ab" and leaves "c".
    while (at_ < size_ && data_[at_] != 0 && text.size() < longest)
      text += static_cast<char>(data_[at_++]);
    if (at_ < size_ && data_[at_] == 0) ++at_;
    return text;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct TRow {
  std::uint32_t Index, Folder;
  std::string Old, New, Temp;
  sequora::platform::TFileIdentity File;
  std::optional<std::int64_t> Size;
  std::uint32_t Links;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace sequora;
  TInput input(data, size);
  // One to three folders, never none, so the remainder that picks a row's folder below has a
  // nonzero divisor.
  const std::size_t folderCount = 1 + input.Number(1) % 3;
  std::vector<TRecordedFolder> folders;
  for (std::size_t f = 0; f < folderCount; ++f) {
    // Braced initialisers are evaluated left to right, so the path is read before the three
    // numbers and the same input gives the same folder.
    folders.push_back({"/" + input.Text(200), {input.Number(2), input.Number(4), input.Number(3)}});
  }
  std::vector<TRow> rows;
  // Every pass consumes at least one byte through its first Number, so the loop ends even without
  // the limit of 600 rows.
  while (!input.Empty() && rows.size() < 600) {
    TRow row;
    row.Index = static_cast<std::uint32_t>(input.Number(2));
    row.Folder = static_cast<std::uint32_t>(input.Number(1) % folderCount);
    row.Old = input.Text(300);
    row.New = input.Text(300);
    row.Temp = input.Number(1) % 4 == 0 ? input.Text(40) : std::string();
    // An odd byte reuses the device of the row's folder, an even one reads a device of its own.
    row.File = {input.Number(1) % 2 ? folders[row.Folder].Identity.Device : input.Number(2),
                input.Number(5), input.Number(4)};
    // A multiple of three leaves the size unset, which must read back as absent and not as 0.
    if (input.Number(1) % 3 != 0) row.Size = static_cast<std::int64_t>(input.Number(4));
    row.Links = static_cast<std::uint32_t>(input.Number(1));
    rows.push_back(row);
  }

  // Every input shares the process's one folder, so files of the previous input are removed first.
  fuzz::Empty();
  std::string path;
  {
    TRecordWriter writer(fuzz::Folder(), 1, "safe", rows.size(), folders.size());
    for (const TRecordedFolder& folder : folders) writer.AddFolder(folder.Path, folder.Identity);
    for (const TRow& row : rows) {
      writer.AddRow(row.Index, row.Folder, row.Old, row.New, row.Temp, row.File, row.Size,
                    row.Links);
    }
    writer.Start();
    // Copied out because the writer is destroyed at the end of this block, before the record is
    // read.
    path = writer.Path();
  }
  const TRecordedRun run = ReadRecordedRun(path);
  // Equal counts keep the indexing of `run` in the loops below within bounds.
  if (run.Folders.size() != folders.size() || run.Rows.size() != rows.size() ||
      run.DamagedRows != 0) {
    std::abort();
  }
  for (std::size_t f = 0; f < folders.size(); ++f) {
    if (run.Folders[f].Path != folders[f].Path || run.Folders[f].Identity != folders[f].Identity) {
      std::abort();
    }
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const TRecordedRow& got = run.Rows[k];
    const TRow& want = rows[k];
    // The size is compared only where one was set, since an empty optional must not be
    // dereferenced.
    if (got.Damaged || got.Index != want.Index || got.Folder != want.Folder ||
        run.OldName(got) != want.Old || run.NewName(got) != want.New ||
        run.Temporary(got) != want.Temp || got.File != want.File ||
        got.HasSize != want.Size.has_value() || (want.Size && got.Size != *want.Size) ||
        got.Links != want.Links) {
      std::abort();
    }
  }
  return 0;
}
