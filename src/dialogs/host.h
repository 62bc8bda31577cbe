// What the program's dialogs need from the window they open over: the language
// of their texts and the way they are shown. The program's host shows them
// modally on screen; a test's host reads and answers them unseen.
#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

namespace sr {
class CLanguageManager;
}

namespace sr::ui {

class DialogHost {
  public:
    explicit DialogHost(CLanguageManager& language) : m_language(language) {}
    virtual ~DialogHost() = default;
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    CLanguageManager& Language() const { return m_language; }
    // The text of a key such as "MainWnd/OK", each backslash-n pair a line break.
    QString Text(std::string_view key) const;
    // Shows `dialog` modally and returns when it is closed.
    virtual void Run(QDialog& dialog) { dialog.exec(); }

  private:
    CLanguageManager& m_language;
};

} // namespace sr::ui
