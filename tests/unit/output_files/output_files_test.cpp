/*
 * Tests file and folder name sanitising, save_binary_file and save_bundle_files with its PDF
 * conversion step. Bundle tests pass FakeConverter, whose function records each list of docx/pdf
 * pairs it gets and writes a PDF for every pair not named in skip. This lets the tests see which
 * files were sent for conversion and what happens when PDFs are missing or the run reports
 * failure. save_binary_file is also driven through a FaultyFileSystem that fails a chosen call.
 * Results are checked both in the returned paths and on disk.
 */
#include "output_files/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "../../integration/support/faulty_fs.h"
#include "../../integration/support/test_env.h"
#include "common/base64.h"
#include "common/utf8.h"

using namespace quenlar;
using namespace quenlar::output_files;
namespace fsys = std::filesystem;

TEST(SanitizeFileName, ReplacesTrimsAndStripsDots) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Hợp đồng: số 1/2?", "Hợp đồng_ số 1_2_"},
      {"a\"b*c/d:e<f>g?h\\i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"  Báo giá  ", "Báo giá"},
      {"...", "BoHoSo"},
      {"   ", "BoHoSo"},
      {"", "BoHoSo"},
      {" . ", "BoHoSo"},
      {"\tTên", "_Tên"},
      {"..a b..", "a b"},
      {". a .", " a "},  // white space uncovered by removing dots stays
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..", "BoHoSo"},
      {"x\x7f\xc2\x85y", "x__y"},                // DEL and U+0085 are control characters
      {"\xe2\x80\x83HoSo\xe3\x80\x80", "HoSo"},  // Unicode white space is trimmed
      {".docx", "docx"},
      {"HoSo_Số 12/2024", "HoSo_Số 12_2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
}

TEST(SanitizeFileName, InvisibleMarksAreRemoved) {
  const std::pair<std::string, std::string> cases[] = {
      {"Hợp đồng\u202Excod.exe", "Hợp đồngxcod.exe"},  // right-to-left override
      {"a\u202A\u202B\u202C\u202Db", "ab"},            // embeddings and their end
      {"a\u2066\u2067\u2068\u2069b", "ab"},            // isolates
      {"a\u200E\u200F\u061Cb", "ab"},                  // direction marks
      {"a\u200B\u200C\u200D\u2060\uFEFFb", "ab"},      // zero-width characters
      {"\u200B.docx", "docx"},                         // nothing left before the dot
      {"\u202E\u200B", "BoHoSo"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_file_name(in), out) << in;
  EXPECT_EQ(sanitize_folder_name("HoSo_\u202E12"), "HoSo_12");
}

TEST(SanitizeFileName, LongNamesAreCutToFitKeepingTheExtension) {
  const std::string viet = "Hợp đồng số ";  // letters of two and three bytes among plain ones
  std::string long_stem;
  while (long_stem.size() < 400) long_stem += viet;
  // 252 'a's, then 'e' with two two-byte marks, then 'x' make 258 bytes; a 255-byte cut would
  // split the marks from their letter, so the whole cluster goes and 252 'a's remain.
  const std::string decomposed =
      std::string(252, 'a') + "e\u0301\u0302x";  // "e" with two marks after byte 252
  const struct {
    const char* label;
    std::string in;
    std::string out;  // empty: only the rules below are checked
  } cases[] = {
      {"255 bytes stay", std::string(250, 'a') + ".docx", std::string(250, 'a') + ".docx"},
      {"256 bytes lose one before the extension", std::string(251, 'a') + ".docx",
       std::string(250, 'a') + ".docx"},
      {"Vietnamese letters are not split", long_stem + ".docx", ""},
      {"a long ending is no extension", std::string(300, 'a') + "." + std::string(20, 'b'),
       std::string(255, 'a')},
      {"the cut leaves no blank or dot at the end", std::string(249, 'a') + " ..xyz.pdf",
       std::string(249, 'a') + ".pdf"},
      {"combining marks stay with their letter", decomposed, std::string(252, 'a')},
  };
  for (const auto& c : cases) {
    const std::string out = sanitize_file_name(c.in);
    // Whatever the input, the result fits kMaxNameBytes and is valid UTF-8, so no cut splits a
    // multi-byte letter.
    EXPECT_LE(out.size(), kMaxNameBytes) << c.label;
    EXPECT_TRUE(utf8::is_valid(out)) << c.label;
    if (!c.out.empty()) {
      EXPECT_EQ(out, c.out) << c.label;
    }
    if (c.in.ends_with(".docx")) {
      EXPECT_TRUE(out.ends_with(".docx")) << c.label;
    }
  }
  const std::string cut = sanitize_file_name(long_stem + ".docx");
  // rfind at position 0 checks that the input starts with the cut stem, which is the result minus
  // its five-byte '.docx'.
  EXPECT_EQ(long_stem.rfind(cut.substr(0, cut.size() - 5), 0), 0u) << "the start of the name is kept";
  // More than 250 bytes survive, so reaching a letter boundary costs only a few bytes.
  EXPECT_GT(cut.size(), 250u);
  // A folder keeps no extension: a contract number with a dot in it is cut at its end.
  std::string folder = "HoSo_12.2025_";
  while (folder.size() < 300) folder += "HĐKT";
  // The '.2025_' dot gives no protected extension here; the lower bound leaves room for the cut to
  // stop before a multi-byte letter.
  const std::string folder_cut = sanitize_folder_name(folder);
  EXPECT_LE(folder_cut.size(), kMaxNameBytes);
  EXPECT_GE(folder_cut.size(), kMaxNameBytes - 3);
  EXPECT_EQ(folder.rfind(folder_cut, 0), 0u);
}

TEST(SaveBinaryFile, WritesToTheDialogPathCreatingItsFolders) {
  tests::TempDir dir;
  const std::string path = dir / "a b/Việt/BoHoSo_1.docx";
  // Blanks and a newline around the base64 text are accepted, and the returned value is the path
  // that was written.
  auto saved = save_binary_file(path, "  " + base64::encode("PK\x03\x04 data") + "\n");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(*saved, path);
  EXPECT_EQ(tests::read_all(path), "PK\x03\x04 data");
  // Replaces an existing file.
  ASSERT_TRUE(save_binary_file(path, base64::encode("new")).ok());
  EXPECT_EQ(tests::read_all(path), "new");
}

TEST(SaveBinaryFile, FailsWithTheFixedPhrasesAndTouchesNothingOnBadData) {
  tests::TempDir dir;
  // A newline inside the base64 text is refused, and this happens before the sub folder would be
  // created.
  auto bad = save_binary_file(dir / "sub/x.docx", "Zm9v\nYmFy");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("Dữ liệu tệp không hợp lệ: ", 0), 0u) << bad.error();
  EXPECT_FALSE(fsys::exists(dir / "sub"));

  tests::write_all(dir / "file", "x");
  // dir/file is a regular file, so making it a folder fails with the EEXIST message after the
  // fixed prefix.
  auto no_folder = save_binary_file(dir / "file/x.docx", "Zm9v");
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error(), "Không tạo được thư mục đích: File exists");

  auto no_write = save_binary_file(dir.path(), "Zm9v");  // the path is a folder
  ASSERT_FALSE(no_write.ok());
  EXPECT_EQ(no_write.error(), "Không thể lưu tệp: đường dẫn là một thư mục, không phải tệp (Is a directory)");
}

