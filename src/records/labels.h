// The label a record line carries: the name of its operation, written in the
// language of the moment. A label is read back in whichever language it was
// written, so that every line shows in the language a person reads now.
#pragma once

#include "operation/codes.h"

#include <optional>
#include <string>

namespace sr {

class CLanguageManager;

// The language key of an operation's label.
const char* LabelKey(OperationCode code);

// The operation `label` names, in any of the program's languages or in the
// English words other copies write; nothing for a label not known.
std::optional<OperationCode> LabelCode(const std::u16string& label,
                                       const CLanguageManager& language);

// `label` in the current language; as stored where it is not known.
std::u16string CurrentLabel(const std::u16string& label, const CLanguageManager& language);
// The same for a label whose code LabelCode has already found.
std::u16string CurrentLabel(const std::u16string& label, std::optional<OperationCode> code,
                            const CLanguageManager& language);

} // namespace sr
