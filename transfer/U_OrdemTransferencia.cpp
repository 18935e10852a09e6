/*
 * Shows transfer orders in a grid and passes new, change and delete requests to a detail form that
 * it owns. The first search is built by one routine for both the reads sent ahead and the window's
 * own queries, so the two carry the same statements and values. Once shown, the window copies the
 * session's company and date into the search controls, and from then on DefineParametros binds
 * MainTable from those controls. Cancelling goes through its own dialog and statement, after which
 * the list is reopened. MainTable's events keep the cancel button in step with the current row and
 * stop a header from being posted without its transfer parameters.
 */
#include "U_OrdemTransferencia.h"

#include "U_OrdemTransferenciaCancelamento.h"
#include "U_OrdemTransferenciaDetalhe.h"
#include "U_OrdemTransferenciaSQL.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "framework/C_Form5.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

#include <QScopeGuard>
#include <iterator>

// Within this code the pointer is only cleared, by the destructor of the window it points at.
TF_OrdemTransferencia* F_OrdemTransferencia = nullptr;

namespace {

// Background of selected rows. The draw handler pairs it with clWhite text, so a lighter colour
// here would make the selected row hard to read.
const QColor CorSelecao(10, 36, 106);

// The situations' parameters of the list statement, in the order of their check boxes.
constexpr const char* Situacoes[] = {"PENDENTE", "LIBERADO_EXPEDICAO", "EXPEDIDO",    "EM_TRANSITO",
                                     "FECHADO",  "CANCELADO",          "RECEPCIONADO"};

// The statements of the company list and of the orders' list, the same for the window's queries
// and for the reads its entry sends ahead.
void PreparaConsultas(TQuery& empresas, TQuery& lista) {
    // Both callers must end up with the same text, because the answers sent ahead are taken only
    // by identical opens. Change a statement here, not at one of the callers.
    empresas.SQL().Assign(OrdemTransferenciaSQL::Empresas(Dialeto()));
    lista.SQL().Assign(OrdemTransferenciaSQL::Lista(Dialeto()));
}

} // namespace

// Binds the company, the period flag and the dates, but not the situations. Each caller binds
// those first: EnviaAbertura with 1 for every name, PreparaAbertura through DefineParametros.
void TF_OrdemTransferencia::PreparaPrimeiraPesquisa(TQuery& abertura, TQuery& lista,
                                                    double empresaPresumida) {
    const TSqlDialect& dialeto = Dialeto();
    // FormShow reads this row by the names EMPRESA and DATA, so the aliases must stay as they are.
    abertura.SQL().Assign({"SELECT " + OrdemTransferenciaSQL::EmpresaDaSessao(dialeto) + " EMPRESA, " +
                           dialeto.ServerDateExpression() + " DATA" + dialeto.OneRowFrom()});
    lista.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresaPresumida);
    lista.ParamByName("PERIODO").SetAsInteger(1);
    // The server works out both dates, since the window learns the server's date only from
    // abertura's answer. The 30 days must match the addDays(-30) in FormShow, or the dates on
    // screen would differ from those the first search used.
    lista.ParamByName("DATA_INICIAL").SetServerExpression(dialeto.ServerDateExpression(-30));
    lista.ParamByName("DATA_FINAL").SetServerExpression(dialeto.ServerDateExpression());
}

void TF_OrdemTransferencia::EnviaAbertura() {
    // These queries only carry statements and parameters to SendAhead. None is opened here; the
    // window later opens its own Q_Empresa, Q_Abertura and MainTable.
    TQuery direitos, empresas, abertura, lista;
    PreparaDireitos(direitos);
    for (TQuery* q : {&empresas, &abertura, &lista})
        q->SetDatabaseName(Data_Base);
    PreparaConsultas(empresas, lista);
    // Every situation, as its check box starts.
    for (const char* situacao : Situacoes)
        lista.ParamByName(situacao).SetAsInteger(1);
    // The session's real company is not known yet, so the search goes out for the presumed one.
    // FormShow compares the two and searches again if they differ.
    PreparaPrimeiraPesquisa(abertura, lista, DataModule_Library->EmpresaPresumida());
    TQuery::SendAhead({&direitos, &empresas, &abertura, &lista});
}