TEST(SaveBinaryFile, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
  tests::TempDir dir;
  const std::string path = dir / "HopDong.docx";
  tests::write_all(path, "the old contract");
  tests::FaultyFileSystem full;
  full.fail_with = ENOSPC;
  // Fail the write of the new bytes (half of them reach the disk, as on a full disk).
  for (full.fail_at = 1;; ++full.fail_at) {
    full.calls = 0;
    full.log.clear();
    auto saved = save_binary_file(path, base64::encode("the new contract, longer"), full);
    // log holds the names of the calls made; only a write at position fail_at counts as the case
    // under test.
    if (full.log.size() >= static_cast<std::size_t>(full.fail_at) && full.log[full.fail_at - 1] == "write") {
      ASSERT_FALSE(saved.ok());
      EXPECT_EQ(saved.error(), "Không thể lưu tệp: ổ đĩa đã hết chỗ trống (No space left on device)");
      break;
    }
    ASSERT_LT(full.fail_at, 20) << "no write call was made";
  }
  // The old bytes are whole, so the new data never went into the target file itself.
  EXPECT_EQ(tests::read_all(path), "the old contract");
  // Only the original file remains, so no temporary file outlives the failed write.
  EXPECT_EQ(std::distance(fsys::directory_iterator(dir.path()), {}), 1) << "the temporary file is gone";
}

