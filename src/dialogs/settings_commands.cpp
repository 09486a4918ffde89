/*
 * Changes folder and reference-name settings on the user's request and writes them to the
 * configuration file at once. Both folder commands go through ChooseFolder, which asks, normalises
 * the path, checks its length, stores it and saves. EditReferenceNames follows the same order for
 * a group of names. The value is tested with Fits before the settings are touched, so a refusal
 * leaves them as they were.
 */
#include "dialogs/settings_commands.h"

#include <QFile>
#include <QFileDialog>

#include "dialogs/set_ref_names.h"
#include "platform/message_box.h"
#include "storage/reference_names.h"
#include "storage/settings.h"

namespace dialogs {

namespace {

// A value fits its slot when the slot keeps it whole (a value too long would be cut).
bool Fits(int slot, const std::string& value) {
    // The test writes to a scratch Settings object and reads back, so the slot's own limit decides
    // and the real settings stay untouched.
    storage::Settings probe;
    probe.Set(slot, value);
    return probe.Get(slot) == value;
}

SettingChange Save(const storage::Settings& settings, const std::string& configPath) {
    if (storage::SaveSettings(configPath, settings)) return SettingChange::kChanged;
    // The new value stays in the settings object when the file cannot be written; only the file
    // keeps the old one.
    platform::ShowMessage(QStringLiteral("設定を保存できません: %1").arg(QString::fromStdString(configPath)));
    return SettingChange::kNotSaved;
}

SettingChange ChooseFolder(QWidget* parent, storage::Settings& settings, const std::string& configPath,
                           const FolderChooser& chooser, int slot, const QString& title, bool trailingSlash) {
    const QString present = QString::fromStdString(settings.Get(slot));
    // The title must contain %1, which receives the present folder.
    QString chosen = chooser(parent, title.arg(present), present);
    if (chosen.isEmpty()) return SettingChange::kUnchanged;
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/'))) chosen.chop(1);
    // Counts characters as code points, not UTF-16 units or bytes, and does so before a slash is
    // added: "/data" has five and passes, "/mnt" has four and does not.
    if (chosen.toUcs4().size() < 5)
        return SettingChange::kUnchanged;  // "/", "/mnt": not a place for captures
    if (trailingSlash) chosen += QLatin1Char('/');
    const std::string value = QFile::encodeName(chosen).toStdString();  // the file system's own bytes
    // Tested after the slash is appended, since that byte takes up room in the slot too.
    if (!Fits(slot, value)) {
        platform::ShowMessage(TooLongText(chosen));
        return SettingChange::kRefused;
    }
    settings.Set(slot, value);
    return Save(settings, configPath);
}

}  // namespace

QString ChooseExistingFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

QString TooLongText(const QString& value) {
    return QStringLiteral("長すぎるため設定できません (199バイトまで):\n%1").arg(value);
}

SettingChange ChooseBackupFolder(QWidget* parent, storage::Settings& settings, const std::string& configPath,
                                 const FolderChooser& chooser) {
    return ChooseFolder(parent, settings, configPath, chooser, storage::kBackupFolder,
                        QStringLiteral("Backupフォルダ %1"), false);
}

SettingChange ChooseSaveFolder(QWidget* parent, storage::Settings& settings, const std::string& configPath,
                               const FolderChooser& chooser) {
    return ChooseFolder(parent, settings, configPath, chooser, storage::kSaveFolder,
                        QStringLiteral("Folder for Saving : %1"), true);
}

SettingChange EditReferenceNames(QWidget* parent, storage::Settings& settings,
                                 const std::string& configPath) {
    CSetrefnames dialog(parent);
    // The names occupy consecutive slots from kRef0Text, so category k is slot kRef0Text + k.
    for (int k = 0; k < storage::kReferenceCategories; ++k)
        dialog.ref[k] = QString::fromStdString(settings.Get(storage::kRef0Text + k));
    if (dialog.exec() != QDialog::Accepted) return SettingChange::kUnchanged;
    for (int k = 0; k < storage::kReferenceCategories; ++k) {
        // All names are checked before the first is stored; with a single loop, a name too long at
        // k = 5 would leave 0 to 4 already changed.
        if (!Fits(storage::kRef0Text + k, dialog.ref[k].toStdString())) {
            platform::ShowMessage(TooLongText(dialog.ref[k]));
            return SettingChange::kRefused;
        }
    }
    for (int k = 0; k < storage::kReferenceCategories; ++k)
        settings.Set(storage::kRef0Text + k, dialog.ref[k].toStdString());
    return Save(settings, configPath);
}

}  // namespace dialogs
