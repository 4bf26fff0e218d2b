// taken_test: when a photo or video was taken, read from every format the tools make (with and
// without sub-seconds and offsets, and files that tell no date), from damaged files, and from
// files built to make the reader read far, which it never does past its bound; then a list
// sorted by it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/list/FileList.h"
#include "core/media/TakenTime.h"
#include "platform/PinnedFolder.h"
#include "support/Files.h"
#include "support/ListSupport.h"
#include "support/MediaSamples.h"
#include "support/TempDir.h"

namespace sequora::test {
namespace {

// The reader's answer as text: the ISO time, or "none".
std::string TakenText(std::string_view bytes) {
  TMemorySource source(bytes);
  const std::optional<TTakenTime> taken = ReadTakenTime(source);
  return taken ? FormatTakenTime(*taken) : "none";
}

TEST(TakenTime, EachSampleTellsItsDate) {
  const std::map<std::string, std::string, std::less<>> expected{
      {"jpeg-date.jpg", "2026-07-12T14:35:01"},
      {"jpeg-subsec-offset.jpg", "2026-07-12T14:35:01.25+02:00"},
      // A modification date (DateTime) is no date taken.
      {"jpeg-modify-date-only.jpg", "none"},
      {"jpeg-no-exif.jpg", "none"},
      // Sub-seconds to the microsecond, of the nine digits given; 29 February of a leap year.
      {"tiff-le-subsec-offset.tif", "2024-02-29T23:59:58.123456-05:00"},
      {"tiff-be-ifd0.tif", "1999-12-31T00:00:00"},
      {"raw-olympus.orf", "2024-02-29T23:59:58.123456-05:00"},
      {"raw-panasonic.rw2", "2024-02-29T23:59:58.123456-05:00"},
      {"heif-subsec-offset.heic", "2026-07-12T14:35:01.25+02:00"},
      {"avif-date.avif", "2026-07-12T14:35:01"},
      {"heif-no-exif.heic", "none"},
      {"png-exif.png", "2026-07-13T08:00:00"},
      {"png-no-exif.png", "none"},
      // Videos keep UTC; the list tells it in local time.
      {"mp4-moov-at-end.mp4", "2026-07-12T12:00:00Z"},
      {"mp4-faststart.mp4", "2026-07-12T12:30:00Z"},
      {"mov-quicktime.mov", "2026-07-12T13:00:00Z"},
      {"mp4-no-time.mp4", "none"},
  };
  ASSERT_EQ(MediaSamples().size(), expected.size()) << "a sample without a case here";
  for (const TMediaSample& sample : MediaSamples()) {
    const auto found = expected.find(sample.Name);
    ASSERT_NE(found, expected.end()) << sample.Name;
    EXPECT_EQ(TakenText(sample.Bytes), found->second) << sample.Name;
  }
}

// A file cut anywhere (a copy that stopped, a card pulled out) tells its date when the date lies
// before the cut (to the second: the sub-seconds or offset may lie after it), else nothing; the
// reader never reads past what there is.
TEST(TakenTime, CutFilesTellTheirDateOrNone) {
  for (const TMediaSample& sample : MediaSamples()) {
    const std::string whole = TakenText(sample.Bytes);
    for (std::size_t length = 0; length < sample.Bytes.size(); ++length) {
      const std::string cut(sample.Bytes.substr(0, length));
      const std::string text = TakenText(cut);
      if (text == "none") continue;
      ASSERT_EQ(text.substr(0, 19), whole.substr(0, 19)) << sample.Name << " cut at " << length;
    }
  }
}

// ---- files built to make the reader read far --------------------------------------------------

std::string BigEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

std::string Box(std::string_view type, std::string_view body) {
  return BigEndian(8 + body.size(), 4) + std::string(type) + std::string(body);
}

// The file type box of an MP4 file.
const std::string kFtyp = Box("ftyp", std::string("isom\0\0\0\0isom", 12));

// A movie header of version 1 (64-bit times), its creation time `created` seconds from 1904.
std::string Moov(std::uint64_t created) {
  std::string mvhd = std::string("\x01\0\0\0", 4) + BigEndian(created, 8) + BigEndian(created, 8) +
                     BigEndian(1000, 4) + BigEndian(0, 8) + std::string(80, '\0');
  return Box("moov", Box("mvhd", mvhd));
}

// 2041-03-04T05:06:07Z, past what 32 bits from 1904 hold.
constexpr std::uint64_t kCreated2041 = 2082844800ull + 2245986367ull;

// A file of `size` bytes that are zero but where pieces are put; it counts what is read of it.
class TSparseFile final : public TByteSource {
 public:
  explicit TSparseFile(std::uint64_t size) : size_(size) {}
  void Put(std::uint64_t at, std::string bytes) { pieces_[at] = std::move(bytes); }
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) override {
    ++reads_;
    if (offset >= size_) return 0;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    std::fill(out, out + count, 0);
    for (const auto& [at, bytes] : pieces_) {
      for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (at + k >= offset && at + k < offset + count)
          out[at + k - offset] = static_cast<std::uint8_t>(bytes[k]);
      }
    }
    read_ += count;
    return count;
  }
  std::size_t Reads() const { return reads_; }
  std::uint64_t BytesRead() const { return read_; }

