// pkg_erro.mensagem_erro on the raw texts that real failures of the host database produce
// through the client library, and on texts that are no database error at all.
#include "HostDbSql.h"
#include "TestDatabase.h"

#include <QtTest>
#include <memory>

using hostdb::tryExec;
using hostdb::userMessage;

// Provokes failures in the database with tryExec, passes the raw error text to userMessage and
// compares the answer with the sentence a user should read. A second table feeds hand-written raw
// texts to userMessage under both values of standard_conforming_strings. One TestDatabase,
// prepared in initTestCase, serves the whole class, so the failing statements are expected to
// leave its rows as they were.
class TestHostDbMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

private slots:
    void initTestCase() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        db = std::make_unique<TestDatabase>();
        // A sales order that names the pending order 3, left by the host's own processes.
        db->exec(
            "INSERT INTO morva_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, data_pedido, "
            "usuario, id_ordem_transferencia) VALUES (900, 2, 101, now(), 'host', 3)");
        // Company 5 becomes one the login has no right to; the row "company not permitted" below
        // relies on it.
        db->exec("DELETE FROM morva.usuario_empresa WHERE usuario = 'morva_app' AND codigo_empresa = 5");
    }
    void cleanupTestCase() { db.reset(); }

    void failuresInPlainWords_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // Shared head of the item inserts. A row that uses it appends item id, order, product,
        // unit type and quantity in that order, with values that break one rule.
        const QString item = "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                             "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade) VALUES ";

        // The orders' tables have row-level security, so the server leaves the key's values out.
        QTest::newRow("unique") << item + "(900, 1, 1, 'P', 1)"
                                << "Registro duplicado: já existe um registro com estes dados (restrição "
                                   "uk_ordem_transferencia_item_produto).";
        QTest::newRow("missing reference") << item + "(900, 1, 999, 'P', 1)"
                                           << "Um valor informado na tabela ordem_transferencia_item não "
                                              "existe na tabela produto (restrição "
                                              "ordem_transferencia_item_sequencial_produto_fkey).";
        // Sales order 900 from initTestCase is what blocks this delete.
        QTest::newRow("still referenced")
            << "DELETE FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = 3"
            << "O registro da tabela ordem_transferencia não pode ser excluído ou alterado porque ainda é "
               "usado na "
               "tabela pedido (restrição pedido_id_ordem_transferencia_fkey).";
        QTest::newRow("not null")
            << "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
               "id_ordem_transferencia, sequencial_produto, quantidade) VALUES (900, 1, 5, 1)"
            << "O campo tipo_unidade é obrigatório e não foi informado (tabela "
               "ordem_transferencia_item).";
        QTest::newRow("company not permitted")
            << "INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa) "
               "VALUES (900, 5)"
            << "Usuário sem permissão para gravar este registro na tabela ordem_transferencia.";
        QTest::newRow("check")
            << item + "(900, 1, 5, 'P', 0)"
            << "Valor inválido: a regra ordem_transferencia_item_quantidade_check da tabela "
               "ordem_transferencia_item não foi atendida.";
        // Sixteen characters for a column of ten. Postgres does not name the column in this error,
        // so the message gives the limit alone.
        QTest::newRow("too long") << "UPDATE morva_pcp.ordem_transferencia SET transf_placa_veiculo = "
                                     "'ABCDEFGHIJKLMNOP' WHERE id_ordem_transferencia = 1"
                                  << "Texto maior que o permitido: no máximo 10 caracteres.";
        // Has no WHERE clause and so counts on being refused for lack of the right, before a row
        // is touched.
        QTest::newRow("no right") << "DELETE FROM morva_ven.pedido"
                                  << "Usuário sem permissão de acesso a pedido.";
        // The doubled backslash reaches the server as \n inside an E'' string, which makes it a
        // real line break. The hint becomes the last line, without its label.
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

    // The same answers whatever the session's standard_conforming_strings, which some hosts keep
    // off: the routine's patterns are written for it on and pin it.
    void anyTextIsAnswered_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("message");
        for (const char* setting : {"on", "off"}) {
            const auto newRow = [setting](const char* name) -> QTestData& {
                return QTest::addRow("%s, standard_conforming_strings %s", name, setting) << QString(setting);
            };
            newRow("empty") << ""
                            << "";
            // The library's tail is cut off behind a server error, but stays when it is the whole
            // text, so the user does not get an empty message.
            newRow("only the library's tail") << "QPSQL: Unable to create query"
                                              << "QPSQL: Unable to create query";
            newRow("plain text") << "Falha ao gravar"
                                 << "Falha ao gravar";
            // Mixed-case labels belong to the text and stay; the capital ones in the next row are
            // stripped.
            newRow("own lines that look like prefixes") << "Erro: estoque insuficiente\nContexto: expedição"
                                                        << "Erro: estoque insuficiente\nContexto: expedição";
            newRow("localized prefixes") << "ERRO:  A ordem está bloqueada\nDETALHE:  Aguarde a "
                                            "expedição\nCONTEXTO:  função PL/pgSQL x() linha 3"
                                         << "A ordem está bloqueada\nAguarde a expedição";
            newRow("lost connection")
                << "FATAL:  terminating connection due to administrator command\n(57P01) QPSQL: Unable to "
                   "create "
                   "query"
                << "A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.";
            // With the detail present, Key (a, b)=(1, 2) turns into "a, b = 1, 2" in place of
            // "estes dados".
            newRow("unique with the key's values")
                << "ERROR:  duplicate key value violates unique constraint \"uk_x\"\nDETAIL:  Key (a, b)=(1, "
                   "2) "
                   "already exists.\n(23505) QPSQL: Unable to create query"
                << "Registro duplicado: já existe um registro com a, b = 1, 2 (restrição uk_x).";
            newRow("missing reference with the key's values")
                << "ERROR:  insert or update on table \"t\" violates foreign key constraint "
                   "\"t_fk\"\nDETAIL:  "
                   "Key "
                   "(p)=(999) is not present in table \"produto\".\n(23503) QPSQL: Unable to create query"
                << "O valor 999 informado em p não existe na tabela produto (restrição t_fk).";
            newRow("unbalanced quotes and brackets") << "ERROR: \"(( ^ [x"
                                                     << "\"(( ^ [x";
        }
    }
    void anyTextIsAnswered() {
        QFETCH(QString, setting);
        QFETCH(QString, raw);
        QFETCH(QString, message);
        // SET takes no bound parameters, so the value is joined into the text; it comes from the
        // table above and is on or off.
        hostdb::exec(db->app(), "SET standard_conforming_strings = " + setting);
        const QString answer = userMessage(db->app(), raw);
        // Reset before the comparison, because a failed QCOMPARE returns at once and the next rows
        // share this connection.
        hostdb::exec(db->app(), "RESET standard_conforming_strings");
        QCOMPARE(answer, message);
    }

    // Asks the routine directly: as a QString, NULL and an empty text compare equal, so isNull on
    // the QVariant is needed to tell them apart.
    void nullStaysNull() {
        QVERIFY(hostdb::value(db->app(), "SELECT pkg_erro.mensagem_erro(NULL)").isNull());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHostDbMessages)
#include "test_hostdb_messages.moc"
