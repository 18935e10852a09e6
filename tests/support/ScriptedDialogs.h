// A dialog service for tests: while it exists it records every message box and answers each with
// the next scripted result, so no window waits for a user.
#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <functional>

class ScriptedDialogs final : public Dialogs::Service {
public:
    ScriptedDialogs();           // puts itself in place
    ~ScriptedDialogs() override; // puts the service it replaced back
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues the answer of a coming box. A box with no answer queued gets its escape answer:
    // Cancel when offered, else No, else OK.
    void Answer(TModalResult result);

    const QList<Dialogs::Box>& Boxes() const { return m_boxes; }
    int Count() const { return m_boxes.size(); }
    // Text of every box, in order.
    QStringList Texts() const;
    void Clear() { m_boxes.clear(); }

    // Runs while a box is up, before it is answered (the box is already recorded).
    std::function<void(const Dialogs::Box&)> OnShow;

    TModalResult Show(const Dialogs::Box& box) override;

private:
    Dialogs::Service* m_previous;
    QList<Dialogs::Box> m_boxes;
    QList<TModalResult> m_answers;
};
