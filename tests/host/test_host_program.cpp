// A host program as a host author writes one: it knows the module only by its header, loads the
// built library, hands over its own open connection and drives the module's windows by their
// names, the way its clerk would, while it does work of its own on the same session: a
// transaction held open, a statement of its own, its own date style, the list opened twice.
// Each case runs in a process of its own (one load, one DBSync, LibExit and unload at the end).
#include "TestDatabase.h"
#include "module/transferencia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLibrary>
#include <QMessageBox>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QTimeZone>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

QWidget* janela(const QString& nome, QWidget* exceto = nullptr) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible() && w != exceto)
            return w;
    return nullptr;
}

QWidget* controle(QWidget* janela, const char* nome) {
    return janela ? janela->findChild<QWidget*>(QString::fromLatin1(nome)) : nullptr;
}

// A click on a visible control: a check box by its own click (its box may lie anywhere in it),
// any other at its middle, as the clerk's mouse gives it.
bool clica(QWidget* janela, const char* nome) {
    QWidget* c = controle(janela, nome);
    if (!c || !c->isVisible() || !c->isEnabled())
        return false;
    if (auto* caixa = qobject_cast<QCheckBox*>(c))
        caixa->click();
    else
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    return true;
}

// The grid's column that shows field, by the name or caption its model gives the column.
int coluna(QTableView* grade, const char* campo, const char* legenda) {
    for (int c = 0; grade && c < grade->model()->columnCount(); ++c) {
        const QString nome = grade->model()->headerData(c, Qt::Horizontal).toString();
        if (nome == QLatin1String(campo) || nome == QLatin1String(legenda))
            return c;
    }
    return -1;
}

// The list grid's row that shows order id, made current by a click on it.
bool escolheOrdem(QWidget* lista, int id) {
    auto* grade = lista->findChild<QTableView*>(QStringLiteral("cxGridPrincipalDBTableView"));
    if (!grade)
        return false;
    QAbstractItemModel* m = grade->model();
    const int ot = coluna(grade, "ID_ORDEM_TRANSFERENCIA", "OT");
    for (int r = 0; ot >= 0 && r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, ot);
        if (m->data(i).toString().trimmed().remove('.') == QString::number(id)) {
            grade->scrollTo(i);
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
            return grade->currentIndex().row() == r;
        }
    }
    return false;
}

// What the clerk does while the module's modal windows come up, one step for each window in
// turn: a step runs when the window it names is the active modal one. Message boxes are answered
// by their buttons and their texts kept. Should a window stay up that no step expects, it is
// escaped after a few seconds and the case fails instead of hanging.
class Roteiro {
public:
    struct Passo {
        QString janela; // a module window's name, or "caixa" for a message box
        std::function<void(QWidget*)> faz;
    };
    explicit Roteiro(QList<Passo> passos) : m_passos(std::move(passos)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    bool Completo() const { return m_feitos == m_passos.size(); }
    QStringList Caixas() const { return m_caixas; }
    QString Falha() const { return m_falha; }

    // A message box answered with the button of that role.
    static Passo Responde(QMessageBox::StandardButton botao) {
        return {QStringLiteral("caixa"), [botao](QWidget* w) {
                    if (QAbstractButton* b = static_cast<QMessageBox*>(w)->button(botao))
                        b->click();
                }};
    }

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto* caixa = qobject_cast<QMessageBox*>(modal);
        const QString nome = caixa ? QStringLiteral("caixa") : modal->objectName();
        if (m_feitos < m_passos.size() && m_passos[m_feitos].janela == nome) {
            m_espera = 0;
            if (caixa)
                m_caixas << caixa->text();
            // Run from the loop, not from this tick: a step that opens a modal window waits in
            // that window's own loop, in which this timer must go on ticking.
            QTimer::singleShot(0, modal, [passo = m_passos[m_feitos++].faz, modal] { passo(modal); });
            return;
        }
        if (++m_espera < 250)
            return;
        m_espera = 0;
        if (caixa)
            m_caixas << caixa->text();
        m_falha += QStringLiteral("unexpected %1 (%2); ").arg(nome, caixa ? caixa->text() : QString());
        QTimer::singleShot(0, modal, [modal] { QTest::keyClick(modal, Qt::Key_Escape); });
    }

    QList<Passo> m_passos;
    QStringList m_caixas;
    QString m_falha;
    int m_feitos = 0;
    int m_espera = 0;
    QTimer m_timer;
};

} // namespace

class TestHostProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    QLibrary biblioteca{QStringLiteral(TRANSFERENCIA_LIB)};
    TransferenciaDBSync dbSync = nullptr;
    TransferenciaExForm exForm = nullptr;
    TransferenciaLibExit libExit = nullptr;
    QByteArray conexao;
    TransferenciaHandle handle{TRANSFERENCIA_HANDLE_MAGIC, "Default", nullptr};
    bool saiu = false;

    QSqlDatabase host() const { return db->app(); }
    bool hostRoda(const QString& sql) const {
        QSqlQuery q(host());
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        return q.isActive();
    }
    QString hostValor(const QString& sql) const {
        QSqlQuery q(host());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<%1>").arg(q.lastError().text());
        return q.value(0).toString();
    }
    QString situacao(int id) const {
        return db->scalar(QString("SELECT situacao FROM morva_pcp.ordem_transferencia "
                                  "WHERE id_ordem_transferencia = %1")
                              .arg(id))
            .toString();
    }
    // The list opened by the host's menu, searching every shipping date.
    QWidget* abreLista(QWidget* exceto = nullptr) {
        exForm(0, 0);
        QWidget* lista = janela(QStringLiteral("F_OrdemTransferencia"), exceto);
        if (lista) {
            QApplication::setActiveWindow(lista);
            clica(lista, "chkPeriodo");
            clica(lista, "B_Localiza");
        }
        return lista;
    }
    // The list windows the clerk left open, closed (a closed list frees what it owns).
    static void fechaListas() {
        QList<QPointer<QWidget>> listas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_OrdemTransferencia") && w->isVisible())
                listas << w;
        for (const QPointer<QWidget>& w : listas)
            if (w)
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void encerra() {
        if (saiu)
            return;
        saiu = true;
        fechaListas();
        libExit();
    }

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        db = std::make_unique<TestDatabase>();
        // An order of company 1 to company 4 with no items.
        db->exec("INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                 "codigo_empresa_destino, data_embarque, situacao) VALUES (901, 1, 4, current_date, 'P')");
        QVERIFY2(biblioteca.load(), qPrintable(biblioteca.errorString()));
        dbSync = reinterpret_cast<TransferenciaDBSync>(biblioteca.resolve("DBSync"));
        exForm = reinterpret_cast<TransferenciaExForm>(biblioteca.resolve("Ex_F_OrdemTransferencia"));
        libExit = reinterpret_cast<TransferenciaLibExit>(biblioteca.resolve("LibExit"));
        QVERIFY(dbSync && exForm && libExit);
        // The host's log-in: its session prepared, the session rows written, the connection handed.
        conexao = db->connectionName().toUtf8();
        handle.connectionName = conexao.constData();
        QSqlQuery q(host());
        QVERIFY(q.exec(QString("SELECT set_config('TimeZone', '%1', false)")
                           .arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()))));
        QVERIFY(q.exec("SELECT morva.set_nls_parameters()"));
        QVERIFY(q.exec("SELECT pkg_morva.set_empresa(1)"));
        QVERIFY(q.exec("INSERT INTO morva.morva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)"));
        dbSync(0, &handle, 0);
    }
    void cleanup() {
        if (!db)
            return;
        host().rollback();
        db->exec("DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 950");
        db->exec("DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia_item = 9011");
        fechaListas();
    }
    void cleanupTestCase() {
        if (!libExit)
            return;
        encerra();
        QVERIFY(biblioteca.unload());
        QVERIFY(host().isOpen());
    }

    // The host holds a transaction with work of its own while the clerk releases an order: the
    // clerk is told it is done once it is committed, the host's transaction with it. A release
    // the server refuses leaves the host's transaction open and usable, and the order window
    // closes.
    void hostTransactionAtTheRelease_data() {
        QTest::addColumn<bool>("recusa");
        // An item without unit price: the server refuses the release.
        QTest::newRow("refused release") << true;
        QTest::newRow("release") << false;
    }
    void hostTransactionAtTheRelease() {
        QFETCH(bool, recusa);
        const int ordem = 1;
        if (recusa)
            db->exec("INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                     "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, valor_unitario) "
                     "VALUES (9011, 1, 3, 'P', 10, 0)");
        QWidget* lista = abreLista();
        QVERIFY(lista);
        QVERIFY(host().transaction());
        QVERIFY(hostRoda("INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                         "codigo_empresa_destino, data_embarque, situacao) VALUES (950, 1, 2, current_date, 'P')"));
        QVERIFY(escolheOrdem(lista, ordem));
        QList<Roteiro::Passo> passos{
            {"F_OrdemTransferenciaDetalhe", [](QWidget* d) { clica(d, "B_LiberarExpedicao"); }},
            Roteiro::Responde(QMessageBox::Yes)};
        if (recusa)
            passos << Roteiro::Passo{"F_Erro", [](QWidget* e) { clica(e, "SpeedButton1"); }};
        else
            passos << Roteiro::Responde(QMessageBox::Ok);
        passos << Roteiro::Passo{"F_OrdemTransferenciaDetalhe", [](QWidget* d) { clica(d, "B_Sair"); }};
        Roteiro roteiro(passos);
        QVERIFY(clica(lista, "B_Altera"));
        QVERIFY2(roteiro.Completo(), qPrintable(roteiro.Falha() + roteiro.Caixas().join(" | ")));
        QVERIFY2(roteiro.Falha().isEmpty(), qPrintable(roteiro.Falha()));
        QVERIFY(!janela("F_OrdemTransferenciaDetalhe"));
        const QString daHost = "SELECT count(*) FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 950";
        if (recusa) {
            QCOMPARE(situacao(ordem), QString("P"));
            QCOMPARE(db->scalar(daHost).toInt(), 0);
            QCOMPARE(hostValor(daHost), QString("1"));
            QVERIFY2(host().commit(), qPrintable(host().lastError().text()));
        } else {
            QVERIFY(roteiro.Caixas().last().contains("sucesso"));
            QCOMPARE(situacao(ordem), QString("L"));
        }
        QCOMPARE(db->scalar(daHost).toInt(), 1);
    }

    // A statement of the host's own named like the module's stays the host's; after LibExit none
    // of the module's remain on the session, and the host's date style is the host's.
    void hostStatementAndDateStyle() {
        QVERIFY(hostRoda("PREPARE morva_ot_1 AS SELECT 41 + 1"));
        QVERIFY(hostRoda("SET DateStyle = 'SQL, DMY'"));
        QWidget* lista = abreLista();
        QVERIFY(lista);
        // Searched again: statements run twice are kept on the session.
        clica(lista, "B_Localiza");
        clica(lista, "B_Localiza");
        auto* grade = lista->findChild<QTableView*>(QStringLiteral("cxGridPrincipalDBTableView"));
        QVERIFY(grade && grade->model()->rowCount() > 0);
        const int embarque = coluna(grade, "DATA_EMBARQUE", "Embarque");
        QVERIFY(embarque >= 0);
        const QString data = grade->model()->data(grade->model()->index(0, embarque)).toString();
        QVERIFY2(QDate::fromString(data, "dd/MM/yyyy").isValid(), qPrintable(data));
        QCOMPARE(hostValor("EXECUTE morva_ot_1"), QString("42"));
        encerra();
        QCOMPARE(hostValor("SELECT string_agg(name, ',') FROM pg_prepared_statements WHERE name LIKE 'morva%'"),
                 QString("morva_ot_1"));
        QCOMPARE(hostValor("EXECUTE morva_ot_1"), QString("42"));
        QCOMPARE(hostValor("SHOW DateStyle"), QString("SQL, DMY"));
    }

    // The host's menu opens the list twice; either window closed first, the other opens its own
    // current order in its own detail window.
    void twoListWindows_data() {
        QTest::addColumn<bool>("primeiraFecha");
        QTest::newRow("first window closed first") << true;
        QTest::newRow("second window closed first") << false;
    }
    void twoListWindows() {
        QFETCH(bool, primeiraFecha);
        QPointer<QWidget> primeira = abreLista();
        QVERIFY(primeira);
        QPointer<QWidget> segunda = abreLista(primeira);
        QVERIFY(segunda && segunda != primeira);
        QVERIFY(escolheOrdem(primeira, 1));
        QVERIFY(escolheOrdem(segunda, 901));
        (primeiraFecha ? primeira : segunda)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* fica = primeiraFecha ? segunda : primeira;
        QVERIFY(fica);
        QApplication::setActiveWindow(fica);
        QString aberta;
        QObject* dono = nullptr;
        Roteiro roteiro({{"F_OrdemTransferenciaDetalhe",
                          [&](QWidget* d) {
                              if (auto* numero = d->findChild<QWidget*>("txtOrdemTransferencia"))
                                  aberta = numero->property("text").toString();
                              dono = d->parent();
                              clica(d, "B_Sair");
                          }},
                         Roteiro::Responde(QMessageBox::No)});
        QVERIFY(clica(fica, "B_Altera"));
        QTRY_VERIFY(!janela("F_OrdemTransferenciaDetalhe"));
        QCOMPARE(dono, fica);
        QCOMPARE(aberta.trimmed(), QString(primeiraFecha ? "901" : "1"));
        fica->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestHostProgram)
#include "test_host_program.moc"
