// The record of the worklist entry an examination was started for, in its own file of the data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "storage/temp_folder.h"
#include "worklist/examination_record.h"

namespace {

// The values are chosen to strain the file format: the name mixes Latin, kanji and kana groups
// joined by "=", and the description contains ": ", the same separator that stands between a key
// and its value in the file.
worklist::ExaminationRecord SampleRecord() {
    worklist::Entry entry;
    entry.patient_id = "00012345";
    entry.patient_name = "Yamada^Tarou=山田^太郎=やまだ^たろう";
    entry.birth_date = "19800102";
    entry.sex = "M";
    entry.accession_number = "ACC-1";
    entry.requested_procedure_description = "Laryngoscopy: left vocal fold";
    entry.study_instance_uid = "1.2.826.0.1.3680043.10.999.11";
    return worklist::RecordOf(entry, 12345, "20261218");
}

TEST(ExaminationRecord, SavedAndLoadedBackUnchanged) {
    TempFolder folder;
    const worklist::ExaminationRecord record = SampleRecord();
    std::string error;
    ASSERT_TRUE(worklist::SaveExamination(folder.path(), record, error)) << error;
    // The number is padded to eight digits, so 12345 on 20261218 gives 00012345-20261218.txt. The
    // test never creates the examinations folder, so saving has to do it.
    const std::string file = worklist::ExaminationFile(folder.path(), 12345, "20261218");
    EXPECT_EQ(file, folder.path() + "examinations/00012345-20261218.txt");
    // Only the record itself is left in the folder: the temporary file was renamed.
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.path() + "examinations/")) {
        EXPECT_EQ(item.path().string(), file);
        ++files;
    }
    EXPECT_EQ(files, 1);
    // UTF-8, as written, read by something other than the loader.
    EXPECT_NE(ReadFileBytes(file).find("patient name: Yamada^Tarou=山田^太郎=やまだ^たろう\n"),
              std::string::npos);

    const auto loaded = worklist::LoadExamination(folder.path(), 12345, "20261218");
    // Fatal, because reading an empty optional on the next line would be undefined.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record);
}

// Patient and day alone make up the file name, so both saves go to the same file and the second
// must succeed although it already exists.
TEST(ExaminationRecord, ASecondChoiceTheSameDayReplacesTheFirst) {
    TempFolder folder;
    worklist::ExaminationRecord record = SampleRecord();
    std::string error;
    ASSERT_TRUE(worklist::SaveExamination(folder.path(), record, error)) << error;
    record.accession_number = "ACC-2";
    ASSERT_TRUE(worklist::SaveExamination(folder.path(), record, error)) << error;
    EXPECT_EQ(worklist::LoadExamination(folder.path(), 12345, "20261218")->accession_number, "ACC-2");
}

TEST(ExaminationRecord, NoneForAnotherPatientOrDayOrADamagedFile) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(worklist::SaveExamination(folder.path(), SampleRecord(), error)) << error;
    // One digit off in the ID, then in the day: each leads to a file name that was never written.
    EXPECT_FALSE(worklist::LoadExamination(folder.path(), 12346, "20261218").has_value());
    EXPECT_FALSE(worklist::LoadExamination(folder.path(), 12345, "20261219").has_value());
    // A file that does not start as a record, or names another ID, is no record.
    WriteFileBytes(worklist::ExaminationFile(folder.path(), 7, "20261218"), "patient name: X\n");
    EXPECT_FALSE(worklist::LoadExamination(folder.path(), 7, "20261218").has_value());
    // The copy is a complete record under the file name of patient 8, while its content still
    // names 12345. Only comparing the ID inside the file with the requested one can reject it.
    std::filesystem::copy_file(worklist::ExaminationFile(folder.path(), 12345, "20261218"),
                               worklist::ExaminationFile(folder.path(), 8, "20261218"));
    EXPECT_FALSE(worklist::LoadExamination(folder.path(), 8, "20261218").has_value());
}

TEST(ExaminationRecord, AFolderThatCannotBeWrittenIsReportedWithItsPath) {
    // Root bypasses permission bits, so the save would succeed and the test would fail for no
    // fault of the code.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempFolder folder;
    // Made beforehand so its mode can be set to 0500: it can be listed and entered, but no file
    // can be created in it.
    std::filesystem::create_directories(folder.path() + "examinations");
    ::chmod((folder.path() + "examinations").c_str(), 0500);
    std::string error;
    // Not fatal, so that the test always reaches the last line, which restores write permission;
    // without it the folder's contents could not be removed.
    EXPECT_FALSE(worklist::SaveExamination(folder.path(), SampleRecord(), error));
    // The message must name the record's final path, not that of the temporary file used while
    // saving.
    EXPECT_NE(error.find(folder.path() + "examinations/00012345-20261218.txt"), std::string::npos) << error;
    ::chmod((folder.path() + "examinations").c_str(), 0700);
}

}  // namespace
