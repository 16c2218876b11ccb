#pragma once

class QMessageBox;

// A question (or notice) of Morvex's in Qt's message box, fitted to this desktop: wide enough
// that the window manager shows its title whole beside its buttons and that the text wraps in
// a few long lines rather than many short ones, never wider than its screen; a box with a
// parent is transient for the parent's window (Qt makes it so) and has no taskbar or pager
// entry of its own. Call before it is shown.
namespace QuestionBox {

void fit(QMessageBox& box);

// The width the box's content is given, at least: its title in bold with room for the
// window manager's buttons, or its text in lines of at most `lineWidth`.
int contentWidth(const QMessageBox& box);

inline constexpr int lineWidth = 420;
// What a window manager puts beside a title: its icon, three buttons, margins.
inline constexpr int titleButtons = 150;

} // namespace QuestionBox
