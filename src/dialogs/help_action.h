#pragma once

// Help (32884): opens the help page with the desktop's browser, or says "no help-file.".

#include <functional>
#include <string>

namespace dialogs {

enum class HelpOutcome { kOpened, kNoHelpFile, kNoProgram };

inline constexpr const char* kNoHelpFileText = "no help-file.";

// startupFolder: the working folder recorded at start-up. open: the desktop's default program (tests
// replace it); empty for platform::OpenWithDesktop.
HelpOutcome OpenHelp(const std::string& startupFolder,
                     const std::function<bool(const std::string& path)>& open = {});

}  // namespace dialogs
