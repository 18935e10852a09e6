#include "TDataSource.h"

TDataSource::TDataSource(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TDataSource::~TDataSource() {
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    emit ActiveChanged(State() != dsInactive);
    emit DataSetChanged();
    emit StateChanged(State());
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit ActiveChanged(State() != dsInactive);
    emit DataSetChanged();
    emit StateChanged(State());
}

TDataSetState TDataSource::State() const {
    return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
}

void TDataSource::AddUpdateDataHandler(QObject* receiver, std::function<void()> handler) {
    if (std::none_of(m_handlers.begin(), m_handlers.end(),
                     [&](const Handler& h) { return h.receiver == receiver; }))
        connect(receiver, &QObject::destroyed, this,
                [this, receiver] { RemoveUpdateDataHandlers(receiver); });
    m_handlers.push_back({receiver, std::move(handler)});
}

void TDataSource::RemoveUpdateDataHandlers(QObject* receiver) {
    m_handlers.erase(
        std::remove_if(m_handlers.begin(), m_handlers.end(),
                       [&](const Handler& h) { return h.receiver == receiver || h.receiver.isNull(); }),
        m_handlers.end());
}

void TDataSource::UpdateData() {
    const std::vector<Handler> handlers = m_handlers;
    for (const Handler& h : handlers)
        if (!h.receiver.isNull())
            h.run();
}
