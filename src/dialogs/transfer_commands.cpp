/*
 * Takes a backup or restore from the command to the closed progress dialog. Both commands share
 * one path that checks the backup folder and the runner, asks for the period, makes the year
 * folder for a backup, then fills the dialog's job and runs it. A refused check or a cancelled
 * keypad ends the command before any worker starts.
 */
#include "dialogs/transfer_commands.h"

#include <sys/stat.h>

#include <QString>

#include "dialogs/keypad_day_retr.h"
#include "dialogs/trans_dialog.h"
#include "dialogs/transfer_runner.h"
#include "platform/message_box.h"

namespace dialogs {

namespace {

void Tell(const std::string& text) {
    platform::ShowMessage(QString::fromStdString(text));
}

std::optional<int> ChoosePeriod(const TransferContext& c) {
    if (c.choosePeriod) return c.choosePeriod();
    CDayretr keypad(c.parent);
    keypad.EnteredDate = 0;  // opens on today
    keypad.ClientWidth = c.clientWidth;
    keypad.ClientHeight = c.clientHeight;
    if (keypad.exec() != QDialog::Accepted) return std::nullopt;
    return keypad.EnteredDate;
}

TransferOutcome Run(const TransferContext& c, bool backup) {
    // Counts characters, not UTF-8 bytes: "/mnt" has four and is refused just as an empty setting
    // is.
    if (QString::fromStdString(c.backupFolder).toUcs4().size() < 5) {
        Tell(kNoBackupFolderText);
        return TransferOutcome::kNoBackupFolder;
    }
    if (c.runner->Running()) {
        Tell(kTransferBusyText);
        return TransferOutcome::kBusy;
    }
    const std::optional<int> period = ChoosePeriod(c);
    if (!period) return TransferOutcome::kCancelled;
    const std::string text = std::to_string(*period);
    // 2024 selects a year and 20240615 a day; 202 has only three digits and would span several
    // years.
    if (text.size() < 4) {
        Tell(backup ? kBackupYearText : kRestoreYearText);
        return TransferOutcome::kPeriodTooLong;
    }
    if (backup) {
        // An existing directory is accepted when mkdir fails. mkdir makes one level only, so a
        // missing backup folder ends in kNoFolder.
        const std::string yearFolder = c.backupFolder + "/" + text.substr(0, 4);
        struct stat st {};
        // Made with the user's umask, as the copies in it are.
        if (::mkdir(yearFolder.c_str(), 0777) != 0 &&
            (::stat(yearFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            Tell("フォルダを作成できません: " + yearFolder);
            return TransferOutcome::kNoFolder;
        }
    }
    CTransDLG dialog(*c.runner, c.parent);
    // The dialog chooses the worker by finding "Back" in this title, so rewording it can turn a
    // backup into a restore.
    dialog.TransferTitle = backup ? QStringLiteral("<BackUp> from local to remote")
                                  : QStringLiteral("<Restore> from remote to local");
    dialog.TransferDate = QString::fromStdString(text);
    dialog.Job.saveFolder = c.saveFolder;
    dialog.Job.backupFolder = c.backupFolder;
    dialog.Job.dataFolder = c.dataFolder;
    dialog.Job.dataLines = c.dataLines;
    dialog.Job.fileCapture = c.fileCapture;
    dialog.Job.message = Tell;  // from the worker: shown by the interface thread, the worker goes on
    dialog.exec();
    if (!dialog.Started) {
        Tell(kTransferBusyText);
        return TransferOutcome::kBusy;
    }
    return TransferOutcome::kRan;
}

}  // namespace

TransferOutcome RunBackupCommand(const TransferContext& context) {
    return Run(context, true);
}

TransferOutcome RunRestoreCommand(const TransferContext& context) {
    return Run(context, false);
}

}  // namespace dialogs
