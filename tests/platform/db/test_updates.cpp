// Cached updates written through an update object on the real server: apply, commit, cancel,
// failures in the middle, old values and statements made only of a comment.
#include "DbFixture.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "WireTrace.h"

#include <QSqlQuery>

// Drives a cached dataset over the table public.produto and compares what the server holds with
// what the dataset shows. A test changes records through q, whose posts stay in the cache until
// ApplyUpdates turns them into the insert, update and delete statements of upd. The database
// commit comes before CommitUpdates, because CommitUpdates makes the current rows the ones a later
// CancelUpdates returns to. The failure tests take snapshots of both sides first, then check that
// the server rows are unchanged, the cache is intact and no transaction is left open.
class TestUpdates : public QObject {
    Q_OBJECT
    std::unique_ptr<DbFixture> f;
    // Declared before q, which keeps a plain pointer to it: members are destroyed in reverse
    // order, so the query goes first.
    std::unique_ptr<TUpdateSQL> upd;
    std::unique_ptr<TQuery> q;

    // Reads through the admin connection, apart from the one the dataset writes on, so it shows
    // committed rows only. A null name becomes "-"; without coalesce the whole concatenated text
    // would be null.
    QStringList table() const {
        QSqlQuery r(f->db.admin());
        r.exec("SELECT id || '=' || coalesce(nome, '-') FROM public.produto ORDER BY id");
        QStringList rows;
        while (r.next())
            rows << r.value(0).toString();
        return rows;
    }
    // Gives rows in the same "id=name" form as table(), so the two lists compare directly. Columns
    // 0 and 1 are id and nome in the SELECT of init, and the order is that of the cache, not a
    // fresh sort.
    QStringList dataset() const {
        QStringList rows;
        for (int r = 0; r < q->RowCount(); ++r)
            rows << QString::number(q->ValueAt(r, 0).toInt()) + "=" +
                        (q->ValueAt(r, 1).isNull() ? QStringLiteral("-") : q->ValueAt(r, 1).toString());
        return rows;
    }
    // Inserts 4, changes 2 (to the given id) and deletes 3, all in the cache.
    void changeThreeRows(int newIdOfTwo = 2) {
        // The insert comes first, so a failure in a later change has a written row to undo. PRECO
        // is left unset and must reach the server as null.
        q->Append();
        q->FieldByName("ID")->SetAsInteger(4);
        q->FieldByName("NOME")->SetAsString("Sal");
        q->Post();
        QVERIFY(q->Locate("ID", 2));
        q->Edit();
        // With 2 the key is rewritten to itself; with 1 it collides with the row of Arroz and the
        // server refuses the update.
        q->FieldByName("ID")->SetAsInteger(newIdOfTwo);
        q->FieldByName("NOME")->SetAsString("Feijão preto");
        q->Post();
        QVERIFY(q->Locate("ID", 3));
        q->Delete();
    }

private slots:
    void init() {
        REQUIRE_DATABASE();
        f = std::make_unique<DbFixture>();
        f->createProducts();
        upd = std::make_unique<TUpdateSQL>(nullptr, "UPD_Produto");
        // :OLD_ID carries the key as read and :ID the current one. Renumbering 3 to 30 gives SET
        // id = 30 WHERE id = 3, which still finds the row.
        upd->ModifySQL().SetText("UPDATE public.produto SET id = :ID, nome = :NOME, preco = :PRECO\n"
                                 "WHERE id = :OLD_ID");
        upd->InsertSQL().SetText("INSERT INTO public.produto (id, nome, preco) VALUES (:ID, :NOME, :PRECO)");
        upd->DeleteSQL().SetText("DELETE FROM public.produto WHERE id = :OLD_ID");
        q = std::make_unique<TQuery>(nullptr, "MainTable");
        q->SetDatabaseName("Data_Base");
        // The order puts id 1 first after Open; several tests edit the current record without
        // locating it and count on that.
        q->SQL().SetText("SELECT id, nome, preco FROM public.produto ORDER BY id");
        q->CachedUpdates = true;
        q->UpdateObject = upd.get();
        q->Open();
    }
    void cleanup() {
        // Teardown runs against the order of init: the query points at the update object, and the
        // fixture holds the database the query uses.
        q.reset();
        upd.reset();
        f.reset();
    }

