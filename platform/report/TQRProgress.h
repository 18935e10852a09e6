// The progress of a long report while its pages are laid out or drawn: once the work has run
// for a while a window shows the page and the rows done, in the interface's language, with a
// button that stops the work; Escape stops it too. The window is modal over the application, so
// nothing else is started meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;

// Keys of the progress window's texts in a translation file (see TLocalizer), which replace the
// built-in ones of the interface's language; the line of progress takes %1 (the page), %2 (the
// rows done) and %3 (the rows in all).
namespace ReportTexts {
inline constexpr const char* Preparing = "ReportPreparingPage";
inline constexpr const char* Stop = "ReportStop";
} // namespace ReportTexts

class TQRProgress {
public:
    // What Step throws once the user has stopped the work.
    struct Stop {};

    // rows: the rows of the whole report; delay: milliseconds before the window shows (negative:
    // never).
    TQRProgress(const QString& title, int rows, int delay);
    ~TQRProgress();
    TQRProgress(const TQRProgress&) = delete;
    TQRProgress& operator=(const TQRProgress&) = delete;

    // Tells the page being laid out and the rows done; now and then shows them and lets the
    // window answer the user. Throws Stop once the user has stopped the work.
    void Step(int page, int rows);

    // The window's texts: the active translation file's, else the interface language's own; the
    // line of progress and the stop button.
    static QString Text(int page, int rows, int total);
    static QString StopCaption();

private:
    QString m_title;
    int m_rows;
    int m_delay;
    QElapsedTimer m_clock;
    qint64 m_shown = 0; // when the window was last brought up to date
    QPointer<QProgressDialog> m_window;
    bool m_stopped = false;
};
