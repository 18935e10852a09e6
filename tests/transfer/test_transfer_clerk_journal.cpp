// The check that ends the clerks benchmark: the clerks' journals against the database. Each case
// writes an order's items (and releases it) as the clerks would have, and a journal of what they
// were told; a save told done that the database no longer holds is counted as lost, rows that
// disagree with each other or with the journal as inconsistent.
#include "ClerkJournal.h"
#include "TransferDb.h"

using Diario::TRegistro;

namespace {

constexpr int Ordem = 900;
constexpr int Item = 9001;

const QString Insere = QStringLiteral(
    "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, id_ordem_transferencia, "
    "sequencial_produto, tipo_unidade, quantidade, valor_unitario) VALUES (9001, 900, 1, 'P', %1, 39.9)");
const QStringList Libera{"SET SESSION AUTHORIZATION morva_app",
                         "SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(900, 'T1')",
                         "RESET SESSION AUTHORIZATION"};

// A journal line: an action on the order (and its item), what was read and saved, when, and the
// outcome.
QString L(const QString& acao, const QVariant& lida, double quantidade, qint64 quando,
          const QString& resultado = Diario::Feito) {
    TRegistro r;
    r.Balconista = 1;
    r.Acao = acao;
    r.Ordem = Ordem;
    r.Item = Item;
    r.Produto = 1;
    r.QuantidadeLida = lida;
    r.Quantidade = quantidade;
    r.Preco = 39.9;
    r.Inicio = quando;
    r.Fim = quando + 1;
    r.Resultado = resultado;
    if (resultado != Diario::Feito)
        r.Mensagem = "ATENÇÃO! recusado";
    return r.Linha();
}

} // namespace

