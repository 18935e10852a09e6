/*
 * Shows a window that opens one module, from a button or from the menu, and leaves the opening
 * itself to the callback it is given. Both ways pass on the current state of the modal box. The
 * connection text is only displayed.
 */
#include "HostWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// openTransfers must hold a function: calling an empty one throws std::bad_function_call at the
// click.
HostWindow::HostWindow(const QString& connectionInfo, bool modal, std::function<void(bool)> openTransfers)
    : m_open(std::move(openTransfers)) {
    setObjectName("HostWindow");
    setWindowTitle("Morva - ERP");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* open = new QPushButton("Ordem de Transferência", central);
    open->setObjectName("btnOrdemTransferencia");
    m_modal = new QCheckBox("Modal", central);
    m_modal->setObjectName("chkModal");
    m_modal->setChecked(modal);
    layout->addWidget(new QLabel("Módulos", central));
    layout->addWidget(open);
    layout->addWidget(m_modal);
    layout->addStretch();
    setCentralWidget(central);

    auto* menu = menuBar()->addMenu("&Expedição");
    QAction* action = menu->addAction("&Ordem de Transferência");
    menu->addSeparator();
    QAction* quit = menu->addAction("&Sair");
    // The box is read at each click, so the modal argument only sets its first state.
    connect(action, &QAction::triggered, this, [this] { m_open(m_modal->isChecked()); });
    connect(open, &QPushButton::clicked, this, [this] { m_open(m_modal->isChecked()); });
    connect(quit, &QAction::triggered, this, &QWidget::close);
    statusBar()->showMessage(connectionInfo);
    resize(420, 220);
}
