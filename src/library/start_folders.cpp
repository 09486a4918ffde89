/*
 * Settles the save folder for this run, creates it, then clears partial files and old workbooks.
 */
#include "library/start_folders.h"

#include "library/print_action.h"
#include "storage/capture_names.h"
#include "storage/folder_setting.h"
#include "storage/partial_cleanup.h"
#include "storage/settings.h"

namespace library {

StartFolders PrepareStartFolders(const std::string& dataFolder, storage::Settings& settings, int year) {
    storage::UsableFolders folders = storage::ChooseUsableFolders(dataFolder, settings);
    StartFolders start{folders.saveFolder, std::move(folders.messages)};
    if (storage::IsIgnoredFolderSetting(settings.Get(storage::kSaveFolder))) {
        storage::CreateSaveFolders(start.saveFolder, year);
    } else {
        storage::PrepareSaveFolders(dataFolder, settings, year);
        start.saveFolder = settings.Get(storage::kSaveFolder);
    }
    // Comes after both branches, since only then is start.saveFolder final.
    storage::CleanUpLeftoverPartials(start.saveFolder, folders.backupFolder);
    RemoveOldWorkbooksAtStart(dataFolder);
    return start;
}

}  // namespace library