    void appliedChangesWriteExactlyThoseRows() {
        changeThreeRows();
        QVERIFY(q->UpdatesPending());
        // The three changes are posted but not applied, so the server still has its original rows.
        QCOMPARE(table(), (QStringList{"1=Arroz", "2=Feijão", "3=arroz integral"}));
        f->database.StartTransaction();
        q->ApplyUpdates();
        // Writing is made permanent before the cache forgets its changes; in the other order, a
        // failed commit would leave nothing to apply again.
        f->database.Commit();
        q->CommitUpdates();
        QVERIFY(!q->UpdatesPending());
        QCOMPARE(table(), (QStringList{"1=Arroz", "2=Feijão preto", "4=Sal"}));
        QCOMPARE(dataset(), table());
        // The update sets all three columns, so a price nobody edited is written back too and must
        // keep its four decimals.
        QCOMPARE(f->scalar("SELECT preco FROM public.produto WHERE id = 2").toDouble(), 1234.5678);
        QVERIFY(f->scalar("SELECT preco FROM public.produto WHERE id = 4").isNull());
        // Committed rows are as read: cancelling now changes nothing.
        q->CancelUpdates();
        QCOMPARE(dataset(), table());
    }

    void errorInTheMiddleRollsBackAndKeepsTheCache() {
        changeThreeRows(1); // id 1 is taken: the second change fails
        // The cache now shows 1=Arroz, 1=Feijão preto and 4=Sal: a duplicate key is accepted in
        // memory and only the server refuses it.
        const QStringList before = dataset();
        f->database.StartTransaction();
        try {
            q->ApplyUpdates();
            QFAIL("a duplicate key was written");
        } catch (const EDatabaseError& e) {
            // 23505 is PostgreSQL's code for a unique violation.
            QCOMPARE(e.NativeErrorCode(), QStringLiteral("23505"));
        }
        // The failed apply has already ended the caller's transaction, so the retry below has to
        // start a new one.
        QVERIFY(!f->database.InTransaction());
        QCOMPARE(table(), (QStringList{"1=Arroz", "2=Feijão", "3=arroz integral"}));
        QVERIFY(q->UpdatesPending());
        QCOMPARE(dataset(), before);
        // Found by name because two cached rows have ID 1 at this point.
        QVERIFY(q->Locate("NOME", "Feijão preto"));
        QCOMPARE(q->UpdateStatus(), usModified);
        // The old value is still the key read from the server, which the WHERE of the retry needs.
        QCOMPARE(q->FieldByName("ID")->OldValue().toInt(), 2);

        // Mended, the same cache applies in full.
        q->Edit();
        q->FieldByName("ID")->SetAsInteger(2);
        q->Post();
        f->database.StartTransaction();
        q->ApplyUpdates();
        f->database.Commit();
        q->CommitUpdates();
        QCOMPARE(table(), (QStringList{"1=Arroz", "2=Feijão preto", "4=Sal"}));
    }

    // Another user changed or deleted a row after it was read: the change of it writes no row (or
    // several), the whole apply rolls back, the cache stays, and the user is told so.
    void changesOfRowsOthersTouchedRollBackTheApply_data() {
        QTest::addColumn<QString>("otherUser");
        QTest::addColumn<QString>("modifySql");
        // When true, the test starts no transaction and the apply must undo its own partial work.
        QTest::addColumn<bool>("ownTransaction");
        const QString byKey = "UPDATE public.produto SET id = :ID, nome = :NOME, preco = :PRECO WHERE id = :OLD_ID";
        QTest::newRow("changed row deleted by another") << "DELETE FROM public.produto WHERE id = 2" << byKey << false;
        // The row still exists, but under key 20, so WHERE id = 2 matches nothing and counts as a
        // conflict just like a deleted row.
        QTest::newRow("changed row given another key")
            << "UPDATE public.produto SET id = 20 WHERE id = 2" << byKey << false;
        QTest::newRow("deleted row deleted by another") << "DELETE FROM public.produto WHERE id = 3" << byKey << false;
        // No other user acts here: the condition id >= 2 reaches at least rows 2 and 3, and one
        // changed record must write exactly one row.
        QTest::newRow("a change that writes two rows")
            << "" << "UPDATE public.produto SET nome = :NOME WHERE id >= :OLD_ID" << false;
        QTest::newRow("without a transaction of the caller")
            << "DELETE FROM public.produto WHERE id = 2" << byKey << true;
    }
    void changesOfRowsOthersTouchedRollBackTheApply() {
        QFETCH(QString, otherUser);
        QFETCH(QString, modifySql);
        QFETCH(bool, ownTransaction);
        upd->ModifySQL().SetText(modifySql);
        changeThreeRows();
        if (!otherUser.isEmpty())
            f->db.exec(otherUser);
        // Taken after the other user's change, which must survive; only the work of the apply is
        // undone.
        const QStringList before = table();
        const QStringList cached = dataset();
        if (!ownTransaction)
            f->database.StartTransaction();
        try {
            q->ApplyUpdates();
            QFAIL("the apply reported success");
        } catch (const EUpdateConflict& e) {
            QCOMPARE(e.Message(), QStringLiteral("ATENÇÃO! Este registro foi alterado ou excluído por outro "
                                                 "usuário. Atualize a tela e tente novamente."));
        }
        QVERIFY(!f->database.InTransaction());
        QCOMPARE(table(), before); // the insert of 4, applied first, is gone too
        QVERIFY(q->UpdatesPending());
        QCOMPARE(dataset(), cached);
    }

