// The demo host's main window: stands for the ERP's menu from which the user opens the
// transfer order window of the loaded module.
#pragma once

#include <QMainWindow>
#include <functional>

class QCheckBox;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    HostWindow(const QString& connectionInfo, bool modal, std::function<void(bool modal)> openTransfers);

private:
    QCheckBox* m_modal;
    std::function<void(bool)> m_open;
};
