// Small types the window layer shares: event handler signatures, modal results, close actions,
// alignment and the named colours the forms use.
#pragma once

#include <QColor>
#include <functional>

class QObject;

// Modal results, numbered as the module's forms and message boxes expect (mrYes = 6, mrNo = 7).
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Edge a child keeps inside its parent; alNone leaves the child where it was put.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;
// Key is the character typed (13 Enter, 27 Escape, 9 Tab); setting it to 0 swallows the key.
using TKeyPressEvent = std::function<void(QObject* Sender, char16_t& Key)>;
// Key is a Qt::Key; setting it to 0 swallows the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

inline const QColor clBlack{0, 0, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clNavy{0, 0, 128};
inline const QColor clTeal{0, 128, 128};
inline const QColor clGreen{0, 128, 0};
inline const QColor clPurple{128, 0, 128};
inline const QColor clFuchsia{255, 0, 255};
inline const QColor clBlue{0, 0, 255};
inline const QColor clRed{255, 0, 0};
inline const QColor clGray{128, 128, 128};
inline const QColor clWindow{255, 255, 255};
inline const QColor clBtnFace{212, 208, 200};
