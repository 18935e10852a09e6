// Queries on the real server: fields, parameters, navigation, Locate, bookmarks, states, events,
// data source notifications and errors.
#include "DbFixture.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

// Runs TQuery against a live server through the fixture's product table and checks what each
// operation leaves behind in state, cursor, field values and row counts. init builds a new fixture
// with its three products before a test function runs, and again for each row of a data-driven
// test, so a test may change the table freely. Many tests take an open query from products(),
// while the others write their own SQL and set parameters before Open or ExecSQL. Statements sent
// through f->db bypass the query, which shows their effect only after it is closed and opened
// again. Queries are locals of their test, so they are gone before cleanup drops the fixture.
class TestQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<DbFixture> f;

    // Gives the caller an open query that it owns. CachedUpdates is set before Open, and with
    // false the query refuses Edit and Insert. ORDER BY id fixes the row order the tests count on,
    // and because it is the last line a test can append a LIMIT to it. The column order matters
    // too: PRECO is column 2 for ValueAt.
    std::unique_ptr<TQuery> products(bool cached = true) {
        auto q = std::make_unique<TQuery>(nullptr, QStringLiteral("Q_Produto"));
        q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL().Add("SELECT id, nome, preco, quando, criado, obs, foto, ativo FROM public.produto");
        q->SQL().Add("ORDER BY id");
        q->CachedUpdates = cached;
        q->Open();
        return q;
    }
    // Walks the whole result and leaves the cursor there, so afterwards Eof is true and the
    // current record is still the last one. navigation() relies on this.
    static QList<int> ids(TQuery& q) {
        QList<int> out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("ID")->AsInteger();
        return out;
    }