 private:
  std::uint64_t size_;
  std::map<std::uint64_t, std::string> pieces_;
  std::size_t reads_ = 0;
  std::uint64_t read_ = 0;
};

struct TFarCase {
  const char* Label;
  TSparseFile (*Make)();
  const char* Taken;
  std::size_t MostReads;
};

void PrintTo(const TFarCase& c, std::ostream* out) { *out << c.Label; }

constexpr std::uint64_t kGiB = 1ull << 30;

const TFarCase kFarCases[] = {
    // A camera's video: the movie box after 5 GiB of media data (a box of 64-bit size).
    {"MoovAfterFiveGiB",
     [] {
       TSparseFile file(5 * kGiB + 4096);
       file.Put(0, kFtyp + BigEndian(1, 4) + "mdat" + BigEndian(5 * kGiB, 8));
       file.Put(kFtyp.size() + 5 * kGiB, Moov(kCreated2041));
       return file;
     },
     "2041-03-04T05:06:07Z", 2},
    // A HEIF file whose Exif item lies 3 GiB in, behind its image.
    {"HeifExifItemBehindTheImage",
     [] {
       const std::string tiff = std::string("MM\0*\0\0\0\x08\0\x01", 10) +
                                std::string("\x90\x03\0\x02\0\0\0\x14", 8) + BigEndian(26, 4) +
                                BigEndian(0, 4) + "2020:01:02 03:04:05" + std::string(1, '\0');
       const std::string item = BigEndian(6, 4) + std::string("Exif\0\0", 6) + tiff;
       const std::string infe =
           Box("infe", std::string("\x02\0\0\0", 4) + BigEndian(7, 2) + BigEndian(0, 2) + "Exif");
       const std::string iinf = Box("iinf", std::string(4, '\0') + BigEndian(1, 2) + infe);
       const std::string iloc =
           Box("iloc", std::string("\x00\0\0\0", 4) + std::string("\x44\x00", 2) + BigEndian(1, 2) +
                           BigEndian(7, 2) + BigEndian(0, 2) + BigEndian(1, 2) +
                           BigEndian(3 * kGiB, 4) + BigEndian(item.size(), 4));
       const std::string meta = Box("meta", std::string(4, '\0') + iinf + iloc);
       TSparseFile file(4 * kGiB);
       file.Put(0, Box("ftyp", std::string("heic\0\0\0\0mif1heic", 16)) + meta);
       file.Put(3 * kGiB, item);
       return file;
     },
     "2020-01-02T03:04:05", 3},
    // Boxes of 1 MiB, one after another, and the movie box far behind them.
    {"ThousandBoxesBeforeTheMovie",
     [] {
       TSparseFile file(1001ull << 20);
       file.Put(0, kFtyp);
       for (std::uint64_t i = 0; i < 1000; ++i)
         file.Put(kFtyp.size() + (i << 20), BigEndian(1 << 20, 4) + "free");
       file.Put(kFtyp.size() + (1000ull << 20), Moov(kCreated2041));
       return file;
     },
     "none", kTakenWindows},
    // A PNG of many image chunks with its eXIf chunk after them.
    {"PngExifAfterTheImage",
     [] {
       TSparseFile file(3000ull * 40000);
       std::uint64_t at = 8;
       file.Put(0, std::string("\x89PNG\r\n\x1A\n", 8));
       for (int i = 0; i < 2000; ++i) {
         file.Put(at, BigEndian(40000 - 12, 4) + "IDAT");
         at += 40000;
       }
       file.Put(at, BigEndian(8, 4) + "eXIf" + std::string("II*\0\x08\0\0\0", 8));
       return file;
     },
     "none", kTakenWindows},
    // A TIFF whose Exif directory is its first one again, with the most entries a count can say.
    {"TiffDirectoryPointsAtItself",
     [] {
       TSparseFile file(1 << 20);
       std::string ifd = BigEndian(0xFFFF, 2);
       ifd += std::string("\x87\x69\0\x04\0\0\0\x01", 8) + BigEndian(8, 4);
       file.Put(0, std::string("MM\0*\0\0\0\x08", 8) + ifd);
       return file;
     },
     "none", kTakenWindows},
};

