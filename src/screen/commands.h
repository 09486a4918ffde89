#pragma once

namespace screen {

// Everything the examiner can ask of the main window, whichever way it is asked: a button, a key, a menu
// item or the foot switch.
enum class Command {
    None,                     // the key is taken and does nothing in this mode
    PassOn,                   // the key goes on to the focused control
    Exit,                     // the Cancel command
    StartExamination,         // the record button, F1
    SelectId,                 // the set-ID button
    RequestStill,             // the still button, Enter, the foot switch
    PlayLastRecording,        // the stop button, F2 in Live
    EndRecordingToStills,     // the stop-and-show-stills button, F3 in Live
    ReplayLatestRecording,    // F2 in the still screens
    StopPlayerAndShowStills,  // F3 in Playback and SingleStill
    DeinterlaceOff,           // the deinterlace-off button
    DeinterlaceOn,            // the deinterlace-on button
    ToggleLiveInterlace,      // Space in Live
    TogglePlay,               // Space in Playback
    StepLeft,                 // the arrows in Playback
    StepRight,
    StepUp,
    StepDown,
    TrimSave,                 // the trim button: the marked range of the clip becomes a capture of its own
    SaveAs,                   // menu 32785 of the cell menus: the capture of the target cell to a chosen file
    MenuButton,               // the menu button: the popup of the mode
    PrintAllFour,             // menu 32807
    PrintLeftTwo,             // menu 32808
    PrintTopTwo,              // menu 32811
    Backup,                   // the backup button, menu 32825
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
    DateSearch,               // the date button: every capture of a date typed on the date keypad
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
    ReferenceMenu,            // the reference button: the categories' menu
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
    ArchiveSettings,          // the general menu: who the clinic's archive is, with a test of the connection
    SendToArchiveAgain,       // the cell menus, with an archive set: the target capture is sent once more
};

}  // namespace screen
