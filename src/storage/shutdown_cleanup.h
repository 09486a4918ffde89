#pragma once

namespace storage {

class Desktop;
class FileIndex;

// The shutdown clean-up of temporary recordings: every data-file line naming a temporary recording is
// moved to the trash when the file exists, otherwise "? at del21xx_datafile" is shown and the clean-up
// goes on. Returns the number of recordings moved to the trash.
int DiscardTemporaryRecordings(const FileIndex& index, Desktop& desktop);

}  // namespace storage
