// The style sheets every window shares.
#pragma once

namespace sr::ui {

// Hovered, a button turns a lighter blue (grey would say it is disabled); pressed,
// a darker one.
inline constexpr const char* kDarkButtonStyle =
    "QPushButton{background-color:rgb(48,81,109);color:white;border-radius:5px;"
    "border:2px groove white;border-style:outset;}"
    "QPushButton:hover{background-color:rgb(74,116,150);}"
    "QPushButton:pressed{background-color:rgb(30,52,71);border:2px groove white;"
    "border-style:inset;}"
    "QPushButton:focus{border:2px solid rgb(255,190,0);}"
    "QPushButton:disabled{background-color:rgb(191,191,191);color:rgb(110,110,110);}";

// The current page's button is marked with a gold edge on the left.
inline constexpr const char* kNavigationButtonStyle =
    "QPushButton{background-color:rgb(48,81,109);color:white;text-align:left;padding:10px 20px;"
    "border:2px groove white;border-style:outset;}"
    "QPushButton:hover{background-color:rgb(74,116,150);}"
    "QPushButton:pressed{background-color:rgb(30,52,71);border:2px groove white;"
    "border-style:inset;}"
    "QPushButton:checked{background-color:rgb(30,52,71);border-left:8px solid rgb(255,190,0);}"
    "QPushButton:focus{border:2px solid rgb(255,190,0);}";

inline constexpr const char* kInactiveButtonStyle =
    "QPushButton{background-color:rgb(191,191,191);color:gray;border-radius:15px;"
    "border:2px groove white;border-style:outset;}"
    "QPushButton:hover{background-color:rgb(156,156,156);}"
    "QPushButton:pressed{background-color:rgb(156,156,156);border:2px groove white;"
    "border-style:inset;}";

inline constexpr const char* kTitleBarStyle = "background-color: rgb(69, 78, 93);";
inline constexpr const char* kSeparatorStyle = "background-color: rgb(231, 234, 241);";
inline constexpr const char* kHeaderButtonStyle = "background-color: rgb(112, 128, 144);";
inline constexpr const char* kLightAreaStyle = "background-color: rgb(252, 252, 252);";
inline constexpr const char* kPanelStyle = "background-color: rgb(250, 250, 250);";
inline constexpr const char* kButtonBarStyle = "background-color: rgb(220, 220, 220);";
// The field with the keyboard focus shows it in a darker, solid border.
inline constexpr const char* kPasswordFieldStyle =
    "QLineEdit{border: 2px groove SteelBlue;color: black;}"
    "QLineEdit:focus{border: 2px solid rgb(48,81,109);}";
inline constexpr const char* kChoiceStyle = "border: 2px groove SteelBlue;color: black;";
inline constexpr const char* kTitleTextStyle = "color: white;";

} // namespace sr::ui
