#pragma once

// The backup command (the backup button, menu 32825) and the restore command (menu 32883): their checks and
// messages, the date keypad for the period, and the progress dialog running the worker.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace dialogs {

class TransferRunner;

struct TransferContext {
    QWidget* parent = nullptr;
    TransferRunner* runner = nullptr;  // the program's one runner (owned by the main window)
    std::string saveFolder;            // ends with '/'
    std::string backupFolder;          // the setting, without a trailing '/'
    std::string dataFolder;            // ends with '/'
    // The data file's lines, read by the worker when it starts (FileIndex::DataLines).
    std::function<std::vector<std::string>()> dataLines;
    // Restore: enters a restored capture in the data file (FileIndex::AppendCapture and a list refresh);
    // called on the worker thread.
    std::function<bool(const std::string& fullPath)> fileCapture;
    int clientWidth = 0;  // the main window's client size, for placing the keypad
    int clientHeight = 0;
    // The period from the date keypad, nothing when cancelled. Empty: CDayretr opening on today.
    std::function<std::optional<int>()> choosePeriod;
};

enum class TransferOutcome {
    kNoBackupFolder,  // "BackupFolderが未設定です"
    kBusy,            // an earlier run is still going
    kCancelled,       // the keypad was cancelled
    kPeriodTooLong,   // fewer than four digits: more than a year
    kNoFolder,        // the backup's year folder cannot be made
    kRan,             // the progress dialog ran
};

TransferOutcome RunBackupCommand(const TransferContext& context);
TransferOutcome RunRestoreCommand(const TransferContext& context);

// Texts of the two commands that are not in the progress dialog.
inline constexpr const char* kNoBackupFolderText = "BackupFolderが未設定です";
inline constexpr const char* kBackupYearText = "年単位のバックアップが限度です";
inline constexpr const char* kRestoreYearText = "年単位のリストアが限度です";
inline constexpr const char* kTransferBusyText = "前のバックアップ／リストアがまだ終わっていません";

}  // namespace dialogs
