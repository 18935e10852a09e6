#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>

TF_Erro* F_Erro = nullptr;

namespace {

// Errors of the online accounting carry this marker (upper case only).
const QString MarcaContabilizacao = QStringLiteral("CTB_ONLINE");

void executa(const QStringList& statement) {
    TQuery q;
    q.SetDatabaseName(Data_Base);
    q.SQL().Assign(statement);
    q.ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* owner) : TForm(owner, "F_Erro") {
    SetCaption("Mensagem");
    SetBorderStyle(bsNone);
    SetClientSize(479, 208);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setFrameShape(QFrame::Box);
    Image1->setStyleSheet("QLabel#Image1 { border: 1px solid rgb(0,0,128); background: white; }");

    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    SpeedButton1 = new TSpeedButton(this, "SpeedButton1");
    SpeedButton1->SetCaption("&OK");
    SpeedButton1->SetBounds(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet("color: rgb(0,0,128); background: transparent;");

    PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->Add("Copiarinformaestcnicas1", "Copiar informações técnicas", {},
                                              [this](QObject* s) { Copiarinformaestcnicas1Click(s); });
    Fechar1 = PopupMenu1->Add("Fechar1", "Fechar", QKeySequence(Qt::Key_Return),
                              [this](QObject* s) { SpeedButton1Click(s); });
    TPopupMenu::Attach(Memo1, PopupMenu1);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(Memo1);
}

void TF_Erro::Translate(QObject*, const Exception& E) {
    if (E.Message().contains(MarcaContabilizacao))
        ListaInconsistencias();
    else
        MostraErro(E.Message());
}

// The accounting records what made it fail; the listing shows it when there is anything, and the
// server's list is cleared whatever happened, so that the next accounting starts afresh.
void TF_Erro::ListaInconsistencias() {
    executa(Dialeto().RoutineCallStatement(Rotina::GravaInconsistencia));
    try {
        TF_ProcessarContabilizacaoInconsistencia* lista =
            Application()->CreateForm(F_ProcessarContabilizacaoInconsistencia);
        lista->Q_Inconsistencia->Close();
        lista->Q_Inconsistencia->Open();
        if (lista->Q_Inconsistencia->RecordCount() > 0)
            lista->ShowModal();
    } catch (...) {
        try {
            LiberaInconsistencias();
        } catch (...) {
            // The error that stopped the listing is the one the user must see.
        }
        throw;
    }
    LiberaInconsistencias();
}

void TF_Erro::LiberaInconsistencias() {
    if (TF_ProcessarContabilizacaoInconsistencia* lista = F_ProcessarContabilizacaoInconsistencia) {
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        lista->Release();
    }
    executa(Dialeto().RoutineCallStatement(Rotina::ZeraInconsistencia));
    executa({"DELETE FROM MORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"});
}

void TF_Erro::MostraErro(const QString& mensagem) {
    sMensagemTecnica = mensagem;
    {
        TQuery q(this);
        q.SetDatabaseName(Data_Base);
        q.SQL().Add("select " + Dialeto().RoutineExpression(Rotina::MensagemErro, {":1"}) + " mensagem" +
                    Dialeto().OneRowFrom());
        q.ParamByName("1").SetAsString(mensagem);
        q.Open();
        QString texto = q.FieldByName("mensagem")->AsString();
        texto.replace("\r\n", "\n");
        Memo1->setPlainText(texto);
    }
    Memo1->setFocus();
    ShowModal();
}

void TF_Erro::SpeedButton1Click(QObject*) {
    SetModalResult(mrOk);
}

QString TF_Erro::InformacoesTecnicas() const {
    QString exibida = Memo1->toPlainText();
    exibida.replace("\n", "\r\n");
    const QStringList linhas = {"****** Mensagem Exibida ******", exibida, "",
                                "****** Mensagem Técnica ******", sMensagemTecnica};
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + "\r\n";
    return texto;
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    QGuiApplication::clipboard()->setText(InformacoesTecnicas());
}
