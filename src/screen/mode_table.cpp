/*
 * Turns a display mode and the interlace setting into what the main window shows: which controls
 * are visible and which images the two deinterlace buttons carry. The functions work on ids alone
 * and touch no widget; shell::ApplyMode asks them and applies the answers. The only state is an id
 * list, built once and then read.
 */
#include "screen/mode_table.h"

#include <algorithm>
#include <cstring>

namespace screen {

// Built on the first call and shared by later ones. It holds 40 ids: 15 buttons, 10 thumbnails, 4
// panes and 11 others.
const std::vector<int>& AllControlIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> v = {id::Ok,    id::Cancel,   id::Stop,   id::StopDisp, id::Trim,
                              id::SetId, id::StillCap, id::Deint,  id::DeintOn,  id::Record,
                              id::Date,  id::SetRefer, id::Backup, id::Menu,     id::Exit};
        v.insert(v.end(), id::Thumbnails.begin(), id::Thumbnails.end());
        v.insert(v.end(), id::Panes.begin(), id::Panes.end());
        for (int i :
             {id::View, id::LargeArea, id::Picture, id::TimeStrip, id::SliderStrip, id::CurrentIdReadout,
              id::IdCounter, id::DateCounter, id::TotalCounter, id::Frame1, id::Frame2})
            v.push_back(i);
        return v;
    }();
    return ids;
}

// An id that no test matches, even an unknown one, counts as visible, so a new control that must
// hide in some mode needs its own test.
bool ControlVisible(DisplayMode mode, int c) {
    const bool live = mode == DisplayMode::Live;
    const bool playback = mode == DisplayMode::Playback;
    const auto in = [c](const auto& list) { return std::find(list.begin(), list.end(), c) != list.end(); };

    if (c == id::Ok || c == id::Cancel) return false;
    if (c == id::Stop || c == id::StopDisp) return live;
    if (c == id::Picture || c == id::TimeStrip) return live || playback;
    if (c == id::SliderStrip) return playback;
    if (in(id::Thumbnails)) return true;
    if (in(id::Panes)) return mode == DisplayMode::FourStills;
    if (c == id::View || c == id::LargeArea) return mode == DisplayMode::SingleStill;
    // The frames over the menu button, the reference and backup buttons and the date search are of no use
    // while an examination is being recorded.
    if (c == id::Frame1 || c == id::Frame2 || c == id::SetRefer || c == id::Backup || c == id::Date)
        return !live;
    if (c == id::StillCap || c == id::Deint || c == id::DeintOn) return live || playback;
    if (c == id::Trim) return playback;
    // Menu, set ID, record, the ID readout and counters, exit: always.
    return true;
}

DeinterlaceBitmaps DeinterlaceImages(bool interlaceOn) {
    return interlaceOn ? DeinterlaceBitmaps{153, 167} : DeinterlaceBitmaps{169, 161};
}

// Null counts as off. The test looks for the character, not the number: "0" is off, "1" and "10"
// are on.
bool InterlaceOn(const char* settingValue) {
    return settingValue && std::strchr(settingValue, '1') != nullptr;
}

}  // namespace screen
