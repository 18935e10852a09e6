// The error form: every error that escapes an event handler of a module window comes here. It
// shows the database's readable translation of the raw message and keeps the raw one as technical
// information; errors of the online accounting list their inconsistencies instead.
#pragma once

#include "platform/ui/TForm.h"
#include "platform/ui/TGlobalForm.h"

class QLabel;
class QPlainTextEdit;
class TMenuItem;
class TPopupMenu;
class TQuery;
class TSpeedButton;
class TsiLang;

class TF_Erro : public TForm {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    TSpeedButton* SpeedButton1;
    QPlainTextEdit* Memo1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Copiarinformaestcnicas1;
    TMenuItem* Fechar1;
    QString sMensagemTecnica;
    TsiLang* siLang_F_Erro;

    // The application's exception hook.
    void Translate(QObject* Sender, const Exception& E);
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

    // The text "Copiar informações técnicas" puts on the clipboard.
    QString InformacoesTecnicas() const;
    // Whether E says the connection to the database is gone.
    static bool ConexaoPerdida(const Exception& E);

private:
    void MostraErro(const Exception& E);
    QString TraduzMensagem(const QString& mensagem);
    void ListaInconsistencias();
    void LiberaInconsistencias();

    // A lost connection was shown in the action still running.
    bool m_conexaoPerdidaAvisada = false;
};

extern TGlobalForm<TF_Erro> F_Erro;
