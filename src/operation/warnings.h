// Steps that failed after an operation took effect: the data moved, so the
// operation succeeded, but the person must hear what did not (a record not
// written, a write the drive did not confirm) instead of a failure that a retry
// would then contradict.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace sr {

class CLanguageManager;

enum class WarningStep {
    Records,     // the record or history files on this computer
    Flush,       // the drive did not confirm a write
    DriveFiles,  // the program's own files on the drive: vault folders, password
                 // file, readme, desktop.ini, the .hidden list
    ProgramCopy, // the copy of the program folder the drive carries
};

class Warnings {
  public:
    // Keeps `ec`, when it is a failure, as a step that failed.
    void Note(WarningStep step, std::error_code ec);
    bool Empty() const { return m_steps.empty(); }
    // One line a failed step, in the user's language; empty when none failed.
    std::string Text(const CLanguageManager& language) const;

  private:
    std::vector<std::pair<WarningStep, std::error_code>> m_steps;
};

} // namespace sr
