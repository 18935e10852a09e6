/*
 * Builds the entry form for one item of a transfer order and runs its product, price and total
 * rules. The controls edit the order form's item dataset directly, so what is typed and what the
 * handlers derive land in the same record. Leaving the product field reads its data in one
 * exchange, refuses unsuitable products, and fills in unit, price and description. The price is
 * worked out in two halves, binding the statements and then judging the rows read, with the
 * queries open in between. Leaving quantity or unit price recomputes the item total from the
 * record. The order form must have its header current and its transfer parameters open, because
 * searches and prices take their values from there.
 */
#include "U_OrdemTransferenciaDetalheProduto.h"

#include "U_OrdemTransferenciaDetalhe.h"
#include "U_OrdemTransferenciaDetalheSQL.h"
#include "U_OrdemTransferenciaRegras.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/Exceptions.h"
#include "platform/db/Formats.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/Variants.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/TDBText.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TSpeedButton.h"

#include <QScopeGuard>
#include <cmath>

TF_OrdemTransferenciaDetalheProduto* F_OrdemTransferenciaDetalheProduto = nullptr;

namespace {

// Both prefixes are completed with the formatted table price, so the user sees what the special
// price replaces.
const QString Promocional = QStringLiteral("(*Preço Promocional*) - Valor Tabela: ");
const QString Liberado = QStringLiteral("(*Preço Liberado*) - Valor Tabela: ");

TLabel* Rotulo(QWidget* parent, const QString& name, const QString& caption, int top) {
    auto* label = new TLabel(parent, name, caption);
    label->setGeometry(8, top, 96, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

TDBEdit* Edit(QWidget* parent, const QString& name, TDataSource* source, const QString& field, int top,
              int width) {
    auto* edit = new TDBEdit(parent, name);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    edit->setGeometry(110, top, width, 22);
    return edit;
}

TDBText* TextoDestaque(QWidget* parent, const QString& name, TDataSource* source, const QString& field) {
    auto* text = new TDBText(parent, name);
    text->SetDataSource(source);
    text->SetDataField(field);
    SetBold(text, true);
    SetFontColor(text, clNavy);
    return text;
}

// A statement on the connection of the module, its parameters by name.
struct Consulta {
    // Declared as a local, it lives as long as the handler using it, so its rows need no closing
    // by the scope guard there.
    TQuery q;
    explicit Consulta(const QStringList& sql) {
        q.SetDatabaseName(Data_Base);
        q.SQL().Assign(sql);
    }
    // Returns itself, so that several parameters can be bound in one expression.
    Consulta& Com(const QString& name, const QVariant& value) {
        q.ParamByName(name).SetValue(value);
        return *this;
    }
    TQuery& Abre() {
        q.Open();
        return q;
    }
};

// These queries are members of the form because one method binds them and another reads their
// rows.
TQuery* Criada(QObject* owner, const QString& name, const QStringList& sql) {
    auto* query = new TQuery(owner, name);
    query->SetDatabaseName(Data_Base);
    query->SQL().Assign(sql);
    return query;
}

// The states in which the record's fields may be written; handlers test it before they change a
// value.
bool editando(const TDataSet* table) {
    return table->State() == dsEdit || table->State() == dsInsert;
}

} // namespace

// Binds the controls to the data source of the order form, which keeps ownership of the item
// dataset; this form only holds a pointer to its owner. Nothing is read from the database here:
// the statements are assigned, and their parameters are bound when a product is entered.
TF_OrdemTransferenciaDetalheProduto::TF_OrdemTransferenciaDetalheProduto(
    TF_OrdemTransferenciaDetalhe* detalhe)
    : TF_DetailGrid5(detalhe, "F_OrdemTransferenciaDetalheProduto"), m_detalhe(detalhe) {
    SetCaption("Detalhes Itens");
    SetClientSize(560, 250);
    TDataSource* item = detalhe->DS_OrdemTransferenciaItem;

    Q_Linha = Criada(this, "Q_Linha", OrdemTransferenciaDetalheSQL::Linha());
    Q_ItemPreco = Criada(this, "Q_ItemPreco", OrdemTransferenciaDetalheSQL::ItemPreco());
    Q_LiberacaoPreco = Criada(this, "Q_LiberacaoPreco", OrdemTransferenciaDetalheSQL::LiberacaoPreco());
    Q_PromocaoLinha = Criada(this, "Q_PromocaoLinha", OrdemTransferenciaDetalheSQL::PromocaoLinha());
    Q_PromocaoProduto = Criada(this, "Q_PromocaoProduto", OrdemTransferenciaDetalheSQL::PromocaoProduto());

    lblProduto = Rotulo(this, "lblProduto", "Produto", 56);
    edtProduto = Edit(this, "edtProduto", item, "CODIGO_PRODUTO", 56, 89);
    edtProduto->OnEnter = [this](QObject* s) { edtProdutoEnter(s); };
    edtProduto->OnExit = [this](QObject* s) { edtProdutoExit(s); };
    // The key goes through its own handler, so that F3 in the product field does the same as the
    // search button.
    edtProduto->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        edtProdutoKeyDown(s, key, shift);
    };
    btnProduto = new TSpeedButton(this, "btnProduto");
    btnProduto->SetGlyph(TGlyph::Find);
    btnProduto->SetBounds(202, 56, 24, 22);
    btnProduto->OnClick = [this](QObject* s) { btnProdutoClick(s); };
    txtProduto = TextoDestaque(this, "txtProduto", item, "DESCRICAO_PRODUTO");
    txtProduto->setGeometry(232, 56, 320, 22);

    lblTipoMedida = Rotulo(this, "lblTipoMedida", "Tipo de Medida", 92);
    rgTipoUnidadeMedida = new TDBRadioGroup(this, "rgTipoUnidadeMedida");
    rgTipoUnidadeMedida->SetDataSource(item);
    rgTipoUnidadeMedida->SetDataField("TIPO_UNIDADE");
    // The field stores U or P for the two captions. ValorTotal and the unit description compare
    // against these letters, so they must change together.
    rgTipoUnidadeMedida->SetItems({"Unidade", "Quilos"}, {"U", "P"});
    rgTipoUnidadeMedida->SetColumns(2);
    rgTipoUnidadeMedida->setFlat(true);
    rgTipoUnidadeMedida->setGeometry(110, 86, 200, 34);
    rgTipoUnidadeMedida->OnClick = [this](QObject* s) { rgTipoUnidadeMedidaClick(s); };
    rgTipoUnidadeMedida->OnExit = [this](QObject* s) { rgTipoUnidadeMedidaExit(s); };

    lblQuantidade = Rotulo(this, "lblQuantidade", "Quantidade", 130);
    edtQuantidade = Edit(this, "edtQuantidade", item, "QUANTIDADE", 130, 110);
    edtQuantidade->OnExit = [this](QObject* s) { edtQuantidadeExit(s); };
    txtUnidadeMedida = TextoDestaque(this, "txtUnidadeMedida", item, "DESCRICAO_UNIDADE");
    txtUnidadeMedida->setGeometry(226, 130, 120, 22);

    lblValorUnitario = Rotulo(this, "lblValorUnitario", "Valor Unitário", 162);
    edtValorUnitario = Edit(this, "edtValorUnitario", item, "VALOR_UNITARIO", 162, 110);
    edtValorUnitario->OnExit = [this](QObject* s) { edtValorUnitarioExit(s); };
    lb_descricao_preco = new TLabel(this, "lb_descricao_preco", "-");
    SetBold(lb_descricao_preco, true);
    SetFontColor(lb_descricao_preco, clNavy);
    lb_descricao_preco->setGeometry(226, 162, 326, 22);

    Label6 = Rotulo(this, "Label6", "Total do Item", 206);
    SetBold(Label6, true);
    txtValorTotal = TextoDestaque(this, "txtValorTotal", item, "VALOR_TOTAL");
    txtValorTotal->setGeometry(110, 206, 110, 22);
    txtValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QWidget::setTabOrder(edtProduto, rgTipoUnidadeMedida);
    QWidget::setTabOrder(rgTipoUnidadeMedida, edtQuantidade);
    QWidget::setTabOrder(edtQuantidade, edtValorUnitario);
    SetActiveControl(edtProduto);
}

// The global is reset only when it points to this instance, so destroying one form does not drop
// the pointer to another.
TF_OrdemTransferenciaDetalheProduto::~TF_OrdemTransferenciaDetalheProduto() {
    if (F_OrdemTransferenciaDetalheProduto == this)
        F_OrdemTransferenciaDetalheProduto = nullptr;
}

TQuery* TF_OrdemTransferenciaDetalheProduto::Item() const {
    return m_detalhe->Q_OrdemTransferenciaItem;
}

void TF_OrdemTransferenciaDetalheProduto::FocaProduto() {
    if (edtProduto->isVisible() && edtProduto->isEnabled())
        edtProduto->setFocus(Qt::OtherFocusReason);
}

// Turns a unique key violation (SQLSTATE 23505) into the refusal of a repeated product, shown at
// the product field. RecusaItem does not return, so the save still ends as a failure; other
// database errors pass on unchanged.
void TF_OrdemTransferenciaDetalheProduto::Grava() {
    try {
        TF_DetailGrid5::Grava();
    } catch (const EDatabaseError& e) {
        // The only key of an item the user chooses is its product within the order.
        if (e.NativeErrorCode() != QLatin1String("23505"))
            throw;
        using namespace OrdemTransferenciaRegras;
        m_detalhe->RecusaItem({ProdutoRepetido, TCampoItem::Produto});
    }
}

// The code is taken after the base handler has run, so that the first exit from the product field
// has something to compare with even if no enter event came before it.
void TF_OrdemTransferenciaDetalheProduto::FormShow(QObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    Old_produto = Item()->FieldByName("CODIGO_PRODUTO")->AsString();
}

// Remembers the code held before typing. The exit handler compares it with the new one to decide
// whether unit and price are to be replaced.
void TF_OrdemTransferenciaDetalheProduto::edtProdutoEnter(QObject*) {
    Old_produto = Item()->FieldByName("CODIGO_PRODUTO")->AsString();
}

void TF_OrdemTransferenciaDetalheProduto::edtProdutoKeyDown(QObject* Sender, int& Key,
                                                            Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        btnProdutoClick(Sender);
}

// Gives the code of the chosen product, or null, which the caller takes as nothing chosen.
QVariant TF_OrdemTransferenciaDetalheProduto::PesquisaProduto(const QString& sql) {
    return F_PesquisaGlobal5->Open(sql, 2, 1, 3, pgWordSearch);
}

void TF_OrdemTransferenciaDetalheProduto::btnProdutoClick(QObject* Sender) {
    // F3 reaches this handler without passing through the button, so the enabled state has to be
    // tested here as well.
    if (!btnProduto->Enabled())
        return;
    if (edtProduto->isVisible() && edtProduto->isEnabled())
        SetActiveControl(edtProduto);
    // The price table and the agent are turned into whole numbers because they are handed to the
    // function that builds the search statement, not bound as parameters.
    const qint64 tabela =
        qint64(m_detalhe->Q_Parametros->FieldByName("SEQUENCIAL_TABELA_PRECO_OT")->AsFloat());
    const QVariant codigo = PesquisaProduto(
        OrdemTransferenciaDetalheSQL::PesquisaProduto(qint64(m_detalhe->vCodigoRepresentante), tabela));
    if (codigo.isNull())
        return;
    // Writing the field from code does not count as leaving the control, so the exit handler is
    // called directly and a searched product goes through the same checks as a typed one.
    Item()->FieldByName("CODIGO_PRODUTO")->SetValue(codigo);
    edtProdutoExit(Sender);
}

// Binds the reads, opens them together, then checks in order: product in the price table, released
// there, sold by the agent, material not blocked. Each refusal warns and calls Abort, which leaves
// the handler, so the steps after it do not run. An empty code is let through without a check, so
// the user can leave the field blank.
void TF_OrdemTransferenciaDetalheProduto::edtProdutoExit(QObject*) {
    TQuery* item = Item();
    const QString produto = item->FieldByName("CODIGO_PRODUTO")->AsString();
    if (produto.isEmpty())
        return;
    New_produto = produto;
    const QVariant tabela = m_detalhe->Q_Parametros->FieldByName("SEQUENCIAL_TABELA_PRECO_OT")->Value();
    // The product's default unit is proposed only for an item being inserted whose code changed;
    // an item already saved keeps its unit.
    const bool novaUnidade = item->State() == dsInsert && Old_produto != New_produto;
    // A price is suggested when there is none yet or the product changed. Passing through the
    // field of an item priced at 10.00 without changing the code therefore keeps 10.00.
    const bool sugere =
        editando(item) && (item->FieldByName("VALOR_UNITARIO")->IsNull() || Old_produto != New_produto);

    // Every read of the product goes to the server in one exchange; the checks then run in their
    // usual order on what was read.
    Q_ItemPreco->ParamByName("CODIGO_PRODUTO").SetValue(produto);
    Q_ItemPreco->ParamByName("SEQUENCIAL_TABELA_PRECO").SetValue(tabela);
    Q_Linha->ParamByName("CODIGO_PRODUTO").SetAsString(edtProduto->Text());
    Consulta unidade(OrdemTransferenciaDetalheSQL::UnidadeProduto());
    unidade.Com("CODIGO_PRODUTO", produto);
    Consulta linhaRepresentante(OrdemTransferenciaDetalheSQL::LinhaDoRepresentante());
    linhaRepresentante.Com("CODIGO_PRODUTO", produto).Com("CODIGO_REPRESENTANTE", m_detalhe->vCodigoRepresentante);
    Consulta bloqueio(OrdemTransferenciaDetalheSQL::BloqueioMaterial());
    bloqueio.Com("CODIGO_PRODUTO", produto);
    Consulta descricao(BuscaCampoSelect("MORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO"));
    Consulta peso(BuscaCampoSelect("MORVA_VEN.PRODUTO", "PESO_LIQUIDO", "CODIGO_PRODUTO"));
    // The statements made by BuscaCampoSelect name their single parameter "1".
    for (Consulta* c : {&descricao, &peso})
        c->q.ParamByName("1").SetAsString(produto);
    QList<TQuery*> leituras{Q_ItemPreco, Q_Linha, &linhaRepresentante.q, &bloqueio.q, &descricao.q, &peso.q};
    if (novaUnidade)
        leituras << &unidade.q;
    if (sugere)
        leituras << ParametrosPrecoSugerido(produto, tabela.toDouble());
    // Set up before the opening, so that the form's queries are closed however the handler ends,
    // by a failed read, an Abort or a normal return. PrecoSugeridoLido needs them open and so has
    // to run inside this scope.
    const auto fecha = qScopeGuard([this] {
        for (TQuery* q : {Q_ItemPreco, Q_Linha, Q_LiberacaoPreco, Q_PromocaoLinha, Q_PromocaoProduto})
            q->Close();
    });
    TQuery::OpenTogether(leituras);
    // Keeps the net weight with the code it belongs to, so that CalculaValorTotal needs no read of
    // its own for this product.
    m_produtoDoPeso = produto;
    m_pesoLiquido = peso.q.IsEmpty() ? QVariant() : peso.q.Field(0)->Value();

    // The code is cleared together with the description, so the record does not keep a product
    // without a price in this table; the next exit then finds an empty field and returns early.
    if (Q_ItemPreco->IsEmpty()) {
        item->FieldByName("CODIGO_PRODUTO")->Clear();
        item->FieldByName("DESCRICAO_PRODUTO")->Clear();
        FocaProduto();
        Dialogs::Warning("ATENÇÃO! Este produto não pertence à tabela de preço selecionada. Por favor verifique.");
        Abort();
    }
    if (Q_ItemPreco->FieldByName("VENDA_LIBERADA")->AsInteger() != 1) {
        FocaProduto();
        Dialogs::Warning("ATENÇÃO! Este produto não está liberado na tabela de preço. Por favor verifique.");
        Abort();
    }
    if (!Q_Linha->IsEmpty())
        m_detalhe->vSequencialLinha = Q_Linha->FieldByName("SEQUENCIAL_LINHA")->AsFloat();
    if (novaUnidade && !unidade.q.IsEmpty()) {
        item->FieldByName("TIPO_UNIDADE")->SetValue(unidade.q.FieldByName("TIPO_UNIDADE_EXPEDICAO")->Value());
        item->FieldByName("CODIGO_UNIDADE_MEDIDA")->SetValue(unidade.q.FieldByName("CODIGO_UNIDADE_MEDIDA")->Value());
    }
    if (linhaRepresentante.q.IsEmpty()) {
        Dialogs::Warning("ATENÇÃO! Este produto não pode ser vendido pelo agente selecionado. Por favor verifique.");
        FocaProduto();
        Abort();
    }
    // Only a row of type B refuses the product; no row, or a row of another type, lets it pass.
    if (!bloqueio.q.IsEmpty() && bloqueio.q.FieldByName("TIPO")->AsString() == "B") {
        Dialogs::Warning("ATENÇÃO! Não é possível realizar esta operação com um material bloqueado. Por "
                         "favor verifique.");
        FocaProduto();
        Abort();
    }
    // Written only after the checks have passed, so a refused product does not replace the price
    // already in the record.
    if (sugere)
        item->FieldByName("VALOR_UNITARIO")->SetAsFloat(PrecoSugeridoLido());
    item->FieldByName("DESCRICAO_PRODUTO")->SetValue(descricao.q.IsEmpty() ? QVariant() : descricao.q.Field(0)->Value());
}

// Suggests a price outside the product field's exchange, using the same two halves as
// edtProdutoExit. It also sets the price description label and v_preco_tabela, so calling it
// changes what the form shows.
double TF_OrdemTransferenciaDetalheProduto::BuscaPrecoSugerido(const QString& Produto, double TabelaPreco) {
    const auto fecha = qScopeGuard([this] {
        for (TQuery* q : {Q_ItemPreco, Q_LiberacaoPreco, Q_PromocaoLinha, Q_PromocaoProduto})
            q->Close();
    });
    TQuery::OpenTogether(ParametrosPrecoSugerido(Produto, TabelaPreco));
    return PrecoSugeridoLido();
}

// Binds the price statements and returns them unopened, so that a caller can add them to a larger
// exchange. The values come from the order header, the order data for the destination and the
// transfer parameters, which must be loaded beforehand.
QList<TQuery*> TF_OrdemTransferenciaDetalheProduto::ParametrosPrecoSugerido(const QString& Produto,
                                                                           double TabelaPreco) {
    const TQuery* cabecalho = m_detalhe->MainTable;
    const QDate embarque = cabecalho->FieldByName("DATA_EMBARQUE")->AsDateTime().date();
    Q_ItemPreco->ParamByName("CODIGO_PRODUTO").SetValue(Produto);
    Q_ItemPreco->ParamByName("SEQUENCIAL_TABELA_PRECO").SetValue(TabelaPreco);
    // The conditions every price statement shares.
    for (TQuery* q : {Q_LiberacaoPreco, Q_PromocaoLinha, Q_PromocaoProduto}) {
        q->ParamByName("CODIGO_PRODUTO").SetAsString(Produto);
        q->ParamByName("SEQUENCIAL_TABELA_PRECO").SetAsFloat(TabelaPreco);
        q->ParamByName("CODIGO_EMPRESA").SetValue(cabecalho->FieldByName("CODIGO_EMPRESA")->Value());
        q->ParamByName("CODIGO_REPRESENTANTE").SetAsFloat(m_detalhe->vCodigoRepresentante);
        q->ParamByName("DATA_EMBARQUE").SetAsDate(embarque);
    }
    Q_LiberacaoPreco->ParamByName("CODIGO_CLIENTE").SetAsFloat(m_detalhe->vCodigoCliente);
    Q_LiberacaoPreco->ParamByName("SEQUENCIAL_CONDICAO_PAGAMENTO")
        .SetValue(m_detalhe->Q_Parametros->FieldByName("SEQUENCIAL_CONDICAO_PAGTO_OT")->Value());
    // The promotions are read with the liberated price; they count only when there is none.
    for (TQuery* q : {Q_PromocaoLinha, Q_PromocaoProduto})
        q->ParamByName("DIA_SEGUINTE").SetAsDate(embarque.isValid() ? embarque.addDays(1) : QDate());
    return {Q_ItemPreco, Q_LiberacaoPreco, Q_PromocaoLinha, Q_PromocaoProduto};
}

// Judges the rows already read, in order of precedence: liberated price, promotion of the line,
// promotion of the product, table price. The first row found decides and the later ones are not
// looked at. With a table price of 20.00 and a line discount of 10, the result is 20 - 10 * 20 /
// 100 = 18.00.
double TF_OrdemTransferenciaDetalheProduto::PrecoSugeridoLido() {
    lb_descricao_preco->SetCaption(QString());
    if (!Q_ItemPreco->IsEmpty())
        v_preco_tabela = Q_ItemPreco->FieldByName("PRECO")->AsFloat();
    const double t = v_preco_tabela;
    const QString valorTabela = FormatFloat("###,###,##0.00", t);
    double resultado = 0;
    if (!Q_LiberacaoPreco->IsEmpty()) {
        lb_descricao_preco->SetCaption(Liberado + valorTabela);
        resultado = Q_LiberacaoPreco->FieldByName("PRECO_LIBERADO")->AsFloat();
    } else if (!Q_PromocaoLinha->IsEmpty()) {
        lb_descricao_preco->SetCaption(Promocional + valorTabela);
        resultado = t - Q_PromocaoLinha->FieldByName("DESCONTO")->AsFloat() * t / 100;
    } else if (!Q_PromocaoProduto->IsEmpty()) {
        lb_descricao_preco->SetCaption(Promocional + valorTabela);
        resultado = PrecoPromocaoProduto(t, Q_PromocaoProduto->FieldByName("DESCONTO")->AsFloat(),
                                         Q_PromocaoProduto->FieldByName("VALOR_DESCONTO")->AsFloat());
    }
    // Zero stands for no special price, whether no row was found or the row gave 0. The label is
    // cleared again, since a branch above may have announced a special price that is not used.
    if (resultado == 0) {
        lb_descricao_preco->SetCaption(QString());
        return ArredondaPreco(t);
    }
    return ArredondaPreco(resultado);
}

// A product promotion gives either a percentage d or an amount v. For a price of 50.00, d = 10
// gives 45.00 and v = 3 gives 47.00. With both or neither set the result is 0, which the caller
// takes as no promotion.
double TF_OrdemTransferenciaDetalheProduto::PrecoPromocaoProduto(double t, double d, double v) {
    if (d != 0 && v == 0)
        return t - d * t / 100;
    if (d == 0 && v != 0)
        return t - v;
    return 0;
}

// The cents are counted from the fraction with a ten-thousandth added, so that a price stored a
// hair below a half still goes up; a negative price is rounded as its magnitude.
double TF_OrdemTransferenciaDetalheProduto::ArredondaPreco(double Valor) {
    if (Valor < 0)
        return -ArredondaPreco(-Valor);
    const double f = Valor - std::trunc(Valor);
    const double w = Valor - f;
    // For 1.005, stored slightly below that value, c is about 0.5001, so k is 0 and the next digit
    // d is 5, giving 1.01. For 1.004, d is 4 and the price stays 1.00.
    const double c = f * 100 + 0.0001;
    const double k = std::trunc(c);
    const double d = std::trunc((c - std::trunc(c)) * 10);
    return k / 100 + w + (d >= 5 ? 0.01 : 0);
}

// The net weight counts only when the item is entered in units but its measure is KG. Ten units of
// 2.5 kg at 5.00 give 10 * 5.00 * 2.5 = 125.00; entered in kilos (P), the quantity is already a
// weight and 10 gives 50.00.
double TF_OrdemTransferenciaDetalheProduto::ValorTotal(const QString& TipoUnidade,
                                                       const QString& UnidadeMedida, double Quantidade,
                                                       double ValorUnitario, double PesoLiquido) {
    double total = Quantidade * ValorUnitario;
    if (TipoUnidade != "P" && UnidadeMedida == "KG")
        total *= PesoLiquido;
    // In the default rounding mode an exact half goes to the even cent: 0.125 becomes 0.12 here,
    // while ArredondaPreco makes it 0.13.
    return std::nearbyint(total * 100) / 100;
}

void TF_OrdemTransferenciaDetalheProduto::CalculaValorTotal() {
    TQuery* item = Item();
    // The net weight read with the product's code stands while the code stays.
    const QString produto = item->FieldByName("CODIGO_PRODUTO")->AsString();
    // Reads the weight only for a code other than the one it was last read for. The code is
    // recorded after the read, so a read that throws is tried again next time.
    if (produto != m_produtoDoPeso) {
        m_pesoLiquido = BuscaCampo("MORVA_VEN.PRODUTO", "PESO_LIQUIDO", "CODIGO_PRODUTO", QString(), produto);
        m_produtoDoPeso = produto;
    }
    const double peso = VarToFloat(m_pesoLiquido);
    const double total = ValorTotal(
        item->FieldByName("TIPO_UNIDADE")->AsString(), item->FieldByName("CODIGO_UNIDADE_MEDIDA")->AsString(),
        item->FieldByName("QUANTIDADE")->AsFloat(), item->FieldByName("VALOR_UNITARIO")->AsFloat(), peso);
    // The total may be recomputed while the record is only being browsed, and a field can be
    // written only in edit or insert state.
    if (!editando(item))
        item->Edit();
    item->FieldByName("VALOR_TOTAL")->SetAsFloat(total);
}

// A quantity typed in units means something else in kilos, so a click on the measure discards it
// and the user has to enter it again.
void TF_OrdemTransferenciaDetalheProduto::rgTipoUnidadeMedidaClick(QObject*) {
    Item()->FieldByName("QUANTIDADE")->Clear();
}

// Gives the quantity three decimals for both measures and writes the unit's description shown
// beside it. Any type other than U, an empty one included, is described as QUILOS.
void TF_OrdemTransferenciaDetalheProduto::rgTipoUnidadeMedidaExit(QObject*) {
    TQuery* item = Item();
    if (!editando(item))
        return;
    item->FieldByName("QUANTIDADE")->DisplayFormat = "###,###,##0.000";
    item->FieldByName("DESCRICAO_UNIDADE")
        ->SetAsString(item->FieldByName("TIPO_UNIDADE")->AsString() == "U" ? "UNIDADE" : "QUILOS");
}

// The total is a stored field of the item, so it has to be refreshed whenever one of its factors
// is left; the unit price does the same below.
void TF_OrdemTransferenciaDetalheProduto::edtQuantidadeExit(QObject*) {
    CalculaValorTotal();
}

void TF_OrdemTransferenciaDetalheProduto::edtValorUnitarioExit(QObject*) {
    CalculaValorTotal();
}