    // Written at each post, a change of a row another user deleted fails the post.
    void postOfARowOthersDeletedFails() {
        // Turned off after Open: from here Post and Delete write at once, still through the
        // statements of upd.
        q->CachedUpdates = false;
        QVERIFY(q->Locate("ID", 2));
        f->db.exec("DELETE FROM public.produto WHERE id = 2");
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Feijão carioca");
        QVERIFY_THROWS_EXCEPTION(EUpdateConflict, q->Post());
        QCOMPARE(q->State(), dsEdit);
        q->Cancel();
        // Cancel brings the record back in the dataset only. On the server it is gone, so the
        // DELETE matches no row and fails as well.
        QVERIFY_THROWS_EXCEPTION(EUpdateConflict, q->Delete());
        // A refused delete keeps the record in the dataset, so it still counts three while the
        // server has two.
        QCOMPARE(q->RecordCount(), 3);
    }

    void cancelUpdatesRestoresEveryRowAsRead() {
        changeThreeRows();
        QCOMPARE(dataset(), (QStringList{"1=Arroz", "2=Feijão preto", "4=Sal"}));
        q->CancelUpdates();
        QVERIFY(!q->UpdatesPending());
        QCOMPARE(dataset(), (QStringList{"1=Arroz", "2=Feijão", "3=arroz integral"}));
        QCOMPARE(q->UpdateStatus(), usUnmodified);
        // After a commit, a cancel goes back to the committed rows.
        q->First();
        q->Delete();
        // Nothing was applied, so row 1 stays on the server; this only makes rows 2 and 3 the
        // state a later cancel returns to.
        q->CommitUpdates();
        q->Insert();
        q->FieldByName("ID")->SetAsInteger(7);
        q->Post();
        q->Last();
        q->Delete();
        // Must drop the new 7 and bring back the deleted 3, but not row 1, whose deletion was
        // committed above.
        q->CancelUpdates();
        QCOMPARE(dataset(), (QStringList{"2=Feijão", "3=arroz integral"}));
    }

    void oldValueFindsARowWhoseKeyChanged() {
        QVERIFY(q->Locate("ID", 3));
        q->Edit();
        q->FieldByName("ID")->SetAsInteger(30);
        q->Post();
        QCOMPARE(q->FieldByName("ID")->OldValue().toInt(), 3);
        QCOMPARE(q->UpdateStatus(), usModified);
        // A second change of the same row keeps the value first read as its old value.
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Integral");
        q->Post();
        QCOMPARE(q->FieldByName("ID")->OldValue().toInt(), 3);
        // No transaction is started by the caller, yet table() sees the result from another
        // connection, so the apply commits by itself. Both edits go as one change: id 30 and name
        // Integral where id is 3.
        q->ApplyUpdates();
        q->CommitUpdates();
        QCOMPARE(table(), (QStringList{"1=Arroz", "2=Feijão", "30=Integral"}));
        // After CommitUpdates the written key is the new old value, so the next change would look
        // for 30.
        QCOMPARE(q->FieldByName("ID")->OldValue().toInt(), 30);
    }

    void insertedThenDeletedWritesNothing() {
        q->Append();
        q->FieldByName("ID")->SetAsInteger(5);
        q->Post();
        QCOMPARE(q->UpdateStatus(), usInserted);
        q->Delete();
        // The two changes cancel out. A DELETE for id 5 would match no row and be reported as a
        // conflict.
        QVERIFY(!q->UpdatesPending());
        q->ApplyUpdates();
        QCOMPARE(table().size(), 3);
    }

