/*
 * Edits one transfer order on the record the list form already holds, so header controls write
 * straight into the list's dataset, while the items live in a query of this form with cached
 * updates. Showing the form opens the lookups and items, then sets controls by the order's
 * situation. Every item operation runs the same path: typed text written, header saved, the item
 * form run, items read again; posting an item triggers a check that may refuse it by raising an
 * abort. Release and its undo are server calls followed by a new search in the list. The order's
 * id, kept from the showing on, ties these steps to one order even when the list's position
 * changes.
 */
#include "U_OrdemTransferenciaDetalhe.h"

#include "U_OrdemTransferencia.h"
#include "U_OrdemTransferenciaDetalheProduto.h"
#include "U_OrdemTransferenciaDetalheSQL.h"
#include "U_OrdemTransferenciaRegras.h"
#include "U_OrdemTransferenciaSQL.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "framework/C_Form5.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TDBText.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

// Holds no pointer of its own: each use asks the list form for its detail, so nothing has to be
// kept in step when the detail is made or destroyed.
const TDetalheDaLista F_OrdemTransferenciaDetalhe;

// Yields null when there is no list form, so callers must test the result.
TF_OrdemTransferenciaDetalhe* TDetalheDaLista::Get() const {
    return F_OrdemTransferencia ? F_OrdemTransferencia->Detalhe().Get() : nullptr;
}

TF_OrdemTransferenciaDetalhe* TDetalheDaLista::Made() const {
    return F_OrdemTransferencia ? F_OrdemTransferencia->Detalhe().Made() : nullptr;
}

// The list is tested first, so without one the answer is false and its detail is not touched.
TDetalheDaLista::operator bool() const { return F_OrdemTransferencia && F_OrdemTransferencia->Detalhe(); }