class TestTransferClerkJournal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { REQUIRE_DATABASE(); }

    void verifica_data() {
        QTest::addColumn<QStringList>("escritas");
        QTest::addColumn<QStringList>("diario");
        QTest::addColumn<int>("perdidos");
        QTest::addColumn<int>("inconsistentes");
        const QVariant nova;
        const QString incluido = L(Diario::Inclui, nova, 1.001, 10);
        QTest::newRow("journal and database agree")
            << QStringList{Insere.arg(2.001)} << QStringList{incluido, L(Diario::Altera, 1.001, 2.001, 20)}
            << 0 << 0;
        QTest::newRow("a save told done was dropped")
            << QStringList{Insere.arg(2.001)}
            << QStringList{incluido, L(Diario::Altera, 1.001, 2.001, 20), L(Diario::Altera, 2.001, 3.001, 30)}
            << 1 << 0;
        QTest::newRow("an inserted item never arrived") << QStringList{} << QStringList{incluido} << 1 << 0;
        QTest::newRow("a save overwrote one it had not read")
            << QStringList{Insere.arg(2.002)}
            << QStringList{incluido, L(Diario::Altera, 1.001, 2.001, 20), L(Diario::Altera, 1.001, 2.002, 30)}
            << 1 << 0;
        QTest::newRow("a save told refused was written")
            << QStringList{Insere.arg(2.001)}
            << QStringList{incluido, L(Diario::Altera, 1.001, 2.001, 20, Diario::Recusado)} << 1 << 1;
        QTest::newRow("released with its items")
            << QStringList{Insere.arg(1.001)} + Libera << QStringList{incluido, L(Diario::Libera, {}, 0, 20)}
            << 0 << 0;
        QTest::newRow("release told done that did not happen")
            << QStringList{Insere.arg(1.001)} << QStringList{incluido, L(Diario::Libera, {}, 0, 20)} << 0
            << 1;
        // The sales order no longer matches, and the save came after the release.
        QTest::newRow("item changed on the released order")
            << QStringList{Insere.arg(1.001)} + Libera +
                   QStringList{"UPDATE morva_pcp.ordem_transferencia_item SET quantidade = 2.001 "
                               "WHERE id_ordem_transferencia_item = 9001"}
            << QStringList{incluido, L(Diario::Libera, {}, 0, 20), L(Diario::Altera, 1.001, 2.001, 30)} << 0
            << 2;
        // A save or a release whose connection was lost may have been committed or not; either is
        // consistent, and it neither excuses nor hides what happened to the saves told done.
        const QString perdida = L(Diario::Altera, 1.001, 2.001, 20, Diario::Perdida);
        QTest::newRow("lost save that was committed")
            << QStringList{Insere.arg(2.001)} << QStringList{incluido, perdida} << 0 << 0;
        QTest::newRow("lost save that was not committed")
            << QStringList{Insere.arg(1.001)} << QStringList{incluido, perdida} << 0 << 0;
        QTest::newRow("a save told done built on a committed lost one")
            << QStringList{Insere.arg(3.001)}
            << QStringList{incluido, perdida, L(Diario::Altera, 2.001, 3.001, 30)} << 0 << 0;
        QTest::newRow("lost insert that never arrived")
            << QStringList{} << QStringList{L(Diario::Inclui, nova, 1.001, 10, Diario::Perdida)} << 0 << 0;
        QTest::newRow("a lost save does not excuse a dropped one")
            << QStringList{Insere.arg(2.001)}
            << QStringList{incluido, perdida, L(Diario::Altera, 1.001, 2.002, 30)} << 1 << 0;
        QTest::newRow("a lost save is not a refused one: refused still written")
            << QStringList{Insere.arg(2.002)}
            << QStringList{incluido, perdida, L(Diario::Altera, 1.001, 2.002, 30, Diario::Recusado)} << 1
            << 1;
        QTest::newRow("lost release that was committed")
            << QStringList{Insere.arg(1.001)} + Libera
            << QStringList{incluido, L(Diario::Libera, {}, 0, 20, Diario::Perdida)} << 0 << 0;
        QTest::newRow("lost release that was not committed")
            << QStringList{Insere.arg(1.001)}
            << QStringList{incluido, L(Diario::Libera, {}, 0, 20, Diario::Perdida)} << 0 << 0;
        QTest::newRow("a lost undo does not explain a missing release")
            << QStringList{Insere.arg(1.001)}
            << QStringList{incluido, L(Diario::Libera, {}, 0, 20), L(Diario::Libera, {}, 0, 30),
                           L(Diario::Desfaz, {}, 0, 40, Diario::Perdida)}
            << 0 << 1;
    }
    void verifica() {
        QFETCH(QStringList, escritas);
        QFETCH(QStringList, diario);
        QFETCH(int, perdidos);
        QFETCH(int, inconsistentes);
        TestDatabase db;
        Ordens{db}.addOrder(Ordem, 1, 3, QDate::currentDate(), "P");
        for (const QString& sql : escritas)
            db.exec(sql);
        QList<TRegistro> registros;
        for (const QString& linha : diario)
            registros << TRegistro::DaLinha(linha);

        const Diario::TVerificacao v = Diario::Verifica(db.admin(), {Ordem}, registros);
        QVERIFY2(v.Perdidos == perdidos && v.Inconsistentes == inconsistentes,
                 qPrintable(v.Achados.join("\n")));
    }

    // A journal line reads back as written, a message with tabs and line breaks included.
    void linhaLidaComoEscrita() {
        TRegistro r = TRegistro::DaLinha(L(Diario::Altera, 1.5, 2.007, 100, Diario::Recusado));
        r.Mensagem = "ATENÇÃO!\tuma\nduas";
        const TRegistro lida = TRegistro::DaLinha(r.Linha());
        QCOMPARE(lida.Linha(), r.Linha());
        QCOMPARE(lida.QuantidadeLida.toDouble(), 1.5);
        QCOMPARE(lida.Mensagem, QString("ATENÇÃO! uma duas"));
        QVERIFY(TRegistro::DaLinha(L(Diario::Inclui, {}, 1, 1)).QuantidadeLida.isNull());
    }
};

QTEST_GUILESS_MAIN(TestTransferClerkJournal)
#include "test_transfer_clerk_journal.moc"
