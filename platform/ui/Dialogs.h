// One place for every message box of the module: warnings, errors, information and questions.
// Tests put a scripted service (ScriptedDialogs) in place of the window one.
#pragma once

#include "UiTypes.h"

#include <QList>
#include <QString>

namespace Dialogs {

enum class Kind { Warning, Error, Information, Confirmation };

// One message box: what it says and which buttons it offers (as the modal results they give).
struct Box {
    Kind kind = Kind::Information;
    QString text;
    QList<TModalResult> buttons;
};

class Service {
public:
    virtual ~Service() = default;
    // Shows the box and answers with the result of the button chosen.
    virtual TModalResult Show(const Box& box) = 0;
};

// Puts a service in place and answers the one it replaces; nullptr puts the window service back.
Service* SetService(Service* service);

TModalResult Show(const Box& box);
void Warning(const QString& text);
void Error(const QString& text);
void Information(const QString& text);
// Yes/No question: mrYes or mrNo.
TModalResult Confirm(const QString& text);
// Yes/No/Cancel question: mrYes, mrNo or mrCancel (also when the box is closed).
TModalResult ConfirmCancel(const QString& text);

} // namespace Dialogs
