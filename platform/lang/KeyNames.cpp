/*
 * Turns a key sequence into display text by looking each key up in a small table of names and
 * leaving the rest to Qt. KeySequenceText settles the language once, then hands each combination
 * to CombinationText, which gets the modifiers and the key from NameOf.
 */
#include "KeyNames.h"

#include "TsiLangDispatcher.h"

#include <QStringList>

namespace {

struct KeyName {
    int key;
    const char* names[3]; // Portuguese (Brazilian keyboard), Spanish, English
};

// The keys whose printed names differ from Qt's; the others (letters, F keys) are Qt's own.
const KeyName KeyNamesTable[] = {
    {Qt::Key_Return, {"Enter", "Intro", "Enter"}},
    {Qt::Key_Enter, {"Enter", "Intro", "Enter"}},
    {Qt::Key_Insert, {"Insert", "Insert", "Insert"}},
    {Qt::Key_Delete, {"Delete", "Supr", "Delete"}},
    {Qt::Key_Escape, {"Esc", "Esc", "Esc"}},
    {Qt::Key_Backspace, {"Backspace", "Retroceso", "Backspace"}},
    {Qt::Key_PageUp, {"Page Up", "Re Pág", "Page Up"}},
    {Qt::Key_PageDown, {"Page Down", "Av Pág", "Page Down"}},
    {Qt::Key_Home, {"Home", "Inicio", "Home"}},
    {Qt::Key_End, {"End", "Fin", "End"}},
    {Qt::Key_Control, {"Ctrl", "Ctrl", "Ctrl"}},
    {Qt::Key_Shift, {"Shift", "Mayús", "Shift"}},
    {Qt::Key_Alt, {"Alt", "Alt", "Alt"}},
};

// language must be 1 to 3, since it indexes names directly; KeySequenceText ensures this through
// Shown.
QString NameOf(int key, int language) {
    for (const KeyName& k : KeyNamesTable)
        if (k.key == key)
            return QString::fromUtf8(k.names[language - 1]);
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString CombinationText(QKeyCombination combination, int language) {
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // The order of these tests fixes the order of the text: Ctrl+Shift+Delete in Spanish gives
    // "Ctrl+Mayús+Supr".
    if (modifiers & Qt::ControlModifier)
        parts << NameOf(Qt::Key_Control, language);
    if (modifiers & Qt::ShiftModifier)
        parts << NameOf(Qt::Key_Shift, language);
    if (modifiers & Qt::AltModifier)
        parts << NameOf(Qt::Key_Alt, language);
    parts << NameOf(combination.key(), language);
    return parts.join(QLatin1Char('+'));
}

} // namespace

QString KeySequenceText(const QKeySequence& sequence, int language) {
    // A number outside the range, such as 7, becomes 1 here, before it can reach the table.
    const int shown = TsiLangDispatcher::Shown(language);
    QStringList keys;
    for (int i = 0; i < sequence.count(); ++i)
        keys << CombinationText(sequence[i], shown);
    return keys.join(QStringLiteral(", "));
}