TF_OrdemTransferencia::TF_OrdemTransferencia(QWidget* owner) : TF_EntryGrid5(owner, "F_OrdemTransferencia") {
    SetCaption("Ordem de Transferência");
    SetClientSize(990, 537);

    Q_Empresa = new TQuery(this, "Q_Empresa");
    Q_Empresa->SetDatabaseName(Data_Base);
    DS_Empresa = new TDataSource(this, "DS_Empresa");
    DS_Empresa->SetDataSet(Q_Empresa);
    Q_Abertura = new TQuery(this, "Q_Abertura");
    Q_Abertura->SetDatabaseName(Data_Base);

    // MainTable gets its statement here but stays closed, as its parameters have no values until
    // PreparaAbertura.
    PreparaConsultas(*Q_Empresa, *MainTable);
    UPD_MainTable->InsertSQL().Assign(OrdemTransferenciaSQL::InsereCabecalho());
    UPD_MainTable->ModifySQL().Assign(OrdemTransferenciaSQL::AlteraCabecalho(Dialeto()));
    UPD_MainTable->DeleteSQL().Assign(OrdemTransferenciaSQL::ExcluiCabecalho(Dialeto()));
    // The statements also name the situation as read; the order is found again by its id alone.
    MainTable->KeyFields = "ID_ORDEM_TRANSFERENCIA";
    // Several of these handlers end in AtualizaCancelar, which uses B_Cancelar. MainTable must
    // therefore not open, scroll or close until the button has been created further down.
    MainTable->AfterInsert = [this](TDataSet* d) { MainTableAfterInsert(d); };
    MainTable->BeforePost = [this](TDataSet* d) { MainTableBeforePost(d); };
    MainTable->AfterOpen = [this](TDataSet* d) { MainTableAfterOpen(d); };
    MainTable->AfterScroll = [this](TDataSet* d) { MainTableAfterScroll(d); };
    // The list reopens often; a deleted or cancelled row changes which order is current.
    MainTable->AfterClose = [this](TDataSet*) { AtualizaCancelar(); };
    // The lambda takes the place of any handler set before it, so the base class's work after a
    // delete has to be called by hand. The button is updated last, when the row that follows the
    // deleted one is current.
    MainTable->AfterDelete = [this](TDataSet* d) {
        TF_EntryGrid5::MainTableAfterDelete(d);
        AtualizaCancelar();
    };

    CriaFiltro();

    // No criteria filter and no printed listing here.
    for (TSpeedButton* b : {B_Pesquisa_Principal, B_Filtro, B_Print}) {
        b->SetEnabled(false);
        b->SetVisible(false);
    }
    for (TMenuItem* m : {Filtro1, Imprime1}) {
        m->SetEnabled(false);
        m->SetVisible(false);
    }
    Template_Separator4 = CriaSeparador(ToolBar1, "Template_Separator4", 8, true);
    B_Cancelar = CriaBotao(ToolBar1, "B_Cancelar", "&Cancelar", "Cancelar Ordem de Transferência",
                           TGlyph::Cancel, {65, 26});
    B_Cancelar->OnClick = [this](QObject* s) { B_CancelarClick(s); };
    // In Spanish "En&contra" already answers Alt+C.
    siLang_F_EntryGrid5->AddCaption("B_Cancelar", {"&Cancelar", "Cance&lar"});
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };

    CriaGrade();
    // MainTable is still closed at this point, so the button starts disabled.
    AtualizaCancelar();
}

TF_OrdemTransferencia::~TF_OrdemTransferencia() {
    // Another list window may have taken over the global pointer in the meantime. Clearing it
    // without this test would lose the window that is still open.
    if (F_OrdemTransferencia == this)
        F_OrdemTransferencia = nullptr;
    // Freed while this window is still whole: the detail form's own release reads its list.
    m_detalhe.Release();
}

// Only stores how to make the form. The lambda holds this window's pointer, which is sound because
// m_detalhe is a member and goes away with the window, and the window is also passed as the form's
// owner.
void TF_OrdemTransferencia::DeclaraDetalhe() {
    m_detalhe.Declare([this] { return TForm::Create<TF_OrdemTransferenciaDetalhe>(this); });
}