class TakenTimeFar : public ::testing::TestWithParam<TFarCase> {};

TEST_P(TakenTimeFar, ReadsNoMoreThanItsBound) {
  TSparseFile file = GetParam().Make();
  const std::optional<TTakenTime> taken = ReadTakenTime(file);
  EXPECT_EQ(taken ? FormatTakenTime(*taken) : "none", GetParam().Taken);
  EXPECT_LE(file.Reads(), GetParam().MostReads);
  EXPECT_LE(file.BytesRead(), kTakenMostBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, TakenTimeFar, ::testing::ValuesIn(kFarCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---- the texts EXIF keeps a date in ----------------------------------------------------------

TEST(TakenClock, ExifTextsAndTheirIsoText) {
  struct TCase {
    const char* Date;
    const char* SubSeconds;
    const char* Offset;
    const char* Iso;  // "none" when the date is none
  } cases[] = {
      {"2026:07:12 14:35:01", "", "", "2026-07-12T14:35:01"},
      {"2026-07-12T14:35:01Z", "", "", "2026-07-12T14:35:01"},  // other separators, more after
      {"0001:01:01 00:00:00", "", "", "0001-01-01T00:00:00"},
      {"9999:12:31 23:59:59", "", "", "9999-12-31T23:59:59"},
      {"2024:02:29 12:00:00", "", "", "2024-02-29T12:00:00"},
      {"2026:07:12 14:35:01", "25", "+02:00", "2026-07-12T14:35:01.25+02:00"},
      {"2026:07:12 14:35:01", " 7", "-05:30", "2026-07-12T14:35:01.7-05:30"},
      {"2026:07:12 14:35:01", "1234567", "+00:00", "2026-07-12T14:35:01.123456+00:00"},
      {"1960:01:01 00:00:00", "5", "", "1960-01-01T00:00:00.5"},  // before 1970
      // Texts that tell nothing more: no digits, no sign, hours past a day.
      {"2026:07:12 14:35:01", "ab", "02:00", "2026-07-12T14:35:01"},
      {"2026:07:12 14:35:01", "", "+24:00", "2026-07-12T14:35:01"},
      {"2026:07:12 14:35:01", "", "+2:00", "2026-07-12T14:35:01"},
      // The dates cameras write when their clock was never set, and texts that are no date.
      {"0000:00:00 00:00:00", "", "", "none"},
      {"    :  :     :  :  ", "", "", "none"},
      {"2023:02:29 00:00:00", "", "", "none"},
      {"2026:13:01 00:00:00", "", "", "none"},
      {"2026:07:12 24:00:00", "", "", "none"},
      {"2026:07:12 14:60:00", "", "", "none"},
      {"2026:07:12 14:35", "", "", "none"},
      {"20261:07:12 14:35:01", "", "", "none"},
  };
  for (const TCase& c : cases) {
    std::optional<TTakenTime> taken = ParseExifDateTime(c.Date);
    if (taken) {
      taken = WithExifOffset(WithExifSubSeconds(*taken, c.SubSeconds), c.Offset);
    }
    EXPECT_EQ(taken ? FormatTakenTime(*taken) : "none", c.Iso)
        << c.Date << " / " << c.SubSeconds << " / " << c.Offset;
  }
}

TEST(TakenClock, DayNumbersRoundTrip) {
  // Every day from 1600 to 2400, leap days and the days before 1970 included.
  const std::int64_t first = DaysFromCivil(1600, 1, 1), last = DaysFromCivil(2400, 12, 31);
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
  for (std::int64_t day = first; day <= last; ++day) {
    const platform::TLocalTime time = ClockTimeOf(day * 86400000000 + 3723000000);
    ASSERT_EQ(DaysFromCivil(time.Year, static_cast<unsigned>(time.Month),
                            static_cast<unsigned>(time.Day)),
              day);
    ASSERT_EQ(time.Hour * 3600 + time.Minute * 60 + time.Second, 3723);
  }
}

// ---- a list sorted by when its files were taken -----------------------------------------------

class FileListTaken : public ::testing::Test {
 protected:
  // Photos of two cameras, a video, files that tell no date (their times apart) and a folder.
  void SetUp() override {
    dir_.Write("b.jpg", MediaSampleTakenAt("jpeg-date.jpg", "2026:07:12 10:00:00"));
    dir_.Write("e.jpg", MediaSampleTakenAt("jpeg-date.jpg", "2026:07:12 10:00:00"));
    dir_.Write("g.jpg", MediaSampleTakenAt("jpeg-subsec-offset.jpg", "2026:07:12 10:00:00"));
    dir_.Write("a.heic", MediaSampleTakenAt("heif-subsec-offset.heic", "2026:07:12 09:00:00"));
    dir_.Write("d.txt", "no date");
    dir_.Write("c.png", MediaSample("png-no-exif.png"));
    dir_.MakeDir("f");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(dir_.Path() / "d.txt", now - std::chrono::hours(2));
    std::filesystem::last_write_time(dir_.Path() / "c.png", now - std::chrono::hours(1));
    paths_ = {dir_ / "f",     dir_ / "c.png", dir_ / "g.jpg", dir_ / "e.jpg",
              dir_ / "d.txt", dir_ / "b.jpg", dir_ / "a.heic"};
  }
  std::vector<std::string> Sorted(bool reverse) {
    TFileList list;
    list.SetSort(TSortKey::Taken);
    list.SetReverse(reverse);
    AddFiles(list, paths_);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      names.push_back(std::string(list.OldName(i)) + (list.Taken(i) ? "" : " (none)"));
    }
    return names;
  }
  TempDir dir_;
  std::vector<std::string> paths_;
};

TEST_F(FileListTaken, DatedFirstThenTheRestByTimeFolderLast) {
  // b and e were taken at the same moment: by name. The sub-seconds of g (.25) count.
  EXPECT_EQ(Sorted(false), (std::vector<std::string>{"a.heic", "b.jpg", "e.jpg", "g.jpg",
                                                     "d.txt (none)", "c.png (none)", "f (none)"}));
}

TEST_F(FileListTaken, TurnedRoundTiesStillByNameUndatedStillLast) {
  EXPECT_EQ(Sorted(true), (std::vector<std::string>{"g.jpg", "b.jpg", "e.jpg", "a.heic",
                                                    "c.png (none)", "d.txt (none)", "f (none)"}));
}

TEST(FileListTakenVideo, VideoTimeIsToldInLocalTime) {
  TempDir dir;
  const std::string video = dir.Write("v.mp4", MediaSample("mp4-faststart.mp4"));
  TFileList list;
  list.SetSort(TSortKey::Taken);
  AddFile(list, video);
  const std::optional<TTakenTime> taken = list.Taken(0);
  ASSERT_TRUE(taken.has_value());
  // 2026-07-12T12:30:00Z in the local time of the machine, with its offset.
  constexpr std::int64_t kUtc = 1783859400;
  const std::optional<platform::TLocalTime> local = platform::LocalTimeOfUnixSeconds(kUtc);
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(ClockTimeOf(taken->ClockMicros), *local);
  EXPECT_FALSE(taken->Utc);
  ASSERT_TRUE(taken->HasOffset);
  EXPECT_EQ(ClockMicrosOf(*local) / 1000000 - taken->OffsetMinutes * 60, kUtc);
}

}  // namespace
}  // namespace sequora::test
