// What kind of capture a name stands for. The rules look for the extension anywhere in the name and are
// case-sensitive, as every name test of the program: a file copied in as ".JPG" or ".WMV" is listed but
// is no still and no clip.
#pragma once

#include <string_view>

namespace storage {

// A name containing ".wmv", ".avi" or ".mp4" is a clip; every other name a still.
bool IsVideoName(std::string_view name);

// A library entry opens in the player when its name contains "wmv" or ".avi"; every other entry, an
// exported ".mp4" included, is shown in the single view.
bool OpensInPlayer(std::string_view name);

// A name the data file may list and the program opens: it contains ".jpg", ".wmv", ".avi", ".xlsx" or
// ".docm".
bool HasCaptureExtension(std::string_view name);

// A thumbnail slot draws the play mark for a name containing ".wmv" or ".avi".
bool HasPlayMark(std::string_view name);

}  // namespace storage
