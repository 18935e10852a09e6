// What the framework's tests share: a fresh test database handed to the shared data module as the
// host hands it over, showing forms as the active window of the offscreen platform, and running
// steps inside a modal display.
#pragma once

#include "ModuleFixture.h"
#include "UiTest.h"
#include "data/U_Datamodule_Library.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

// The shared data module on a fresh copy of the template database; Data_Base resolves to it.
struct Banco : ModuleFixture {
    // A statement on the module's own connection (its session, its transaction).
    void exec(const QString& sql) const {
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    // What another session sees (committed data only).
    QVariant scalar(const QString& sql) const { return db.scalar(sql); }
    // The application login's restrictions (1 = may not).
    void restrict(int noInsert, int noUpdate, int noDelete) const {
        db.exec(QString("INSERT INTO morva.usuario_restricao (usuario, no_insert, no_update, no_delete) "
                        "VALUES ('%1', %2, %3, %4) ON CONFLICT (usuario) DO UPDATE SET "
                        "no_insert = EXCLUDED.no_insert, no_update = EXCLUDED.no_update, "
                        "no_delete = EXCLUDED.no_delete")
                    .arg(TestDatabase::env("MORVA_DB_USER", "morva_app"))
                    .arg(noInsert)
                    .arg(noUpdate)
                    .arg(noDelete));
    }
};

// The data module alone, not connected: enough for forms that only name the Data_Base alias.
struct ModuloSemBanco {
    ModuloSemBanco() { DataModule_Library = new TDataModule_Library(); }
    ~ModuloSemBanco() {
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    ModuloSemBanco(const ModuloSemBanco&) = delete;
    ModuloSemBanco& operator=(const ModuloSemBanco&) = delete;
};

// Makes form the active window once its modal display is up; the steps then run inside it.
inline void activate(TForm* form) {
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Runs step once, as soon as ready() holds, from whatever event loop runs then (a modal display's
// own). Stops looking when it goes, or after five seconds; a step that never ran fails the test
// unless the test asked whether it ran.
class Quando {
public:
    Quando(std::function<bool()> ready, std::function<void()> step) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this, ready = std::move(ready), step = std::move(step)] {
                             if (++m_ticks > 500)
                                 m_timer.stop();
                             if (!ready())
                                 return;
                             m_timer.stop();
                             m_ran = true;
                             step();
                         });
        m_timer.start();
    }
    ~Quando() {
        if (!m_ran && !m_asked)
            failUnrun(QStringLiteral("a step waiting for its moment never ran"));
    }
    Quando(const Quando&) = delete;
    Quando& operator=(const Quando&) = delete;
    // A test that asks checks for itself whether the step ran (some expect that it did not).
    bool Ran() const {
        m_asked = true;
        return m_ran;
    }

private:
    QTimer m_timer;
    int m_ticks = 0;
    bool m_ran = false;
    mutable bool m_asked = false;
};

// Runs steps inside form's modal displays, one at a time, each while the form is shown modally and
// no modal result is pending: a step that ends the display and is refused by the close protocol
// is followed by the next one in the same display. Should the form still be shown a few seconds
// after the last step (a failed check), the watchdog closes it and fails the test instead of
// hanging. Stops when it goes. A display in which no step ran fails the test unless it asked how
// many ran (later steps may stand ready for a close the form refuses).
class WhileModal {
public:
    WhileModal(TForm* form, QList<std::function<void()>> steps)
        : m_form(form), m_name(form->objectName()), m_steps(std::move(steps)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    ~WhileModal() {
        if (m_ran == 0 && !m_steps.isEmpty() && !m_asked)
            failUnrun(QStringLiteral("none of the %1 steps ran inside %2").arg(m_steps.size()).arg(m_name));
    }
    WhileModal(const WhileModal&) = delete;
    WhileModal& operator=(const WhileModal&) = delete;
    // A test that asks checks the count itself.
    int Ran() const {
        m_asked = true;
        return m_ran;
    }

private:
    void tick() {
        if (!m_form || !m_form->Modal() || !m_form->isVisible() || m_form->ModalResult() != mrNone)
            return;
        if (m_ran < m_steps.size()) {
            m_steps[m_ran++]();
            return;
        }
        if (++m_idle < 300)
            return;
        failUnrun(m_name + " was left open after its last step");
        m_form->OnClose = nullptr;
        m_form->OnCloseQuery = nullptr;
        m_form->SetModalResult(mrAbort);
    }

    QPointer<TForm> m_form;
    QString m_name;
    QList<std::function<void()>> m_steps;
    QTimer m_timer;
    int m_ran = 0;
    int m_idle = 0;
    mutable bool m_asked = false;
};