TEST(SaveBinaryFile, ALinkNamedLikeTheOutputIsReplacedNotWrittenThrough) {
  tests::TempDir dir;
  tests::write_all(dir / "elsewhere.txt", "not ours to change");
  fsys::create_symlink(dir / "elsewhere.txt", dir / "HopDong.docx");
  // Saving over a link replaces the link with a regular file, and the file it pointed to keeps its
  // bytes.
  auto saved = save_binary_file(dir / "HopDong.docx", base64::encode("PK"));
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(tests::read_all(dir / "elsewhere.txt"), "not ours to change");
  EXPECT_FALSE(fsys::is_symlink(dir / "HopDong.docx"));
  EXPECT_EQ(tests::read_all(dir / "HopDong.docx"), "PK");
}

namespace {

// Builds bundle inputs from names and raw bytes, base64-encoding each one as save_bundle_files
// expects.
std::vector<BundleFileInput> files_of(std::initializer_list<std::pair<std::string, std::string>> named) {
  std::vector<BundleFileInput> files;
  for (const auto& [name, bytes] : named) files.push_back({name, base64::encode(bytes)});
  return files;
}

// Stands in for the office run: writes each PDF (or only those not listed in `skip`), or fails.
struct FakeConverter {
  // One entry per converter run with the pairs it was given; an empty vector means no run
  // happened.
  std::vector<std::vector<ConversionPair>> calls;
  std::optional<std::string> failure;
  std::vector<std::string> skip;
  PdfConverter fn() {
    return [this](const std::vector<ConversionPair>& pairs) -> Status {
      calls.push_back(pairs);
      for (const auto& p : pairs) {
        // PDFs are written before any failure is returned, so a failed run can still leave some
        // PDFs behind.
        if (std::find(skip.begin(), skip.end(), p.docx) == skip.end()) tests::write_all(p.pdf, "%PDF");
      }
      if (failure) return fail(*failure);
      return ok_status();
    };
  }
};

}  // namespace

TEST(SaveBundleFiles, WritesTheSetInOrderIntoASanitisedSetFolder) {
  tests::TempDir dir;
  FakeConverter office;
  // The set folder name is sanitised, turning the slash into an underscore, and files are listed
  // in input order.
  auto result = save_bundle_files(dir.path(), std::string("HoSo_Số 12/2024"),
                                  files_of({{"01_Hop_dong_12.docx", "one"}, {"notes.txt", "two"}}), false,
                                  false, office.fn());
  ASSERT_TRUE(result.ok()) << result.error();
  const std::string out = dir / "HoSo_Số 12_2024";
  EXPECT_EQ(result->outputDir, out);
  EXPECT_EQ(result->docxPaths, (std::vector<std::string>{out + "/01_Hop_dong_12.docx", out + "/notes.txt"}));
  EXPECT_TRUE(result->pdfPaths.empty());
  EXPECT_TRUE(result->pdfWarnings.empty());
  EXPECT_EQ(tests::read_all(out + "/notes.txt"), "two");
  EXPECT_TRUE(office.calls.empty()) << "no PDF wanted, no office run";
}

TEST(SaveBundleFiles, WithoutAUsableFolderNameWritesIntoTheChosenFolder) {
  // No name, an empty name and blanks only all mean no sub folder; the chosen folder is used
  // directly instead of BoHoSo.
  for (const std::optional<std::string>& name :
       {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{" \t "}}) {
    tests::TempDir dir;
    FakeConverter office;
    auto result = save_bundle_files(dir.path(), name, files_of({{"a.docx", "x"}}), false, false, office.fn());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->outputDir, dir.path());
    EXPECT_EQ(result->docxPaths, std::vector<std::string>{dir / "a.docx"});
  }
}

