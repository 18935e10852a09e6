// pkg_erro.mensagem_erro on the raw texts that real failures of the host database produce
// through the client library, and on texts that are no database error at all.
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QtTest>
#include <memory>

using hostdb::tryExec;
using hostdb::userMessage;

class TestHostDbMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        db = std::make_unique<TestDatabase>();
    }
    void cleanupTestCase() { db.reset(); }

    void failuresInPlainWords_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        const QString item = "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                             "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade) VALUES ";

        QTest::newRow("unique")
            << item + "(900, 1, 1, 'P', 1)"
            << "Registro duplicado: já existe um registro com id_ordem_transferencia, "
               "sequencial_produto = 1, 1 (restrição uk_ordem_transferencia_item_produto).";
        QTest::newRow("missing reference")
            << item + "(900, 1, 999, 'P', 1)"
            << "O valor 999 informado em sequencial_produto não existe na tabela produto (restrição "
               "ordem_transferencia_item_sequencial_produto_fkey).";
        QTest::newRow("still referenced")
            << "DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 4"
            << "O registro da tabela ordem_transferencia não pode ser excluído ou alterado porque ainda é "
               "usado na "
               "tabela pedido (restrição pedido_id_ordem_transferencia_fkey).";
        QTest::newRow("not null")
            << "INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia) VALUES (900)"
            << "O campo codigo_empresa é obrigatório e não foi informado (tabela "
               "ordem_transferencia).";
        QTest::newRow("check")
            << item + "(900, 1, 5, 'P', 0)"
            << "Valor inválido: a regra ordem_transferencia_item_quantidade_check da tabela "
               "ordem_transferencia_item não foi atendida.";
        QTest::newRow("too long") << "UPDATE morva_pcp.ordem_transferencia SET transf_placa_veiculo = "
                                     "'ABCDEFGHIJKLMNOP' WHERE id_ordem_transferencia = 1"
                                  << "Texto maior que o permitido: no máximo 10 caracteres.";
        QTest::newRow("no right") << "DELETE FROM morva_ven.pedido"
                                  << "Usuário sem permissão de acesso a pedido.";
        QTest::newRow("raised on several lines") << "DO $$ BEGIN RAISE EXCEPTION E'ATENÇÃO! Primeira "
                                                    "linha.\\nSegunda linha.' USING HINT = 'Verifique.'; "
                                                    "END $$"
                                                 << "ATENÇÃO! Primeira linha.\nSegunda linha.\nVerifique.";
        QTest::newRow("syntax") << "selec 1"
                                << "syntax error at or near \"selec\"";
    }
    void failuresInPlainWords() {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        const QString raw = tryExec(db->app(), sql);
        QVERIFY(!raw.isEmpty());
        QCOMPARE(userMessage(db->app(), raw), message);
    }

    void anyTextIsAnswered_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only the library's tail") << "QPSQL: Unable to create query"
                                                 << "QPSQL: Unable to create query";
        QTest::newRow("plain text") << "Falha ao gravar"
                                    << "Falha ao gravar";
        QTest::newRow("own lines that look like prefixes")
            << "Erro: estoque insuficiente\nContexto: expedição"
            << "Erro: estoque insuficiente\nContexto: expedição";
        QTest::newRow("localized prefixes") << "ERRO:  A ordem está bloqueada\nDETALHE:  Aguarde a "
                                               "expedição\nCONTEXTO:  função PL/pgSQL x() linha 3"
                                            << "A ordem está bloqueada\nAguarde a expedição";
        QTest::newRow("lost connection")
            << "FATAL:  terminating connection due to administrator command\n(57P01) QPSQL: Unable to create "
               "query"
            << "A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.";
        QTest::newRow("unbalanced quotes and brackets") << "ERROR: \"(( ^ [x"
                                                        << "\"(( ^ [x";
    }
    void anyTextIsAnswered() {
        QFETCH(QString, raw);
        QFETCH(QString, message);
        QCOMPARE(userMessage(db->app(), raw), message);
    }

    void nullStaysNull() {
        QVERIFY(hostdb::value(db->app(), "SELECT pkg_erro.mensagem_erro(NULL)").isNull());
    }
};

QTEST_GUILESS_MAIN(TestHostDbMessages)
#include "test_hostdb_messages.moc"