void TF_OrdemTransferencia::CriaFiltro() {
    pnlFiltro = new TPanel(this, "pnlFiltro");
    pnlFiltro->setFixedHeight(118);
    SetAlign(pnlFiltro, alTop);

    lblEmpresa = new TLabel(pnlFiltro, "lblEmpresa", "Empresa");
    lblEmpresa->setGeometry(8, 8, 80, 15);
    cmbEmpresa = new TDBLookupComboBox(pnlFiltro, "cmbEmpresa");
    cmbEmpresa->setGeometry(8, 24, 380, 22);
    cmbEmpresa->SetListSource(DS_Empresa);
    cmbEmpresa->SetKeyField("CODIGO_EMPRESA");
    cmbEmpresa->SetListField("RAZAO_SOCIAL");

    // The check boxes' caption colours are the situations' colours, also for the list's rows.
    const auto situacao = [this](const QString& name, const QString& caption, const QColor& color, int left,
                                 int width) {
        auto* chk = new TCheckBox(pnlFiltro, name, caption);
        chk->setGeometry(left, 58, width, 18);
        // EnviaAbertura binds 1 for every situation on the strength of this. A box that started
        // unticked would make the show's search differ from the one sent ahead.
        chk->SetChecked(true);
        SetFontColor(chk, color);
        return chk;
    };
    // Each left edge is the previous box's left plus its width plus a gap of 8: 8 + 80 + 8 = 96,
    // then 96 + 135 + 8 = 239, and so on to 543 + 75 + 8 = 626. Widening one box means moving all
    // those to its right.
    chkPendente = situacao("chkPendente", "Pendente", clBlack, 8, 80);
    chkLiberadoExpedicao = situacao("chkLiberadoExpedicao", "Liberado Expedição", clTeal, 96, 135);
    chkExpedido = situacao("chkExpedido", "Expedido", clGreen, 239, 80);
    chkEmTransito = situacao("chkEmTransito", "Em Transito", clPurple, 327, 95);
    chkRecepcionado = situacao("chkRecepcionado", "Recepcionado", clFuchsia, 430, 105);
    chkFechado = situacao("chkFechado", "Fechado", clBlue, 543, 75);
    chkCancelado = situacao("chkCancelado", "Cancelado", clRed, 626, 85);

    // Not ticked here: FormShow does it, just before it fills in the dates.
    chkPeriodo = new TCheckBox(pnlFiltro, "chkPeriodo", "Período");
    chkPeriodo->setGeometry(8, 88, 72, 18);
    chkPeriodo->OnClick = [this](QObject* s) { chkPeriodoClick(s); };
    edtDataInicial = new TDBDateEdit(pnlFiltro, "edtDataInicial");
    edtDataInicial->setGeometry(84, 86, 90, 22);
    edtDataFinal = new TDBDateEdit(pnlFiltro, "edtDataFinal");
    edtDataFinal->setGeometry(182, 86, 90, 22);
}

void TF_OrdemTransferencia::CriaGrade() {
    cxGridPrincipal = new TPanel(this, "cxGridPrincipal");
    SetAlign(cxGridPrincipal, alClient);
    cxGridPrincipalDBTableView = new TGridView(cxGridPrincipal, "cxGridPrincipalDBTableView");
    SetAlign(cxGridPrincipalDBTableView, alClient);
    cxGridPrincipalDBTableView->SetDataSource(DS_MainTable);
    cxGridPrincipalDBTableView->SetColumnAutoWidth(true);
    cxGridPrincipalDBTableView->SetReadOnly(true);
    struct Coluna {
        const char* caption;
        const char* field;
        int width; // 0: the grid's default
    };
    const Coluna colunas[] = {
        {"Situação", "DESCRICAO_SITUACAO", 143},
        {"OT", "ID_ORDEM_TRANSFERENCIA", 79},
        {"Origem", "CODIGO_EMPRESA", 0},
        {"Destino", "CODIGO_EMPRESA_DESTINO", 0},
        {"Embarque", "DATA_EMBARQUE", 81},
        {"Chegada", "PREVISAO_CHEGADA", 91},
        {"Romaneio", "TRANSF_ROMANEIO", 87},
        {"Pedido", "TRANSF_SEQUENCIAL_PEDIDO", 73},
        {"Nota Saída", "TRANSF_NUMERO_NOTA_SAIDA", 99},
        {"Peso Líquido", "PESO", 98},
        {"Caixas", "QTDE_CAIXAS", 65},
        {"Valor Total", "VALOR_TOTAL", 112},
        {"", "SITUACAO", 0},
    };
    cxGridPrincipalDBTableView->BeginUpdate();
    for (const Coluna& c : colunas) {
        // The column's name is the view's name followed by the field, for example
        // cxGridPrincipalDBTableViewPESO, so two columns on the same field would share a name.
        TGridColumn* column = cxGridPrincipalDBTableView->CreateColumn(
            QStringLiteral("cxGridPrincipalDBTableView") + QString::fromLatin1(c.field));
        // Captions hold accented letters and are decoded as UTF-8. The field names are plain
        // ASCII, for which Latin-1 gives the same result.
        column->SetCaption(QString::fromUtf8(c.caption));
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetHeaderAlignment(Qt::AlignHCenter);
        if (c.width > 0)
            column->SetWidth(c.width);
    }
    // The letter column is hidden rather than dropped from the table above. The draw handler reads
    // this value to choose a row's colour, while the user sees DESCRICAO_SITUACAO.
    cxGridPrincipalDBTableView->ColumnByFieldName("SITUACAO")->SetVisible(false);
    cxGridPrincipalDBTableView->EndUpdate();
    cxGridPrincipalDBTableView->OnDblClick = [this](QObject* s) { cxGridPrincipalDBTableViewDblClick(s); };
    cxGridPrincipalDBTableView->OnCustomDrawCell = [this](TGridView* v, TGridCanvas& c,
                                                          const TGridCellViewInfo& i, bool& done) {
        cxGridPrincipalDBTableViewCustomDrawCell(v, c, i, done);
    };
}

