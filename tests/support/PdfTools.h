// Reading a report's PDF the way a user's viewer does: its text (pdftotext), its fonts (pdffonts),
// its page sizes (pdfinfo), its pictures (pdfimages), and one page as a picture (pdftoppm) kept as
// a test artefact under <test executable's folder>/screenshots.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// Output of a poppler tool run on the file; empty when the tool fails.
inline QString PopplerRun(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (0: every page), in its printed layout.
inline QString PdfText(const QString& pdf, int page = 0) {
    QStringList args{"-layout"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return PopplerRun("pdftotext", args << pdf << "-");
}

inline QString PdfFonts(const QString& pdf) {
    return PopplerRun("pdffonts", {pdf});
}

inline QString PdfInfo(const QString& pdf) {
    return PopplerRun("pdfinfo", {pdf});
}

inline QString PdfImages(const QString& pdf) {
    return PopplerRun("pdfimages", {"-list", pdf});
}

// Renders one page to <applicationDir>/screenshots/NAME.png; returns the file or an empty text.
inline QString PdfPagePicture(const QString& pdf, int page, const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    if (!dir.mkpath("screenshots"))
        return {};
    const QString base = dir.filePath("screenshots/" + name);
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "80", "-singlefile", "-f", QString::number(page), "-l", QString::number(page),
                         pdf, base});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QFile::exists(base + ".png") ? base + ".png" : QString();
}
