// Key names as the clerk's keyboard prints them, in the interface language: the shortcut column of
// the pop-up menus ("Ctrl+Delete" in Portuguese, "Ctrl+Supr" in Spanish), where Qt's own names are
// English abbreviations in every language.
#pragma once

#include <QKeySequence>
#include <QString>

// The text of a shortcut for language (1 Portuguese, 2 Spanish, 3 English; another number shows
// Portuguese): its modifiers and key joined by '+'; a sequence of several keys joined by ", ".
QString KeySequenceText(const QKeySequence& sequence, int language);
