#pragma once

namespace storage {

class Desktop;
class FileIndex;

// The shutdown clean-up of temporary recordings: every data-file line that is the capture name of a
// temporary recording (FileIndex::TemporaryRecordingLines) is moved to the trash when it names a plain
// file below the save folder (not a link, not a folder); otherwise "? at del21xx_datafile" is shown and
// the clean-up goes on. Returns the number of recordings moved to the trash.
int DiscardTemporaryRecordings(const FileIndex& index, Desktop& desktop);

}  // namespace storage