    void commentOnlyStatementsKeepRowsInMemory() {
        TUpdateSQL memory(nullptr, "Upd_Criterio");
        // A statement that is only a comment writes no row, yet must not be taken for a conflict
        // as an UPDATE matching nothing is.
        memory.ModifySQL().Add("/* inserido para permitir alterar */");
        memory.InsertSQL().Add("/* inserido para permitir inserir */");
        memory.DeleteSQL().Add("/* inserido para permitir excluir */");
        TQuery criteria(nullptr, "Q_Criterio_Filtro2");
        criteria.SetDatabaseName("Data_Base");
        criteria.SQL().Add(
            "SELECT CAST(' ' AS varchar(2)) CONECTOR, CAST(' ' AS varchar(30)) CAMPO WHERE 1 = 0");
        criteria.CachedUpdates = true;
        criteria.UpdateObject = &memory;
        criteria.Open();
        QVERIFY(criteria.IsEmpty());
        QCOMPARE(criteria.FieldByName("CAMPO")->Size(), 30);
        criteria.Append();
        criteria.FieldByName("CAMPO")->SetAsString("NOME");
        criteria.Post();
        criteria.Append();
        criteria.FieldByName("CAMPO")->SetAsString("ID");
        criteria.Post();
        criteria.First();
        criteria.Edit();
        criteria.FieldByName("CONECTOR")->SetAsString("E");
        criteria.Post();
        criteria.ApplyUpdates();
        criteria.CommitUpdates();
        QCOMPARE(criteria.RecordCount(), 2);
        QCOMPARE(criteria.FieldByName("CONECTOR")->AsString(), QStringLiteral("E"));
        // Reopening drops the rows: they never reached the database.
        criteria.Close();
        criteria.Open();
        QVERIFY(criteria.IsEmpty());
    }

    // A transaction that holds its writes: the reads before its first write run on their own,
    // and a save of one row goes with its commit in one exchange.
    void heldWriteGoesWithTheCommitInOneExchange() {
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Arroz agulhinha");
        q->Post();
        f->database.StartTransaction();
        // Called after the transaction starts and before the apply, whose statements then wait for
        // Commit.
        f->database.HoldWritesUntilCommit();
        WireTrace trace(f->db.app());
        TQuery leitura(nullptr, "Leitura");
        leitura.SetDatabaseName("Data_Base");
        leitura.SQL().Add("SELECT current_setting('lock_timeout') AS LIMITE");
        leitura.Open();
        // PostgreSQL shows 0 when no lock timeout is set, so this read ran without one.
        QCOMPARE(leitura.FieldByName("LIMITE")->AsString(), QStringLiteral("0"));
        q->ApplyUpdates();
        QCOMPARE(table().first(), QStringLiteral("1=Arroz"));
        TQuery relida(nullptr, "Relida");
        relida.SetDatabaseName("Data_Base");
        relida.SQL().Add("SELECT nome FROM public.produto WHERE id = 1");
        // Registers the read to travel with the commit. The query opened afterwards has the same
        // text and is answered from that result.
        TQuery::ReadAfterCommit({&relida});
        f->database.Commit();
        // What the save reads again once written goes with it.
        TQuery depois(nullptr, "Depois");
        depois.SetDatabaseName("Data_Base");
        depois.SQL().Add("SELECT nome FROM public.produto WHERE id = 1");
        depois.Open();
        QCOMPARE(depois.FieldByName("NOME")->AsString(), QStringLiteral("Arroz agulhinha"));
        const WireTrace::Count count = trace.Stop();
        // One exchange is the read of lock_timeout, the other the commit with its update and the
        // read registered for it. The later Open adds none, and table() runs on another
        // connection.
        QCOMPARE(count.exchanges, 2);
        QVERIFY2(!count.statements.join('|').contains("BEGIN"), qPrintable(count.statements.join('|')));
        q->CommitUpdates();
        QCOMPARE(table().first(), QStringLiteral("1=Arroz agulhinha"));
    }