namespace {

// Background of the selected item row, used with white text in the custom draw handler.
const QColor CorSelecao(10, 36, 106);
const QString SemTabelaPreco = QStringLiteral(
    "ATENÇÃO! É necessário informar a Tabela de Preço, cadastro de Parâmetros de Transferência. Por favor "
    "verifique!");

// A caption above the control that will sit at left, top.
TLabel* Rotulo(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    auto* label = new TLabel(parent, name, caption);
    // The caption starts 16 pixels above the control: for a control placed at top 26 it sits at
    // 10. A caller that moves a control must move its caption by the same amount.
    label->move(left, top - 16);
    label->adjustSize();
    return label;
}

// The order's number and situation: bold navy in a large font.
TDBText* TextoDestaque(QWidget* parent, const QString& name, TDataSource* source, const QString& field) {
    auto* text = new TDBText(parent, name);
    text->SetDataSource(source);
    text->SetDataField(field);
    QFont font = text->font();
    font.setPointSize(14);
    font.setBold(true);
    text->setFont(font);
    SetFontColor(text, clNavy);
    return text;
}

// A value filled in by later processes, with its caption on its left.
TDBText* Texto(QWidget* parent, const QString& field, const QString& caption, int top, TDataSource* source) {
    // Both object names derive from the field: TRANSF_ROMANEIO gives lblTRANSF_ROMANEIO and
    // txtTRANSF_ROMANEIO. A field can therefore appear once under a parent without two controls
    // sharing a name.
    auto* label = new TLabel(parent, "lbl" + field, caption);
    label->setGeometry(8, top, 92, 16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* text = new TDBText(parent, "txt" + field);
    text->SetDataSource(source);
    text->SetDataField(field);
    text->setGeometry(106, top, 186, 16);
    SetFontColor(text, clNavy);
    return text;
}

// The key and the shown name are the same for origin and destination; what differs is the order
// field that receives the key and the list to choose from.
TDBLookupComboBox* ComboEmpresa(QWidget* parent, const QString& name, TDataSource* source,
                                const QString& field, TDataSource* list) {
    auto* combo = new TDBLookupComboBox(parent, name);
    combo->SetDataSource(source);
    combo->SetDataField(field);
    combo->SetListSource(list);
    combo->SetKeyField("CODIGO_EMPRESA");
    combo->SetListField("RAZAO_SOCIAL");
    return combo;
}

TDBDateEdit* Data(QWidget* parent, const QString& name, TDataSource* source, const QString& field) {
    auto* edit = new TDBDateEdit(parent, name);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

// The query is prepared but not opened. Whoever uses it binds the parameters first and then opens
// it, alone or together with others.
TQuery* Consulta(QObject* owner, const QString& name, const QStringList& sql) {
    auto* query = new TQuery(owner, name);
    query->SetDatabaseName(Data_Base);
    query->SQL().Assign(sql);
    return query;
}

// An insert counts as editing as well, and a missing table counts as not editing, so callers need
// no null test.
bool editando(const TDataSet* table) {
    return table && (table->State() == dsEdit || table->State() == dsInsert);
}

// Control does not come back from here: Abort leaves by exception, and the callers rely on it,
// having no return after the call.
void Recusa(const QString& texto) {
    Dialogs::Warning(texto);
    Abort();
}

} // namespace

// Order matters here: the queries and data sources must exist before CriaCabecalho and CriaItens
// bind controls to them, and the release button before PosicionaBotoes puts it on the toolbar.
TF_OrdemTransferenciaDetalhe::TF_OrdemTransferenciaDetalhe(TF_OrdemTransferencia* owner)
    : TF_DetailGrid5(owner, "F_OrdemTransferenciaDetalhe"), m_lista(owner) {
    SetCaption("Detalhe Ordem Transferência");
    SetClientSize(1000, 640);

    B_LiberarExpedicao =
        CriaBotao(ToolBar1, "B_LiberarExpedicao", "&Liberar", "Liberar", TGlyph::Release, {120, 26});
    B_LiberarExpedicao->OnClick = [this](QObject* s) { B_LiberarExpedicaoClick(s); };

    Q_Empresa = Consulta(this, "Q_Empresa", OrdemTransferenciaSQL::Empresas(Dialeto()));
    DS_Empresa = new TDataSource(this, "DS_Empresa");
    DS_Empresa->SetDataSet(Q_Empresa);
    // Unlike the origin's list, this one depends on a company: its CODIGO_EMPRESA parameter must
    // be set to the origin before each opening.
    Q_EmpresaDestino = Consulta(this, "Q_EmpresaDestino", OrdemTransferenciaSQL::Empresas(Dialeto(), true));
    DS_EmpresaDestino = new TDataSource(this, "DS_EmpresaDestino");
    DS_EmpresaDestino->SetDataSet(Q_EmpresaDestino);
    Q_Parametros = Consulta(this, "Q_Parametros", OrdemTransferenciaDetalheSQL::Parametros());
    Q_DiasTransito = Consulta(this, "Q_DiasTransito", OrdemTransferenciaDetalheSQL::DiasTransito());
    Q_Totais = Consulta(this, "Q_Totais", OrdemTransferenciaDetalheSQL::Totais());
    ConsultasItem = new OrdemTransferenciaRegras::TConsultasItem(this);

    Q_OrdemTransferenciaItem =
        Consulta(this, "Q_OrdemTransferenciaItem", OrdemTransferenciaDetalheSQL::Itens());
    UPD_OrdemTransferenciaItem = new TUpdateSQL(this, "UPD_OrdemTransferenciaItem");
    UPD_OrdemTransferenciaItem->InsertSQL().Assign(OrdemTransferenciaDetalheSQL::InsereItem());
    UPD_OrdemTransferenciaItem->ModifySQL().Assign(OrdemTransferenciaDetalheSQL::AlteraItem(Dialeto()));
    UPD_OrdemTransferenciaItem->DeleteSQL().Assign(OrdemTransferenciaDetalheSQL::ExcluiItem(Dialeto()));
    // With cached updates a posted item stays in memory until it is applied, and the three
    // statements of the update object are what then writes it. A new item column has to be added
    // to those statements as well as to the select.
    Q_OrdemTransferenciaItem->CachedUpdates = true;
    Q_OrdemTransferenciaItem->UpdateObject = UPD_OrdemTransferenciaItem;
    Q_OrdemTransferenciaItem->AfterInsert = [this](TDataSet* d) { Q_OrdemTransferenciaItemAfterInsert(d); };
    Q_OrdemTransferenciaItem->AfterOpen = [this](TDataSet* d) { Q_OrdemTransferenciaItemAfterOpen(d); };
    Q_OrdemTransferenciaItem->BeforePost = [this](TDataSet* d) { Q_OrdemTransferenciaItemBeforePost(d); };
    DS_OrdemTransferenciaItem = new TDataSource(this, "DS_OrdemTransferenciaItem");
    DS_OrdemTransferenciaItem->SetDataSet(Q_OrdemTransferenciaItem);

    // The header is bound to the list's own data source, so there is no second copy of the order:
    // an edit here is an edit of the list's current record.
    CriaCabecalho(owner->DS_MainTable);
    CriaItens();
    PosicionaBotoes();
    SetActiveControl(cmbEmpresa);
}

// The list's reference is cleared only if it still points at this form; if it already holds
// another detail, that one must not be lost.
TF_OrdemTransferenciaDetalhe::~TF_OrdemTransferenciaDetalhe() {
    if (m_lista->Detalhe().Made() == this)
        m_lista->Detalhe() = nullptr;
}

void TF_OrdemTransferenciaDetalhe::CriaCabecalho(TDataSource* cabecalho) {
    pnlCabecalho = new TPanel(this, "pnlCabecalho");
    pnlCabecalho->setFixedHeight(250);
    SetAlign(pnlCabecalho, alTop);

    lblOrdemTransferencia = Rotulo(pnlCabecalho, "lblOrdemTransferencia", "Ordem Transferência", 8, 26);
    txtOrdemTransferencia =
        TextoDestaque(pnlCabecalho, "txtOrdemTransferencia", cabecalho, "ID_ORDEM_TRANSFERENCIA");
    txtOrdemTransferencia->setGeometry(8, 26, 180, 26);
    lblSituacao = Rotulo(pnlCabecalho, "lblSituacao", "Situação", 350, 26);
    txtSituacao = TextoDestaque(pnlCabecalho, "txtSituacao", cabecalho, "DESCRICAO_SITUACAO");
    txtSituacao->setGeometry(350, 26, 330, 26);

    lblEmpresa = Rotulo(pnlCabecalho, "lblEmpresa", "Empresa", 8, 76);
    cmbEmpresa = ComboEmpresa(pnlCabecalho, "cmbEmpresa", cabecalho, "CODIGO_EMPRESA", DS_Empresa);
    cmbEmpresa->setGeometry(8, 76, 330, 22);
    // Enter and exit work as a pair: the first remembers the company, the second compares with it
    // to decide whether the destinations must be read again.
    cmbEmpresa->OnEnter = [this](QObject* s) { cmbEmpresaEnter(s); };
    cmbEmpresa->OnExit = [this](QObject* s) { cmbEmpresaExit(s); };
    lblDestino = Rotulo(pnlCabecalho, "lblDestino", "Destino", 350, 76);
    cmbDestino =
        ComboEmpresa(pnlCabecalho, "cmbDestino", cabecalho, "CODIGO_EMPRESA_DESTINO", DS_EmpresaDestino);
    cmbDestino->setGeometry(350, 76, 330, 22);
    cmbDestino->OnExit = [this](QObject* s) { cmbDestinoExit(s); };
    cmbDestino->OnCloseUp = [this](QObject* s) { cmbDestinoCloseUp(s); };

    lblDataExpedicao = Rotulo(pnlCabecalho, "lblDataExpedicao", "Data Embarque", 8, 124);
    edtDataExpedicao = Data(pnlCabecalho, "edtDataExpedicao", cabecalho, "DATA_EMBARQUE");
    edtDataExpedicao->setGeometry(8, 124, 100, 22);
    edtDataExpedicao->OnExit = [this](QObject* s) { edtDataExpedicaoExit(s); };
    lblPrevisaoChegada = Rotulo(pnlCabecalho, "lblPrevisaoChegada", "Previsão Chegada", 120, 124);
    editPrevisaoChegada = Data(pnlCabecalho, "editPrevisaoChegada", cabecalho, "PREVISAO_CHEGADA");
    editPrevisaoChegada->setGeometry(120, 124, 100, 22);
    // Only orders of operation 'A' carry a slaughter date.
    pnlDataAbate = new TPanel(pnlCabecalho, "pnlDataAbate");
    pnlDataAbate->setGeometry(232, 104, 120, 44);
    lblDataAbate = Rotulo(pnlDataAbate, "lblDataAbate", "Data Abate", 0, 20);
    edtDataAbate = Data(pnlDataAbate, "edtDataAbate", cabecalho, "DATA_ABATE");
    edtDataAbate->setGeometry(0, 20, 100, 22);
    // Starts hidden; cmbDestinoExit shows it once the parameters of the origin and destination
    // pair are known.
    pnlDataAbate->hide();

    lblObservacaoExpedicao = Rotulo(pnlCabecalho, "lblObservacaoExpedicao", "Observação Expedição", 8, 172);
    edtObservacaoExpedicao = new TDBMemo(pnlCabecalho, "edtObservacaoExpedicao");
    edtObservacaoExpedicao->SetDataSource(cabecalho);
    edtObservacaoExpedicao->SetDataField("OBSERVACAO_EXPEDICAO");
    edtObservacaoExpedicao->setGeometry(8, 172, 672, 70);

    // What shipping and the destination recorded later: shown, never written.
    grpNFeTransferencia = new QGroupBox("NFe Transferência", pnlCabecalho);
    grpNFeTransferencia->setObjectName("grpNFeTransferencia");
    grpNFeTransferencia->setGeometry(692, 4, 300, 150);
    const QList<QPair<QString, QString>> nfe{{"TRANSF_NUMERO_NOTA_SAIDA", "NFe"},
                                             {"TRANSF_DATA_EMISSAO_NS", "Data Emissão"},
                                             {"RAZAO_TRANSPORTADORA", "Transportadora"},
                                             {"TRANSF_PLACA_VEICULO", "Placa"},
                                             {"TRANSF_ROMANEIO", "Romaneio"},
                                             {"TRANSF_SEQUENCIAL_PEDIDO", "Pedido"}};
    // Rows are 20 pixels apart from 22 on, so the sixth starts at 122 and ends at 138 inside a box
    // 150 high. A seventh would run past the edge unless the box grows.
    for (int i = 0; i < nfe.size(); ++i)
        Texto(grpNFeTransferencia, nfe[i].first, nfe[i].second, 22 + 20 * i, cabecalho);
    grpProcessoRecepcao = new QGroupBox("Processo de Recepção", pnlCabecalho);
    grpProcessoRecepcao->setObjectName("grpProcessoRecepcao");
    grpProcessoRecepcao->setGeometry(692, 160, 300, 82);
    Texto(grpProcessoRecepcao, "SITUACAO_ENTRADA", "Nota Entrada", 24, cabecalho)->setWordWrap(true);
    Texto(grpProcessoRecepcao, "SITUACAO_RECEPCAO", "Recepção", 50, cabecalho)->setWordWrap(true);
}

void TF_OrdemTransferenciaDetalhe::CriaItens() {
    PageControl1 = new TPageControl(this, "PageControl1");
    SetAlign(PageControl1, alClient);
    tsProdutos = new TTabSheet(PageControl1, "tsProdutos", "Produtos");

    pnlBotoesProduto = new TPanel(tsProdutos, "pnlBotoesProduto");
    pnlBotoesProduto->setFixedWidth(40);
    SetAlign(pnlBotoesProduto, alRight);
    // Builds one button of the column beside the grid. The handler is a pointer to a member
    // function captured by value, so it stays valid after this method returns. Buttons are 28 high
    // and placed 32 apart, which leaves gaps of 4.
    const auto botao = [this](const QString& name, const QString& hint, TGlyph glyph, int top,
                              void (TF_OrdemTransferenciaDetalhe::*handler)(QObject*)) {
        auto* b = new TSpeedButton(pnlBotoesProduto, name);
        b->SetGlyph(glyph);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->SetBounds(6, top, 28, 28);
        b->OnClick = [this, handler](QObject* s) { (this->*handler)(s); };
        return b;
    };
    btnAdicionaProduto = botao("btnAdicionaProduto", "Inclui Item", TGlyph::Add, 8,
                               &TF_OrdemTransferenciaDetalhe::btnAdicionaProdutoClick);
    btnAlteraProduto = botao("btnAlteraProduto", "Altera Itens Pedido", TGlyph::Edit, 40,
                             &TF_OrdemTransferenciaDetalhe::btnAlteraProdutoClick);
    btnExcluirProduto = botao("btnExcluirProduto", "Exclui Item", TGlyph::Delete, 72,
                              &TF_OrdemTransferenciaDetalhe::btnExcluirProdutoClick);

    cxGridProduto = new TPanel(tsProdutos, "cxGridProduto");
    SetAlign(cxGridProduto, alClient);
    TGridBandedView* view = new TGridBandedView(cxGridProduto, "cxGridProdutoDBBandedTableView");
    cxGridProdutoDBBandedTableView = view;
    SetAlign(view, alClient);
    view->SetDataSource(DS_OrdemTransferenciaItem);
    // Cells are never edited in place: an item changes through the item form, so that the header
    // is saved first and the totals follow.
    view->SetReadOnly(true);
    view->SetColumnAutoWidth(true);
    view->SetShowFooter(true);
    // The bands are made before the column table because its rows take their Index().
    TGridBand* expedido = view->CreateBand("cxGridProdutoDBBandedTableViewBandExpedido");
    expedido->SetCaption("Expedido");
    TGridBand* recebido = view->CreateBand("cxGridProdutoDBBandedTableViewBandRecebido");
    recebido->SetCaption("Recebido");
    // One row describes one grid column; an empty caption marks a column that exists but is not
    // shown, and a null footer one without a sum.
    struct Coluna {
        const char* caption;
        const char* field;
        int band; // -1: none
        const char* footer;
        int width = 0; // pixels; 0 leaves the view's default
    };
    const Coluna colunas[] = {
        {"Produto", "CODIGO_PRODUTO", -1, nullptr},
        // Wide enough for a product's whole name.
        {"Descrição", "DESCRICAO_PRODUTO", -1, nullptr, 280},
        {"Quantidade", "QUANTIDADE", -1, "###,###,##0.000"},
        {"Und", "TIPO_UNIDADE_MEDIDA", -1, nullptr},
        {"Quantidade", "QUANTIDADE_EXPEDIDO", expedido->Index(), "###,###,##0"},
        {"Peso", "PESO_EXPEDIDO", expedido->Index(), "###,###,##0.000"},
        {"Unitáro", "VALOR_UNITARIO", -1, nullptr},
        {"Total", "VALOR_TOTAL", -1, "###,###,##0.00"},
        {"Quantidade", "QUANTIDADE_RECEBIDA", recebido->Index(), "###,###,##0"},
        {"Peso", "PESO_RECEBIDO", recebido->Index(), "###,###,##0.000"},
        {"", "ID_ORDEM_TRANSFERENCIA_ITEM", -1, nullptr},
        {"", "ID_ORDEM_TRANSFERENCIA", -1, nullptr},
        {"", "SEQUENCIAL_PRODUTO", -1, nullptr},
        {"", "TIPO_UNIDADE", -1, nullptr},
    };
    for (const Coluna& c : colunas) {
        // The name comes from the field and not from the caption, since captions repeat: three
        // columns are called Quantidade.
        TGridColumn* column = view->CreateColumn(QStringLiteral("cxGridProdutoDBBandedTableView") +
                                                 QString::fromLatin1(c.field));
        // Captions carry accents and are read as UTF-8; field names are plain ASCII, for which
        // Latin-1 is enough.
        column->SetCaption(QString::fromUtf8(c.caption));
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetBandIndex(c.band);
        // Compares the first character with the terminator, so "" hides the column; the keys and
        // codes at the end of the table are present in the view this way without being seen.
        column->SetVisible(*c.caption != '\0');
        if (c.footer)
            column->SetFooter(skSum, QString::fromLatin1(c.footer));
        if (c.width > 0)
            column->SetWidth(c.width);
    }
    // A double click takes the same way as the button, and EditaItem tests that button, so on a
    // locked order the click does nothing.
    view->OnDblClick = [this](QObject* s) { btnAlteraProdutoClick(s); };
    view->OnCustomDrawCell = [this](TGridView* v, TGridCanvas& c, const TGridCellViewInfo& i, bool& done) {
        cxGridProdutoDBBandedTableViewCustomDrawCell(v, c, i, done);
    };
    // Insert, Enter and Ctrl+Delete in the grid work on its items.
    Adiciona1->OnClick = [this](QObject* s) { btnAdicionaProdutoClick(s); };
    Modifica1->OnClick = [this](QObject* s) { btnAlteraProdutoClick(s); };
    Exclui1->OnClick = [this](QObject* s) { btnExcluirProdutoClick(s); };
    TPopupMenu::Attach(view, PopupMenu2);
}

void TF_OrdemTransferenciaDetalhe::FormCreate(QObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    cxGridProdutoDBBandedTableView->SetStyles(TGridStyleSheet::WindowsStandard());
}

// Binds the reads the showing is about to need from the order query given, before the form reads
// them itself. The destination parameters go through ParametrosDestino, as they do in
// cmbDestinoExit, so both ask with the same statement. A read added to the showing can be added
// here too, bound with the same values.
void TF_OrdemTransferenciaDetalhe::LeituraDaAbertura(TQuery* Ordem) {
    Q_EmpresaDestino->ParamByName("CODIGO_EMPRESA").SetAsFloat(Ordem->FieldByName("CODIGO_EMPRESA")->AsFloat());
    Q_OrdemTransferenciaItem->ParamByName("ID_ORDEM_TRANSFERENCIA")
        .SetAsFloat(Ordem->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsFloat());
    TQuery destino;
    ParametrosDestino(destino, *Ordem);
    TQuery::ReadWithNext({Q_Empresa, Q_EmpresaDestino, Q_OrdemTransferenciaItem, &destino});
}

void TF_OrdemTransferenciaDetalhe::FormShow(QObject* Sender) {
    // What was read ahead for the showing serves it only.
    const auto esquece = qScopeGuard([this] { MainTable->ResolveDatabase().ForgetReadAhead(); });
    TF_DetailGrid5::FormShow(Sender);
    // Closed first so that the opening reads the companies again, since the form may be shown more
    // than once.
    Q_Empresa->Close();
    Q_Empresa->Open();
    // Both start equal, so leaving the origin combo without a change does not read the
    // destinations a second time.
    oldEmpresa = newEmpresa = cmbEmpresa->KeyValue().toDouble();
    Q_EmpresaDestino->Close();
    Q_EmpresaDestino->ParamByName("CODIGO_EMPRESA").SetAsFloat(newEmpresa);
    Q_EmpresaDestino->Open();
    // Must be set before ReabreItens, which binds this member and not the table's field. It stays
    // the form's order for saves, release and the search after it.
    vIdOrdemTransferencia = MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsFloat();
    ReabreItens();
    AjustaBotaoLiberacao(MainTable->FieldByName("TRANSF_SEQUENCIAL_PEDIDO")->AsFloat());
    // Only the first character of the situation decides what is enabled.
    AplicaSituacao(MainTable->FieldByName("SITUACAO")->AsString().left(1));
    SetActiveControl(cmbEmpresa);
    // Runs after AplicaSituacao because it combines the slaughter date rule with
    // m_itensPermitidos, which that method has just set; the other way round, the item buttons
    // would be enabled again for an order of operation 'A'.
    if (MainTable->State() == dsEdit)
        cmbDestinoExit(nullptr);
}

// An order that is no longer pending is only looked at: whatever its controls hold is let go
// without a question, so closing never writes it.
void TF_OrdemTransferenciaDetalhe::FormClose(QObject* Sender, TCloseAction& Action) {
    // OldValue gives the situation as it was read, whatever the edit has put in the field since.
    // The cancel comes before the base close, which would otherwise find the table still being
    // edited.
    if (MainTable && MainTable->State() == dsEdit &&
        MainTable->FieldByName("SITUACAO")->OldValue().toString() != "P")
        MainTable->Cancel();
    TF_DetailGrid5::FormClose(Sender, Action);
}

// The guard for values the form fills in by itself, the operation and the expected arrival: the
// table must accept writes and the order must still be pending.
bool TF_OrdemTransferenciaDetalhe::CabecalhoEditavel() const {
    return editando(MainTable) && MainTable->FieldByName("SITUACAO")->AsString() == "P";
}

// Binds the order kept by the form, not the list's current record, so the items stay those of the
// order shown even if the list has moved. The close is needed for the new parameter to take
// effect.
void TF_OrdemTransferenciaDetalhe::ReabreItens() {
    Q_OrdemTransferenciaItem->Close();
    Q_OrdemTransferenciaItem->ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsFloat(vIdOrdemTransferencia);
    Q_OrdemTransferenciaItem->Open();
}

// --- origin and destination

void TF_OrdemTransferenciaDetalhe::cmbEmpresaEnter(QObject*) {
    // An empty combo gives 0 here, and likewise on exit, so empty to empty counts as no change.
    oldEmpresa = cmbEmpresa->KeyValue().toDouble();
}

void TF_OrdemTransferenciaDetalhe::cmbEmpresaExit(QObject*) {
    newEmpresa = cmbEmpresa->KeyValue().toDouble();
    // Entered with company 3 and left with 5, the destinations are read again for 5; left with 3,
    // the open list stays as it is.
    if (newEmpresa != oldEmpresa) {
        Q_EmpresaDestino->Close();
        Q_EmpresaDestino->ParamByName("CODIGO_EMPRESA").SetAsFloat(newEmpresa);
        Q_EmpresaDestino->Open();
    }
    // The check for parameters runs at every exit, changed or not. It only informs: the user can
    // leave the field, and the item operations make their own check of the parameters.
    const TField* origem = MainTable->FieldByName("CODIGO_EMPRESA");
    TQuery parametros;
    parametros.SetDatabaseName(Data_Base);
    parametros.SQL().Assign(OrdemTransferenciaSQL::ParametrosOrigem());
    parametros.ParamByName("CODIGO_EMPRESA").SetValue(origem->Value());
    parametros.Open();
    if (parametros.IsEmpty())
        Dialogs::Error(
            "Não há Parametros de Transferência cadastrados para a empresa: " + origem->AsString() +
            ". \r\nPor favor, configure os Parâmetros de Transferência para a empresa selecionada!");
}

void TF_OrdemTransferenciaDetalhe::cmbDestinoExit(QObject*) {
    // Hidden before anything is known, so both early returns, no destination and no parameters,
    // leave no slaughter date on screen.
    pnlDataAbate->hide();
    if (cmbDestino->Text().isEmpty())
        return;
    const TField* origem = MainTable->FieldByName("CODIGO_EMPRESA");
    const TField* destino = MainTable->FieldByName("CODIGO_EMPRESA_DESTINO");
    TQuery par;
    // Takes the pair from the record and not from the combos, so the operation found belongs to
    // what would be saved.
    ParametrosDestino(par, *MainTable);
    par.Open();
    if (par.IsEmpty()) {
        Dialogs::Error(
            "A empresa: " + destino->AsString() + " não esta parametrizada como destino da empresa origem " +
            origem->AsString() +
            ". \r\nPor favor, configure os Parâmetros de Transferência para a empresa selecionada!");
        return;
    }
    const QVariant operacao = par.FieldByName("OPERACAO")->Value();
    // The value is compared before it is written so that merely visiting the combo does not turn
    // an unchanged header into a changed one, which GravaCabecalho would then save.
    TField* campo = MainTable->FieldByName("OPERACAO");
    // Only a pending order takes the operation; one that moved on keeps what it was given.
    if (CabecalhoEditavel() && campo->Value().toString() != operacao.toString())
        campo->SetValue(operacao);
    pnlDataAbate->setVisible(operacao.toString() == "A");
    // An order of operation 'A' keeps its item buttons disabled even while pending. The test is
    // isHidden and not isVisible, because a child widget also counts as not visible while its
    // window has not been shown yet, which is the case when FormShow gets here early.
    HabilitaBotoesItem(pnlDataAbate->isHidden() && m_itensPermitidos);
}

// Only prepares the query: the caller opens it or hands it over to be read ahead. Taking any
// dataset lets the opening pass the list's query and the other callers the main table.
void TF_OrdemTransferenciaDetalhe::ParametrosDestino(TQuery& par, const TDataSet& Ordem) {
    par.SetDatabaseName(Data_Base);
    par.SQL().Assign(OrdemTransferenciaSQL::ParametrosDestino());
    par.ParamByName("CODIGO_EMPRESA").SetValue(Ordem.FieldByName("CODIGO_EMPRESA")->Value());
    par.ParamByName("CODIGO_EMPRESA_DESTINO").SetValue(Ordem.FieldByName("CODIGO_EMPRESA_DESTINO")->Value());
}

// Choosing from the list applies the destination's rules at once instead of waiting for the focus
// to move; leaving the combo runs them again with the same result.
void TF_OrdemTransferenciaDetalhe::cmbDestinoCloseUp(QObject*) {
    cmbDestinoExit(nullptr);
}

// The menu items are left as they are. That does no harm when they stay enabled, since their
// handlers test the buttons before doing anything.
void TF_OrdemTransferenciaDetalhe::HabilitaBotoesItem(bool enabled) {
    for (TSpeedButton* b : {btnAdicionaProduto, btnAlteraProduto, btnExcluirProduto})
        Habilita(b, enabled);
}

// The expected arrival of a pending order being edited, from the transit days of its pair; one
// already filled in stays. Without a shipping date there is nothing to count from: the arrival
// stays empty until a date is entered.
void TF_OrdemTransferenciaDetalhe::edtDataExpedicaoExit(QObject*) {
    // A date already present, typed or computed earlier, ends the method, so changing the shipping
    // date later does not move the arrival.
    TField* chegada = MainTable->FieldByName("PREVISAO_CHEGADA");
    if (!chegada->IsNull() || !CabecalhoEditavel())
        return;
    // An empty shipping date comes out as an invalid QDate, which the next test catches.
    const QDate embarque = MainTable->FieldByName("DATA_EMBARQUE")->AsDateTime().date();
    if (!embarque.isValid())
        return;
    Q_DiasTransito->Close();
    Q_DiasTransito->ParamByName("CODIGO_EMPRESA").SetValue(MainTable->FieldByName("CODIGO_EMPRESA")->Value());
    Q_DiasTransito->ParamByName("CODIGO_EMPRESA_DESTINO")
        .SetValue(MainTable->FieldByName("CODIGO_EMPRESA_DESTINO")->Value());
    Q_DiasTransito->Open();
    // No row for the pair counts as zero days, which makes the arrival the shipping day itself.
    const int dias =
        Q_DiasTransito->IsEmpty() ? 0 : Q_DiasTransito->FieldByName("DIAS_TRANSITO")->AsInteger();
    Q_DiasTransito->Close();
    // Shipping on the 10th with 3 transit days gives the 13th; with 0 or a negative number it
    // stays the 10th.
    chegada->SetValue(dias > 0 ? embarque.addDays(dias) : embarque);
}

// --- order data

void TF_OrdemTransferenciaDetalhe::buscaDadosPedido(
    const QList<TQuery*>& comDados, const std::function<QList<TQuery*>(TQuery*, TQuery*)>& dependentes) {
    // Cleared before reading, so that a pair without order data, or a failed read, does not leave
    // the codes of an earlier call to be used in the checks.
    vCodigoRepresentante = vCodigoCliente = vSequencialRegiaoVenda = vIdEspecieCobranca = 0;
    const double destino = MainTable->FieldByName("CODIGO_EMPRESA_DESTINO")->AsFloat();
    // An empty destination reads as 0. Then no order data is asked for, the four codes stay 0, and
    // only the caller's own queries are opened.
    const bool comDestino = destino > 0;
    TQuery dados, especie;
    QList<TQuery*> leituras = comDados;
    if (comDestino) {
        dados.SetDatabaseName(Data_Base);
        dados.SQL().Assign(OrdemTransferenciaDetalheSQL::DadosPedido());
        dados.ParamByName("CODIGO_EMPRESA").SetAsFloat(MainTable->FieldByName("CODIGO_EMPRESA")->AsFloat());
        dados.ParamByName("CODIGO_EMPRESA_DESTINO").SetAsFloat(destino);
        // The customer's charge species, the customer taken by the server from the read above.
        especie.SetDatabaseName(Data_Base);
        especie.SQL().Assign(OrdemTransferenciaDetalheSQL::EspecieCobranca());
        especie.ParamByName("CLIENTE").SetFromQuery(&dados, "CODIGO_CLIENTE", 0.0);
        // The order data goes to the front because later reads take values from it; the charge
        // species, which needs its customer, goes behind.
        leituras.prepend(&dados);
        leituras << &especie;
    }
    // Called while nothing has been opened yet: the function gets the queries to refer to, not
    // rows to read. It must cope with null for both when there is no destination.
    if (dependentes)
        leituras << dependentes(comDestino ? &dados : nullptr, comDestino ? &especie : nullptr);
    TQuery::OpenTogether(leituras);
    if (!comDestino)
        return;
    // An empty read is no error: the codes keep the zeros set at the start.
    if (!dados.IsEmpty()) {
        vCodigoCliente = dados.FieldByName("CODIGO_CLIENTE")->AsFloat();
        vCodigoRepresentante = dados.FieldByName("CODIGO_REPRESENTANTE")->AsFloat();
        vSequencialRegiaoVenda = dados.FieldByName("SEQUENCIAL_REGIAO_VENDA")->AsFloat();
    }
    vIdEspecieCobranca = especie.IsEmpty() ? 0 : especie.FieldByName("ID_ESPECIE_COBRANCA")->AsFloat();
}

// Gathers the values in force at the moment of the call, and its result does not follow later
// changes. The item check calls it once while the reads are being put together, when the four
// codes are still 0, and again afterwards, when they hold what was read.
OrdemTransferenciaRegras::TContextoItem TF_OrdemTransferenciaDetalhe::ContextoItem() const {
    OrdemTransferenciaRegras::TContextoItem contexto;
    contexto.CodigoEmpresa = MainTable->FieldByName("CODIGO_EMPRESA")->AsFloat();
    contexto.DataEmbarque = MainTable->FieldByName("DATA_EMBARQUE")->Value();
    contexto.Representante = vCodigoRepresentante;
    contexto.Cliente = vCodigoCliente;
    contexto.RegiaoVenda = vSequencialRegiaoVenda;
    contexto.EspecieCobranca = vIdEspecieCobranca;
    contexto.Linha = vSequencialLinha;
    contexto.TabelaPreco = Q_Parametros->FieldByName("SEQUENCIAL_TABELA_PRECO_OT")->Value();
    contexto.CondicaoPagamento = Q_Parametros->FieldByName("SEQUENCIAL_CONDICAO_PAGTO_OT")->Value();
    return contexto;
}

// --- items

// A lookup list writes its choice at once; typed text is written only when its field is left, which
// a click on a button that takes no focus does not do.
void TF_OrdemTransferenciaDetalhe::GravaDigitacao() {
    // Has to run before the header is read or saved; otherwise the last typed value would be
    // missing from the parameters bound and from the test for changes.
    QWidget* foco = ActiveControl();
    if (qobject_cast<QLineEdit*>(foco) || qobject_cast<QPlainTextEdit*>(foco))
        ExecutaOnExit();
}

// Only a change is saved: an unchanged header written again would at best be refused as changed
// by another user whenever someone else saved or released the order meanwhile.
void TF_OrdemTransferenciaDetalhe::GravaCabecalho() {
    // A new order is saved even when nothing was typed, because its items refer to it. The other
    // two tests cover changes already posted but not applied and changes in the record being
    // edited.
    if (!(MainTable->State() == dsInsert || MainTable->UpdatesPending() || RegistroModificado(MainTable)))
        return;
    Grava();
    Altera();
}

void TF_OrdemTransferenciaDetalhe::EditaItem(OperacaoItem operacao) {
    const bool inclusao = operacao == OperacaoItem::Inclusao;
    // The button's state is the one gate for all ways in: menu, keys and double click also arrive
    // here.
    if (!(inclusao ? btnAdicionaProduto : btnAlteraProduto)->Enabled())
        return;
    if (!inclusao && Q_OrdemTransferenciaItem->IsEmpty())
        return;
    // Comes before the company and destination are read below, since either may depend on what is
    // still being typed.
    GravaDigitacao();
    Q_Parametros->ParamByName("CODIGO_EMPRESA").SetValue(MainTable->FieldByName("CODIGO_EMPRESA")->Value());
    // The parameters travel with the order data in one opening, so Q_Parametros can be tested
    // right after this call.
    buscaDadosPedido({Q_Parametros});
    if (Q_Parametros->IsEmpty())
        Recusa(inclusao
                   ? QStringLiteral("ATENÇÃO! Não existe Parâmetros de Transferência cadastro para esta "
                                    "empresa. Por favor verifique!")
                   : QStringLiteral("ATENÇÃO! Não existe Parâmetros Venda cadastro para esta empresa. Por "
                                    "favor verifiquei."));
    // Without a destination only the price table of the parameters can be checked; with one, the
    // list's own validation of the pair decides.
    if (MainTable->FieldByName("CODIGO_EMPRESA_DESTINO")->IsNull()) {
        if (Q_Parametros->FieldByName("SEQUENCIAL_TABELA_PRECO_OT")->IsNull())
            Recusa(inclusao ? SemTabelaPreco + "." : SemTabelaPreco);
    } else if (!m_lista->ValidaParametros()) {
        // No message here, only the stop; a text of its own belongs in the branches that use
        // Recusa.
        Abort();
    }
    ComFormItem([this, inclusao](TF_OrdemTransferenciaDetalheProduto* form) {
        if (inclusao)
            form->NovoRegistro(Q_OrdemTransferenciaItem);
        else
            form->AlteraRegistro(Q_OrdemTransferenciaItem);
    });
}

// The common frame for including, changing and deleting an item. Whatever the operation does,
// including a refusal or a cancelled dialog, the items are read again at the end, so the grid
// shows what is stored.
void TF_OrdemTransferenciaDetalhe::ComFormItem(
    const std::function<void(TF_OrdemTransferenciaDetalheProduto*)>& operacao) {
    // The items, read again once the item is saved, go to the server with the save.
    const auto esquece = qScopeGuard([this] { MainTable->ResolveDatabase().ForgetReadAhead(); });
    try {
        // The header goes first: for a new order the item would otherwise refer to an order not
        // yet in the database.
        GravaCabecalho();
        Q_OrdemTransferenciaItem->ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsFloat(vIdOrdemTransferencia);
        Q_Totais->Close();
        Q_Totais->ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsFloat(vIdOrdemTransferencia);
        // Both queries must have their parameters bound by now, and Q_Totais must be closed,
        // because they are handed over here and opened only after the operation.
        TQuery::ReadAfterCommit({Q_OrdemTransferenciaItem, Q_Totais});
        auto* form = TForm::Create<TF_OrdemTransferenciaDetalheProduto>(this);
        // Made known to the rest of the form so that RecusaItem can put the focus on the field at
        // fault while this form is open.
        F_OrdemTransferenciaDetalheProduto = form;
        // Frees the item form on leaving the block, also when the operation raises.
        const auto libera = qScopeGuard([form] { form->Free(); });
        // Only notes that something was committed. A dialog closed without saving leaves the flag
        // off, and then no totals are read.
        form->OnCommit = [this](bool) { m_totaisMudaram = true; };
        operacao(form);
    } catch (...) {
        // The refresh has a handler of its own because a second failure in it would replace the
        // first; the rethrow below passes on the original exception.
        try {
            ReabreItens();
            LeTotais();
        } catch (...) {
            // The error that stopped the operation is the one the user must see.
        }
        throw;
    }
    ReabreItens();
    LeTotais();
}

// The totals read with the commit of the item saved, taken now while that read is at hand.
void TF_OrdemTransferenciaDetalhe::LeTotais() {
    // With nothing committed Q_Totais stays closed, which is also how AtualizaTotaisDaLista knows
    // there is nothing to copy.
    if (!m_totaisMudaram)
        return;
    // Cleared before the opening, so a read that fails is not tried again by the next operation
    // that saves nothing.
    m_totaisMudaram = false;
    Q_Totais->Open();
}

void TF_OrdemTransferenciaDetalhe::AtualizaTotaisDaLista() {
    // The totals are used once: they are closed on every way out, also when they could not be
    // applied.
    const auto fecha = qScopeGuard([this] { Q_Totais->Close(); });
    // The list may stand elsewhere by now. Totals read for order 12 are dropped if the current
    // record is order 15, rather than written into the wrong row.
    if (Q_Totais->Active() && MainTable && MainTable->Active() && !MainTable->IsEmpty() &&
        MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsFloat() ==
            Q_Totais->ParamByName("ID_ORDEM_TRANSFERENCIA").AsFloat())
        MainTable->RefreshRecord(*Q_Totais);
}

void TF_OrdemTransferenciaDetalhe::btnAdicionaProdutoClick(QObject*) {
    EditaItem(OperacaoItem::Inclusao);
}

void TF_OrdemTransferenciaDetalhe::btnAlteraProdutoClick(QObject*) {
    EditaItem(OperacaoItem::Alteracao);
}

void TF_OrdemTransferenciaDetalhe::btnExcluirProdutoClick(QObject*) {
    // The menu and its key lead here as well, so the button's state is tested again, and an empty
    // grid has nothing to delete.
    if (!btnExcluirProduto->Enabled() || Q_OrdemTransferenciaItem->IsEmpty())
        return;
    GravaDigitacao();
    // Either value alone is enough to refuse: an item with quantity 0 but 2.5 of weight shipped
    // cannot be deleted.
    if (Q_OrdemTransferenciaItem->FieldByName("QUANTIDADE_EXPEDIDO")->AsFloat() > 0 ||
        Q_OrdemTransferenciaItem->FieldByName("PESO_EXPEDIDO")->AsFloat() > 0)
        Recusa("ATENÇÃO! Não será possível excluir o item pois existem caixas expedidas. Faça o estorno das "
               "mesmas antes de excluir o item.");
    // Deletion goes through the item form too, so that its commit sets the totals flag like any
    // other save.
    ComFormItem([this](TF_OrdemTransferenciaDetalheProduto* form) {
        form->ExcluiRegistro(Q_OrdemTransferenciaItem, true, 0);
    });
}

void TF_OrdemTransferenciaDetalhe::Q_OrdemTransferenciaItemAfterInsert(TDataSet*) {
    // The key is taken at insertion and not at saving, so BeforePost already has an item id to
    // hand to the duplicate check.
    Q_OrdemTransferenciaItem->FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")
        ->SetAsFloat(ProximoSequencial(Sequencia::OrdemTransferenciaItem));
    Q_OrdemTransferenciaItem->FieldByName("ID_ORDEM_TRANSFERENCIA")
        ->SetValue(MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->Value());
}

// Display formats belong to the field objects, so they are set after each opening. The unit price
// shows four decimals, the same number to which the maximum price check rounds. Every field listed
// has to be in the items' select.
void TF_OrdemTransferenciaDetalhe::Q_OrdemTransferenciaItemAfterOpen(TDataSet*) {
    const QList<QPair<const char*, const char*>> formatos{
        {"QUANTIDADE", "###,###,##0.000"},     {"VALOR_UNITARIO", "###,###,##0.0000"},
        {"VALOR_TOTAL", "###,###,##0.00"},     {"QUANTIDADE_EXPEDIDO", "###,###,##0"},
        {"PESO_EXPEDIDO", "###,###,##0.000"},  {"PESO_RECEBIDO", "###,###,##0.000"},
        {"QUANTIDADE_RECEBIDA", "###,###,##0"}};
    for (const auto& [campo, formato] : formatos)
        Q_OrdemTransferenciaItem->FieldByName(campo)->DisplayFormat = formato;
}

// The save check of an item: completed from the product master, then refused when its quantity,
// the transfer agent's lines, the product's net weight, a duplicate or the limits of the transfer
// price table say so. What was written into the item before a refusal stays there.
void TF_OrdemTransferenciaDetalhe::Q_OrdemTransferenciaItemBeforePost(TDataSet*) {
    using namespace OrdemTransferenciaRegras;
    TQuery* item = Q_OrdemTransferenciaItem;
    const QString codigo = item->FieldByName("CODIGO_PRODUTO")->AsString();
    // Every read of the check goes to the server in one exchange: the reads that need the order
    // data, the transfer parameters or the product take those values from their reads on the
    // server. The checks then run in their usual order on what was read.
    ConsultasItem->Esquece();
    Q_Parametros->ParamByName("CODIGO_EMPRESA").SetValue(MainTable->FieldByName("CODIGO_EMPRESA")->Value());
    TQuery* leProduto = ConsultasItem->ParametrosProduto(codigo);
    const QVariant ordem = item->FieldByName("ID_ORDEM_TRANSFERENCIA")->Value();
    const QVariant idItem = item->FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")->Value();
    // With unit type 'P' the quantity is already a weight; for any other type the weight is the
    // quantity times the product's net weight.
    const bool porPeso = item->FieldByName("TIPO_UNIDADE")->AsString() == QLatin1String("P");
    // Quantity and price are checked as their columns will keep them: a value that rounds to zero
    // there is zero.
    const double quantidade = ComoGravado(*item->FieldByName("QUANTIDADE"));
    const double unitario = ComoGravado(*item->FieldByName("VALOR_UNITARIO"));
    // The second argument builds the dependent reads from inside buscaDadosPedido, since only
    // there do the order data and charge species queries exist. They are local to that call, so
    // the lambda must not keep them.
    buscaDadosPedido(
        {Q_Parametros, leProduto, ConsultasItem->Q_Configuracao}, [&](TQuery* dados, TQuery* especie) {
            return ConsultasItem->Dependentes(codigo, ContextoItem(), dados, especie, Q_Parametros, leProduto,
                                              ordem, idItem, quantidade, porPeso);
        });
    // Those reads stand for the ones below, bound now with the values the server took.
    const QVariant sequencialLido = leProduto->IsEmpty() ? QVariant() : leProduto->FieldByName("SEQUENCIAL")->Value();
    // A product that was not found counts with weight 0 here; the net weight test further down is
    // what refuses it.
    const double pesoLiquidoLido = leProduto->IsEmpty() ? 0 : leProduto->FieldByName("PESO_LIQUIDO")->AsFloat();
    // The parameters are built again with the values now known, so that they agree with what the
    // checks below will ask for. A change to how a check computes its arguments has to be repeated
    // here.
    ConsultasItem->Lidas(
        {leProduto, ConsultasItem->Q_Configuracao, ConsultasItem->ParametrosLinha(codigo, vCodigoRepresentante),
         ConsultasItem->ParametrosCategoria(Q_Parametros->FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO_OT")->Value()),
         ConsultasItem->ParametrosRepetido(sequencialLido, ordem, idItem),
         ConsultasItem->ParametrosPreco(ContextoItem(), sequencialLido,
                                        porPeso ? quantidade : quantidade * pesoLiquidoLido)});

    // Written as a negation so that a value that is not a number is refused together with zero and
    // negatives.
    if (!(quantidade > 0))
        RecusaItem({QuantidadeInvalida, TCampoItem::Quantidade});
    // The release refuses an item without a positive unit price; the save refuses it first.
    if (!(unitario > 0))
        RecusaItem({ValorUnitarioInvalido, TCampoItem::ValorUnitario});
    // Uses the representative found by buscaDadosPedido, which is 0 when the order has no
    // destination or no order data.
    if (!ConsultasItem->RepresentanteVende(codigo, vCodigoRepresentante))
        RecusaItem({RepresentanteNaoVende, TCampoItem::Produto});
    // From here on the item is filled from the product and not from what the item form held, so
    // the stored sequence and net weight agree with the product read.
    const TProdutoItem produto = ConsultasItem->Produto(codigo);
    item->FieldByName("SEQUENCIAL_PRODUTO")->SetValue(produto.Sequencial);
    item->FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA")->SetValue(produto.PermiteCarregarProducaoDia);
    item->FieldByName("PESO_LIQUIDO")->SetValue(produto.PesoLiquido);
    // Tested before the weight is computed: for an item counted in units a net weight of zero
    // would give a weight of zero to look the price up with.
    if (!(produto.PesoLiquido.toDouble() > 0))
        RecusaItem({SemPesoLiquido, TCampoItem::Nenhum});

    const TContextoItem contexto = ContextoItem();
    // Ten units at a net weight of 2.5 give 25; with unit type 'P' a quantity of 10 stays 10. The
    // net weight is read back from the item, where it was written just above.
    const double peso = porPeso ? quantidade : quantidade * item->FieldByName("PESO_LIQUIDO")->AsFloat();
    const TPrecoTabela preco = ConsultasItem->Preco(contexto, produto.Sequencial, peso);

    // The item's own id goes along so that changing an item does not find the item itself as its
    // duplicate.
    if (ConsultasItem->Repetido(produto.Sequencial, ordem, idItem))
        RecusaItem({ProdutoRepetido, TCampoItem::Produto});
    // When the price table is not in use the check ends here and the item is accepted with the
    // price entered.
    if (!ConsultasItem->UtilizaTabelaPreco())
        return;
    // The lower limits are tested before the upper one, so a price below them never reaches the
    // question of approval.
    if (const std::optional<TRecusa> recusa = LimitesInferiores(preco, codigo, unitario))
        RecusaItem(*recusa);
    // All prices are brought to four decimals first, so an invisible difference cannot refuse an
    // item: 10.00004 against a maximum of 10.0000 compares as equal.
    ValidaPrecoMaximo(ArredondaCasas(4, unitario), ArredondaCasas(4, preco.PrecoTabela),
                      ArredondaCasas(4, preco.PrecoLiberado), ArredondaCasas(4, preco.PrecoMaximo));
}

// The list price takes no part in the rule.
void TF_OrdemTransferenciaDetalhe::ValidaPrecoMaximo(double ValorUnitario, double, double PrecoLiberado,
                                                     double PrecoMaximo) {
    using namespace OrdemTransferenciaRegras;
    // Depends on the category in the transfer parameters, so Q_Parametros must be open, as the
    // item check leaves it.
    necessitaAprovacao =
        ConsultasItem->NecessitaAprovacao(Q_Parametros->FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO_OT")->Value());
    // The setting is passed as a function and not as a value, so it is read only if the rule asks
    // for it.
    const TPrecoMaximo decisao =
        OrdemTransferenciaRegras::ValidaPrecoMaximo(ValorUnitario, PrecoLiberado, PrecoMaximo, necessitaAprovacao,
                                                    [] { return LeConfiguracao("CALCULO_FATURAMENTO"); });
    // The first two outcomes return and let the post go on; the refusal does not return.
    switch (decisao.Resultado) {
    case TPrecoMaximo::Aceito:
        return;
    case TPrecoMaximo::AceitoParaAprovacao:
        // The price goes as entered; approving it is the sales order's business.
        Dialogs::Warning(decisao.Texto);
        return;
    case TPrecoMaximo::Recusado:
        RecusaItem({decisao.Texto, TCampoItem::Nenhum});
    }
}

// Ends a refusal from the item check: the message first, then the focus, and last the abort, which
// stops the post because it is raised inside BeforePost.
void TF_OrdemTransferenciaDetalhe::RecusaItem(const OrdemTransferenciaRegras::TRecusa& recusa) {
    using OrdemTransferenciaRegras::TCampoItem;
    Dialogs::Warning(recusa.Texto);
    if (TF_OrdemTransferenciaDetalheProduto* form = F_OrdemTransferenciaDetalheProduto) {
        // Stays null for a refusal that names no field, and the focus is then left where it was.
        QWidget* campo = nullptr;
        if (recusa.Campo == TCampoItem::Quantidade)
            campo = form->edtQuantidade;
        else if (recusa.Campo == TCampoItem::Produto)
            campo = form->edtProduto;
        else if (recusa.Campo == TCampoItem::ValorUnitario)
            campo = form->edtValorUnitario;
        // A hidden or disabled field cannot take the focus, so it is asked before being given it.
        if (campo && campo->isVisible() && campo->isEnabled())
            campo->setFocus(Qt::OtherFocusReason);
    }
    Abort();
}

void TF_OrdemTransferenciaDetalhe::cxGridProdutoDBBandedTableViewCustomDrawCell(
    TGridView*, TGridCanvas& ACanvas, const TGridCellViewInfo& AViewInfo, bool&) {
    // Cells of other rows keep the colours the canvas came with. The handler sets colours and
    // background only and leaves the last argument alone.
    if (AViewInfo.Selected) {
        ACanvas.FontColor = clWhite;
        ACanvas.BrushColor = CorSelecao;
    }
    ACanvas.FillRect(AViewInfo.Bounds);
}

// --- release button and situation

// Release to shipping, or its undo when a sales order is linked; the destination check runs last
// whatever happened before it, as long as the form still stands on the order.
void TF_OrdemTransferenciaDetalhe::B_LiberarExpedicaoClick(QObject*) {
    // What the release read ahead serves this click only.
    const auto esquece = qScopeGuard([this] { MainTable->ResolveDatabase().ForgetReadAhead(); });
    // The release may have closed the form or moved the list, so the check runs only when the
    // current record is still the order this form was opened for.
    const auto confereDestino = [this] {
        if (MainTable->Active() && !MainTable->IsEmpty() &&
            MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsFloat() == vIdOrdemTransferencia)
            cmbDestinoExit(nullptr);
    };
    try {
        if (B_LiberarExpedicao->Enabled()) {
            // What the user typed into the focused field is what is released.
            GravaDigitacao();
            LiberaOuDesfaz();
        }
    } catch (...) {
        // A failure of the check must not hide the one that brought us here, hence the handler of
        // its own.
        try {
            confereDestino();
        } catch (...) {
            // The error that stopped the release is the one the user must see.
        }
        throw;
    }
    confereDestino();
}

void TF_OrdemTransferenciaDetalhe::LiberaOuDesfaz() {
    using namespace OrdemTransferenciaRegras;
    // The server works on the stored order, so pending edits are saved before the question is even
    // asked.
    GravaCabecalho();
    const QString id = MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsString();
    const QVariant ordem = MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->Value();
    TQuery chamada;
    chamada.SetDatabaseName(Data_Base);
    // What the form reads again after the call (the items, the destination's parameters) goes
    // to the server with it, after its commit.
    TQuery destino;
    // Bound after the save, so it carries the origin and destination as stored.
    ParametrosDestino(destino, *MainTable);
    // Called in each branch just before the statement and after the user agreed, so a declined
    // question sends no reads ahead.
    const auto leituras = [&] {
        Q_OrdemTransferenciaItem->ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsFloat(vIdOrdemTransferencia);
        TQuery::ReadAfterCommit({Q_OrdemTransferenciaItem, &destino});
    };
    // A linked sales order means the order was released, so the action is the undo; an empty link
    // reads as 0 and leads to the release.
    if (MainTable->FieldByName("TRANSF_SEQUENCIAL_PEDIDO")->AsFloat() != 0) {
        if (Dialogs::Confirm(DesfazerConfirma + id + " ?") == mrYes) {
            // A refused undo is told here and the form is brought up to date all the same.
            try {
                // Lives inside the try block, so the normal cursor is back before the handler
                // shows its error.
                TCursorGuard ampulheta;
                chamada.SQL().Assign(Desfazer(Dialeto()));
                chamada.ParamByName("ID_ORDEM_TRANSFERENCIA").SetValue(ordem);
                leituras();
                chamada.ExecSQLCommitted();
                ReabreItens();
                Dialogs::Information(DesfazerSucesso);
            } catch (const Exception& e) {
                Dialogs::Error(DesfazerFalha + "\n" + e.Message());
            }
        }
    } else if (Dialogs::Confirm(LiberarConfirma + id + " ?") == mrYes) {
        // A refused release reaches the error form; the list stays as it was.
        try {
            TCursorGuard ampulheta;
            chamada.SQL().Assign(Liberar(Dialeto()));
            chamada.ParamByName("ID_ORDEM_TRANSFERENCIA").SetValue(ordem);
            // The release also tells the server which workstation asked for it; the undo takes the
            // order alone.
            chamada.ParamByName("NOME_TERMINAL").SetAsString(NomeEstacao());
            leituras();
            chamada.ExecSQLCommitted();
            ReabreItens();
            Dialogs::Information(LiberarSucesso);
        } catch (const EDatabaseError& e) {
            // Rethrown as the same type with the error code and the lost connection flag kept, so
            // that handlers further up can still tell a broken connection from a refusal. The
            // general handler has to stay below this one.
            throw EDatabaseError(LiberarFalha + "\n" + e.Message(), e.NativeErrorCode(), e.IsConnectionLost());
        } catch (const Exception& e) {
            throw Exception(LiberarFalha + "\n" + e.Message());
        }
    }
    // Reached after a success, a refused undo and a declined question alike; a refused release has
    // left by exception before this.
    AtualizaAposLiberacao();
}

void TF_OrdemTransferenciaDetalhe::AtualizaAposLiberacao() {
    TF_OrdemTransferencia* lista = m_lista;
    // The release moves the order between these two situations, so both are ticked to keep it in
    // the search result.
    lista->chkPendente->SetChecked(true);
    lista->chkLiberadoExpedicao->SetChecked(true);
    // The other situations as the last search had them.
    const QList<QPair<const char*, TCheckBox*>> situacoes{{"EXPEDIDO", lista->chkExpedido},
                                                         {"EM_TRANSITO", lista->chkEmTransito},
                                                         {"CANCELADO", lista->chkCancelado},
                                                         {"FECHADO", lista->chkFechado},
                                                         {"RECEPCIONADO", lista->chkRecepcionado}};
    // Boxes the user has changed since the last search are set back, so the refresh does not bring
    // in or drop orders by a filter not yet applied.
    for (const auto& [parametro, chk] : situacoes)
        chk->SetChecked(MainTable->ParamByName(parametro).AsInteger() == 1);
    try {
        lista->B_LocalizaClick(lista->B_Localiza);
    } catch (const EAbort&) {
        // The list refused its own criteria as they stand now: the order is read again with those
        // of the last search, pending and released orders shown, so that the form shows what the
        // database holds.
        for (const char* parametro : {"PENDENTE", "LIBERADO_EXPEDICAO"})
            MainTable->ParamByName(parametro).SetAsInteger(1);
        ReabreMantendoPosicao(MainTable);
    }
    // An order the list's filters leave out can no longer be shown here: rather than standing on
    // another order, the form closes.
    if (!MainTable->Locate("ID_ORDEM_TRANSFERENCIA", vIdOrdemTransferencia)) {
        Close();
        return;
    }
    // Has to precede AplicaSituacao, which enables saving only if the table is being edited.
    Altera();
    AjustaBotaoLiberacao(MainTable->FieldByName("TRANSF_SEQUENCIAL_PEDIDO")->AsFloat());
    AplicaSituacao(MainTable->FieldByName("SITUACAO")->AsString().left(1));
}

void TF_OrdemTransferenciaDetalhe::AjustaBotaoLiberacao(double Pedido) {
    // The same test as in LiberaOuDesfaz, so the caption and the action of the button agree; keep
    // the two in step.
    const bool liberar = Pedido == 0;
    B_LiberarExpedicao->SetCaption(liberar ? "&Liberar" : "&Desfazer");
    B_LiberarExpedicao->SetHint(liberar ? "Liberar" : "Desfazer Processo");
    // The longer caption needs 10 pixels more.
    B_LiberarExpedicao->setFixedWidth(liberar ? 120 : 130);
    B_LiberarExpedicao->SetGlyph(liberar ? TGlyph::Release : TGlyph::Undo);
}

void TF_OrdemTransferenciaDetalhe::AplicaSituacao(const QString& Situacao) {
    // Done for any situation, known or not, so the form opens on the items.
    PageControl1->SetActivePage(tsProdutos);
    bool liberacao = false;
    if (Situacao == "P" || Situacao == "L")
        liberacao = true;
    else if (Situacao == "E")
        liberacao = MainTable->FieldByName("OPERACAO")->AsString() == "A";
    else if (!QStringList{"C", "D", "F", "R", "T"}.contains(Situacao)) {
        // A situation outside the known letters changes no control: everything stays enabled or
        // locked as it was, and only the toolbar order is restored.
        PosicionaBotoes();
        return;
    }
    const bool pendente = Situacao == "P";
    Habilita(B_LiberarExpedicao, liberacao);
    // Remembered for cmbDestinoExit, which may later enable the item buttons again but never
    // beyond what the situation allows.
    m_itensPermitidos = pendente;
    HabilitaBotoesItem(pendente);
    for (TMenuItem* m : {Adiciona1, Modifica1, Exclui1})
        Habilita(m, pendente);
    // Saving is for a pending order being edited; one that moved on is only shown.
    const bool gravavel = pendente && editando(MainTable);
    // Buttons and their menu items are handled together, so that a shortcut cannot save what the
    // button refuses.
    for (QObject* o : std::initializer_list<QObject*>{B_Grava, Grava1, B_Novo, Novo1})
        Habilita(o, gravavel);
    // A locked field takes the form's own grey, so that it can be told from one that accepts
    // input.
    const QColor cor = pendente ? clWindow : clBtnFace;
    for (TDBLookupComboBox* c : {cmbEmpresa, cmbDestino}) {
        c->SetReadOnly(!pendente);
        c->SetColor(cor);
    }
    for (TDBDateEdit* d : {edtDataExpedicao, edtDataAbate, editPrevisaoChegada}) {
        d->SetReadOnly(!pendente);
        d->SetColor(cor);
    }
    edtObservacaoExpedicao->SetReadOnly(!pendente);
    edtObservacaoExpedicao->SetColor(cor);
    PosicionaBotoes();
}

// Each widget is inserted at its own index, which brings the five to the front in this order
// whatever was there before. The list therefore gives the toolbar's layout, and calling this again
// does not change the result.
void TF_OrdemTransferenciaDetalhe::PosicionaBotoes() {
    const QList<QWidget*> ordem{Template_Separator1, B_Novo, B_Grava, Template_Separator2,
                                B_LiberarExpedicao};
    for (int i = 0; i < ordem.size(); ++i)
        ToolBar1->Insert(i, ordem[i]);
}
