/*
 * Shows how far a long report has come and lets the user stop it. The layout loop calls Step for
 * each row; Step creates the window once the delay has passed, refreshes it at intervals and
 * handles pending events, so that a click can set m_stopped. The stop then leaves Step as a thrown
 * Stop, which the caller must catch.
 */
#include "TQRProgress.h"

#include "platform/lang/TLocalizer.h"
#include "platform/lang/TsiLangDispatcher.h"

#include <QApplication>
#include <QProgressDialog>

namespace {

// How often the window is brought up to date and answers the user.
constexpr qint64 Interval = 50;

int Language() {
    const TsiLangDispatcher* d = TsiLangDispatcher::Current();
    // Languages count from 1 and pick a text by position in the tables below, so their order must
    // not change; without a dispatcher the first one is used.
    return d ? d->ShownLanguage() : 1;
}

} // namespace

TQRProgress::TQRProgress(const QString& title, int rows, int delay)
    : m_title(title), m_rows(rows), m_delay(delay) {
    m_clock.start();
}

TQRProgress::~TQRProgress() {
    delete m_window.data();
}

QString TQRProgress::Text(int page, int rows, int total) {
    static const char* const texts[3] = {"Preparando a página %1: %2 de %3 registros",
                                         "Preparando la página %1: %2 de %3 registros",
                                         "Preparing page %1: %2 of %3 records"};
    // Each arg fills the lowest marker left, so page, rows and total must be given in this order,
    // while a translation may place the markers freely.
    return TLocalizer::Text(ReportTexts::Preparing, QString::fromUtf8(texts[Language() - 1]))
        .arg(page)
        .arg(rows)
        .arg(total);
}

QString TQRProgress::StopCaption() {
    static const char* const texts[3] = {"Cancelar", "Cancelar", "Cancel"};
    return TLocalizer::Text(ReportTexts::Stop, QString::fromUtf8(texts[Language() - 1]));
}

void TQRProgress::Step(int page, int rows) {
    if (m_stopped)
        throw Stop();
    if (m_delay < 0)
        return;
    const qint64 now = m_clock.elapsed();
    // With a delay of 1000 the window appears at the first call from 1000 ms on; one shown at 1000
    // is refreshed no sooner than 1050.
    if (now < m_delay || (m_window && now - m_shown < Interval))
        return;
    m_shown = now;
    if (!m_window) {
        // The maximum is at least 1, because a range of 0 to 0 would turn the bar into a busy
        // indicator.
        m_window = new QProgressDialog(Text(page, rows, m_rows), StopCaption(), 0, qMax(m_rows, 1));
        m_window->setObjectName(QStringLiteral("ProgressoRelatorio"));
        m_window->setWindowTitle(m_title);
        m_window->setWindowModality(Qt::ApplicationModal);
        // Without these two settings the window would reset and hide on reaching its maximum,
        // while the last row is still being worked on.
        m_window->setAutoReset(false);
        m_window->setAutoClose(false);
        m_window->setMinimumDuration(0);
        // The stop button and Escape (which rejects the window) both stop the work.
        QObject::connect(m_window, &QProgressDialog::canceled, [this] { m_stopped = true; });
        QObject::connect(m_window, &QDialog::rejected, [this] { m_stopped = true; });
        m_window->show();
    }
    m_window->setLabelText(Text(page, rows, m_rows));
    m_window->setValue(qMin(rows, m_window->maximum()));
    // The user's click or Escape is delivered here, so the flag is tested again right after and
    // the current row is not begun.
    QCoreApplication::processEvents();
    if (m_stopped)
        throw Stop();
}