// The detail form is declared here but not made, so opening the list does not pay for a form that
// may never be used.
void TF_OrdemTransferencia::FormCreate(QObject* Sender) {
    TF_EntryGrid5::FormCreate(Sender);
    DeclaraDetalhe();
    cxGridPrincipalDBTableView->SetStyles(TGridStyleSheet::WindowsStandard());
}

// The order matters. DefineParametros binds the ticked situations, but also a company and dates
// from controls that FormShow has not filled yet on a first show. PreparaPrimeiraPesquisa then
// replaces the company, the period and the dates with usable values.
QList<TQuery*> TF_OrdemTransferencia::PreparaAbertura() {
    // The situations checked; the first search's company and period.
    DefineParametros();
    PreparaPrimeiraPesquisa(*Q_Abertura, *MainTable, DataModule_Library->EmpresaPresumida());
    // FormShow reads both queries right after the base class's FormShow returns, so they have to
    // be open by then.
    return {Q_Empresa, Q_Abertura};
}

void TF_OrdemTransferencia::FormShow(QObject* Sender) {
    TF_EntryGrid5::FormShow(Sender);
    // The login's rights are known now.
    AtualizaCancelar();
    // A list shown again after its close makes its detail form anew.
    if (!m_detalhe)
        DeclaraDetalhe();
    // A login the host database gives no company sees nothing in the list: it is told why.
    if (Q_Empresa->IsEmpty())
        Dialogs::Warning("ATENÇÃO! O usuário não tem acesso a nenhuma empresa. Peça ao administrador do "
                         "sistema que lhe dê as empresas com que trabalha.");
    const int empresa = Q_Abertura->FieldByName("EMPRESA")->AsInteger();
    // Must be worked out before DefineParametros, which overwrites the parameter. Until then it
    // still holds the presumed company that the first search used. With 3 presumed and 5 answered
    // by the session, the result is true and the list is searched again for 5.
    const bool outraEmpresa = MainTable->ParamByName("CODIGO_EMPRESA").BoundValue().toDouble() != empresa;
    DataModule_Library->LembraEmpresa(empresa);
    cmbEmpresa->SetKeyValue(empresa);
    // chkPeriodoClick empties both date edits, so the box is set before the dates are filled in.
    // The other way round, a click raised by the change would wipe them.
    chkPeriodo->SetChecked(true);
    const QDate hoje = Q_Abertura->FieldByName("DATA")->AsDateTime().date();
    Q_Abertura->Close();
    edtDataFinal->SetDate(hoje);
    // With a server date of 31 March the period shown is 1 March to 31 March, the range the first
    // search asked the server for.
    edtDataInicial->SetDate(hoje.addDays(-30));
    // The search ran with these values: a reopen repeats it. The focus goes as the search button
    // leaves it.
    DefineParametros();
    // The host made another company current since the module last knew it: the search is the
    // session company's.
    if (outraEmpresa) {
        TCursorGuard ampulheta;
        MainTable->Close();
        MainTable->Open();
    }
    // Calls the base class's version on purpose. This window's own override would close the list
    // and run the search once more.
    TF_EntryGrid5::B_LocalizaClick(Sender);
}

