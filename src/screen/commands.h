#pragma once

namespace screen {

// Everything the examiner can ask of the main window, whichever way it is asked: a button, a key, a menu
// item or the foot switch.
enum class Command {
    None,                     // the key is taken and does nothing in this mode
    PassOn,                   // the key goes on to the focused control
    Exit,                     // the Cancel command
    StartExamination,         // button 1049, F1
    SelectId,                 // button 1034
    RequestStill,             // button 1046, Enter, the foot switch
    PlayLastRecording,        // button 1007, F2 in Live
    EndRecordingToStills,     // button 1009, F3 in Live
    ReplayLatestRecording,    // F2 in the still screens
    StopPlayerAndShowStills,  // F3 in Playback and SingleStill
    DeinterlaceOff,           // button 1048
    DeinterlaceOn,            // button 1060
    ToggleLiveInterlace,      // Space in Live
    TogglePlay,               // Space in Playback
    StepLeft,                 // the arrows in Playback
    StepRight,
    StepUp,
    StepDown,
    TrimSave,                 // button 1028: the marked range of the clip becomes a capture of its own
    SaveAs,                   // menu 32785 of the cell menus: the capture of the target cell to a chosen file
    MenuButton,               // button 1057: the popup of the mode
    PrintAllFour,             // menu 32807
    PrintLeftTwo,             // menu 32808
    PrintTopTwo,              // menu 32811
    Backup,                   // button 1056, menu 32825
    Restore,                  // menu 32883
    ChooseBackupFolder,       // menu 32828
    ChooseSaveFolder,         // menu 32898
    EditReferenceNames,       // menu 32867
    Help,                     // menu 32884
    About,                    // the about item, last in both popups
    SelectCamera1,            // menu 32891 ... 32895 in Live: camera 0 ... 4
    SelectCamera2,
    SelectCamera3,
    SelectCamera4,
    SelectCamera5,
};

}  // namespace screen
