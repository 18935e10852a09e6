/*
 * Asks for the reason of a cancellation and accepts it only when it has at least 10 characters,
 * not counting blanks at either end. The caller shows the dialog modally and, on mrOk, reads the
 * text straight from the memo, outer blanks included.
 */
#include "U_OrdemTransferenciaCancelamento.h"

#include "platform/db/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"

namespace {

const int TamanhoMotivoCancelamento = 2000;

// Blanks and control characters, line breaks included.
bool Branco(QChar c) {
    // isSpace already covers tabs and line breaks; the category adds the remaining control
    // characters, such as U+0000.
    return c.isSpace() || c.category() == QChar::Other_Control;
}

int TamanhoSemBrancos(const QString& texto) {
    // Blanks inside the text count: a space, "abc def" and a line break give 8 - 1 = 7. In a text
    // of blanks alone the first loop runs to the end and the result is 0.
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && Branco(texto[inicio]))
        ++inicio;
    while (fim > inicio && Branco(texto[fim - 1]))
        --fim;
    return int(fim - inicio);
}

} // namespace

TF_OrdemTransferenciaCancelamento::TF_OrdemTransferenciaCancelamento(QWidget* owner)
    : TFilter5(owner, "F_OrdemTransferenciaCancelamento") {
    SetCaption("Cancelamento Ordem Transferência");
    lblMotivoCancelamento = new TLabel(this, "lblMotivoCancelamento", "Motivo");
    lblMotivoCancelamento->setGeometry(16, 60, 70, 16);
    edtMotivoCancelamento = new TMemo(this, "edtMotivoCancelamento");
    edtMotivoCancelamento->setGeometry(88, 60, 301, 89);
    // No more than the order's cancellation reason column holds, so the server never refuses it.
    edtMotivoCancelamento->SetMaxLength(TamanhoMotivoCancelamento);
}

void TF_OrdemTransferenciaCancelamento::SpeedButton2Click(QObject* Sender) {
    if (TamanhoSemBrancos(edtMotivoCancelamento->Text()) < 10) {
        Dialogs::Warning(
            "ATENÇÃO! O Motivo Cancelamento deverá conter no mínimo 10 caracteres. Por favor verifique.");
        SetActiveControl(edtMotivoCancelamento);
        // Leaves before the base handler runs, so the dialog is not accepted.
        Abort();
    }
    TFilter5::SpeedButton2Click(Sender);
}
