// Statement texts: the parameter parser, parameter lists, line lists and the SQL dialects.
#include "platform/db/Exceptions.h"
#include "platform/db/TOracleDialect.h"
#include "platform/db/TParams.h"
#include "platform/db/TPostgresDialect.h"
#include "platform/db/TStrings.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QtTest>

// Checks the code that reads and builds SQL text, with no server connection opened. The parameter
// and statement scanners are fed text in which colons, semicolons and quotes appear inside
// literals, comments and dollar quotes, where they must not count. The two dialects are asked for
// the same things and compared side by side with the text expected of each. The remaining tests
// cover the value holders around a statement and how errors are classified by code. Just the ORDER
// BY test needs a driver, for its quoting, and it leaves the connection closed.
class TestSql : public QObject {
    Q_OBJECT
private slots:
    // The parser replaces each parameter by a question mark and returns two lists. occurrences has
    // one entry per question mark, in order and as spelled, which is what positional binding
    // needs. names has each parameter once, with case ignored and the first spelling kept.
    void parseParams_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("occurrences");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from t where a = :A and b = :b"
                               << "select * from t where a = ? and b = ?" << QStringList{"A", "b"}
                               << QStringList{"A", "b"};
        // Three placeholders but one name: a value given once has to be bound three times.
        QTest::newRow("one name three times")
            << "where a = :P or b = :P or c = :p"
            << "where a = ? or b = ? or c = ?" << QStringList{"P", "P", "p"} << QStringList{"P"};
        QTest::newRow("numeric name") << "select :1 from dual"
                                      << "select ? from dual" << QStringList{"1"} << QStringList{"1"};
        QTest::newRow("literals and quoted names")
            << "select ':X', \"a:b\", 'it''s :Y' from t where c = :C"
            << "select ':X', \"a:b\", 'it''s :Y' from t where c = ?" << QStringList{"C"} << QStringList{"C"};
        // Neither := nor :: starts a parameter, although :V sits between them. The cast stays
        // attached to its placeholder.
        QTest::newRow("casts and assignment")
            << "begin x := :V::int; end;"
            << "begin x := ?::int; end;" << QStringList{"V"} << QStringList{"V"};
        // Comments are kept, but colons, quotes and question marks in them become blanks, since a
        // driver that scans for placeholders could trip over them. One character replaces one, so
        // the length and the line break are unchanged.
        QTest::newRow("comments blanked for the driver")
            << "select /* :P it's? */ a -- :Q 'x'\nfrom t where z = :Z"
            << "select /*  P it s  */ a --  Q  x \nfrom t where z = ?" << QStringList{"Z"}
            << QStringList{"Z"};
        // A dollar-quoted body ends just at the same tag that opened it, so :in and :x are text
        // and :OUT alone is a parameter.
        QTest::newRow("dollar quoting")
            << "select $$ :in $$, $f$ :x $f$, :OUT"
            << "select $$ :in $$, $f$ :x $f$, ?" << QStringList{"OUT"} << QStringList{"OUT"};
        // After E a backslash escapes the quote, so the literal runs on to the last quote and :no
        // is inside it. Read as a plain literal it would end early and :no would become a
        // parameter.
        QTest::newRow("escaped literal")
            << "select E'a\\':no', :YES"
            << "select E'a\\':no', ?" << QStringList{"YES"} << QStringList{"YES"};
        // A parameter named E before a quote: the server gets a placeholder and a plain literal,
        // in which a backslash escapes nothing.
        QTest::newRow("parameter named E before a literal")
            << "select :E'\\' || :x, ::E'\\'' || :y"
            << "select ?'\\' || ?, ::E'\\'' || ?" << QStringList{"E", "x", "y"} << QStringList{"E", "x", "y"};
        // A colon followed by a space names nothing and is passed on unchanged.
        QTest::newRow("lone colon") << "select a : b"
                                    << "select a : b" << QStringList{} << QStringList{};
    }
    void parseParams() {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QStringList, occurrences);
        QFETCH(QStringList, names);
        const TParsedSql parsed = ParseSqlParams(text);
        QCOMPARE(parsed.sql, sql);
        QCOMPARE(parsed.occurrences, occurrences);
        QCOMPARE(parsed.names, names);
    }

    // An empty text counts as comment only, and blanks and line breaks around comments do not
    // matter. Comment marks inside a literal are data, so the last case is a statement.
    void commentOnlyStatements() {
        QVERIFY(IsCommentOnlySql(QStringLiteral("/* inserido para permitir alterar */\r\n")));
        QVERIFY(IsCommentOnlySql(QString()));
        QVERIFY(IsCommentOnlySql(QStringLiteral("  -- nada\n /* x */ ")));
        QVERIFY(!IsCommentOnlySql(QStringLiteral("/* x */ delete from t")));
        QVERIFY(!IsCommentOnlySql(QStringLiteral("'/* x */'")));
    }

    // Rebuild takes the new list of names and carries values over by name with case ignored, not
    // by position. DATA moves from second to first and changes its spelling but keeps its date.
    // SITUACAO starts as null, and EMPRESA is dropped along with its value.
    void paramsKeepValuesByNameAcrossRebuilds() {
        TParams params;
        params.Rebuild({"EMPRESA", "DATA"});
        params.ParamByName("empresa").SetAsFloat(7);
        params.ParamByName("DATA").SetAsDate(QDate(2024, 1, 2));
        params.Rebuild({"Data", "SITUACAO"});
        QCOMPARE(params.Count(), 2);
        QCOMPARE(params[0].AsDate(), QDate(2024, 1, 2));
        QVERIFY(params.ParamByName("SITUACAO").IsNull());
        QVERIFY(!params.FindParam("EMPRESA"));
        try {
            params.ParamByName("EMPRESA");
            QFAIL("a missing parameter was found");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.Message().contains("EMPRESA"));
        }
    }

    // An empty text becomes null, as it does in the fields, but the parameter remembers that it is
    // a string. The bound value is a null QString and not an invalid QVariant, so the driver still
    // learns the type.
    void emptyTextParamIsNull() {
        TParam p("X");
        p.SetAsString(QString(""));
        QVERIFY(p.IsNull());
        QCOMPARE(p.DataType(), ftString);
        QVERIFY(p.BoundValue().isNull());
        QCOMPARE(p.BoundValue().metaType(), QMetaType::fromType<QString>());
        // A text is converted when read as a number, and the comma is taken as the decimal mark.
        p.SetAsString("12,5");
        QCOMPARE(p.AsFloat(), 12.5);
    }

    void stringsValuesAndText() {
        TStrings params;
        int changes = 0;
        params.OnChange = [&] { ++changes; };
        // Line ends may be mixed on input. Text() writes CRLF after each line, the last one
        // included.
        params.SetText("SERVER NAME=h:1/db\r\nlanguage=3\nLANGUAGE=2\r\nPASSWORD=\n");
        QCOMPARE(params.Count(), 4);
        // Names are matched without regard to case and the first match wins, so language=3 hides
        // the later LANGUAGE=2. The second line is not removed, and Count is still 4.
        QCOMPARE(params.Values("Language"), QStringLiteral("3"));
        QCOMPARE(params.Values("server name"), QStringLiteral("h:1/db"));
        // QString compares null and empty as equal, so a name with an empty value and a missing
        // name give the same answer here.
        QCOMPARE(params.Values("PASSWORD"), QString());
        QCOMPARE(params.Values("MISSING"), QString());
        QCOMPARE(params.Text(),
                 QStringLiteral("SERVER NAME=h:1/db\r\nlanguage=3\r\nLANGUAGE=2\r\nPASSWORD=\r\n"));
        params.Delete(0);
        params.Add("X=1");
        // One notification for SetText, although it brought four lines, then one for Delete and
        // one for Add.
        QCOMPARE(changes, 3);
    }

    // The first column picks the call made in dialects(); the other two are the exact texts
    // expected from each dialect.
    void dialects_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("postgres");
        QTest::addColumn<QString>("oracle");
        QTest::newRow("server clock") << "clock"
                                      << "SELECT CAST(clock_timestamp() AS timestamp(0)) AS \"Data\""
                                      << "SELECT SYSDATE \"Data\" FROM DUAL";
        QTest::newRow("server instant")
            << "instant"
            << "SELECT floor(extract(epoch FROM clock_timestamp()) * 1000) AS \"Instante\""
            << "SELECT ROUND((CAST(SYS_EXTRACT_UTC(SYSTIMESTAMP) AS DATE) - DATE '1970-01-01') * 86400000) "
               "\"Instante\" FROM DUAL";
        QTest::newRow("next value") << "nextval"
                                    << "SELECT nextval('morva_pcp.sq_ordem_transferencia') AS SEQUENCIAL"
                                    << "SELECT MORVA_PCP.SQ_ORDEM_TRANSFERENCIA.NEXTVAL SEQUENCIAL FROM DUAL";
        // PostgreSQL has no packages, so a three-part name loses its schema and the package takes
        // the schema's place. A two-part name keeps its schema. Without arguments PostgreSQL still
        // needs the parentheses, while the Oracle text has none.
        QTest::newRow("packaged function, no arguments") << "expr0"
                                                         << "pkg_morva.get_empresa()"
                                                         << "MORVA.PKG_MORVA.GET_EMPRESA";
        QTest::newRow("unpackaged function") << "expr1"
                                             << "morva.permissao_empresa(:EMPRESA)"
                                             << "MORVA.PERMISSAO_EMPRESA(:EMPRESA)";
        // A procedure call is a SELECT in PostgreSQL and an anonymous block in Oracle. The
        // parameter names stay in the text, so it still has to go through the parameter parser.
        QTest::newRow("packaged call statement")
            << "call2"
            << "SELECT pkg_ordem_transferencia.liberar_ordem_transferencia(:ID, :ESTACAO)"
            << "BEGIN\n  MORVA_PCP.PKG_ORDEM_TRANSFERENCIA.LIBERAR_ORDEM_TRANSFERENCIA(:ID, :ESTACAO);\nEND;";
        QTest::newRow("unpackaged call statement") << "call0"
                                                   << "SELECT morva.set_nls_parameters()"
                                                   << "BEGIN\n  MORVA.SET_NLS_PARAMETERS;\nEND;";
        // PostgreSQL can select without a FROM. Oracle's text begins with a blank so that it can
        // be appended directly to a select list.
        QTest::newRow("one-row from") << "from"
                                      << ""
                                      << " FROM DUAL";
        QTest::newRow("table function") << "table"
                                        << "pkg_tabela_preco.ppl_tabela_preco(:A, :B)"
                                        << "TABLE(MORVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:A, :B))";
        QTest::newRow("role") << "role"
                              << "SET ROLE morva_user"
                              << "SET ROLE MORVA_USER IDENTIFIED BY ABC123";
        // Each server folds unquoted names its own way. PostgreSQL reports them in lower case, so
        // "nome" becomes NOME. Oracle reports them in upper case, so a lower-case name there must
        // have been quoted and is kept.
        QTest::newRow("lower-case column") << "column:nome"
                                           << "NOME"
                                           << "nome";
        QTest::newRow("quoted mixed-case column") << "column:Data"
                                                  << "Data"
                                                  << "Data";
    }
    void dialects() {
        QFETCH(QString, what);
        QFETCH(QString, postgres);
        QFETCH(QString, oracle);
        const TPostgresDialect pg;
        const TOracleDialect ora;
        // The return type is spelled out because the branches return different string types. Call
        // statements come back as lines and are joined for the comparison. For the column cases,
        // the name is what follows the first colon.
        auto text = [&](const TSqlDialect& d) -> QString {
            if (what == "clock")
                return d.ServerClockSelect("Data");
            if (what == "instant")
                return d.ServerInstantSelect("Instante");
            if (what == "nextval")
                return d.NextValueSelect("MORVA_PCP.SQ_ORDEM_TRANSFERENCIA", "SEQUENCIAL");
            if (what == "expr0")
                return d.RoutineExpression("MORVA.PKG_MORVA.GET_EMPRESA");
            if (what == "expr1")
                return d.RoutineExpression("MORVA.PERMISSAO_EMPRESA", {":EMPRESA"});
            if (what == "call2")
                return d
                    .RoutineCallStatement("MORVA_PCP.PKG_ORDEM_TRANSFERENCIA.LIBERAR_ORDEM_TRANSFERENCIA",
                                          {":ID", ":ESTACAO"})
                    .join('\n');
            if (what == "call0")
                return d.RoutineCallStatement("MORVA.SET_NLS_PARAMETERS").join('\n');
            if (what == "from")
                return d.OneRowFrom();
            if (what == "table")
                return d.TableFunctionSource("MORVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO", {":A", ":B"});
            if (what == "role")
                return d.EnableRoleStatement("MORVA_USER", "ABC123");
            if (what.startsWith("engine:"))
                return d.EngineColumnName(what.section(':', 1));
            return d.ColumnName(what.section(':', 1));
        };
        QCOMPARE(text(pg), postgres);
        QCOMPARE(text(ora), oracle);
    }

    // Title-click sorting: the column through the dialect's engine name and the driver's quoting,
    // and a direction that can only be ASC or DESC.
    void orderByClause_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("clause"); // empty: refused
        QTest::newRow("module name") << "DATA_EMBARQUE" << "" << "ORDER BY \"data_embarque\"";
        // Just names written wholly in upper case are lowered for the engine. A mixed-case name
        // was created with quotes, so it has to be quoted exactly as it is.
        QTest::newRow("mixed case stays") << "Data" << "desc" << "ORDER BY \"Data\" DESC";
        QTest::newRow("ascending") << "NOME" << " ASC " << "ORDER BY \"nome\" ASC";
        // The whole direction text, trimmed and with case ignored, has to be empty, ASC or DESC.
        // Starting with a valid word is not enough.
        QTest::newRow("direction with a statement") << "NOME" << "DESC; DROP TABLE t" << "";
        QTest::newRow("direction with a second column") << "NOME" << "DESC, 1" << "";
        // A quote inside a name is doubled, so it stays part of the identifier and does not end
        // it.
        QTest::newRow("quote inside the name") << "APELIDO\"X" << "" << "ORDER BY \"apelido\"\"x\"";
        QTest::newRow("quote only at the start") << "\")x" << "" << "ORDER BY \"\"\")x\"";
        QTest::newRow("quote only at the end") << "x = 1 --\"" << "" << "ORDER BY \"x = 1 --\"\"\"";
        // The name is one column and is not split into table and column, so there is a single pair
        // of quotes around all of it.
        QTest::newRow("dot is part of the name") << "A.B" << "" << "ORDER BY \"a.b\"";
        // A name that both begins and ends with a quote could be taken as already quoted and be
        // passed on unchanged, so it is refused. A quote at one end alone is just doubled, as in
        // the rows above.
        QTest::newRow("name that looks quoted") << "\"x\" DESC, \"y\"" << "" << "";
        QTest::newRow("empty name") << "" << "" << "";
    }
    void orderByClause() {
        QFETCH(QString, field);
        QFETCH(QString, direction);
        QFETCH(QString, clause);
        // This function runs once per data row, so the connection is registered the first time and
        // found again later. The false keeps it from being opened. Qt's connection list holds the
        // driver, which is why the pointer remains valid after the temporary QSqlDatabase is gone.
        const QSqlDriver* driver = QSqlDatabase::contains("names") ? QSqlDatabase::database("names", false).driver()
                                                                  : QSqlDatabase::addDatabase("QPSQL", "names").driver();
        const TPostgresDialect pg;
        // The direction is parsed inside the checked expression, so a refusal may come from either
        // call.
        if (clause.isEmpty())
            QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                     pg.OrderByClause(*driver, field, TSqlDialect::OrderDirectionOf(direction)));
        else
            QCOMPARE(pg.OrderByClause(*driver, field, TSqlDialect::OrderDirectionOf(direction)), clause);
    }

    void oneStatement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("several");
        QTest::newRow("plain") << "select 1" << false;
        // A closing semicolon followed by nothing but blanks and comments does not start a second
        // statement.
        QTest::newRow("closing semicolon and comment") << "delete from t where id = ?; -- fim\n" << false;
        QTest::newRow("second statement") << "select 1; drop table t" << true;
        QTest::newRow("second after a literal") << "select 'a;b'; select 2" << true;
        QTest::newRow("semicolon in literal, name and comment")
            << "select 'a;b', \"c;d\" /* ; drop */ from t" << false;
        QTest::newRow("semicolons in a dollar-quoted body")
            << "do $$ begin perform 1; perform 2; end $$" << false;
        // Any text after the semicolon that is not a comment counts, even a bare literal that
        // would not run by itself.
        QTest::newRow("literal after the end") << "select 1; 'x'" << true;
    }
    void oneStatement() {
        QFETCH(QString, text);
        QFETCH(bool, several);
        QCOMPARE(HoldsSeveralStatements(text), several);
        QCOMPARE(TPostgresDialect().IsOneStatement(text), !several);
    }

    // Oracle's block has semicolons of its own: the text for SET_NLS_PARAMETERS has one after the
    // call and one after END. The Oracle dialect has to accept that as one statement and still
    // refuse two plain ones.
    void oracleBlocksAreOneStatement() {
        const TOracleDialect ora;
        QVERIFY(ora.IsOneStatement(ora.RoutineCallStatement("MORVA.SET_NLS_PARAMETERS").join('\n')));
        QVERIFY(!ora.IsOneStatement("UPDATE t SET a = 1; DELETE FROM t"));
    }

    // Every database error has a text, and tells a lost connection and a lock wait apart.
    void databaseErrors_data() {
        // driverLost is what the driver reported and goes into the constructor. lost and
        // lockTimeout are the answers expected from the error, which may come from the code alone.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("driverLost");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("lockTimeout");
        QTest::newRow("server message") << "relation x does not exist" << "42P01" << false << false << false;
        QTest::newRow("no text, no code") << "" << "" << false << false << false;
        QTest::newRow("blank text with a code") << "  " << "23505" << false << false << false;
        // In PostgreSQL 57P01 is a shutdown by the administrator, 57P02 a crash, and class 08
        // holds the connection errors. These mean a lost connection even when the driver did not
        // notice.
        QTest::newRow("server ended the session") << "terminating connection" << "57P01" << false << true
                                                  << false;
        QTest::newRow("server crashed") << "" << "57P02" << false << true << false;
        QTest::newRow("connection failure class") << "" << "08006" << false << true << false;
        QTest::newRow("driver lost the connection") << "" << "" << true << true << false;
        // 55P03 is PostgreSQL's "lock not available". The connection is still usable, so the two
        // answers have to differ.
        QTest::newRow("lock wait over") << "canceling statement due to lock timeout" << "55P03" << false
                                        << false << true;
    }
    void databaseErrors() {
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(bool, driverLost);
        QFETCH(bool, lost);
        QFETCH(bool, lockTimeout);
        const EDatabaseError e(message, code, driverLost);
        // A blank message is replaced by some text, so a dialog is never empty. A message with
        // content is kept unchanged.
        QVERIFY(!e.Message().trimmed().isEmpty());
        if (!message.trimmed().isEmpty())
            QCOMPARE(e.Message(), message);
        QCOMPARE(e.NativeErrorCode(), code);
        QCOMPARE(e.IsConnectionLost(), lost);
        QCOMPARE(e.IsLockTimeout(), lockTimeout);
        QVERIFY(qstrlen(e.what()) > 0);
        // With both driver texts empty, FromSqlError still has to supply a message.
        const EDatabaseError fromDriver = EDatabaseError::FromSqlError(QSqlError({}, {}, QSqlError::StatementError, code));
        QVERIFY(!fromDriver.Message().isEmpty());
        // There is no code here, so the driver's error type alone marks the connection as lost.
        QCOMPARE(EDatabaseError::FromSqlError(QSqlError({}, {}, QSqlError::ConnectionError)).IsConnectionLost(),
                 true);
    }

    // Names, aliases and the role's password become part of the statement text and cannot be sent
    // as parameters, so the dialect checks them before building it. Each case has a character that
    // would end the name or the literal early, and the call throws instead of returning a text.
    void dialectsRefuseNamesThatChangeTheStatement() {
        const TPostgresDialect pg;
        const TOracleDialect ora;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, pg.NextValueSelect("x'); drop table t; --", "S"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, pg.RoutineExpression("a.b(1)"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ora.EnableRoleStatement("MORVA_USER", "x; drop"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ora.ServerClockSelect("a\" from t; --"));
    }
};

// No display is needed. The moc output has to be included here, since the test class is not
// declared in a header.
QTEST_GUILESS_MAIN(TestSql)
#include "test_sql.moc"
