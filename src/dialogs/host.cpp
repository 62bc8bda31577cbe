/*
 * Looks up a key's text in the language and expands its line breaks.
 */
#include "dialogs/host.h"

#include "support/language.h"

namespace sr::ui {

QString DialogHost::Text(std::string_view key) const {
    return QString::fromStdString(ExpandLineBreaks(m_language.GetString(key)));
}

} // namespace sr::ui