TEST(SaveBundleFiles, EmptyListMakesTheFolderAndRepliesEmptyLists) {
  tests::TempDir dir;
  FakeConverter office;
  // The nested folders and set folder are made even with no files, and with nothing to convert the
  // converter is not called though PDFs are wanted.
  auto result = save_bundle_files(dir / "new/deep", std::string("Set"), {}, true, false, office.fn());
  ASSERT_TRUE(result.ok());
  EXPECT_TRUE(fsys::is_directory(dir / "new/deep/Set"));
  EXPECT_TRUE(result->docxPaths.empty() && result->pdfPaths.empty() && result->pdfWarnings.empty());
  EXPECT_TRUE(office.calls.empty());
}

TEST(SaveBundleFiles, ConvertsOnlyLowerCaseDocxInOneRunAndDeletesWordFilesWhosePdfExists) {
  tests::TempDir dir;
  FakeConverter office;
  auto result = save_bundle_files(
      dir.path(), std::nullopt,
      files_of({{"01.docx", "1"}, {"02.DOCX", "2"}, {".docx", "3"}, {"03.docx", "4"}, {"a.pdf", "5"}}), true,
      false, office.fn());
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(office.calls.size(), 1u);
  ASSERT_EQ(office.calls[0].size(), 2u);
  EXPECT_EQ(office.calls[0][0].docx, dir / "01.docx");
  // Each PDF path is the docx path with its extension swapped, in the same folder.
  EXPECT_EQ(office.calls[0][0].pdf, dir / "01.pdf");
  EXPECT_EQ(office.calls[0][1].docx, dir / "03.docx");
  EXPECT_EQ(result->pdfPaths, (std::vector<std::string>{dir / "01.pdf", dir / "03.pdf"}));
  // What stays on disk is listed: the files that were not converted.
  EXPECT_EQ(result->docxPaths, (std::vector<std::string>{dir / "02.DOCX", dir / "docx", dir / "a.pdf"}));
  EXPECT_FALSE(fsys::exists(dir / "01.docx"));
  EXPECT_FALSE(fsys::exists(dir / "03.docx"));
  // Not converted, so not deleted: written under its sanitised names.
  EXPECT_TRUE(fsys::exists(dir / "02.DOCX"));
  EXPECT_TRUE(fsys::exists(dir / "docx"));
}

TEST(SaveBundleFiles, KeepsWordFilesWhenAskedOrWhenTheirPdfIsMissing) {
  tests::TempDir dir;
  FakeConverter office;
  // The last flag keeps Word files, so both stay and are listed next to their PDFs.
  auto kept = save_bundle_files(dir / "keep", std::nullopt, files_of({{"a.docx", "1"}, {"b.docx", "2"}}),
                                true, true, office.fn());
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->docxPaths.size(), 2u);
  EXPECT_EQ(kept->pdfPaths.size(), 2u);
  EXPECT_TRUE(fsys::exists(dir / "keep/a.docx"));

  // A run that reports success but left one PDF out never costs the Word file.
  office.skip = {dir / "gap/b.docx"};
  auto gap = save_bundle_files(dir / "gap", std::nullopt, files_of({{"a.docx", "1"}, {"b.docx", "2"}}), true,
                               false, office.fn());
  ASSERT_TRUE(gap.ok());
  // A Word file is deleted only when its PDF exists afterwards; b.docx has none and stays.
  EXPECT_EQ(gap->pdfPaths, std::vector<std::string>{dir / "gap/a.pdf"});
  EXPECT_EQ(gap->docxPaths, std::vector<std::string>{dir / "gap/b.docx"});
  EXPECT_FALSE(fsys::exists(dir / "gap/a.docx"));
  EXPECT_TRUE(fsys::exists(dir / "gap/b.docx"));
}

