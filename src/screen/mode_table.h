// The four screens of the main window and which controls each of them shows. Plain C++, no Qt.
#pragma once

#include <array>
#include <vector>

namespace screen {

enum class DisplayMode { Live = 0, Playback = 1, FourStills = 2, SingleStill = 3 };

// Resource ids of the main window's controls (dialog 102).
namespace id {
inline constexpr int Ok = 1, Cancel = 2;
inline constexpr int Stop = 1007, StopDisp = 1009, Trim = 1028, SetId = 1034, StillCap = 1046;
inline constexpr int Deint = 1048, DeintOn = 1060, Record = 1049, Date = 1050, SetRefer = 1054;
inline constexpr int Backup = 1056, Menu = 1057, Exit = 1058;
inline constexpr std::array<int, 10> Thumbnails = {1001, 1003, 1004, 1005, 1008,
                                                   1010, 1011, 1012, 1013, 1014};
inline constexpr std::array<int, 4> Panes = {1015, 1016, 1017, 1018};
inline constexpr int View = 1019, LargeArea = 1045, Picture = 1020, TimeStrip = 1030, SliderStrip = 1038;
inline constexpr int CurrentIdReadout = 1035, IdCounter = 1036, DateCounter = 1026, TotalCounter = 1059;
inline constexpr int Frame1 = 1021, Frame2 = 1022;
}  // namespace id

// Every control id of the main window, buttons first, then the statics.
const std::vector<int>& AllControlIds();

// Whether the control is visible in the mode. Controls that no mode governs (exit, the total and date
// counters) stay visible; OK and Cancel are always hidden.
bool ControlVisible(DisplayMode mode, int controlId);

// Bitmaps of the two deinterlace buttons: the tick always marks the active choice.
struct DeinterlaceBitmaps {
    int deint;    // bitmap of the deinterlace-off button
    int deintOn;  // bitmap of the deinterlace-on button
};
DeinterlaceBitmaps DeinterlaceImages(bool interlaceOn);

// The interlace setting is on when its value contains "1" anywhere.
bool InterlaceOn(const char* settingValue);

}  // namespace screen
