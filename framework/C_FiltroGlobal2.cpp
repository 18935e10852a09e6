/*
 * Lets the user edit rows of criteria and turns them into the WHERE section of a list's statement.
 * Filtro drives it all: it shows the dialog, has MontaCriterios rebuild the text between two
 * marker lines, tries the result on QryTeste and only then changes the caller's query. Parameter
 * values saved at the start are given back to both the test and the final statement. The dialog
 * reports OK only when the new statement has opened, and a statement that fails to open is
 * replaced by the previous one unless the connection was lost.
 */
#include "C_FiltroGlobal2.h"

#include "C_Form5.h"
#include "data/U_RotinasServidor.h"
#include "data/U_Funcoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBCtrlGrid.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"

#include <QEvent>

// These words are stored in the OPERADOR column and compared as text: each needs an entry in
// OperadorSql, and "IGUAL", "ENTRE" and "NULO" are also written out in the handlers below.
const QStringList TF_FiltroGlobal2::Operadores = {"CONTENDO", "DENTRO",     "DIFERENTE", "ENTRE",
                                                  "FINALIZADO", "IGUAL",    "INICIADO",  "MAIOR",
                                                  "MAIOR IGUAL", "MENOR",   "MENOR IGUAL", "NULO"};

namespace {

const QString ErroCriterio = QStringLiteral("Erro no Critério de Seleção!");

// CONTENDO, INICIADO and FINALIZADO all become LIKE, so the SQL operator cannot tell them apart;
// LinhaCriterio therefore passes the original word on to ValorCriterio. The match is exact, and a
// word without an entry raises ECriterioInvalido, which Filtro turns into its error message.
QString OperadorSql(const QString& palavra) {
    static const QHash<QString, QString> sql = {
        {"CONTENDO", "LIKE"},  {"DENTRO", "IN"},       {"DIFERENTE", "<>"}, {"ENTRE", "BETWEEN"},
        {"FINALIZADO", "LIKE"}, {"IGUAL", "="},        {"INICIADO", "LIKE"}, {"MAIOR", ">"},
        {"MAIOR IGUAL", ">="}, {"MENOR", "<"},         {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"}};
    const auto it = sql.constFind(palavra);
    if (it == sql.cend())
        throw ECriterioInvalido("Operador desconhecido: " + palavra);
    return it.value();
}

// The row's text as typed, or empty for a null column.
QString Texto(TQuery* q, const char* campo) {
    return q->FieldByName(campo)->AsString();
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* owner) : TForm(owner, "F_FiltroGlobal2") {
    SetCaption("Filtro");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetClientSize(602, 309);
    CriaFaixa(this, this);
    B_OK = CriaBotao(ToolBar1, "B_OK", "&OK", {}, TGlyph::Ok, {76, 25}, false);
    B_OK->OnClick = [this](QObject* s) { B_OK1Click(s); };
    B_Cancela = CriaBotao(ToolBar1, "B_Cancela", "&Cancela", {}, TGlyph::Cancel, {76, 25}, false);
    B_Cancela->OnClick = [this](QObject* s) { B_Cancela1Click(s); };

    Q_Criterio_ = new TQuery(this, "Q_Criterio");
    Upd_Criterio = new TUpdateSQL(this, "Upd_Criterio");
    PreparaCriterios(Q_Criterio_, Upd_Criterio);
    Q_Criterio_->AfterInsert = [this](TDataSet* d) { Q_CriterioAfterInsert(d); };
    DS_Criterio = new TDataSource(this, "DS_Criterio");
    DS_Criterio->SetDataSet(Q_Criterio_);
    QryTeste = new TQuery(this, "QryTeste");
    QryTeste->SetDatabaseName(Data_Base);

    Panel1 = new TPanel(this, "Panel1");
    SetAlign(Panel1, alClient);
    Label1 = new TLabel(Panel1, "Label1", "Critério de Seleção");
    QFont titulo = Label1->font();
    titulo.setBold(true);
    titulo.setPointSize(10);
    Label1->setFont(titulo);
    Label1->setGeometry(8, 2, 200, 18);
    // The left positions 56, 284 and 398 used for the headings are repeated by the row editors
    // further down, so a column has to be moved in both places.
    const auto cabecalho = [this](const QString& name, const QString& caption, int left) {
        auto* l = new TLabel(Panel1, name, caption);
        l->setGeometry(left, 20, 120, 16);
        return l;
    };
    Label2 = cabecalho("Label2", "Campo", 56);
    Label3 = cabecalho("Label3", "Operador", 284);
    Label4 = cabecalho("Label4", "Valor", 398);
    const auto navegador = [this](const QString& name, TGlyph glyph, const QString& hint, int left) {
        auto* b = new TSpeedButton(Panel1, name);
        b->SetGlyph(glyph);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->setGeometry(left, 2, 22, 22);
        return b;
    };
    DBNavigator1Insert = navegador("DBNavigator1Insert", TGlyph::Add, "Inserir critério", 550);
    DBNavigator1Insert->OnClick = [this](QObject*) { Q_Criterio_->Insert(); };
    DBNavigator1Delete = navegador("DBNavigator1Delete", TGlyph::Delete, "Excluir critério", 574);
    DBNavigator1Delete->OnClick = [this](QObject*) {
        if (Q_Criterio_->Active() && !Q_Criterio_->IsEmpty())
            Q_Criterio_->Delete();
    };

    DBCtrlGrid1 = new TDBCtrlGrid(Panel1, "DBCtrlGrid1");
    DBCtrlGrid1->SetRows(8, 29);
    // Eight rows of 29 pixels give a height of 232; the row count and this product must change
    // together.
    DBCtrlGrid1->setGeometry(0, 37, 602, 8 * 29);
    QWidget* linha = DBCtrlGrid1->Panel();
    QFont negrito = font();
    negrito.setFamily("MS Sans Serif");
    negrito.setBold(true);
    const auto combo = [&](const QString& name, const QString& field, const QStringList& items, int left,
                           int width) {
        auto* c = new TDBComboBox(linha, name);
        c->SetDataSource(DS_Criterio);
        c->SetDataField(field);
        c->SetItems(items);
        c->setGeometry(left, 3, width, 23);
        c->setFont(negrito);
        c->setCursor(Qt::PointingHandCursor);
        SetFontColor(c, Qt::darkBlue);
        return c;
    };
    const auto edit = [&](const QString& name, const QString& field, int left, int width) {
        auto* e = new TDBEdit(linha, name);
        e->SetDataSource(DS_Criterio);
        e->SetDataField(field);
        e->setGeometry(left, 3, width, 23);
        e->setFont(negrito);
        SetFontColor(e, Qt::darkBlue);
        // Clicks and focus on the two value boxes pass through eventFilter, which decides whether
        // the box may be typed in.
        e->installEventFilter(this);
        return e;
    };
    DBComboBox3 = combo("DBComboBox3", "CONECTOR", {"E", "OU"}, 4, 48);
    // The field box shows the longest field names of the lists whole ("TRANSF_SEQUENCIAL_PEDIDO").
    DBComboBox1 = combo("DBComboBox1", "CAMPO", {}, 56, 225);
    DBComboBox2 = combo("DBComboBox2", "OPERADOR", Operadores, 284, 110);
    DBComboBox2->OnChange = [this](QObject* s) { DBComboBox2Change(s); };
    DBEdit1 = edit("DBEdit1", "VALOR1", 398, 90);
    DBEdit1->setCursor(Qt::IBeamCursor);
    DBEdit2 = edit("DBEdit2", "VALOR2", 492, 90);
    // A new criterion starts with IGUAL, which takes no second value, so this box first shows the
    // forbidden cursor.
    DBEdit2->setCursor(Qt::ForbiddenCursor);
    DBCtrlGrid1->SetDataSource(DS_Criterio);
    setTabOrder(DBComboBox3, DBComboBox1);
    setTabOrder(DBComboBox1, DBComboBox2);
    setTabOrder(DBComboBox2, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

// The caller owns the dialog although Owner is also its parent: a QObject that is deleted first
// leaves its parent's list of children, so it is not deleted twice.
std::unique_ptr<TDialogoFiltro> TF_FiltroGlobal2::Cria(TF_EntryGrid5* Owner) {
    return std::unique_ptr<TDialogoFiltro>(TForm::Create<TF_FiltroGlobal2>(Owner));
}

// MTable is left untouched until the criteria have been built and tested, so each return before
// that point keeps the list's statement, rows and current record.
void TF_FiltroGlobal2::Filtro(TQuery* MTable) {
    QStringList campos;
    for (const TField* f : MTable->Fields())
        campos << f->FieldName();
    DBComboBox1->SetItems(campos);
    // Gives an empty text when MTable has no fields, where an index would be out of range.
    CampoDefault = campos.value(0);
    ParametersValues.clear();
    ParametersTypes.clear();
    for (int i = 0; i < MTable->ParamCount(); ++i) {
        ParametersValues << MTable->Params()[i].Value();
        ParametersTypes << MTable->Params()[i].DataType();
    }
    // Its destructor clears the saved parameters on every way out, including the early returns and
    // the rethrown connection error.
    struct Limpa {
        TF_FiltroGlobal2* f;
        ~Limpa() {
            f->ParametersValues.clear();
            f->ParametersTypes.clear();
        }
    } limpa{this};

    if (!Q_Criterio_->Active())
        Q_Criterio_->Open();
    Q_Criterio_->First();
    // Reset before the dialog shows, so that a cancel or a later failure cannot leave the OK of an
    // earlier run standing.
    m_ok = false;
    if (ShowModal() != mrOk)
        return;
    Q_Criterio_->First();

    QStringList ordem;
    QStringList linhas;
    try {
        linhas = MontaCriterios(MTable, ordem);
    } catch (const EDataInvalida&) {
        Dialogs::Error("Data Inválida!\nFormato válido : DD/MM/AAAA");
        return;
    } catch (const ECriterioInvalido&) {
        Dialogs::Error(ErroCriterio);
        return;
    }
    // The test gets the text without its ORDER BY lines, because TestaCriterio adds conditions at
    // the end and these would be invalid after an ORDER BY.
    QryTeste->SQL().Assign(linhas);
    if (!TestaCriterio(QryTeste)) {
        Dialogs::Error(ErroCriterio);
        return;
    }
    const QStringList anterior = MTable->SQL().Lines();
    const bool aberta = MTable->Active();
    // A bookmark is taken only from an open list with rows; otherwise an empty one stands in for
    // it.
    const TBookmark atual = aberta && !MTable->IsEmpty() ? MTable->GetBookmark() : TBookmark{};
    // Used for both the new statement and the way back. Parameters are restored by position, with
    // type before value, and the loop stops at the shorter list if the counts differ.
    const auto aplica = [&](const QStringList& sql) {
        MTable->SQL().Assign(sql);
        for (int i = 0; i < MTable->ParamCount() && i < ParametersValues.size(); ++i) {
            MTable->Params()[i].SetDataType(ParametersTypes[i]);
            MTable->Params()[i].SetValue(ParametersValues[i]);
        }
    };
    aplica(linhas + ordem);
    try {
        MTable->Open();
    } catch (const EDatabaseError& e) {
        // A statement that passed the test and still fails to open leaves the list as it was.
        if (e.IsConnectionLost())
            throw;
        aplica(anterior);
        if (aberta) {
            MTable->Open();
            // The user's record stays current.
            if (MTable->BookmarkValid(atual))
                MTable->GotoBookmark(atual);
        }
        Dialogs::Error(ErroCriterio);
        return;
    }
    m_ok = true;
}

// Takes the old section off and writes a new one. If the lines are a SELECT, the WHERE marker,
// "WHERE ", one criterion, the ORDER BY marker and "ORDER BY A", then ordem gets the last two and
// the cut at the WHERE marker leaves the SELECT alone. Without markers the whole text is kept and
// the criteria go at its end; without criteria rows no section is written, which removes the
// filter.
QStringList TF_FiltroGlobal2::MontaCriterios(TQuery* MTable, QStringList& ordem) {
    QStringList linhas = MTable->SQL().Lines();
    // Searches from the end, so the last line holding the marker wins.
    const auto ultima = [&](const QString& marca) {
        for (int i = int(linhas.size()) - 1; i >= 0; --i)
            if (linhas[i].contains(marca))
                return i;
        return -1;
    };
    // The ordering is set aside first, since the cut at the WHERE marker drops everything after
    // it.
    if (const int i = ultima(MarcaOrderBy); i >= 0) {
        ordem = linhas.mid(i);
        linhas = linhas.mid(0, i);
    }
    if (const int i = ultima(MarcaWhere); i >= 0)
        linhas = linhas.mid(0, i);

    bool primeira = true;
    for (Q_Criterio_->First(); !Q_Criterio_->Eof(); Q_Criterio_->Next()) {
        const QString linha =
            LinhaCriterio(MTable, primeira, Texto(Q_Criterio_, "CONECTOR"), Texto(Q_Criterio_, "CAMPO"),
                          Texto(Q_Criterio_, "OPERADOR"), Texto(Q_Criterio_, "VALOR1"), Texto(Q_Criterio_, "VALOR2"));
        // The marker is written back so that the next filter can find this section. "WHERE " must
        // be the line right after it, as TestaCriterio opens its parenthesis there.
        if (primeira)
            linhas << MarcaWhere << "WHERE ";
        linhas << linha;
        primeira = false;
    }
    return linhas;
}

// Builds one line as connector, column, operator and value. A second row with OU and NULO starts
// with "OR", then the column and "IS NULL", and ends there if ValorCriterio answers an empty text.
// The first row's connector is not even checked, because nothing comes before it.
QString TF_FiltroGlobal2::LinhaCriterio(TQuery* Tabela, bool Primeira, const QString& Conector,
                                        const QString& Campo, const QString& Operador, const QString& Valor1,
                                        const QString& Valor2) {
    QString conector;
    if (!Primeira) {
        const QString c = Conector.trimmed();
        if (c == "E")
            conector = "AND";
        else if (c == "OU")
            conector = "OR";
        else
            throw ECriterioInvalido("Conector desconhecido: " + Conector);
    }
    // Spaces are taken out of the name before the lookup. The SQL then uses the name of the field
    // that was found, not the text in the row, and a name that matches no field ends the build
    // with ECriterioInvalido.
    const QString nome = QString(Campo).remove(' ');
    const TField* campo = Tabela->FindField(nome);
    if (!campo)
        throw ECriterioInvalido("Campo desconhecido: " + Campo);
    const QString operador = Operador.trimmed();
    const QString sql = OperadorSql(operador);

    const QString valor = ValorCriterio(campo->DataType(), operador, Valor1, Valor2, Dialeto());
    QString linha = conector + "  " + ColunaSql(Tabela, campo->FieldName()) + " " + sql;
    if (!valor.isEmpty())
        linha += " " + valor;
    return linha;
}

QString TF_FiltroGlobal2::Literal(const TField* Campo, const QString& Valor) {
    return LiteralCriterio(Campo->DataType(), Valor, Dialeto());
}

// Opens the statement with a condition no row can meet, so the server checks it without sending
// rows. AND binds tighter than OR: without the parenthesis, "A = 1 OR B = 2 AND 1 = 0" would still
// return the rows where A is 1.
bool TF_FiltroGlobal2::TestaCriterio(TQuery* Query) {
    if (Q_Criterio_->IsEmpty()) {
        // Without criteria MontaCriterios wrote no WHERE section, so the impossible condition
        // brings its own WHERE.
        Query->SQL().Add("WHERE 1 = 0");
    } else {
        // The criteria as one group, so that the added condition holds for every row whatever
        // connectors they use.
        QStringList linhas = Query->SQL().Lines();
        // Looks for a line equal to the marker, which is how MontaCriterios writes it.
        const int marca = int(linhas.lastIndexOf(MarcaWhere));
        if (marca >= 0 && marca + 1 < linhas.size())
            linhas[marca + 1] += "(";
        Query->SQL().Assign(linhas << ")"
                                   << "AND 1 = 0");
    }
    for (int i = 0; i < Query->ParamCount() && i < ParametersValues.size(); ++i) {
        Query->Params()[i].SetDataType(ParametersTypes[i]);
        Query->Params()[i].SetValue(ParametersValues[i]);
    }
    try {
        Query->Open();
    } catch (const Exception&) {
        // A statement that does not open is the answer, not an error.
    }
    // Read before Close, after which the query would count as inactive whatever the result.
    const bool aberta = Query->Active();
    Query->Close();
    return aberta;
}

// Dropping the focus first makes the editor being left write its value, so Filtro reads what was
// just typed.
void TF_FiltroGlobal2::B_OK1Click(QObject*) {
    SetActiveControl(nullptr);
    SetModalResult(mrOk);
}

// The focus is left alone here: Filtro returns on a cancel without reading the rows, so a
// half-typed value need not be written.
void TF_FiltroGlobal2::B_Cancela1Click(QObject*) {
    SetModalResult(mrCancel);
}

// The connector is filled in for the first row too, where LinhaCriterio ignores it. CAMPO gets the
// list's first field only while the field box has nothing selected; otherwise it is not set here.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(TDataSet* DataSet) {
    DataSet->FieldByName("CONECTOR")->SetAsString("E");
    DataSet->FieldByName("OPERADOR")->SetAsString("IGUAL");
    if (DBComboBox1->currentIndex() < 0)
        DataSet->FieldByName("CAMPO")->SetAsString(CampoDefault);
}

void TF_FiltroGlobal2::Permite(TDBEdit* edit, bool editable) {
    edit->SetReadOnly(!editable);
    edit->setCursor(editable ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

// The first value is locked only for NULO, and the second is open only for ENTRE. Both are locked
// while the criteria table is closed.
void TF_FiltroGlobal2::DBEdit1Click(QObject*) {
    Permite(DBEdit1, Q_Criterio_->Active() && Texto(Q_Criterio_, "OPERADOR").trimmed() != "NULO");
}

void TF_FiltroGlobal2::DBEdit2Click(QObject*) {
    Permite(DBEdit2, Q_Criterio_->Active() && Texto(Q_Criterio_, "OPERADOR").trimmed() == "ENTRE");
}

// Drops values the new operator does not use. Going from ENTRE with 10 and 20 to IGUAL keeps 10
// and clears 20, while NULO clears both; choosing ENTRE changes nothing because it needs both.
void TF_FiltroGlobal2::DBComboBox2Change(QObject*) {
    const QString operador = DBComboBox2->Text();
    if (operador == "ENTRE")
        return;
    // A field can be cleared only while its row is being edited or inserted, so a row that is just
    // being browsed is put into edit mode first.
    if (Q_Criterio_->State() == dsBrowse)
        Q_Criterio_->Edit();
    if (operador == "NULO")
        Q_Criterio_->FieldByName("VALOR1")->Clear();
    Q_Criterio_->FieldByName("VALOR2")->Clear();
}

// Qt calls this before the box handles the event, so the read-only state is already right when the
// click arrives. The second box is also checked when it gains focus, which covers reaching it with
// the keyboard. The event is then passed on to the base class.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool clique = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (watched == DBEdit1 && clique)
        Application()->Guard(DBEdit1, [this] { DBEdit1Click(DBEdit1); });
    else if (watched == DBEdit2 && (clique || type == QEvent::FocusIn))
        Application()->Guard(DBEdit2, [this] { DBEdit2Click(DBEdit2); });
    return TForm::eventFilter(watched, event);
}