TEST(SaveBundleFiles, AFailedConversionWarnsAndThePdfsThatExistAreStillListed) {
  tests::TempDir dir;
  FakeConverter office;
  office.failure = "b.docx: Error: source file could not be loaded";
  office.skip = {dir / "b.docx"};
  // An older b.pdf sits in the folder before the run, while the converter skips b and reports
  // failure.
  tests::write_all(dir / "b.pdf", "an older PDF of the same name");
  auto result = save_bundle_files(dir.path(), std::nullopt, files_of({{"a.docx", "1"}, {"b.docx", "2"}}),
                                  true, false, office.fn());
  ASSERT_TRUE(result.ok());
  // The converter's failure text becomes a warning, and the save itself still succeeds.
  EXPECT_EQ(result->pdfWarnings, std::vector<std::string>{*office.failure});
  // a.pdf was made, so it is listed and its Word file goes; b.pdf is an old file this run did not make.
  EXPECT_EQ(result->pdfPaths, std::vector<std::string>{dir / "a.pdf"});
  EXPECT_EQ(result->docxPaths, std::vector<std::string>{dir / "b.docx"});
  EXPECT_FALSE(fsys::exists(dir / "a.docx"));
  EXPECT_TRUE(fsys::exists(dir / "b.docx"));

  // With the Word files wanted, every one stays and is listed.
  office.skip = {dir / "keep/b.docx"};
  auto kept = save_bundle_files(dir / "keep", std::nullopt, files_of({{"a.docx", "1"}, {"b.docx", "2"}}),
                                true, true, office.fn());
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->pdfPaths, std::vector<std::string>{dir / "keep/a.pdf"});
  EXPECT_EQ(kept->docxPaths, (std::vector<std::string>{dir / "keep/a.docx", dir / "keep/b.docx"}));
}

TEST(SaveBundleFiles, NamesThatCleanUpAlikeStayDistinct) {
  tests::TempDir dir;
  FakeConverter office;
  // ':', '/' and '?' all sanitise to 'a_b.txt'. Each clash takes the smallest free ' (n)', so the
  // literal 'a_b (2).txt', already taken, becomes 'a_b (2) (2).txt', the '?' name gets ' (3)', and
  // the second 'x' becomes 'x (2)'.
  auto result = save_bundle_files(dir.path(), std::nullopt,
                                  files_of({{"a:b.txt", "1"},
                                            {"a/b.txt", "2"},
                                            {"a_b (2).txt", "3"},
                                            {"a?b.txt", "4"},
                                            {"x", "5"},
                                            {"x", "6"}}),
                                  false, false, office.fn());
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->docxPaths,
            (std::vector<std::string>{dir / "a_b.txt", dir / "a_b (2).txt", dir / "a_b (2) (2).txt",
                                      dir / "a_b (3).txt", dir / "x", dir / "x (2)"}));
  const std::pair<const char*, const char*> on_disk[] = {
      {"a_b.txt", "1"},     {"a_b (2).txt", "2"}, {"a_b (2) (2).txt", "3"},
      {"a_b (3).txt", "4"}, {"x", "5"},           {"x (2)", "6"}};
  // Each name holds the bytes of the input at its position, so renaming never mixes up contents.
  for (const auto& [name, bytes] : on_disk) EXPECT_EQ(tests::read_all(dir / name), bytes) << name;
}

