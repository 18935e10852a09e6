#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>

TGlobalForm<TF_Erro> F_Erro;

namespace {

// Errors of the online accounting carry this marker (upper case only).
const QString MarcaContabilizacao = QStringLiteral("CTB_ONLINE");
const QString MensagemSemTexto = QStringLiteral("Ocorreu um erro sem descrição.");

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

    // The text for a lost connection is the form's own: with the connection gone the database
    // cannot be asked for it.
    siLang_F_Erro = new TsiLang(this);
    siLang_F_Erro->setObjectName("siLang_F_Erro");
    siLang_F_Erro->AddString(
        "IDS_ConexaoPerdida",
        {"A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.",
         "Se perdió la conexión con la base de datos. Cierre la ventana y entre nuevamente.",
         "The connection to the database was lost. Close the window and log in again."});
    siLang_F_Erro->SetLangDispatcher(DataModule_Library ? DataModule_Library->siLangDispatcher_Main
                                                        : nullptr);
}

void TF_Erro::Translate(QObject*, const Exception& E) {
    if (E.Message().contains(MarcaContabilizacao) && !ConexaoPerdida(E))
        ListaInconsistencias();
    else
        MostraErro(E);
}

bool TF_Erro::ConexaoPerdida(const Exception& E) {
    const auto* erro = dynamic_cast<const EDatabaseError*>(&E);
    if (!erro)
        return false;
    if (erro->IsConnectionLost())
        return true;
    // The driver's own refusal once it knows the connection is gone.
    return erro->NativeErrorCode().isEmpty() &&
           E.Message().contains(QLatin1String("database not open"), Qt::CaseInsensitive);
}

// The accounting records what made it fail; the listing shows it when there is anything, and the
// server's list is cleared whatever happened, so that the next accounting starts afresh.
void TF_Erro::ListaInconsistencias() {
    executa(Dialeto().RoutineCallStatement(Rotina::GravaInconsistencia));
    try {
        TF_ProcessarContabilizacaoInconsistencia* lista =
            Application()->CreateForm(F_ProcessarContabilizacaoInconsistencia);
        // A listing whose creation failed has had its error shown by the creation itself.
        if (!lista->CreatedWhole())
            Abort();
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

// The database's translation of the raw message; when the database cannot give one, the raw
// message itself, and for a lost connection what the user can do about it. Never an empty box.
void TF_Erro::MostraErro(const Exception& E) {
    QString texto;
    bool perdida = ConexaoPerdida(E);
    if (!perdida) {
        try {
            texto = TraduzMensagem(E.Message());
        } catch (const Exception& falha) {
            perdida = ConexaoPerdida(falha);
            texto = E.Message();
        }
    }
    if (perdida) {
        // Everything the action still tries after the loss fails the same way: the user is told
        // once, and the next action is told again.
        if (m_conexaoPerdidaAvisada)
            return;
        m_conexaoPerdidaAvisada = true;
        texto = siLang_F_Erro->GetText("IDS_ConexaoPerdida");
    }
    sMensagemTecnica = E.Message();
    if (texto.trimmed().isEmpty())
        texto = E.Message().trimmed().isEmpty() ? MensagemSemTexto : E.Message();
    Memo1->setPlainText(texto);
    Memo1->setFocus();
    ShowModal();
    if (perdida)
        QTimer::singleShot(0, this, [this] { m_conexaoPerdidaAvisada = false; });
}

QString TF_Erro::TraduzMensagem(const QString& mensagem) {
    TQuery q(this);
    q.SetDatabaseName(Data_Base);
    q.SQL().Add("select " + Dialeto().RoutineExpression(Rotina::MensagemErro, {":1"}) + " mensagem" +
                Dialeto().OneRowFrom());
    q.ParamByName("1").SetAsString(mensagem);
    q.Open();
    QString texto = q.FieldByName("mensagem")->AsString();
    texto.replace("\r\n", "\n");
    return texto;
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