void TF_OrdemTransferencia::FormClose(QObject* Sender, TCloseAction& Action) {
    TF_EntryGrid5::FormClose(Sender, Action);
    // The pointer is taken out and m_detalhe emptied before the form is freed, so code that runs
    // during the release and goes through Detalhe() does not reach a form being destroyed. The
    // next FormShow finds m_detalhe empty and declares it again.
    TF_OrdemTransferenciaDetalhe* detalhe = m_detalhe.Made();
    m_detalhe = nullptr;
    if (detalhe)
        detalhe->Free();
}

// Both dates are emptied whichever way the box goes. After ticking it, the user has to enter them
// again, and B_LocalizaClick refuses the search until both are there.
void TF_OrdemTransferencia::chkPeriodoClick(QObject*) {
    const bool periodo = chkPeriodo->Checked();
    for (TDBDateEdit* data : {edtDataInicial, edtDataFinal}) {
        data->Clear();
        data->SetReadOnly(!periodo);
        data->SetColor(periodo ? clWindow : clBtnFace);
    }
}

void TF_OrdemTransferencia::B_LocalizaClick(QObject* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    if (chkPeriodo->Checked()) {
        // Every refusal ends in Abort(), before MainTable is closed. The previous result therefore
        // stays on screen when the dates are wrong.
        const auto recusa = [](const QString& texto) {
            Dialogs::Warning(texto);
            Abort();
        };
        if (edtDataInicial->Date().isNull())
            recusa("ATENÇÃO! É necessário informar a Data Inicial. Por favor verifique.");
        if (edtDataFinal->Date().isNull())
            recusa("ATENÇÃO! É necessário informar a Data Final. Por favor verifique.");
        // Equal dates pass, so 10 March to 10 March searches a single day. This comparison relies
        // on the two tests above having ruled out empty dates.
        if (edtDataFinal->Date() < edtDataInicial->Date())
            recusa("ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor verifique.");
    }
    TCursorGuard ampulheta;
    // The new values are bound while the list is closed and take effect with the open that
    // follows.
    MainTable->Close();
    DefineParametros();
    MainTable->Open();
}

void TF_OrdemTransferencia::DefineParametros() {
    MainTable->ParamByName("CODIGO_EMPRESA").SetAsFloat(cmbEmpresa->KeyValue().toDouble());
    MainTable->ParamByName("PERIODO").SetAsInteger(chkPeriodo->Checked() ? 1 : 0);
    // The dates are bound even with the period off. In that case PERIODO is 0 and the edits are
    // normally empty, having been cleared by chkPeriodoClick.
    MainTable->ParamByName("DATA_INICIAL").SetAsDate(edtDataInicial->Date());
    MainTable->ParamByName("DATA_FINAL").SetAsDate(edtDataFinal->Date());
    // Must follow the order of Situacoes, not that of the screen, where Recepcionado stands before
    // Fechado and Cancelado. The assertion compares only the counts: swapping two boxes here would
    // still compile and filter by the wrong situations. Index 4, for example, binds FECHADO from
    // chkFechado.
    const TCheckBox* const marcadas[] = {chkPendente, chkLiberadoExpedicao, chkExpedido,    chkEmTransito,
                                         chkFechado,  chkCancelado,         chkRecepcionado};
    static_assert(std::size(marcadas) == std::size(Situacoes));
    for (std::size_t i = 0; i < std::size(Situacoes); ++i)
        MainTable->ParamByName(Situacoes[i]).SetAsInteger(marcadas[i]->Checked() ? 1 : 0);
}

// The detail form works on this window's MainTable through the pointer, so an insert or post it
// makes there runs MainTableAfterInsert and MainTableBeforePost here.
void TF_OrdemTransferencia::B_NovoClick(QObject*) {
    m_detalhe->NovoRegistro(MainTable);
    m_detalhe->AtualizaTotaisDaLista();
}

void TF_OrdemTransferencia::B_AlteraClick(QObject* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    m_detalhe->LeituraDaAbertura(MainTable);
    m_detalhe->AlteraRegistro(MainTable);
    m_detalhe->AtualizaTotaisDaLista();
}

