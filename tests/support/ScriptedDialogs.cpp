/*
 * Puts itself in as the dialog service and answers boxes from a first-in, first-out queue; each
 * instance restores the service it replaced, so nested ones must go in reverse order of creation.
 */
#include "ScriptedDialogs.h"

#include <QStringList>

ScriptedDialogs::ScriptedDialogs() : m_previous(Dialogs::SetService(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    Dialogs::SetService(m_previous);
}

void ScriptedDialogs::Answer(TModalResult result) {
    m_answers.append(result);
}

QStringList ScriptedDialogs::Texts() const {
    QStringList texts;
    for (const Dialogs::Box& b : m_boxes)
        texts << b.text;
    return texts;
}

TModalResult ScriptedDialogs::Show(const Dialogs::Box& box) {
    m_boxes.append(box);
    if (OnShow)
        OnShow(box);
    // Read after OnShow, so an answer queued by that callback serves this same box.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (box.buttons.contains(mrCancel))
        return mrCancel;
    if (box.buttons.contains(mrNo))
        return mrNo;
    return mrOk;
}
