// Where Help finds its page: below the start-up working folder first, then in the installed share folder;
// only a regular file counts. The repository's own page is found from the source folder and covers the
// program in Japanese and English.
#include "dialogs/help_page.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "storage/temp_folder.h"

namespace fs = std::filesystem;

TEST(HelpPage, TheFirstFolderHoldingThePageWins) {
    TempFolder a;
    TempFolder b;
    WriteFileBytes(b.path() + "Vistrel_Help/vistrel.html", "<html></html>");
    fs::create_directories(a.path() + "Vistrel_Help/vistrel.html");  // a folder of that name is no page
    struct Row {
        const char* name;
        std::vector<std::string> folders;
        std::string found;
    };
    const Row rows[] = {
        {"only the second holds it", {a.path(), b.path()}, b.path() + "Vistrel_Help/vistrel.html"},
        {"a folder without its trailing slash",
         {b.path().substr(0, b.path().size() - 1)},
         b.path() + "Vistrel_Help/vistrel.html"},
        {"none holds it", {a.path(), ""}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dialogs::FindHelpPage(row.folders), row.found);
    }
}

TEST(HelpPage, TheWorkingFolderComesFirstThenTheInstalledShareFolder) {
    const auto folders = dialogs::HelpFolders("/start/here");
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], "/start/here");
    EXPECT_NE(folders[1].find("/share/vistrel"), std::string::npos) << folders[1];
}

TEST(HelpPage, TheRepositorysPageIsFoundAndCoversTheProgram) {
    const std::string page = dialogs::FindHelpPage({VISTREL_SOURCE_DIR});
    ASSERT_EQ(page, std::string(VISTREL_SOURCE_DIR) + "/Vistrel_Help/vistrel.html");
    std::ifstream in(page, std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* topic :
         {"lang=\"ja\"", "lang=\"en\"", "テンキー", "フットスイッチ", "60-vistrel-foot-switch.rules",
          "トリム", "MP4", "検索", "画像IDの変更", "参照項目", "印刷", "バックアップ", "リストア",
          "no documents!( excel, word)", "F1", "F2", "F3"}) {
        EXPECT_NE(html.find(topic), std::string::npos) << topic;
    }
}