TEST(SaveBundleFiles, OverlongFolderAndFileNamesAreCutAndWritten) {
  // A contract number of 85 Vietnamese letters makes a folder name of more than 255 bytes; file names of
  // 242 to 255 bytes would not leave room for the temporary name.
  std::string number;
  // 'ễ' is three bytes in UTF-8, so 85 of them give 255 bytes before the prefix and suffix are
  // added.
  for (int i = 0; i < 85; ++i) number += "ễ";
  const std::string folder = "HoSo_" + number + "_HĐKT";
  ASSERT_GT(folder.size(), 255u);
  std::vector<BundleFileInput> inputs;
  // Each name is size - 5 'n's plus '.docx', so its total length is exactly size bytes.
  for (std::size_t size : {242u, 250u, 255u, 300u})
    inputs.push_back({std::string(size - 5, 'n') + ".docx", base64::encode("w")});
  // Cut to the same name as the ones before.
  inputs.push_back({std::string(300, 'n') + ".docx", base64::encode("twin")});
  tests::TempDir dir;
  FakeConverter office;
  auto result = save_bundle_files(dir.path(), folder, inputs, false, false, office.fn());
  ASSERT_TRUE(result.ok()) << result.error();
  // outputDir is the chosen folder, a slash and the cut folder name, so this keeps only the name.
  const std::string written_folder = result->outputDir.substr(dir.path().size() + 1);
  EXPECT_LE(written_folder.size(), 255u);
  EXPECT_EQ(folder.rfind(written_folder, 0), 0u);
  ASSERT_EQ(result->docxPaths.size(), inputs.size());
  std::set<std::string> names;
  for (const std::string& path : result->docxPaths) {
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_TRUE(name.ends_with(".docx")) << name;
    EXPECT_TRUE(fsys::is_regular_file(path)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), inputs.size()) << "cut names stay distinct";
  EXPECT_EQ(tests::read_all(result->docxPaths.back()), "twin");
  // The 300-byte names cut to the 255-byte one before them.
  EXPECT_TRUE(result->docxPaths[3].ends_with(" (2).docx"));
  // The twin, identical after cutting, takes the next free number.
  EXPECT_TRUE(result->docxPaths.back().ends_with(" (3).docx"));
  // Nothing temporary is left beside them.
  for (const auto& entry : fsys::directory_iterator(result->outputDir))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST(SaveBundleFiles, EveryFileIsDecodedBeforeTheFirstIsWritten) {
  tests::TempDir dir;
  FakeConverter office;
  auto files = files_of({{"1.docx", "1"}, {"2.docx", "2"}, {"3/x.docx", ""}, {"4.docx", "4"}});
  // The third input gets bad base64 and a 1000-byte name after two valid ones, so any file written
  // before all are decoded would show on disk.
  files[2].base64Data = "not base64!";
  files[2].fileName = std::string(1000, 'n') + ".docx";
  auto result = save_bundle_files(dir / "set", std::nullopt, files, true, false, office.fn());
  ASSERT_FALSE(result.ok());
  // The name is quoted cut to 120 bytes plus an ellipsis, followed by the decoder's message.
  EXPECT_EQ(result.error().rfind("Lỗi giải mã tệp " + std::string(120, 'n') + "…: ", 0), 0u)
      << result.error();
  EXPECT_LT(result.error().size(), 400u) << "a long name is not echoed back whole";
  // When decoding fails, neither the set folder nor a conversion run is made.
  EXPECT_FALSE(fsys::exists(dir / "set"));
  EXPECT_TRUE(office.calls.empty());
}

TEST(SaveBundleFiles, FolderAndWriteFailuresNameTheirCause) {
  tests::TempDir dir;
  FakeConverter office;
  // A regular file already has the set folder's name; making the folder fails and the file keeps
  // its bytes.
  tests::write_all(dir / "HoSo_1", "a file in the way");
  auto blocked = save_bundle_files(dir.path(), std::string("HoSo_1"), files_of({{"a.docx", "1"}}), false,
                                   false, office.fn());
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "Không thể tạo thư mục xuất: File exists");
  EXPECT_EQ(tests::read_all(dir / "HoSo_1"), "a file in the way");

  fsys::create_directory(dir / "set");
  fsys::create_directory(dir / "set/b.docx");  // a folder where the file should go
  auto unwritable = save_bundle_files(dir / "set", std::nullopt, files_of({{"a.docx", "1"}, {"b.docx", "2"}}),
                                      false, false, office.fn());
  ASSERT_FALSE(unwritable.ok());
  EXPECT_EQ(unwritable.error(),
            "Không thể ghi tệp b.docx: đường dẫn là một thư mục, không phải tệp (Is a directory)");
  // a.docx was written before b.docx failed, and the later failure does not remove it.
  EXPECT_TRUE(fsys::exists(dir / "set/a.docx"));
}
