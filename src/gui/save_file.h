#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/result_writer.h"
#include "gui/window_services.h"
#include "platform/safe_save.h"

namespace tessaly {

class Toolkit;

// What `write` throws when it cannot make what it writes (the case
// database): the save fails with `reason`, as a failed write does.
struct WriteFailed {
    std::string reason;
};

// Saves what `write` writes as the file `name` (SaveAtomically), never over
// what `readFrom` names, the files, folders or disk images the list was read
// from (an image with every one of its segments, FilesReadFor). A failure is
// said with its reason, and that nothing was changed. True when the file was
// saved.
bool SaveOrSay(Toolkit& toolkit, const std::string& name,
               const std::function<void(std::ostream&)>& write,
               const std::vector<std::string>& readFrom);
// The two halves of SaveOrSay: the save (on any thread), and what is said
// of it when it failed (true when it was saved).
SaveResult SaveNeverOver(const std::string& name, const std::function<void(std::ostream&)>& write,
                         const std::vector<std::string>& readFrom);
bool SayIfNotSaved(Toolkit& toolkit, const std::string& name, const SaveResult& result);

// Save Results for a list: the save dialog titled `title`, opened where the
// user saved last, else in the documents folder (never inside the evidence
// searched); then `write` writes the list in the layout the file name asks
// for, never over `readFrom`. The folder saved to is remembered, and the save
// is said.
void SaveResults(const MainWindowServices& services, std::string_view title,
                 const std::vector<std::string>& readFrom,
                 const std::function<void(std::ostream&, SaveLayout)>& write);

}  // namespace tessaly
