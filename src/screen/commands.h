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
    DeleteCapture,            // menu 32788 of the cell menus: the capture of the target cell to the trash
    CancelDisplay,            // menu 32786: the target pane shows nothing, its capture stays
    SearchById,               // menu 32789: the target capture's patient becomes current
    SearchByDate,             // menu 32787: every capture of the target capture's day (Shift: a date typed)
    DateSearch,               // button 1050: every capture of a date typed on the date keypad
    ChangeId,                 // menu 32790: the target capture filed again under another patient ID
    SetAsReference0,          // the "set as reference file" submenu: a copy into category 0 ... 9
    SetAsReference1,
    SetAsReference2,
    SetAsReference3,
    SetAsReference4,
    SetAsReference5,
    SetAsReference6,
    SetAsReference7,
    SetAsReference8,
    SetAsReference9,
    ReferenceMenu,            // button 1054: the categories' menu
    ShowReference0,           // menu 152: the captures of category 0 ... 9
    ShowReference1,
    ShowReference2,
    ShowReference3,
    ShowReference4,
    ShowReference5,
    ShowReference6,
    ShowReference7,
    ShowReference8,
    ShowReference9,
    AllReferences,            // menu 32886 "All files": every category's captures
};

}  // namespace screen