    // What goes wrong with held writes surfaces at the commit: nothing stays written, the cache
    // stays, and the session takes the next statement.
    void heldWritesFailAtTheCommitWithNothingWritten_data() {
        QTest::addColumn<int>("changes"); // 1: change 2; 3: changeThreeRows
        QTest::addColumn<QString>("otherUser");
        QTest::addColumn<int>("newIdOfTwo");
        QTest::addColumn<QString>("sqlState"); // empty: a conflict with another user
        QTest::newRow("one change of a row another deleted") << 1 << "DELETE FROM public.produto WHERE id = 2" << 2 << "";
        QTest::newRow("one change refused by the server") << 1 << "" << 1 << "23505";
        QTest::newRow("three changes, one of a row another deleted")
            << 3 << "DELETE FROM public.produto WHERE id = 3" << 2 << "";
        QTest::newRow("three changes, one refused") << 3 << "" << 1 << "23505";
        // "hold" is not SQL but a mark for the test to lock row 2 from a second session. 55P03 is
        // PostgreSQL's code for a lock that could not be obtained.
        QTest::newRow("one change of a row another holds") << 1 << "hold" << 2 << "55P03";
    }
    void heldWritesFailAtTheCommitWithNothingWritten() {
        QFETCH(int, changes);
        QFETCH(QString, otherUser);
        QFETCH(int, newIdOfTwo);
        QFETCH(QString, sqlState);
        if (changes == 3) {
            changeThreeRows(newIdOfTwo);
        } else {
            QVERIFY(q->Locate("ID", 2));
            q->Edit();
            q->FieldByName("ID")->SetAsInteger(newIdOfTwo);
            q->FieldByName("NOME")->SetAsString("Feijão preto");
            q->Post();
        }
        // Declared outside the branch so that the second session's lock lasts until the commit has
        // failed.
        QSqlQuery holder;
        if (otherUser == "hold") {
            holder = QSqlQuery(f->db.openAppConnection("other_session"));
            QVERIFY(holder.exec("BEGIN"));
            QVERIFY(holder.exec("SELECT 1 FROM public.produto WHERE id = 2 FOR UPDATE"));
            // Limits the wait. The lock is released only after Commit returns, in this same
            // thread, so an unlimited wait would never end.
            f->database.LockTimeout = 300;
        } else if (!otherUser.isEmpty()) {
            f->db.exec(otherUser);
        }
        const QStringList before = table();
        const QStringList cached = dataset();
        f->database.StartTransaction();
        f->database.HoldWritesUntilCommit();
        // Outside the try on purpose: with writes held, the apply is expected to succeed and the
        // error to appear at Commit.
        q->ApplyUpdates();
        try {
            f->database.Commit();
            QFAIL("the commit reported success");
        } catch (const EUpdateConflict&) {
            // A conflict comes from the number of rows written, not from a server error, so these
            // cases name no code.
            QVERIFY(sqlState.isEmpty());
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.NativeErrorCode(), sqlState);
        }
        if (otherUser == "hold")
            QVERIFY(holder.exec("ROLLBACK"));
        QVERIFY(!f->database.InTransaction());
        QCOMPARE(table(), before);
        QVERIFY(q->UpdatesPending());
        QCOMPARE(dataset(), cached);
        TQuery depois(nullptr, "Depois");
        depois.SetDatabaseName("Data_Base");
        // PostgreSQL refuses ordinary statements in a failed transaction until it is rolled back,
        // so an answer here shows the session was left usable.
        depois.SQL().Add("SELECT 41 + 1 AS N");
        depois.Open();
        QCOMPARE(depois.FieldByName("N")->AsInteger(), 42);
    }

    void withoutCachedUpdatesEachPostIsWrittenAtOnce() {
        q->CachedUpdates = false;
        q->Edit();
        q->FieldByName("NOME")->SetAsString("Arroz agulhinha");
        q->Post();
        QVERIFY(!q->UpdatesPending());
        QCOMPARE(table().first(), QStringLiteral("1=Arroz agulhinha"));
        // A refused write leaves the record in edit state with what was typed.
        q->Next();
        q->Edit();
        q->FieldByName("ID")->SetAsInteger(1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q->Post());
        QCOMPARE(q->State(), dsEdit);
        QCOMPARE(q->FieldByName("ID")->AsInteger(), 1);
        // Restores the key 2 as read; the Delete that follows then removes row 2 and not the row
        // with the typed key 1.
        q->Cancel();
        q->Delete();
        QCOMPARE(table(), (QStringList{"1=Arroz agulhinha", "3=arroz integral"}));
    }
};

// Runs the tests without a GUI application object. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUpdates)
#include "test_updates.moc"