private slots:
    void init() {
        REQUIRE_DATABASE();
        f = std::make_unique<DbFixture>();
        f->createProducts();
    }
    void cleanup() { f.reset(); }

    void openReadsTypedFieldsUnderTheirModuleNames() {
        TQuery q(nullptr, "Q");
        // Database names are matched without regard to case: the tests write data_base, DATA_BASE
        // and Data_Base for the same database.
        q.SetDatabaseName("DATA_BASE");
        // The last two columns are no table columns: a quoted mixed-case alias at index 8 and a
        // text expression at index 9. They show that naming and typing work for results the
        // catalogue knows nothing about.
        q.SQL().SetText("SELECT id, nome, preco, quando, criado, obs, foto, ativo, 1 AS \"Data\",\n"
                        "nome || ' ' || obs AS rotulo FROM public.produto WHERE id = 1");
        q.Open();
        QCOMPARE(q.State(), dsBrowse);
        QCOMPARE(q.FieldCount(), 10);
        // PostgreSQL reports the unquoted name in lower case and the field shows it in upper case.
        // A name with mixed case, such as Data, is kept as it is. Lookup ignores case either way,
        // so "nome" finds NOME and "DATA" finds Data.
        QCOMPARE(q.Fields()[1]->FieldName(), QStringLiteral("NOME"));
        QCOMPARE(q.Fields()[8]->FieldName(), QStringLiteral("Data"));
        QCOMPARE(q.FieldByName("nome")->DataType(), ftString);
        QCOMPARE(q.FieldByName("nome")->Size(), 30);
        QCOMPARE(q.FieldByName("PRECO")->DataType(), ftFloat);
        QCOMPARE(q.FieldByName("QUANDO")->DataType(), ftDate);
        QCOMPARE(q.FieldByName("CRIADO")->DataType(), ftDateTime);
        // Texts of any length, columns and expressions alike, are plain string fields.
        QCOMPARE(q.FieldByName("OBS")->DataType(), ftString);
        QCOMPARE(q.FieldByName("ROTULO")->DataType(), ftString);
        QCOMPARE(q.FieldByName("ROTULO")->AsString(), QStringLiteral("Arroz tipo 1"));
        QCOMPARE(q.FieldByName("FOTO")->DataType(), ftBlob);
        QCOMPARE(q.FieldByName("ATIVO")->DataType(), ftBoolean);
        QCOMPARE(q.FieldByName("NOME")->AsString(), QStringLiteral("Arroz"));
        QCOMPARE(q.FieldByName("PRECO")->AsFloat(), 10.5);
        // AsString ignores DisplayFormat and writes only the digits needed, with a decimal comma.
        // DisplayText applies the format, whose comma and point stand for grouping and decimals
        // and come out the Brazilian way: 10.5 with four forced decimals gives 10,5000.
        QCOMPARE(q.FieldByName("PRECO")->AsString(), QStringLiteral("10,5"));
        q.FieldByName("PRECO")->DisplayFormat = "###,###,##0.0000";
        QCOMPARE(q.FieldByName("PRECO")->DisplayText(), QStringLiteral("10,5000"));
        QCOMPARE(q.FieldByName("QUANDO")->DisplayText(), QStringLiteral("05/03/2024"));
        QCOMPARE(q.FieldByName("CRIADO")->DisplayText(), QStringLiteral("05/03/2024 14:07:09"));
        QCOMPARE(q.FieldByName("CRIADO")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        QCOMPARE(q.FieldByName("FOTO")->AsBytes(), QByteArray("\x01\x02", 2));
        QVERIFY(q.FieldByName("ATIVO")->AsBoolean());
        QCOMPARE(q.FieldByName("DATA")->AsInteger(), 1);
    }

    // A field object outlives Close, so a pointer taken before it stays usable and keeps its
    // settings. The comparison is of pointers, not of names: a field built anew on Open would fail
    // here. Product 2 costs 1234.5678, which two decimals round to 1.234,57.
    void displaySettingsSurviveAReopen() {
        auto q = products();
        TField* preco = q->DefineField("preco");
        preco->DisplayFormat = "###,###,##0.00";
        q->Close();
        q->Open();
        QCOMPARE(q->FieldByName("PRECO"), preco);
        q->Locate("ID", 2);
        QCOMPARE(preco->DisplayText(), QStringLiteral("1.234,57"));
    }

    void missingFieldGivesAnErrorNamingIt() {
        auto q = products();
        // FindField answers null for an unknown name, where FieldByName throws. Code that is
        // unsure whether a column exists has to use the first.
        QVERIFY(!q->FindField("CODIGO_INEXISTENTE"));
        try {
            q->FieldByName("CODIGO_INEXISTENTE");
            // Reached only when nothing was thrown. QFAIL records the failure and returns from the
            // function, so the handler below does not see it.
            QFAIL("a missing field was found");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("CODIGO_INEXISTENTE"), qPrintable(e.Message()));
        }
    }

    void parameterUsedThreeTimesTakesOneValue() {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        // The three spellings of V are one parameter, and the ::int casts are not taken for names.
        // With 4 the sum is 4 + 40 + 400 = 444.
        q.SQL().Add("SELECT :V::int + :v::int * 10 + :V::int * 100 AS TOTAL,");
        // With "arroz" the count is 2: product 1 matches through lower(nome), and product 3
        // through the concatenation with ' integral'. N is used three times but is set once.
        q.SQL().Add("  (SELECT count(*) FROM public.produto WHERE nome = :N OR lower(nome) = lower(:N)");
        q.SQL().Add("     OR nome = :N || ' integral') AS ACHADOS");
        QCOMPARE(q.ParamCount(), 2);
        q.ParamByName("v").SetAsInteger(4);
        q.ParamByName("N").SetAsString("arroz");
        q.Open();
        QCOMPARE(q.FieldByName("TOTAL")->AsInteger(), 444);
        QCOMPARE(q.FieldByName("ACHADOS")->AsInteger(), 2);
    }

    // Changing the SQL closes the query and rebuilds its parameter list, and values are carried
    // over by name. A caller may therefore extend a statement and set just the new parameters
    // before opening it again.
    void parameterValuesSurviveAChangeOfTheText() {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT id FROM public.produto WHERE id >= :ID");
        q.ParamByName("ID").SetAsInteger(2);
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        // ID still holds 2, so the first condition leaves products 2 and 3. Excluding Feijão,
        // which is product 2, leaves product 3.
        q.SQL().Add("AND nome <> :NOME");
        QVERIFY(!q.Active());
        q.ParamByName("NOME").SetAsString("Feijão");
        q.Open();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.FieldByName("ID")->AsInteger(), 3);
        // Line indexes start at 0, so this removes the AND line and NOME with it. The new first
        // line spells the parameter :id, which still finds the 2 given to ID, and id < 2 leaves
        // product 1.
        q.SQL().Delete(1);
        q.SQL().SetStrings(0, "SELECT id FROM public.produto WHERE id < :id ORDER BY id");
        q.Open();
        QCOMPARE(ids(q), (QList<int>{1}));
    }

    // RecNo counts from 1 while CurrentRow and ValueAt count from 0. Bof and Eof are flags beside
    // the position, not positions of their own: running off the end leaves the cursor on the last
    // record with Eof set.
    void navigation() {
        auto q = products();
        QCOMPARE(q->RecordCount(), 3);
        QVERIFY(q->Bof());
        QCOMPARE(ids(*q), (QList<int>{1, 2, 3}));
        QVERIFY(q->Eof());
        QCOMPARE(q->RecNo(), 3);
        // Moving back from the end clears Eof and really moves, from record 3 to record 2, because
        // the end is not an extra position after the last record.
        q->Prior();
        QVERIFY(!q->Eof());
        QCOMPARE(q->RecNo(), 2);
        // MoveBy returns the distance actually covered, with its sign. From record 2 just one step
        // back is possible, so -5 gives -1, and hitting the start sets Bof.
        QCOMPARE(q->MoveBy(-5), -1);
        QVERIFY(q->Bof());
        q->Last();
        QVERIFY(q->Eof());
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 3);
        q->SetRecNo(2);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 2);
        // Reads the first row without moving the cursor, which stays on the second record, row 1.
        QCOMPARE(q->ValueAt(0, 0).toInt(), 1);
        QCOMPARE(q->CurrentRow(), 1);

        // The new line follows ORDER BY id, so the statement stays valid and returns no rows. An
        // empty result is at both ends at once and has no record number, yet its fields exist and
        // read as null.
        q->SQL().Add("LIMIT 0");
        q->Open();
        QVERIFY(q->IsEmpty());
        QVERIFY(q->Eof() && q->Bof());
        QCOMPARE(q->RecNo(), -1);
        QVERIFY(q->FieldByName("NOME")->IsNull());
    }

    void locate_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("found"); // id, 0 for not found
        QTest::newRow("exact text") << "NOME" << QVariant("Feijão") << 0 << 2;
        QTest::newRow("case matters by default") << "NOME" << QVariant("arroz") << 0 << 0;
        QTest::newRow("case insensitive") << "nome" << QVariant("ARROZ") << int(loCaseInsensitive) << 1;
        // The key "ARROZ I" is longer than the name of product 1, so that one fails and the search
        // goes on to product 3, whose name begins with the key once case is ignored.
        QTest::newRow("partial key") << "NOME" << QVariant("ARROZ I") << int(loCaseInsensitive | loPartialKey)
                                     << 3;
        // Field names are separated by semicolons, and the values come as a list in the same
        // order. A record has to match all of them.
        QTest::newRow("two fields") << "ID;ATIVO" << QVariant(QVariantList{2, false}) << 0 << 2;
        QTest::newRow("number") << "PRECO" << QVariant(1234.5678) << 0 << 2;
        QTest::newRow("number as text") << "ID" << QVariant("3") << 0 << 3;
        QTest::newRow("date") << "QUANDO" << QVariant(QDate(2024, 1, 31)) << 0 << 3;
        // An invalid QVariant looks for a null field. Here the first record without a value in
        // ATIVO is product 3.
        QTest::newRow("null") << "ATIVO" << QVariant() << 0 << 3;
        QTest::newRow("no match") << "ID" << QVariant(99) << 0 << 0;
    }
    void locate() {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(int, found);
        auto q = products();
        // Starting on the last record proves that the search covers the whole result and not just
        // what follows the cursor: products 1 and 2 lie behind it. It also gives a failed search a
        // position it could lose, since the cursor has to stay on record 3.
        q->Last();
        const int before = q->RecNo();
        QCOMPARE(q->Locate(fields, values, options), found != 0);
        if (found)
            QCOMPARE(q->FieldByName("ID")->AsInteger(), found);
        else
            QCOMPARE(q->RecNo(), before);
    }

    void bookmarkFindsTheRecordAgainAfterAReopen() {
        auto q = products();
        q->Locate("ID", 2);
        TBookmark mark = q->GetBookmark();
        q->First();
        q->GotoBookmark(mark);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 2);

        // The record changed and moved: found by its key.
        f->db.exec("UPDATE public.produto SET nome = 'Feijão preto' WHERE id = 2");
        f->db.exec("INSERT INTO public.produto (id, nome) VALUES (0, 'Primeiro')");
        // The server already holds both changes, but the rows were read at the last Open. After
        // the reopen the order is 0, 1, 2, 3, so product 2 has moved from record 2 to record 3.
        q->Close();
        q->Open();
        QVERIFY(q->BookmarkValid(mark));
        q->GotoBookmark(mark);
        QCOMPARE(q->FieldByName("NOME")->AsString(), QStringLiteral("Feijão preto"));
        QCOMPARE(q->RecNo(), 3);

        // Gone: the bookmark says so and the cursor stays.
        f->db.exec("DELETE FROM public.produto WHERE id = 2");
        // With product 2 deleted the rows are 0, 1 and 3, and Open has put the cursor on the
        // first. BookmarkValid answers false without throwing, GotoBookmark throws, and the cursor
        // is still on record 1.
        q->Close();
        q->Open();
        QVERIFY(!q->BookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->GotoBookmark(mark));
        QCOMPARE(q->RecNo(), 1);
        // Freeing empties the caller's own variable. An empty bookmark is an accepted argument of
        // BookmarkValid and is simply not valid.
        q->FreeBookmark(mark);
        QVERIFY(mark.IsNull());
        QVERIFY(!q->BookmarkValid(mark));
    }

    // KeyFields replaces the key by which a bookmark finds its record, and has to be set before
    // the bookmark is taken. The id changes from 3 to 30 behind the query's back, so a bookmark
    // kept by id would be lost, while the unchanged name still leads to the record.
    void bookmarkKeyFields() {
        auto q = products();
        q->KeyFields = "NOME";
        q->Locate("ID", 3);
        const TBookmark mark = q->GetBookmark();
        f->db.exec("UPDATE public.produto SET id = 30 WHERE id = 3");
        q->Close();
        q->Open();
        q->GotoBookmark(mark);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 30);
    }

    void writingAFieldInBrowseStateIsRefused() {
        auto q = products();
        try {
            q->FieldByName("NOME")->SetAsString("Outro");
            QFAIL("a field was written in browse state");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("not in edit or insert mode"), qPrintable(e.Message()));
        }
        // The refused write left no trace in the field. Post is refused as well, since there is no
        // edit to post.
        QCOMPARE(q->FieldByName("NOME")->AsString(), QStringLiteral("Arroz"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Post());

        // Without cached updates the query can be read but not edited. The refusal comes from Edit
        // and Insert themselves, before the state changes.
        auto readOnly = products(false);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, readOnly->Edit());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, readOnly->Insert());
        QCOMPARE(readOnly->State(), dsBrowse);
    }

    void editingFieldsInMemory() {
        auto q = products();
        q->Edit();
        QCOMPARE(q->State(), dsEdit);
        TField* nome = q->FieldByName("NOME");
        // An empty text is stored as null, not as an empty string. OldValue still gives what the
        // record held before Edit.
        nome->SetAsString("");
        QVERIFY(nome->IsNull());
        QCOMPARE(nome->OldValue().toString(), QStringLiteral("Arroz"));
        // A text is converted to the type of the field when it is assigned: the dot groups
        // thousands, the comma starts the decimals, and the field then holds the double 1234.5. A
        // text that cannot be converted throws EConvertError at the assignment, not at Post.
        q->FieldByName("PRECO")->SetAsString("1.234,5");
        QCOMPARE(q->FieldByName("PRECO")->AsFloat(), 1234.5);
        QCOMPARE(q->FieldByName("PRECO")->Value().metaType(), QMetaType::fromType<double>());
        q->FieldByName("QUANDO")->SetAsString("31/12/2023");
        QCOMPARE(q->FieldByName("QUANDO")->Value().toDate(), QDate(2023, 12, 31));
        QVERIFY_THROWS_EXCEPTION(EConvertError, q->FieldByName("PRECO")->SetAsString("doze"));
        // Modified is kept per field, so writing NOME, PRECO and QUANDO leaves FOTO unmarked. The
        // dataset counts as modified as soon as one field is.
        QVERIFY(!q->FieldByName("FOTO")->Modified());
        q->FieldByName("FOTO")->SetAsString("nova");
        QVERIFY(q->FieldByName("FOTO")->Modified());
        QVERIFY(q->Modified());
        QCOMPARE(q->ValueAt(0, 2).toDouble(), 1234.5); // the grid sees the record being edited
        // Cancel restores the old values and clears the marks. Nothing is added to the pending
        // updates, since those come from Post.
        q->Cancel();
        QCOMPARE(q->State(), dsBrowse);
        QCOMPARE(nome->AsString(), QStringLiteral("Arroz"));
        QVERIFY(!q->FieldByName("FOTO")->Modified());
        QVERIFY(!q->UpdatesPending());

        q->Locate("ID", 2);
        // Insert opens the new row at the position of the current one, so RecNo stays 2 and
        // product 2 moves down. RowCount includes the unposted row, giving 4, while RecordCount
        // stays at 3 until Post. Cancel drops the row and returns to product 2.
        q->Insert();
        QCOMPARE(q->RecNo(), 2);
        QCOMPARE(q->RecordCount(), 3);
        QCOMPARE(q->RowCount(), 4);
        QVERIFY(q->FieldByName("ID")->OldValue().isNull());
        q->Cancel();
        QCOMPARE(q->RowCount(), 3);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 2);
    }

    // A quantity typed the Brazilian way is stored as the user means it; a text that is no number
    // is refused naming the text and the field, and the field keeps its value. An empty text
    // leaves the field null, as fields always took it.
    void typedNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        // A default QVariant is invalid and marks a refusal. The "empty" case uses a null of type
        // double instead, which is valid, so the test can tell "stored as null" from "not stored".
        const QVariant refused;
        QTest::newRow("thousands dot") << "1.500" << QVariant(1500.0);
        QTest::newRow("thousands and decimals") << "1.500,25" << QVariant(1500.25);
        QTest::newRow("decimal comma") << "1,5" << QVariant(1.5);
        QTest::newRow("two groups") << "12.345" << QVariant(12345.0);
        QTest::newRow("negative") << "-1.500,25" << QVariant(-1500.25);
        QTest::newRow("spaces around") << "  2,5 " << QVariant(2.5);
        QTest::newRow("zero") << "0" << QVariant(0.0);
        QTest::newRow("three decimals") << "1.234,567" << QVariant(1234.567);
        // The column is numeric(15,3), yet the fourth decimal stays in the field: typing does not
        // round to the column's scale.
        QTest::newRow("four decimals") << "0,1234" << QVariant(0.1234);
        QTest::newRow("empty is null") << "" << QVariant(QMetaType::fromType<double>());
        // A dot is accepted just as a thousands mark with three digits after it. So "1.500" is
        // 1500, while "1.5" is refused rather than guessed to be one and a half.
        QTest::newRow("decimal point") << "1.5" << refused;
        QTest::newRow("two commas") << "1,2,3" << refused;
        QTest::newRow("letters") << "abc" << refused;
        QTest::newRow("space inside") << "1 500" << refused;
    }
    void typedNumbers() {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT CAST(7.5 AS numeric(15,3)) AS QUANTIDADE");
        // Edit needs cached updates, also for a query on a computed value that has no table behind
        // it.
        q.CachedUpdates = true;
        q.Open();
        // The message names the field by this label, not by the column name QUANTIDADE, so the
        // label has to be set before the text is refused.
        q.FieldByName("QUANTIDADE")->SetDisplayLabel("Quantidade");
        q.Edit();
        TField* quantidade = q.FieldByName("QUANTIDADE");
        if (stored.isValid()) {
            quantidade->SetAsString(typed);
            QCOMPARE(quantidade->IsNull(), stored.isNull());
            if (!stored.isNull())
                QCOMPARE(quantidade->AsFloat(), stored.toDouble());
            return;
        }
        try {
            quantidade->SetAsString(typed);
            QFAIL("the text was taken as a number");
        } catch (const EConvertError& e) {
            QCOMPARE(e.Message(), "\"" + typed + "\" não é um número válido para o campo Quantidade.");
        }
        // The conversion fails before anything is assigned: the value is still 7.5 and the record
        // does not count as modified.
        QCOMPARE(quantidade->AsFloat(), 7.5);
        QVERIFY(!q.Modified());
    }

    void nulInATextIsRefusedNamingTheField() {
        auto q = products();
        q->Edit();
        try {
            // The NUL is joined in as a QChar, so the string really has it in the middle.
            // PostgreSQL text cannot hold that character, and the field refuses it at the
            // assignment instead of leaving it to the server.
            q->FieldByName("NOME")->SetAsString(QStringLiteral("Arr") + QChar(0) + QStringLiteral("oz"));
            QFAIL("a NUL was taken into a field");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains("NOME"), qPrintable(e.Message()));
        }
        QCOMPARE(q->FieldByName("NOME")->AsString(), QStringLiteral("Arroz"));
    }

    // A handler stops an operation by throwing, either through Abort, which arrives as EAbort, or
    // with an error of its own. The exception reaches the caller, and the dataset has to be left
    // as it was before the operation began.
    void beforeHandlersStopTheOperation() {
        auto q = products();
        QStringList events;
        // The returned handler copies name, because that parameter is gone once log returns. It
        // refers to events, which outlives the handler's use.
        auto log = [&](const char* name) { return [&events, name](TDataSet*) { events << name; }; };
        q->BeforeInsert = log("BeforeInsert");
        q->OnNewRecord = [&](TDataSet* d) {
            events << "OnNewRecord";
            d->FieldByName("ID")->SetAsInteger(9);
        };
        q->AfterInsert = log("AfterInsert");
        q->BeforePost = log("BeforePost");
        q->AfterPost = log("AfterPost");
        q->BeforeScroll = log("BeforeScroll");
        q->AfterScroll = log("AfterScroll");
        q->Append();
        QVERIFY(!q->Modified()); // values of OnNewRecord are defaults, not changes
        q->FieldByName("NOME")->SetAsString("Sal");
        q->Post();
        // Opening the new row counts as a scroll, so the scroll events wrap OnNewRecord, and
        // AfterInsert comes before AfterScroll. Post fires no scroll event, as the cursor stays on
        // the posted record.
        QCOMPARE(events, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                      "AfterScroll", "BeforePost", "AfterPost"}));
        QCOMPARE(q->RecordCount(), 4);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 9);

        q->BeforeScroll = nullptr;
        q->AfterScroll = nullptr;
        // BeforePost runs while the edit is still open. Stopping it keeps dsEdit and the typed
        // text, so the user can correct the record, and Cancel then goes back to "Sal", the value
        // of the last completed post.
        q->BeforePost = [](TDataSet*) { Abort(); };
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Açúcar");
        QVERIFY_THROWS_EXCEPTION(EAbort, q->Post());
        QCOMPARE(q->State(), dsEdit);
        QCOMPARE(q->FieldByName("NOME")->AsString(), QStringLiteral("Açúcar"));
        q->Cancel();
        QCOMPARE(q->FieldByName("NOME")->AsString(), QStringLiteral("Sal"));

        q->BeforeInsert = [](TDataSet*) { Abort(); };
        QVERIFY_THROWS_EXCEPTION(EAbort, q->Insert());
        QCOMPARE(q->State(), dsBrowse);
        QCOMPARE(q->RowCount(), 4);

        q->BeforeInsert = nullptr;
        // This handler fails after the new row has been opened, unlike BeforeInsert, which fails
        // before it. Insert has to take the row out again: the count is back to 4, the state is
        // dsBrowse, and the cursor returns to the record with ID 9.
        q->OnNewRecord = [](TDataSet*) { throw EDatabaseError("sem chave"); };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Insert());
        QCOMPARE(q->State(), dsBrowse);
        QCOMPARE(q->RowCount(), 4);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 9);

        q->BeforeDelete = [](TDataSet*) { Abort(); };
        QVERIFY_THROWS_EXCEPTION(EAbort, q->Delete());
        QCOMPARE(q->RowCount(), 4);
    }

    void scrollingPostsAPendingEdit() {
        auto q = products();
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Trocado");
        // Leaving a modified record posts it, so Next ends the edit before it moves. The change is
        // then pending in the cache and shows when the cursor comes back.
        q->Next();
        QCOMPARE(q->State(), dsBrowse);
        QVERIFY(q->UpdatesPending());
        q->First();
        QCOMPARE(q->FieldByName("NOME")->AsString(), QStringLiteral("Trocado"));
        q->Edit();
        q->MoveToRow(2); // nothing written: the edit is just left
        QVERIFY(q->State() == dsBrowse);
    }

    void dataSourceTellsControlsAndAsksForTheirText() {
        auto q = products();
        TDataSource ds(nullptr, "DS_Produto");
        ds.SetDataSet(q.get());
        QSignalSpy states(&ds, &TDataSource::StateChanged);
        QSignalSpy fields(&ds, &TDataSource::FieldChanged);
        QSignalSpy records(&ds, &TDataSource::RecordChanged);
        QSignalSpy data(&ds, &TDataSource::DataSetChanged);
        QSignalSpy active(&ds, &TDataSource::ActiveChanged);

        // A control with pending text writes it when the dataset asks, before BeforePost runs.
        QObject control;
        QString typed = "Digitado";
        // The handler is registered under the control object, which is also the key for removing
        // it. Post calls it before BeforePost, so that event already sees the text the control was
        // holding.
        ds.AddUpdateDataHandler(&control, [&] { q->FieldByName("NOME")->SetAsString(typed); });
        QString seenByBeforePost;
        q->BeforePost = [&](TDataSet* d) { seenByBeforePost = d->FieldByName("NOME")->AsString(); };
        q->Edit();
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.last().at(0).value<TDataSetState>(), dsEdit);
        q->Post();
        QCOMPARE(seenByBeforePost, typed);
        QCOMPARE(fields.count(), 1);
        QCOMPARE(fields.last().at(0).value<TField*>(), q->FieldByName("NOME"));
        QCOMPARE(states.last().at(0).value<TDataSetState>(), dsBrowse);

        // A refusal of the control stops the post.
        ds.AddUpdateDataHandler(&control, [] { throw EConvertError("'x' is not a valid date"); });
        // The first handler is still registered beside the new one. The exception leaves Post
        // before the record is stored, so the edit stays open.
        q->Edit();
        QVERIFY_THROWS_EXCEPTION(EConvertError, q->Post());
        QCOMPARE(q->State(), dsEdit);
        // Handlers are dropped by owner. Without this, the one that throws would be called at a
        // later post too.
        ds.RemoveUpdateDataHandlers(&control);
        q->Cancel();

        records.clear();
        q->Next();
        QCOMPARE(records.count(), 1);
        data.clear();
        QSignalSpy removed(&ds, &TDataSource::RowRemoved);
        // Taken before Delete, because afterwards the cursor is on another record and the signal
        // carries the row that was removed.
        const int current = q->CurrentRow();
        q->Delete();
        QCOMPARE(removed.count(), 1); // one row told, not the whole dataset
        QCOMPARE(removed.last().at(0).toInt(), current);
        QCOMPARE(data.count(), 0);

        // A disabled source passes on no moves and reports dsInactive, even though the dataset
        // itself is still open.
        ds.SetEnabled(false);
        records.clear();
        q->Next();
        QCOMPARE(records.count(), 0);
        QCOMPARE(ds.State(), dsInactive);
        ds.SetEnabled(true);

        // Moves made while controls are disabled are not announced one by one. EnableControls
        // makes up for them with a single DataSetChanged, so each disable needs its enable or the
        // controls stay out of date.
        q->DisableControls();
        data.clear();
        q->First();
        q->Next();
        QCOMPARE(data.count(), 0);
        q->EnableControls();
        QCOMPARE(data.count(), 1);

        active.clear();
        q->Close();
        QCOMPARE(active.count(), 1);
        QCOMPARE(active.last().at(0).toBool(), false);
        // The data source does not own the dataset. Destroying the dataset clears the source's
        // pointer, so it does not dangle.
        q.reset();
        QVERIFY(!ds.DataSet());
    }

    void statementErrorCarriesTheServerMessage() {
        f->db.exec("CREATE FUNCTION public.recusa() RETURNS integer LANGUAGE plpgsql AS $$ "
                   "BEGIN RAISE EXCEPTION 'Ordem de Transferência não pode ser liberada!'; END $$");
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("SELECT public.recusa() AS R");
        try {
            q.Open();
            QFAIL("the statement did not fail");
        } catch (const EDatabaseError& e) {
            // The message is the server's text alone, with no prefix or context from the driver,
            // so it can be shown to the user as it is. P0001 is PostgreSQL's code for a RAISE
            // EXCEPTION that sets none of its own.
            QCOMPARE(e.Message(), QStringLiteral("Ordem de Transferência não pode ser liberada!"));
            QCOMPARE(e.NativeErrorCode(), QStringLiteral("P0001"));
        }
        // A failed Open leaves the query closed and reusable: the next lines give the same object
        // another statement.
        QVERIFY(!q.Active());
        q.SQL().SetText("SELECT * FROM public.nao_existe WHERE id = :ID");
        try {
            q.Open();
            QFAIL("the statement did not fail");
        } catch (const EDatabaseError& e) {
            // An exact comparison, so the server has to send its messages in English. The code
            // 42P01, undefined table, does not depend on the language.
            QCOMPARE(e.Message(), QStringLiteral("relation \"public.nao_existe\" does not exist"));
            QCOMPARE(e.NativeErrorCode(), QStringLiteral("42P01"));
        }
    }

    void statementErrorInATransactionLeavesNothingHalfWritten() {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        q.SQL().Add("INSERT INTO public.produto (id, nome) VALUES (:ID, :NOME)");
        f->database.StartTransaction();
        q.ParamByName("ID").SetAsInteger(10);
        q.ParamByName("NOME").SetAsString("Novo");
        q.ExecSQL();
        QCOMPARE(q.RowsAffected(), 1);
        // Product 1 exists, so this insert breaks the primary key with 23505. NOME keeps its value
        // from the first run and needs no new one.
        q.ParamByName("ID").SetAsInteger(1);
        try {
            q.ExecSQL();
            QFAIL("a duplicate key was accepted");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.NativeErrorCode(), QStringLiteral("23505"));
            QVERIFY(e.Message().startsWith("duplicate key value violates unique constraint"));
        }
        // The failed statement has already rolled the transaction back, so the caller must not
        // expect to commit what came before it. Row 10 was inserted successfully and is gone as
        // well.
        QVERIFY(!f->database.InTransaction());
        QCOMPARE(f->scalar("SELECT count(*) FROM public.produto WHERE id = 10").toInt(), 0);
        // The connection works on, and the statement runs again.
        q.ParamByName("ID").SetAsInteger(11);
        q.ExecSQL();
        QCOMPARE(f->scalar("SELECT nome FROM public.produto WHERE id = 11").toString(),
                 QStringLiteral("Novo"));
    }

    // Values go to the server and come back as the same values, whatever the session's zone.
    void valuesRoundTripThroughTheServer_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("zone");
        QTest::newRow("date") << "date" << QVariant(QDate(2024, 2, 29)) << "UTC";
        QTest::newRow("time stamp") << "timestamp(0)"
                                    << QVariant(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)))
                                    << "Asia/Tokyo";
        QTest::newRow("time stamp with zone")
            << "timestamptz" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3, 456))) << "Asia/Tokyo";
        QTest::newRow("time") << "time" << QVariant(QTime(7, 8, 9)) << "UTC";
        QTest::newRow("numeric") << "numeric(12,4)" << QVariant(1234.5678) << "UTC";
        QTest::newRow("double") << "double precision" << QVariant(0.1) << "UTC";
        // This is 2^53 + 1, the first whole number a double cannot hold. Any detour through double
        // would bring back 9007199254740992.
        QTest::newRow("big integer") << "bigint" << QVariant(qlonglong(9007199254740993)) << "UTC";
        QTest::newRow("boolean") << "boolean" << QVariant(false) << "UTC";
        // The length is given because the first byte is NUL, which would end a plain C string at
        // once. Backslash, quote and a byte above 127 test the escaping.
        QTest::newRow("bytes") << "bytea" << QVariant(QByteArray("\0\\'x\xff", 5)) << "UTC";
        QTest::newRow("text") << "text" << QVariant(QStringLiteral("São Paulo \\ 'aspas' \"")) << "UTC";
    }
    void valuesRoundTripThroughTheServer() {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QString, zone);
        TQuery set(nullptr, "S");
        set.SetDatabaseName("Data_Base");
        // set_config is used because a SET statement takes no parameters. The last argument,
        // false, makes the zone last for the session and not just for the transaction, so it also
        // applies to the second query, which runs on the same connection.
        set.SQL().Add("SELECT set_config('TimeZone', :ZONA, false) AS Z");
        set.ParamByName("ZONA").SetAsString(zone);
        set.Open();
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        // The type name cannot be a parameter, so it is put into the text, and arg fills both
        // places of %1. The second column shows that a null still carries the type of its column.
        q.SQL().Add(QStringLiteral("SELECT CAST(:V AS %1) AS X, CAST(NULL AS %1) AS N").arg(type));
        q.ParamByName("V").SetValue(value);
        q.Open();
        QCOMPARE(q.FieldByName("X")->Value(), value);
        QVERIFY(q.FieldByName("N")->IsNull());
        QCOMPARE(q.FieldByName("N")->Value().metaType(), value.metaType());
    }

    void openOfAStatementWithoutRowsIsAnError() {
        TQuery q(nullptr, "Q");
        q.SetDatabaseName("Data_Base");
        // An UPDATE returns no result set, so it needs ExecSQL, and Open reports the mistake. The
        // condition matches no product.
        q.SQL().Add("UPDATE public.produto SET nome = nome WHERE id = 0");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());
        TQuery other(nullptr, "Q2");
        // An unknown database name is accepted here and reported at Open.
        other.SetDatabaseName("Outro_Banco");
        other.SQL().Add("SELECT 1");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, other.Open());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included last
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