void TF_OrdemTransferencia::cxGridPrincipalDBTableViewDblClick(QObject* Sender) {
    // A double click does not go through the button, so the button's state is tested here. Without
    // this, a user for whom changing is disabled could still open the order by double-clicking.
    if (B_Altera->Enabled())
        B_AlteraClick(Sender);
}

void TF_OrdemTransferencia::B_ExcluiClick(QObject* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    // Tests the situation held by the list's current row. Any letter other than P ends in the
    // warning and leaves the order untouched.
    if (MainTable->FieldByName("SITUACAO")->AsString() != "P") {
        Dialogs::Warning(
            "ATENÇÃO! Somente é possivel excluir uma Ordem de Transferencia que esteja Pendente.");
        return;
    }
    m_detalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_OrdemTransferencia::B_CancelarClick(QObject*) {
    // Repeats the button's condition, so a call that does not come from a click cannot cancel an
    // order that is already cancelled, or act on an empty list.
    if (!B_Cancelar->Enabled())
        return;
    TF_OrdemTransferenciaCancelamento* dialogo = TForm::Create<TF_OrdemTransferenciaCancelamento>(this);
    // Frees the dialog on every way out, including the early return and an exception from the
    // statement. It also keeps the dialog alive until its text has been read for
    // MOTIVO_CANCELAMENTO.
    const auto libera = qScopeGuard([dialogo] { dialogo->Free(); });
    if (dialogo->ShowModal() != mrOk)
        return;
    TCursorGuard ampulheta;
    {
        TQuery cancela;
        cancela.SetDatabaseName(Data_Base);
        cancela.SQL().Assign(OrdemTransferenciaSQL::CancelaOrdem(Dialeto()));
        // The order is taken from the list's current row, so this has to happen before MainTable
        // is closed below.
        cancela.ParamByName("ID_ORDEM_TRANSFERENCIA")
            .SetAsFloat(MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsFloat());
        cancela.ParamByName("MOTIVO_CANCELAMENTO").SetAsString(dialogo->edtMotivoCancelamento->Text());
        cancela.ExecSQLCommitted();
    }
    // The order was changed by a separate query, so MainTable still holds the old situation.
    // Reopening brings in the new one, and with it the row's colour and the state of the cancel
    // button.
    MainTable->Close();
    MainTable->Open();
}

void TF_OrdemTransferencia::MainTableAfterInsert(TDataSet*) {
    // The id is set at once, because KeyFields finds the row by it.
    MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")
        ->SetAsFloat(ProximoSequencial(Sequencia::OrdemTransferencia));
    // The text and the letter describe the same situation and must be changed together: the grid
    // shows the text, while the row colour, the delete check and the cancel button go by the
    // letter.
    MainTable->FieldByName("DESCRICAO_SITUACAO")->SetAsString("Pendente");
    MainTable->FieldByName("SITUACAO")->SetAsString("P");
    // The origin is the company at Q_Empresa's current record; the key value of cmbEmpresa is not
    // consulted here.
    MainTable->FieldByName("CODIGO_EMPRESA")->SetValue(Q_Empresa->FieldByName("CODIGO_EMPRESA")->Value());
    MainTable->FieldByName("SITUACAO_ENTRADA")->SetAsString("Aguardando Recepção");
    MainTable->FieldByName("SITUACAO_RECEPCAO")->SetAsString("Aguardando Recepção");
}

// ValidaParametros has already told the user what is missing, so Abort() only needs to stop the
// post. Nothing is written in that case.
void TF_OrdemTransferencia::MainTableBeforePost(TDataSet*) {
    if (!ValidaParametros())
        Abort();
}

void TF_OrdemTransferencia::MainTableAfterOpen(TDataSet* DataSet) {
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    // In these formats the 0 before the decimal point makes a zero total show as a digit instead
    // of a blank, and the zeros after it fix the decimals: a weight of 2.5 shows three of them, an
    // amount two.
    MainTable->FieldByName("QTDE_CAIXAS")->DisplayFormat = "###,###,##0";
    MainTable->FieldByName("PESO")->DisplayFormat = "###,###,##0.000";
    MainTable->FieldByName("VALOR_TOTAL")->DisplayFormat = "###,###,##0.00";
    AtualizaCancelar();
}

// Each row has its own situation, so moving from a pending order to a cancelled one has to disable
// the button.
void TF_OrdemTransferencia::MainTableAfterScroll(TDataSet*) {
    AtualizaCancelar();
}

// The order of the tests counts: SITUACAO is read only once the table is known to be open and to
// have a row. That is why this can be called from the constructor and after a close.
void TF_OrdemTransferencia::AtualizaCancelar() {
    // Cancelling changes the order: a login without the change right may not.
    B_Cancelar->SetEnabled(!NO_Update && MainTable->Active() && !MainTable->IsEmpty() &&
                           MainTable->FieldByName("SITUACAO")->AsString() != "C");
}

void TF_OrdemTransferencia::cxGridPrincipalDBTableViewCustomDrawCell(TGridView*, TGridCanvas& ACanvas,
                                                                     const TGridCellViewInfo& AViewInfo,
                                                                     bool&) {
    // Runs for every cell painted: the table of colours lives on the stack, nothing is allocated.
    const std::pair<char16_t, TCheckBox*> cores[] = {
        {u'P', chkPendente}, {u'L', chkLiberadoExpedicao}, {u'E', chkExpedido},    {u'T', chkEmTransito},
        {u'F', chkFechado},  {u'C', chkCancelado},         {u'R', chkRecepcionado}};
    // The size is tested before front(), which must not be called on an empty string. A value that
    // is empty, longer than one letter or not in the table leaves the font colour as the grid set
    // it.
    const QString situacao = AViewInfo.Value(QStringLiteral("SITUACAO")).toString();
    for (const auto& [letra, chk] : cores)
        if (situacao.size() == 1 && situacao.front() == letra)
            ACanvas.FontColor = FontColor(chk);
    // Comes after the situation's colour so that the selection wins: a selected cancelled order is
    // white on CorSelecao, not red.
    if (AViewInfo.Selected) {
        ACanvas.FontColor = clWhite;
        ACanvas.BrushColor = CorSelecao;
    }
    // Fills with the brush chosen above, so it has to come last. The handler draws no text itself
    // and leaves the done flag as it received it.
    ACanvas.FillRect(AViewInfo.Bounds);
}

// Both checks run and the later one wins. If origin 1 has no parameters and the pair 1 to 5 is
// missing as well, falta ends as ParNaoConfigurado and the message names 5 and 1. Without a
// destination only the origin is checked, and a check whose company is null is skipped.
bool TF_OrdemTransferencia::ValidaParametros() {
    enum { Configurado, OrigemSemParametros, ParNaoConfigurado } falta = Configurado;
    const TField* origem = MainTable->FieldByName("CODIGO_EMPRESA");
    const TField* destino = MainTable->FieldByName("CODIGO_EMPRESA_DESTINO");
    // True when the statement returns no row. Each call uses a query of its own, so MainTable and
    // its position are not disturbed while a post is under way.
    const auto vazia = [](const QStringList& sql, const QList<QPair<QString, double>>& parametros) {
        TQuery q;
        q.SetDatabaseName(Data_Base);
        q.SQL().Assign(sql);
        for (const auto& [nome, valor] : parametros)
            q.ParamByName(nome).SetAsFloat(valor);
        q.Open();
        return q.IsEmpty();
    };
    if (!origem->IsNull() &&
        vazia(OrdemTransferenciaSQL::ParametrosOrigem(), {{"CODIGO_EMPRESA", origem->AsFloat()}}))
        falta = OrigemSemParametros;
    if (!destino->IsNull() &&
        vazia(OrdemTransferenciaSQL::ParametrosDestino(),
              {{"CODIGO_EMPRESA", origem->AsFloat()}, {"CODIGO_EMPRESA_DESTINO", destino->AsFloat()}}))
        falta = ParNaoConfigurado;
    // There is no default case, so a compiler can warn when a new value is added to the enum
    // without a message.
    switch (falta) {
    case OrigemSemParametros:
        Dialogs::Warning("ATENÇÃO! Não existe Parâmetros de Transferência cadastro para esta empresa. Por "
                         "favor verifique!");
        return false;
    case ParNaoConfigurado:
        Dialogs::Error("ATENÇÃO! A empresa: " + QString::number(destino->AsInteger()) +
                       " não esta parametrizada como destino da empresa origem " +
                       QString::number(origem->AsInteger()) + ". \r\n" +
                       " Por favor, configure os Parâmetros de Transferência para a empresa selecionada!");
        return false;
    case Configurado:
        break;
    }
    return true;
}
